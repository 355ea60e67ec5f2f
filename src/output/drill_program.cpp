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

// A length in steps of the last decimal, rounded half away from zero as the
// fixed text form rounds; false beyond the 32-bit range (over 200,000 in.).
bool ToSteps(double inches, LengthUnit units, std::int32_t& steps) {
  const double v = std::round(inches * PerInch(units) * StepsPerUnit(units));
  if (!(std::fabs(v) < 2147483647.0)) return false;
  steps = static_cast<std::int32_t>(v);
  return true;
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
  // The longest line, a tool's first hole: the move over it (two numbers),
  // the tool length (a number and the clearance), and the cycle's first hole
  // with its tail (six numbers), every number at most kMaxFixedText.
  char buffer_[10 * kMaxFixedText + 160];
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

const char* OperationName(DrillOperation op) {
  switch (op) {
    case DrillOperation::Through:
      return "drill";
    case DrillOperation::TapDrill:
      return "tap drill";
    case DrillOperation::Tap:
      return "tap";
  }
  return "";
}

// "0.7600 in drill", "0.3125 in tap drill", "3/8-16 UNC tap".
std::string ToolName(const DrillTool& t, LengthUnit units) {
  if (t.operation == DrillOperation::Tap) return t.thread + " tap";
  return Fixed(t.drilled * PerInch(units), Decimals(units)) + " " + std::string(UnitName(units)) +
         " " + OperationName(t.operation);
}

bool InPart(const DrillTool& t, ProgramPart part) {
  switch (part) {
    case ProgramPart::All:
      return true;
    case ProgramPart::Drills:
      return t.operation != DrillOperation::Tap;
    case ProgramPart::Taps:
      return t.operation == DrillOperation::Tap;
  }
  return true;
}

// The comment lines that state a tool, its holes, its size and its depth.
// No parentheses inside: a G-code comment ends at the first ")".
void WriteToolComments(const DrillTool& t, const DrillSettings& s, bool sized, layout::TubeFit fit,
                       sys::OutputChannel& out) {
  const double k = PerInch(s.units);
  const int d = Decimals(s.units);
  const std::string unit(UnitName(s.units));
  std::string line =
      "(T" + std::to_string(t.number) + " " + ToolName(t, s.units) + ", " + ToolContents(t);
  if (t.holesOfKind[static_cast<int>(HoleKind::TubeHole)] > 0 && sized)
    line += " for " + Fixed(t.diameter * k, d) + " " + unit + " tubes, TEMA " +
            (fit == layout::TubeFit::Close ? "close" : "standard") + " fit +" +
            Fixed(t.over * k, d) + " -" + Fixed(t.under * k, d);
  if (t.operation == DrillOperation::TapDrill) line += " for " + t.thread;
  out.Put(line + ")\n");
  const std::string depth = Fixed(ToolDepth(s, t), d);
  const double drilled = t.drilled * k;
  const std::string tag = "(T" + std::to_string(t.number);
  switch (t.operation) {
    case DrillOperation::Through:
      out.Put(tag + " through: Z-" + depth + " = thickness " + Fixed(s.thickness, d) +
              " + drill point " + Fixed(0.3 * drilled, d) + " + breakthrough " +
              Fixed(s.breakthrough, d) + ")\n");
      break;
    case DrillOperation::TapDrill:
      out.Put(tag + " blind: Z-" + depth + " = full thread " +
              Fixed(s.tapDepth * t.diameter * k, d) + " + 4 pitches " + Fixed(4 * t.pitch * k, d) +
              " + drill point " + Fixed(0.3 * drilled, d) + ")\n");
      break;
    case DrillOperation::Tap:
      out.Put(tag + " tapped: Z-" + depth + " = full thread " +
              Fixed(s.tapDepth * t.diameter * k, d) + ", " + Fixed(s.tapDepth, 2) +
              " diameters, + 3 pitches " + Fixed(3 * t.pitch * k, d) + " for the tap chamfer)\n");
      break;
  }
}

void WriteGcode(const DrillPlan& plan, const DrillSettings& s, sys::OutputChannel& out,
                ProgramPart part, const std::string& tapProgram) {
  const double k = PerInch(s.units);
  const int decimals = Decimals(s.units);
  const std::string unitName(UnitName(s.units));
  out.Put(std::string("%\n(Perfograph ") +
          (part == ProgramPart::Taps ? "tapping program, " : "drilling program, ") + unitName +
          ")\n");
  for (const DrillTool& t : plan.tools)
    if (InPart(t, part)) WriteToolComments(t, s, plan.sized, plan.fit, out);
  out.Put("(Z0 is the top face of the " + plan.plate + ", " + Fixed(s.thickness, decimals) + " " +
          unitName + " thick; drill points 118 degrees, 0.3 D long)\n");
  out.Put("(Tool lengths: G43 H n after each tool change, the tool table must hold them)\n");
  if (part == ProgramPart::Drills && !tapProgram.empty())
    out.Put("(The tie rods are tapped by the tapping program " + tapProgram + ")\n");
  if (part == ProgramPart::Taps)
    out.Put("(Run after the drilling program: it taps the tap-drilled tie-rod holes)\n");
  // Units, the XY plane, absolute positions, feed per minute, no cutter
  // compensation, no cycle and no tool length left active.
  out.Put(s.units == LengthUnit::Millimetre ? "G21" : "G20");
  out.Put(" G17 G90 G94 G40 G80 G49\n");
  const std::string clearance = Fixed(s.clearance, decimals);
  LineText line(decimals);
  for (std::size_t i = 0; i < plan.tools.size(); ++i) {
    const DrillTool& t = plan.tools[i];
    if (!InPart(t, part)) continue;
    const double diameter = t.drilled * k;
    const long speed = ToolSpindleSpeed(s, t);
    const bool tap = t.operation == DrillOperation::Tap;
    const bool peck = !tap && ToolDepth(s, t) > 3 * diameter;
    std::string cycleTail =
        std::string(" Z") + Fixed(-ToolDepth(s, t), decimals) + " R" + Fixed(s.retract, decimals);
    if (peck) cycleTail += std::string(" Q") + Fixed(diameter, decimals);
    cycleTail += std::string(" F") + Fixed(ToolFeedRate(s, t), decimals);
    const std::string number = std::to_string(t.number);
    out.Put("T" + number + " M6\nS" + std::to_string(speed) + " M3\n");
    bool first = true;
    for (const HolePoint& h : plan.holes[i]) {
      line.Clear();
      if (first) {
        // Over the first hole at the tool-change height, the tool's length
        // taken on the way down to the clearance height, then the cycle.
        line.Text("G0 X");
        line.Steps(h.x);
        line.Text(" Y");
        line.Steps(h.y);
        line.Text("\nG43 H");
        line.Text(number);
        line.Text(" Z");
        line.Text(clearance);
        line.Text(tap ? "\nG99 G84 " : peck ? "\nG99 G83 " : "\nG99 G81 ");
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
    if (!InPart(t, ProgramPart::Drills)) continue;
    out.Put(std::string("; ") + ToolName(t, s.units) + ", " + ToolContents(t) + "\n");
    out.Put(std::string("T") + std::to_string(t.number) + "C" + Fixed(t.drilled * k, decimals) +
            "\n");
  }
  // End of header, absolute positions, drill mode.
  out.Put("%\nG90\nG05\n");
  LineText line(decimals);
  for (std::size_t i = 0; i < plan.tools.size(); ++i) {
    if (!InPart(plan.tools[i], ProgramPart::Drills)) continue;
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
      tools.back().drilled = d;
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
      travel += std::sqrt(static_cast<double>(SquaredDistance(h[j - 1], h[j])));
    tool.travel = travel * step;
    tool.first = h.front();
    tool.last = h.back();
    plan.tools.push_back(tool);
    plan.holes.push_back(std::move(holes[order[i]]));
  }
  return plan;
}

std::optional<std::string> SizeHoles(DrillPlan& plan, const layout::HoleSizeTable& table,
                                     layout::TubeFit fit) {
  static constexpr layout::RecordKind kKinds[] = {
      layout::RecordKind::TubeHole, layout::RecordKind::TieRod, layout::RecordKind::BoltHole};
  std::vector<DrillTool> tools;
  std::vector<std::vector<HolePoint>> holes;
  for (std::size_t i = 0; i < plan.tools.size(); ++i) {
    DrillTool t = plan.tools[i];
    int kind = 0;
    while (kind < 2 && t.holesOfKind[kind] == 0) ++kind;
    const layout::DrilledHole size = layout::DrilledHoleOf(table, kKinds[kind], t.diameter, fit);
    if (!size.problem.empty()) return size.problem;
    t.drilled = size.diameter;
    t.under = size.under;
    t.over = size.over;
    if (size.tap != nullptr) {
      t.operation = DrillOperation::TapDrill;
      t.pitch = size.tap->pitch;
      t.thread = size.tap->thread;
    }
    tools.push_back(t);
    holes.push_back(std::move(plan.holes[i]));
    if (size.tap != nullptr) {
      // The tap, over the same holes in the same order.
      DrillTool tap = t;
      tap.operation = DrillOperation::Tap;
      tap.drilled = size.tap->rod;
      tools.push_back(tap);
      holes.push_back(holes.back());
    }
  }
  for (std::size_t i = 0; i < tools.size(); ++i) tools[i].number = static_cast<int>(i) + 1;
  plan.tools = std::move(tools);
  plan.holes = std::move(holes);
  plan.sized = true;
  plan.fit = fit;
  return std::nullopt;
}

std::optional<std::string> DrillPlanProblem(const DrillPlan& plan, const DrillSettings& s) {
  const double k = PerInch(s.units);
  const int d = Decimals(s.units);
  const std::string unit(UnitName(s.units));
  for (const DrillTool& t : plan.tools) {
    const long speed = ToolSpindleSpeed(s, t);
    if (static_cast<double>(speed) > s.maxSpindle) {
      const bool tap = t.operation == DrillOperation::Tap;
      // The surface speed that turns this tool at the maximum.
      const double perMinute = s.units == LengthUnit::Millimetre ? 1000 : 12;
      const double most = s.maxSpindle * kPi * t.drilled * k / perMinute;
      std::string text = "T";
      text += std::to_string(t.number);
      text += " (" + ToolName(t, s.units) + ") would turn at ";
      text += std::to_string(speed);
      text += " rpm, more than the spindle maximum of ";
      text += SettingText(s.maxSpindle);
      text += tap ? " rpm: a tapping speed of at most " : " rpm: a cutting speed of at most ";
      text += FixedText(std::floor(most * 10) / 10, 1);
      text += s.units == LengthUnit::Millimetre ? " m/min" : " ft/min";
      return text;
    }
    if (t.operation == DrillOperation::TapDrill) {
      // A blind hole keeps a sixteenth of an inch (1.5 mm) of plate below
      // its point.
      const double wall = s.units == LengthUnit::Millimetre ? 1.5 : 0.0625;
      const double depth = ToolDepth(s, t);
      if (depth > s.thickness - wall)
        return "the tapped tie-rod holes (" + t.thread + ", tap drill " + Fixed(depth, d) + " " +
               unit + " deep) do not fit in a tubesheet " + Fixed(s.thickness, d) + " " + unit +
               " thick with " + Fixed(wall, d) + " " + unit +
               " left below them: a thicker tubesheet or a smaller thread depth";
    }
  }
  return std::nullopt;
}

OutputStatus WriteDrillProgram(const DrillPlan& plan, const DrillSettings& settings,
                               sys::OutputChannel& out, ProgramPart part,
                               const std::string& tapProgram) {
  if (settings.format == DrillFormat::Excellon) {
    WriteExcellon(plan, settings, out);
  } else {
    WriteGcode(plan, settings, out, part, tapProgram);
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
  const double step = 1 / StepsPerUnit(s.units);
  const HolePoint* previous = nullptr;
  for (const DrillTool& t : plan.tools) {
    ToolEstimate te;
    te.tool = t;
    te.diameter = t.drilled * k;
    te.spindleSpeed = ToolSpindleSpeed(s, t);
    te.feedRate = ToolFeedRate(s, t);
    const double depth = ToolDepth(s, t);
    const bool tap = t.operation == DrillOperation::Tap;
    te.pecks = !tap && depth > 3 * te.diameter;
    // Feed from the retract plane to the depth, rapid back up; a tap feeds
    // back out at the same rate.
    const double stroke = s.retract + depth;
    double feedPerHole = tap ? 2 * stroke : stroke;
    double rapidPerHole = tap ? 0 : stroke;
    if (te.pecks) {
      // Each peck but the last goes back to the retract plane and down
      // again to where it stopped.
      const double q = te.diameter;
      const double pecks = std::ceil(depth / q);
      // The sum of 2 (retract + i q) for i = 1 to pecks - 1.
      rapidPerHole += 2 * (pecks - 1) * s.retract + q * pecks * (pecks - 1);
    }
    const double holes = static_cast<double>(t.holes);
    te.minutes =
        holes * (feedPerHole / te.feedRate + rapidPerHole / s.rapidRate) + t.travel / s.rapidRate;
    if (!tap) e.holes += t.holes;
    e.fileTravel += t.travel;
    if (t.holes > 1) e.lowerBound += static_cast<double>(t.holes - 1) * t.nearestSpacing;
    e.minutes += te.minutes;
    // The tool change, down from the clearance height to the retract plane
    // and back up at the end, and across from the last tool's last hole.
    ++e.toolChanges;
    e.clearanceTravel += 2 * (s.clearance - s.retract);
    if (previous != nullptr)
      e.clearanceTravel +=
          std::sqrt(static_cast<double>(SquaredDistance(*previous, t.first))) * step;
    previous = &t.last;
    e.tools.push_back(te);
  }
  e.toolChangeMinutes = e.toolChanges * s.toolChange / 60;
  e.minutes += e.toolChangeMinutes + e.clearanceTravel / s.rapidRate;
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
    const bool tap = t.tool.operation == DrillOperation::Tap;
    lines.push_back(std::string("T") + std::to_string(t.tool.number) + " " +
                    ToolName(t.tool, e.units) + ": " + ToolContents(t.tool));
    lines.push_back(std::string("   S") + std::to_string(t.spindleSpeed) + " F" +
                    Fixed(t.feedRate, decimals) +
                    (tap       ? " G84"
                     : t.pecks ? " G83"
                               : " G81") +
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
  lines.push_back(std::string("Clearance moves: ") + Fixed(e.clearanceTravel, decimals) + " " +
                  unit);
  lines.push_back("Tool changes: " + std::to_string(e.toolChanges) + ", " +
                  Fixed(e.toolChangeMinutes, 1) + " min");
  lines.push_back(std::string("Cycle time: ") + Fixed(e.minutes, 1) + " min");
  return lines;
}

std::string TapProgramPath(const std::string& programPath) {
  const std::size_t slash = programPath.find_last_of('/');
  const std::size_t dot = programPath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? programPath.substr(0, dot) : programPath;
  const std::string extension = hasExtension ? programPath.substr(dot) : std::string();
  const bool lower = std::any_of(extension.begin(), extension.end(),
                                 [](char c) { return c >= 'a' && c <= 'z'; }) ||
                     (extension.empty() && std::any_of(stem.begin(), stem.end(), [](char c) {
                        return c >= 'a' && c <= 'z';
                      }));
  return stem + (lower ? "-tap" : "-TAP") + extension;
}

namespace {

// Opens the scratch file, plans it and sizes its holes; a refusal in
// `refusal`.
OutputStatus Plan(const std::string& scratchPath, const DrillSettings& settings,
                  const layout::HoleSizeTable& table, DrillPlan& plan, std::string& refusal) {
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(scratchPath);
  if (!in) return OutputStatus::ReadFailure(in.error(), scratchPath);
  sys::Result<DrillPlan> planned = PlanDrilling(**in, settings.units);
  if (!planned) return OutputStatus::ReadFailure(planned.error(), scratchPath);
  const sys::Status closed = (*in)->Close();
  if (!closed) return OutputStatus::ReadFailure(closed.error(), scratchPath);
  plan = std::move(*planned);
  std::optional<std::string> problem = SizeHoles(plan, table, settings.fit);
  if (!problem) problem = DrillPlanProblem(plan, settings);
  if (problem) refusal = *problem;
  return {};
}

// One program file written aside; put in place by Commit.
struct PendingFile {
  std::string path;
  std::unique_ptr<sys::OutputChannel> out;
};

OutputStatus WriteAside(const DrillPlan& plan, const DrillSettings& settings, ProgramPart part,
                        const std::string& tapProgram, PendingFile& file) {
  sys::Result<std::unique_ptr<sys::OutputChannel>> out =
      sys::CreateForWriting(file.path, sys::WriteMode::ReplaceNoSync);
  if (!out) return OutputStatus::WriteFailure(out.error(), file.path);
  file.out = std::move(*out);
  const OutputStatus written = WriteDrillProgram(plan, settings, *file.out, part, tapProgram);
  if (!written) return OutputStatus::WriteFailure(written.error(), file.path);
  return {};
}

}  // namespace

DrillResult MakeDrillProgramFile(const std::string& scratchPath, const std::string& programPath,
                                 const DrillSettings& settings,
                                 const layout::HoleSizeTable& table) {
  DrillResult result;
  DrillPlan plan;
  result.status = Plan(scratchPath, settings, table, plan, result.refusal);
  if (!result.status || !result.refusal.empty()) return result;
  const bool taps = std::any_of(plan.tools.begin(), plan.tools.end(), [](const DrillTool& t) {
    return t.operation == DrillOperation::Tap;
  });
  const bool separate =
      settings.format == DrillFormat::Gcode && settings.tapping == TappingMode::Separate && taps;
  // Both files are written aside before either is put in place. On a
  // failure the channels are dropped unclosed, which removes the temporary
  // files and leaves the targets as they were.
  PendingFile main{programPath, nullptr};
  PendingFile tapping{separate ? TapProgramPath(programPath) : std::string(), nullptr};
  const std::string tapName = tapping.path.substr(tapping.path.find_last_of('/') + 1);
  result.status =
      WriteAside(plan, settings, separate ? ProgramPart::Drills : ProgramPart::All, tapName, main);
  if (result.status && separate)
    result.status = WriteAside(plan, settings, ProgramPart::Taps, {}, tapping);
  for (PendingFile* f : {&main, &tapping}) {
    if (!result.status || f->out == nullptr) continue;
    const sys::Status closed = f->out->Close();
    if (!closed) result.status = OutputStatus::WriteFailure(closed.error(), f->path);
  }
  if (!result.status) return result;
  if (separate) result.tapProgram = tapping.path;
  MeasureSpacing(plan);
  result.estimate = EstimateDrilling(plan, settings);
  return result;
}

DrillResult EstimateDrillingOf(const std::string& scratchPath, const DrillSettings& settings,
                               const layout::HoleSizeTable& table) {
  DrillResult result;
  DrillPlan plan;
  result.status = Plan(scratchPath, settings, table, plan, result.refusal);
  if (!result.status || !result.refusal.empty()) return result;
  MeasureSpacing(plan);
  result.estimate = EstimateDrilling(plan, settings);
  return result;
}

}  // namespace perfo::output
