// Vector (three 32-bit reals) and LVector (three doubles): the points, directions and colours of the
// whole program. Operations are computed in single precision on the stored values for Vector.
#pragma once

#include "foundation/ge_types.h"

struct Matrix;

struct Vector
{
  Real x = 0.0f;
  Real y = 0.0f;
  Real z = 0.0f;

  constexpr Vector() = default;
  constexpr Vector(Real xv, Real yv, Real zv) : x(xv), y(yv), z(zv) {}

  // The free operations write into the caller's destination and return it.
  static Vector& Add(Vector& result, const Vector& a, const Vector& b);
  static Vector& Sub(Vector& result, const Vector& a, const Vector& b);
  static Vector& Scale(Vector& result, Real s, const Vector& v);
  // The point p transformed by m: m.off + m.v1*p.x + m.v2*p.y + m.v3*p.z.
  static Vector& MulMatrix(Vector& result, const Vector& p, const Matrix& m);

  constexpr Vector operator+(const Vector& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector operator-(const Vector& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector operator-() const { return {-x, -y, -z}; }
  constexpr Vector operator*(Real s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vector& o) const { return x == o.x && y == o.y && z == o.z; }
};

constexpr Vector operator*(Real s, const Vector& v) { return {s * v.x, s * v.y, s * v.z}; }

struct LVector
{
  LReal x = 0.0;
  LReal y = 0.0;
  LReal z = 0.0;

  constexpr LVector() = default;
  constexpr LVector(LReal xv, LReal yv, LReal zv) : x(xv), y(yv), z(zv) {}
  constexpr explicit LVector(const Vector& v) : x(v.x), y(v.y), z(v.z) {}

  constexpr LVector operator+(const LVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr LVector operator-(const LVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr LVector operator*(LReal s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const LVector& o) const { return x == o.x && y == o.y && z == o.z; }
};

static_assert(sizeof(Vector) == 12 && sizeof(LVector) == 24, "vectors are stored as three plain reals");
