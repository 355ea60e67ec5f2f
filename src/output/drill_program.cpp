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

struct Point {
  float x = 0;
  float y = 0;
};

double Distance(Point a, Point b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// The smallest distance between two of `points` (reordered). Every
// consecutive distance bounds it from above, so with cells of the smallest
// non-zero consecutive distance the closest pair lies in the same or
// neighbouring cells; a lattice puts a few holes in a cell.
double NearestSpacing(std::vector<Point>& points) {
  if (points.size() < 2) return 0;
  double cell = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double d = Distance(points[i - 1], points[i]);
    if (d == 0) return 0;  // two holes in one place
    cell = std::min(cell, d);
  }
  const auto cellOf = [cell](float v) { return std::floor(static_cast<double>(v) / cell); };
  std::sort(points.begin(), points.end(), [&](Point a, Point b) {
    const double ax = cellOf(a.x), bx = cellOf(b.x);
    if (ax != bx) return ax < bx;
    return cellOf(a.y) < cellOf(b.y);
  });
  double best = cell;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double cx = cellOf(points[i].x), cy = cellOf(points[i].y);
    for (double nx = cx - 1; nx <= cx + 1; ++nx) {
      // The points of the cells (nx, cy - 1) to (nx, cy + 1) are contiguous.
      const auto first = std::partition_point(points.begin(), points.end(), [&](Point p) {
        const double px = cellOf(p.x);
        return px < nx || (px == nx && cellOf(p.y) < cy - 1);
      });
      for (auto it = first; it != points.end(); ++it) {
        if (cellOf(it->x) != nx || cellOf(it->y) > cy + 1) break;
        if (it - points.begin() == static_cast<std::ptrdiff_t>(i)) continue;
        best = std::min(best, Distance(points[i], *it));
      }
    }
  }
  return best;
}

// Fixed-number text of one coordinate word ("X1.2500").
class LineText {
 public:
  explicit LineText(int decimals) : decimals_(decimals) {}
  void Clear() { end_ = buffer_; }
  void Text(std::string_view text) {
    text.copy(end_, text.size());
    end_ += text.size();
  }
  // False for a value without a fixed text (not finite, far too large).
  bool Number(double value) {
    const std::size_t n = FormatFixedTo(end_, value, decimals_);
    end_ += n;
    return n > 0;
  }
  std::string_view View() const {
    return std::string_view(buffer_, static_cast<std::size_t>(end_ - buffer_));
  }

 private:
  int decimals_;
  char buffer_[8 * kMaxFixedText + 64];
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

// "1234 tube holes, 8 tie rods".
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

// Writes the holes of one tool, `hole` called with each position in inches.
// The streamed tool's holes come from the scratch file again.
template <typename HoleFn>
OutputStatus ForEachHole(const DrillPlan& plan, int tool, sys::InputChannel& scratchAgain,
                         sys::OutputChannel& out, HoleFn hole) {
  if (tool == plan.streamedTool) {
    layout::GeometryReader reader(scratchAgain);
    GeometryRecord r;
    const float diameter = plan.tools[static_cast<std::size_t>(tool)].diameter;
    for (;;) {
      const sys::Result<bool> next = reader.Next(r);
      if (!next) return OutputStatus::ReadFailure(next.error());
      if (!*next) break;
      if (r.kind != RecordKind::TubeHole || static_cast<float>(r.diameter) != diameter) continue;
      hole(r.x, r.y);
      if (out.Failed()) return OutputStatus::WriteFailure(out.error());
    }
    return {};
  }
  for (const KeptHole& h : plan.kept) {
    if (h.tool != tool) continue;
    hole(h.x, h.y);
    if (out.Failed()) return OutputStatus::WriteFailure(out.error());
  }
  return {};
}

OutputStatus WriteGcode(const DrillPlan& plan, const DrillSettings& s,
                        sys::InputChannel& scratchAgain, sys::OutputChannel& out) {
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
    std::string cycle = peck ? "G99 G83" : "G99 G81";
    std::string cycleTail =
        std::string(" Z") + Fixed(-s.depth, decimals) + " R" + Fixed(s.retract, decimals);
    if (peck) cycleTail += std::string(" Q") + Fixed(diameter, decimals);
    cycleTail += std::string(" F") + Fixed(static_cast<double>(speed) * s.feedPerRev, decimals);
    out.Put(std::string("T") + std::to_string(t.number) + " M6\nS" + std::to_string(speed) +
            " M3\n");
    bool first = true;
    bool ok = true;
    const OutputStatus written =
        ForEachHole(plan, static_cast<int>(i), scratchAgain, out, [&](double x, double y) {
          line.Clear();
          if (first) {
            // Over the first hole at clearance height, then the cycle.
            line.Text("G0 X");
            ok = line.Number(x * k) && ok;
            line.Text(" Y");
            ok = line.Number(y * k) && ok;
            line.Text("\n");
            line.Text(cycle);
            line.Text(" ");
          }
          line.Text("X");
          ok = line.Number(x * k) && ok;
          line.Text(" Y");
          ok = line.Number(y * k) && ok;
          if (first) line.Text(cycleTail);
          line.Text("\n");
          first = false;
          if (!ok) {
            out.Fail(sys::ErrorCode::Overflow);
            return;
          }
          out.Put(line.View());
        });
    if (!written) return written;
    out.Put(std::string("G80\nG0 Z") + clearance + "\nM5\n");
  }
  out.Put("M30\n%\n");
  return {};
}

