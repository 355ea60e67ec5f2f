/*
 * Pins down how a double narrows to float: nearest value, signed infinity beyond the range, NaN
 * kept.
 */
#include "design/single.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace perfo::design {
namespace {

TEST(ToSingle, RoundsToNearestAndOverflowsToInfinity) {
  EXPECT_EQ(ToSingle(0.1), 0.1f);
  EXPECT_EQ(ToSingle(1.2), 1.2f);
  EXPECT_EQ(ToSingle(-6.125), -6.125f);
  EXPECT_EQ(ToSingle(static_cast<double>(FLT_MAX)), FLT_MAX);
  EXPECT_EQ(ToSingle(0x1.fffffefp127), FLT_MAX);  // below halfway to 2^128
  // Exactly halfway between FLT_MAX and 2^128; the tie goes up, to infinity.
  EXPECT_TRUE(std::isinf(ToSingle(0x1.ffffffp127)));
  EXPECT_TRUE(std::isinf(ToSingle(1e300)));
  EXPECT_LT(ToSingle(-1e300), 0);
  EXPECT_TRUE(std::isinf(ToSingle(-1e300)));
  EXPECT_TRUE(std::isnan(ToSingle(std::nan(""))));
}

}  // namespace
}  // namespace perfo::design
