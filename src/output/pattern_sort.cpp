#include "output/pattern_sort.hpp"

#include <algorithm>
#include <bit>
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

struct Point {
  float x;
  float y;
};
static_assert(sizeof(Point) == 8);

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
void WriteHoleRecord(sys::OutputChannel& out, const Point& p, design::NumberTextCache& form,
                     float diameter, std::int16_t colour) {
  PrintText(out, "TubeHole ,", Separator::Semicolon);
  PrintNumber(out, form, p.x, Separator::Semicolon);
  PrintText(out, ",", Separator::Semicolon);
  PrintNumber(out, form, p.y, Separator::Semicolon);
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

// Reads `count` points, X then Y as singles, from an intermediate file.
OutputStatus LoadPoints(const char* path, std::vector<Point>& points, std::size_t count) {
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(path, false);
  if (!in) return OutputStatus::ReadFailure(in.error(), path);
  points.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const sys::Result<double> x = design::ReadNumber(**in, NumberKind::Single);
    if (!x) return OutputStatus::ReadFailure(x.error(), path);
    const sys::Result<double> y = design::ReadNumber(**in, NumberKind::Single);
    if (!y) return OutputStatus::ReadFailure(y.error(), path);
    points.push_back({static_cast<float>(*x), static_cast<float>(*y)});
  }
  return CloseInput(**in, path);
}

// The holes in row order: a row of one hole as it is; a longer row from the
// largest X down, or the other way when the row before ran that way.
OutputStatus WriteRows(const std::vector<Point>& points, IntermediateFiles& files,
                       design::NumberTextCache& singles) {
  OutputStatus status;
  const std::unique_ptr<sys::OutputChannel> rows = files.Create(kSortFileRows, status);
  if (!rows) return status;
  sys::OutputChannel& out = *rows;
  const auto writePoint = [&out, &singles](const Point& p) {
    PrintNumber(out, singles, p.x, Separator::Comma);
    PrintNumber(out, singles, p.y);
  };
  std::vector<Point> row;
  bool leftToRight = false;
  for (std::size_t first = 0; first < points.size();) {
    std::size_t end = first + 1;
    while (end < points.size() && points[end].y == points[first].y) ++end;
    if (end - first == 1) {
      writePoint(points[first]);
    } else {
      row.assign(points.begin() + static_cast<std::ptrdiff_t>(first),
                 points.begin() + static_cast<std::ptrdiff_t>(end));
      std::sort(row.begin(), row.end(), [](const Point& a, const Point& b) { return a.x > b.x; });
      if (leftToRight) {
        for (auto it = row.rbegin(); it != row.rend(); ++it) writePoint(*it);
      } else {
        for (const Point& p : row) writePoint(p);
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

  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(holes));
  if (OutputStatus s = LoadPoints(kSortFileHoles, points, static_cast<std::size_t>(holes)); !s)
    return s;
  std::sort(points.begin(), points.end(),
            [](const Point& a, const Point& b) { return RowKey(a.y) < RowKey(b.y); });
  if (OutputStatus s = WriteRows(points, files, numbers.singles); !s) return s;
  if (OutputStatus s = LoadPoints(kSortFileRows, points, points.size()); !s) return s;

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
  const std::size_t n = points.size();
  std::size_t k = 0;
  while (k < n && !(points[k].y < 0)) ++k;
  for (std::size_t i = n; i > k; --i) {
    WriteHoleRecord(out, points[i - 1], numbers.doubles, diameter, colour);
    if (out.Failed()) return OutputStatus::WriteFailure(out.error(), scratchPath);
  }
  for (std::size_t i = 0; i < k; ++i) {
    WriteHoleRecord(out, points[i], numbers.singles, diameter, colour);
    if (out.Failed()) return OutputStatus::WriteFailure(out.error(), scratchPath);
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
