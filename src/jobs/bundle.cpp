#include "jobs/bundle.hpp"

#include <charconv>
#include <cmath>

#include "layout/bundle_analysis.hpp"
#include "layout/tube_pattern.hpp"

namespace perfo::jobs {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMillimetresPerInch = 25.4;

// A plain decimal with `decimals` places.
std::string Fixed(double v, int decimals) {
  char buf[64];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
}
std::string Count(std::int32_t n) { return std::to_string(n); }

class HoleSink final : public layout::FieldSink {
 public:
  void TubeHole(double x, double y) override { holes.push_back({x, y}); }
  void TieRod(double, double) override {}
  std::vector<layout::Point> holes;
};

const char* HeadName(design::RearHead head) {
  switch (head) {
    case design::RearHead::L:
    case design::RearHead::M:
    case design::RearHead::N:
      return "fixed tubesheet";
    case design::RearHead::U:
      return "U-tube bundle";
    case design::RearHead::P:
      return "outside packed floating head";
    case design::RearHead::S:
      return "floating head with backing device (split ring)";
    case design::RearHead::T:
      return "pull-through floating head";
    case design::RearHead::W:
      return "externally sealed floating tubesheet";
  }
  return "";
}

}  // namespace

bool HasBundleInputs(const design::SideData& side) {
  return side.bundle || side.inlet || side.baffles;
}

