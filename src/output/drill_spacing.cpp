// The nearest spacing of each tool's holes, for the drilling estimate and
// the checks of the drilling program: the holes taken as the stretches of
// one Y the layout file holds them in.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "output/drill_program.hpp"

namespace perfo::output {
namespace {

// Holes [begin, end) of a tool on one Y, by rising X.
struct Piece {
  std::int32_t y;
  std::size_t begin, end;
};

// The stretches of consecutive holes on one Y whose X run one way (a
// falling one is turned round in place), by Y and then X: a layout's rows
// come as a few such stretches each. The nearest of two neighbours in a
// stretch is found on the way (`nearest`, squared, lowered where closer).
// False, with `pieces` incomplete, when there are more than `limit`.
bool PiecesOf(std::vector<HolePoint>& points, std::vector<Piece>& pieces, std::size_t limit,
              std::int64_t& nearest) {
  pieces.clear();
  const std::size_t n = points.size();
  const auto neighbours = [&](std::int64_t dx) { nearest = std::min(nearest, dx * dx); };
  for (std::size_t i = 0; i < n;) {
    const std::int32_t y = points[i].y;
    const auto sameY = [&](std::size_t k) { return k < n && points[k].y == y; };
    std::size_t j = i + 1;
    for (; sameY(j) && points[j].x == points[j - 1].x; ++j) neighbours(0);
    if (sameY(j) && points[j].x > points[j - 1].x) {
      for (; sameY(j) && points[j].x >= points[j - 1].x; ++j)
        neighbours(static_cast<std::int64_t>(points[j].x) - points[j - 1].x);
    } else if (sameY(j)) {
      for (; sameY(j) && points[j].x <= points[j - 1].x; ++j)
        neighbours(static_cast<std::int64_t>(points[j - 1].x) - points[j].x);
      std::reverse(points.begin() + static_cast<std::ptrdiff_t>(i),
                   points.begin() + static_cast<std::ptrdiff_t>(j));
    }
    if (pieces.size() == limit) return false;
    pieces.push_back({y, i, j});
    i = j;
  }
  std::sort(pieces.begin(), pieces.end(), [&](const Piece& a, const Piece& b) {
    return a.y != b.y ? a.y < b.y : points[a.begin].x < points[b.begin].x;
  });
  return true;
}

// The smallest squared distance between two of `points` (reordered within
// their rows), at most `bound`. The holes are taken as stretches of one Y
// (PiecesOf), or where they come in too many, sorted into rows first. In a
// stretch only a neighbour can be nearest; of the stretches after it (on
// the same Y or above), only those nearer than the best so far, and in
// each only the holes within that distance across. A lattice costs a few
// comparisons a hole.
std::int64_t NearestSquared(std::vector<HolePoint>& points, std::int64_t bound) {
  std::vector<Piece> pieces;
  std::int64_t best = bound;
  if (!PiecesOf(points, pieces, points.size() / 8 + 16, best)) {
    std::sort(points.begin(), points.end(), [](const HolePoint& a, const HolePoint& b) {
      return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    PiecesOf(points, pieces, points.size(), best);
  }
  for (std::size_t piece = 0; piece < pieces.size() && best > 0; ++piece) {
    const Piece& here = pieces[piece];
    for (std::size_t other = piece + 1; other < pieces.size(); ++other) {
      const Piece& there = pieces[other];
      const std::int64_t dy = static_cast<std::int64_t>(there.y) - here.y;
      if (dy * dy >= best) break;
      // The reach across at the best so far; it only shrinks as that does.
      std::int64_t reachOf = best;
      std::int64_t reach =
          static_cast<std::int64_t>(std::sqrt(static_cast<double>(best - dy * dy))) + 1;
      if (points[there.end - 1].x < points[here.begin].x - reach ||
          points[there.begin].x > points[here.end - 1].x + reach)
        continue;
      // Only the holes at hand within reach of the other stretch's ends;
      // they come by rising X, so the first hole of the other stretch
      // within reach only moves on.
      const std::int32_t lastX = points[there.end - 1].x;
      const auto first = std::partition_point(
          points.begin() + static_cast<std::ptrdiff_t>(here.begin),
          points.begin() + static_cast<std::ptrdiff_t>(here.end),
          [&](const HolePoint& q) { return q.x < points[there.begin].x - reach; });
      std::size_t from = there.begin;
      for (std::size_t i = static_cast<std::size_t>(first - points.begin()); i < here.end; ++i) {
        const HolePoint& p = points[i];
        if (p.x > lastX + reach) break;
        if (best != reachOf) {
          if (dy * dy >= best) break;
          reachOf = best;
          reach = static_cast<std::int64_t>(std::sqrt(static_cast<double>(best - dy * dy))) + 1;
        }
        const std::int64_t low = p.x - reach, high = p.x + reach;
        while (from < there.end && points[from].x < low) ++from;
        for (std::size_t j = from; j < there.end && points[j].x <= high; ++j) {
          const std::int64_t dx = static_cast<std::int64_t>(points[j].x) - p.x;
          best = std::min(best, dx * dx + dy * dy);
        }
      }
    }
  }
  return best;
}

}  // namespace

void MeasureSpacing(DrillPlan& plan) {
  const double step = 1 / StepsPerUnit(plan.units);
  for (std::size_t i = 0; i < plan.tools.size(); ++i) {
    std::vector<HolePoint>& h = plan.holes[i];
    if (h.size() < 2) continue;
    const std::int64_t nearest = NearestSquared(h, std::numeric_limits<std::int64_t>::max());
    plan.tools[i].nearestSpacing = std::sqrt(static_cast<double>(nearest)) * step;
  }
  plan.spacingMeasured = true;
}

}  // namespace perfo::output
