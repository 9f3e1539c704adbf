// Value operations of the basic parameter types. A null value or a null array is never touched: copies
// and comparisons answer 0, array operations 0, sub-parameter operations handle nothing.
#include "gui/gadgets/basic_value_handlers.h"

#include <new>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "foundation/hyper_file.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/parameter_id.h"
#include "scene/alias_link.h"

namespace {

// The description resources of the parts of vectors and matrices are registered under the type ids.
constexpr int32 DESCRIPTION_VECTOR = DA_VECTOR;
constexpr int32 DESCRIPTION_MATRIX = DA_MATRIX;

// Copy, comparison and stored form of the types whose raw value is a plain object.
template <typename T>
bool CopyPlain(const void* source, void* destination)
{
  // A null on either side copies nothing and reports failure, and CopyData passes that answer on
  // unchanged.
  if (source == nullptr || destination == nullptr) return false;
  *static_cast<T*>(destination) = *static_cast<const T*>(source);
  return true;
}

template <typename T>
void* AllocPlain(const T& initial)
{
  // With nothrow new, a failed allocation gives null instead of throwing, so AllocData can hand
  // null back to its caller.
  return new (std::nothrow) T(initial);
}

template <typename T>
const T& As(const void* value)
{
  // There is no null test here: every caller in this file checks the pointer before reading
  // through it.
  return *static_cast<const T*>(value);
}

// Element index of an array of values side by side.
template <typename T>
T* ElementAt(void* array, int32 index)
{
  // A null array or a negative index gives null, but nothing bounds the index from above, so the
  // caller must keep it inside the array; for int32 elements, index 2 lands 8 bytes past the
  // start.
  return array != nullptr && index >= 0 ? static_cast<T*>(array) + index : nullptr;
}

template <typename T>
const T* ElementAt(const void* array, int32 index)
{
  // Same rule as the mutable overload, used when an element is only read.
  return array != nullptr && index >= 0 ? static_cast<const T*>(array) + index : nullptr;
}

// Element index of an array of pointers, given the address of the array pointer.
template <typename T>
T* PointerElementAt(const void* arrayAddress, int32 index)
{
  if (arrayAddress == nullptr || index < 0) return nullptr;
  // The first dereference turns the address of the array pointer into the array of element
  // pointers itself.
  T* const* elements = *static_cast<T* const* const*>(arrayAddress);
  // A null array gives null; a null slot also comes back as null, which the array operations treat
  // as an element they cannot reach.
  return elements != nullptr ? elements[index] : nullptr;
}

// How the plain value types differ: the value a new raw value holds, when two values differ, their
// stored form, the value taken from a container, and whether raw arrays hold the values side by side
// or pointers to them.
template <typename T>
struct ValueTraits;

template <>
struct ValueTraits<String>
{
  // Strings sit side by side in raw arrays, so ArrayElement indexes them directly.
  static constexpr bool pointerArray = false;
  static String Initial() { return String(); }
  static bool Differs(const String& a, const String& b) { return a.IsNotEqual(b); }
  static bool Write(HyperFile* file, const String& value) { return file->WriteString(value); }
  static bool Read(HyperFile* file, String* value) { return file->ReadString(value); }
  static String From(const ContainerData& value)
  {
    // A container value of any other kind becomes an empty string, not a converted one.
    return value.GetType() == DA_STRING ? value.GetString() : String();
  }
};

template <>
struct ValueTraits<int32>
{
  static constexpr bool pointerArray = false;
  static int32 Initial() { return 0; }
  static bool Differs(int32 a, int32 b) { return a != b; }
  static bool Write(HyperFile* file, int32 value) { return file->WriteInt(value); }
  static bool Read(HyperFile* file, int32* value) { return file->ReadInt(value); }
  // Unlike strings and file names, there is no kind test: whatever GetLong answers for the
  // container's value is stored.
  static int32 From(const ContainerData& value) { return value.GetLong(); }
};

template <>
struct ValueTraits<Real>
{
  static constexpr bool pointerArray = false;
  static Real Initial() { return 0.0f; }
  static bool Differs(Real a, Real b) { return a != b; }
  static bool Write(HyperFile* file, Real value) { return file->WriteFloat(value); }
  static bool Read(HyperFile* file, Real* value) { return file->ReadFloat(value); }
  static Real From(const ContainerData& value) { return value.GetReal(); }
};

// Components are compared exactly, with no tolerance, so (1, 2, 3) and (1, 2, 3.0001) count as
// different.
bool VectorsDiffer(const Vector& a, const Vector& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }

template <>
struct ValueTraits<Vector>
{
  static constexpr bool pointerArray = false;
  static Vector Initial() { return Vector(); }
  static bool Differs(const Vector& a, const Vector& b) { return VectorsDiffer(a, b); }
  static bool Write(HyperFile* file, const Vector& value) { return file->WriteVector(value); }
  static bool Read(HyperFile* file, Vector* value) { return file->ReadVector(value); }
  static Vector From(const ContainerData& value) { return value.GetVector(); }
};

template <>
struct ValueTraits<Matrix>
{
  static constexpr bool pointerArray = false;
  static Matrix Initial() { return Matrix(); }
  static bool Differs(const Matrix& a, const Matrix& b)
  {
    // Two matrices differ as soon as any one of the offset or the three axes differs.
    return VectorsDiffer(a.off, b.off) || VectorsDiffer(a.v1, b.v1) || VectorsDiffer(a.v2, b.v2) ||
           VectorsDiffer(a.v3, b.v3);
  }
  static bool Write(HyperFile* file, const Matrix& value) { return file->WriteMatrix(value); }
  static bool Read(HyperFile* file, Matrix* value) { return file->ReadMatrix(value); }
  static Matrix From(const ContainerData& value) { return value.GetMatrix(); }
};

template <>
struct ValueTraits<BaseTime>
{
  static constexpr bool pointerArray = false;
  static BaseTime Initial() { return BaseTime(); }
  static bool Differs(const BaseTime& a, const BaseTime& b) { return BaseTime::IsNE(a, b); }
  static bool Write(HyperFile* file, const BaseTime& value) { return file->WriteTime(value); }
  static bool Read(HyperFile* file, BaseTime* value) { return file->ReadTime(value); }
  static BaseTime From(const ContainerData& value) { return value.GetTime(); }
};

template <>
struct ValueTraits<Filename>
{
  // File names are the one plain type whose raw arrays hold pointers, so ArrayElement goes through
  // PointerElementAt for them.
  static constexpr bool pointerArray = true;
  static Filename Initial() { return Filename(); }
  static bool Differs(const Filename& a, const Filename& b) { return a.IsNE(b); }
  static bool Write(HyperFile* file, const Filename& value) { return file->WriteFilename(value); }
  static bool Read(HyperFile* file, Filename* value) { return file->ReadFilename(value); }
  static Filename From(const ContainerData& value)
  {
    // As with strings, a value of another kind gives an empty file name.
    return value.GetType() == DA_FILENAME ? value.GetFilename() : Filename();
  }
};

template <typename T>
T* ArrayElement(void* array, int32 index)
{
  // if constexpr picks the array layout from the traits at compile time, so only the matching
  // accessor is instantiated for each T.
  if constexpr (ValueTraits<T>::pointerArray)
    return PointerElementAt<T>(array, index);
  else
    return ElementAt<T>(array, index);
}

template <typename T>
const T* ArrayElement(const void* array, int32 index)
{
  if constexpr (ValueTraits<T>::pointerArray)
    return PointerElementAt<T>(array, index);
  else
    return ElementAt<T>(array, index);
}

// A vector component takes an integer as well as a real; SetVectorPart reads either through
// GetReal.
bool IsNumber(const ContainerData& value) { return value.GetType() == DA_REAL || value.GetType() == DA_LONG; }

int32 LevelId(const ParameterId& rest, int32 index)
{
  // A missing level reads as 0, the whole value: for a rest with one level, LevelId(rest, 1) is 0,
  // so a matrix axis without a second level is taken as a whole vector.
  return index < rest.GetCount() ? rest.GetLevel(index).id : 0;
}

Real* Component(Vector& vector, int32 id)
{
  // Only ids 1000 to 1002 name a component; any other id gives null, which the callers report as
  // an unknown part.
  switch (id) {
    case SUBPARAMETER_X: return &vector.x;
    case SUBPARAMETER_Y: return &vector.y;
    case SUBPARAMETER_Z: return &vector.z;
    default: return nullptr;
  }
}

Vector* Axis(Matrix& matrix, int32 id)
{
  // These numbers overlap the vector component ids, but here 1000 means the offset and 1001 to
  // 1003 the three axes.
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
  // Component needs a mutable vector, so the const input is copied just to reach one component's
  // address.
  Vector copy = vector;
  const Real* component = Component(copy, id);
  if (component == nullptr) return false;
  // A single component leaves as a REAL value.
  out = ContainerData(*component);
  return true;
}

// Writes the part of a vector; false, with nothing changed, for an unknown id or a value of a kind that
// the part cannot take.
bool SetVectorPart(Vector& vector, int32 id, const ContainerData& in)
{
  if (id == SUBPARAMETER_WHOLE) {
    // Only a vector value can replace the whole vector; a number here fails and the vector stays
    // as it was.
    if (in.GetType() != DA_VECTOR) return false;
    vector = in.GetVector();
    return true;
  }
  Real* component = Component(vector, id);
  // The id and the value's kind are both checked before anything is written; for example, id 1001
  // with the integer 5 sets y to 5.
  if (component == nullptr || !IsNumber(in)) return false;
  *component = in.GetReal();
  return true;
}

// The settings of the sub-parameter {id} in the loaded description, private to it; null when none.
BaseContainer* SubParameterSettings(Description* description, int32 id)
{
  // The sub-parameter's id is wrapped in a one-level ParameterId, matching how the loaded vector
  // description names its components.
  return description->GetParameterI(ParameterId(ParameterIdLevel(id)), nullptr);
}

void SetNames(BaseContainer& settings, const char* name)
{
  // Name and short name get the same letter, so the editor shows it in both places.
  settings.SetString(ELEM_NAME, String(name));
  settings.SetString(ELEM_SHORTNAME, String(name));
}

} // namespace

