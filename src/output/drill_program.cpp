#include "output/drill_program.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "layout/geometry_record.hpp"
#include "output/output_files.hpp"
#include "platform/sys/files.hpp"

namespace perfo::output {
namespace {

using layout::GeometryRecord;
using layout::RecordKind;

constexpr double kPi = 3.14159265358979323846;

bool HoleKindOf(RecordKind kind, HoleKind& hole) {
  switch (kind) {
    case RecordKind::TubeHole:
      hole = HoleKind::TubeHole;
      return true;
    case RecordKind::TieRod:
      hole = HoleKind::TieRod;
      return true;
    case RecordKind::BoltHole:
      hole = HoleKind::BoltHole;
      return true;
    default:
      return false;
  }
}

// 10 to the unit's decimals: steps of the unit's last decimal in one unit.
double StepsPerUnit(LengthUnit units) { return units == LengthUnit::Millimetre ? 1000 : 10000; }

// A length in steps of the last decimal, rounded half away from zero as the
// fixed text form rounds; false beyond the 32-bit range (over 200,000 in.).
bool ToSteps(double inches, LengthUnit units, std::int32_t& steps) {
  const double v = std::round(inches * PerInch(units) * StepsPerUnit(units));
  if (!(std::fabs(v) < 2147483647.0)) return false;
  steps = static_cast<std::int32_t>(v);
  return true;
}

std::int64_t Squared(const HolePoint& a, const HolePoint& b) {
  const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
  const std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// The smallest squared distance between two of `points` (reordered by row:
// Y, then X), at most `bound`. In a row only the next hole can be nearest;
// of the rows above, only those nearer than the best so far, and in each
// only the holes within that distance across, found by bisection. A lattice
// costs a few comparisons a hole.
std::int64_t NearestSquared(std::vector<HolePoint>& points, std::int64_t bound) {
  std::sort(points.begin(), points.end(), [](const HolePoint& a, const HolePoint& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  std::int64_t best = bound;
  const std::size_t n = points.size();
  std::size_t rowEnd = 0;
  for (std::size_t row = 0; row < n && best > 0; row = rowEnd) {
    rowEnd = row;
    while (rowEnd < n && points[rowEnd].y == points[row].y) ++rowEnd;
    for (std::size_t i = row; i < rowEnd; ++i) {
      if (i + 1 < rowEnd) best = std::min(best, Squared(points[i], points[i + 1]));
      std::size_t other = rowEnd;
      while (other < n) {
        const std::int64_t dy = static_cast<std::int64_t>(points[other].y) - points[i].y;
        if (dy * dy >= best) break;
        std::size_t otherEnd = other;
        // The row's end, by bisection over the rest (rows are contiguous).
        otherEnd = static_cast<std::size_t>(
            std::partition_point(points.begin() + static_cast<std::ptrdiff_t>(other), points.end(),
                                 [&](const HolePoint& p) { return p.y == points[other].y; }) -
            points.begin());
        const std::int64_t reach =
            static_cast<std::int64_t>(std::sqrt(static_cast<double>(best - dy * dy))) + 1;
        auto it =
            std::partition_point(points.begin() + static_cast<std::ptrdiff_t>(other),
                                 points.begin() + static_cast<std::ptrdiff_t>(otherEnd),
                                 [&](const HolePoint& p) { return p.x < points[i].x - reach; });
        for (; it != points.begin() + static_cast<std::ptrdiff_t>(otherEnd) &&
               it->x <= points[i].x + reach;
             ++it)
          best = std::min(best, Squared(points[i], *it));
        other = otherEnd;
      }
    }
  }
  return best;
}

// Builds one line of the program in place, so that it reaches the channel in
// one piece.
class LineText {
 public:
  explicit LineText(int decimals) : decimals_(decimals) {}
  void Clear() { end_ = buffer_; }
  void Text(std::string_view text) {
    text.copy(end_, text.size());
    end_ += text.size();
  }
  void Steps(std::int32_t steps) { end_ += FormatStepsTo(end_, steps, decimals_); }
  std::string_view View() const {
    return std::string_view(buffer_, static_cast<std::size_t>(end_ - buffer_));
  }

 private:
  int decimals_;
  char buffer_[4 * kMaxFixedText + 160];
  char* end_ = buffer_;
};

std::string Fixed(double value, int decimals) {
  std::string text = FixedText(value, decimals);
  return text.empty() ? "0" : text;
}

const char* KindNames(HoleKind kind, std::int64_t count) {
  switch (kind) {
    case HoleKind::TubeHole:
      return count == 1 ? "tube hole" : "tube holes";
    case HoleKind::TieRod:
      return count == 1 ? "tie rod" : "tie rods";
    case HoleKind::BoltHole:
      return count == 1 ? "bolt hole" : "bolt holes";
  }
  return "";
}

// "355 tube holes".
std::string ToolContents(const DrillTool& tool) {
  std::string text;
  for (int k = 0; k < 3; ++k) {
    const std::int64_t n = tool.holesOfKind[k];
    if (n == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(n) + " " + KindNames(static_cast<HoleKind>(k), n);
  }
  return text;
}

void WriteGcode(const DrillPlan& plan, const DrillSettings& s, sys::OutputChannel& out) {
  const double k = PerInch(s.units);
  const int decimals = Decimals(s.units);
  const std::string unitName(UnitName(s.units));
  out.Put(std::string("%\n(Perfograph drilling program, ") + unitName + ")\n");
  for (const DrillTool& t : plan.tools) {
    out.Put(std::string("(T") + std::to_string(t.number) + " " + Fixed(t.diameter * k, decimals) +
            " " + unitName + " " + ToolContents(t) + ")\n");
  }
  // Units, the XY plane, absolute positions, feed per minute, no cutter
  // compensation, no cycle left active.
  out.Put(s.units == LengthUnit::Millimetre ? "G21" : "G20");
  out.Put(" G17 G90 G94 G40 G80\n");
  const std::string clearance = Fixed(s.clearance, decimals);
  out.Put(std::string("G0 Z") + clearance + "\n");
  LineText line(decimals);
  for (std::size_t i = 0; i < plan.tools.size(); ++i) {
    const DrillTool& t = plan.tools[i];
    const double diameter = t.diameter * k;
    const long speed = SpindleSpeed(s, diameter);
    const bool peck = Pecks(s, diameter);
    std::string cycleTail =
        std::string(" Z") + Fixed(-s.depth, decimals) + " R" + Fixed(s.retract, decimals);
    if (peck) cycleTail += std::string(" Q") + Fixed(diameter, decimals);
    cycleTail += std::string(" F") + Fixed(static_cast<double>(speed) * s.feedPerRev, decimals);
    out.Put(std::string("T") + std::to_string(t.number) + " M6\nS" + std::to_string(speed) +
            " M3\n");
    bool first = true;
    for (const HolePoint& h : plan.holes[i]) {
      line.Clear();
      if (first) {
        // Over the first hole at clearance height, then the cycle.
        line.Text("G0 X");
        line.Steps(h.x);
        line.Text(" Y");
        line.Steps(h.y);
        line.Text(peck ? "\nG99 G83 " : "\nG99 G81 ");
      }
      line.Text("X");
      line.Steps(h.x);
      line.Text(" Y");
      line.Steps(h.y);
      if (first) line.Text(cycleTail);
      line.Text("\n");
      first = false;
      out.Put(line.View());
    }
    out.Put(std::string("G80\nG0 Z") + clearance + "\nM5\n");
  }
  out.Put("M30\n%\n");
}

void WriteExcellon(const DrillPlan& plan, const DrillSettings& s, sys::OutputChannel& out) {
  const double k = PerInch(s.units);
  const int decimals = Decimals(s.units);
  out.Put("M48\n; Perfograph drill file\n");
  out.Put(s.units == LengthUnit::Millimetre ? "METRIC,TZ\n" : "INCH,TZ\n");
  for (const DrillTool& t : plan.tools) {
    out.Put(std::string("; ") + ToolContents(t) + "\n");
    out.Put(std::string("T") + std::to_string(t.number) + "C" + Fixed(t.diameter * k, decimals) +
            "\n");
  }
  // End of header, absolute positions, drill mode.
  out.Put("%\nG90\nG05\n");
  LineText line(decimals);
  for (std::size_t i = 0; i < plan.tools.size(); ++i) {
    out.Put(std::string("T") + std::to_string(plan.tools[i].number) + "\n");
    for (const HolePoint& h : plan.holes[i]) {
      line.Clear();
      line.Text("X");
      line.Steps(h.x);
      line.Text("Y");
      line.Steps(h.y);
      line.Text("\n");
      out.Put(line.View());
    }
  }
  out.Put("T0\nM30\n");
}

}  // namespace

DrillSettings DefaultDrillSettings(LengthUnit units) {
  DrillSettings s;
  s.units = units;
  if (units == LengthUnit::Millimetre) {
    s.depth = 25;
    s.cuttingSpeed = 25;
    s.feedPerRev = 0.2;
    s.retract = 2.5;
    s.clearance = 25;
    s.rapidRate = 5000;
  } else {
    s.depth = 1;
    s.cuttingSpeed = 80;
    s.feedPerRev = 0.008;
    s.retract = 0.1;
    s.clearance = 1;
    s.rapidRate = 200;
  }
  return s;
}

std::optional<std::string> DrillSettingsProblem(const DrillSettings& s) {
  const auto positive = [](double v) { return std::isfinite(v) && v > 0 && v < 1e9; };
  if (!positive(s.depth)) return "the depth must be more than 0";
  if (!positive(s.cuttingSpeed)) return "the cutting speed must be more than 0";
  if (!positive(s.feedPerRev)) return "the feed per revolution must be more than 0";
  if (!positive(s.retract)) return "the retract height must be more than 0";
  if (!positive(s.clearance) || s.clearance < s.retract)
    return "the clearance height must be at least the retract height";
  if (!positive(s.rapidRate)) return "the rapid rate must be more than 0";
  return std::nullopt;
}

long SpindleSpeed(const DrillSettings& s, double diameter) {
  if (!(diameter > 0)) return 1;
  const double perMinute =
      s.units == LengthUnit::Millimetre ? 1000 * s.cuttingSpeed : 12 * s.cuttingSpeed;
  const double n = std::round(perMinute / (kPi * diameter));
  if (!(n >= 1)) return 1;
  return n > 1e9 ? 1000000000L : static_cast<long>(n);
}

bool Pecks(const DrillSettings& s, double diameter) { return s.depth > 3 * diameter; }

sys::Result<DrillPlan> PlanDrilling(sys::InputChannel& scratch, LengthUnit units) {
  DrillPlan plan;
  plan.units = units;
  // Tools in the order first seen, each of one kind and one diameter; the
  // drilling order is fixed at the end.
  struct Seen {
    HoleKind kind;
    float diameter;
  };
  std::vector<Seen> seen;
  std::vector<DrillTool> tools;
  std::vector<std::vector<HolePoint>> holes;
  bool otlSeen = false;
  layout::GeometryReader reader(scratch);
  GeometryRecord r;
  for (;;) {
    const sys::Result<bool> next = reader.Next(r);
    if (!next) return sys::Unexpected(next.error());
    if (!*next) break;
    if (r.kind == RecordKind::OTL) otlSeen = true;
    HoleKind kind;
    if (!HoleKindOf(r.kind, kind)) continue;
    if (kind == HoleKind::TubeHole && otlSeen) plan.generationOrder = false;
    const float d = static_cast<float>(r.diameter);
    // A hole without a diameter (a tie rod of diameter 0) has nothing to drill.
    if (!(d > 0) || !std::isfinite(d)) continue;
    HolePoint p;
    if (!ToSteps(r.x, units, p.x) || !ToSteps(r.y, units, p.y))
      return sys::Unexpected(sys::ErrorCode::Overflow);
    std::size_t t = 0;
    while (t < seen.size() && !(seen[t].kind == kind && seen[t].diameter == d)) ++t;
    if (t == seen.size()) {
      seen.push_back({kind, d});
      tools.push_back({});
      tools.back().diameter = d;
      holes.emplace_back();
    }
    DrillTool& tool = tools[t];
    ++tool.holes;
    ++tool.holesOfKind[static_cast<int>(kind)];
    holes[t].push_back(p);
  }
  // Drilling order: tube holes, tie rods, bolt holes, each kind's diameters
  // in the order first seen.
  std::vector<std::size_t> order(seen.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return seen[a].kind < seen[b].kind; });
  const double step = 1 / StepsPerUnit(units);
  for (std::size_t i = 0; i < order.size(); ++i) {
    DrillTool& tool = tools[order[i]];
    tool.number = static_cast<int>(i) + 1;
    const std::vector<HolePoint>& h = holes[order[i]];
    double travel = 0;
    for (std::size_t j = 1; j < h.size(); ++j)
      travel += std::sqrt(static_cast<double>(Squared(h[j - 1], h[j])));
    tool.travel = travel * step;
    plan.tools.push_back(tool);
    plan.holes.push_back(std::move(holes[order[i]]));
  }
  return plan;
}

void MeasureSpacing(DrillPlan& plan) {
  const double step = 1 / StepsPerUnit(plan.units);
  for (std::size_t i = 0; i < plan.tools.size(); ++i) {
    std::vector<HolePoint>& h = plan.holes[i];
    if (h.size() < 2) continue;
    // Every step of the drilling order bounds the nearest spacing from above.
    std::int64_t bound = std::numeric_limits<std::int64_t>::max();
    for (std::size_t j = 1; j < h.size(); ++j) bound = std::min(bound, Squared(h[j - 1], h[j]));
    plan.tools[i].nearestSpacing = std::sqrt(static_cast<double>(NearestSquared(h, bound))) * step;
  }
  plan.spacingMeasured = true;
}

OutputStatus WriteDrillProgram(const DrillPlan& plan, const DrillSettings& settings,
                               sys::OutputChannel& out) {
  if (settings.format == DrillFormat::Excellon) {
    WriteExcellon(plan, settings, out);
  } else {
    WriteGcode(plan, settings, out);
  }
  if (out.Failed()) return OutputStatus::WriteFailure(out.error());
  const sys::Status flushed = out.Flush();
  if (!flushed) return OutputStatus::WriteFailure(flushed.error());
  return {};
}

DrillEstimate EstimateDrilling(const DrillPlan& plan, const DrillSettings& s) {
  DrillEstimate e;
  e.units = s.units;
  const double k = PerInch(s.units);
  for (const DrillTool& t : plan.tools) {
    ToolEstimate te;
    te.tool = t;
    te.diameter = t.diameter * k;
    te.spindleSpeed = SpindleSpeed(s, te.diameter);
    te.feedRate = static_cast<double>(te.spindleSpeed) * s.feedPerRev;
    te.pecks = Pecks(s, te.diameter);
    // Feed from the retract plane to the depth, rapid back up.
    const double stroke = s.retract + s.depth;
    double rapidPerHole = stroke;
    if (te.pecks) {
      // Each peck but the last goes back to the retract plane and down
      // again to where it stopped.
      const double q = te.diameter;
      const double pecks = std::ceil(s.depth / q);
      // The sum of 2 (retract + i q) for i = 1 to pecks - 1.
      rapidPerHole += 2 * (pecks - 1) * s.retract + q * pecks * (pecks - 1);
    }
    const double holes = static_cast<double>(t.holes);
    te.minutes =
        holes * (stroke / te.feedRate + rapidPerHole / s.rapidRate) + t.travel / s.rapidRate;
    e.holes += t.holes;
    e.fileTravel += t.travel;
    if (t.holes > 1) e.lowerBound += static_cast<double>(t.holes - 1) * t.nearestSpacing;
    e.minutes += te.minutes;
    e.tools.push_back(te);
  }
  // Rounded down a little, so that summing the steps of a path of nearest
  // steps can never leave the path below its own bound.
  e.lowerBound *= 1 - 1e-9;
  if (plan.generationOrder) e.generationTravel = e.fileTravel;
  return e;
}

std::vector<std::string> EstimateLines(const DrillEstimate& e) {
  const int decimals = Decimals(e.units);
  const std::string unit(UnitName(e.units));
  std::vector<std::string> lines;
  lines.push_back(std::string("Drilling estimate (") + unit + ", minutes)");
  for (const ToolEstimate& t : e.tools) {
    lines.push_back(std::string("T") + std::to_string(t.tool.number) + " " +
                    Fixed(t.diameter, decimals) + " " + unit + ": " + ToolContents(t.tool));
    lines.push_back(std::string("   S") + std::to_string(t.spindleSpeed) + " F" +
                    Fixed(t.feedRate, decimals) + (t.pecks ? " G83" : " G81") +
                    ", nearest spacing " + Fixed(t.tool.nearestSpacing, decimals) + ", " +
                    Fixed(t.minutes, 1) + " min");
  }
  lines.push_back(std::string("Holes: ") + std::to_string(e.holes));
  lines.push_back(std::string("Rapid travel, file order: ") + Fixed(e.fileTravel, decimals) + " " +
                  unit);
  lines.push_back("Rapid travel, generation order: " +
                  (e.generationTravel ? Fixed(*e.generationTravel, decimals) + " " + unit
                                      : std::string("not known (sorted)")));
  lines.push_back(std::string("Lower bound, (holes - 1) x nearest spacing: ") +
                  Fixed(e.lowerBound, decimals) + " " + unit);
  lines.push_back(std::string("Cycle time: ") + Fixed(e.minutes, 1) + " min (no tool changes)");
  return lines;
}

namespace {

// Opens the scratch file and plans it.
OutputStatus Plan(const std::string& scratchPath, LengthUnit units, DrillPlan& plan) {
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(scratchPath);
  if (!in) return OutputStatus::ReadFailure(in.error(), scratchPath);
  sys::Result<DrillPlan> planned = PlanDrilling(**in, units);
  if (!planned) return OutputStatus::ReadFailure(planned.error(), scratchPath);
  const sys::Status closed = (*in)->Close();
  if (!closed) return OutputStatus::ReadFailure(closed.error(), scratchPath);
  plan = std::move(*planned);
  return {};
}

}  // namespace

DrillResult MakeDrillProgramFile(const std::string& scratchPath, const std::string& programPath,
                                 const DrillSettings& settings) {
  DrillResult result;
  DrillPlan plan;
  result.status = Plan(scratchPath, settings.units, plan);
  if (!result.status) return result;
  sys::Result<std::unique_ptr<sys::OutputChannel>> out =
      sys::CreateForWriting(programPath, sys::WriteMode::ReplaceNoSync);
  if (!out) {
    result.status = OutputStatus::WriteFailure(out.error(), programPath);
    return result;
  }
  // On a failure the channel is dropped unclosed, which removes the
  // temporary file and leaves the target as it was.
  result.status = WriteDrillProgram(plan, settings, **out);
  if (result.status) {
    const sys::Status closed = (*out)->Close();
    if (!closed) result.status = OutputStatus::WriteFailure(closed.error());
  }
  if (!result.status) {
    result.status = OutputStatus::WriteFailure(result.status.error(), programPath);
    return result;
  }
  MeasureSpacing(plan);
  result.estimate = EstimateDrilling(plan, settings);
  return result;
}

DrillResult EstimateDrillingOf(const std::string& scratchPath, const DrillSettings& settings) {
  DrillResult result;
  DrillPlan plan;
  result.status = Plan(scratchPath, settings.units, plan);
  if (!result.status) return result;
  MeasureSpacing(plan);
  result.estimate = EstimateDrilling(plan, settings);
  return result;
}

}  // namespace perfo::output
