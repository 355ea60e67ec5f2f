#pragma once
// The plausibility check of a design before it is laid out: values that
// make no physical sense (a tube or shell of no size, holes that overlap, a
// shell outside its tubesheet, bolt holes cutting into the shell or into
// each other, a limit beyond the shell, lanes, offsets or U-bends that leave
// no tubes) are named with the value, why it is wrong and the rule that
// says so. The check only reports: the layout is made from the design as it
// was entered, exactly as without the check. Lengths are inches.
//
// Beside it, the values the rules of the layout change: an entered value
// (not left at 0) that the calculation replaces, with the rule that did,
// such as the pitch that TEMA C-2.5 always sets.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design.hpp"

namespace perfo::layout {

// The name the input pages show for design field `index` (0-based):
// "Tube Pitch", "Outer Tube Limit Diameter"; empty outside 0 to 20.
std::string_view FieldLabel(int index);

// One finding: what is wrong with which value, and the rule.
struct DesignFinding {
  std::string what;   // the value's name as the input page shows it: "Tube Pitch"
  std::string value;  // its text: ".7"
  std::string why;    // "the holes overlap: neighbouring centres .7 apart"
  std::string rule;   // "TEMA: centres at least 1.25 tube diameters apart, .9375"
};

// "Tube Pitch .7: the holes overlap: ... (TEMA: ...)".
std::string FindingText(const DesignFinding& finding);

// Every finding for the design as entered (the record as the input pages
// or the data file give it, with its side data); none for a plausible
// design. The values are judged as the engine prepares them for a layout
// (the TEMA defaults filled in, a pitch question taken as answered NO; a
// design it refuses with its zero values filled in alone). Never fails.
std::vector<DesignFinding> CheckDesign(const design::Design& design);

// One entered value the calculation changed.
struct ChangedValue {
  int field = -1;    // the design field, 0-based
  std::string text;  // "Tube Pitch: entered 1, set to .9375 by the class C rule"
};

// The entered values (not 0) of `entered`'s record that differ in
// `calculated`, the record as the engine prepared it or the calculation
// left it, each with the rule that changed it. The outer tube limit is left
// out: the calculation always stores the limit its tubes reach, and the
// results show it.
std::vector<ChangedValue> ChangedValues(const design::Design& entered,
                                        const design::DesignData& calculated);

}  // namespace perfo::layout
