// Small numeric operations of the whole program: rounding to a step, scaling with a clamp, clamping a
// ratio or a container's real, and the cubic interpolation of points.
#pragma once

#include "foundation/ge_types.h"
#include "foundation/ge_vector.h"

class BaseContainer;

// The value rounded to a multiple of the step, halves away from zero. A zero step leaves it unchanged.
void RoundToStep(Real& value, Real step);
// trunc(n * factor + 0.001), limited to [min, max] (min tested first).
int32 ScaleAndClamp(int32 n, Real factor, int32 min, int32 max);
// a / b limited to [min, max]; b up to 0.001 counts as 0.001 (the factor is then 1000).
Real ClampToReciprocal(Real a, Real b, Real min, Real max);
// The real under the id (0 when absent) limited to [min, max] (min tested first) and stored back as a real.
void ClampContainerReal(BaseContainer* container, int32 id, Real min, Real max);
// The cubic Hermite point between p0 (t = 0) and p1 (t = 1); the tangents are the full differences of
// the neighbours, p1 - previous and next - p0.
Vector HermitePoint(Real t, const Vector& previous, const Vector& p0, const Vector& p1, const Vector& next);
