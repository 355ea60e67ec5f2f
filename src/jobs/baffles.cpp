#include "jobs/baffles.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <tuple>

#include "jobs/data_directories.hpp"
#include "layout/tube_pattern.hpp"
#include "output/drill_program.hpp"
#include "platform/sys/files.hpp"

namespace perfo::jobs {
namespace {

// The tie rods are threaded this many diameters into the tubesheet (as the
// drilling program taps them) and stand two nuts' length, a diameter each,
// beyond the last baffle.
constexpr double kRodThread = 1.5;
constexpr double kRodNuts = 2;

std::string Fixed(double v, int decimals) {
  char buf[64];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
}

BaffleSet Refused(std::string message) {
  BaffleSet s;
  s.outcome = Outcome::Refused;
  s.message = std::move(message);
  return s;
}

class PlateSink final : public layout::FieldSink {
 public:
  void TubeHole(double x, double y) override { holes.push_back({x, y}); }
  void TieRod(double x, double y) override { rods.push_back({x, y}); }
  std::vector<layout::Point> holes, rods;
};

bool OnPlateNumber(const BaffleSet& set, int number, const layout::Point& p) {
  if (number > static_cast<int>(set.stack.positions.size())) return true;  // support plate
  const layout::BafflePlate plate =
      layout::PlateOf(number, set.cut, set.record.ShellID, set.od);
  return layout::OnPlate(plate, p.x, p.y);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const char* end) {
  const std::string e(end);
  return text.size() > e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

// Writes `path` aside and puts it in place only when `write` and the close
// succeed; on a failure the channel is dropped unclosed, which leaves the
// target as it was.
template <typename Write>
JobResult WriteReplacing(const std::string& path, const Write& write) {
  auto out = sys::CreateForWriting(path, sys::WriteMode::ReplaceNoSync);
  if (!out) return JobResult::Failure(out.error(), design::FailedStep::Write, path);
  const output::OutputStatus status = write(**out);
  if (!status) return JobResult::Failure(status.error(), design::FailedStep::Write, path);
  if (sys::Status closed = (*out)->Close(); !closed)
    return JobResult::Failure(closed.error(), design::FailedStep::Write, path);
  return {};
}

}  // namespace

BaffleSet BaffleSetOf(const design::DesignData& laidOut, const design::SideData& side,
                      std::vector<layout::Point> tubeHoles, std::vector<layout::Point> tieRods,
                      const layout::BaffleTables& tables) {
  if (!side.baffles) return Refused("the side file has no [baffles] table");
  BaffleSet s;
  s.record = laidOut;
  s.cut = *side.baffles;
  s.uTubes = side.bundle && side.bundle->Head == design::RearHead::U;
  s.tubeHoles = std::move(tubeHoles);
  s.tieRods = std::move(tieRods);
  s.stack = layout::StackOf(s.cut);
  if (!s.stack.problem.empty()) return Refused(s.stack.problem);
  const double shell = laidOut.ShellID;
  const double tube = static_cast<double>(laidOut.TubeOD);
  s.clearance = layout::BaffleClearanceOf(tables, shell);
  if (!s.clearance.problem.empty()) return Refused(s.clearance.problem);
  s.od = shell - s.clearance.value;
  for (int number = 1; number <= 2 && !s.windowTubes; ++number) {
    const layout::BafflePlate plate = layout::PlateOf(number, s.cut, shell, s.od);
    for (const layout::Point& p : s.tubeHoles)
      if (!layout::OnPlate(plate, p.x, p.y)) s.windowTubes = true;
  }
  // With a single baffle no tube rests on a second one.
  const bool alternate = s.windowTubes && s.stack.positions.size() > 1;
  s.longestSpan = layout::LongestSpan(s.stack, alternate);
  s.centralLength = layout::CentralUnsupportedLength(s.stack, alternate);
  s.thickness = layout::BaffleThicknessOf(tables, laidOut.TemaClass, shell, s.centralLength);
  if (!s.thickness.problem.empty()) return Refused(s.thickness.problem);
  s.spanLimit = layout::SpanLimitOf(tables, tube, s.cut.Material);
  if (!s.spanLimit.problem.empty()) return Refused(s.spanLimit.problem);
  s.tieRodRule = layout::TieRodsOf(tables, laidOut.TemaClass, shell);
  s.tubeHoleDiameter = layout::BaffleHoleDiameter(tube, s.longestSpan);
  if (!s.tieRods.empty())
    s.tieRodHoleDiameter = layout::TieRodHoleDiameter(static_cast<double>(laidOut.TieRodDia));
  if (s.cut.SealingStripWidth) {
    // The rows crossed between the tips run across the cut: for vertical
    // cuts the holes are counted turned a quarter.
    std::vector<layout::Point> turned = s.tubeHoles;
    if (s.cut.Orientation == design::CutOrientation::Vertical)
      for (layout::Point& p : turned) std::swap(p.x, p.y);
    s.sealingPairs = layout::CountBaffleWindows(turned, shell, s.cut.CutPercent / 100,
                                                laidOut.OuterTubeLimit, tube,
                                                s.cut.SealingStripRatio)
                         .sealingStripPairs;
  }
  return s;
}

BaffleTablesResult FindBaffleTables(const std::vector<std::string>& dataDirectories) {
  BaffleTablesResult r;
  const std::string path = FindDataFile(layout::kBaffleTablesFileName, dataDirectories);
  if (path.empty()) {
    static_cast<JobResult&>(r) = JobResult::Failure(
        sys::ErrorCode::FileNotFound, design::FailedStep::Read, layout::kBaffleTablesFileName);
    return r;
  }
  layout::BaffleTablesRead read = layout::ReadBaffleTables(path);
  if (!read.error.empty()) {
    r.outcome = Outcome::Refused;
    r.message = path + ": " + read.error;
    return r;
  }
  r.tables = std::move(read.tables);
  return r;
}

BaffleSet DesignBaffles(const design::Design& design, layout::PatternQuestions& questions,
                        const std::vector<std::string>& dataDirectories) {
  if (!design.side || !design.side->baffles)
    return Refused("the side file has no [baffles] table");
  const BaffleTablesResult tables = FindBaffleTables(dataDirectories);
  if (!tables) {
    BaffleSet s;
    static_cast<JobResult&>(s) = tables;
    return s;
  }
  design::Design laidOut = design;
  PlateSink sink;
  const layout::PatternResult laid = layout::CountPattern(laidOut, questions, sink);
  if (laid.outcome != layout::PatternOutcome::Done) {
    BaffleSet s;
    s.outcome = laid.outcome == layout::PatternOutcome::InsufficientData ? Outcome::InsufficientData
                : laid.outcome == layout::PatternOutcome::Refused        ? Outcome::Refused
                                                                         : Outcome::Failed;
    s.message = laid.message;
    s.error = laid.error;
    return s;
  }
  return BaffleSetOf(laidOut.record, *design.side, std::move(sink.holes), std::move(sink.rods),
                     tables.tables);
}

output::PlateDrawing PlateDrawingOf(const BaffleSet& set, int number) {
  output::PlateDrawing d;
  const bool support = number > static_cast<int>(set.stack.positions.size());
  d.plate = layout::PlateOf(number, set.cut, set.record.ShellID, set.od);
  d.cut = !support;
  d.tubeHoleDiameter = set.tubeHoleDiameter;
  d.tieRodHoleDiameter = set.tieRodHoleDiameter;
  for (const layout::Point& p : set.tubeHoles)
    if (OnPlateNumber(set, number, p)) d.tubeHoles.push_back(p);
  for (const layout::Point& p : set.tieRods)
    if (OnPlateNumber(set, number, p)) d.tieRodHoles.push_back(p);
  if (!support && set.cut.SealingStripWidth)
    d.notches = layout::SealingNotches(d.plate, set.sealingPairs, *set.cut.SealingStripWidth,
                                       d.plate.tip);
  return d;
}

RodSpacers SpacersOf(const BaffleSet& set, const layout::Point& rod) {
  RodSpacers r;
  const double half = set.thickness.value / 2;
  double from = 0;  // the front tubesheet's face, then each baffle's far face
  for (std::size_t k = 0; k < set.stack.positions.size(); ++k) {
    if (!OnPlateNumber(set, static_cast<int>(k) + 1, rod)) continue;
    const double at = set.stack.positions[k];
    r.lengths.push_back(at - half - from);
    from = at + half;
    r.lastBaffle = at;
    ++r.baffles;
  }
  return r;
}

std::vector<output::BomItem> BillOfMaterials(const BaffleSet& set) {
  std::vector<output::BomItem> items;
  const double t = set.thickness.value;
  items.push_back({"baffle", static_cast<int>(set.stack.positions.size()), set.od, t});
  if (set.uTubes) items.push_back({"support plate", 1, set.od, t});
  // Equal rods and spacers counted together, in order of length.
  const double d = static_cast<double>(set.record.TieRodDia);
  std::map<long long, int> rods, spacers;
  auto key = [](double length) { return std::llround(length * 10000); };
  for (const layout::Point& rod : set.tieRods) {
    const RodSpacers s = SpacersOf(set, rod);
    if (s.baffles == 0) continue;
    ++rods[key(kRodThread * d + s.lastBaffle + t / 2 + kRodNuts * d)];
    for (const double length : s.lengths) ++spacers[key(length)];
  }
  for (const auto& [length, count] : rods)
    items.push_back({"tie rod", count, d, static_cast<double>(length) / 10000});
  for (const auto& [length, count] : spacers)
    items.push_back({"spacer", count, d, static_cast<double>(length) / 10000});
  if (set.cut.SealingStripWidth && set.sealingPairs > 0 && !set.stack.positions.empty())
    items.push_back({"sealing strip", 2 * set.sealingPairs, *set.cut.SealingStripWidth,
                     set.stack.positions.back() - set.stack.positions.front() + t});
  return items;
}

std::vector<std::string> BaffleCheckLines(const BaffleSet& s) {
  // Each check on a line of its own, its rule and table row indented below,
  // within a result window's width.
  std::vector<std::string> out;
  const double tube = static_cast<double>(s.record.TubeOD);
  out.push_back("Baffles: " + std::to_string(s.stack.positions.size()) + ", spacing inlet " +
                Fixed(s.stack.inletSpace, 3) + ", central " + Fixed(s.stack.spacing, 3) +
                ", outlet " + Fixed(s.stack.outletSpace, 3) + " in");
  out.push_back("  tube length between the tubesheets " + Fixed(s.stack.tubeLength, 3) + " in");
  out.push_back("Baffle OD: " + Fixed(s.od, 4) + " in, shell less " + Fixed(s.clearance.value, 4) +
                " in");
  out.push_back("  " + s.clearance.row);
  const bool close = s.tubeHoleDiameter - tube < layout::kBaffleHoleOver - 1e-12;
  out.push_back("Baffle tube holes: " + Fixed(s.tubeHoleDiameter, 4) + " in, tube OD + " +
                (close ? "1/64" : "1/32") + " in");
  out.push_back(std::string("  TEMA RCB-4.2") +
                (close ? ": tubes of 1-1/4 in. or less, span over 36 in." : ""));
  out.push_back("Baffle thickness: " + Fixed(s.thickness.value, 4) + " in for " +
                Fixed(s.centralLength, 3) + " in between central baffles");
  if (s.windowTubes && s.stack.positions.size() > 1)
    out.push_back("  (twice the spacing: window tubes rest on every other baffle)");
  out.push_back("  " + s.thickness.row);
  const bool within = s.longestSpan <= s.spanLimit.value;
  out.push_back("Longest unsupported tube span: " + Fixed(s.longestSpan, 3) + " in, limit " +
                Fixed(s.spanLimit.value, 0) + " in: " + (within ? "within" : "ABOVE THE LIMIT"));
  out.push_back("  " + s.spanLimit.row);
  if (!s.tieRodRule.problem.empty()) {
    out.push_back("Tie rods: " + s.tieRodRule.problem);
    return out;
  }
  const int rods = static_cast<int>(s.tieRods.size());
  const double d = static_cast<double>(s.record.TieRodDia);
  const char* verdict = rods < s.tieRodRule.count             ? "FEWER THAN THE TABLE"
                        : d + 1e-9 < s.tieRodRule.diameter ? "THINNER THAN THE TABLE"
                                                           : "within";
  out.push_back("Tie rods: " + std::to_string(rods) + " of " + Fixed(d, 4) + " in, at least " +
                std::to_string(s.tieRodRule.count) + " of " + Fixed(s.tieRodRule.diameter, 4) +
                " in: " + verdict);
  out.push_back("  " + s.tieRodRule.row);
  return out;
}

JobResult MakePlateFile(const BaffleSet& set, int number, const std::string& path,
                        output::LengthUnit units) {
  const std::string name = Lower(path);
  PlateForm form = PlateForm::Dxf;
  if (EndsWith(name, ".gcode") || EndsWith(name, ".ngc") || EndsWith(name, ".nc")) {
    form = PlateForm::Gcode;
  } else if (EndsWith(name, ".drl") || EndsWith(name, ".xln")) {
    form = PlateForm::Excellon;
  } else if (!EndsWith(name, ".dxf")) {
    JobResult refused;
    refused.outcome = Outcome::Refused;
    refused.message = path + ": the file must end in .dxf, .gcode (.ngc, .nc) or .drl (.xln)";
    return refused;
  }
  return MakePlateFile(set, number, path, form, units);
}

JobResult MakePlateFile(const BaffleSet& set, int number, const std::string& path, PlateForm form,
                        output::LengthUnit units) {
  if (number < 1 || number > set.Plates()) {
    JobResult refused;
    refused.outcome = Outcome::Refused;
    refused.message = "--number must be 1 to " + std::to_string(set.Plates()) + ": the bundle has " +
                      std::to_string(set.stack.positions.size()) + " baffles" +
                      (set.uTubes ? " and the support plate " + std::to_string(set.Plates())
                                  : std::string());
    return refused;
  }
  const output::PlateDrawing drawing = PlateDrawingOf(set, number);
  return WriteReplacing(path, [&](sys::OutputChannel& out) {
    if (form == PlateForm::Dxf) return output::WritePlateDxf(drawing, out);
    output::DrillSettings settings = output::DefaultDrillSettings(units);
    settings.format =
        form == PlateForm::Gcode ? output::DrillFormat::Gcode : output::DrillFormat::Excellon;
    settings.thickness = set.thickness.value * output::PerInch(units);
    return output::WriteDrillProgram(output::PlatePlan(drawing, units), settings, out);
  });
}

JobResult MakeBomCsv(const BaffleSet& set, const std::string& path) {
  return WriteReplacing(path, [&](sys::OutputChannel& out) {
    return output::WriteBomCsv(BillOfMaterials(set), out);
  });
}

}  // namespace perfo::jobs
