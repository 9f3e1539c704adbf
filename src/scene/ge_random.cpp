// The generator's step and its two value forms. The multiply runs in unsigned 32-bit arithmetic, where
// wrapping is defined. The value is formed exactly in double and rounded once to a REAL; since that
// rounding can reach 1.0 for the largest seeds, the result is kept below the end of its range.
#include "scene/ge_random.h"

#include <cmath>

namespace {

constexpr LReal TWO_POW_MINUS_31 = 1.0 / 2147483648.0;
const Real BELOW_ONE = std::nextafter(1.0f, 0.0f);

} // namespace

uint32 Random::Next()
{
  seed_ = (seed_ * 69069u + 69069u) & 0x7FFFFFFFu;
  return seed_;
}

Real Random::Get01()
{
  const Real value = Real(LReal(Next()) * TWO_POW_MINUS_31);
  return value < 1.0f ? value : BELOW_ONE;
}

Real Random::Get11()
{
  const Real value = Real(2.0 * LReal(Next()) * TWO_POW_MINUS_31 - 1.0);
  return value < 1.0f ? value : BELOW_ONE;
}
