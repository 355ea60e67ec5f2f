#pragma once
// The side file of a design: the inputs that the 21 values of a data file do
// not hold (the tube passes and their partition lanes), in a small TOML file
// beside the data file with the same base name ("JOB.PFG" beside
// "JOB.TOML"), and the bundle and tubesheet inputs of the reports. A design
// without a side file is the design as it always was.
//
// Reading checks every known key and reports a bad value with its key and
// line; keys it does not know are left alone, and rewriting the file keeps
// them (comments are not kept). Lengths are inches.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/error_code.hpp"

namespace perfo::design {

// How the pass-partition lanes divide the tube field: the quadrant
// arrangement (a centre lane, the cross, and lanes across them) or ribbons
// (parallel lanes only).
enum class PassArrangement : std::int16_t { Quadrant = 1, Ribbon = 2 };
enum class LaneDirection : std::int16_t { Horizontal = 1, Vertical = 2 };
// Where the lanes beyond the centre lanes go: at the lattice positions near
// the equal-area positions that balance the tube counts of the passes best,
// or at the equal-area positions themselves.
enum class LanePositions : std::int16_t { Balanced = 1, Rule = 2 };

struct PassSettings {
  std::int16_t Passes = 1;  // 1, 2, 4, 6 or 8
  PassArrangement Arrangement = PassArrangement::Quadrant;
  // Which way the lanes of a ribbon arrangement run.
  LaneDirection RibbonLanes = LaneDirection::Horizontal;
  // Lane widths of the partition lanes other than the centre lanes, between
  // the tube walls; nothing means the design's lane width in that direction.
  std::optional<double> HorizontalLaneWidth;
  std::optional<double> VerticalLaneWidth;
  LanePositions Positions = LanePositions::Balanced;
  // The largest unbalance (max - min) / mean the passes may keep: tubes of
  // the larger passes are taken out until they are within it. Nothing: the
  // lanes' best balance stands.
  std::optional<double> PassTolerance;

