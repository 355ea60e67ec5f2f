#pragma once
// The hole cursor of the interactive hole editor: from one hole of a layout
// to the nearest hole in the direction of an arrow key. Lengths are inches,
// y upward as in the layout.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "layout/bundle_analysis.hpp"

namespace perfo::layout {

enum class CursorDirection : std::uint8_t { Up, Down, Left, Right };

// The hole of `holes` the cursor moves to from `holes[from]` in `direction`:
// among the holes within 45 degrees of the direction, the one nearest by the
// way along the direction plus the way across it (so that in a triangular
// pattern Up goes to the next row, in a rotated square Right stays in the
// row); of holes as near as each other, the one least across, then the one
// nearest `column` across the direction (the x where an Up or Down run
// began, the y of a Left or Right run, so that a run zigzags about a line),
// then the one first in `holes`. Nothing when no hole lies that way, or
// `from` is no index of `holes`.
std::optional<std::size_t> NearestHoleToward(const std::vector<Point>& holes, std::size_t from,
                                             CursorDirection direction, double column);

}  // namespace perfo::layout
