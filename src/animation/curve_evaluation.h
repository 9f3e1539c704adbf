// The curve of a parameter track: the data of one parameter key, its automatic and effective tangents,
// the interpolation of one segment between two keys in its seven modes, the Hermite segment with its
// time solve and the ease curves that other track kinds share. All times are seconds as doubles; the
// functions work on plain key records, so that the key classes and the tests both reach them.
#pragma once

#include "foundation/ge_types.h"

// Interpolation modes of one side of a parameter key.
enum : int32
{
  CURVE_MODE_CUSTOM = 0, // the stored tangent
  CURVE_MODE_AUTO = 1,   // the tangent computed from the neighbours
  CURVE_MODE_LINEAR = 2,
  CURVE_MODE_STEP = 3,
  CURVE_MODE_EASE = 4,     // flat at this key
  CURVE_MODE_EASE_REV = 5, // steep at this key
  CURVE_MODE_NEIGHBOUR = 6 // the neighbouring key's side decides
};

// Two keys whose values differ by less than this are held flat on a clamped side.
constexpr LReal CURVE_CLAMP_RANGE = 0.1;

// The data of one parameter key, always copied as a unit. Values are in the animated parameter's
// internal unit; tangent times are offsets in seconds from the key (the left one normally negative).
struct DescKeyData
{
  Real value = 0.0f;
  Real leftValue = 0.0f;
  Real rightValue = 0.0f;
  Real leftTime = 0.0f;
  Real rightTime = 0.0f;
  Real leftWeight = 0.5f;
  Real rightWeight = 0.5f;
  int32 leftMode = CURVE_MODE_NEIGHBOUR;
  int32 rightMode = CURVE_MODE_AUTO;
  int32 locked = 0;
  int32 leftClamp = 0;
  int32 rightClamp = 0;
};

// A key with the neighbours it has in its sequence's key list (null where there is none).
struct CurveKey
{
  const DescKeyData* data = nullptr;
  LReal time = 0.0;
  const DescKeyData* previous = nullptr;
  LReal previousTime = 0.0;
  const DescKeyData* next = nullptr;
  LReal nextTime = 0.0;
};

// u raised to (1 + 10 w / ln 2): a weight of 0 gives u itself, larger weights start more slowly; u = 0
// gives 0.
Real EaseIn(LReal u, Real weight);
// 1 - EaseIn(1 - u, weight).
Real EaseOut(LReal u, Real weight);

// The curve parameter s in [0, 1] at which the Hermite time curve from tA (start slope m0) to tB (end
// slope -m1) reaches x, by 19 bisection steps.
LReal SolveHermiteTime(LReal x, LReal tA, LReal tB, LReal m0, LReal m1);
// The value at x of the segment from (tA, valueA) to (tB, valueB) with A's outgoing and B's incoming
// tangent; tangents longer than half the segment are shortened to half of it, their slope kept.
LReal HermiteSegment(LReal x, LReal tA, LReal tB, LReal valueA, LReal valueB, LReal outValue, LReal inValue,
                     LReal outTime, LReal inTime);

// The key's value with the tangents computed from its neighbours and defaults for every other field.
DescKeyData ComputeAutoTangents(const CurveKey& key);
// The tangents the curve uses at the key: automatic, stored per custom side, mirrored when locked.
DescKeyData GetEffectiveTangents(const CurveKey& key);
// The value at x between key a at tA and key b at tB (the times may be shifted from the keys' own, as
// across a loop seam).
LReal InterpolateSegment(const CurveKey& a, const CurveKey& b, LReal tA, LReal tB, LReal x);
