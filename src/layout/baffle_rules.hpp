#pragma once
// The TEMA rules of the segmental baffles, support plates and tie rods of a
// bundle (TEMA RCB-4): the tube holes of the baffles over the tube OD
// (RCB-4.2), the baffle OD from the shell's inside diameter (RCB-4.3), the
// baffle thickness (R-4.41, CB-4.41), the longest unsupported tube span
// (RCB-4.52) and the tie rods (R-4.71, CB-4.71); and the baffle stack along
// the tubes: where each baffle stands, which side its cut is on, which holes
// of the layout it has, the spacers between the baffles and the notches of
// the sealing strips. Lengths are inches.
//
// The tables come from a table file a shop may edit, "PFGBAFFL.TXT",
// installed beside the help file; "#" starts a comment. One row a line:
//   clearance  LOW HIGH  CLEARANCE             the shell ID less the baffle OD
//   spans      CLASS  SPAN...                  the thickness table's span columns
//   thickness  CLASS  LOW HIGH  THICKNESS...   one per span column and one over
//   span       TUBE  STEEL  NONFERROUS         the longest unsupported span
//   tie_rods   CLASS  LOW HIGH  DIAMETER COUNT
// CLASS is R or CB; LOW and HIGH are whole nominal shell sizes in inches
// (TEMA: the shell ID rounded to the nearest inch), both included. A shell,
// tube or span outside the tables is refused with a message naming it and
// the table; no value is ever guessed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_data.hpp"
#include "design/side_file.hpp"
#include "layout/bundle_analysis.hpp"

