#include "layout/baffle_rules.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "layout/hole_sizes.hpp"

namespace perfo::layout {
namespace {

// A plain decimal ("0.1875", ".75", "3") or nothing.
bool Number(std::string_view word, double& value) {
  if (word.empty() || word.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  const std::from_chars_result r = std::from_chars(word.data(), word.data() + word.size(), value);
  return r.ec == std::errc() && r.ptr == word.data() + word.size() && std::isfinite(value) &&
         value < 100000;
}

bool Whole(std::string_view word, int& value) {
  const std::from_chars_result r = std::from_chars(word.data(), word.data() + word.size(), value);
  return !word.empty() && r.ec == std::errc() && r.ptr == word.data() + word.size() && value >= 0 &&
         value <= 10000;
}

bool Range(std::string_view& line, ShellRange& range) {
  return Whole(NextTableWord(line), range.low) && Whole(NextTableWord(line), range.high) &&
         range.low <= range.high;
}

// The class column: R, or CB for classes C and B.
bool ClassWord(std::string_view word, bool& classR) {
  classR = word == "R";
  return classR || word == "CB";
}

// The rest of a line as numbers, at least one.
bool Numbers(std::string_view line, std::vector<double>& out) {
  for (std::string_view w = NextTableWord(line); !w.empty(); w = NextTableWord(line)) {
    double v = 0;
    if (!Number(w, v)) return false;
    out.push_back(v);
  }
  return !out.empty();
}

bool ParseRow(std::string_view kind, std::string_view line, BaffleTables& t) {
  bool classR = false;
  if (kind == "clearance") {
    ClearanceRow row;
    std::vector<double> v;
    if (!Range(line, row.shells) || !Numbers(line, v) || v.size() != 1) return false;
    row.clearance = v[0];
    t.clearance.push_back(row);
    return true;
  }
  if (kind == "spans") {
    if (!ClassWord(NextTableWord(line), classR)) return false;
    ThicknessTable& table = classR ? t.thicknessR : t.thicknessCB;
    if (!table.spans.empty() || !Numbers(line, table.spans)) return false;
    return std::is_sorted(table.spans.begin(), table.spans.end());
  }
  if (kind == "thickness") {
    ThicknessRow row;
    if (!ClassWord(NextTableWord(line), classR) || !Range(line, row.shells) ||
        !Numbers(line, row.thickness))
      return false;
    ThicknessTable& table = classR ? t.thicknessR : t.thicknessCB;
    // Its span columns come first, and each row has one figure a column
    // and one over the last.
    if (table.spans.empty() || row.thickness.size() != table.spans.size() + 1) return false;
    table.rows.push_back(std::move(row));
    return true;
  }
  if (kind == "span") {
    std::vector<double> v;
    if (!Numbers(line, v) || v.size() != 3 || v[0] <= 0) return false;
    t.spans.push_back({v[0], v[1], v[2]});
    return true;
  }
  if (kind == "tie_rods") {
    TieRodRow row;
    if (!ClassWord(NextTableWord(line), classR) || !Range(line, row.shells)) return false;
    double d = 0;
    if (!Number(NextTableWord(line), d) || !Whole(NextTableWord(line), row.count) ||
        !NextTableWord(line).empty() || d <= 0 || row.count < 1)
      return false;
    row.diameter = d;
    (classR ? t.tieRodsR : t.tieRodsCB).push_back(row);
    return true;
  }
  return false;
}

std::string Inches(double value, int decimals) {
  char buffer[64];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, r.ptr);
}

std::string RangeText(const ShellRange& r) {
  return "nominal shell " + std::to_string(r.low) + " to " + std::to_string(r.high) + " in.";
}

std::string ShellProblem(const char* what, double shellID) {
  return std::string("no ") + what + " for a shell of " + Inches(shellID, 4) + " in. (nominal " +
         std::to_string(NominalShellSize(shellID)) + " in.) in " + kBaffleTablesFileName;
}

template <typename Row>
const Row* RowFor(const std::vector<Row>& rows, double shellID) {
  const int nominal = NominalShellSize(shellID);
  for (const Row& r : rows)
    if (nominal >= r.shells.low && nominal <= r.shells.high) return &r;
  return nullptr;
}

bool IsClassR(std::int16_t temaClass) { return temaClass == 1; }

}  // namespace

BaffleTablesRead ParseBaffleTables(std::string_view text) {
  BaffleTablesRead read;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    const std::string_view kind = NextTableWord(line);
    if (kind.empty()) continue;
    if (!ParseRow(kind, line, read.tables)) {
      read.error = "line " + std::to_string(number) + ": not a baffle table row";
      read.tables = {};
      return read;
    }
  }
  const BaffleTables& t = read.tables;
  const std::pair<bool, const char*> parts[] = {
      {t.clearance.empty(), "no clearance rows"},
      {t.thicknessR.rows.empty(), "no class R thickness rows"},
      {t.thicknessCB.rows.empty(), "no class CB thickness rows"},
      {t.spans.empty(), "no span rows"},
      {t.tieRodsR.empty(), "no class R tie_rods rows"},
      {t.tieRodsCB.empty(), "no class CB tie_rods rows"}};
  for (const auto& [missing, what] : parts) {
    if (missing) {
      read.error = what;
      read.tables = {};
      break;
    }
  }
  return read;
}

