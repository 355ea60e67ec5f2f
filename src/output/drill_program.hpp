#pragma once
// Drilling programs for a calculated tubesheet, and the estimate of what
// drilling it takes. The holes are those of the layout scratch file: tube
// holes, tie-rod holes and bolt holes. One tool drills each hole diameter;
// the tube holes, tie rods and bolt holes each get their own tools, in that
// order (a tie rod of the tube diameter still gets a tool change of its
// own), and each tool drills its holes in the file's order, so running the
// pattern sort first gives the serpentine tool path. A hole of diameter 0
// (tie rods left without a diameter) is not drilled.
//
// Tube holes are drilled to the tube-hole size of the hole-size table
// (layout/hole_sizes.hpp: TEMA's standard fit, or the close fit on request),
// bolt holes at their own diameter, both through: to the tubesheet
// thickness, plus the drill point (0.3 D for a 118-degree point), plus a
// breakthrough allowance, so the full diameter leaves the back face. Tie-rod
// holes are blind tapped holes: the tap drill, then the tap, of the thread
// the table gives for the tie-rod diameter, the full thread a stated number
// of tie-rod diameters deep, never through.
//
// Two program forms are written:
// - G-code (ISO 6983, as Fanuc-style and LinuxCNC controls run it): a
//   header of comments stating every tool, its holes, sizes and depths;
//   units (G20 inches, G21 millimetres), XY plane, absolute positions; per
//   tool a tool change, its spindle speed, the move over its first hole,
//   the tool length (G43 H n, from the control's tool table) down to the
//   clearance height, and its holes as one cycle: G81 drilling (G83 peck
//   drilling when the depth exceeds three diameters, pecking one diameter at
//   a time) or G84 tapping, returning to the retract plane between holes;
//   G80, and a program end. Z 0 is the top face of the tubesheet. For a
//   machine without rigid tapping the taps go into a tapping program of
//   their own.
// - Excellon: the header with the tool table (drilled diameters in the
//   chosen units), then the hits of each drill (taps are no drills).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/hole_sizes.hpp"
#include "output/output_status.hpp"
#include "output/shop_units.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

enum class DrillFormat : unsigned char { Gcode, Excellon };

enum class TappingMode : unsigned char {
  InProgram,  // G84 in the drilling program, after each tap drill
  Separate,   // a tapping program of its own (no rigid tapping on the machine)
};

// The machining values of a drilling program; lengths in `units`.
struct DrillSettings {
  DrillFormat format = DrillFormat::Gcode;
  LengthUnit units = LengthUnit::Inch;
  double thickness = 0;     // of the tubesheet; through holes go through it
  double cuttingSpeed = 0;  // surface speed: feet a minute (inches), metres a minute (mm)
  double feedPerRev = 0;    // units a revolution
  double retract = 0;       // the retract plane above the top face; each feed starts there
  double clearance = 0;     // height of the moves to the first hole and between tools
  double rapidRate = 0;     // units a minute, for the estimate
  double breakthrough = 0;  // how far the full diameter goes past the back face
  layout::TubeFit fit = layout::TubeFit::Standard;
  double tapDepth = 1.5;  // the full thread of a tie-rod hole, in tie-rod diameters
  double tapSpeed = 0;    // surface speed of the taps, as cuttingSpeed
  TappingMode tapping = TappingMode::InProgram;
  double maxSpindle = 6000;  // the machine's highest spindle speed, rpm
  double toolChange = 10;    // seconds a tool change takes, for the estimate
};

// The defaults of a unit: 1 in. thick, 80 ft/min, 0.008 in. a revolution,
// retract 0.1 in., clearance 1 in., rapids 200 in./min, breakthrough
// 0.05 in., taps at 30 ft/min; or 25 mm, 25 m/min, 0.2 mm, 2.5 mm, 25 mm,
// 5000 mm/min, 1.3 mm and 9 m/min. High-speed steel tools in carbon steel;
// tie-rod threads 1.5 diameters deep, a 6000 rpm spindle, 10 s a tool change.
DrillSettings DefaultDrillSettings(LengthUnit units);

