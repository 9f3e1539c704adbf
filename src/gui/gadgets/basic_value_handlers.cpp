// Value operations of the basic parameter types. A null value or a null array is never touched: copies
// and comparisons answer 0, array operations 0, sub-parameter operations handle nothing.
#include "gui/gadgets/basic_value_handlers.h"

#include <new>

#include "animation/base_time.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/parameter_id.h"
#include "scene/alias_link.h"
#include "scene/hyper_file.h"

namespace {

// The description resources of the parts of vectors and matrices are registered under the type ids.
constexpr int32 DESCRIPTION_VECTOR = DA_VECTOR;
constexpr int32 DESCRIPTION_MATRIX = DA_MATRIX;

// Copy, comparison and stored form of the types whose raw value is a plain object.
template <typename T>
bool CopyPlain(const void* source, void* destination)
{
  if (source == nullptr || destination == nullptr) return false;
  *static_cast<T*>(destination) = *static_cast<const T*>(source);
  return true;
}

template <typename T>
void* AllocPlain(const T& initial)
{
  return new (std::nothrow) T(initial);
}

template <typename T>
const T& As(const void* value)
{
  return *static_cast<const T*>(value);
}

// Element index of an array of values side by side.
template <typename T>
T* ElementAt(void* array, int32 index)
{
  return array != nullptr && index >= 0 ? static_cast<T*>(array) + index : nullptr;
}

template <typename T>
const T* ElementAt(const void* array, int32 index)
{
  return array != nullptr && index >= 0 ? static_cast<const T*>(array) + index : nullptr;
}

// Element index of an array of pointers, given the address of the array pointer.
template <typename T>
T* PointerElementAt(const void* arrayAddress, int32 index)
{
  if (arrayAddress == nullptr || index < 0) return nullptr;
  T* const* elements = *static_cast<T* const* const*>(arrayAddress);
  return elements != nullptr ? elements[index] : nullptr;
}

bool IsNumber(const ContainerData& value)
{
  return value.GetType() == DA_REAL || value.GetType() == DA_LONG;
}

int32 LevelId(const ParameterId& rest, int32 index)
{
  return index < rest.GetCount() ? rest.GetLevel(index).id : 0;
}

Real* Component(Vector& vector, int32 id)
{
  switch (id) {
  case SUBPARAMETER_X: return &vector.x;
  case SUBPARAMETER_Y: return &vector.y;
  case SUBPARAMETER_Z: return &vector.z;
  default: return nullptr;
  }
}

Vector* Axis(Matrix& matrix, int32 id)
{
  switch (id) {
  case SUBPARAMETER_OFFSET: return &matrix.off;
  case SUBPARAMETER_AXIS1: return &matrix.v1;
  case SUBPARAMETER_AXIS2: return &matrix.v2;
  case SUBPARAMETER_AXIS3: return &matrix.v3;
  default: return nullptr;
  }
}

// Reads the part of a vector that id names (0 the whole vector); false for an unknown id.
bool GetVectorPart(const Vector& vector, int32 id, ContainerData& out)
{
  if (id == SUBPARAMETER_WHOLE) {
    out = ContainerData(vector);
    return true;
  }
  Vector copy = vector;
  const Real* component = Component(copy, id);
  if (component == nullptr) return false;
  out = ContainerData(*component);
  return true;
}

// Writes the part of a vector; false, with nothing changed, for an unknown id or a value of a kind that
// the part cannot take.
bool SetVectorPart(Vector& vector, int32 id, const ContainerData& in)
{
  if (id == SUBPARAMETER_WHOLE) {
    if (in.GetType() != DA_VECTOR) return false;
    vector = in.GetVector();
    return true;
  }
  Real* component = Component(vector, id);
  if (component == nullptr || !IsNumber(in)) return false;
  *component = in.GetReal();
  return true;
}

// The settings of the sub-parameter {id} in the loaded description, private to it; null when none.
BaseContainer* SubParameterSettings(Description* description, int32 id)
{
  return description->GetParameterI(ParameterId(ParameterIdLevel(id)), nullptr);
}

void SetNames(BaseContainer& settings, const char* name)
{
  settings.SetString(ELEM_NAME, String(name));
  settings.SetString(ELEM_SHORTNAME, String(name));
}

} // namespace

// String

