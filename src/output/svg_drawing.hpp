#pragma once
// The layout as a vector drawing (SVG 1.1) to scale: width and height in
// inches or millimetres, the drawing's units those of the picture, Y upward
// as in the layout. It shows what the pattern viewer shows, in the viewer's
// colours on its black ground: the picture is the viewer's world window,
// the tubesheet circle enlarged by half a percent, and lines are one
// viewer pixel wide (1/500 of the picture's width), the centre lines in the
// viewer's dot pattern. One group per kind, each with an id, in this order:
// tubesheet, bolt-circle, bolt-holes, centre-lines, tube-holes, tie-rods,
// outer-tube-limit, and for a layout whose pass-partition lanes took lattice
// lines out a last group pass-lanes with the partition lines, solid, in the
// viewer's colour 14. The tube holes a hole edit plugged (`plugged`, their
// centres) leave the tube-holes group for a group plugged-holes right after
// it, filled in the viewer's plugged colour; without them the drawing is as
// it always was. Browsers and Inkscape read it.
//
// One pass over the scratch file where its records come as the program
// writes them (the tubesheet, and every record of the groups before the
// tube holes, ahead of the first tube hole): the tube holes are written as
// they are read, the few other records kept. Otherwise two: the first keeps
// the records that are not tube holes and finds the size, the second
// writes the tube holes.

#include <string>
#include <vector>

#include "layout/bundle_analysis.hpp"
#include "layout/geometry_record.hpp"
#include "layout/pass_plan.hpp"
#include "output/output_status.hpp"
#include "output/shop_units.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// What the first pass found.
struct SvgPlan {
  double halfSize = 0;                         // inches: half the width of the picture
  std::vector<layout::GeometryRecord> others;  // every record but the tube holes
  long long tubeHoles = 0;
};

// The first pass. Without a tubesheet record the picture is sized to hold
// every record. A read failure is returned.
sys::Result<SvgPlan> PlanSvgDrawing(sys::InputChannel& scratch);

// Writes the drawing to `out` (not closed), reading the tube holes from
// `scratchAgain` (the same file from its start).
OutputStatus WriteSvgDrawing(const SvgPlan& plan, sys::InputChannel& scratchAgain,
                             sys::OutputChannel& out, LengthUnit units,
                             const layout::PassPlan* passes = nullptr,
                             const std::vector<layout::Point>* plugged = nullptr);

// Writes the drawing to `out` (not closed) in one pass over `scratch`. When
// the records do not come in the order that allows it, sets `oneRead`
// false and returns a failure: what was written is to be dropped and the
// drawing made with the two passes above.
OutputStatus WriteSvgDrawingInOneRead(sys::InputChannel& scratch, sys::OutputChannel& out,
                                      LengthUnit units, const layout::PassPlan* passes,
                                      bool& oneRead,
                                      const std::vector<layout::Point>* plugged = nullptr);

// Writes the drawing of the scratch file `scratchPath` to `drawingPath`; the
// file is replaced only when complete.
OutputStatus MakeSvgFile(const std::string& scratchPath, const std::string& drawingPath,
                         LengthUnit units, const layout::PassPlan* passes = nullptr,
                         const std::vector<layout::Point>* plugged = nullptr);

}  // namespace perfo::output
