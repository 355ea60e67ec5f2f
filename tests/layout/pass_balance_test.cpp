#include "layout/pass_balance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "layout/tube_pattern.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;
using design::PassArrangement;
using design::PassSettings;

// Every point of a staggered or square lattice (h along a row, v between
// rows) whose tube of diameter `tube` lies inside the circle of diameter
// `otl`, with a hole on the centre.
std::vector<Point> Field(double h, double v, bool staggered, double otl, double tube) {
  std::vector<Point> points;
  const int n = static_cast<int>(otl / std::min(h, v)) + 2;
  for (int j = -n; j <= n; ++j) {
    for (int k = -n; k <= n; ++k) {
      const double x = k * h + (staggered && j % 2 != 0 ? h / 2 : 0), y = j * v;
      if (std::sqrt(x * x + y * y) + tube / 2 <= otl / 2) points.push_back({x, y});
    }
  }
  return points;
}

double Unbalance(const std::vector<std::int32_t>& counts) {
  PassTable t{counts};
  return t.Unbalance();
}

DesignData Bundle(std::int16_t type, double otl) {
  DesignData d = design::ClearedDesignData();
  d.TubeOD = 0.75f;
  d.TubePitch = 0.9375;
  d.OuterTubeLimit = otl;
  d.PatternType = type;
  d.PatternStart = 2;
  return d;
}

PassSettings Passes(int n, PassArrangement a) {
  PassSettings s;
  s.Passes = static_cast<std::int16_t>(n);
  s.Arrangement = a;
  return s;
}

// The smallest unbalance over every combination of the candidate positions
// of the further lanes, found by trying them all: each lane at its rule
// position, on one of the five lattice lines around its nearest line, or
// midway between two of them.
double BruteForceBest(const PassPlan& rule, const std::vector<Point>& holes, double tube) {
  std::vector<std::vector<double>> positions;
  for (const PartitionLane& lane : rule.strips) {
    std::vector<double> at{lane.at};
    if (lane.further) {
      std::set<long long> seen;
      std::vector<double> lines;
      for (const Point& p : holes) {
        const double u = lane.axis == LaneAxis::Horizontal ? p.y : p.x;
        if (seen.insert(std::llround(u * 1e6)).second) lines.push_back(u);
      }
      double nearest = lines.front();
      for (double u : lines)
        if (std::fabs(u - lane.at) < std::fabs(nearest - lane.at)) nearest = u;
      for (int k = -4; k <= 4; ++k) at.push_back(nearest + k * lane.lineSpacing / 2);
    }
    positions.push_back(at);
  }
  double best = INFINITY;
  std::vector<std::size_t> pick(positions.size(), 0);
  std::function<void(std::size_t)> walk = [&](std::size_t i) {
    if (i == positions.size()) {
      PassPlan p = rule;
      for (std::size_t k = 0; k < pick.size(); ++k) p.strips[k].at = positions[k][pick[k]];
      for (std::size_t k = 1; k < pick.size(); ++k)
        if (!(p.strips[k].at > p.strips[k - 1].at)) return;
      const std::vector<std::int32_t> counts = PassCounts(p, holes, tube);
      if (std::accumulate(counts.begin(), counts.end(), 0) > 0)
        best = std::min(best, Unbalance(counts));
      return;
    }
    for (pick[i] = 0; pick[i] < positions[i].size(); ++pick[i]) walk(i + 1);
  };
  walk(0);
  return best;
}