// The plain value types

template <typename T, int32 Kind>
void* PlainValueType<T, Kind>::AllocData()
{
  // Each new value starts as its traits' initial value: an empty string, 0, a default vector,
  // matrix, time or file name.
  return AllocPlain<T>(ValueTraits<T>::Initial());
}

template <typename T, int32 Kind>
void PlainValueType<T, Kind>::FreeData(void* data)
{
  // The pointer must come from AllocData of the same type, since it is deleted as a T.
  delete static_cast<T*>(data);
}

template <typename T, int32 Kind>
bool PlainValueType<T, Kind>::CopyData(const void* source, void* destination, AliasTable*)
{
  // Plain values hold no links, so the alias table is not needed.
  return CopyPlain<T>(source, destination);
}

template <typename T, int32 Kind>
int32 PlainValueType<T, Kind>::Compare(const void* a, const void* b)
{
  // The answer is only ever 0 or 1, so it tells equal from different but cannot order two values.
  return a != nullptr && b != nullptr && ValueTraits<T>::Differs(As<T>(a), As<T>(b)) ? 1 : 0;
}

template <typename T, int32 Kind>
bool PlainValueType<T, Kind>::WriteData(const void* data, HyperFile* file)
{
  // The checks short-circuit, so the traits' Write runs only with both a value and a file.
  return data != nullptr && file != nullptr && ValueTraits<T>::Write(file, As<T>(data));
}

