/*
 * Stateless scalar helpers: rounding to a step, scaling with a clamp, clamping a ratio or a stored
 * real, and a cubic Hermite point.
 */
#include "scene/numeric_ops.h"

#include <cmath>

#include "foundation/base_container.h"
#include "foundation/ge_convert.h"

void RoundToStep(Real& value, Real step)
{
  // Example: value -0.75, step 0.5 gives reciprocal 2, then -1.5 - 0.5 = -2, trunc -2, result
  // -1.0; value 0.74 gives 1.98, trunc 1, result 0.5.
  if (step == 0.0f) return;
  const Real reciprocal = 1.0f / step;
  const Real scaled =
    value >= 0.0f ? std::trunc(value * reciprocal + 0.5f) : std::trunc(value * reciprocal - 0.5f);
  value = step * scaled;
}

int32 ScaleAndClamp(int32 n, Real factor, int32 min, int32 max)
{
  // The product is formed in double; the 0.001 lifts float error, e.g. n 10 with factor 0.7f is
  // 6.99999988, which plus 0.001 truncates to 7.
  const int32 r = GeSaturateInt32(LReal(n) * LReal(factor) + 0.001);
  if (r < min) return min;
  if (r > max) return max;
  return r;
}

Real ClampToReciprocal(Real a, Real b, Real min, Real max)
{
  const Real e = b > 0.001f ? 1.0f / b : 1000.0f;
  const Real v = a * e;
  if (v < min) return min;
  if (v > max) return max;
  return v;
}

void ClampContainerReal(BaseContainer* container, int32 id, Real min, Real max)
{
  if (container == nullptr) return;
  Real value = container->GetFloat(id, 0.0f);
  if (value < min)
    value = min;
  else if (value > max)
    value = max;
  container->SetFloat(id, value);
}

Vector HermitePoint(Real t, const Vector& previous, const Vector& p0, const Vector& p1, const Vector& next)
{
  const Real t2 = t * t;
  const Real t3 = t2 * t;
  const Real h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
  const Real h01 = 3.0f * t2 - 2.0f * t3;
  const Real h10 = t3 - 2.0f * t2 + t;
  const Real h11 = t3 - t2;
  return h00 * p0 + h01 * p1 + h10 * (p1 - previous) + h11 * (next - p0);
}
