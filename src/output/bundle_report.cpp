#include "output/bundle_report.hpp"

#include <charconv>

namespace perfo::output {
namespace {

constexpr double kMillimetresPerInch = 25.4;

// A plain decimal with `decimals` places.
std::string Fixed(double v, int decimals) {
  char buf[64];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
}
std::string Count(std::int32_t n) { return std::to_string(n); }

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

void HeadLines(const layout::BundleFigures::Head& h, std::vector<std::string>& out) {
  out.push_back(std::string("Rear head: ") + design::RearHeadLetter(h.head) + " (" +
                HeadName(h.head) + ")");
  if (h.clearance) {
    out.push_back("Shell-to-outer-tube-limit clearance for a limit left to the program: " +
                  Fixed(*h.clearance, 4) + " in (" + Fixed(*h.clearance * kMillimetresPerInch, 1) +
                  " mm)");
  }
  out.push_back(
      "Shell inside diameter less outer tube limit reached: " + Fixed(h.shellLessLimit, 4) +
      " in (" + Fixed(h.shellLessLimit * kMillimetresPerInch, 1) + " mm)");
  if (!h.uTubes) return;
  const layout::UTubeSchedule& u = *h.uTubes;
  out.push_back("U-tubes: " + Count(u.uTubes) +
                " (holes without a mirror partner: " + Count(u.unpaired) + ")");
  out.push_back("U-bends, radius in: quantity, developed length 2 L + pi R in (L = " +
                Fixed(h.straightLength, 2) + " in)");
  for (const layout::UBend& b : u.bends) {
    out.push_back("  R " + Fixed(b.radius, 4) + ": " + Count(b.count) + ", " +
                  Fixed(b.developedLength, 3));
  }
}

void InletLines(const layout::BundleFigures::Inlet& f, std::vector<std::string>& out) {
  const design::ShellInlet& in = f.inlet;
  std::string line = std::string("Shell inlet on the ") + (in.Bottom ? "bottom" : "top") +
                     ", nozzle " + Fixed(in.NozzleDiameter, 4) + " in, ";
  line += in.Plate ? "impingement plate " + Fixed(in.PlateWidth, 3) + " x " +
                         Fixed(in.PlateThickness, 3) + " in"
                   : std::string("no impingement plate");
  out.push_back(line);
  out.push_back("Tubes removed under the inlet: " + Count(f.removed) + " (free height " +
                Fixed(f.freeHeight, 4) + " in)");
  const double as = f.entranceArea;
  out.push_back("Shell entrance area As: " + Fixed(as, 3) + " in^2 (" +
                Fixed(as * kMillimetresPerInch * kMillimetresPerInch, 0) + " mm^2)");
  const bool needed = in.RhoV2 > f.plateNeededAbove;
  out.push_back("Nozzle rho v^2: " + Fixed(in.RhoV2, 0) + " lb/(ft s^2); a plate is needed above " +
                Fixed(f.plateNeededAbove, 0) + ": " +
                (needed ? (in.Plate ? "needed, fitted" : "NEEDED, NOT FITTED")
                        : (in.Plate ? "not needed, fitted" : "not needed")));
  out.push_back("Shell entrance rho v^2: " + Fixed(f.entranceRhoV2, 0) + " lb/(ft s^2), limit " +
                Fixed(layout::kEntranceLimit, 0) + ": " +
                (f.entranceRhoV2 <= layout::kEntranceLimit ? "within" : "ABOVE THE LIMIT"));
}

void BaffleLines(const layout::BundleFigures::Baffles& b, std::vector<std::string>& out) {
  const layout::BaffleWindows& w = b.windows;
  out.push_back("Baffle cut " + Fixed(b.cut.CutPercent, 1) + " % of the shell, tips at +-" +
                Fixed(b.tipDistance, 4) + " in");
  out.push_back("Tubes in the top window: " + Count(w.top) + ", in the bottom window: " +
                Count(w.bottom) + ", through both baffles: " + Count(w.both));
  out.push_back("Window fraction Fw: counted " + Fixed(b.windowFraction, 4) + ", estimate " +
                Fixed(w.estimatedWindowFraction, 4));
  out.push_back("Crossflow fraction Fc: counted " + Fixed(w.crossflowFraction, 4) + ", estimate " +
                Fixed(w.estimatedCrossflowFraction, 4));
  out.push_back("Tube rows crossed between the baffle tips: " + Count(w.rowsBetweenTips) +
                ", in the top window: " + Count(w.rowsTopWindow) +
                ", in the bottom window: " + Count(w.rowsBottomWindow));
  out.push_back("Sealing-strip pairs for " + Fixed(b.cut.SealingStripRatio, 2) +
                " per row crossed: " + Count(w.sealingStripPairs));
}

}  // namespace

std::vector<std::string> BundleReportLines(const layout::BundleFigures& f) {
  std::vector<std::string> out;
  out.push_back("Bundle report");
  out.push_back("Tube count: " + Count(f.tubeCount) + ", outer tube limit reached " +
                Fixed(f.outerTubeLimit, 4) + " in");
  if (f.head) HeadLines(*f.head, out);
  if (f.inlet) InletLines(*f.inlet, out);
  if (f.baffles) BaffleLines(*f.baffles, out);
  return out;
}

}  // namespace perfo::output