template <typename T, int32 Kind>
bool PlainValueType<T, Kind>::ReadData(void* data, HyperFile* file, int32)
{
  // The level argument is not used: every stored form reads the same way.
  return data != nullptr && file != nullptr && ValueTraits<T>::Read(file, static_cast<T*>(data));
}

template <typename T, int32 Kind>
int32 PlainValueType<T, Kind>::ConvertFromRaw(int32 type, const void* raw, ContainerData& out)
{
  // 0 means converted and 2 means refused; a foreign type or a null raw value is refused before
  // out is touched.
  if (type != Kind || raw == nullptr) return 2;
  out = ContainerData(As<T>(raw));
  // A conversion whose result still reports DA_NIL counts as failed, even though out has already
  // been assigned.
  return out.GetType() != DA_NIL ? 0 : 2;
}

template <typename T, int32 Kind>
int32 PlainValueType<T, Kind>::ArrayGet(const ContainerData& value, void* array, int32 index)
{
  // The container value is stored into the raw array's element: 1 for one element written, 0 when
  // the element cannot be reached.
  T* element = ArrayElement<T>(array, index);
  if (element == nullptr) return 0;
  *element = ValueTraits<T>::From(value);
  return 1;
}

template <typename T, int32 Kind>
int32 PlainValueType<T, Kind>::ArraySet(const void* array, int32 index, ContainerData& out)
{
  // The reverse direction: the element is read out into the container value, again 1 or 0.
  const T* element = ArrayElement<T>(array, index);
  if (element == nullptr) return 0;
  out = ContainerData(*element);
  return 1;
}