// The range of one machining value, for the help, the dialog and the checks.
struct DrillSettingRange {
  const char* name;  // "the cutting speed"
  double DrillSettings::*value;
  double low, high;  // inclusive
  const char* unit;  // "ft/min"
};
// The ranges of the numeric values in `units` (the clearance height must in
// addition be at least the retract height).
std::vector<DrillSettingRange> DrillSettingRanges(LengthUnit units);
// "from 5 to 1000 ft/min".
std::string RangeText(const DrillSettingRange& range);
// A setting's value as plain text, without trailing zeros: "0.0005", "1000".
std::string SettingText(double value);

// Why the settings cannot make a program ("the cutting speed must be from
// 5 to 1000 ft/min"), or nothing.
std::optional<std::string> DrillSettingsProblem(const DrillSettings& settings);

enum class HoleKind : unsigned char { TubeHole, TieRod, BoltHole };

// A hole's position in steps of the unit's last decimal (0.0001 in. or
// 0.001 mm).
struct HolePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
// The squared distance of two holes, in steps squared.
inline std::int64_t SquaredDistance(const HolePoint& a, const HolePoint& b) {
  const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
  const std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
  return dx * dx + dy * dy;
}
// 10 to the unit's decimals: steps of the unit's last decimal in one unit.
inline double StepsPerUnit(LengthUnit units) {
  return units == LengthUnit::Millimetre ? 1000 : 10000;
}

enum class DrillOperation : unsigned char {
  Through,   // drilled through the tubesheet
  TapDrill,  // a blind hole for a thread
  Tap,       // the thread cut in the tap-drilled hole
};

// One tool of the plan.
struct DrillTool {
  int number = 0;      // T1, T2, ... in drilling order
  float diameter = 0;  // inches, as the layout file holds it: the tube, tie rod or bolt hole
  DrillOperation operation = DrillOperation::Through;
  // Inches: the drill's diameter (the tube hole, the tap drill), or the
  // thread's major diameter for a tap. The layout's diameter until sized.
  double drilled = 0;
  double under = 0, over = 0;  // a tube hole's tolerances, inches
  double pitch = 0;            // inches, for tap drills and taps
  std::string thread;          // "3/8-16 UNC", for tap drills and taps
  std::int64_t holes = 0;
  std::int64_t holesOfKind[3] = {0, 0, 0};  // by HoleKind (one kind a tool)
  double travel = 0;                        // between consecutive holes, in drilling order
  double nearestSpacing = 0;  // between the two closest holes (0: fewer than two, or not measured)
  HolePoint first, last;      // in drilling order
};

// What the pass over the scratch file found.
struct DrillPlan {
  LengthUnit units = LengthUnit::Inch;
  std::vector<DrillTool> tools;
  std::vector<std::vector<HolePoint>> holes;  // of each tool, in file order
  // False when a tube hole follows the outer-tube-limit record: the pattern
  // sort has reordered the file, and the generation order is no longer known.
  bool generationOrder = true;
  bool spacingMeasured = false;
  bool sized = false;               // SizeHoles gave the tools their drilled sizes
  std::string plate = "tubesheet";  // what is drilled, for the program's comments
  layout::TubeFit fit = layout::TubeFit::Standard;
};

// Reads the scratch file and plans the tools, positions in `units`. A read
// failure is returned; a position beyond 200,000 in. is Overflow.
sys::Result<DrillPlan> PlanDrilling(sys::InputChannel& scratch, LengthUnit units);

// Gives every tool its drilled size from `table`: tube holes the fit's
// diameter, tie rods the tap drill, each followed by a tool of its own for
// the tap; the tools are numbered again in drilling order. Returns why a
// tube or tie rod cannot be drilled (its diameter has no size in the
// table), or nothing.
std::optional<std::string> SizeHoles(DrillPlan& plan, const layout::HoleSizeTable& table,
                                     layout::TubeFit fit);

// Why `plan` cannot be drilled with `settings`: a tool that would turn faster
// than the spindle's maximum, a tapped hole that does not fit in the
// tubesheet's thickness; or nothing.
std::optional<std::string> DrillPlanProblem(const DrillPlan& plan, const DrillSettings& settings);

// Which tools a G-code program holds.
enum class ProgramPart : unsigned char { All, Drills, Taps };

// Writes the program of `plan` (made in the settings' units) in the
// settings' form to `out` (not closed): with `part` Drills the taps are
// left out, with Taps only the taps are written (the tapping program; no
// Excellon form). `tapProgram` names the tapping program in the drilling
// program's header. A failed channel is returned.
OutputStatus WriteDrillProgram(const DrillPlan& plan, const DrillSettings& settings,
                               sys::OutputChannel& out, ProgramPart part = ProgramPart::All,
                               const std::string& tapProgram = {});

