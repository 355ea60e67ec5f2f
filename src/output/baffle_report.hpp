#pragma once
// The bundle report's baffle checks, from the figures of the baffle
// analysis (layout/baffle_rules.hpp): the stack, the baffle OD, holes and
// thickness, the longest unsupported span against its limit and the tie
// rods against their table, each with its TEMA rule and table row on the
// line below. Lengths are inches.

#include <string>
#include <vector>

#include "layout/baffle_rules.hpp"

namespace perfo::output {

// The lines, within a result window's width (76 columns); a span over its
// limit ends "ABOVE THE LIMIT", tie rods short of the table "FEWER THAN THE
// TABLE" or "THINNER THAN THE TABLE".
std::vector<std::string> BaffleCheckLines(const layout::BaffleFigures& figures);

}  // namespace perfo::output