BaffleTablesRead ReadBaffleTables(const std::string& path) {
  BaffleTablesRead read;
  std::string text;
  read.error = ReadTableFile(path, text);
  if (!read.error.empty()) return read;
  return ParseBaffleTables(text);
}

int NominalShellSize(double shellID) {
  if (!std::isfinite(shellID) || std::fabs(shellID) > 1e6) return -1;
  return static_cast<int>(std::floor(shellID + 0.5));
}

TableFigure BaffleClearanceOf(const BaffleTables& tables, double shellID) {
  TableFigure f;
  const ClearanceRow* r = RowFor(tables.clearance, shellID);
  if (r == nullptr) {
    f.problem = ShellProblem("baffle clearance (TEMA RCB-4.3)", shellID);
    return f;
  }
  f.value = r->clearance;
  f.row = "TEMA RCB-4.3, " + RangeText(r->shells);
  return f;
}

TableFigure BaffleThicknessOf(const BaffleTables& tables, std::int16_t temaClass, double shellID,
                              double unsupported) {
  TableFigure f;
  const bool classR = IsClassR(temaClass);
  const ThicknessTable& table = classR ? tables.thicknessR : tables.thicknessCB;
  const char* rule = classR ? "TEMA R-4.41" : "TEMA CB-4.41";
  const ThicknessRow* r = RowFor(table.rows, shellID);
  if (r == nullptr || !(unsupported >= 0)) {
    f.problem = ShellProblem(
        classR ? "baffle thickness (TEMA R-4.41)" : "baffle thickness (TEMA CB-4.41)", shellID);
    return f;
  }
  std::size_t column = 0;
  while (column < table.spans.size() && unsupported > table.spans[column]) ++column;
  f.value = r->thickness[column];
  std::string spans;
  if (column == table.spans.size()) {
    spans = "over " + Inches(table.spans.back(), 0);
  } else if (column == 0) {
    spans = "up to " + Inches(table.spans[0], 0);
  } else {
    spans =
        "over " + Inches(table.spans[column - 1], 0) + " up to " + Inches(table.spans[column], 0);
  }
  f.row = std::string(rule) + ", " + RangeText(r->shells) + ", span " + spans + " in.";
  return f;
}

TableFigure SpanLimitOf(const BaffleTables& tables, double tubeOD, design::SpanMaterial material) {
  TableFigure f;
  const bool steel = material == design::SpanMaterial::Steel;
  for (const SpanRow& r : tables.spans) {
    if (std::fabs(r.tubeOD - tubeOD) > kHoleSizeMatch) continue;
    f.value = steel ? r.steel : r.nonferrous;
    f.row =
        "TEMA RCB-4.52, " + Inches(r.tubeOD, 3) + " in. tubes, " + (steel ? "steel" : "nonferrous");
    return f;
  }
  f.problem = "no unsupported span (TEMA RCB-4.52) for " + Inches(tubeOD, 4) + " in. tubes in " +
              kBaffleTablesFileName;
  return f;
}