void* StringValueType::AllocData() { return new (std::nothrow) String(); }
void StringValueType::FreeData(void* data) { delete static_cast<String*>(data); }
bool StringValueType::CopyData(const void* source, void* destination, AliasTable*)
{
  return CopyPlain<String>(source, destination);
}
int32 StringValueType::Compare(const void* a, const void* b)
{
  return a != nullptr && b != nullptr && As<String>(a).IsNotEqual(As<String>(b)) ? 1 : 0;
}
bool StringValueType::WriteData(const void* data, HyperFile* file)
{
  return data != nullptr && file != nullptr && file->WriteString(As<String>(data));
}
bool StringValueType::ReadData(void* data, HyperFile* file, int32)
{
  return data != nullptr && file != nullptr && file->ReadString(static_cast<String*>(data));
}
int32 StringValueType::ConvertFromRaw(int32 type, const void* raw, ContainerData& out)
{
  if (type != GetId() || raw == nullptr) return 2;
  out = ContainerData(As<String>(raw));
  return out.GetType() != DA_NIL ? 0 : 2;
}
int32 StringValueType::ArrayGet(const ContainerData& value, void* array, int32 index)
{
  String* element = ElementAt<String>(array, index);
  if (element == nullptr) return 0;
  *element = value.GetType() == DA_STRING ? value.GetString() : String();
  return 1;
}
int32 StringValueType::ArraySet(const void* array, int32 index, ContainerData& out)
{
  const String* element = ElementAt<String>(array, index);
  if (element == nullptr) return 0;
  out = ContainerData(*element);
  return 1;
}

// Integer

void* LongValueType::AllocData() { return AllocPlain<int32>(0); }
void LongValueType::FreeData(void* data) { delete static_cast<int32*>(data); }
bool LongValueType::CopyData(const void* source, void* destination, AliasTable*)
{
  return CopyPlain<int32>(source, destination);
}
int32 LongValueType::Compare(const void* a, const void* b)
{
  return a != nullptr && b != nullptr && As<int32>(a) != As<int32>(b) ? 1 : 0;
}
bool LongValueType::WriteData(const void* data, HyperFile* file)
{
  return data != nullptr && file != nullptr && file->WriteInt(As<int32>(data));
}
bool LongValueType::ReadData(void* data, HyperFile* file, int32)
{
  return data != nullptr && file != nullptr && file->ReadInt(static_cast<int32*>(data));
}
int32 LongValueType::ArrayGet(const ContainerData& value, void* array, int32 index)
{
  int32* element = ElementAt<int32>(array, index);
  if (element == nullptr) return 0;
  *element = value.GetLong();
  return 1;
}
int32 LongValueType::ArraySet(const void* array, int32 index, ContainerData& out)
{
  const int32* element = ElementAt<int32>(array, index);
  if (element == nullptr) return 0;
  out = ContainerData(*element);
  return 1;
}

// Real

void* RealValueType::AllocData() { return AllocPlain<Real>(0.0f); }
void RealValueType::FreeData(void* data) { delete static_cast<Real*>(data); }
bool RealValueType::CopyData(const void* source, void* destination, AliasTable*)
{
  return CopyPlain<Real>(source, destination);
}
int32 RealValueType::Compare(const void* a, const void* b)
{
  return a != nullptr && b != nullptr && As<Real>(a) != As<Real>(b) ? 1 : 0;
}
bool RealValueType::WriteData(const void* data, HyperFile* file)
{
  return data != nullptr && file != nullptr && file->WriteFloat(As<Real>(data));
}
bool RealValueType::ReadData(void* data, HyperFile* file, int32)
{
  return data != nullptr && file != nullptr && file->ReadFloat(static_cast<Real*>(data));
}
int32 RealValueType::ArrayGet(const ContainerData& value, void* array, int32 index)
{
  Real* element = ElementAt<Real>(array, index);
  if (element == nullptr) return 0;
  *element = value.GetReal();
  return 1;
}
int32 RealValueType::ArraySet(const void* array, int32 index, ContainerData& out)
{
  const Real* element = ElementAt<Real>(array, index);
  if (element == nullptr) return 0;
  out = ContainerData(*element);
  return 1;
}

// Vector

