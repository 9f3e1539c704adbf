// The vector and matrix operations that animation, objects, views, tools and the renderer share.
#include "foundation/ge_matrix.h"

Vector& Vector::Add(Vector& result, const Vector& a, const Vector& b)
{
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
  const Matrix product(off, Transform3x3(a, b.v1), Transform3x3(a, b.v2), Transform3x3(a, b.v3));
  result = product;
  return result;
}

Matrix& Matrix::Invert(Matrix& result, const Matrix& m)
{
  const Vector& a = m.v1;
  const Vector& b = m.v2;
  const Vector& c = m.v3;
  const Real d =
    a.x * (b.y * c.z - b.z * c.y) + b.x * (c.y * a.z - c.z * a.y) + c.x * (b.z * a.y - b.y * a.z);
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
  inv.off = -Transform3x3(inv, m.off);
  result = inv;
  return result;
}
