#pragma once
// The geometry of the sizing searches, as pure functions over lattice
// positions: the offsets of the whole pattern at which a tube count can
// change, the short decimal offset that keeps a count (found through a
// trial-count callback, so that the counting itself stays with the caller),
// and the smallest shell that can hold a number of tubes. Lengths are inches.

#include <cstdint>
#include <functional>
#include <vector>

#include "layout/bundle_analysis.hpp"
#include "layout/prepared_pattern.hpp"

namespace perfo::layout {

// An offset of the whole pattern to try, a hair into the region of one count.
struct OffsetProbe {
  double ox = 0, oy = 0;
  int axes = 0;           // 0 no offset, 1 along one axis, 2 both
  double dx = 0, dy = 0;  // the direction into the region of this count
};

// The offsets a search may take: along X, along Y, anywhere in the cell.
struct OffsetFreedom {
  bool alongX = false, alongY = false, both = false;
};

// The cell the offsets worth trying lie in, |ox| <= cx and |oy| <= cy: half
// a step each way along X; along Y half a row for the search in both
// directions (a staggered row further is the same lattice shifted by half a
// step in X), a whole staggered row along Y alone. `reach` is the cell's
// half diagonal: no offset in it moves a position further.
struct OffsetCell {
  double cx = 0, cy = 0, reach = 0;
};
OffsetCell OffsetCellOf(const Lattice& lattice, bool both);

// The offsets within `cell` at which the count of `positions` (the lattice
// positions without an offset; only those within `cell.reach` of the circle
// matter) inside the circle of radius `rho` about the centre can change: the
// count changes only where a position crosses the circle, and a position on
// it counts as inside, so the best count of a region is the count at its
// corners. Each offset that puts a position exactly on the circle (along an
// axis) or two of them at once (anywhere in the cell) is given a hair into
// the region on each side.
std::vector<OffsetProbe> OffsetsWhereCountChanges(const std::vector<Point>& positions, double rho,
                                                  const OffsetCell& cell, OffsetFreedom freedom);

// `v` rounded to `digits` decimals, as its own double text form reads back
// (no negative zero).
double ShortDecimal(double v, int digits);

// The tube count at an offset of the whole pattern (-1 when refused).
using OffsetCount = std::function<std::int32_t(double ox, double oy)>;

struct ShortOffset {
  double ox = 0, oy = 0;
  std::int32_t count = 0;
  std::int64_t trials = 0;  // counts asked of the callback
};
// A short decimal offset in the region of `probe`, whose count is `count`:
// stepped 1, 2 or 5 units of the last decimal into the region and rounded
// to 3, then more (up to 12), decimals until the count is at least `count`;
// failing that the probe's offset in the form it reads back as, counted.
ShortOffset ShortOffsetIn(const OffsetProbe& probe, std::int32_t count, const OffsetCount& countAt);

// The smallest shell inside diameter that can hold `tubes`: `distances` are
// the centre distances of at least `tubes` lattice positions, among them
// every position a layout can hold; the `tubes`-th nearest must lie inside
// the limit circle, whose radius is at most (shell - clearance) / 2, where
// `shift` is how far an offset of the layout's own (the no-tube window's)
// can bring a position nearer and `tubeRadius` the tube's radius.
double ShellLowerBound(std::vector<double> distances, std::int32_t tubes, double shift,
                       double tubeRadius, double clearance);

}  // namespace perfo::layout
