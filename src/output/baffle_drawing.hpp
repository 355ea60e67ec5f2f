#pragma once
// The shop outputs of one baffle or support plate: its DXF drawing (the
// plate's outline, its OD circle cut by the straight edge of its window,
// every tube hole and tie-rod hole at its drilled diameter, and the
// sealing-strip notches in its edge) and the plan its drilling programs
// are written from (output/drill_program.hpp: G-code or Excellon). Lengths
// are inches.
//
// The drawing is an AutoCAD R12 DXF with its own layers: "BAFFLE" (the
// outline), "TUBE_HOLES", "TIE_RODS" and "NOTCHES" (each notch's three
// sides cut into the plate, the outline drawn whole across it).

#include <string>
#include <vector>

#include "layout/baffle_rules.hpp"
#include "layout/bundle_analysis.hpp"
#include "output/drill_program.hpp"
#include "output/output_status.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// What is cut and drilled in one plate.
struct PlateDrawing {
  layout::BafflePlate plate;
  bool cut = true;  // false: a support plate, the whole circle
  std::vector<layout::Point> tubeHoles, tieRodHoles;
  double tubeHoleDiameter = 0, tieRodHoleDiameter = 0;
  std::vector<layout::Notch> notches;
};

// Writes the drawing to `out` (not closed); a failed channel is returned.
OutputStatus WritePlateDxf(const PlateDrawing& drawing, sys::OutputChannel& out);

// The drilling plan of the plate in `units`: one through drill for the tube
// holes, one for the tie-rod holes (taps none: tie rods pass through the
// baffles), holes in the drawing's order.
DrillPlan PlatePlan(const PlateDrawing& drawing, LengthUnit units);

}  // namespace perfo::output
