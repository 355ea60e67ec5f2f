#pragma once
// The hole table: every hole of the layout scratch file (tube holes, tie
// rods, bolt holes) as one row of comma-separated values, for spreadsheets
// and CAM programs. A header row names the columns, with the unit:
//   kind,x_in,y_in,diameter_in,order
//   TubeHole,1.2500,-0.7500,0.7500,1
// The kind is the scratch file's keyword; order counts the holes from 1 in
// the file's order (the drilling order after a pattern sort). Lengths are
// plain decimals to 0.0001 in. or 0.001 mm. Lines end with CR LF. The file
// is written in one pass over the scratch file; memory does not grow with
// the hole count. For a layout with tube passes a column "pass" holds each
// tube hole's pass (empty for tie rods and bolt holes). With the holes'
// states, two last columns "id" and "state" hold each tube hole's and tie
// rod's tube id and its state (tube, plugged, tie_rod, added), both empty
// for bolt holes and an added hole's id empty.

#include <string>

#include "layout/hole_states.hpp"
#include "layout/pass_plan.hpp"
#include "output/output_status.hpp"
#include "output/shop_units.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// Writes the table of the scratch file's holes to `out` (not closed). A
// failed read or channel is returned with its step.
OutputStatus WriteHoleTable(sys::InputChannel& scratch, sys::OutputChannel& out, LengthUnit units,
                            const layout::PassPlan* passes = nullptr,
                            const layout::HoleStates* states = nullptr);

// Writes the table of the scratch file `scratchPath` to `tablePath`; the
// file is replaced only when complete.
OutputStatus MakeHoleTableFile(const std::string& scratchPath, const std::string& tablePath,
                               LengthUnit units, const layout::PassPlan* passes = nullptr,
                               const layout::HoleStates* states = nullptr);

}  // namespace perfo::output