  friend bool operator==(const PassSettings&, const PassSettings&) = default;
};

// Whether a pass count is one the layout can partition: 1, 2, 4, 6 or 8.
bool IsPassCount(int passes);

// The rear-head type (TEMA): fixed tubesheets L, M, N; U-tubes U; outside
// packed floating head P; split-ring floating head S; pull-through floating
// head T; externally sealed floating tubesheet W.
enum class RearHead : std::int16_t { L = 1, M, N, U, P, S, T, W };

struct BundleSettings {
  std::optional<RearHead> Head;
  // Shell-to-outer-tube-limit clearance on diameter, entered (W needs one).
  std::optional<double> ShellClearance;
  // U-tubes: the smallest bend radius (default by tube size) and the
  // straight length of a tube for the developed lengths.
  std::optional<double> BendRadius;
  double StraightLength = 0;
  friend bool operator==(const BundleSettings&, const BundleSettings&) = default;
};

// What the drawings (the DXF and the view) do with the tubes taken out
// under the shell inlet: leave them out, or show them on a layer of their own.
enum class RemovedTubesShown : std::int16_t { Hidden = 0, Layer = 1 };

struct ShellInlet {
  double NozzleDiameter = 0;  // inside diameter
  bool Bottom = false;        // the nozzle on the bottom of the shell, else the top
  bool Plate = false;         // an impingement plate
  double PlateWidth = 0;
  double PlateThickness = 0;
  std::optional<double> FreeHeight;  // default a quarter of the nozzle diameter
  double RhoV2 = 0;                  // rho v^2 at the nozzle, lb/(ft s^2)
  bool BoilingOrCorrosive = false;
  RemovedTubesShown RemovedTubes = RemovedTubesShown::Hidden;
  friend bool operator==(const ShellInlet&, const ShellInlet&) = default;
};

// Which way the cut edges of the segmental baffles run: horizontal cuts
// (windows at the top and the bottom) or vertical (windows left and right).
// Baffle 1, the one nearest the front tubesheet, has its window at the top
// (on the right for vertical cuts); the cuts alternate from there.
enum class CutOrientation : std::int16_t { Horizontal = 1, Vertical = 2 };

// The tube material group of TEMA's span table: carbon and high alloy
// steel, low alloy steel, nickel-copper, nickel and nickel-chromium-iron;
// or aluminium, copper and titanium and their alloys.
enum class SpanMaterial : std::int16_t { Steel = 1, Nonferrous = 2 };

// The segmental baffles and their stack. Baffle positions are measured from
// the inner face of the front tubesheet to each baffle's middle plane: the
// first at the inlet spacing, then the central spacing, the outlet spacing
// from the last baffle to the rear tubesheet. The baffles are `Count`, or
// as many as the straight tube length between the tubesheets' inner faces
// takes (`TubeLength`); only one of the two is given.
struct BaffleCut {
  double CutPercent = 25;               // of the shell inside diameter
  double SealingStripRatio = 0.2;       // sealing-strip pairs per row crossed
  std::optional<double> Spacing;        // central baffle spacing, in.
  std::optional<double> InletSpacing;   // default: the central spacing
  std::optional<double> OutletSpacing;  // default: the central spacing
  std::optional<std::int32_t> Count;
  std::optional<double> TubeLength;
  CutOrientation Orientation = CutOrientation::Horizontal;
  SpanMaterial Material = SpanMaterial::Steel;
  // Sealing strips, each this wide, in notches of the baffles' edge;
  // nothing: no sealing strips.
  std::optional<double> SealingStripWidth;
  friend bool operator==(const BaffleCut&, const BaffleCut&) = default;
};

// What a tubesheet calculation needs besides the layout, each value only
// when entered: the tube wall and the depth of its expansion into the
// tubesheet (for the effective hole diameter d*), the tubesheet thickness,
// and for the TEMA thickness checks the design pressure, the allowable
// stress at design temperature and TEMA's F and G. The tube-to-tubesheet
// ratios of elastic modulus and allowable stress (E_tT / E, S_tT / S) enter
// d* too; without them the tube and the tubesheet are taken to be alike.
struct TubesheetSettings {
  std::optional<double> TubeWallThickness;  // in.
  std::optional<double> ExpansionDepth;     // ltx, in.
  std::optional<double> Thickness;          // h, in.
  std::optional<double> DesignPressure;     // psi
  std::optional<double> AllowableStress;    // psi
  std::optional<double> TemaF;              // TEMA's F (1 for a plain tubesheet)
  std::optional<double> TemaG;              // TEMA's G, in.
  std::optional<double> TubeModulusRatio;   // E_tT / E
  std::optional<double> TubeStressRatio;    // S_tT / S
  // The pass-partition gasket grooves in the channel-side face (the STEP
  // solid cuts them on request).
  std::optional<double> GrooveDepth;  // in.
  std::optional<double> GrooveWidth;  // in.
  friend bool operator==(const TubesheetSettings&, const TubesheetSettings&) = default;
};

// Edits of single holes, kept with the design and applied after the
// layout, naming positions by their tube id "ROW-POS": rows counted from 1
// at the top (largest y) down, positions from 1 at the left (smallest x) of
// each row, over every position the layout places before any edit (tube
// holes and tie rods).
struct AddedHole {
  double X = 0, Y = 0;  // in., from the tubesheet centre
  friend bool operator==(const AddedHole&, const AddedHole&) = default;
};
struct HoleEdits {
  std::vector<std::string> Plugged;  // drilled, and marked plugged
  std::vector<std::string> Removed;  // not drilled, not counted
  std::vector<std::string> TieRods;  // a tie rod of the design's diameter in place of the tube
  std::vector<AddedHole> Added;      // tube holes off the lattice
  bool Empty() const {
    return Plugged.empty() && Removed.empty() && TieRods.empty() && Added.empty();
  }
  friend bool operator==(const HoleEdits&, const HoleEdits&) = default;
};

// Whether `text` has the form of a tube id: two whole numbers from 1 joined
// by a hyphen ("12-7").
bool IsTubeIdText(std::string_view text);

// Everything the side file holds that the program uses. The bundle and
// tubesheet tables are there only when the file has them.
struct SideData {
  PassSettings passes;
  std::optional<BundleSettings> bundle;
  std::optional<ShellInlet> inlet;
  std::optional<BaffleCut> baffles;
  std::optional<TubesheetSettings> tubesheet;
  std::optional<HoleEdits> holes;
  friend bool operator==(const SideData&, const SideData&) = default;
};

// The tubesheet thickness the side data gives (its [tubesheet] table's
// `thickness`, inches), or nothing when it gives none.
std::optional<double> TubesheetThickness(const SideData& side);

// The letter of a rear-head type ("T").
const char* RearHeadLetter(RearHead head);

// The side file's path for a data file's path: the same directory and base
// name, extension ".TOML" (".toml" when the data file's extension has a
// lower-case letter).
std::string SideFilePath(std::string_view dataFilePath);

struct SideFileRead {
  bool present = false;                             // a side file was there
  sys::ErrorCode openError = sys::ErrorCode::None;  // it exists but could not be read
  SideData data;                                    // the defaults where a key is missing or bad
  // Each problem as "line N: KEY: reason" (a file that is no TOML at all
  // gives one problem with the parser's line).
  std::vector<std::string> problems;
  bool Ok() const { return openError == sys::ErrorCode::None && problems.empty(); }
};

// Reads the side file at `path`; a missing file is no side file (the
// defaults, no problem).
SideFileRead ReadSideFile(const std::string& path);
// The same from a text.
SideFileRead ParseSideFile(std::string_view text);

struct SideFileText {
  std::string text;     // the new file's text
  std::string problem;  // not empty when `original` could not be parsed
};
// The side file's text holding `data`, with every key of `original` (the
// file's present text, may be empty) that the program does not set kept; a
// bundle table `data` does not hold is left out.
SideFileText RewriteSideFile(std::string_view original, const SideData& data);

struct SideFileWrite {
  sys::ErrorCode error = sys::ErrorCode::None;  // reading or writing failed
  std::string problem;                          // the present file is no TOML: not replaced
  bool Ok() const { return error == sys::ErrorCode::None && problem.empty(); }
};
// Writes `data` into the side file at `path`, keeping the keys the program
// does not know of the file that is there; replaced only when every byte was
// written. A present file that cannot be parsed is left as it is.
SideFileWrite WriteSideFile(const std::string& path, const SideData& data);

}  // namespace perfo::design
