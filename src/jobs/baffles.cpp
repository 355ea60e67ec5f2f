#include "jobs/baffles.hpp"

#include <cctype>
#include <cmath>
#include <map>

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
  const layout::BafflePlate plate = layout::PlateOf(number, set.cut, set.record.ShellID, set.od);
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
  BaffleSet s;
  const std::string problem =
      layout::AnalyseBaffles(laidOut, side, std::move(tubeHoles), std::move(tieRods), tables, s);
  if (!problem.empty()) return Refused(problem);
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
  if (!design.side || !design.side->baffles) return Refused("the side file has no [baffles] table");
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
    d.notches =
        layout::SealingNotches(d.plate, set.sealingPairs, *set.cut.SealingStripWidth, d.plate.tip);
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
    refused.message =
        "--number must be 1 to " + std::to_string(set.Plates()) + ": the bundle has " +
        std::to_string(set.stack.positions.size()) + " baffles" +
        (set.uTubes ? " and the support plate " + std::to_string(set.Plates()) : std::string());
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
