// The vector and matrix operations that animation, objects, views, tools and the renderer share.
#include "foundation/ge_matrix.h"

#include <cmath>

Vector& Vector::Add(Vector& result, const Vector& a, const Vector& b)
{
  // The vector is built before it is stored, so result may be a or b itself.
  result = Vector(a.x + b.x, a.y + b.y, a.z + b.z);
  return result;
}

Vector& Vector::Sub(Vector& result, const Vector& a, const Vector& b)
{
  result = Vector(a.x - b.x, a.y - b.y, a.z - b.z);
  return result;
}

Vector& Vector::Scale(Vector& result, Real s, const Vector& v)
{
  result = Vector(s * v.x, s * v.y, s * v.z);
  return result;
}

namespace {

// Only the axes, as columns, without the offset: the transform of a direction.
Vector Transform3x3(const Matrix& m, const Vector& p)
{
  return Vector(m.v1.x * p.x + m.v2.x * p.y + m.v3.x * p.z, m.v1.y * p.x + m.v2.y * p.y + m.v3.y * p.z,
                m.v1.z * p.x + m.v2.z * p.y + m.v3.z * p.z);
}

} // namespace

Vector& Vector::MulMatrix(Vector& result, const Vector& p, const Matrix& m)
{
  const Vector t = Transform3x3(m, p);
  result = Vector(m.off.x + t.x, m.off.y + t.y, m.off.z + t.z);
  return result;
}

Matrix& Matrix::Mul(Matrix& result, const Matrix& a, const Matrix& b)
{
  Vector off;
  Vector::MulMatrix(off, b.off, a);
  // This is a applied after b: b's offset moves as a point and its axes move as directions; the
  // product is complete before result is written, so result may alias a or b.
  const Matrix product(off, Transform3x3(a, b.v1), Transform3x3(a, b.v2), Transform3x3(a, b.v3));
  result = product;
  return result;
}

Matrix& Matrix::Invert(Matrix& result, const Matrix& m)
{
  const Vector& a = m.v1;
  const Vector& b = m.v2;
  const Vector& c = m.v3;
  // The determinant, as the triple product v1 · (v2 × v3).
  const Real d =
    a.x * (b.y * c.z - b.z * c.y) + b.x * (c.y * a.z - c.z * a.y) + c.x * (b.z * a.y - b.y * a.z);
  // A singular matrix answers a default-constructed Matrix.
  if (d == 0.0f) {
    result = Matrix();
    return result;
  }
  const Real r = 1.0f / d;
  // The rows of the inverse are the cross products of the columns; stored as columns again.
  Matrix inv;
  inv.v1 = Vector((b.y * c.z - b.z * c.y) * r, (c.y * a.z - c.z * a.y) * r, (a.y * b.z - a.z * b.y) * r);
  inv.v2 = Vector((b.z * c.x - b.x * c.z) * r, (c.z * a.x - c.x * a.z) * r, (a.z * b.x - a.x * b.z) * r);
  inv.v3 = Vector((b.x * c.y - b.y * c.x) * r, (c.x * a.y - c.y * a.x) * r, (a.x * b.y - a.y * b.x) * r);
  // A pure move by (1, 2, 3) with unit axes has d = 1 and an inverse offset of (-1, -2, -3).
  inv.off = -Transform3x3(inv, m.off);
  result = inv;
  return result;
}

namespace {

constexpr LReal PI_D = 3.14159265358979323846;
constexpr LReal PI2_D = 2.0 * PI_D;

LReal Dot(const Vector& a, const Vector& b) { return LReal(a.x) * b.x + LReal(a.y) * b.y + LReal(a.z) * b.z; }
LReal Length(const Vector& v) { return std::sqrt(Dot(v, v)); }
Vector Cross(const Vector& a, const Vector& b)
{
  return Vector(Real(LReal(a.y) * b.z - LReal(a.z) * b.y), Real(LReal(a.z) * b.x - LReal(a.x) * b.z),
                Real(LReal(a.x) * b.y - LReal(a.y) * b.x));
}
// A vector of length 0 stays as it is.
Vector Normalized(const Vector& v)
{
  const LReal len = Length(v);
  if (len == 0.0) return v;
  return Vector(Real(v.x / len), Real(v.y / len), Real(v.z / len));
}
// Rounding can push a cosine slightly past ±1, where acos would give NaN.
LReal ClampedAcos(LReal c)
{
  if (c >= 1.0) return 0.0;
  if (c <= -1.0) return PI_D;
  return std::acos(c);
}
LReal ClampedAsin(LReal u)
{
  if (u >= 1.0) return PI_D / 2.0;
  if (u <= -1.0) return -PI_D / 2.0;
  return std::asin(u);
}

} // namespace

