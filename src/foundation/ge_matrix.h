// Matrix (single precision) and LMatrix (double): an offset followed by three axes. As a transform a
// matrix maps a point p to off + v1*p.x + v2*p.y + v3*p.z: the axes are the columns of its 3x3 part,
// and off is the translation. Scripts name the four vectors V0 to V3.
#pragma once

#include "foundation/ge_vector.h"

struct Matrix
{
  Vector off{0.0f, 0.0f, 0.0f};
  Vector v1{1.0f, 0.0f, 0.0f};
  Vector v2{0.0f, 1.0f, 0.0f};
  Vector v3{0.0f, 0.0f, 1.0f};

  constexpr Matrix() = default; // the identity
  constexpr Matrix(const Vector& o, const Vector& a1, const Vector& a2, const Vector& a3)
      : off(o), v1(a1), v2(a2), v3(a3)
  {}

  // The transform that applies b first and then a. The result may not be one of the operands'
  // storage only when it is distinct: the operands are read completely before it is written.
  static Matrix& Mul(Matrix& result, const Matrix& a, const Matrix& b);
  // The inverse transform, or the identity when the determinant of the 3x3 part is exactly 0.
  static Matrix& Invert(Matrix& result, const Matrix& m);

  constexpr bool operator==(const Matrix& o) const
  {
    return off == o.off && v1 == o.v1 && v2 == o.v2 && v3 == o.v3;
  }
};

struct LMatrix
{
  LVector off{0.0, 0.0, 0.0};
  LVector v1{1.0, 0.0, 0.0};
  LVector v2{0.0, 1.0, 0.0};
  LVector v3{0.0, 0.0, 1.0};

  constexpr LMatrix() = default;
  constexpr LMatrix(const LVector& o, const LVector& a1, const LVector& a2, const LVector& a3)
      : off(o), v1(a1), v2(a2), v3(a3)
  {}

  constexpr bool operator==(const LMatrix& o) const
  {
    return off == o.off && v1 == o.v1 && v2 == o.v2 && v3 == o.v3;
  }
};

static_assert(sizeof(Matrix) == 48 && sizeof(LMatrix) == 96, "matrices are stored as four plain vectors");
