// Conversions of reals to integers by one explicit rule, so that no conversion anywhere in the program
// is undefined: NaN gives 0, values beyond the target's range saturate at its limits, and everything
// else is truncated toward zero as a C cast would.
#pragma once

#include <cmath>
#include <limits>

#include "foundation/ge_types.h"

template <typename Int>
constexpr Int GeSaturate(LReal value)
{
  static_assert(std::numeric_limits<Int>::is_integer);
  if (value != value) return 0;
  // The limits of 64-bit types are not exact doubles: compare against powers of two, which are.
  constexpr LReal low = LReal(std::numeric_limits<Int>::min());
  constexpr LReal high =
    std::numeric_limits<Int>::is_signed ? -low : 2.0 * (LReal(std::numeric_limits<Int>::max() / 2) + 1.0);
  if (value <= low) return std::numeric_limits<Int>::min();
  if (value >= high) return std::numeric_limits<Int>::max();
  return Int(value);
}

constexpr int32 GeSaturateInt32(LReal value) { return GeSaturate<int32>(value); }
constexpr uint32 GeSaturateUInt32(LReal value) { return GeSaturate<uint32>(value); }
constexpr int64 GeSaturateInt64(LReal value) { return GeSaturate<int64>(value); }

// Rounds to the nearest integer (halves away from zero), then saturates like GeSaturate.
template <typename Int>
inline Int GeRoundSaturate(LReal value)
{
  return GeSaturate<Int>(std::round(value));
}
