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
// Two program forms are written:
// - G-code (ISO 6983, as Fanuc-style and LinuxCNC controls run it): units
//   (G20 inches, G21 millimetres), XY plane, absolute positions, a tool
//   change per tool with its spindle speed, each tool's holes as one G81
//   drilling cycle (G83 peck drilling when the depth exceeds three
//   diameters, pecking one diameter at a time) returning to the retract
//   plane between holes, G80, and a program end. Z 0 is the top face of the
//   tubesheet.
// - Excellon: the header with the tool table (diameters in the chosen
//   units), then the hits of each tool.
// Numbers are plain decimals to 0.0001 in. or 0.001 mm, never exponents.
//
// The scratch file is read once: the plan keeps every hole's position,
// already rounded to the program's last decimal, as two 32-bit integers
// (8 bytes a hole), so the program, the travel and the nearest spacing all
// use the very numbers the program holds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/output_status.hpp"
#include "output/shop_units.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

enum class DrillFormat : unsigned char { Gcode, Excellon };

// The machining values of a drilling program; lengths in `units`.
struct DrillSettings {
  DrillFormat format = DrillFormat::Gcode;
  LengthUnit units = LengthUnit::Inch;
  double depth = 0;         // drilled depth below the top face: the tubesheet thickness
  double cuttingSpeed = 0;  // surface speed: feet a minute (inches), metres a minute (mm)
  double feedPerRev = 0;    // units a revolution
  double retract = 0;       // the retract plane above the top face; each feed starts there
  double clearance = 0;     // height of the moves to the first hole and between tools
  double rapidRate = 0;     // units a minute, for the estimate
};

// The defaults of a unit: 1 in. deep, 80 ft/min, 0.008 in. a revolution,
// retract 0.1 in., clearance 1 in., rapids 200 in./min; or 25 mm deep,
// 25 m/min, 0.2 mm a revolution, retract 2.5 mm, clearance 25 mm, rapids
// 5000 mm/min. High-speed steel drills in carbon steel.
DrillSettings DefaultDrillSettings(LengthUnit units);

// Why the settings cannot make a program ("the depth must be more than 0"),
// or nothing.
std::optional<std::string> DrillSettingsProblem(const DrillSettings& settings);

enum class HoleKind : unsigned char { TubeHole, TieRod, BoltHole };

// One tool of the plan; lengths in the plan's units.
struct DrillTool {
  int number = 0;      // T1, T2, ... in drilling order
  float diameter = 0;  // inches, as the layout file holds it
  std::int64_t holes = 0;
  std::int64_t holesOfKind[3] = {0, 0, 0};  // by HoleKind (one kind a tool)
  double travel = 0;                        // between consecutive holes, in drilling order
  double nearestSpacing = 0;  // between the two closest holes (0: fewer than two, or not measured)
};

// A hole's position in steps of the unit's last decimal (0.0001 in. or
// 0.001 mm).
struct HolePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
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
};

// Reads the scratch file and plans the tools, positions in `units`. A read
// failure is returned; a position beyond 200,000 in. is Overflow.
sys::Result<DrillPlan> PlanDrilling(sys::InputChannel& scratch, LengthUnit units);

// Writes the program of `plan` (made in the settings' units) in the
// settings' form to `out` (not closed). A failed channel is returned.
OutputStatus WriteDrillProgram(const DrillPlan& plan, const DrillSettings& settings,
                               sys::OutputChannel& out);

// Finds the nearest spacing of each tool's holes; reorders the holes, so
// the program must be written before.
void MeasureSpacing(DrillPlan& plan);

// Spindle speed of a tool in revolutions a minute (at least 1): n = 1000 Vc /
// (pi D) with Vc in m/min and D in mm, n = 12 Vc / (pi D) with Vc in ft/min
// and D in inches. `diameter` in the settings' units.
long SpindleSpeed(const DrillSettings& settings, double diameter);
// Whether a tool of `diameter` (settings' units) pecks: the depth is more
// than three diameters.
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
  // Feed from the retract plane to the depth, the rapid return (and the
  // peck retracts), and the rapid travel between holes; tool changes and
  // the moves at clearance height are not counted.
  double minutes = 0;
};
DrillEstimate EstimateDrilling(const DrillPlan& plan, const DrillSettings& settings);

// The estimate as lines of text for a terminal or a result window (at most
// 60 columns each).
std::vector<std::string> EstimateLines(const DrillEstimate& estimate);

// Plans and writes the program of the scratch file `scratchPath` to
// `programPath` through the replace-on-success path, and gives the estimate.
// Memory: 8 bytes a hole.
struct DrillResult {
  OutputStatus status;
  DrillEstimate estimate;
};
DrillResult MakeDrillProgramFile(const std::string& scratchPath, const std::string& programPath,
                                 const DrillSettings& settings);
// Plans the scratch file and gives the estimate only.
DrillResult EstimateDrillingOf(const std::string& scratchPath, const DrillSettings& settings);

}  // namespace perfo::output