// The member definitions exist only in this file, so each plain type needs an explicit
// instantiation here as well as its ValueTraits.
template class PlainValueType<String, DA_STRING>;
template class PlainValueType<int32, DA_LONG>;
template class PlainValueType<Real, DA_REAL>;
template class PlainValueType<Vector, DA_VECTOR>;
template class PlainValueType<Matrix, DA_MATRIX>;
template class PlainValueType<BaseTime, DA_TIME>;
template class PlainValueType<Filename, DA_FILENAME>;

// Vector

bool VectorValueType::GetSubDescription(const void*, Description* description, int32& flags,
                                        const BaseContainer* settings)
{
  // When nothing loads, the flags are left alone and the answer reflects whatever an earlier
  // handler already set.
  if (description == nullptr || !description->LoadById(DESCRIPTION_VECTOR))
    return (flags & DATATYPE_FLAG_HANDLED) != 0;
  flags |= DATATYPE_FLAG_HANDLED;
  // Without settings the unit reads as 0, the same as no unit.
  const int32 unit = settings != nullptr ? settings->GetInt(ELEM_UNIT) : 0;
  // Without a unit the components keep the settings of the description file.
  if (unit == 0) return true;
  const Vector zero;
  // Missing limits and step read as the zero vector, so their components become 0.
  Vector min = settings->GetVector(ELEM_MIN, zero);
  Vector max = settings->GetVector(ELEM_MAX, zero);
  Vector step = settings->GetVector(ELEM_STEP, zero);
  static const char* const angleNames[3] = {"H", "P", "B"};
  for (int32 c = 0; c < 3; ++c) {
    // c = 0, 1, 2 gives the ids 1000, 1001 and 1002.
    const int32 id = SUBPARAMETER_X + c;
    BaseContainer* sub = SubParameterSettings(description, id);
    // A component missing from the loaded description is skipped, and the others are still set.
    if (sub == nullptr) continue;
    sub->SetInt(ELEM_UNIT, unit);
    // Only the degree unit renames the components; any other unit keeps the description file's
    // names.
    if (unit == DESCUNIT_DEGREE) SetNames(*sub, angleNames[c]);
    // Each component takes its own part of the limits: a min of (0, -90, 10) gives X a minimum of
    // 0, Y -90 and Z 10.
    sub->SetFloat(ELEM_MIN, *Component(min, id));
    sub->SetFloat(ELEM_MAX, *Component(max, id));
    sub->SetFloat(ELEM_STEP, *Component(step, id));
  }
  return true;
}

bool VectorValueType::GetSubParameter(const void* value, const ParameterId& rest, ContainerData& out,
                                      int32& flags)
{
  // An empty rest means level 0, which is the whole vector.
  if (value != nullptr && GetVectorPart(As<Vector>(value), LevelId(rest, 0), out))
    flags |= DATATYPE_FLAG_HANDLED;
  return (flags & DATATYPE_FLAG_HANDLED) != 0;
}

bool VectorValueType::SetSubParameter(void* value, const ParameterId& rest, const ContainerData& in,
                                      int32& flags)
{
  // A failed write leaves the vector untouched and the flags unchanged.
  if (value != nullptr && SetVectorPart(*static_cast<Vector*>(value), LevelId(rest, 0), in))
    flags |= DATATYPE_FLAG_HANDLED;
  return (flags & DATATYPE_FLAG_HANDLED) != 0;
}

// Matrix

bool MatrixValueType::GetSubDescription(const void*, Description* description, int32& flags,
                                        const BaseContainer*)
{
  // Unlike the vector type, settings are ignored: the matrix description is loaded as it stands.
  if (description != nullptr && description->LoadById(DESCRIPTION_MATRIX)) flags |= DATATYPE_FLAG_HANDLED;
  return (flags & DATATYPE_FLAG_HANDLED) != 0;
}