Matrix& Matrix::SetRotHPB(Matrix& result, const Vector& hpb)
{
  // Angles are in radians. With all angles 0 the axes are the unit axes; heading alone turns about
  // Y, and v3 depends on heading and pitch only.
  const LReal ch = std::cos(LReal(hpb.x)), sh = std::sin(LReal(hpb.x));
  const LReal cp = std::cos(LReal(hpb.y)), sp = std::sin(LReal(hpb.y));
  const LReal cb = std::cos(LReal(hpb.z)), sb = std::sin(LReal(hpb.z));
  result.off = Vector();
  result.v1 = Vector(Real(ch * cb - sh * sp * sb), Real(-cp * sb), Real(ch * sp * sb + sh * cb));
  result.v2 = Vector(Real(ch * sb + sh * sp * cb), Real(cp * cb), Real(sh * sb - ch * sp * cb));
  result.v3 = Vector(Real(-sh * cp), Real(sp), Real(ch * cp));
  return result;
}

Vector Matrix::GetHPB(const Matrix& m) { return AxesToHPB(m.v1, m.v2, m.v3); }

Matrix& Matrix::SetScale(Matrix& result, const Vector& scale)
{
  result =
    Matrix(Vector(), Vector(scale.x, 0.0f, 0.0f), Vector(0.0f, scale.y, 0.0f), Vector(0.0f, 0.0f, scale.z));
  return result;
}

Matrix& Matrix::SetRotAxis(Matrix& result, const Vector& axis, Real angle)
{
  result = Matrix();
  if (std::fabs(axis.x) + std::fabs(axis.y) + std::fabs(axis.z) == 0.0f || angle == 0.0f) return result;
  const Vector a = Normalized(axis);
  Matrix frame;
  // The axis becomes the frame's Y axis, so turning about Y inside the frame turns about the axis.
  frame.v2 = a;
  frame.v1 = Vector(-a.y, a.x, 0.0f);
  if (Length(frame.v1) > 0.001) {
    frame.v3 = Cross(frame.v1, a);
  } else {
    // Near the Z axis the first choice is too short: axis (0, 0, 1) gives v3 = (0, 1, 0) and v1 =
    // (-1, 0, 0).
    frame.v3 = Vector(0.0f, a.z, -a.y);
    frame.v1 = Cross(a, frame.v3);
  }
  Matrix inverse, rotated;
  Matrix::Invert(inverse, frame);
  Matrix::Mul(rotated, frame, RotationMatrixY(angle));
  // This is frame · RotY · frame⁻¹; the frame's axes need not be unit length because the true
  // inverse is used.
  Matrix::Mul(result, rotated, inverse);
  result.off = Vector();
  return result;
}

Matrix RotationMatrixX(Real angle)
{
  const Real c = std::cos(angle), s = std::sin(angle);
  return Matrix(Vector(), Vector(1.0f, 0.0f, 0.0f), Vector(0.0f, c, -s), Vector(0.0f, s, c));
}

Matrix RotationMatrixY(Real angle)
{
  const Real c = std::cos(angle), s = std::sin(angle);
  return Matrix(Vector(), Vector(c, 0.0f, s), Vector(0.0f, 1.0f, 0.0f), Vector(-s, 0.0f, c));
}

Matrix RotationMatrixZ(Real angle)
{
  const Real c = std::cos(angle), s = std::sin(angle);
  return Matrix(Vector(), Vector(c, -s, 0.0f), Vector(s, c, 0.0f), Vector(0.0f, 0.0f, 1.0f));
}

Matrix MatrixMove(const Vector& v)
{
  Matrix m;
  m.off = v;
  return m;
}

Vector AxesToHPB(const Vector& x, const Vector& /*y*/, const Vector& z)
{
  // e is z's length in the XZ plane; below 0.00001 z points straight up or down, heading stays 0
  // and x's turn goes into bank.
  const LReal e = std::sqrt(LReal(z.x) * z.x + LReal(z.z) * z.z);
  const LReal xLength = Length(x);
  LReal h = 0.0, p = 0.0, b = 0.0;
  if (e < 0.00001) {
    const LReal c = xLength == 0.0 ? 0.0 : x.x / xLength;
    const LReal a = ClampedAcos(c);
    if (z.y > 0.0f) {
      p = PI_D / 2.0;
      b = x.z >= 0.0f ? a : PI2_D - a;
    } else {
      p = -PI_D / 2.0;
      b = x.z <= 0.0f ? a : PI2_D - a;
    }
    return Vector(0.0f, Real(p), Real(b));
  }
  // Heading is wrapped into [0, 2π), pitch lies in (-π/2, π/2), and bank is x's angle to the
  // heading's level X axis, taken past π when x.y is positive. Unit axes give e = 1, s = 0, h = 0,
  // c = 1, b = 0.
  const LReal s = ClampedAsin(z.x / e);
  h = z.z > 0.0f ? -s : s + PI_D;
  if (h < 0.0) h += PI2_D;
  p = std::atan(z.y / e);
  const LReal c = xLength == 0.0 ? 0.0 : (x.x * std::cos(h) + x.z * std::sin(h)) / xLength;
  const LReal a = ClampedAcos(c);
  b = x.y > 0.0f ? PI2_D - a : a;
  return Vector(Real(h), Real(p), Real(b));
}

