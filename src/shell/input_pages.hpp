#pragma once
// The two input pages: every design value has one control on one of them,
// bound to the edit copy. Page 1 (window 2) holds the TEMA class, tubesheet,
// bolting, shell, clearance, outer tube limit, tubes, pitch and the pattern
// type; page 2 (window 3) the tie rods, the pattern offset and the pattern
// start with the pass-partition lanes.

#include "platform/kit/kit.hpp"
#include "design/design_data.hpp"

namespace perfo::shell {

// Builds both pages (hidden), bound to `edit`, and sets Enter in a field to
// move to the next control.
void BuildInputPages(kit::Kit& kit, design::EditCopy& edit);

}  // namespace perfo::shell
