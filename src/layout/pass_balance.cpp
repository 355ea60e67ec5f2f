#include "layout/pass_balance.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace perfo::layout {
namespace {

// Positions compared on a grid of a millionth of an inch (lattice lines,
// mirror images).
long long Key(double v) { return std::llround(v * 1e6); }

// Unbalances closer than this are the same.
constexpr double kSameUnbalance = 1e-12;

double Across(LaneAxis axis, const Point& p) { return axis == LaneAxis::Horizontal ? p.y : p.x; }

// Whether a hole lies in the first half of a plan's split (PassOf's rule).
bool FirstHalf(const PartitionLane& split, const Point& p) {
  return split.axis == LaneAxis::Horizontal ? p.y > split.at : p.x < split.at;
}

// The lattice lines across the parallel lanes, ascending, with the holes of
// each half on them (one half without a split).
struct Lines {
  std::vector<double> at;
  std::vector<std::int32_t> holes[2];
  // prefix[h][j]: the holes of half h on lines 0 to j - 1.
  std::vector<std::int64_t> prefix[2];
};

Lines LinesOf(const PassPlan& plan, const std::vector<Point>& holes, double tube, LaneAxis axis) {
  std::map<long long, std::pair<double, std::array<std::int32_t, 2>>> byKey;
  for (const Point& p : holes) {
    if (plan.split && LaneRemoves(*plan.split, Across(plan.split->axis, p), tube)) continue;
    const double u = Across(axis, p);
    auto& line = byKey.try_emplace(Key(u), u, std::array<std::int32_t, 2>{0, 0}).first->second;
    ++line.second[plan.split && !FirstHalf(*plan.split, p) ? 1 : 0];
  }
  Lines lines;
  for (int h = 0; h < 2; ++h) lines.prefix[h].push_back(0);
  for (const auto& [key, line] : byKey) {
    lines.at.push_back(line.first);
    for (int h = 0; h < 2; ++h) {
      lines.holes[h].push_back(line.second[static_cast<std::size_t>(h)]);
      lines.prefix[h].push_back(lines.prefix[h].back() + line.second[static_cast<std::size_t>(h)]);
    }
  }
  return lines;
}

// One position a lane may take, and the lines it then takes out: lo to hi
// - 1 (lo == hi when none, at the first line beyond the lane).
struct Candidate {
  double at = 0;
  std::size_t lo = 0, hi = 0;
};

Candidate Place(PartitionLane lane, double at, const Lines& lines, double tube) {
  lane.at = at;
  Candidate c;
  c.at = at;
  bool any = false;
  for (std::size_t j = 0; j < lines.at.size(); ++j) {
    if (!LaneRemoves(lane, lines.at[j], tube)) continue;
    if (!any) c.lo = j;
    c.hi = j + 1;
    any = true;
  }
  if (!any) {
    c.lo = c.hi = static_cast<std::size_t>(std::upper_bound(lines.at.begin(), lines.at.end(), at) -
                                           lines.at.begin());
  }
  return c;
}

// The positions a lane may take: the rule's first, then the lattice lines
// within two lines either side of the nearest one, and the midpoints.
std::vector<Candidate> CandidatesOf(const PartitionLane& lane, const Lines& lines, double tube) {
  std::vector<Candidate> out{Place(lane, lane.at, lines, tube)};
  const double s = lane.lineSpacing;
  if (!lane.further || lines.at.empty() || !(s > 0)) return out;
  const auto nearest = std::min_element(lines.at.begin(), lines.at.end(), [&](double a, double b) {
    return std::fabs(a - lane.at) < std::fabs(b - lane.at);
  });
  const double q = *nearest;
  for (int half = -4; half <= 4; ++half) {
    const double at = q + half * s / 2;
    if (Key(at) == Key(lane.at)) continue;
    out.push_back(Place(lane, at, lines, tube));
  }
  return out;
}

struct Search {
  const Lines& lines;
  const std::vector<std::vector<Candidate>>& candidates;
  int halves = 1;
  double meanAtMost = 0;  // the mean pass with no line taken out
  int passes = 1;

