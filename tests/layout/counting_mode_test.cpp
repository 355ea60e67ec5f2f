// The counting mode against a brute-force count of its own (lattice
// positions of the exact geometry inside the limit circle, no tie rods, no
// lanes), against Calculate Pattern, and against the published circle
// numbers of the square and hexagonal lattices.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layout/tube_pattern.hpp"
#include "support/temp_dir.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;

// The lattice of a pattern type in exact geometry: two basis vectors with
// neighbours at the pitch (30 degrees: rows along X; 60: rows along Y; 90:
// square; 45: the square turned), and the shift of "first tube off the
// centre lines": half a step along the centre row (and half a row for the
// square).
struct Exact {
  double ax, ay, bx, by, sx, sy;
};
Exact ExactLattice(int type, double p) {
  const double s3 = std::sqrt(3.0), s2 = std::sqrt(2.0);
  switch (type) {
    case 1:
      return {p, 0, p / 2, p * s3 / 2, p / 2, 0};
    case 2:
      return {0, p, p * s3 / 2, p / 2, p * s3 / 2, 0};
    case 3:
      return {p, 0, 0, p, p / 2, p / 2};
    default:
      return {p / s2, p / s2, -p / s2, p / s2, p / s2, 0};
  }
}

// Positions whose centre lies within `radius` of the tubesheet centre. A
// position within 1e-7 in. of the circle would make the count depend on
// rounding: the design is then unfit for this comparison.
int BruteForce(int type, bool off, double p, double radius, double ox, double oy, bool* ambiguous) {
  const Exact l = ExactLattice(type, p);
  const int m = static_cast<int>(std::ceil(2 * radius / p)) + 3;
  int n = 0;
  for (int i = -m; i <= m; ++i) {
    for (int j = -m; j <= m; ++j) {
      const double x = i * l.ax + j * l.bx + (off ? l.sx : 0) + ox;
      const double y = i * l.ay + j * l.by + (off ? l.sy : 0) + oy;
      const double dist = std::sqrt(x * x + y * y);
      if (std::fabs(dist - radius) < 1e-7) *ambiguous = true;
      if (dist <= radius) ++n;
    }
  }
  return n;
}

DesignData Plain(double shell, float tube, double pitch, int type, int start) {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = shell + 6;
  d.ShellID = shell;
  d.TubeOD = tube;
  d.TubePitch = pitch;
  d.PatternType = static_cast<std::int16_t>(type);
  d.PatternStart = static_cast<std::int16_t>(start);
  d.TieRodCount = 2;  // a count with no tie-rod places: no tie rods
  d.TieRodDia = 0.375f;
  return d;
}

TEST(CountPattern, AgreesWithBruteForceAndCalculatePattern) {
  struct Offset {
    double x, y;
  };
  int compared = 0;
  for (double shell : {10.0, 17.5, 24.0, 31.25}) {
    for (float tube : {0.75f, 1.0f}) {
      for (double factor : {1.25, 1.375}) {
        for (int type = 1; type <= 4; ++type) {
          for (int start = 2; start <= 3; ++start) {
            for (Offset o : {Offset{0, 0}, Offset{0.1, 0.23}, Offset{-0.31, 0.17}}) {
              DesignData d = Plain(shell, tube, factor * tube, type, start);
              if (o.x != 0 || o.y != 0) {
                d.OffsetMethod = 2;
                d.OffsetX = o.x;
                d.OffsetY = o.y;
              }
              const std::string name = std::to_string(shell) + " " + std::to_string(tube) + " x" +
                                       std::to_string(factor) + " type " + std::to_string(type) +
                                       " start " + std::to_string(start) + " offset " +
                                       std::to_string(o.x);
              SCOPED_TRACE(name);
              FixedAnswer no(false);
              DesignData filled = d;
              ApplyTemaDefaults(filled, no);
              const double radius = filled.OuterTubeLimit / 2 - static_cast<double>(tube) / 2;
              bool ambiguous = false;
              const int brute =
                  BruteForce(type, start == 3, filled.TubePitch, radius, o.x, o.y, &ambiguous);
              const std::int32_t counted = CountTubes({d, std::nullopt}, no);
              // Calculate Pattern (which writes its file safely, slower) on
              // the designs without an offset.
              if (o.x == 0) {
                test::TempDir dir;
                design::Design calculated{d, std::nullopt};
                NoProgress progress;
                const PatternResult r = CalculatePattern(calculated, no, progress);
                ASSERT_EQ(r.outcome, PatternOutcome::Done);
                EXPECT_EQ(counted, r.tubeCount);
              }
              if (ambiguous) continue;
              ++compared;
              EXPECT_EQ(counted, brute);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 300);
}

// Circle numbers: lattice points within n pitches of a lattice point, for
// the square lattice (Gauss's circle problem: 1, 5, 13, 29, 49, 81, ...,
// 317 at 10, 1257 at 20) and the hexagonal lattice (1, 7, 19, 37, 61, 91,
// 127, 187). The limit circle lies a hundredth of a pitch outside n
// pitches, where no lattice point is.
TEST(CountPattern, PublishedCircleNumbersOfTheLattices) {
  struct Published {
    int n;
    int square;
    int hexagonal;
  };
  const Published figures[] = {{1, 5, 7},     {2, 13, 19},   {3, 29, 37},
                               {4, 49, 61},   {5, 81, 91},   {6, 113, 127},
                               {7, 149, 187}, {10, 317, -1}, {20, 1257, -1}};
  for (const Published& f : figures) {
    for (int type = 1; type <= 4; ++type) {
      const int expected = type <= 2 ? f.hexagonal : f.square;
      if (expected < 0) continue;
      SCOPED_TRACE("n " + std::to_string(f.n) + " type " + std::to_string(type));
      DesignData d = Plain(2.0 * f.n + 4, 0.5f, 1, type, 2);
      d.OuterTubeLimit = 2 * (f.n + 0.01) + 0.5;
      FixedAnswer no(false);
      EXPECT_EQ(CountTubes({d, std::nullopt}, no), expected);
      bool ambiguous = false;
      EXPECT_EQ(BruteForce(type, false, 1, f.n + 0.01, 0, 0, &ambiguous), expected);
      EXPECT_FALSE(ambiguous);
    }
  }
}

}  // namespace
}  // namespace perfo::layout
