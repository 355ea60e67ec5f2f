#pragma once
// The bundle report's lines: what a designer checks beyond the tubesheet,
// from the figures of the bundle analysis (layout/bundle_analysis.hpp): the
// rear head's shell-to-bundle clearance, the U-bends, the tubes removed
// under the shell inlet with its entrance area and the TEMA limits, and the
// baffle windows counted beside the textbook estimate. Lengths are inches,
// with millimetres beside the clearances and areas.

#include <string>
#include <vector>

#include "layout/bundle_analysis.hpp"

namespace perfo::output {

// The report, a line a string (no line ends): a heading, the tube count,
// then a part for each of the figures' parts.
std::vector<std::string> BundleReportLines(const layout::BundleFigures& figures);

}  // namespace perfo::output