BundleReportResult BundleReport(const design::Design& design, layout::PatternQuestions& questions) {
  BundleReportResult result;
  if (!design.side) return result;
  const design::SideData& side = *design.side;
  design::Design laidOut = design;
  const design::DesignData& d = laidOut.record;
  HoleSink sink;
  const layout::PatternResult laid = layout::CountPattern(laidOut, questions, sink);
  if (laid.outcome == layout::PatternOutcome::InsufficientData) {
    result.outcome = Outcome::InsufficientData;
    return result;
  }
  if (laid.outcome != layout::PatternOutcome::Done) {
    result.outcome =
        laid.outcome == layout::PatternOutcome::Refused ? Outcome::Refused : Outcome::Failed;
    result.message = laid.message;
    result.error = laid.error;
    return result;
  }
  result.tubeCount = laid.tubeCount;
  std::vector<std::string>& out = result.lines;
  const double tube = static_cast<double>(d.TubeOD);
  out.push_back("Bundle report");
  out.push_back("Tube count: " + Count(laid.tubeCount) + ", outer tube limit reached " +
                Fixed(d.OuterTubeLimit, 4) + " in");

  if (side.bundle && side.bundle->Head) {
    const design::RearHead head = *side.bundle->Head;
    out.push_back(std::string("Rear head: ") + design::RearHeadLetter(head) + " (" +
                  HeadName(head) + ")");
    const std::optional<double> clearance =
        layout::ShellClearance(head, d.ShellID, d.BaffleClearance, side.bundle->ShellClearance);
    if (clearance) {
      out.push_back("Shell-to-outer-tube-limit clearance for a limit left to the program: " +
                    Fixed(*clearance, 4) + " in (" + Fixed(*clearance * kMillimetresPerInch, 1) +
                    " mm)");
    }
    out.push_back("Shell inside diameter less outer tube limit reached: " +
                  Fixed(d.ShellID - d.OuterTubeLimit, 4) + " in (" +
                  Fixed((d.ShellID - d.OuterTubeLimit) * kMillimetresPerInch, 1) + " mm)");
    if (head == design::RearHead::U) {
      const layout::UTubeSchedule u =
          layout::ScheduleUBends(sink.holes, d.OffsetY, side.bundle->StraightLength);
      out.push_back("U-tubes: " + Count(u.uTubes) +
                    " (holes without a mirror partner: " + Count(u.unpaired) + ")");
      out.push_back("U-bends, radius in: quantity, developed length 2 L + pi R in (L = " +
                    Fixed(side.bundle->StraightLength, 2) + " in)");
      for (const layout::UBend& b : u.bends) {
        out.push_back("  R " + Fixed(b.radius, 4) + ": " + Count(b.count) + ", " +
                      Fixed(b.developedLength, 3));
      }
    }
  }

  if (side.inlet && side.inlet->NozzleDiameter > 0) {
    const design::ShellInlet& in = *side.inlet;
    const layout::InletZone zone = layout::InletZoneOf(in, d.ShellID);
    std::string line = std::string("Shell inlet on the ") + (in.Bottom ? "bottom" : "top") +
                       ", nozzle " + Fixed(in.NozzleDiameter, 4) + " in, ";
    line += in.Plate ? "impingement plate " + Fixed(in.PlateWidth, 3) + " x " +
                           Fixed(in.PlateThickness, 3) + " in"
                     : std::string("no impingement plate");
    out.push_back(line);
    out.push_back("Tubes removed under the inlet: " + Count(laid.inletRemoved) + " (free height " +
                  Fixed(zone.freeHeight, 4) + " in)");
    const double as = layout::EntranceArea(in.NozzleDiameter, zone.freeHeight, in.Plate,
                                           d.TubePitch, tube, d.PatternType);
    out.push_back("Shell entrance area As: " + Fixed(as, 3) + " in^2 (" +
                  Fixed(as * kMillimetresPerInch * kMillimetresPerInch, 0) + " mm^2)");
    const double limit =
        in.BoilingOrCorrosive ? layout::kPlateNeededAboveBoiling : layout::kPlateNeededAbove;
    const bool needed = in.RhoV2 > limit;
    out.push_back("Nozzle rho v^2: " + Fixed(in.RhoV2, 0) +
                  " lb/(ft s^2); a plate is needed above " + Fixed(limit, 0) + ": " +
                  (needed ? (in.Plate ? "needed, fitted" : "NEEDED, NOT FITTED")
                          : (in.Plate ? "not needed, fitted" : "not needed")));
    const double nozzleArea = kPi / 4 * in.NozzleDiameter * in.NozzleDiameter;
    const double entrance = as > 0 ? in.RhoV2 * (nozzleArea / as) * (nozzleArea / as) : 0;
    out.push_back("Shell entrance rho v^2: " + Fixed(entrance, 0) + " lb/(ft s^2), limit " +
                  Fixed(layout::kEntranceLimit, 0) + ": " +
                  (entrance <= layout::kEntranceLimit ? "within" : "ABOVE THE LIMIT"));
  }

  if (side.baffles) {
    const design::BaffleCut& cut = *side.baffles;
    const layout::BaffleWindows w = layout::CountBaffleWindows(
        sink.holes, d.ShellID, cut.CutPercent / 100, d.OuterTubeLimit, tube, cut.SealingStripRatio);
    const double all = laid.tubeCount > 0 ? laid.tubeCount : 1;
    out.push_back("Baffle cut " + Fixed(cut.CutPercent, 1) + " % of the shell, tips at +-" +
                  Fixed(d.ShellID / 2 - cut.CutPercent / 100 * d.ShellID, 4) + " in");
    out.push_back("Tubes in the top window: " + Count(w.top) + ", in the bottom window: " +
                  Count(w.bottom) + ", through both baffles: " + Count(w.both));
    out.push_back("Window fraction Fw: counted " + Fixed((w.top + w.bottom) / (2 * all), 4) +
                  ", estimate " + Fixed(w.estimatedWindowFraction, 4));
    out.push_back("Crossflow fraction Fc: counted " + Fixed(w.crossflowFraction, 4) +
                  ", estimate " + Fixed(w.estimatedCrossflowFraction, 4));
    out.push_back("Tube rows crossed between the baffle tips: " + Count(w.rowsBetweenTips) +
                  ", in the top window: " + Count(w.rowsTopWindow) +
                  ", in the bottom window: " + Count(w.rowsBottomWindow));
    out.push_back("Sealing-strip pairs for " + Fixed(cut.SealingStripRatio, 2) +
                  " per row crossed: " + Count(w.sealingStripPairs));
  }
  return result;
}

}  // namespace perfo::jobs
