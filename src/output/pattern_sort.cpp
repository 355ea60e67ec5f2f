#include "output/pattern_sort.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "design/number_text.hpp"
#include "layout/geometry_record.hpp"
#include "layout/pass_plan.hpp"
#include "layout/removed_tubes.hpp"
#include "platform/sys/digest.hpp"
#include "platform/sys/files.hpp"

namespace perfo::output {
namespace {

using design::NumberKind;
using design::PrintNumber;
using design::PrintText;
using design::Separator;
using layout::GeometryRecord;
using layout::RecordKind;

// The holes as the sort keeps them: the X of every hole in the order of
// its file, and the Y once for each stretch of consecutive holes on one Y
// (the layout engine writes a row in one or a few stretches). Four bytes a
// hole where a row of holes has a handful of stretches.
struct Stretch {
  float y;
  std::uint32_t count;
  std::size_t start;  // index of its first hole in `x`
};
struct Holes {
  std::vector<float> x;
  std::vector<Stretch> stretches;
  void Add(float px, float py) {
    // Equal bits, not equal values: the stretch gives back each Y exactly.
    if (stretches.empty() ||
        std::bit_cast<std::uint32_t>(stretches.back().y) != std::bit_cast<std::uint32_t>(py) ||
        stretches.back().count == std::numeric_limits<std::uint32_t>::max()) {
      stretches.push_back({py, 0, x.size()});
    }
    ++stretches.back().count;
    x.push_back(px);
  }
};

// Rows are ordered by the bit pattern of the single Y taken as an unsigned
// number: rows at Y >= 0 ascending first, then the rows below the centre
// line by increasing distance from it.
std::uint32_t RowKey(float y) { return std::bit_cast<std::uint32_t>(y); }

// Removes the intermediate files that this sort made, however it ends.
class IntermediateFiles {
 public:
  IntermediateFiles(const IntermediateFiles&) = delete;
  IntermediateFiles& operator=(const IntermediateFiles&) = delete;
  IntermediateFiles() = default;
  ~IntermediateFiles() {
    for (const char* name : made_) {
      if (name != nullptr) sys::DeleteOwnFile(name);
    }
  }
  // Creates one of the three files in place and notes it for removal.
  std::unique_ptr<sys::OutputChannel> Create(const char* name, OutputStatus& status) {
    sys::Result<std::unique_ptr<sys::OutputChannel>> out =
        sys::CreateForWriting(name, sys::WriteMode::FixedName);
    if (!out) {
      status = OutputStatus::WriteFailure(out.error(), name);
      return nullptr;
    }
    for (const char*& slot : made_) {
      if (slot == nullptr || slot == name) {
        slot = name;
        break;
      }
    }
    return std::move(*out);
  }