// Finds the nearest spacing of each tool's holes; reorders the holes, so
// the program must be written before.
void MeasureSpacing(DrillPlan& plan);

// Spindle speed of a drill in revolutions a minute (at least 1): n = 1000 Vc /
// (pi D) with Vc in m/min and D in mm, n = 12 Vc / (pi D) with Vc in ft/min
// and D in inches. `diameter` in the settings' units.
long SpindleSpeed(const DrillSettings& settings, double diameter);
// The spindle speed of a tool: a drill's from the cutting speed, a tap's
// from the tapping speed on its major diameter.
long ToolSpindleSpeed(const DrillSettings& settings, const DrillTool& tool);
// The feed rate of a tool, units a minute: the feed per revolution times
// the speed, for a tap its pitch times the speed.
double ToolFeedRate(const DrillSettings& settings, const DrillTool& tool);
// The depth of a tool's cycle below the top face, settings' units:
// - through: thickness + 0.3 D (the point of a 118-degree drill) + breakthrough;
// - tap drill: full thread (tapDepth x the tie-rod diameter) + 4 pitches at
//   full diameter, + 0.3 D;
// - tap: full thread + 3 pitches (a plug tap's chamfer cuts no full thread).
double ToolDepth(const DrillSettings& settings, const DrillTool& tool);
// Whether a tool of `diameter` (settings' units) pecks drilling through:
// the depth is more than three diameters.
bool Pecks(const DrillSettings& settings, double diameter);

// The drilling estimate, lengths in the settings' units and times in minutes.
struct ToolEstimate {
  DrillTool tool;
  double diameter = 0;
  long spindleSpeed = 0;
  double feedRate = 0;  // units a minute
  bool pecks = false;
  double minutes = 0;
};
struct DrillEstimate {
  LengthUnit units = LengthUnit::Inch;  // of every length below
  std::vector<ToolEstimate> tools;
  std::int64_t holes = 0;
  double fileTravel = 0;  // rapid travel between holes in the file's order
  // The same in the order the calculation generated the holes; unknown once
  // the file is sorted.
  std::optional<double> generationTravel;
  // No order can travel less: for each tool (holes - 1) x its nearest
  // spacing, summed.
  double lowerBound = 0;
  int toolChanges = 0;           // every T n M6, of both programs
  double toolChangeMinutes = 0;  // toolChanges x the tool-change time
  // At clearance height: down to the retract plane and back up once a tool,
  // and from one tool's last hole to the next tool's first.
  double clearanceTravel = 0;
  // Feed from the retract plane to the depth, the rapid return (and the
  // peck retracts; a tap feeds back out), the rapid travel between holes,
  // the clearance moves and the tool changes.
  double minutes = 0;
};
DrillEstimate EstimateDrilling(const DrillPlan& plan, const DrillSettings& settings);

// The estimate as lines of text for a terminal or a result window (at most
// 60 columns each).
std::vector<std::string> EstimateLines(const DrillEstimate& estimate);

// The tapping program's name beside `programPath`: "PLATE.NGC" gives
// "PLATE-TAP.NGC" ("plate-tap.ngc" for "plate.ngc").
std::string TapProgramPath(const std::string& programPath);

// Plans and sizes the holes of the scratch file `scratchPath` by `table`,
// writes the program to `programPath` (and with separate tapping the
// tapping program to TapProgramPath, when there are tie rods) through the
// replace-on-success path, and gives the estimate. A plan the table or the
// settings cannot drill is refused before anything is written. Memory:
// 8 bytes a hole.
struct DrillResult {
  OutputStatus status;
  std::string refusal;     // not empty: why nothing was written
  std::string tapProgram;  // the tapping program written, if any
  DrillEstimate estimate;
};
DrillResult MakeDrillProgramFile(const std::string& scratchPath, const std::string& programPath,
                                 const DrillSettings& settings, const layout::HoleSizeTable& table);
// Plans and sizes the scratch file and gives the estimate only.
DrillResult EstimateDrillingOf(const std::string& scratchPath, const DrillSettings& settings,
                               const layout::HoleSizeTable& table);

}  // namespace perfo::output
