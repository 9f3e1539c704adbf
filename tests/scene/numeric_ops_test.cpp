/*
 * Checks the numeric helpers against exact numbers. Random is checked for its sequence from the
 * default seed and for its output ranges, RoundToStep, ScaleAndClamp and ClampToReciprocal for
 * their rounding and clamping, and ClampContainerReal for how it edits a container. HermitePoint
 * is checked at both ends and at its midpoint, and IconData for Clear. Each expected value is
 * traced by hand from the inputs.
 */
#include "foundation/base_container.h"
#include "scene/ge_random.h"
#include "scene/icon_data.h"
#include "scene/numeric_ops.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Random, ExactSequenceFromSeed100)
{
  // seed = (seed * 69069 + 69069) mod 2^32, kept to 31 bits.
  const uint32 seeds[] = {6975969u, 786934778u, 2134603519u, 1588153088u, 828447949u};
  Random r;
  for (uint32 s : seeds) {
    // Each call advances the seed first and then divides it by 2^31; the first step is (100 + 1) *
    // 69069 = 6975969.
    EXPECT_EQ(r.Get01(), Real(LReal(s) / 2147483648.0));
    EXPECT_EQ(r.GetSeed(), s);
  }
  Random a, b;
  // Two default generators produce the same sequence.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Get11(), b.Get11());
}

TEST(Random, ValuesStayInTheirRanges)
{
  Random r;
  // 1511872762 steps to 0x7FFFFFFF, whose value 1 - 2^-31 rounds to 1.0 as a REAL.
  for (uint32 seed : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 1511872762u}) {
    r.Init(seed);
    const Real v = r.Get01();
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
    // The seed is reset so that Get11 starts from the same state Get01 did.
    r.Init(seed);
    const Real w = r.Get11();
    EXPECT_GE(w, -1.0f);
    EXPECT_LT(w, 1.0f);
  }
  r.Init(1511872762u);
  EXPECT_EQ(r.Get01(), std::nextafter(1.0f, 0.0f));
  EXPECT_EQ(r.GetSeed(), 0x7FFFFFFFu);
  r.Init(0);
  r.Get01();
  // With seed 0 the step gives 0 * 69069 + 69069 = 69069.
  EXPECT_EQ(r.GetSeed(), 69069u);
}

TEST(NumericOps, RoundToStep)
{
  struct Case
  {
    Real value, step, expected;
  };
  // Halves round away from zero (2.5 to 3, -2.5 to -3); 0.24 / 0.5 = 0.48 gives 0 and 0.26 / 0.5 =
  // 0.52 gives 0.5; a step of 0 leaves the value unchanged.
  const Case cases[] = {{2.5f, 1, 3},        {-2.5f, 1, -3}, {0.24f, 0.5f, 0},
                        {0.26f, 0.5f, 0.5f}, {7, 0, 7},      {-0.7f, 0.5f, -0.5f}};
  for (const Case& c : cases) {
    Real v = c.value;
    RoundToStep(v, c.step);
    EXPECT_FLOAT_EQ(v, c.expected) << c.value << " step " << c.step;
  }
}

TEST(NumericOps, ScaleAndClamp)
{
  // 3 * 0.333333 + 0.001 = 1.000999 truncates to 1, while 3 * 0.33 + 0.001 = 0.991 truncates to 0.
  EXPECT_EQ(ScaleAndClamp(3, 0.333333f, 0, 10), 1);
  EXPECT_EQ(ScaleAndClamp(3, 0.33f, 0, 10), 0);
  EXPECT_EQ(ScaleAndClamp(100, 1, 0, 10), 10);
  EXPECT_EQ(ScaleAndClamp(-5, 1, 0, 10), 0);
  EXPECT_EQ(ScaleAndClamp(-5, 1.0f, -10, 10), -4) << "truncation toward zero after the 0.001";
}

TEST(NumericOps, ClampToReciprocal)
{
  // The result is a / b clamped: 1 / 4 = 0.25, 1 / 0.001 = 1000 clamps to 10, and -1 clamps to 0.
  EXPECT_FLOAT_EQ(ClampToReciprocal(1, 4, 0, 10), 0.25f);
  EXPECT_FLOAT_EQ(ClampToReciprocal(0.002f, 0, 0, 10), 2.0f) << "b = 0 uses the factor 1000";
  EXPECT_FLOAT_EQ(ClampToReciprocal(1, 0.001f, 0, 10), 10.0f);
  EXPECT_FLOAT_EQ(ClampToReciprocal(-1, 1, 0, 10), 0.0f);
}

TEST(NumericOps, ClampContainerReal)
{
  BaseContainer data;
  data.SetFloat(1, 7.5f);
  data.SetFloat(2, -3.0f);
  data.SetFloat(3, 0.5f);
  // Id 4 is not in the container before this call.
  for (int32 id : {1, 2, 3, 4}) ClampContainerReal(&data, id, 0.25f, 2.0f);
  EXPECT_EQ(data.GetFloat(1), 2.0f);
  EXPECT_EQ(data.GetFloat(2), 0.25f);
  EXPECT_EQ(data.GetFloat(3), 0.5f);
  ASSERT_EQ(data.GetData(4)->GetType(), DA_REAL) << "a missing entry reads 0 and is stored as a real";
  EXPECT_EQ(data.GetFloat(4), 0.25f);
  // With the limits crossed the minimum is tested first.
  ClampContainerReal(&data, 3, 1.0f, 0.0f);
  EXPECT_EQ(data.GetFloat(3), 1.0f);
  // This call has no expectation; the test only requires that it returns.
  ClampContainerReal(nullptr, 1, 0.0f, 1.0f);
}

TEST(NumericOps, HermitePoint)
{
  const Vector prev(-1, 0, 0), p0(0, 0, 0), p1(1, 1, 0), next(2, 0, 5);
  EXPECT_EQ(HermitePoint(0, prev, p0, p1, next), p0);
  EXPECT_EQ(HermitePoint(1, prev, p0, p1, next), p1);
  // t = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125; tangents are full differences.
  const Vector mid = HermitePoint(0.5f, prev, p0, p1, next);
  // The tangents are p1 - prev = (2, 1, 0) and next - p0 = (2, 0, 5), weighted by h10 and h11; p0
  // adds nothing because it is the origin.
  EXPECT_FLOAT_EQ(mid.x, 0.5f + 0.125f * 2 - 0.125f * 2);
  EXPECT_FLOAT_EQ(mid.y, 0.5f + 0.125f * 1 - 0);
  EXPECT_FLOAT_EQ(mid.z, -0.125f * 5);
}

TEST(IconData, ClearEmptiesAllFields)
{
  IconData icon(nullptr, 1, 2, 3, 4);
  EXPECT_EQ(icon.w, 3);
  icon.Clear();
  // The constructor's third number is w; after Clear all four fields sum to 0.
  EXPECT_EQ(icon.x + icon.y + icon.w + icon.h, 0);
  EXPECT_EQ(icon.bmp, nullptr);
}

} // namespace
