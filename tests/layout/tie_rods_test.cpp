#include "layout/tie_rods.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "support/temp_dir.hpp"

namespace perfo::layout {
namespace {

using test::Lines;
using test::ReadFile;
using test::TempDir;

// The ordinate file of each tie-rod count: the heights of one quadrant's
// rods, ascending, from the single-precision angles (pi taken as 3.14159),
// then the outer tube limit as the end mark; nothing at all for a count
// without rods in the quadrants. Read from its start, it gives these values
// and then nothing, however often it is asked.
TEST(TieRodFile, OrdinatesThenTheOuterTubeLimit) {
  struct Case {
    std::int16_t count;
    std::vector<float> angles;  // radians
  };
  const Case cases[] = {{-1, {0.0f}},
                        {4, {0.7853975f}},
                        {6, {0.7853975f}},
                        {8, {0.39269876f, 1.1780963f}},
                        {10, {0.5235984f, 1.1780963f}},
                        {12, {0.5235984f, 1.0471967f}},
                        {0, {}},
                        {2, {}},
                        {5, {}},
                        {14, {}}};
  const double limit = 19.4375;
  const double R = limit / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TempDir dir;
    ASSERT_TRUE(WriteTieRodFile(c.count, limit).has_value());
    const std::string text = ReadFile(kTieRodFileName);
    std::vector<double> expected;
    for (float a : c.angles) expected.push_back(std::sin(static_cast<double>(a)) * R);
    if (c.count == -1) expected = {0.0};
    if (expected.empty()) {
      EXPECT_EQ(text, "");
    } else {
      const std::vector<std::string> lines = Lines(text);
      ASSERT_EQ(lines.size(), expected.size() + 1);
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // One double a line, in its print form (16 digits).
        EXPECT_EQ(lines[i].front(), ' ');
        EXPECT_EQ(lines[i].back(), ' ');
        EXPECT_NEAR(std::strtod(lines[i].c_str(), nullptr), expected[i], 1e-14);
        if (i > 0) {
          EXPECT_LT(expected[i - 1], expected[i]);
        }
      }
      EXPECT_EQ(lines.back(), " 19.4375 ");
      expected.push_back(limit);
    }
    TieRodOrdinateReader reader;
    ASSERT_TRUE(reader.Open().has_value());
    for (double e : expected) {
      sys::Result<std::optional<double>> next = reader.Next();
      ASSERT_TRUE(next.has_value());
      ASSERT_TRUE(next->has_value());
      EXPECT_NEAR(**next, e, 1e-14);
    }
    for (int i = 0; i < 2; ++i) {
      sys::Result<std::optional<double>> next = reader.Next();
      ASSERT_TRUE(next.has_value());
      EXPECT_FALSE(next->has_value());
    }
    EXPECT_TRUE(reader.Close().has_value());
  }
}

}  // namespace
}  // namespace perfo::layout