TEST(BalanceLanes, FindsTheSmallestUnbalanceOfTheCandidatePositions) {
  struct Case {
    const char* name;
    std::int16_t type;
    double otl;
    int passes;
    PassArrangement arrangement;
  };
  const Case cases[] = {
      {"30 degrees, 6 quadrant", 1, 30, 6, PassArrangement::Quadrant},
      {"30 degrees, 8 quadrant", 1, 30, 8, PassArrangement::Quadrant},
      {"90 degrees, 6 quadrant", 3, 24, 6, PassArrangement::Quadrant},
      {"45 degrees, 8 quadrant", 4, 27, 8, PassArrangement::Quadrant},
      {"60 degrees, 4 ribbons", 2, 21, 4, PassArrangement::Ribbon},
      {"30 degrees, 6 ribbons", 1, 12, 6, PassArrangement::Ribbon},
      {"90 degrees, 4 ribbons", 3, 19.25, 4, PassArrangement::Ribbon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DesignData d = Bundle(c.type, c.otl);
    const Lattice l = *LatticeFor(d.PatternType, d.TubePitch);
    const std::vector<Point> holes = Field(l.h, l.v, l.staggered, c.otl, 0.75);
    const PassPlan rule = PlanPasses(d, Passes(c.passes, c.arrangement), l);
    const PassPlan balanced = BalanceLanes(rule, holes, 0.75);
    const double engine = Unbalance(PassCounts(balanced, holes, 0.75));
    EXPECT_NEAR(engine, BruteForceBest(rule, holes, 0.75), 1e-12);
    EXPECT_LE(engine, Unbalance(PassCounts(rule, holes, 0.75)) + 1e-12);
    // The lanes that stay at the centre do not move.
    for (std::size_t i = 0; i < rule.strips.size(); ++i) {
      if (!rule.strips[i].further) {
        EXPECT_EQ(balanced.strips[i].at, rule.strips[i].at);
      }
    }
  }
}

TEST(BalanceLanes, TiesKeepTheRulesPositions) {
  // Four ribbons of a square field whose rule lanes already cut equal strips:
  // no other position can do better, so none is taken.
  const DesignData d = Bundle(3, 19.25);
  const Lattice l = *LatticeFor(d.PatternType, d.TubePitch);
  const std::vector<Point> holes = Field(l.h, l.v, l.staggered, 19.25, 0.75);
  PassPlan rule = PlanPasses(d, Passes(2, PassArrangement::Ribbon), l);
  ASSERT_EQ(rule.strips.size(), 1u);
  const PassPlan balanced = BalanceLanes(rule, holes, 0.75);
  EXPECT_EQ(balanced.strips[0].at, rule.strips[0].at);
}

TEST(UnpairedHoles, HolesWithoutTheirOtherLeg) {
  const std::vector<Point> holes = {{0, 1}, {0, -1}, {1, 2}, {1, -2}, {2, 3}, {-1, -2}, {3, 0}};
  const std::vector<Point> unpaired = UnpairedHoles(holes, 0);
  std::set<std::pair<double, double>> got;
  for (const Point& p : unpaired) got.insert({p.x, p.y});
  // (2, 3) and (-1, -2) have no mirror image; (3, 0) lies on the bend plane.
  EXPECT_EQ(got, (std::set<std::pair<double, double>>{{2, 3}, {-1, -2}, {3, 0}}));
  // About another plane: y = 0.5 pairs (0, 1) with (0, 0).
  EXPECT_EQ(UnpairedHoles({{0, 1}, {0, 0}}, 0.5).size(), 0u);
}

TEST(TubesOverTolerance, BringsEveryPassWithinTheToleranceOutermostFirst) {
  struct Case {
    const char* name;
    int passes;
    PassArrangement arrangement;
    double tolerance;
    std::optional<double> bend;
  };
  const Case cases[] = {
      {"6 ribbons, 2 %", 6, PassArrangement::Ribbon, 0.02, std::nullopt},
      {"8 quadrant, 1 %", 8, PassArrangement::Quadrant, 0.01, std::nullopt},
      {"6 quadrant, none", 6, PassArrangement::Quadrant, 0, std::nullopt},
      {"4 ribbons, U-bundle, none", 4, PassArrangement::Ribbon, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DesignData d = Bundle(1, 30);
    const Lattice l = *LatticeFor(d.PatternType, d.TubePitch);
    const PassPlan plan = PlanPasses(d, Passes(c.passes, c.arrangement), l);
    std::vector<Point> holes;
    for (const Point& p : Field(l.h, l.v, l.staggered, 30, 0.75))
      if (!PlanRemoves(plan, p.x, p.y, 0.75) && (!c.bend || p.y != 0)) holes.push_back(p);
    const std::vector<Point> out = TubesOverTolerance(holes, plan, c.tolerance, c.bend);
    ASSERT_FALSE(out.empty());
    std::set<std::pair<long long, long long>> gone;
    for (const Point& p : out) gone.insert({std::llround(p.x * 1e6), std::llround(p.y * 1e6)});
    EXPECT_EQ(gone.size(), out.size());
    std::vector<Point> kept;
    for (const Point& p : holes)
      if (!gone.count({std::llround(p.x * 1e6), std::llround(p.y * 1e6)})) kept.push_back(p);
    EXPECT_LE(Unbalance(PassCounts(plan, kept, 0.75)), c.tolerance + 1e-12);
    // In each pass no kept tube lies farther out than a removed one.
    std::map<int, double> innermostGone, outermostKept;
    for (const Point& p : out) {
      const int pass = PassOf(plan, p.x, p.y);
      const double r = std::hypot(p.x, p.y);
      innermostGone[pass] = innermostGone.count(pass) ? std::min(innermostGone[pass], r) : r;
    }
    for (const Point& p : kept) {
      const int pass = PassOf(plan, p.x, p.y);
      outermostKept[pass] = std::max(outermostKept[pass], std::hypot(p.x, p.y));
    }
    for (const auto& [pass, r] : innermostGone) EXPECT_LE(outermostKept[pass], r + 1e-9) << pass;
    // The field was symmetric about both centre lines and stays so.
    for (const Point& p : kept) {
      for (const Point& q : {Point{-p.x, p.y}, Point{p.x, -p.y}})
        EXPECT_FALSE(gone.count({std::llround(q.x * 1e6), std::llround(q.y * 1e6)}))
            << p.x << ", " << p.y;
    }
  }
}

}  // namespace
}  // namespace perfo::layout