void* VectorValueType::AllocData() { return AllocPlain<Vector>(Vector()); }
void VectorValueType::FreeData(void* data) { delete static_cast<Vector*>(data); }
bool VectorValueType::CopyData(const void* source, void* destination, AliasTable*)
{
  return CopyPlain<Vector>(source, destination);
}
int32 VectorValueType::Compare(const void* a, const void* b)
{
  if (a == nullptr || b == nullptr) return 0;
  const Vector& x = As<Vector>(a);
  const Vector& y = As<Vector>(b);
  return x.x != y.x || x.y != y.y || x.z != y.z ? 1 : 0;
}
bool VectorValueType::WriteData(const void* data, HyperFile* file)
{
  return data != nullptr && file != nullptr && file->WriteVector(As<Vector>(data));
}
bool VectorValueType::ReadData(void* data, HyperFile* file, int32)
{
  return data != nullptr && file != nullptr && file->ReadVector(static_cast<Vector*>(data));
}
int32 VectorValueType::ConvertFromRaw(int32 type, const void* raw, ContainerData& out)
{
  if (type != GetId() || raw == nullptr) return 2;
  out = ContainerData(As<Vector>(raw));
  return out.GetType() != DA_NIL ? 0 : 2;
}
int32 VectorValueType::ArrayGet(const ContainerData& value, void* array, int32 index)
{
  Vector* element = ElementAt<Vector>(array, index);
  if (element == nullptr) return 0;
  *element = value.GetVector();
  return 1;
}
int32 VectorValueType::ArraySet(const void* array, int32 index, ContainerData& out)
{
  const Vector* element = ElementAt<Vector>(array, index);
  if (element == nullptr) return 0;
  out = ContainerData(*element);
  return 1;
}

bool VectorValueType::GetSubDescription(const void*, Description* description, int32& flags,
                                        const BaseContainer* settings)
{
  if (description == nullptr || !description->LoadById(DESCRIPTION_VECTOR)) return (flags & DATATYPE_FLAG_HANDLED) != 0;
  flags |= DATATYPE_FLAG_HANDLED;
  const int32 unit = settings != nullptr ? settings->GetInt(ELEM_UNIT) : 0;
  // Without a unit the components keep the settings of the description file.
  if (unit == 0) return true;
  const Vector zero;
  Vector min = settings->GetVector(ELEM_MIN, zero);
  Vector max = settings->GetVector(ELEM_MAX, zero);
  Vector step = settings->GetVector(ELEM_STEP, zero);
  static const char* const angleNames[3] = {"H", "P", "B"};
  for (int32 c = 0; c < 3; ++c) {
    const int32 id = SUBPARAMETER_X + c;
    BaseContainer* sub = SubParameterSettings(description, id);
    if (sub == nullptr) continue;
    sub->SetInt(ELEM_UNIT, unit);
    if (unit == DESCUNIT_DEGREE) SetNames(*sub, angleNames[c]);
    sub->SetFloat(ELEM_MIN, *Component(min, id));
    sub->SetFloat(ELEM_MAX, *Component(max, id));
    sub->SetFloat(ELEM_STEP, *Component(step, id));
  }
  return true;
}

bool VectorValueType::GetSubParameter(const void* value, const ParameterId& rest, ContainerData& out, int32& flags)
{
  if (value != nullptr && GetVectorPart(As<Vector>(value), LevelId(rest, 0), out)) flags |= DATATYPE_FLAG_HANDLED;
  return (flags & DATATYPE_FLAG_HANDLED) != 0;
}

bool VectorValueType::SetSubParameter(void* value, const ParameterId& rest, const ContainerData& in, int32& flags)
{
  if (value != nullptr && SetVectorPart(*static_cast<Vector*>(value), LevelId(rest, 0), in))
    flags |= DATATYPE_FLAG_HANDLED;
  return (flags & DATATYPE_FLAG_HANDLED) != 0;
}

// Matrix

void* MatrixValueType::AllocData() { return AllocPlain<Matrix>(Matrix()); }
void MatrixValueType::FreeData(void* data) { delete static_cast<Matrix*>(data); }
bool MatrixValueType::CopyData(const void* source, void* destination, AliasTable*)
{
  return CopyPlain<Matrix>(source, destination);
}
int32 MatrixValueType::Compare(const void* a, const void* b)
{
  if (a == nullptr || b == nullptr) return 0;
  const Matrix& x = As<Matrix>(a);
  const Matrix& y = As<Matrix>(b);
  const Vector* left[4] = {&x.off, &x.v1, &x.v2, &x.v3};
  const Vector* right[4] = {&y.off, &y.v1, &y.v2, &y.v3};
  for (int32 i = 0; i < 4; ++i)
    if (left[i]->x != right[i]->x || left[i]->y != right[i]->y || left[i]->z != right[i]->z) return 1;
  return 0;
}
bool MatrixValueType::WriteData(const void* data, HyperFile* file)
{
  return data != nullptr && file != nullptr && file->WriteMatrix(As<Matrix>(data));
}
bool MatrixValueType::ReadData(void* data, HyperFile* file, int32)
{
  return data != nullptr && file != nullptr && file->ReadMatrix(static_cast<Matrix*>(data));
}
int32 MatrixValueType::ArrayGet(const ContainerData& value, void* array, int32 index)
{
  Matrix* element = ElementAt<Matrix>(array, index);
  if (element == nullptr) return 0;
  *element = value.GetMatrix();
  return 1;
}
int32 MatrixValueType::ArraySet(const void* array, int32 index, ContainerData& out)
{
  const Matrix* element = ElementAt<Matrix>(array, index);
  if (element == nullptr) return 0;
  out = ContainerData(*element);
  return 1;
}

