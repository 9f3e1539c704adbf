// The object parameters 901-911: the object's modes, placement and display settings read and written
// by ParameterId, whole or one vector component at a time, and its global position and rotation worked
// out through its ancestors. Every other id goes on to the named-element layer.
#include "scene/object_parameters.h"

#include <cmath>

#include "foundation/container_data.h"
#include "foundation/ge_convert.h"
#include "resource/parameter_id.h"
#include "scene/base_object.h"

namespace {

// What level 1 of a vector parameter's id names.
constexpr int32 WHOLE_VECTOR = -1;
constexpr int32 NO_PART = -2;

int32 PartOf(const ParameterId& id)
{
  const int32 level = id.GetLevel(1).id;
  if (level == 0) return WHOLE_VECTOR;
  if (level >= VECTOR_X && level <= VECTOR_Z) return level - VECTOR_X;
  return NO_PART;
}

bool IsVectorParameter(int32 id)
{
  return id == OBASE_POSITION || id == OBASE_ROTATION || id == OBASE_SCALE || id == OBASE_COLOR ||
         id == OBASE_GLOBAL_POSITION || id == OBASE_GLOBAL_ROTATION;
}

// Values of the wrong type convert as the parameters promise, without the reports of the typed getters.
int32 ReadLong(const ContainerData& value)
{
  if (value.GetType() == DA_LONG) return value.GetLong();
  if (value.GetType() == DA_REAL) return GeSaturateInt32(std::trunc(LReal(value.GetReal())));
  return 0;
}

Real ReadReal(const ContainerData& value)
{
  if (value.GetType() == DA_REAL) return value.GetReal();
  if (value.GetType() == DA_LONG) return Real(value.GetLong());
  return 0.0f;
}

Vector ReadVector(const ContainerData& value)
{
  return value.GetType() == DA_VECTOR ? value.GetVector() : Vector();
}

Real& Component(Vector& v, int32 part) { return part == 0 ? v.x : part == 1 ? v.y : v.z; }

void Answer(ContainerData& value, const Vector& v, int32 part)
{
  if (part == WHOLE_VECTOR)
    value = ContainerData(v);
  else {
    Vector copy = v;
    value.InitReal(Component(copy, part));
  }
}

// The request's vector: the value itself when the whole vector is meant, else the current vector with
// the one component replaced.
Vector Updated(const Vector& current, const ContainerData& value, int32 part)
{
  if (part == WHOLE_VECTOR) return ReadVector(value);
  Vector v = current;
  Component(v, part) = ReadReal(value);
  return v;
}

Vector Transformed(const Matrix& m, const Vector& p)
{
  Vector result;
  return Vector::MulMatrix(result, p, m);
}

// The parent's global matrix and its inverse, between which global and local placement convert.
struct ParentSpace
{
  explicit ParentSpace(const BaseObject* parent) : matrix(parent->GetMg())
  {
    Matrix::Invert(inverse, matrix);
  }
  Matrix matrix;
  Matrix inverse;
};

} // namespace

bool BaseObject::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  if ((flags & PARAMFLAG_HANDLED) != 0) return BaseList2D::GetParameter(id, value, flags);
  const int32 parameter = id.GetLevel(0).id;
  if (parameter >= OBASE_EDITOR_MODE && parameter <= OBASE_GLOBAL_ROTATION) {
    const int32 part = IsVectorParameter(parameter) ? PartOf(id) : WHOLE_VECTOR;
    if (part != NO_PART) {
      flags |= PARAMFLAG_HANDLED;
      switch (parameter) {
        case OBASE_EDITOR_MODE: value = ContainerData(editorMode_); break;
        case OBASE_RENDER_MODE: value = ContainerData(renderMode_); break;
        case OBASE_POSITION: Answer(value, position_, part); break;
        case OBASE_ROTATION: Answer(value, rotation_, part); break;
        case OBASE_SCALE: Answer(value, scale_, part); break;
        case OBASE_ENABLED: value = ContainerData(int32(GetDeformMode() == 0 ? 1 : 0)); break;
        case OBASE_COLOR_MODE: value = ContainerData(displayOption_); break;
        case OBASE_COLOR: Answer(value, displayVector_, part); break;
        case OBASE_DISPLAY_FLAG: value = ContainerData(displayFlag_); break;
        case OBASE_GLOBAL_POSITION: Answer(value, GetMg().off, part); break;
        case OBASE_GLOBAL_ROTATION: Answer(value, Matrix::GetHPB(GetMg()), part); break;
      }
    }
  }
  return BaseList2D::GetParameter(id, value, flags);
}

