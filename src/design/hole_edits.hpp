#pragma once
// Changing the hole edits of a design one tube at a time: the edits the
// `holes` command and the interactive hole editor make to the [holes] table
// of the side data. A tube carries at most one edit, so a later edit of the
// same tube replaces the earlier one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/side_file.hpp"

namespace perfo::design {

enum class HoleEdit : std::uint8_t {
  Plug,     // drilled, marked plugged
  Remove,   // not drilled, not counted
  TieRod,   // a tie rod of the design's diameter in place of the tube
  Restore,  // the tube as the layout places it: its edit taken back
};

// Puts the edit of the tube `id` ("12-7") into `edits`, replacing an earlier
// edit of the same tube; Restore takes its edit back. The lists keep their
// order, a new edit goes at the end of its list.
void ApplyHoleEdit(HoleEdits& edits, std::string_view id, HoleEdit edit);

// The edit in force for the tube `id`, or nothing when it has none.
std::optional<HoleEdit> EditOf(const HoleEdits& edits, std::string_view id);

// Takes back the added hole at (x, y) in., matched within a millionth of an
// inch; returns whether there was one.
bool RemoveAddedHole(HoleEdits& edits, double x, double y);

}  // namespace perfo::design
