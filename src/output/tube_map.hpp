#pragma once
// The tube map: the last layout to scale as an SVG drawing (inches, Y
// upward as in the layout) in which every tube hole and tie rod carries its
// tube id, for design reviews, inspection reports and the shop. The edited
// holes are marked: plugged holes filled grey, tie rods black, added holes
// blue, the positions removed by hand as dashed red circles. A legend under
// the tubesheet gives the tube count with the plugged share, and for a
// layout with tube passes the tubes and plugged share of each pass.
//
// The ids are written where the scale allows (a tube at least 6 mm across
// with the tubesheet fitted to an A3 sheet), or always on request; when they
// are left out the legend says how to ask for them.

#include <string>
#include <vector>

#include "layout/bundle_analysis.hpp"
#include "layout/hole_states.hpp"
#include "layout/pass_plan.hpp"
#include "output/output_status.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

struct TubeMapInputs {
  const layout::HoleStates* states = nullptr;  // required
  std::vector<layout::Point> removed;          // positions removed by hand
  const layout::PassPlan* passes = nullptr;    // a layout with tube passes
  bool allNumbers = false;                     // the ids whatever the scale
  bool pdf = false;  // a PDF page (A3, a standard scale) instead of the SVG drawing
};

// Whether a tube of diameter `tube` on a tubesheet of diameter `tubesheet`
// (inches) is large enough for its id at the map's scale.
bool TubeIdsFit(double tube, double tubesheet);

// Writes the map of the scratch file's records to `out` (not closed), as
// SVG or, with `pdf`, as a PDF page. A
// failed read of the scratch file is a read failure, a failed channel a
// write failure.
OutputStatus WriteTubeMap(sys::InputChannel& scratch, sys::OutputChannel& out,
                          const TubeMapInputs& inputs);

// Writes the map of the scratch file `scratchPath` to `mapPath`; the file
// is replaced only when complete.
OutputStatus MakeTubeMapFile(const std::string& scratchPath, const std::string& mapPath,
                             const TubeMapInputs& inputs);

}  // namespace perfo::output
