#include "output/pattern_sort.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"
#include "design/number_text.hpp"

namespace perfo::output {
namespace {

using layout::GeometryRecord;
using layout::RecordKind;
using design::NumberKind;
using design::PrintNumber;
using design::PrintText;
using design::Separator;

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

// A tube hole of the rewritten scratch file; the coordinates in the double
// form of their single values (`form` the doubles' cache), or in the single
// form.
void WriteHoleRecord(sys::OutputChannel& out, float x, float y, design::NumberTextCache& form,
                     float diameter, std::int16_t colour) {
  PrintText(out, "TubeHole ,", Separator::Semicolon);
  PrintNumber(out, form, x, Separator::Semicolon);
  PrintText(out, ",", Separator::Semicolon);
  PrintNumber(out, form, y, Separator::Semicolon);
  PrintText(out, ",", Separator::Semicolon);
  PrintNumber(out, diameter, NumberKind::Single, Separator::Semicolon);
  PrintText(out, ",", Separator::Semicolon);
  PrintNumber(out, colour, NumberKind::Integer);
}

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
    const sys::Result<double> x = design::ReadNumber(**in, NumberKind::Single);
    if (!x) return OutputStatus::ReadFailure(x.error(), path);
    const sys::Result<double> y = design::ReadNumber(**in, NumberKind::Single);
    if (!y) return OutputStatus::ReadFailure(y.error(), path);
    holes.Add(static_cast<float>(*x), static_cast<float>(*y));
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
  const auto writePoint = [&out, &singles](float x, float y) {
    PrintNumber(out, singles, x, Separator::Comma);
    PrintNumber(out, singles, y);
  };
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
        PrintNumber(*holeFile.out, numbers.singles, r.x, Separator::Semicolon);
        PrintText(*holeFile.out, ",", Separator::Semicolon);
        PrintNumber(*holeFile.out, numbers.singles, r.y);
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
  Opened scratch = Create(scratchPath, sys::WriteMode::ReplaceNoSync, &layoutRead);
  if (!scratch.out) return std::move(scratch.status);
  sys::OutputChannel& out = *scratch.out;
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
  for (std::size_t k = stretches.size(); k > below; --k) {
    const Stretch& run = stretches[k - 1];
    for (std::size_t i = run.start + run.count; i > run.start; --i) {
      WriteHoleRecord(out, sorted.x[i - 1], run.y, numbers.doubles, diameter, colour);
      if (out.Failed()) return OutputStatus::WriteFailure(out.error(), scratchPath);
    }
  }
  for (std::size_t k = 0; k < below; ++k) {
    const Stretch& run = stretches[k];
    for (std::size_t i = run.start; i < run.start + run.count; ++i) {
      WriteHoleRecord(out, sorted.x[i], run.y, numbers.singles, diameter, colour);
      if (out.Failed()) return OutputStatus::WriteFailure(out.error(), scratchPath);
    }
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