namespace perfo::layout {

inline constexpr const char* kBaffleTablesFileName = "PFGBAFFL.TXT";

struct ShellRange {
  int low = 0, high = 0;  // nominal shell sizes, in., both included
};
struct ClearanceRow {
  ShellRange shells;
  double clearance = 0;
};
struct ThicknessRow {
  ShellRange shells;
  std::vector<double> thickness;  // one per span column, then one over the last
};
struct ThicknessTable {
  std::vector<double> spans;  // ascending: each column's largest span
  std::vector<ThicknessRow> rows;
};
struct SpanRow {
  double tubeOD = 0;
  double steel = 0, nonferrous = 0;
};
struct TieRodRow {
  ShellRange shells;
  double diameter = 0;
  int count = 0;
};

struct BaffleTables {
  std::vector<ClearanceRow> clearance;
  ThicknessTable thicknessR, thicknessCB;
  std::vector<SpanRow> spans;
  std::vector<TieRodRow> tieRodsR, tieRodsCB;
};

struct BaffleTablesRead {
  BaffleTables tables;
  std::string error;  // empty when read: else "line 7: not a baffle table row", or the file's error
};
// Reads the tables from text: a line that is none of the rows above, a
// thickness row without one figure per span column and one over, or tables
// with a part missing are an error naming the line or the part.
BaffleTablesRead ParseBaffleTables(std::string_view text);
// Reads the table file at `path` (at most 64 KB).
BaffleTablesRead ReadBaffleTables(const std::string& path);

// TEMA's nominal shell size: the inside diameter rounded to the nearest inch.
int NominalShellSize(double shellID);

// A figure taken from a table, with the rule and the row it came from
// ("TEMA RCB-4.3, nominal shell 18 to 39 in."), or why there is none.
struct TableFigure {
  double value = 0;
  std::string row;
  std::string problem;  // not empty: the table holds no such row
};

// TEMA RCB-4.3: the shell ID less the baffle OD.
TableFigure BaffleClearanceOf(const BaffleTables& tables, double shellID);
// TEMA R-4.41 (class R, `temaClass` 1) or CB-4.41 (C and B): the baffle
// thickness for an unsupported tube length between central baffles.
TableFigure BaffleThicknessOf(const BaffleTables& tables, std::int16_t temaClass, double shellID,
                              double unsupported);
// TEMA RCB-4.52: the longest unsupported span of a tube, by its OD (within
// 0.001 in. of a row) and material group.
TableFigure SpanLimitOf(const BaffleTables& tables, double tubeOD, design::SpanMaterial material);
struct TieRodFigure {
  double diameter = 0;
  int count = 0;
  std::string row;
  std::string problem;
};
// TEMA R-4.71 or CB-4.71: the tie-rod diameter and the least number of rods.
TieRodFigure TieRodsOf(const BaffleTables& tables, std::int16_t temaClass, double shellID);

// TEMA RCB-4.2: the baffle's tube holes 1/32 in. over the tube OD; 1/64 in.
// over for tubes of 1-1/4 in. OD and smaller whose longest unsupported span
// is over 36 in.
inline constexpr double kBaffleHoleOver = 1.0 / 32;
inline constexpr double kBaffleHoleCloseOver = 1.0 / 64;
inline constexpr double kBaffleHoleCloseTubeOD = 1.25;
inline constexpr double kBaffleHoleCloseSpan = 36;
double BaffleHoleDiameter(double tubeOD, double longestSpan);
// The tie-rod holes of the baffles: 1/32 in. over the rod, as a tube hole.
double TieRodHoleDiameter(double rodDiameter);

// The baffle stack along the tubes: each baffle's middle plane, measured
// from the front tubesheet's inner face, and the outlet end space to the
// rear tubesheet's inner face.
struct BaffleStack {
  std::vector<double> positions;
  double inletSpace = 0, spacing = 0, outletSpace = 0;
  double tubeLength = 0;  // between the tubesheets' inner faces
  std::string problem;    // not empty: the side file does not give a stack
};
// The stack of `cut`: `Count` baffles, or as many as fit in `TubeLength`
// at the central spacing with at least the outlet spacing left (the outlet
// end space takes what is over). Without a spacing, or with a tube length
// shorter than the end spaces, there is no stack.
BaffleStack StackOf(const design::BaffleCut& cut);

// The longest unsupported span of a tube: between the baffles, and between
// the tubesheets and the end baffles; a tube in a window (`windowTubes`)
// passes through every other baffle only.
double LongestSpan(const BaffleStack& stack, bool windowTubes);
// The unsupported tube length between central baffles that TEMA's thickness
// table takes: the central spacing, twice it with tubes in the windows.
double CentralUnsupportedLength(const BaffleStack& stack, bool windowTubes);

// Which side of the shell the window of baffle `number` (from 1 at the
// front tubesheet) is on: baffle 1 at the top (horizontal cuts) or on the
// right (vertical cuts), alternating from there.
enum class CutSide : unsigned char { Top, Bottom, Right, Left };
CutSide CutSideOf(int number, design::CutOrientation orientation);

// One baffle as a plate: its OD circle cut by a straight edge `tip` from
// the centre on its cut side.
struct BafflePlate {
  int number = 0;
  double od = 0;
  double tip = 0;  // distance of the cut edge from the shell centre
  CutSide side = CutSide::Top;
};
// The plate of baffle `number` for a shell of `shellID`, the baffle cut
// `cutPercent` of the shell ID, the OD `od`.
BafflePlate PlateOf(int number, const design::BaffleCut& cut, double shellID, double od);
// Whether a hole centred at (x, y) is on the plate: on the solid side of
// the cut (a centre on the cut edge is on it), as the baffle windows count.
bool OnPlate(const BafflePlate& plate, double x, double y);

// A sealing-strip notch in the plate's edge: a square of side `width` cut
// into the edge, centred at the angle of its centre on the OD circle.
struct Notch {
  double x = 0, y = 0;  // where the notch's middle meets the OD circle
  double width = 0;     // along the edge and into the plate
};
// The notches of `pairs` sealing-strip pairs of strips `stripWidth` wide: a
// strip each side of the bundle (left and right of horizontal cuts, above
// and below vertical ones), spread evenly between the baffle tips of a
// shell cut `tip` from the centre. Notches are the strip width plus 1/32
// in. wide, so the strips slide in.
std::vector<Notch> SealingNotches(const BafflePlate& plate, int pairs, double stripWidth,
                                  double tip);

// Everything the plates of a bundle are made from: the layout's holes and
// tie rods, the stack and the TEMA figures of its baffles.
struct BaffleFigures {
  design::DesignData record;  // as the layout leaves it
  design::BaffleCut cut;
  bool uTubes = false;                    // a U-tube bundle: a support plate at the bends
  std::vector<Point> tubeHoles, tieRods;  // of the layout
  BaffleStack stack;
  bool windowTubes = false;  // holes beyond a baffle tip: they rest on every other baffle
  double longestSpan = 0, centralLength = 0;
  TableFigure clearance, thickness, spanLimit;
  TieRodFigure tieRodRule;
  double od = 0;                  // the shell ID less the table's clearance
  double tubeHoleDiameter = 0;    // TEMA RCB-4.2
  double tieRodHoleDiameter = 0;  // 0 without tie rods
  int sealingPairs = 0;           // with sealing strips
  // The plates: the baffles, then the support plate of a U-tube bundle.
  int Plates() const { return static_cast<int>(stack.positions.size()) + (uTubes ? 1 : 0); }
};

// The figures of the baffles of a laid-out design (`laidOut` as the layout
// leaves it, its tube holes and tie rods) with the side data's [baffles]
// stack; returns why there are none (no [baffles] table, no stack, a shell
// or tube outside the tables), empty when `figures` holds them.
std::string AnalyseBaffles(const design::DesignData& laidOut, const design::SideData& side,
                           std::vector<Point> tubeHoles, std::vector<Point> tieRods,
                           const BaffleTables& tables, BaffleFigures& figures);

}  // namespace perfo::layout