bool MatrixValueType::GetSubDescription(const void*, Description* description, int32& flags, const BaseContainer*)
{
  if (description != nullptr && description->LoadById(DESCRIPTION_MATRIX)) flags |= DATATYPE_FLAG_HANDLED;
  return (flags & DATATYPE_FLAG_HANDLED) != 0;
}

bool MatrixValueType::GetSubParameter(const void* value, const ParameterId& rest, ContainerData& out, int32& flags)
{
  if (value == nullptr) return (flags & DATATYPE_FLAG_HANDLED) != 0;
  Matrix matrix = As<Matrix>(value);
  const int32 axisId = LevelId(rest, 0);
  if (axisId == SUBPARAMETER_WHOLE) {
    out = ContainerData(matrix);
    flags |= DATATYPE_FLAG_HANDLED;
  } else if (const Vector* axis = Axis(matrix, axisId)) {
    if (GetVectorPart(*axis, LevelId(rest, 1), out)) flags |= DATATYPE_FLAG_HANDLED;
  }
  return (flags & DATATYPE_FLAG_HANDLED) != 0;
}

bool MatrixValueType::SetSubParameter(void* value, const ParameterId& rest, const ContainerData& in, int32& flags)
{
  if (value == nullptr) return (flags & DATATYPE_FLAG_HANDLED) != 0;
  Matrix& matrix = *static_cast<Matrix*>(value);
  const int32 axisId = LevelId(rest, 0);
  if (axisId == SUBPARAMETER_WHOLE) {
    if (in.GetType() == DA_MATRIX) {
      matrix = in.GetMatrix();
      flags |= DATATYPE_FLAG_HANDLED;
    }
  } else if (Vector* axis = Axis(matrix, axisId)) {
    if (SetVectorPart(*axis, LevelId(rest, 1), in)) flags |= DATATYPE_FLAG_HANDLED;
  }
  return (flags & DATATYPE_FLAG_HANDLED) != 0;
}

// Time

void* TimeValueType::AllocData() { return new (std::nothrow) BaseTime(); }
void TimeValueType::FreeData(void* data) { delete static_cast<BaseTime*>(data); }
bool TimeValueType::CopyData(const void* source, void* destination, AliasTable*)
{
  return CopyPlain<BaseTime>(source, destination);
}
int32 TimeValueType::Compare(const void* a, const void* b)
{
  return a != nullptr && b != nullptr && BaseTime::IsNE(As<BaseTime>(a), As<BaseTime>(b)) ? 1 : 0;
}
bool TimeValueType::WriteData(const void* data, HyperFile* file)
{
  return data != nullptr && file != nullptr && file->WriteTime(As<BaseTime>(data));
}
bool TimeValueType::ReadData(void* data, HyperFile* file, int32)
{
  return data != nullptr && file != nullptr && file->ReadTime(static_cast<BaseTime*>(data));
}
int32 TimeValueType::ConvertFromRaw(int32 type, const void* raw, ContainerData& out)
{
  if (type != GetId() || raw == nullptr) return 2;
  out = ContainerData(As<BaseTime>(raw));
  return out.GetType() != DA_NIL ? 0 : 2;
}
int32 TimeValueType::ArrayGet(const ContainerData& value, void* array, int32 index)
{
  BaseTime* element = ElementAt<BaseTime>(array, index);
  if (element == nullptr) return 0;
  *element = value.GetTime();
  return 1;
}
int32 TimeValueType::ArraySet(const void* array, int32 index, ContainerData& out)
{
  const BaseTime* element = ElementAt<BaseTime>(array, index);
  if (element == nullptr) return 0;
  out = ContainerData(*element);
  return 1;
}

// Link

