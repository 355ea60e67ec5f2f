#pragma once
// Pass partitions a fabricator can build, from the positions of a tube
// field: the lanes beyond the centre lanes moved to the nearby lattice
// positions that balance the tube counts of the passes best, the holes of a
// U-tube bundle that have no partner for the other leg, and the tubes taken
// out of the larger passes to hold a pass tolerance. Plain code over point
// sets; the layout engine lays the field out and applies what these choose.
// Lengths are inches, from the tubesheet centre.

#include <cstdint>
#include <optional>
#include <vector>

#include "layout/bundle_analysis.hpp"
#include "layout/pass_plan.hpp"

namespace perfo::layout {

// The plan with each further lane (PartitionLane::further) at the position
// that gives the passes the smallest unbalance (max - min) / mean. `holes`
// are the tube holes of the field laid out without the lanes that take lines
// out (the design's own lanes and the shell inlet applied); `tube` the tube
// diameter. The candidates of a lane are the rule's position, the lattice
// lines within two lines either side of its nearest line, and the midpoints
// between them; a lane takes the lines LaneRemoves says, and the lanes stay
// in their order. Ties go to the rule's positions, then to the combination
// with the most tubes. A plan without further lanes comes back as it is.
PassPlan BalanceLanes(const PassPlan& plan, const std::vector<Point>& holes, double tube);

// The tube counts per pass that `plan` gives `holes` (the lanes' lines taken
// out, every other hole counted in its pass).
std::vector<std::int32_t> PassCounts(const PassPlan& plan, const std::vector<Point>& holes,
                                     double tube);

// The holes of a U-tube bundle bent about the line y = `plane` whose mirror
// image is no hole: a hole without its other leg can take no U-tube.
std::vector<Point> UnpairedHoles(const std::vector<Point>& holes, double plane);

// The tubes to take out so that the passes of `holes` (each hole of the
// layout, counted in its pass of `plan`) lie within `tolerance` of each
// other: (max - min) / mean at most the tolerance. Taken from the largest
// pass, its outermost tube first (farthest from the centre), together with
// that tube's mirror images wherever the layout is symmetric about the
// centre lines; with `bendPlane` (a U-tube bundle) always with its mirror
// image about that line, so that every U-tube keeps both legs.
std::vector<Point> TubesOverTolerance(const std::vector<Point>& holes, const PassPlan& plan,
                                      double tolerance, std::optional<double> bendPlane);

}  // namespace perfo::layout
