#include "layout/hole_cursor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace perfo::layout {
namespace {

// A patch of a lattice of pitch 1 about the origin: rows `rowStep` apart,
// holes `step` apart in a row, every other row shifted by `shift`.
std::vector<Point> Lattice(double step, double rowStep, double shift) {
  std::vector<Point> points;
  for (int row = -4; row <= 4; ++row)
    for (int i = -4; i <= 4; ++i)
      points.push_back({i * step + (row % 2 != 0 ? shift : 0), row * rowStep});
  return points;
}

std::size_t IndexOf(const std::vector<Point>& points, double x, double y) {
  for (std::size_t i = 0; i < points.size(); ++i)
    if (std::fabs(points[i].x - x) < 1e-9 && std::fabs(points[i].y - y) < 1e-9) return i;
  ADD_FAILURE() << "no point " << x << ", " << y;
  return 0;
}

// From the hole at the origin, one step of each arrow in the patterns the
// layouts have: the next hole in a row, the next row up and down.
TEST(NearestHoleToward, OneStepInEachPattern) {
  const double s = std::sqrt(3.0) / 2, r = std::sqrt(0.5);
  struct Case {
    const char* name;
    std::vector<Point> holes;
    CursorDirection direction;
    Point to;
  };
  const Case cases[] = {
      {"square up", Lattice(1, 1, 0), CursorDirection::Up, {0, 1}},
      {"square left", Lattice(1, 1, 0), CursorDirection::Left, {-1, 0}},
      // Triangular: the next row, not the row above it straight up; of the
      // two as near, the first in the holes' order.
      {"triangular up", Lattice(1, s, 0.5), CursorDirection::Up, {-0.5, s}},
      {"triangular down", Lattice(1, s, 0.5), CursorDirection::Down, {-0.5, -s}},
      {"triangular right", Lattice(1, s, 0.5), CursorDirection::Right, {1, 0}},
      // Rotated square: Right stays in the row and Up in the column, not on
      // the diagonal as near.
      {"rotated square right", Lattice(2 * r, r, r), CursorDirection::Right, {2 * r, 0}},
      {"rotated square up", Lattice(2 * r, r, r), CursorDirection::Up, {0, 2 * r}},
      // Rotated triangular: columns a pitch apart vertically.
      {"rotated triangular up", Lattice(2 * s, 0.5, s), CursorDirection::Up, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t from = IndexOf(c.holes, 0, 0);
    const std::optional<std::size_t> to = NearestHoleToward(c.holes, from, c.direction, 0);
    ASSERT_TRUE(to);
    EXPECT_NEAR(c.holes[*to].x, c.to.x, 1e-9);
    EXPECT_NEAR(c.holes[*to].y, c.to.y, 1e-9);
  }
}

// Up and Up again in a triangular pattern zigzags about the column it began
// on, and reaches the top row; beyond it there is no hole that way.
TEST(NearestHoleToward, ARunKeepsItsColumnAndEndsAtTheEdge) {
  const double s = std::sqrt(3.0) / 2;
  const std::vector<Point> holes = Lattice(1, s, 0.5);
  std::size_t at = IndexOf(holes, 0, 0);
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    const std::optional<std::size_t> next = NearestHoleToward(holes, at, CursorDirection::Up, 0);
    ASSERT_TRUE(next);
    at = *next;
    EXPECT_NEAR(holes[at].y, step * s, 1e-9);
    EXPECT_LE(std::fabs(holes[at].x), 0.5 + 1e-9);
  }
  EXPECT_FALSE(NearestHoleToward(holes, at, CursorDirection::Up, 0));
  EXPECT_FALSE(NearestHoleToward(holes, holes.size(), CursorDirection::Up, 0));
  EXPECT_FALSE(NearestHoleToward({}, 0, CursorDirection::Up, 0));
}

// Every hole can be reached from every other by the arrows: from any hole,
// Left and Right cover its row, Up and Down every row.
TEST(NearestHoleToward, EveryHoleOfAPatchIsReached) {
  const double s = std::sqrt(3.0) / 2;
  const std::vector<Point> holes = Lattice(1, s, 0.5);
  std::vector<bool> seen(holes.size());
  std::vector<std::size_t> todo{0};
  seen[0] = true;
  while (!todo.empty()) {
    const std::size_t at = todo.back();
    todo.pop_back();
    for (CursorDirection d : {CursorDirection::Up, CursorDirection::Down, CursorDirection::Left,
                              CursorDirection::Right}) {
      const std::optional<std::size_t> next = NearestHoleToward(holes, at, d, holes[at].x);
      if (next && !seen[*next]) {
        seen[*next] = true;
        todo.push_back(*next);
      }
    }
  }
  for (std::size_t i = 0; i < holes.size(); ++i) EXPECT_TRUE(seen[i]) << i;
}

}  // namespace
}  // namespace perfo::layout