Vector VectorToHPB(const Vector& v)
{
  const LReal e = std::sqrt(LReal(v.x) * v.x + LReal(v.z) * v.z);
  // The heading is not wrapped here, so (1, 0, 1) gives h = -π/4; bank is always 0.
  if (e < 0.00001) return Vector(0.0f, Real(v.y > 0.0f ? PI_D / 2.0 : -PI_D / 2.0), 0.0f);
  const LReal s = ClampedAsin(v.x / e);
  const LReal h = v.z > 0.0f ? -s : s + PI_D;
  return Vector(Real(h), Real(std::atan(v.y / e)), 0.0f);
}

void RotationAxisOfMatrix(const Matrix& m, Vector* axis, Real* angle)
{
  const Vector a = Normalized(m.v1), b = Normalized(m.v2), c = Normalized(m.v3);
  // Normalizing drops scale; cos = (trace - 1) / 2, so RotationMatrixZ(π/2), with trace 1, gives
  // π/2. The axis comes from the antisymmetric part.
  const LReal cosine = (LReal(a.x) + b.y + c.z - 1.0) * 0.5;
  Vector direction = Normalized(Vector(b.z - c.y, c.x - a.z, a.y - b.x));
  Real result = Real(ClampedAcos(cosine));
  if (direction == Vector()) {
    direction = Vector(0.0f, 1.0f, 0.0f);
    result = 0.0f;
  }
  if (axis != nullptr) *axis = direction;
  if (angle != nullptr) *angle = result;
}

Vector MinimizeAngle(const Vector& reference, const Vector& a)
{
  const LReal ref[3] = {reference.x, reference.y, reference.z};
  // (h, p, b) and (h + π, π - p, b + π) give the same rotation.
  LReal candidates[2][3] = {{a.x, a.y, a.z}, {a.x + PI_D, PI_D - a.y, a.z + PI_D}};
  LReal total[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) {
      const LReal d = (candidates[k][i] - ref[i]) / PI2_D;
      // Each component moves to within [-π, π) of the reference, and the smaller total change
      // wins, with a kept on a tie. For reference 0 and a = (2π + 0.1, 0, 0), a gives 0.1 and the
      // other about 9.3.
      LReal delta = (d - std::floor(d)) * PI2_D;
      if (delta >= PI_D) delta -= PI2_D;
      candidates[k][i] = ref[i] + delta;
      total[k] += std::fabs(delta);
    }
  const int pick = total[1] < total[0] ? 1 : 0;
  return Vector(Real(candidates[pick][0]), Real(candidates[pick][1]), Real(candidates[pick][2]));
}

bool AxesAreOrthogonal(const Matrix& m)
{
  return Dot(m.v1, m.v2) < 0.01 && Dot(m.v1, m.v3) < 0.01 && Dot(m.v2, m.v3) < 0.01;
}

bool MatrixIsOrthogonal(const Matrix& m)
{
  const LReal a = Length(m.v1), b = Length(m.v2), c = Length(m.v3);
  // Equal lengths within 0.01 are also required, so a uniform scale passes.
  return AxesAreOrthogonal(m) && std::fabs(a - b) < 0.01 && std::fabs(b - c) < 0.01;
}

void GetOrthoAxes(const Vector& v, Vector* first, Vector* second)
{
  const Vector w(v.y, v.z, v.x);
  // w × v is perpendicular to v; when all components of v are equal, w equals v and both answers
  // are zero.
  const Vector a = Normalized(Cross(w, v));
  if (first != nullptr) *first = a;
  if (second != nullptr) *second = Normalized(Cross(v, a));
}

Vector PointLineDistance(const Vector& o, const Vector& d, const Vector& p)
{
  const Vector op = p - o;
  const LReal dd = Dot(d, d);
  // A line without a direction is its point alone (the division would give no finite answer).
  if (dd == 0.0) return op;
  // The answer is the vector from the line's nearest point to p, and d needs no unit length. With
  // o = 0, d = (2, 0, 0) and p = (3, 4, 0): t = 1.5 and the answer is (0, 4, 0).
  const LReal t = Dot(op, d) / dd;
  return Vector(Real(p.x - (o.x + d.x * t)), Real(p.y - (o.y + d.y * t)), Real(p.z - (o.z + d.z * t)));
}