TieRodFigure TieRodsOf(const BaffleTables& tables, std::int16_t temaClass, double shellID) {
  TieRodFigure f;
  const bool classR = IsClassR(temaClass);
  const TieRodRow* r = RowFor(classR ? tables.tieRodsR : tables.tieRodsCB, shellID);
  if (r == nullptr) {
    f.problem =
        ShellProblem(classR ? "tie rods (TEMA R-4.71)" : "tie rods (TEMA CB-4.71)", shellID);
    return f;
  }
  f.diameter = r->diameter;
  f.count = r->count;
  f.row = std::string(classR ? "TEMA R-4.71, " : "TEMA CB-4.71, ") + RangeText(r->shells);
  return f;
}

double BaffleHoleDiameter(double tubeOD, double longestSpan) {
  const bool close = tubeOD <= kBaffleHoleCloseTubeOD && longestSpan > kBaffleHoleCloseSpan;
  return tubeOD + (close ? kBaffleHoleCloseOver : kBaffleHoleOver);
}

double TieRodHoleDiameter(double rodDiameter) { return rodDiameter + kBaffleHoleOver; }

BaffleStack StackOf(const design::BaffleCut& cut) {
  BaffleStack s;
  if (!cut.Spacing) {
    s.problem = "the side file's [baffles] table gives no spacing";
    return s;
  }
  s.spacing = *cut.Spacing;
  s.inletSpace = cut.InletSpacing.value_or(s.spacing);
  const double outlet = cut.OutletSpacing.value_or(s.spacing);
  int count = 0;
  if (cut.Count) {
    count = *cut.Count;
  } else if (cut.TubeLength) {
    const double central = *cut.TubeLength - s.inletSpace - outlet;
    if (central < 0) {
      s.problem = "the tube length " + Inches(*cut.TubeLength, 3) +
                  " in. is shorter than the inlet and outlet spacings";
      return s;
    }
    // A hair under a whole number of spacings is that number: 96 in. at
    // 12 in. is 8 spacings however the decimals round.
    count = 1 + static_cast<int>(std::floor(central / s.spacing + 1e-9));
  } else {
    s.problem = "the side file's [baffles] table gives neither count nor tube_length";
    return s;
  }
  s.positions.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) s.positions.push_back(s.inletSpace + k * s.spacing);
  s.tubeLength = cut.TubeLength.value_or(s.positions.back() + outlet);
  s.outletSpace = s.tubeLength - s.positions.back();
  return s;
}

double LongestSpan(const BaffleStack& stack, bool windowTubes) {
  // The supports of a tube along its length: both tubesheets and the
  // baffles it passes through.
  double longest = 0;
  const int sets = windowTubes ? 2 : 1;
  for (int set = 0; set < sets; ++set) {
    double last = 0;
    for (std::size_t k = 0; k < stack.positions.size(); ++k) {
      // Window tubes of the odd baffles pass through the even ones, and
      // those of the even baffles through the odd ones.
      if (windowTubes && static_cast<int>(k % 2) == set) continue;
      longest = std::max(longest, stack.positions[k] - last);
      last = stack.positions[k];
    }
    longest = std::max(longest, stack.tubeLength - last);
  }
  return longest;
}

double CentralUnsupportedLength(const BaffleStack& stack, bool windowTubes) {
  return windowTubes ? 2 * stack.spacing : stack.spacing;
}

CutSide CutSideOf(int number, design::CutOrientation orientation) {
  const bool odd = number % 2 == 1;
  if (orientation == design::CutOrientation::Vertical) return odd ? CutSide::Right : CutSide::Left;
  return odd ? CutSide::Top : CutSide::Bottom;
}

BafflePlate PlateOf(int number, const design::BaffleCut& cut, double shellID, double od) {
  BafflePlate p;
  p.number = number;
  p.od = od;
  p.tip = shellID / 2 - cut.CutPercent / 100 * shellID;
  p.side = CutSideOf(number, cut.Orientation);
  return p;
}

