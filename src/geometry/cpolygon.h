// The polygon record of point objects: four point indices. A triangle repeats its third corner
// (c == d); nothing else marks one. Corner k is a, b, c, d for k = 0..3; edge k joins corner k and
// corner (k + 1) mod 4, so edge ids are 4 * polygon + k.
#pragma once

#include "foundation/ge_types.h"

struct CPolygon
{
  int32 a = 0;
  int32 b = 0;
  int32 c = 0;
  int32 d = 0;

  constexpr CPolygon() = default;
  constexpr CPolygon(int32 a_, int32 b_, int32 c_) : a(a_), b(b_), c(c_), d(c_) {}
  constexpr CPolygon(int32 a_, int32 b_, int32 c_, int32 d_) : a(a_), b(b_), c(c_), d(d_) {}

  constexpr bool IsTriangle() const { return c == d; }
  constexpr int32 operator[](int32 corner) const
  {
    return corner == 0 ? a : corner == 1 ? b : corner == 2 ? c : d;
  }
  friend constexpr bool operator==(const CPolygon&, const CPolygon&) = default;
};

static_assert(sizeof(CPolygon) == 16, "polygon records are four 32-bit indices");