void* LinkValueType::AllocData() { return new (std::nothrow) AliasLink(); }
void LinkValueType::FreeData(void* data) { delete static_cast<AliasLink*>(data); }
bool LinkValueType::CopyData(const void* source, void* destination, AliasTable* table)
{
  if (source == nullptr || destination == nullptr) return false;
  As<AliasLink>(source).CopyTo(static_cast<AliasLink*>(destination), table);
  return true;
}
int32 LinkValueType::Compare(const void* a, const void* b)
{
  if (a == nullptr || b == nullptr) return 0;
  return As<AliasLink>(a).GetLink(nullptr, 0) != As<AliasLink>(b).GetLink(nullptr, 0) ? 1 : 0;
}
bool LinkValueType::WriteData(const void* data, HyperFile* file)
{
  return data != nullptr && file != nullptr && As<AliasLink>(data).Write(file);
}
bool LinkValueType::ReadData(void* data, HyperFile* file, int32)
{
  return data != nullptr && file != nullptr && static_cast<AliasLink*>(data)->Read(file);
}
int32 LinkValueType::ConvertFromRaw(int32 type, const void* raw, ContainerData& out)
{
  if (type != GetId() || raw == nullptr) return 2;
  out = ContainerData(static_cast<const ContainerLink&>(As<AliasLink>(raw)));
  return out.GetType() != DA_NIL ? 0 : 2;
}
int32 LinkValueType::ArrayGet(const ContainerData& value, void* array, int32 index)
{
  AliasLink* element = PointerElementAt<AliasLink>(array, index);
  // A value read before the scene's links were installed holds a bare key: it has no link to give.
  const auto* link = dynamic_cast<const AliasLink*>(value.GetType() == DA_ALIASLINK ? value.GetLinkObject() : nullptr);
  if (element == nullptr || link == nullptr) return 0;
  link->CopyTo(element, nullptr);
  return 1;
}
int32 LinkValueType::ArraySet(const void* array, int32 index, ContainerData& out)
{
  const AliasLink* element = PointerElementAt<AliasLink>(array, index);
  if (element == nullptr) return 0;
  out = ContainerData(static_cast<const ContainerLink&>(*element));
  return 1;
}

// File name

void* FilenameValueType::AllocData() { return new (std::nothrow) Filename(); }
void FilenameValueType::FreeData(void* data) { delete static_cast<Filename*>(data); }
bool FilenameValueType::CopyData(const void* source, void* destination, AliasTable*)
{
  return CopyPlain<Filename>(source, destination);
}
int32 FilenameValueType::Compare(const void* a, const void* b)
{
  return a != nullptr && b != nullptr && As<Filename>(a).IsNE(As<Filename>(b)) ? 1 : 0;
}
bool FilenameValueType::WriteData(const void* data, HyperFile* file)
{
  return data != nullptr && file != nullptr && file->WriteFilename(As<Filename>(data));
}
bool FilenameValueType::ReadData(void* data, HyperFile* file, int32)
{
  return data != nullptr && file != nullptr && file->ReadFilename(static_cast<Filename*>(data));
}
int32 FilenameValueType::ConvertFromRaw(int32 type, const void* raw, ContainerData& out)
{
  if (type != GetId() || raw == nullptr) return 2;
  out = ContainerData(As<Filename>(raw));
  return out.GetType() != DA_NIL ? 0 : 2;
}
int32 FilenameValueType::ArrayGet(const ContainerData& value, void* array, int32 index)
{
  Filename* element = PointerElementAt<Filename>(array, index);
  if (element == nullptr) return 0;
  *element = value.GetType() == DA_FILENAME ? value.GetFilename() : Filename();
  return 1;
}
int32 FilenameValueType::ArraySet(const void* array, int32 index, ContainerData& out)
{
  const Filename* element = PointerElementAt<Filename>(array, index);
  if (element == nullptr) return 0;
  out = ContainerData(*element);
  return 1;
}

// Colour

bool GetColorSubDescription(CustomDataType* vectorType, const void* value, Description* description, int32& flags,
                            const BaseContainer* settings)
{
  if (vectorType == nullptr || !vectorType->GetSubDescription(value, description, flags, settings)) return false;
  static const char* const names[3] = {"R", "G", "B"};
  for (int32 c = 0; c < 3; ++c) {
    BaseContainer* sub = SubParameterSettings(description, SUBPARAMETER_X + c);
    if (sub == nullptr) continue;
    SetNames(*sub, names[c]);
    sub->SetInt(ELEM_UNIT, DESCUNIT_PERCENT);
  }
  return true;
}
