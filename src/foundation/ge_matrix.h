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
  // The rotation of heading (about Y), pitch (about X) and bank (about Z), bank applied first:
  // RotY(h) * RotX(p) * RotZ(b), offset 0.
  static Matrix& SetRotHPB(Matrix& result, const Vector& hpb);
  // The angles of the matrix's axes (AxesToHPB of v1, v2, v3).
  static Vector GetHPB(const Matrix& m);
  // The rotation by the angle about the axis (the identity for a zero axis or angle).
  static Matrix& SetRotAxis(Matrix& result, const Vector& axis, Real angle);
  // Offset 0, axes scaled by the vector's components.
  static Matrix& SetScale(Matrix& result, const Vector& scale);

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

// The single-axis rotations, offset 0.
Matrix RotationMatrixX(Real angle);
Matrix RotationMatrixY(Real angle);
Matrix RotationMatrixZ(Real angle);
// Unit axes, offset v.
Matrix MatrixMove(const Vector& v);
// Heading in [0, 2pi), pitch in [-pi/2, pi/2], bank in [0, 2pi] of the frame with X axis x and Z axis
// z (the Y axis follows from them and is not read).
Vector AxesToHPB(const Vector& x, const Vector& y, const Vector& z);
// The heading and pitch that turn the Z axis into the direction; bank 0.
Vector VectorToHPB(const Vector& direction);
// The axis (normalised) and angle of a rotation matrix; axis (0, 1, 0) and angle 0 when it has none.
void RotationAxisOfMatrix(const Matrix& m, Vector* axis, Real* angle);
// The set of angles equivalent to a (directly or flipped) that lies nearest to the reference.
Vector MinimizeAngle(const Vector& reference, const Vector& a);
// Dot products of the axes below 0.01 (signed); MatrixIsOrthogonal also wants equal axis lengths.
bool AxesAreOrthogonal(const Matrix& m);
bool MatrixIsOrthogonal(const Matrix& m);
// Two unit vectors perpendicular to v and to each other.
void GetOrthoAxes(const Vector& v, Vector* first, Vector* second);
// The vector from the nearest point of the line (point o, direction d) to p; p - o for a zero
// direction.
Vector PointLineDistance(const Vector& o, const Vector& d, const Vector& p);
