// The curve of a parameter track: tangents, segment modes, the Hermite segment and the ease curves.
#include "animation/curve_evaluation.h"

#include <cmath>

namespace {

// The number of cubic evaluations of the time solve; fixed, so that every curve costs the same.
constexpr int32 HERMITE_TIME_STEPS = 19;

// One tangent of a segment end: a value offset and a time offset.
struct Tangent
{
  LReal value = 0.0;
  LReal time = 0.0;
};

bool IsTangentMode(int32 mode) { return mode == CURVE_MODE_CUSTOM || mode == CURVE_MODE_AUTO; }

// One half of a segment: the curve as one side's mode shapes it. ease and easeReverse are the ease
// curves that side's modes 4 and 5 stand for (mirrored between the outgoing and the incoming side).
LReal HalfSegment(int32 mode, bool clamped, Real weight, LReal valueA, LReal valueB, LReal u, bool outgoing,
                  LReal hermite)
{
  if (clamped && std::fabs(valueA - valueB) < CURVE_CLAMP_RANGE) return outgoing ? valueA : valueB;
  const LReal d = valueB - valueA;
  switch (mode) {
    case CURVE_MODE_STEP:
    case CURVE_MODE_NEIGHBOUR: return valueA;
    case CURVE_MODE_LINEAR: return valueA + d * u;
    case CURVE_MODE_EASE: return valueA + d * (outgoing ? EaseIn(u, weight) : EaseOut(u, weight));
    case CURVE_MODE_EASE_REV: return valueA + d * (outgoing ? EaseOut(u, weight) : EaseIn(u, weight));
    case CURVE_MODE_CUSTOM:
    case CURVE_MODE_AUTO: return hermite;
    default: return 0.0;
  }
}

} // namespace

Real EaseIn(LReal u, Real weight)
{
  if (u <= 0.0) return 0.0f;
  // log2(1 / u) as the exponent of the base 0.5 e^(-10 w).
  return Real(std::pow(0.5 * std::exp(-10.0 * LReal(weight)), -std::log(u) * 1.4426950408889634));
}

Real EaseOut(LReal u, Real weight) { return Real(1.0 - LReal(EaseIn(1.0 - u, weight))); }

LReal SolveHermiteTime(LReal x, LReal tA, LReal tB, LReal m0, LReal m1)
{
  if (x <= tA || tB <= tA) return 0.0;
  if (x >= tB) return 1.0;
  const LReal a = 2.0 * (tA - tB) + m0 - m1;
  const LReal b = 3.0 * (tB - tA) - 2.0 * m0 + m1;
  const LReal c = m0;
  const LReal e = tA - x;
  LReal low = 0.0;
  LReal high = 1.0;
  for (int32 i = 0; i < HERMITE_TIME_STEPS; ++i) {
    const LReal mid = (low + high) * 0.5;
    const LReal f = ((a * mid + b) * mid + c) * mid + e;
    // f rises from e at s = 0: the root lies below mid once f has crossed zero there.
    if (e < 0.0 ? f > 0.0 : f < 0.0)
      high = mid;
    else
      low = mid;
  }
  return (low + high) * 0.5;
}

LReal HermiteSegment(LReal x, LReal tA, LReal tB, LReal valueA, LReal valueB, LReal outValue, LReal inValue,
                     LReal outTime, LReal inTime)
{
  if (tA == tB || x < tA) return valueA;
  if (x > tB) return valueB;
  if (outTime == 0.0 && inTime == 0.0) return valueA + (valueB - valueA) * (x - tA) / (tB - tA);
  // Tangents reaching past the middle of the segment would let the time curve fold back on itself.
  const LReal half = (tB - tA) * 0.5;
  if (outTime < 0.0) {
    outTime = 0.0;
  } else if (outTime > half) {
    outValue *= half / outTime;
    outTime = half;
  }
  if (inTime > 0.0) {
    inTime = 0.0;
  } else if (inTime < -half) {
    inValue *= -half / inTime;
    inTime = -half;
  }
  const LReal s = SolveHermiteTime(x, tA, tB, 4.0 * outTime, 4.0 * inTime);
  const LReal s2 = s * s;
  const LReal s3 = s2 * s;
  const LReal h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
  const LReal h01 = 3.0 * s2 - 2.0 * s3;
  const LReal h10 = s3 - 2.0 * s2 + s;
  const LReal h11 = s3 - s2;
  return h00 * valueA + h01 * valueB + 4.0 * (h10 * outValue - h11 * inValue);
}