 private:
  const char* made_[3] = {nullptr, nullptr, nullptr};
};

// A record that is not a tube hole, in the sort's form: every item followed
// by a comma.
void WriteRestRecord(sys::OutputChannel& out, const GeometryRecord& r) {
  PrintText(out, layout::Keyword(r.kind), Separator::Semicolon);
  PrintText(out, ",", Separator::Semicolon);
  PrintNumber(out, r.x, NumberKind::Double, Separator::Semicolon);
  PrintText(out, ",", Separator::Semicolon);
  PrintNumber(out, r.y, NumberKind::Double, Separator::Semicolon);
  PrintText(out, ",", Separator::Semicolon);
  if (r.kind == RecordKind::CenterLine) {
    PrintNumber(out, r.x2, NumberKind::Double, Separator::Semicolon);
    PrintText(out, ",", Separator::Semicolon);
    PrintNumber(out, r.y2, NumberKind::Double, Separator::Semicolon);
  } else {
    PrintNumber(out, r.diameter, NumberKind::Single, Separator::Semicolon);
  }
  PrintText(out, ",", Separator::Semicolon);
  PrintNumber(out, r.colour, NumberKind::Integer);
}

// The sort writes each hole's coordinates three times: each distinct value
// is formatted once in each form. The caches are kept small (256 kB each):
// they live beside the holes' coordinates.
struct SortNumbers {
  design::NumberTextCache singles{NumberKind::Single, 0, 13};
  design::NumberTextCache doubles{NumberKind::Double, 0, 13};
};

// The lines of the sort's files, assembled in the output channel's buffer
// as the print items would write them: each number's text from its cache,
// the fixed texts copied. A value without a number text fails the channel
// with Overflow.
constexpr std::size_t kZoneWidth = 14;
constexpr std::size_t kMaxText = design::kMaxNumberText;

// Appends a number's text at `p` (the cache may use kMaxText bytes there);
// nullptr for a value without one.
char* Number(char* p, design::NumberTextCache& cache, double value) {
  const std::size_t n = cache.FormatTo(p, value);
  return n == 0 ? nullptr : p + n;
}
char* Text(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// A hole of the holes file: "X ,Y " and the line end.
void WriteHoleItems(sys::OutputChannel& out, design::NumberTextCache& singles, double x, double y) {
  char* const line = out.Reserve(2 * kMaxText + 8);
  char* p = Number(line, singles, x);
  if (p != nullptr) p = Number(Text(p, " ,"), singles, y);
  if (p == nullptr) return out.Fail(sys::ErrorCode::Overflow);
  out.Commit(static_cast<std::size_t>(Text(p, " \r\n") - line));
}

// A hole of the rows file: X and its blank, blanks to the next print zone
// (the line starts at column 0), Y and the line end.
void WriteRowItems(sys::OutputChannel& out, design::NumberTextCache& singles, float x, float y) {
  static constexpr char kBlanks[kZoneWidth + 1] = "              ";
  char* const line = out.Reserve(2 * kMaxText + kZoneWidth + 8);
  char* p = Number(line, singles, x);
  if (p == nullptr) return out.Fail(sys::ErrorCode::Overflow);
  *p++ = ' ';
  const std::size_t column = static_cast<std::size_t>(p - line);
  p = Text(p, std::string_view(kBlanks, kZoneWidth - column % kZoneWidth));
  p = Number(p, singles, y);
  if (p == nullptr) return out.Fail(sys::ErrorCode::Overflow);
  out.Commit(static_cast<std::size_t>(Text(p, " \r\n") - line));
}

// The tube holes of the rewritten scratch file, one stretch of equal Y at a
// time: "TubeHole ,X ,Y ,d ,c " and the line end, the part from Y on made
// once for the stretch; the coordinates in the double form of their single
// values (`form` the doubles' cache), or in the single form.
class SortedHoleWriter {
 public:
  SortedHoleWriter(sys::OutputChannel& out, float diameter, std::int16_t colour) : out_(out) {
    char text[2 * kMaxText + 8];
    char* p = Text(text, " ,");
    const std::size_t nd = design::FormatNumberTo(p, diameter, NumberKind::Single);
    ok_ = nd != 0;
    p = Text(p + nd, " ,");
    p += design::FormatNumberTo(p, colour, NumberKind::Integer);
    p = Text(p, " \r\n");
    tailSize_ = static_cast<std::size_t>(p - text);
    std::memcpy(tail_, text, tailSize_);
  }
  // Starts a stretch of holes on `y`; false for a Y without a number text.
  bool Stretch(design::NumberTextCache& form, float y) {
    char* p = Number(Text(rowEnd_, " ,"), form, y);
    if (p == nullptr || !ok_) {
      out_.Fail(sys::ErrorCode::Overflow);
      return false;
    }
    rowEndSize_ = static_cast<std::size_t>(Text(p, std::string_view(tail_, tailSize_)) - rowEnd_);
    return true;
  }
  void Hole(design::NumberTextCache& form, float x) {
    char* const line = out_.Reserve(kMaxLine);
    char* p = Number(Text(line, "TubeHole ,"), form, x);
    if (p == nullptr) return out_.Fail(sys::ErrorCode::Overflow);
    out_.Commit(static_cast<std::size_t>(Text(p, std::string_view(rowEnd_, rowEndSize_)) - line));
  }

 private:
  char tail_[2 * kMaxText + 8];
  std::size_t tailSize_ = 0;
  char rowEnd_[kMaxText + 2 + sizeof tail_];
  std::size_t rowEndSize_ = 0;
  static constexpr std::size_t kMaxLine = 10 + kMaxText + sizeof rowEnd_;
  static_assert(kMaxLine <= sys::OutputChannel::kMaxSpan);
  sys::OutputChannel& out_;
  bool ok_ = true;
};

struct Opened {
  std::unique_ptr<sys::OutputChannel> out;
  OutputStatus status;
};

// The program's own files in the current directory are never written
// through a link planted under their names. With `unchangedSince` the file
// is put in place only while the one under the name is still that file.
Opened Create(const char* path, sys::WriteMode mode,
              const sys::FileIdentity* unchangedSince = nullptr) {
  sys::Result<std::unique_ptr<sys::OutputChannel>> out =
      sys::CreateForWriting(path, mode, /*followLinks=*/false, unchangedSince);
  if (!out) return {nullptr, OutputStatus::WriteFailure(out.error(), path)};
  return {std::move(*out), {}};
}

OutputStatus CloseOutput(sys::OutputChannel& out, const char* path) {
  const sys::Status s = out.Close();
  if (!s) return OutputStatus::WriteFailure(s.error(), path);
  return {};
}

OutputStatus CloseInput(sys::InputChannel& in, const char* path) {
  const sys::Status s = in.Close();
  if (!s) return OutputStatus::ReadFailure(s.error(), path);
  return {};
}

// Reads `count` holes, X then Y as singles, from an intermediate file.
OutputStatus LoadHoles(const char* path, Holes& holes, std::size_t count) {
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(path, false);
  if (!in) return OutputStatus::ReadFailure(in.error(), path);
  holes.x.clear();
  holes.stretches.clear();
  holes.x.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    double x = 0, y = 0;
    if (const sys::Status read = layout::ReadNumberPair(**in, NumberKind::Single, x, y); !read)
      return OutputStatus::ReadFailure(read.error(), path);
    holes.Add(static_cast<float>(x), static_cast<float>(y));
  }
  return CloseInput(**in, path);
}

// The holes in row order: a row of one hole as it is; a longer row from the
// largest X down, or the other way when the row before ran that way. A row
// is every hole of an equal Y, however many stretches of the file hold it.
// The stretches are left in row order.
OutputStatus WriteRows(Holes& holes, IntermediateFiles& files, design::NumberTextCache& singles) {
  OutputStatus status;
  const std::unique_ptr<sys::OutputChannel> rows = files.Create(kSortFileRows, status);
  if (!rows) return status;
  sys::OutputChannel& out = *rows;
  const auto writePoint = [&out, &singles](float x, float y) { WriteRowItems(out, singles, x, y); };
  std::vector<Stretch>& stretches = holes.stretches;
  std::sort(stretches.begin(), stretches.end(),
            [](const Stretch& a, const Stretch& b) { return RowKey(a.y) < RowKey(b.y); });
  std::vector<float> row;
  bool leftToRight = false;
  for (std::size_t first = 0; first < stretches.size();) {
    std::size_t end = first + 1;
    std::size_t count = stretches[first].count;
    while (end < stretches.size() && stretches[end].y == stretches[first].y)
      count += stretches[end++].count;
    if (count == 1) {
      writePoint(holes.x[stretches[first].start], stretches[first].y);
    } else {
      row.clear();
      for (std::size_t i = first; i < end; ++i) {
        const auto from = holes.x.begin() + static_cast<std::ptrdiff_t>(stretches[i].start);
        row.insert(row.end(), from, from + stretches[i].count);
      }
      std::sort(row.begin(), row.end(), [](float a, float b) { return a > b; });
      // Every Y of the row is equal, and so is its text (a zero's sign
      // prints as a blank either way).
      const float y = stretches[first].y;
      if (leftToRight) {
        for (auto it = row.rbegin(); it != row.rend(); ++it) writePoint(*it, y);
      } else {
        for (float x : row) writePoint(x, y);
      }
      leftToRight = !leftToRight;
    }
    if (out.Failed()) return OutputStatus::WriteFailure(out.error(), kSortFileRows);
    first = end;
  }
  return CloseOutput(out, kSortFileRows);
}

}  // namespace

OutputStatus SortPattern(SortSummary* summary) {
  IntermediateFiles files;
  const char* const scratchPath = layout::kLayoutFileName;
  std::int64_t holes = 0;
  std::int64_t others = 0;
  float diameter = 0;
  std::int16_t colour = 0;
  SortNumbers numbers;
  sys::FileIdentity layoutRead;

  // Split the scratch file: the other records to one file, the holes to
  // another.
  {
    sys::Result<std::unique_ptr<sys::InputChannel>> in =
        sys::OpenForReading(scratchPath, true, &layoutRead);
    if (!in) return OutputStatus::ReadFailure(in.error(), scratchPath);
    OutputStatus created;
    Opened rest{files.Create(kSortFileRest, created), {}};
    if (!rest.out) return created;
    Opened holeFile{files.Create(kSortFileHoles, created), {}};
    if (!holeFile.out) return created;
    layout::GeometryReader reader(**in);
    GeometryRecord r;
    for (;;) {
      const sys::Result<bool> next = reader.Next(r);
      if (!next) return OutputStatus::ReadFailure(next.error(), scratchPath);
      if (!*next) break;
      if (r.kind == RecordKind::TubeHole) {
        WriteHoleItems(*holeFile.out, numbers.singles, r.x, r.y);
        diameter = static_cast<float>(r.diameter);
        colour = r.colour;
        ++holes;
        if (holeFile.out->Failed())
          return OutputStatus::WriteFailure(holeFile.out->error(), kSortFileHoles);
      } else {
        WriteRestRecord(*rest.out, r);
        ++others;
        if (rest.out->Failed()) return OutputStatus::WriteFailure(rest.out->error(), kSortFileRest);
      }
    }
    if (OutputStatus s = CloseInput(**in, scratchPath); !s) return s;
    if (OutputStatus s = CloseOutput(*rest.out, kSortFileRest); !s) return s;
    if (OutputStatus s = CloseOutput(*holeFile.out, kSortFileHoles); !s) return s;
  }
  if (summary != nullptr) *summary = SortSummary{holes, false};
  // Nothing to sort: the scratch file stays as it is.
  if (holes == 0) return {};

  Holes sorted;
  if (OutputStatus s = LoadHoles(kSortFileHoles, sorted, static_cast<std::size_t>(holes)); !s)
    return s;
  if (OutputStatus s = WriteRows(sorted, files, numbers.singles); !s) return s;
  if (OutputStatus s = LoadHoles(kSortFileRows, sorted, sorted.x.size()); !s) return s;

  // Rewrite the scratch file: the other records, then the holes from the
  // lowest row up. The part below the centre line is taken backwards.
  // The work files beside the layout name its bytes: they are bound to the
  // sorted file as well before it goes in place (the same holes), so that
  // they belong to whichever of the two stays.
  const bool hasWorkFiles = sys::RegularFileExists(layout::kPassFileName) ||
                            sys::RegularFileExists(layout::kRemovedTubesFileName);
  layout::LayoutDigest unsorted;
  if (hasWorkFiles) {
    const sys::Result<layout::LayoutDigest> digest = layout::CurrentLayoutDigest();
    if (!digest) return OutputStatus::ReadFailure(digest.error(), scratchPath);
    unsorted = *digest;
  }
  Opened scratch = Create(scratchPath, sys::WriteMode::ReplaceNoSync, &layoutRead);
  if (!scratch.out) return std::move(scratch.status);
  sys::OutputChannel& out = *scratch.out;
  sys::StreamDigest sortedDigest;
  out.KeepDigest(&sortedDigest);
  if (others > 0) {
    sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(kSortFileRest, false);
    if (!in) return OutputStatus::ReadFailure(in.error(), kSortFileRest);
    layout::GeometryReader reader(**in);
    GeometryRecord r;
    for (;;) {
      const sys::Result<bool> next = reader.Next(r);
      if (!next) return OutputStatus::ReadFailure(next.error(), kSortFileRest);
      if (!*next) break;
      WriteRestRecord(out, r);
    }
    if (OutputStatus s = CloseInput(**in, kSortFileRest); !s) return s;
  }
  // The part below the centre line starts at the first hole below it; the
  // stretches of one Y begin and end there.
  const std::vector<Stretch>& stretches = sorted.stretches;
  std::size_t below = 0;
  while (below < stretches.size() && !(stretches[below].y < 0)) ++below;
  SortedHoleWriter holeLines(out, diameter, colour);
  for (std::size_t k = stretches.size(); k > below; --k) {
    const Stretch& run = stretches[k - 1];
    if (!holeLines.Stretch(numbers.doubles, run.y)) break;
    for (std::size_t i = run.start + run.count; i > run.start; --i)
      holeLines.Hole(numbers.doubles, sorted.x[i - 1]);
    if (out.Failed()) return OutputStatus::WriteFailure(out.error(), scratchPath);
  }
  for (std::size_t k = 0; k < below && !out.Failed(); ++k) {
    const Stretch& run = stretches[k];
    if (!holeLines.Stretch(numbers.singles, run.y)) break;
    for (std::size_t i = run.start; i < run.start + run.count; ++i)
      holeLines.Hole(numbers.singles, sorted.x[i]);
    if (out.Failed()) return OutputStatus::WriteFailure(out.error(), scratchPath);
  }
  if (out.Failed()) return OutputStatus::WriteFailure(out.error(), scratchPath);
  if (hasWorkFiles) {
    if (sys::Status flushed = out.Flush(); !flushed)
      return OutputStatus::WriteFailure(flushed.error(), scratchPath);
    const layout::LayoutDigest rewritten = sortedDigest.Value();
    if (sys::Status bound = layout::RebindPassFile(unsorted, rewritten); !bound)
      return OutputStatus::WriteFailure(bound.error(), layout::kPassFileName);
    if (sys::Status bound = layout::RebindRemovedTubesFile(unsorted, rewritten); !bound)
      return OutputStatus::WriteFailure(bound.error(), layout::kRemovedTubesFileName);
  }
  if (OutputStatus s = CloseOutput(out, scratchPath); !s) {
    if (summary != nullptr) {
      const sys::Result<sys::FileIdentity> now = sys::IdentityOf(scratchPath);
      summary->changedMeanwhile = !now || *now != layoutRead;
    }
    return s;
  }
  if (summary != nullptr) summary->rewritten = true;
  return {};
}

}  // namespace perfo::output