OutputStatus WriteExcellon(const DrillPlan& plan, const DrillSettings& s,
                           sys::InputChannel& scratchAgain, sys::OutputChannel& out) {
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
    const OutputStatus written =
        ForEachHole(plan, static_cast<int>(i), scratchAgain, out, [&](double x, double y) {
          line.Clear();
          line.Text("X");
          bool ok = line.Number(x * k);
          line.Text("Y");
          ok = line.Number(y * k) && ok;
          line.Text("\n");
          if (!ok) {
            out.Fail(sys::ErrorCode::Overflow);
            return;
          }
          out.Put(line.View());
        });
    if (!written) return written;
  }
  out.Put("T0\nM30\n");
  return {};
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

sys::Result<DrillPlan> PlanDrilling(sys::InputChannel& scratch, bool measureSpacing) {
  DrillPlan plan;
  // Tools in the order first seen, each of one kind and one diameter; the
  // drilling order is fixed at the end.
  struct Seen {
    HoleKind kind;
    float diameter;
  };
  std::vector<Seen> seen;
  std::vector<DrillTool> tools;
  std::vector<Point> last;
  std::vector<std::vector<Point>> points;
  std::vector<KeptHole> kept;
  int streamed = -1;  // first seen index of the first tube-hole tool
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
    std::size_t t = 0;
    while (t < seen.size() && !(seen[t].kind == kind && seen[t].diameter == d)) ++t;
    if (t == seen.size()) {
      seen.push_back({kind, d});
      tools.push_back({});
      tools.back().diameter = d;
      last.emplace_back();
      points.emplace_back();
      if (kind == HoleKind::TubeHole && streamed < 0) streamed = static_cast<int>(t);
    }
    DrillTool& tool = tools[t];
    const Point p{static_cast<float>(r.x), static_cast<float>(r.y)};
    if (tool.holes > 0) tool.travel += Distance(last[t], p);
    last[t] = p;
    ++tool.holes;
    ++tool.holesOfKind[static_cast<int>(kind)];
    if (measureSpacing) points[t].push_back(p);
    // The tube holes of the first diameter are read again when the program
    // is written; the others (tie rods, bolt holes: a few dozen) are kept.
    if (static_cast<int>(t) != streamed) kept.push_back({static_cast<int>(t), r.x, r.y});
  }
  // Drilling order: tube holes, tie rods, bolt holes, each kind's diameters
  // in the order first seen.
  std::vector<std::size_t> order(seen.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return seen[a].kind < seen[b].kind; });
  std::vector<int> position(seen.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::size_t t = order[i];
    position[t] = static_cast<int>(i);
    tools[t].number = static_cast<int>(i) + 1;
    if (measureSpacing) tools[t].nearestSpacing = NearestSpacing(points[t]);
    std::vector<Point>().swap(points[t]);
    plan.tools.push_back(tools[t]);
    if (static_cast<int>(t) == streamed) plan.streamedTool = static_cast<int>(i);
  }
  plan.kept = std::move(kept);
  for (KeptHole& h : plan.kept) h.tool = position[static_cast<std::size_t>(h.tool)];
  plan.spacingMeasured = measureSpacing;
  return plan;
}

OutputStatus WriteDrillProgram(const DrillPlan& plan, const DrillSettings& settings,
                               sys::InputChannel& scratchAgain, sys::OutputChannel& out) {
  const OutputStatus written = settings.format == DrillFormat::Excellon
                                   ? WriteExcellon(plan, settings, scratchAgain, out)
                                   : WriteGcode(plan, settings, scratchAgain, out);
  if (!written) return written;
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
        holes * (stroke / te.feedRate + rapidPerHole / s.rapidRate) + t.travel * k / s.rapidRate;
    e.holes += t.holes;
    e.fileTravel += t.travel * k;
    if (t.holes > 1) e.lowerBound += static_cast<double>(t.holes - 1) * t.nearestSpacing * k;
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
                    ", nearest spacing " +
                    Fixed(t.tool.nearestSpacing * PerInch(e.units), decimals) + ", " +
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
OutputStatus Plan(const std::string& scratchPath, bool measureSpacing, DrillPlan& plan) {
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(scratchPath);
  if (!in) return OutputStatus::ReadFailure(in.error(), scratchPath);
  sys::Result<DrillPlan> planned = PlanDrilling(**in, measureSpacing);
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
  result.status = Plan(scratchPath, true, plan);
  if (!result.status) return result;
  result.status = WriteFileFromScratch(scratchPath, programPath,
                                       [&](sys::InputChannel& scratch, sys::OutputChannel& out) {
                                         return WriteDrillProgram(plan, settings, scratch, out);
                                       });
  if (result.status) result.estimate = EstimateDrilling(plan, settings);
  return result;
}

DrillResult EstimateDrillingOf(const std::string& scratchPath, const DrillSettings& settings) {
  DrillResult result;
  DrillPlan plan;
  result.status = Plan(scratchPath, true, plan);
  if (result.status) result.estimate = EstimateDrilling(plan, settings);
  return result;
}

}  // namespace perfo::output
