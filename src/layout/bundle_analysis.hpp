#pragma once
// The bundle beyond the tubesheet: the shell-to-outer-tube-limit clearance
// of the rear-head type, the U-bends of a U-tube bundle, the tubes that give
// way under the shell inlet nozzle with its entrance area and the TEMA
// checks, and the tubes of each baffle window counted from the real layout
// beside the textbook estimate. Lengths are inches unless a name says
// otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design_data.hpp"
#include "design/side_file.hpp"

namespace perfo::layout {

// The shell-to-outer-tube-limit clearance on diameter when the outer tube
// limit is left to the program: today's three baffle clearances for fixed
// tubesheets and U-tubes; for the floating heads the curve fits of
// bundle-to-shell clearance against bundle diameter Db (metres) read off
// Sinnott's chart (Coulson & Richardson Vol. 6, fig. 12.10): outside packed
// 38 mm, split ring 50 + 28 (Db - 0.2) mm, pull-through 88 + 11 (Db - 0.2) mm;
// an externally sealed head (W) takes the clearance entered. Nothing when
// the rear head needs an entered clearance that is missing.
std::optional<double> ShellClearance(design::RearHead head, double shellID, double baffleClearance,
                                     std::optional<double> entered);

// The U-bend radius when none is entered: 1.5 tube diameters up to 3/4 in.
// tubes, 2 above.
double DefaultBendRadius(double tubeOD);

struct Point {
  double x = 0, y = 0;
};

// The U-bends of a bundle bent about the horizontal line y = plane: the
// holes above it pair with their mirror images below.
struct UBend {
  double radius = 0;  // half the distance between the legs
  std::int32_t count = 0;
  double developedLength = 0;  // 2 L + pi R, for a straight length L
};
struct UTubeSchedule {
  std::int32_t uTubes = 0;
  std::int32_t unpaired = 0;  // holes without a mirror partner
  std::vector<UBend> bends;   // ascending radius
};
UTubeSchedule ScheduleUBends(const std::vector<Point>& holes, double plane, double straightLength);

// The rectangle under the inlet nozzle in which no tube may reach: the
// impingement plate (its width across, its thickness, at the free height h
// below the shell wall), or without a plate the free height of a quarter
// of the nozzle diameter across the nozzle's bore.
struct InletZone {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double freeHeight = 0;
};
InletZone InletZoneOf(const design::ShellInlet& inlet, double shellID);
// Whether a tube of diameter `tube` centred at (x, y) reaches into the zone.
bool TubeInZone(const InletZone& zone, double x, double y, double tube);

// The entrance area As = pi Dn h + F1 (pi / 4) Dn^2 (Pt - Dt) / (F2 Pt), with
// F1 = 0 with an impingement plate, 1 without, F2 = 1 for the 30 and 90
// degree lattices, 0.866 for 60 and 0.707 for 45 (TEMA RGP-RCB-4.6).
double EntranceArea(double nozzle, double freeHeight, bool plate, double pitch, double tube,
                    std::int16_t patternType);

// The TEMA RCB-4.61 and 4.62 limits: a plate is needed above rho v^2 of
// 1500 lb/(ft s^2) at the nozzle (500 for boiling or corrosive liquids);
// the entrance rho v^2 may be at most 4000.
constexpr double kPlateNeededAbove = 1500;
constexpr double kPlateNeededAboveBoiling = 500;
constexpr double kEntranceLimit = 4000;

// The baffle windows of a single-segmental baffle of cut `cutFraction` of
// the shell diameter, counted from the holes' centres: a hole whose centre
// lies beyond a baffle tip is in that window.
struct BaffleWindows {
  std::int32_t top = 0, bottom = 0, both = 0;  // both: through both baffles
  double crossflowFraction = 0;                // both / all
  std::int32_t rowsBetweenTips = 0, rowsTopWindow = 0, rowsBottomWindow = 0;
  std::int32_t sealingStripPairs = 0;
  // The correlation: Fw = (theta - sin theta) / (2 pi), theta = 2 acos((Ds -
  // 2 lc) / Dctl), Fc = 1 - 2 Fw, Dctl = outer tube limit - tube OD.
  double estimatedWindowFraction = 0;
  double estimatedCrossflowFraction = 0;
};
BaffleWindows CountBaffleWindows(const std::vector<Point>& holes, double shellID,
                                 double cutFraction, double otl, double tube, double sealingRatio);

// The figures of the bundle report for a laid-out design: the layout's
// tube holes and the record as the calculation leaves it (`laidOut`, with
// the outer tube limit it reached), `tubeCount` and the `inletRemoved`
// positions it took out. Only the parts whose inputs the side data sets are
// there.
// The parts of the figures, each there only when the side data set its
// inputs. (Defined outside BundleFigures: an optional of a nested type with
// member initializers is not constructible inside its enclosing class on
// every compiler.)
struct BundleHeadFigures {
  design::RearHead head = design::RearHead::L;
  // The shell-to-limit clearance for a limit left to the program.
  std::optional<double> clearance;
  double shellLessLimit = 0;            // shell inside diameter less the limit reached
  std::optional<UTubeSchedule> uTubes;  // a U-tube bundle
  double straightLength = 0;
};
struct BundleInletFigures {
  design::ShellInlet inlet;
  double freeHeight = 0;
  std::int32_t removed = 0;
  double entranceArea = 0;      // As, in^2
  double plateNeededAbove = 0;  // the rho v^2 limit of the nozzle
  double entranceRhoV2 = 0;     // at the shell entrance
};
struct BundleBaffleFigures {
  design::BaffleCut cut;
  double tipDistance = 0;  // of the baffle tips from the centre
  BaffleWindows windows;
  double windowFraction = 0;  // counted: (top + bottom) / (2 tubes)
};
struct BundleFigures {
  using Head = BundleHeadFigures;
  using Inlet = BundleInletFigures;
  using Baffles = BundleBaffleFigures;
  std::int32_t tubeCount = 0;
  double outerTubeLimit = 0;  // reached
  std::optional<Head> head;
  std::optional<Inlet> inlet;
  std::optional<Baffles> baffles;
};
BundleFigures AnalyseBundle(const std::vector<Point>& holes, const design::DesignData& laidOut,
                            const design::SideData& side, std::int32_t tubeCount,
                            std::int32_t inletRemoved);

}  // namespace perfo::layout
