// The curve math of parameter tracks against computations of its own: the ease curves, the time solve
// (exact roots in long double), the tangent shortening and the segment value of every mode pair.
#include <gtest/gtest.h>

#include <cmath>

#include "animation/curve_evaluation.h"

namespace {

using Long = long double;

// The exact root of the time cubic by bisection to full long double precision.
Long ExactHermiteTime(Long x, Long tA, Long tB, Long m0, Long m1)
{
  const Long a = 2 * (tA - tB) + m0 - m1, b = 3 * (tB - tA) - 2 * m0 + m1, c = m0, e = tA - x;
  Long low = 0, high = 1;
  for (int i = 0; i < 200; ++i) {
    const Long mid = (low + high) / 2;
    if (((a * mid + b) * mid + c) * mid + e > 0)
      high = mid;
    else
      low = mid;
  }
  return (low + high) / 2;
}

// The Hermite segment with tangents already within half the segment.
Long ExactHermite(Long x, Long tA, Long tB, Long vA, Long vB, Long outValue, Long inValue, Long outTime,
                  Long inTime)
{
  const Long s = ExactHermiteTime(x, tA, tB, 4 * outTime, 4 * inTime);
  const Long h00 = 2 * s * s * s - 3 * s * s + 1, h01 = 3 * s * s - 2 * s * s * s;
  const Long h10 = s * s * s - 2 * s * s + s, h11 = s * s * s - s * s;
  return h00 * vA + h01 * vB + 4 * (h10 * outValue - h11 * inValue);
}

// 19 halvings leave the parameter within 2^-20 of the root; the value moves at most by its largest
// slope times that. Every curve here changes by less than 8 per unit of the parameter.
constexpr double BISECTION_TOLERANCE = 8.0 / (1 << 20);

TEST(EaseCurves, KnownValues)
{
  EXPECT_FLOAT_EQ(EaseIn(0.5, 0.0f), 0.5f);
  EXPECT_FLOAT_EQ(EaseIn(0.0, 0.3f), 0.0f);
  EXPECT_FLOAT_EQ(EaseIn(1.0, 0.3f), 1.0f);
  EXPECT_FLOAT_EQ(EaseOut(0.25, 0.0f), 0.25f);
  // u ^ (1 + 10 w / ln 2)
  EXPECT_NEAR(EaseIn(0.5, 0.1f), std::pow(0.5, 1.0 + 1.0 / std::log(2.0)), 1e-6);
  EXPECT_NEAR(EaseOut(0.5, 0.1f), 1.0 - std::pow(0.5, 1.0 + 1.0 / std::log(2.0)), 1e-6);
}

TEST(HermiteTime, MatchesExactRootWithinBisectionResolution)
{
  struct Case
  {
    double x, tA, tB, m0, m1;
  };
  const Case cases[] = {
    {0.5, 0, 1, 1, -1},   {0.1, 0, 1, 2, -2},      {0.9, 0, 1, 0, 0},        {1.3, 1, 2, 0.4, -1.9},
    {-0.7, -1, 0, 2, -0}, {2.25, 2, 4, 0.1, -3.9}, {0.999, 0, 1, 1.5, -0.5},
  };
  for (const Case& c : cases) {
    const double s = SolveHermiteTime(c.x, c.tA, c.tB, c.m0, c.m1);
    EXPECT_NEAR(s, double(ExactHermiteTime(c.x, c.tA, c.tB, c.m0, c.m1)), 1.0 / (1 << 19)) << c.x;
  }
  EXPECT_EQ(SolveHermiteTime(0.0, 0, 1, 1, -1), 0.0);
  EXPECT_EQ(SolveHermiteTime(1.0, 0, 1, 1, -1), 1.0);
  EXPECT_EQ(SolveHermiteTime(0.5, 1, 1, 1, -1), 0.0);
  EXPECT_EQ(SolveHermiteTime(0.5, 2, 1, 1, -1), 0.0);
}

TEST(HermiteSegment, ZeroTangentTimesAreExactlyLinear)
{
  for (double x : {0.0, 0.3, 1.25, 2.0}) EXPECT_EQ(HermiteSegment(x, 0, 2, 1, 5, 7, -3, 0, 0), 1 + 4 * x / 2);
  EXPECT_EQ(HermiteSegment(-1, 0, 2, 1, 5, 1, 1, 0.5, -0.5), 1.0);
  EXPECT_EQ(HermiteSegment(3, 0, 2, 1, 5, 1, 1, 0.5, -0.5), 5.0);
}

TEST(HermiteSegment, LongTangentsAreShortenedToHalfTheSegmentKeepingTheirSlope)
{
  // On [0, 2] half the segment is 1: a tangent (3, 1.5) becomes (2, 1), (-0.5, -4) becomes (-0.125, -1).
  for (double x : {0.2, 0.7, 1.0, 1.6}) {
    EXPECT_DOUBLE_EQ(HermiteSegment(x, 0, 2, 0, 1, 3, -0.5, 1.5, -4),
                     HermiteSegment(x, 0, 2, 0, 1, 2, -0.125, 1, -1));
    EXPECT_NEAR(HermiteSegment(x, 0, 2, 0, 1, 3, -0.5, 1.5, -4),
                double(ExactHermite(x, 0, 2, 0, 1, 2, -0.125, 1, -1)), BISECTION_TOLERANCE);
  }
  // A tangent pointing the wrong way keeps its value at time 0.
  EXPECT_NEAR(HermiteSegment(0.5, 0, 2, 0, 1, 0.3, -0.2, -0.4, 0.3),
              double(ExactHermite(0.5, 0, 2, 0, 1, 0.3, -0.2, 0, 0)), BISECTION_TOLERANCE);
}

// Three keys at 0, 1 and 3 s with values 0, 2 and 1: the segment under test is the middle key to the
// last, so that the middle key's automatic tangents see both neighbours.
struct ModeCase
{
  int32 outMode; // rightMode of the first key of the segment
  int32 inMode;  // leftMode of the second
  Real weight;   // both weights of the sides under test
  bool clampOut;
  const char* name;
};

class SegmentModes : public testing::TestWithParam<ModeCase>
{};

// The expected value, computed from the rules without the library's helpers.
double Expected(const ModeCase& c, const DescKeyData& a, const DescKeyData& b, double tA, double tB, double x,
                double tPrev, double vPrev)
{
  const double u = (x - tA) / (tB - tA), d = b.value - a.value;
  const double ease = std::pow(u, 1.0 + 10.0 * c.weight / std::log(2.0));
  const double easeOut = 1.0 - std::pow(1.0 - u, 1.0 + 10.0 * c.weight / std::log(2.0));
  // Automatic tangents of a (both neighbours) and b (previous only).
  const double r = (tA - tPrev) / (tB - tPrev);
  const double S = (1 - r) * (a.value - vPrev) + r * (b.value - a.value);
  const double T = (1 - r) * (tA - tPrev) + r * (tB - tA);
  const double outValue = 0.5 * a.rightWeight * S, outTime = 0.5 * a.rightWeight * T;
  const double inValue = -0.25 * b.leftWeight * (b.value - a.value),
               inTime = -0.25 * b.leftWeight * (tB - tA);
  // A half takes the other end's tangent only where that end's right side has one.
  const bool hermiteIn = b.rightMode <= 1, hermiteOut = c.outMode <= 1;
  const double outCurve = double(ExactHermite(x, tA, tB, a.value, b.value, outValue, hermiteIn ? inValue : 0,
                                              outTime, hermiteIn ? inTime : 0));
  const double inCurve = double(ExactHermite(x, tA, tB, a.value, b.value, hermiteOut ? outValue : 0, inValue,
                                             hermiteOut ? outTime : 0, inTime));
  auto half = [&](int32 mode, bool outgoing) -> double {
    switch (mode) {
      case 3:
      case 6: return a.value;
      case 2: return a.value + d * u;
      case 4: return a.value + d * (outgoing ? ease : easeOut);
      case 5: return a.value + d * (outgoing ? easeOut : ease);
      case 0:
      case 1: return outgoing ? outCurve : inCurve;
      default: return 0;
    }
  };
  const double va = c.clampOut ? a.value : half(c.outMode, true);
  if (c.outMode == 6) return half(c.inMode, false);
  if (c.inMode == 6) return va;
  return (va + half(c.inMode, false)) / 2;
}

TEST_P(SegmentModes, MatchIndependentComputation)
{
  const ModeCase& c = GetParam();
  DescKeyData first, a, b;
  first.value = 0.0f;
  a.value = 2.0f;
  a.rightMode = c.outMode;
  a.rightWeight = c.weight;
  a.rightClamp = c.clampOut ? 1 : 0;
  b.value = c.clampOut ? 2.05f : 1.0f;
  b.leftMode = c.inMode;
  b.leftWeight = c.weight;
  const CurveKey ka{&a, 1.0, &first, 0.0, &b, 3.0};
  const CurveKey kb{&b, 3.0, &a, 1.0, nullptr, 0.0};
  for (double x : {1.0, 1.1, 1.5, 2.0, 2.7, 2.999, 3.0}) {
    const double value = InterpolateSegment(ka, kb, 1.0, 3.0, x);
    const double expected = x >= 3.0   ? b.value
                            : x <= 1.0 ? a.value
                                       : Expected(c, a, b, 1.0, 3.0, x, 0.0, 0.0);
    const bool exact = (c.outMode == 2 || c.outMode == 3 || c.outMode == 6) &&
                       (c.inMode == 2 || c.inMode == 3 || c.inMode == 6);
    EXPECT_NEAR(value, expected, exact ? 1e-12 : BISECTION_TOLERANCE) << c.name << " at " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(
  AllPairs, SegmentModes,
  testing::Values(ModeCase{1, 6, 0.5f, false, "default keys: auto out, neighbour in"},
                  ModeCase{2, 2, 0.5f, false, "linear both: linear"}, ModeCase{3, 6, 0.5f, false, "step"},
                  ModeCase{2, 6, 0.5f, false, "linear out"}, ModeCase{6, 2, 0.5f, false, "linear in"},
                  ModeCase{6, 6, 0.5f, false, "neighbour both: held"},
                  ModeCase{4, 6, 0.2f, false, "ease out of A"}, ModeCase{5, 6, 0.2f, false, "reverse ease"},
                  ModeCase{6, 4, 0.2f, false, "ease into B"}, ModeCase{4, 5, 0.1f, false, "ease mix"},
                  ModeCase{1, 2, 0.5f, false, "auto and linear averaged"},
                  ModeCase{2, 1, 0.5f, false, "linear and auto averaged"},
                  ModeCase{9, 6, 0.5f, false, "unknown mode contributes 0"},
                  ModeCase{1, 6, 0.5f, true, "clamped out: flat"}),
  [](const testing::TestParamInfo<ModeCase>& info) { return "case" + std::to_string(info.index); });

TEST(AutoTangents, NeighbourRules)
{
  DescKeyData p, k, n;
  p.value = 1.0f;
  k.value = 3.0f;
  n.value = 2.0f;
  k.leftWeight = 0.25f;
  // r = 0.25, S = 0.75 * 2 + 0.25 * -1 = 1.25, T = 0.75 * 1 + 0.25 * 3 = 1.5
  DescKeyData both = ComputeAutoTangents(CurveKey{&k, 1.0, &p, 0.0, &n, 4.0});
  EXPECT_FLOAT_EQ(both.leftValue, -0.5f * 0.25f * 1.25f);
  EXPECT_FLOAT_EQ(both.leftTime, -0.5f * 0.25f * 1.5f);
  EXPECT_FLOAT_EQ(both.rightValue, 0.5f * 0.5f * 1.25f);
  EXPECT_FLOAT_EQ(both.rightTime, 0.5f * 0.5f * 1.5f);
  EXPECT_EQ(both.leftMode, CURVE_MODE_NEIGHBOUR);
  EXPECT_FLOAT_EQ(both.leftWeight, 0.5f);
  // Locked: the left side takes the right weight.
  k.locked = 1;
  EXPECT_FLOAT_EQ(ComputeAutoTangents(CurveKey{&k, 1.0, &p, 0.0, &n, 4.0}).leftValue, -0.5f * 0.5f * 1.25f);
  k.locked = 0;
  const DescKeyData onlyPrevious = ComputeAutoTangents(CurveKey{&k, 1.0, &p, 0.0, nullptr, 0.0});
  EXPECT_FLOAT_EQ(onlyPrevious.leftValue, -0.25f * 0.25f * 2.0f);
  EXPECT_FLOAT_EQ(onlyPrevious.rightTime, 0.25f * 0.25f * 1.0f);
  const DescKeyData onlyNext = ComputeAutoTangents(CurveKey{&k, 1.0, nullptr, 0.0, &n, 4.0});
  EXPECT_FLOAT_EQ(onlyNext.leftValue, -0.25f * 0.5f * -1.0f);
  EXPECT_FLOAT_EQ(onlyNext.leftTime, -0.25f * 0.5f * 3.0f);
  const DescKeyData alone = ComputeAutoTangents(CurveKey{&k, 1.0, nullptr, 0.0, nullptr, 0.0});
  EXPECT_EQ(alone.leftValue, 0.0f);
  EXPECT_EQ(alone.rightTime, 0.0f);
}

TEST(EffectiveTangents, CustomSidesAndLock)
{
  DescKeyData p, k, n;
  n.value = 4.0f;
  k.leftMode = CURVE_MODE_CUSTOM;
  k.leftValue = -7.0f;
  k.leftTime = -0.1f;
  DescKeyData e = GetEffectiveTangents(CurveKey{&k, 1.0, &p, 0.0, &n, 2.0});
  EXPECT_EQ(e.leftValue, -7.0f);
  EXPECT_EQ(e.leftTime, -0.1f);
  EXPECT_FLOAT_EQ(e.rightValue, 0.5f * 0.5f * 2.0f); // S = 0.5 * 0 + 0.5 * 4
  k.locked = 1;
  e = GetEffectiveTangents(CurveKey{&k, 1.0, &p, 0.0, &n, 2.0});
  EXPECT_EQ(e.leftValue, -e.rightValue);
  EXPECT_EQ(e.leftTime, -e.rightTime);
  // Without an automatic side the key's own data is the start, its right clamp included.
  k.rightMode = CURVE_MODE_CUSTOM;
  k.rightValue = 0.5f;
  k.rightClamp = 1;
  e = GetEffectiveTangents(CurveKey{&k, 1.0, &p, 0.0, &n, 2.0});
  EXPECT_EQ(e.leftValue, -0.5f);
  EXPECT_EQ(e.leftClamp, 1);
  // Neither side automatic: the stored data as it is.
  DescKeyData stored;
  stored.leftMode = CURVE_MODE_LINEAR;
  stored.rightMode = CURVE_MODE_STEP;
  stored.rightValue = 3.0f;
  EXPECT_EQ(GetEffectiveTangents(CurveKey{&stored, 1.0, &p, 0.0, &n, 2.0}).rightValue, 3.0f);
}

} // namespace
