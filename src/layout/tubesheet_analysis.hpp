#pragma once
// The tubesheet design data that only the exact layout holds, for the
// tubesheet thickness calculations of TEMA, ASME VIII-1 Part UHX and
// EN 13445-3 clause 13: the shear perimeter C of the tube field and the
// area A it encloses, the ligament efficiencies, the radius to the
// outermost tube centre, the untubed lane area, the untubed rim around the
// field, and with a pressure and a stress given TEMA's shear and bending
// thicknesses. Plain code over the hole centres of a layout; lengths are
// inches from the tubesheet centre, pressures and stresses psi (the TEMA
// formulas hold in any consistent units).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design_data.hpp"
#include "design/side_file.hpp"
#include "layout/bundle_analysis.hpp"

namespace perfo::layout {

// The stepwise outline of a tube field (TEMA RCB-7.133, C: "the perimeter
// of the tube layout measured stepwise in increments of one tube pitch
// from the centre to centre of the outermost tubes"): a closed path,
// anticlockwise, through the centres of the outermost holes of every row,
// each step from one hole to a neighbouring one a pitch away, hugging the
// field from inside. Where the field is split by an untubed lane the two
// holes facing each other across it are joined straight, counted in
// pitches as the steps that would cover the same distance.
struct FieldOutline {
  std::vector<Point> vertices;     // every step's end, the first not repeated
  double steps = 0;                // C / pitch
  double perimeter = 0;            // C, inches
  double area = 0;                 // A enclosed by C, square inches
  std::int32_t laneCrossings = 0;  // joins that are no whole lattice steps
};

// The neighbour steps of a pattern type's lattice, of one pitch each,
// anticlockwise from the first at or above 0 degrees (30 degrees: 0, 60,
// 120, ...; 60 degrees: 30, 90, ...; 90: 0, 90, ...; 45: 45, 135, ...),
// with the lattice's own row spacing. Empty for a pattern type outside 1 to 4.
std::vector<Point> LatticeSteps(std::int16_t patternType, double pitch);

// The outline of `holes` (tube centres, any order) on the lattice of
// `patternType` and `pitch`. Holes whose heights differ by less than a
// hundredth of the row spacing are one row. No holes give an empty outline.
FieldOutline StepwiseOutline(const std::vector<Point>& holes, std::int16_t patternType,
                             double pitch);

// TEMA RCB-7.132: the ligament efficiency for bending, eta = 1 - 0.907 /
// (p / do)^2 for the triangular patterns, 1 - 0.785 / (p / do)^2 for the
// square ones.
double TemaLigamentEfficiency(design::PatternType pattern, double pitch, double tubeOD);

// TEMA RCB-7.132, bending: T = F G / 3 sqrt(P / (eta S)).
double TemaBendingThickness(double f, double g, double pressure, double eta, double stress);
// TEMA RCB-7.133, shear: T = 0.31 DL / (1 - do / p) (P / S).
double TemaShearThickness(double dl, double tubeOD, double pitch, double pressure, double stress);
// TEMA RCB-7.133: the shear thickness need not be checked (it never
// controls) when P / S < 1.6 (1 - do / p)^2.
bool TemaShearControlsNot(double tubeOD, double pitch, double pressure, double stress);

// ASME VIII-1 UHX-11.5.1: the effective ligament pitch
// p* = p / sqrt(1 - 4 min(AL, 4 Do p) / (pi Do^2)).
double EffectivePitch(double pitch, double Do, double AL);
// UHX-11.5.1: the effective hole diameter d* = max(dt - 2 tt (EtT / E)
// (StT / S) rho, dt - 2 tt), rho = ltx / h the expansion depth ratio (0 to 1).
double EffectiveHoleDiameter(double tubeOD, double tubeWall, double modulusRatio,
                             double stressRatio, double rho);

// A lane without tubes across the field (a pass-partition lane).
struct UntubedLane {
  bool horizontal = true;
  double at = 0;  // y of a horizontal lane, x of a vertical one
};
// The lane as the layout has it: UL, the distance between the centres of
// the tube rows on its two sides, and LL, its length along the field (from
// the first to the last hole of those two rows).
struct LaneMeasure {
  UntubedLane lane;
  double width = 0;   // UL
  double length = 0;  // LL
};
// The lanes measured on `holes`; a lane with holes on one side only is
// left out.
std::vector<LaneMeasure> MeasureLanes(const std::vector<Point>& holes,
                                      const std::vector<UntubedLane>& lanes);

// The untubed rim between the tube field and the shell, around the
// tubesheet centre: in each direction its width from the tubed area's
// boundary (the convex hull of the outermost tube centres, widened by half a
// tube: the envelope of the field, across its lanes and without the steps
// of its outline) to the shell inside radius R, as a ratio of R. EN 13445-3 clause 13 asks that the
// rim not be too wide (lambda_R,max at most 0.30) and nearly axisymmetric (lambda_R,min /
// lambda_R,max at least 0.20).
struct RimRatios {
  double max = 0;
  double min = 0;
  double maxAngle = 0;  // degrees, anticlockwise from +X, where the widest rim is
};
RimRatios MeasureRim(const FieldOutline& outline, double tubeOD, double shellID);

// EN 13445-3 clause 13's limits for a tube bundle's tubesheet.
constexpr double kEnRimRatioMax = 0.30;
constexpr double kEnAxisymmetryMin = 0.20;
constexpr std::int32_t kEnMinTubes = 20;

struct En13445Conditions {
  bool rimNotTooWide = false;  // lambda_R,max at most 0.30
  bool axisymmetric = false;   // lambda_R,min / lambda_R,max at least 0.20 (or no rim)
  bool enoughTubes = false;    // NT at least 20
  bool Applies() const { return rimNotTooWide && axisymmetric && enoughTubes; }
};
En13445Conditions En13445Check(const RimRatios& rim, std::int32_t tubes);

// What the analysis takes: the layout's holes and lanes, the design as
// calculated, the tubesheet inputs of the side file.
struct TubesheetInputs {
  std::vector<Point> tubes;    // tube hole centres
  std::vector<Point> tieRods;  // tie rods; those in tube places join the outline
  std::vector<UntubedLane> lanes;
  design::DesignData design;  // as the calculation leaves it
  design::TubesheetSettings settings;
};

struct TubesheetData {
  std::int32_t tubes = 0;  // NT
  design::PatternType pattern = design::PatternType::Triangular;
  double pitch = 0, tubeOD = 0, shellID = 0;
  FieldOutline outline;
  double C = 0, A = 0, DL = 0;  // DL = 4 A / C
  double eta = 0;
  double ro = 0, Do = 0, AL = 0;
  std::vector<LaneMeasure> lanes;
  bool laneAreaLimited = false;  // AL above 4 Do p: p* takes 4 Do p
  double mu = 0, pStar = 0;
  // The expansion is credited (rho above 0) only with the tube wall, the
  // expansion depth and the tubesheet thickness given; else d* = dt.
  double rho = 0, dStar = 0, muStar = 0;
  bool expansionCredited = false;
  bool expansionCapped = false;   // ltx above h: rho taken as 1
  bool tubeWallTooThick = false;  // 2 tt at least dt: no expansion credited
  double modulusRatio = 1, stressRatio = 1;
  RimRatios rim;
  En13445Conditions en;
  // With a design pressure and an allowable stress: TEMA's thicknesses,
  // with F (1 when not entered) and G (the shell inside diameter when not
  // entered).
  std::optional<double> bendingThickness, shearThickness;
  double temaF = 1, temaG = 0;
  bool temaFEntered = false, temaGEntered = false;
  bool shearNeedNotBeChecked = false;
  std::optional<double> thickness;  // entered h
};

// The whole analysis. Needs at least one tube; the pattern type must be 1 to 4.
TubesheetData AnalyseTubesheet(const TubesheetInputs& in);

}  // namespace perfo::layout