bool BaseObject::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  const int32 parameter = id.GetLevel(0).id;
  // Everything but the fields with dirty marks of their own counts as a change of the data, even when
  // a more derived layer has handled the request already.
  if ((parameter < PARAMETER_NAME || parameter > OBASE_ENABLED) && parameter != OBASE_GLOBAL_POSITION &&
      parameter != OBASE_GLOBAL_ROTATION)
    SetDirty(DIRTY_DATA);
  if ((flags & PARAMFLAG_HANDLED) != 0) return BaseList2D::SetParameter(id, value, flags);
  if (parameter >= OBASE_EDITOR_MODE && parameter <= OBASE_GLOBAL_ROTATION) {
    const int32 part = IsVectorParameter(parameter) ? PartOf(id) : WHOLE_VECTOR;
    if (part != NO_PART) {
      flags |= PARAMFLAG_HANDLED;
      switch (parameter) {
        case OBASE_EDITOR_MODE: SetEditorMode(ReadLong(value)); break;
        case OBASE_RENDER_MODE: SetRenderMode(ReadLong(value)); break;
        case OBASE_POSITION: SetPosition(Updated(position_, value, part)); break;
        case OBASE_ROTATION: SetRotation(Updated(rotation_, value, part)); break;
        case OBASE_SCALE: SetScale(Updated(scale_, value, part)); break;
        case OBASE_ENABLED: SetDeformMode(ReadLong(value) == 0 ? 1 : 0); break;
        case OBASE_COLOR_MODE: displayOption_ = ReadLong(value); break;
        case OBASE_COLOR: displayVector_ = Updated(displayVector_, value, part); break;
        case OBASE_DISPLAY_FLAG: displayFlag_ = ReadLong(value); break;
        case OBASE_GLOBAL_POSITION: SetGlobalPosition(value, part); break;
        case OBASE_GLOBAL_ROTATION: SetGlobalRotation(value, part); break;
      }
    }
  }
  return BaseList2D::SetParameter(id, value, flags);
}

bool BaseObject::GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                                      const void* further)
{
  if (id.GetLevel(0).id == OBASE_COLOR) return displayOption_ != 0;
  return BaseList2D::GetParameterEnabling(id, value, flags, further);
}

void BaseObject::SetGlobalPosition(const ContainerData& value, int32 part)
{
  const BaseObject* parent = GetUpObject();
  if (parent == nullptr) {
    SetPosition(Updated(position_, value, part));
    return;
  }
  const ParentSpace space(parent);
  SetPosition(Transformed(space.inverse, Updated(Transformed(space.matrix, position_), value, part)));
}

void BaseObject::SetGlobalRotation(const ContainerData& value, int32 part)
{
  const BaseObject* parent = GetUpObject();
  if (parent == nullptr) {
    SetRotation(Updated(rotation_, value, part));
    return;
  }
  const ParentSpace space(parent);
  Vector wanted;
  if (part == WHOLE_VECTOR)
    wanted = ReadVector(value);
  else {
    Matrix global;
    Matrix::Mul(global, space.matrix, GetMl());
    wanted = Updated(Matrix::GetHPB(global), value, part);
  }
  // Neither the residual matrix nor a non-uniform scale of the parent is made up for here.
  Matrix rotation, local;
  Matrix::SetRotHPB(rotation, wanted);
  Matrix::Mul(local, space.inverse, rotation);
  SetRotation(Matrix::GetHPB(local));
}