DescKeyData ComputeAutoTangents(const CurveKey& key)
{
  DescKeyData result;
  const DescKeyData& k = *key.data;
  result.value = k.value;
  const LReal v = k.value;
  const LReal t = key.time;
  if (key.previous != nullptr && key.next != nullptr) {
    const LReal tp = key.previousTime;
    const LReal tn = key.nextTime;
    const LReal r = tn == tp ? 0.0 : (t - tp) / (tn - tp);
    const LReal s = (1.0 - r) * (v - key.previous->value) + r * (key.next->value - v);
    const LReal span = (1.0 - r) * (t - tp) + r * (tn - t);
    const LReal wl = k.locked != 0 ? k.rightWeight : k.leftWeight;
    const LReal wr = k.rightWeight;
    result.leftValue = Real(-0.5 * wl * s);
    result.leftTime = Real(-0.5 * wl * span);
    result.rightValue = Real(0.5 * wr * s);
    result.rightTime = Real(0.5 * wr * span);
  } else if (key.previous != nullptr) {
    const LReal w = k.locked != 0 ? k.rightWeight : k.leftWeight;
    result.leftValue = Real(-0.25 * w * (v - key.previous->value));
    result.leftTime = Real(-0.25 * w * (t - key.previousTime));
    result.rightValue = -result.leftValue;
    result.rightTime = -result.leftTime;
  } else if (key.next != nullptr) {
    const LReal w = k.rightWeight;
    result.leftValue = Real(-0.25 * w * (key.next->value - v));
    result.leftTime = Real(-0.25 * w * (key.nextTime - t));
    result.rightValue = -result.leftValue;
    result.rightTime = -result.leftTime;
  }
  return result;
}

DescKeyData GetEffectiveTangents(const CurveKey& key)
{
  const DescKeyData& k = *key.data;
  DescKeyData result =
    k.leftMode == CURVE_MODE_AUTO || k.rightMode == CURVE_MODE_AUTO ? ComputeAutoTangents(key) : k;
  if (k.leftMode == CURVE_MODE_CUSTOM) {
    result.leftValue = k.leftValue;
    result.leftTime = k.leftTime;
  }
  if (k.rightMode == CURVE_MODE_CUSTOM) {
    result.rightValue = k.rightValue;
    result.rightTime = k.rightTime;
  }
  if (k.locked != 0) {
    result.leftValue = -result.rightValue;
    result.leftTime = -result.rightTime;
    result.leftClamp = result.rightClamp;
  }
  return result;
}

LReal InterpolateSegment(const CurveKey& a, const CurveKey& b, LReal tA, LReal tB, LReal x)
{
  const DescKeyData& ka = *a.data;
  const DescKeyData& kb = *b.data;
  // Written so that times that are no number give a key's value.
  if (tA == tB || !(x > tA)) return ka.value;
  if (!(x < tB)) return kb.value;
  const LReal u = (x - tA) / (tB - tA);
  const LReal valueA = ka.value;
  const LReal valueB = kb.value;

  // B's incoming side is read through its lock.
  const bool lockedB = kb.locked != 0;
  const int32 inMode = lockedB ? kb.rightMode : kb.leftMode;
  const Real inWeight = lockedB ? kb.rightWeight : kb.leftWeight;
  const bool inClamp = (lockedB ? kb.rightClamp : kb.leftClamp) != 0;

  // The Hermite form is shared by both halves; compute it only when one of them asks for it.
  LReal hermiteA = 0.0;
  LReal hermiteB = 0.0;
  if (IsTangentMode(ka.rightMode) || IsTangentMode(inMode)) {
    const DescKeyData ea = GetEffectiveTangents(a);
    const DescKeyData eb = GetEffectiveTangents(b);
    const Tangent out = IsTangentMode(ka.rightMode) ? Tangent{ea.rightValue, ea.rightTime} : Tangent{};
    const Tangent in = IsTangentMode(kb.rightMode) ? Tangent{eb.leftValue, eb.leftTime} : Tangent{};
    if (IsTangentMode(ka.rightMode))
      hermiteA = HermiteSegment(x, tA, tB, valueA, valueB, ea.rightValue, in.value, ea.rightTime, in.time);
    if (IsTangentMode(inMode))
      hermiteB = HermiteSegment(x, tA, tB, valueA, valueB, out.value, eb.leftValue, out.time, eb.leftTime);
  }
  if (ka.rightMode == CURVE_MODE_NEIGHBOUR)
    return HalfSegment(inMode, inClamp, inWeight, valueA, valueB, u, false, hermiteB);
  const LReal outgoing =
    HalfSegment(ka.rightMode, ka.rightClamp != 0, ka.rightWeight, valueA, valueB, u, true, hermiteA);
  if (inMode == CURVE_MODE_NEIGHBOUR) return outgoing;
  return (outgoing + HalfSegment(inMode, inClamp, inWeight, valueA, valueB, u, false, hermiteB)) * 0.5;
}
