#include "layout/hole_cursor.hpp"

#include <cmath>

namespace perfo::layout {
namespace {

// Distances closer than this are the same: layout coordinates carry a few
// decimals of an inch.
constexpr double kSame = 1e-4;

}  // namespace

std::optional<std::size_t> NearestHoleToward(const std::vector<Point>& holes, std::size_t from,
                                             CursorDirection direction, double column) {
  if (from >= holes.size()) return std::nullopt;
  const Point start = holes[from];
  const bool vertical = direction == CursorDirection::Up || direction == CursorDirection::Down;
  const double sign =
      direction == CursorDirection::Up || direction == CursorDirection::Right ? 1.0 : -1.0;
  struct Best {
    std::size_t index;
    double score, across, off;
  };
  std::optional<Best> best;
  for (std::size_t i = 0; i < holes.size(); ++i) {
    const Point& p = holes[i];
    const double along = sign * (vertical ? p.y - start.y : p.x - start.x);
    const double across = std::fabs(vertical ? p.x - start.x : p.y - start.y);
    if (!(along > kSame) || across > along + kSame) continue;
    const Best candidate{i, along + across, across, std::fabs((vertical ? p.x : p.y) - column)};
    const auto better = [&](const Best& a, const Best& b) {
      if (std::fabs(a.score - b.score) > kSame) return a.score < b.score;
      if (std::fabs(a.across - b.across) > kSame) return a.across < b.across;
      if (std::fabs(a.off - b.off) > kSame) return a.off < b.off;
      return false;  // the first found stays
    };
    if (!best || better(candidate, *best)) best = candidate;
  }
  if (!best) return std::nullopt;
  return best->index;
}

}  // namespace perfo::layout
