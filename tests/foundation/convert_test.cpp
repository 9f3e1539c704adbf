/*
 * Checks the saturating real-to-integer conversions: fractions truncate toward zero, NaN gives 0,
 * values past the target range clamp to its nearest limit, and the unsigned form clamps negatives
 * to 0.
 */
#include <gtest/gtest.h>

#include <limits>

#include "foundation/ge_convert.h"

TEST(Convert, SaturatesByExplicitRule)
{
  const LReal nan = std::numeric_limits<LReal>::quiet_NaN();
  const LReal inf = std::numeric_limits<LReal>::infinity();
  struct Case
  {
    LReal value;
    int32 i32;
    uint32 u32;
  };
  const Case cases[] = {
    {0.0, 0, 0u},
    {1.9, 1, 1u},
    {-1.9, -1, 0u},
    {nan, 0, 0u},
    {inf, 2147483647, 4294967295u},
    {-inf, -2147483647 - 1, 0u},
    {2147483648.0, 2147483647, 2147483648u},
    {-2147483649.0, -2147483647 - 1, 0u},
    {4294967296.0, 2147483647, 4294967295u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GeSaturateInt32(c.value), c.i32) << c.value;
    EXPECT_EQ(GeSaturateUInt32(c.value), c.u32) << c.value;
  }
  EXPECT_EQ(GeSaturateInt64(1e30), std::numeric_limits<int64>::max());
  EXPECT_EQ(GeSaturateInt64(-1e30), std::numeric_limits<int64>::min());
  // GeRoundSaturate rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  EXPECT_EQ(GeRoundSaturate<int32>(2.5), 3);
  EXPECT_EQ(GeRoundSaturate<int32>(-2.5), -3);
}