  std::vector<std::size_t> choice, best;
  double bestUnbalance = std::numeric_limits<double>::infinity();
  std::int64_t bestTotal = -1;
  bool bestIsRule = false;

  std::int64_t Strip(int h, std::size_t from, std::size_t to) const {
    const auto& p = lines.prefix[h];
    return to > from ? p[to] - p[from] : 0;
  }

  void Leaf(std::int64_t low, std::int64_t high, std::int64_t total) {
    if (total <= 0) return;
    const double mean = static_cast<double>(total) / passes;
    const double unbalance = static_cast<double>(high - low) / mean;
    const bool isRule =
        std::all_of(choice.begin(), choice.end(), [](std::size_t c) { return c == 0; });
    const bool better = unbalance < bestUnbalance - kSameUnbalance ||
                        (unbalance <= bestUnbalance + kSameUnbalance && !bestIsRule &&
                         (isRule || total > bestTotal));
    if (!better) return;
    bestUnbalance = unbalance;
    bestTotal = total;
    bestIsRule = isRule;
    best = choice;
  }

  // Lanes i and beyond, the lines before `from` decided, the strips so far
  // between `low` and `high` tubes.
  void Walk(std::size_t i, std::size_t from, double previousAt, std::int64_t low, std::int64_t high,
            std::int64_t total) {
    const bool last = i == candidates.size();
    const std::size_t count = last ? 1 : candidates[i].size();
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t to = last ? lines.at.size() : candidates[i][k].lo;
      if (!last && i > 0 && !(candidates[i][k].at > previousAt)) continue;
      std::int64_t lo = low, hi = high, sum = total;
      for (int h = 0; h < halves; ++h) {
        const std::int64_t n = Strip(h, from, to);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
        sum += n;
      }
      if (last) {
        Leaf(lo, hi, sum);
        return;
      }
      // The unbalance can only grow from here: (max - min) over a mean no
      // larger than with every line kept.
      if (static_cast<double>(hi - lo) / meanAtMost > bestUnbalance + kSameUnbalance) continue;
      choice[i] = k;
      Walk(i + 1, std::max(from, candidates[i][k].hi), candidates[i][k].at, lo, hi, sum);
    }
  }
};

}  // namespace

PassPlan BalanceLanes(const PassPlan& plan, const std::vector<Point>& holes, double tube) {
  if (std::none_of(plan.strips.begin(), plan.strips.end(),
                   [](const PartitionLane& l) { return l.further; }))
    return plan;
  const LaneAxis axis = plan.strips.front().axis;
  const Lines lines = LinesOf(plan, holes, tube, axis);
  if (lines.at.empty()) return plan;
  std::vector<std::vector<Candidate>> candidates;
  for (const PartitionLane& lane : plan.strips)
    candidates.push_back(CandidatesOf(lane, lines, tube));

  Search search{lines, candidates, 1, 0, 1, {}, {}};
  search.halves = plan.split ? 2 : 1;
  search.passes = plan.passes;
  const std::int64_t all = lines.prefix[0].back() + lines.prefix[1].back();
  if (all <= 0) return plan;
  search.meanAtMost = static_cast<double>(all) / plan.passes;
  search.choice.assign(candidates.size(), 0);
  search.Walk(0, 0, -std::numeric_limits<double>::infinity(),
              std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
              0);
  PassPlan balanced = plan;
  if (search.best.empty()) return balanced;
  for (std::size_t i = 0; i < balanced.strips.size(); ++i)
    balanced.strips[i].at = candidates[i][search.best[i]].at;
  return balanced;
}

std::vector<std::int32_t> PassCounts(const PassPlan& plan, const std::vector<Point>& holes,
                                     double tube) {
  std::vector<std::int32_t> counts(static_cast<std::size_t>(std::max<std::int16_t>(plan.passes, 1)),
                                   0);
  for (const Point& p : holes) {
    if (PlanRemoves(plan, p.x, p.y, tube)) continue;
    ++counts[static_cast<std::size_t>(PassOf(plan, p.x, p.y) - 1)];
  }
  return counts;
}