bool OnPlate(const BafflePlate& plate, double x, double y) {
  switch (plate.side) {
    case CutSide::Top:
      return y <= plate.tip;
    case CutSide::Bottom:
      return y >= -plate.tip;
    case CutSide::Right:
      return x <= plate.tip;
    case CutSide::Left:
      return x >= -plate.tip;
  }
  return false;
}

std::vector<Notch> SealingNotches(const BafflePlate& plate, int pairs, double stripWidth,
                                  double tip) {
  std::vector<Notch> notches;
  if (pairs <= 0 || !(stripWidth > 0)) return notches;
  const double r = plate.od / 2;
  const bool horizontal = plate.side == CutSide::Top || plate.side == CutSide::Bottom;
  for (int i = 0; i < pairs; ++i) {
    // Evenly between the tips: pair i of n at (i + 1) / (n + 1) of the way.
    const double along = -tip + 2 * tip * (i + 1) / (pairs + 1);
    const double across = std::sqrt(std::max(0.0, r * r - along * along));
    for (const double sign : {-1.0, 1.0}) {
      Notch n;
      n.width = stripWidth + kBaffleHoleOver;
      n.x = horizontal ? sign * across : along;
      n.y = horizontal ? along : sign * across;
      notches.push_back(n);
    }
  }
  return notches;
}

std::string AnalyseBaffles(const design::DesignData& laidOut, const design::SideData& side,
                           std::vector<Point> tubeHoles, std::vector<Point> tieRods,
                           const BaffleTables& tables, BaffleFigures& s) {
  if (!side.baffles) return "the side file has no [baffles] table";
  s = BaffleFigures{};
  s.record = laidOut;
  s.cut = *side.baffles;
  s.uTubes = side.bundle && side.bundle->Head == design::RearHead::U;
  s.tubeHoles = std::move(tubeHoles);
  s.tieRods = std::move(tieRods);
  s.stack = StackOf(s.cut);
  if (!s.stack.problem.empty()) return s.stack.problem;
  const double shell = laidOut.ShellID;
  const double tube = static_cast<double>(laidOut.TubeOD);
  s.clearance = BaffleClearanceOf(tables, shell);
  if (!s.clearance.problem.empty()) return s.clearance.problem;
  s.od = shell - s.clearance.value;
  for (int number = 1; number <= 2 && !s.windowTubes; ++number) {
    const BafflePlate plate = PlateOf(number, s.cut, shell, s.od);
    for (const Point& p : s.tubeHoles)
      if (!OnPlate(plate, p.x, p.y)) s.windowTubes = true;
  }
  // With a single baffle no tube rests on a second one.
  const bool alternate = s.windowTubes && s.stack.positions.size() > 1;
  s.longestSpan = LongestSpan(s.stack, alternate);
  s.centralLength = CentralUnsupportedLength(s.stack, alternate);
  s.thickness = BaffleThicknessOf(tables, laidOut.TemaClass, shell, s.centralLength);
  if (!s.thickness.problem.empty()) return s.thickness.problem;
  s.spanLimit = SpanLimitOf(tables, tube, s.cut.Material);
  if (!s.spanLimit.problem.empty()) return s.spanLimit.problem;
  s.tieRodRule = TieRodsOf(tables, laidOut.TemaClass, shell);
  s.tubeHoleDiameter = BaffleHoleDiameter(tube, s.longestSpan);
  if (!s.tieRods.empty())
    s.tieRodHoleDiameter = TieRodHoleDiameter(static_cast<double>(laidOut.TieRodDia));
  if (s.cut.SealingStripWidth) {
    // The rows crossed between the tips run across the cut: for vertical
    // cuts the holes are counted turned a quarter.
    std::vector<Point> turned = s.tubeHoles;
    if (s.cut.Orientation == design::CutOrientation::Vertical)
      for (Point& p : turned) std::swap(p.x, p.y);
    s.sealingPairs = CountBaffleWindows(turned, shell, s.cut.CutPercent / 100,
                                        laidOut.OuterTubeLimit, tube, s.cut.SealingStripRatio)
                         .sealingStripPairs;
  }
  return {};
}

}  // namespace perfo::layout
