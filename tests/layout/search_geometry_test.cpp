// The sizing searches' geometry: the offsets at which a count can change lie
// where positions cross the limit circle, short offsets keep their count,
// and the shell bound holds the N-th nearest position.
#include "layout/search_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace perfo::layout {
namespace {

// The positions of a square lattice of pitch 1 within a radius.
std::vector<Point> SquareLattice(double radius) {
  std::vector<Point> points;
  const int n = static_cast<int>(radius) + 1;
  for (int i = -n; i <= n; ++i)
    for (int j = -n; j <= n; ++j)
      if (std::hypot(i, j) <= radius)
        points.push_back({static_cast<double>(i), static_cast<double>(j)});
  return points;
}

std::size_t Inside(const std::vector<Point>& points, double rho, double ox, double oy) {
  std::size_t n = 0;
  for (const Point& p : points) n += std::hypot(p.x + ox, p.y + oy) <= rho ? 1 : 0;
  return n;
}

TEST(OffsetsWhereCountChanges, EachPutsAPositionOnTheCircleAndNoneLeavesTheCell) {
  const double rho = 4.3;
  const std::vector<Point> points = SquareLattice(7);
  const OffsetCell cell = OffsetCellOf({1, 1, false}, true);
  struct Case {
    const char* name;
    OffsetFreedom freedom;
  };
  for (const Case& c :
       {Case{"along X", {true, false, false}}, Case{"along Y", {false, true, false}},
        Case{"anywhere", {true, true, true}}}) {
    SCOPED_TRACE(c.name);
    const std::vector<OffsetProbe> probes = OffsetsWhereCountChanges(points, rho, cell, c.freedom);
    ASSERT_FALSE(probes.empty());
    for (const OffsetProbe& p : probes) {
      EXPECT_LE(std::fabs(p.ox), cell.cx + 1e-8);
      EXPECT_LE(std::fabs(p.oy), cell.cy + 1e-8);
      if (!c.freedom.alongX) {
        EXPECT_EQ(p.ox, 0);
      }
      if (!c.freedom.alongY) {
        EXPECT_EQ(p.oy, 0);
      }
      double nearest = 1e9;
      for (const Point& q : points)
        nearest = std::fmin(nearest, std::fabs(std::hypot(q.x + p.ox, q.y + p.oy) - rho));
      EXPECT_LT(nearest, 1e-6) << p.ox << " " << p.oy;
    }
    // The best count on a fine grid of offsets is found among the probes.
    std::size_t gridBest = 0, probeBest = Inside(points, rho, 0, 0);
    for (int i = -20; i <= 20; ++i)
      for (int j = -20; j <= 20; ++j) {
        const double ox = c.freedom.alongX ? i * cell.cx / 20 : 0;
        const double oy = c.freedom.alongY ? j * cell.cy / 20 : 0;
        if (!c.freedom.both && ox != 0 && oy != 0) continue;
        gridBest = std::max(gridBest, Inside(points, rho, ox, oy));
      }
    for (const OffsetProbe& p : probes)
      probeBest = std::max(probeBest, Inside(points, rho, p.ox, p.oy));
    EXPECT_GE(probeBest, gridBest);
  }
}

TEST(ShortOffsetIn, ShortDecimalsThatKeepTheCount) {
  const double rho = 4.3;
  const std::vector<Point> points = SquareLattice(7);
  const OffsetCell cell = OffsetCellOf({1, 1, false}, false);
  int asked = 0;
  const OffsetCount count = [&](double ox, double oy) {
    ++asked;
    return static_cast<std::int32_t>(Inside(points, rho, ox, oy));
  };
  for (const OffsetProbe& p : OffsetsWhereCountChanges(points, rho, cell, {true, false, false})) {
    asked = 0;
    const std::int32_t before = count(p.ox, p.oy);
    asked = 0;
    const ShortOffset s = ShortOffsetIn(p, before, count);
    EXPECT_EQ(s.trials, asked);
    EXPECT_GE(s.count, before);
    EXPECT_EQ(s.count, count(s.ox, s.oy));
    EXPECT_EQ(ShortDecimal(s.ox, 15), s.ox);
  }
  EXPECT_EQ(ShortDecimal(-0.0004, 3), 0.0);
  EXPECT_FALSE(std::signbit(ShortDecimal(-0.0004, 3)));
  EXPECT_EQ(ShortDecimal(0.12345, 3), 0.123);
}

TEST(ShellLowerBound, HoldsTheNthNearestPosition) {
  const std::vector<Point> points = SquareLattice(10);
  std::vector<double> distances;
  for (const Point& p : points) distances.push_back(std::hypot(p.x, p.y));
  // Five positions lie within 1 of the centre: the shell holds them with
  // room for a tube of radius 0.25 and a clearance of 0.375 on diameter.
  EXPECT_NEAR(ShellLowerBound(distances, 5, 0, 0.25, 0.375), 2 * 1.25 + 0.375, 1e-6);
  EXPECT_LE(ShellLowerBound(distances, 5, 0, 0.25, 0.375), 2 * 1.25 + 0.375);
  EXPECT_NEAR(ShellLowerBound(distances, 1, 0.5, 0.25, 0), 2 * (0 - 0.5 + 0.25), 1e-6);
}

}  // namespace
}  // namespace perfo::layout