bool MatrixValueType::GetSubParameter(const void* value, const ParameterId& rest, ContainerData& out,
                                      int32& flags)
{
  if (value == nullptr) return (flags & DATATYPE_FLAG_HANDLED) != 0;
  // Axis needs a mutable matrix, so the value is copied, and only the copy is read.
  Matrix matrix = As<Matrix>(value);
  const int32 axisId = LevelId(rest, 0);
  if (axisId == SUBPARAMETER_WHOLE) {
    out = ContainerData(matrix);
    flags |= DATATYPE_FLAG_HANDLED;
  } else if (const Vector* axis = Axis(matrix, axisId)) {
    // For example, rest {1001, 1002} reads the z component of the first axis as a REAL.
    if (GetVectorPart(*axis, LevelId(rest, 1), out)) flags |= DATATYPE_FLAG_HANDLED;
  }
  return (flags & DATATYPE_FLAG_HANDLED) != 0;
}

bool MatrixValueType::SetSubParameter(void* value, const ParameterId& rest, const ContainerData& in,
                                      int32& flags)
{
  if (value == nullptr) return (flags & DATATYPE_FLAG_HANDLED) != 0;
  Matrix& matrix = *static_cast<Matrix*>(value);
  const int32 axisId = LevelId(rest, 0);
  if (axisId == SUBPARAMETER_WHOLE) {
    // Only a matrix value replaces the whole matrix; any other kind leaves it unhandled.
    if (in.GetType() == DA_MATRIX) {
      matrix = in.GetMatrix();
      flags |= DATATYPE_FLAG_HANDLED;
    }
  } else if (Vector* axis = Axis(matrix, axisId)) {
    // For example, rest {1000} replaces the whole offset, but only with a vector value.
    if (SetVectorPart(*axis, LevelId(rest, 1), in)) flags |= DATATYPE_FLAG_HANDLED;
  }
  return (flags & DATATYPE_FLAG_HANDLED) != 0;
}

// Link

void* LinkValueType::AllocData() { return new (std::nothrow) AliasLink(); }
void LinkValueType::FreeData(void* data) { delete static_cast<AliasLink*>(data); }
bool LinkValueType::CopyData(const void* source, void* destination, AliasTable* table)
{
  if (source == nullptr || destination == nullptr) return false;
  // The source link copies itself into the destination through the alias table it is given.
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
  // GetId() is DA_ALIASLINK, so only link data is converted.
  if (type != GetId() || raw == nullptr) return 2;
  // The cast to the ContainerLink base selects the ContainerData constructor for links.
  out = ContainerData(static_cast<const ContainerLink&>(As<AliasLink>(raw)));
  return out.GetType() != DA_NIL ? 0 : 2;
}
int32 LinkValueType::ArrayGet(const ContainerData& value, void* array, int32 index)
{
  // Link arrays hold pointers, so the element is reached through the array pointer's address.
  AliasLink* element = PointerElementAt<AliasLink>(array, index);
  // A value read before the scene's links were installed holds a bare key: it has no link to give.
  const auto* link =
    dynamic_cast<const AliasLink*>(value.GetType() == DA_ALIASLINK ? value.GetLinkObject() : nullptr);
  // Both a reachable element and a real link are needed; otherwise nothing is written.
  if (element == nullptr || link == nullptr) return 0;
  // No alias table is given, so the link is copied without translation.
  link->CopyTo(element, nullptr);
  return 1;
}
int32 LinkValueType::ArraySet(const void* array, int32 index, ContainerData& out)
{
  const AliasLink* element = PointerElementAt<AliasLink>(array, index);
  if (element == nullptr) return 0;
  // The element is read out through the same ContainerLink cast that ConvertFromRaw uses.
  out = ContainerData(static_cast<const ContainerLink&>(*element));
  return 1;
}

// Colour

bool GetColorSubDescription(CustomDataType* vectorType, const void* value, Description* description,
                            int32& flags, const BaseContainer* settings)
{
  // A missing vector type or a failed vector description gives false, and no component is renamed.
  if (vectorType == nullptr || !vectorType->GetSubDescription(value, description, flags, settings))
    return false;
  static const char* const names[3] = {"R", "G", "B"};
  // This runs after the vector pass, so it overrides it: a colour with a degree unit first gets H,
  // P, B in degrees, then ends up as R, G, B in percent.
  for (int32 c = 0; c < 3; ++c) {
    BaseContainer* sub = SubParameterSettings(description, SUBPARAMETER_X + c);
    if (sub == nullptr) continue;
    SetNames(*sub, names[c]);
    sub->SetInt(ELEM_UNIT, DESCUNIT_PERCENT);
  }
  return true;
}
