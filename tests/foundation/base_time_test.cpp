/*
 * Checks the rational time value: construction moves the sign into the numerator, rounds a
 * non-integer numerator half away from zero, reduces by the common divisor and turns a zero
 * denominator or zero numerator into 0/1. SetSecond places times on a millisecond grid and then
 * reduces. Arithmetic, all six comparisons, frame numbers and quantising are checked against exact
 * fractions.
 */
#include "foundation/base_time.h"

#include <gtest/gtest.h>

namespace {

// Expected numerator and denominator, held as Real because the getters return Real; ExpectTime
// compares them exactly, so every expected value is a whole number.
struct Fraction
{
  Real n;
  Real d;
};

void ExpectTime(const BaseTime& t, Fraction expected)
{
  EXPECT_EQ(t.GetNominator(), expected.n);
  EXPECT_EQ(t.GetDenominator(), expected.d);
}

TEST(BaseTime, ConstructionNormalises)
{
  struct Case
  {
    Real n, d;
    Fraction expected;
  };
  // Worked cases: 3/-6 gives -1/2, 0.4 rounds to 0 and becomes 0/1, 2.5 rounds to 3 and -1.5 to
  // -2, and 30/25 reduces to 6/5.
  const Case cases[] = {
    {0, 0, {0, 1}},    {5, 0, {0, 1}},      {0.4f, 1, {0, 1}}, {1.5f, 1, {2, 1}},  {-1.5f, 1, {-2, 1}},
    {2.5f, 1, {3, 1}}, {3, -6, {-1, 2}},    {-4, -8, {1, 2}},  {-0.0f, 5, {0, 1}}, {6, 4, {3, 2}},
    {30, 25, {6, 5}},  {-0.0f, -3, {0, 1}}, {7, 1, {7, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << "/" << c.d);
    ExpectTime(BaseTime(c.n, c.d), c.expected);
  }
  ExpectTime(BaseTime(), {0, 1});
}

TEST(BaseTime, HugeValuesNormaliseThroughTheFloatingDivisor)
{
  // 2^31 and 2^32: beyond the integer path.
  ExpectTime(BaseTime(2147483648.0f, 4294967296.0f), {1, 2});
  // 2^32 and 3 share no factor, so the fraction keeps its large numerator.
  ExpectTime(BaseTime(4294967296.0f, 3), {4294967296.0f, 3});
}

TEST(BaseTime, SetSecondUsesAMillisecondGrid)
{
  struct Case
  {
    Real seconds;
    Fraction expected;
  };
  // Each case starts from 7/3 so that a stale value would show; 2.5 s is 2500/1000, reduced to
  // 5/2, and the first four cases fix how half-millisecond values round on each side of zero.
  const Case cases[] = {
    {0.0005f, {1, 1000}}, {0.0004f, {0, 1}}, {-0.0005f, {0, 1}}, {-0.0015f, {-1, 1000}},
    {2.5f, {5, 2}},       {0, {0, 1}},       {-3, {-3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    BaseTime t(7, 3);
    t.SetSecond(c.seconds);
    ExpectTime(t, c.expected);
  }
  EXPECT_FLOAT_EQ(BaseTime(1, 4).GetSecond(), 0.25f);
}

TEST(BaseTime, Arithmetic)
{
  ExpectTime(BaseTime::Add(BaseTime(1, 3), BaseTime(1, 6)), {1, 2});
  ExpectTime(BaseTime::Sub(BaseTime(1, 4), BaseTime(1, 2)), {-1, 4});
  // Dividing by -1/4 moves the sign to the numerator, giving -2/1; dividing by a zero time gives
  // 0/1.
  ExpectTime(BaseTime::Div(BaseTime(1, 2), BaseTime(-1, 4)), {-2, 1});
  ExpectTime(BaseTime::Mul(BaseTime(2, 3), BaseTime(3, 4)), {1, 2});
  ExpectTime(BaseTime::Sub(BaseTime(1, 3), BaseTime(1, 3)), {0, 1});
  ExpectTime(BaseTime::Div(BaseTime(1, 3), BaseTime()), {0, 1});
}

TEST(BaseTime, Comparisons)
{
  const BaseTime half(1, 2);
  // FromFields keeps 2/4 unreduced; equality still compares by value.
  const BaseTime unreduced = BaseTime::FromFields(2, 4);
  EXPECT_TRUE(BaseTime::IsEQ(half, unreduced));
  EXPECT_FALSE(BaseTime::IsNE(half, unreduced));

  struct Case
  {
    BaseTime a, b;
    bool eq, lt, gt;
  };
  const Case cases[] = {
    {BaseTime(-1, 2), BaseTime(), false, true, false},
    {BaseTime(1, 3), BaseTime(1, 2), false, true, false},
    {BaseTime(3, 2), BaseTime(4, 3), false, false, true},
    {BaseTime(5, 7), BaseTime(5, 7), true, false, false},
    {BaseTime(-1, 3), BaseTime(-1, 2), false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.GetNominator() << "/" << c.a.GetDenominator() << " vs "
                                    << c.b.GetNominator() << "/" << c.b.GetDenominator());
    EXPECT_EQ(BaseTime::IsEQ(c.a, c.b), c.eq);
    EXPECT_EQ(BaseTime::IsNE(c.a, c.b), !c.eq);
    EXPECT_EQ(BaseTime::IsLT(c.a, c.b), c.lt);
    EXPECT_EQ(BaseTime::IsLE(c.a, c.b), c.lt || c.eq);
    EXPECT_EQ(BaseTime::IsGT(c.a, c.b), c.gt);
    EXPECT_EQ(BaseTime::IsGE(c.a, c.b), c.gt || c.eq);
  }
}

TEST(BaseTime, FramesAndQuantize)
{
  BaseTime third;
  third.SetSecond(1.0f / 3.0f); // 333/1000
  // At 25 frames per second, 1/3 s is 8.33 frames and 333/1000 s is 8.325, and both give frame 8.
  EXPECT_EQ(BaseTime(1, 3).GetFrame(25), 8);
  EXPECT_EQ(third.GetFrame(25), 8);

  BaseTime t(-1, 50);
  // -1/50 s is half a frame before zero: GetFrame gives 0, but Quantize moves the time to -1/25.
  EXPECT_EQ(t.GetFrame(25), 0);
  t.Quantize(25);
  ExpectTime(t, {-1, 25});

  BaseTime exact(2, 25);
  exact.Quantize(25);
  ExpectTime(exact, {2, 25});
  // 30 s at 30 frames per second is frame 900.
  EXPECT_EQ(BaseTime(30, 1).GetFrame(30), 900);
}

} // namespace
