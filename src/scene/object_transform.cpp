// The placement of objects: local and global matrices built from position, scale and rotation, matrices
// taken apart again, and the tolerances below which a change is no change.
#include <cmath>

#include "scene/base_object.h"

namespace {

bool Differs(const Vector& a, const Vector& b, Real tolerance)
{
  return std::fabs(a.x - b.x) >= tolerance || std::fabs(a.y - b.y) >= tolerance ||
         std::fabs(a.z - b.z) >= tolerance;
}

LReal Length(const Vector& v) { return std::sqrt(LReal(v.x) * v.x + LReal(v.y) * v.y + LReal(v.z) * v.z); }

Vector Unit(const Vector& v)
{
  const LReal length = Length(v);
  return length == 0.0 ? v : Vector(Real(v.x / length), Real(v.y / length), Real(v.z / length));
}

} // namespace

void BaseObject::SetPosition(const Vector& v)
{
  if (IsProtected() || !Differs(v, position_, PLACEMENT_EPSILON)) return;
  position_ = v;
  SetDirty(DIRTY_MATRIX);
}

void BaseObject::SetScale(const Vector& v)
{
  if (IsProtected() || !Differs(v, scale_, PLACEMENT_EPSILON)) return;
  scale_ = v;
  SetDirty(DIRTY_MATRIX);
}

void BaseObject::SetRotation(const Vector& v)
{
  if (IsProtected() || !Differs(v, rotation_, ROTATION_EPSILON)) return;
  rotation_ = v;
  Matrix::SetRotHPB(rotationMatrix_, rotation_);
  SetDirty(DIRTY_MATRIX);
}

Matrix BaseObject::GetMl() const
{
  Matrix m;
  Matrix::Mul(m, rotationMatrix_, residualMatrix_);
  return Matrix(position_, m.v1 * scale_.x, m.v2 * scale_.y, m.v3 * scale_.z);
}

Matrix BaseObject::GetMg() const
{
  Matrix m = GetMl();
  for (const BaseObject* up = GetUpObject(); up != nullptr; up = up->GetUpObject()) {
    Matrix product;
    Matrix::Mul(product, up->GetMl(), m);
    m = product;
  }
  return m;
}

void BaseObject::SetMl(const Matrix& m, bool exact)
{
  if (IsProtected()) return;
  Matrix local = m;
  if (!exact) {
    Matrix inverse;
    Matrix::Invert(inverse, residualMatrix_);
    Matrix::Mul(local, m, inverse);
  }
  const Vector newScale(Real(Length(local.v1)), Real(Length(local.v2)), Real(Length(local.v3)));
  const Vector newPosition = local.off;
  Vector newRotation;
  // The axes without their lengths; the rotation is read from them.
  Matrix axes(Vector(), Unit(local.v1), Unit(local.v2), Unit(local.v3));
  if (!(scale_ == Vector())) {
    local.v1 = axes.v1;
    local.v2 = axes.v2;
    local.v3 = axes.v3;
    newRotation = MinimizeAngle(rotation_, Matrix::GetHPB(axes));
  }
  const bool unchanged = AxesAreOrthogonal(local) && !Differs(newPosition, position_, PLACEMENT_EPSILON) &&
                         !Differs(newScale, scale_, PLACEMENT_EPSILON) &&
                         !Differs(newRotation, rotation_, ROTATION_EPSILON);
  if (!unchanged) SetDirty(DIRTY_MATRIX);
  position_ = newPosition;
  rotation_ = newRotation;
  scale_ = newScale;
  if (newScale == Vector()) {
    rotationMatrix_ = Matrix();
    residualMatrix_ = Matrix();
    return;
  }
  Matrix::SetRotHPB(rotationMatrix_, newRotation);
  if (!exact) return;
  // Axes of length 0 take the rotation's, so that the residual stays invertible; the residual then
  // holds what the angles do not (shear), and the local matrix gives back m exactly.
  if (Length(axes.v1) == 0.0) axes.v1 = rotationMatrix_.v1;
  if (Length(axes.v2) == 0.0) axes.v2 = rotationMatrix_.v2;
  if (Length(axes.v3) == 0.0) axes.v3 = rotationMatrix_.v3;
  Matrix inverse;
  Matrix::Invert(inverse, rotationMatrix_);
  Matrix::Mul(residualMatrix_, inverse, axes);
}

void BaseObject::SetMg(const Matrix& m, bool exact)
{
  if (IsProtected()) return;
  const BaseObject* parent = GetUpObject();
  if (parent == nullptr) {
    SetMl(m, exact);
    return;
  }
  Matrix inverse, local;
  Matrix::Invert(inverse, parent->GetMg());
  Matrix::Mul(local, inverse, m);
  SetMl(local, exact);
}