std::vector<Point> UnpairedHoles(const std::vector<Point>& holes, double plane) {
  std::set<std::pair<long long, long long>> at;
  for (const Point& p : holes) at.insert({Key(p.x), Key(p.y - plane)});
  std::vector<Point> unpaired;
  for (const Point& p : holes) {
    const long long up = Key(p.y - plane);
    // A hole on the bend plane would be both legs of one tube.
    if (up == 0 || !at.count({Key(p.x), -up})) unpaired.push_back(p);
  }
  return unpaired;
}

std::vector<Point> TubesOverTolerance(const std::vector<Point>& holes, const PassPlan& plan,
                                      double tolerance, std::optional<double> bendPlane) {
  const std::size_t passes = static_cast<std::size_t>(std::max<std::int16_t>(plan.passes, 1));
  std::map<std::pair<long long, long long>, std::size_t> index;
  for (std::size_t i = 0; i < holes.size(); ++i)
    index.emplace(std::pair{Key(holes[i].x), Key(holes[i].y)}, i);
  const double plane = bendPlane.value_or(0);
  auto mirrorX = [](const Point& p) { return Point{-p.x, p.y}; };
  auto mirrorY = [&](const Point& p) { return Point{p.x, 2 * plane - p.y}; };
  auto symmetric = [&](const std::function<Point(const Point&)>& image) {
    return std::all_of(holes.begin(), holes.end(), [&](const Point& p) {
      const Point q = image(p);
      return index.count({Key(q.x), Key(q.y)}) > 0;
    });
  };
  const bool aboutX = symmetric(mirrorX);
  const bool aboutY = bendPlane.has_value() || symmetric(mirrorY);

  std::vector<std::int32_t> counts(passes, 0);
  std::vector<std::size_t> passOf(holes.size());
  std::vector<std::vector<std::size_t>> members(passes);
  for (std::size_t i = 0; i < holes.size(); ++i) {
    passOf[i] = static_cast<std::size_t>(PassOf(plan, holes[i].x, holes[i].y) - 1);
    ++counts[passOf[i]];
    members[passOf[i]].push_back(i);
  }
  // Outermost first; among equals the highest, then the leftmost.
  for (auto& m : members) {
    std::sort(m.begin(), m.end(), [&](std::size_t a, std::size_t b) {
      const Point& p = holes[a];
      const Point& q = holes[b];
      const double dp = p.x * p.x + p.y * p.y, dq = q.x * q.x + q.y * q.y;
      if (dp != dq) return dp > dq;
      if (p.y != q.y) return p.y > q.y;
      return p.x < q.x;
    });
  }
  std::vector<std::size_t> next(passes, 0);
  std::vector<bool> gone(holes.size(), false);
  std::vector<Point> out;
  for (;;) {
    std::int64_t total = 0;
    for (std::int32_t n : counts) total += n;
    if (total <= 0) break;
    const auto [lo, hi] = std::minmax_element(counts.begin(), counts.end());
    const double mean = static_cast<double>(total) / static_cast<double>(passes);
    if (static_cast<double>(*hi - *lo) / mean <= tolerance + kSameUnbalance) break;
    const std::size_t largest = static_cast<std::size_t>(hi - counts.begin());
    std::size_t& cursor = next[largest];
    while (cursor < members[largest].size() && gone[members[largest][cursor]]) ++cursor;
    if (cursor == members[largest].size()) break;
    const Point t = holes[members[largest][cursor]];
    std::vector<Point> orbit{t};
    if (aboutX) orbit.push_back(mirrorX(t));
    if (aboutY) orbit.push_back(mirrorY(t));
    if (aboutX && aboutY) orbit.push_back(mirrorY(mirrorX(t)));
    for (const Point& p : orbit) {
      const auto found = index.find({Key(p.x), Key(p.y)});
      if (found == index.end() || gone[found->second]) continue;
      gone[found->second] = true;
      --counts[passOf[found->second]];
      out.push_back(holes[found->second]);
    }
  }
  return out;
}

}  // namespace perfo::layout
