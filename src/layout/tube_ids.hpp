#pragma once
// Tube numbers: every position a layout places (its tube holes and tie rods,
// before any hole edit) has the id "ROW-POS", rows counted from 1 at the top
// (largest y) down, positions counted from 1 at the left (smallest x) of
// each row. The ids follow from the positions alone, never from the order of
// a file, so a pattern sort or an edit leaves them as they were. Positions
// are matched on a grid of a millionth of an inch. Lengths are inches.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/bundle_analysis.hpp"

namespace perfo::layout {

struct TubeId {
  std::int32_t row = 0;       // from 1 at the top
  std::int32_t position = 0;  // from 1 at the left of the row
  friend bool operator==(const TubeId&, const TubeId&) = default;
};

// "12-7".
std::string TubeIdText(TubeId id);
// The id of a text "12-7", or nothing for any other text.
std::optional<TubeId> ParseTubeId(std::string_view text);

// The numbering of one layout's positions.
class TubeNumbering {
 public:
  TubeNumbering() = default;
  // `positions`: every position the layout placed before any edit.
  explicit TubeNumbering(const std::vector<Point>& positions);

  // The id of the position at (x, y), or nothing when the layout has none
  // there.
  std::optional<TubeId> IdOf(double x, double y) const;
  // The position of an id, or nothing when the layout has no such place.
  std::optional<Point> PositionOf(TubeId id) const;
  std::size_t Rows() const { return rowY_.size(); }
  std::size_t Positions() const;

 private:
  std::vector<long long> rowKey_;          // descending
  std::vector<double> rowY_;               // the rows' y, in the same order
  std::vector<std::vector<double>> rowX_;  // each row's x, ascending
};

}  // namespace perfo::layout
