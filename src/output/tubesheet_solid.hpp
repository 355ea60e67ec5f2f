#pragma once
// The tubesheet as a solid for CAD: the disc of the tubesheet's diameter and
// thickness with every hole the shop drills in it. Tube holes and bolt holes
// go through; tie-rod holes are blind, tapped from the shell-side face to
// their depth. Tubes the layout took out (under the shell inlet, by hand)
// are not in the layout file and so are not drilled. The model is read from
// the layout scratch file and checked here; the STEP file is written by the
// STEP writer (output/step), a module of its own that only the STEP export
// loads.
//
// The model's lengths are in its unit (inches or millimetres), so that the
// writer only scales nothing and declares the unit. Z 0 is the shell-side
// face, Z = thickness the channel-side face.

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "layout/hole_sizes.hpp"
#include "output/shop_units.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// Told the share of a long piece of work done (0 to 1); returns false to
// stop it.
using SolidProgress = std::function<bool(double done)>;

enum class SolidHoleKind : unsigned char { Tube, TieRod, Bolt };

struct SolidHole {
  SolidHoleKind kind = SolidHoleKind::Tube;
  double x = 0, y = 0;  // centre
  double diameter = 0;  // as drilled
  double depth = 0;     // a blind hole's depth from the shell-side face; 0 goes through
};

// A pass-partition gasket groove in the channel-side face: a rectangular
// slot of `width` and `depth` centred on the line from (x1, y1) to (x2, y2),
// square at its ends. Its lane runs along X (horizontal) or Y.
struct SolidGroove {
  bool horizontal = true;
  double at = 0;  // the lane's y (horizontal) or x
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double width = 0, depth = 0;
  double laneWidth = 0;  // the lane's clear width between the tube walls
  double Length() const { return std::hypot(x2 - x1, y2 - y1); }
};

struct TubesheetSolid {
  std::string job;  // the product's name in the file
  LengthUnit units = LengthUnit::Inch;
  double outerDiameter = 0;
  double thickness = 0;
  std::vector<SolidHole> holes;
  std::vector<SolidGroove> grooves;
  std::string sizeProblem;  // a hole the hole-size table has no size for
};

// A pass-partition lane the grooves follow (inches, from the centre).
struct GrooveLane {
  bool horizontal = true;
  double at = 0;          // its y (horizontal) or x
  double clearWidth = 0;  // between the tube walls
};

// The grooves asked for: their width and depth (inches) and the lanes of
// the layout's passes.
struct GrooveSettings {
  double width = 0, depth = 0;
  std::vector<GrooveLane> lanes;
};

// What the solid is made of besides the layout: the thickness (inches), the
// model's unit, the job's name, and the shop's hole sizes (nothing: every
// hole at the layout's diameter, tie-rod holes at the rod's).
struct SolidSettings {
  double thickness = 0;
  LengthUnit units = LengthUnit::Inch;
  std::string job;
  const layout::HoleSizeTable* holeSizes = nullptr;
  std::optional<GrooveSettings> grooves = std::nullopt;  // nothing: no grooves
};

// Where the grooves of `lanes` lie in `solid` (its holes read; all lengths
// in the solid's unit): each runs along its lane across the gasket face and
// ends square where its outer corners reach the circle one groove width
// inside the bolt holes' inner edges (inside the rim, when there are no bolt
// holes), so that it stays a closed pocket clear of the bolts. A lane that
// leaves no room for a groove gets none.
void PlaceGrooves(TubesheetSolid& solid, double width, double depth,
                  const std::vector<GrooveLane>& lanes);

// The full thread of a tapped tie-rod hole, in rod diameters (as the
// drilling program taps it).
constexpr double kTieRodThreadDiameters = 1.5;

// The depth (inches) of a tie-rod hole's full diameter: the full thread and
// four pitches below it for the tap's chamfer and the chips (the drill's
// point goes deeper, and is left out of the model). Without a pitch (no
// table) the thread alone.
double TieRodHoleDepth(double rodDiameter, double pitch);

// Reads the solid from the layout scratch file: its tubesheet circle and
// every tube hole, tie rod and bolt hole at its drilled size (the standard
// fit of the table), scaled to the settings' unit. A failed read is
// returned; a file without a tubesheet circle gives a model of diameter 0,
// and a hole the table has no size for the model's sizeProblem (both
// refused by SolidProblem).
sys::Result<TubesheetSolid> ReadTubesheetSolid(sys::InputChannel& scratch,
                                               const SolidSettings& settings);

// Why the model makes no sound solid, or nothing: a hole without a size,
// no thickness or diameter, a blind hole not shorter than the thickness, a
// hole that reaches the rim, two holes that meet ("the tie rod at 1.2500,
// 3.0000 meets the tube hole at 1.2500, 3.9375"), a groove not narrower than
// its lane's clear width, not shallower than the plate, or meeting a hole.
// The holes are checked against their neighbours only, so the check takes
// time in proportion to the holes (and the grooves).
std::optional<std::string> SolidProblem(const TubesheetSolid& solid);

}  // namespace perfo::output
