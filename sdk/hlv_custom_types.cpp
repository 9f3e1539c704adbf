// The forwarders and registration wrappers of custom data types, resource data types and custom GUI
// types.
#include "hlv_custom_types.h"

#include <cstring>

namespace {

// A forwarder of a const or non-const operation whose arguments pass through unchanged; a throwing
// operation answers the result's zero value.
template <auto Method>
struct Forward;

// Matches pointers to non-const member functions and defers to HlvForward; the specialisation
// below covers const members, calling them through a const pointer to the object.
template <class Class, class Result, class... Arguments, Result (Class::*Method)(Arguments...)>
struct Forward<Method>
{
  static Result Call(void* object, Arguments... arguments) noexcept
  {
    return HlvForward<Method>::Call(object, arguments...);
  }
};

template <class Class, class Result, class... Arguments, Result (Class::*Method)(Arguments...) const>
struct Forward<Method>
{
  static Result Call(void* object, Arguments... arguments) noexcept
  {
    try {
      return (static_cast<const Class*>(object)->*Method)(arguments...);
    } catch (...) {
      // For a void result the handler falls through and returns nothing; otherwise the zero value
      // is answered, for example false, 0 or null.
      if constexpr (!std::is_void_v<Result>) return Result{};
    }
  }
};

// The operations whose references travel as pointers in the record; a null pointer answers as a
// refusal.
template <class Class>
bool GetSubDescription(void* type, const void* value, Description* description, int32* flags,
                       const BaseContainer* settings) noexcept
{
  // The method takes the flags word by reference, so a null pointer is refused before
  // dereferencing. The method sets DATATYPE_FLAG_HANDLED in the caller's own word through that
  // reference. The template serves both CustomDataTypeData and ResourceDataTypeData, which declare
  // the same GetSubDescription.
  if (flags == nullptr) return false;
  try {
    return static_cast<Class*>(type)->GetSubDescription(value, description, *flags, settings);
  } catch (...) {
    return false;
  }
}

bool GetSubParameter(void* type, const void* value, const ParameterId* rest, ContainerData* out,
                     int32* flags) noexcept
{
  // Every pointer the method needs as a reference is checked first; any null answers false, like
  // an unhandled request.
  if (rest == nullptr || out == nullptr || flags == nullptr) return false;
  try {
    return static_cast<CustomDataTypeData*>(type)->GetSubParameter(value, *rest, *out, *flags);
  } catch (...) {
    return false;
  }
}

bool SetSubParameter(void* type, void* value, const ParameterId* rest, const ContainerData* in,
                     int32* flags) noexcept
{
  if (rest == nullptr || in == nullptr || flags == nullptr) return false;
  try {
    return static_cast<CustomDataTypeData*>(type)->SetSubParameter(value, *rest, *in, *flags);
  } catch (...) {
    return false;
  }
}

bool CheckValue(void* type, const BaseContainer* description, ContainerData* value) noexcept
{
  if (description == nullptr || value == nullptr) return false;
  try {
    return static_cast<CustomDataTypeData*>(type)->CheckValue(*description, *value);
  } catch (...) {
    return false;
  }
}

int32 ConvertFromRaw(void* type, int32 kind, const void* raw, ContainerData* out) noexcept
{
  // A missing out or a throw answers 2, "out holds no value", and not DATATYPE_CONVERT_DEFAULT
  // (-1), which would let the host make the default copy.
  if (out == nullptr) return 2;
  try {
    return static_cast<CustomDataTypeData*>(type)->ConvertFromRaw(kind, raw, *out);
  } catch (...) {
    return 2;
  }
}

int32 ArrayGet(void* type, const ContainerData* value, void* array, int32 index) noexcept
{
  // 0 is the "not done" answer of both array operations, so a null value or a throw reads as
  // nothing stored.
  if (value == nullptr) return 0;
  try {
    return static_cast<CustomDataTypeData*>(type)->ArrayGet(*value, array, index);
  } catch (...) {
    return 0;
  }
}

int32 ArraySet(void* type, const void* array, int32 index, ContainerData* out) noexcept
{
  if (out == nullptr) return 0;
  try {
    return static_cast<CustomDataTypeData*>(type)->ArraySet(array, index, *out);
  } catch (...) {
    return 0;
  }
}

void* AllocGui(void* type, const BaseContainer* settings) noexcept
{
  // Null settings answer null, the same answer as a type without a GUI object of its own.
  if (settings == nullptr) return nullptr;
  try {
    return static_cast<CustomGuiData*>(type)->Alloc(*settings);
  } catch (...) {
    return nullptr;
  }
}

template <class Record>
void FillHead(Record* record, int32 info, void (*free)(void*), void* object)
{
  // The whole record is zeroed first, so every reserved word and every callback the Fill function
  // leaves unset is null. Only then are the head's info, free and user words written.
  std::memset(static_cast<void*>(record), 0, sizeof(Record));
  record->head.info = info;
  record->head.free = free;
  record->head.user = reinterpret_cast<intptr_t>(object);
}

template <class Record, class Class>
bool RegisterRecord(int32 type, const Record& record, const String* name, Class* object)
{
  // The id is read from the object before it can be deleted. On refusal the object is deleted
  // here, so the caller must not use it after a false answer.
  if (RegisterPluginRecord(type, object->GetId(), name, &record, int32(sizeof record))) return true;
  delete object;
  return false;
}

} // namespace

CustomDataTypePluginRecord* FillCustomDataTypeCallbacks(CustomDataTypePluginRecord* record, int32 info,
                                                        CustomDataTypeData* type, int32 version)
{
  // Both checks come before FillHead, so a null argument leaves the caller's record untouched and
  // takes no ownership of the object.
  if (record == nullptr || type == nullptr) return nullptr;
  using T = CustomDataTypeData;
  // The free word lets the record delete the object; from here on the record owns it.
  FillHead(record, info, HlvDeleteObject<T>, type);
  // Word 16. For a custom data type this is the chunk level that ReadData later receives as level.
  record->version = version;
  record->AllocData = Forward<&T::AllocData>::Call;
  record->FreeData = Forward<&T::FreeData>::Call;
  record->CopyData = Forward<&T::CopyData>::Call;
  record->Compare = Forward<&T::Compare>::Call;
  record->WriteData = Forward<&T::WriteData>::Call;
  record->ReadData = Forward<&T::ReadData>::Call;
  record->GetResourceSymbol = Forward<&T::GetResourceSymbol>::Call;
  // The operations whose virtual methods take references use the null-checking wrappers above
  // rather than Forward.
  record->CheckValue = CheckValue;
  record->FillDefaults = Forward<&T::FillDefaults>::Call;
  record->GetProperties = Forward<&T::GetProperties>::Call;
  record->GraphConvertTo = Forward<&T::GraphConvertTo>::Call;
  record->GetSubDescription = GetSubDescription<T>;
  record->GetSubParameter = GetSubParameter;
  record->GraphConvertFrom = Forward<&T::GraphConvertFrom>::Call;
  record->ConvertFromRaw = ConvertFromRaw;
  record->SetSubParameter = SetSubParameter;
  record->GraphMessage = Forward<&T::GraphMessage>::Call;
  record->ArrayGet = ArrayGet;
  record->ArraySet = ArraySet;
  record->GetValueTypeId = Forward<&T::GetValueTypeId>::Call;
  record->GetId = Forward<&T::GetId>::Call;
  record->GraphSet = Forward<&T::GraphSet>::Call;
  record->GraphFill = Forward<&T::GraphFill>::Call;
  record->GetGraphFlags = Forward<&T::GetGraphFlags>::Call;
  record->GraphObjectOperation = Forward<&T::GraphObjectOperation>::Call;
  record->GraphOperationB = Forward<&T::GraphOperationB>::Call;
  record->GraphOperationA = Forward<&T::GraphOperationA>::Call;
  return record;
}

ResourceDataTypePluginRecord* FillResourceDataTypeCallbacks(ResourceDataTypePluginRecord* record, int32 info,
                                                            ResourceDataTypeData* type, int32 version)
{
  if (record == nullptr || type == nullptr) return nullptr;
  using T = ResourceDataTypeData;
  FillHead(record, info, HlvDeleteObject<T>, type);
  record->version = version;
  record->GetResourceSymbol = Forward<&T::GetResourceSymbol>::Call;
  record->GetKeywords = Forward<&T::GetKeywords>::Call;
  record->FillDefaults = Forward<&T::FillDefaults>::Call;
  record->GetBaseType = Forward<&T::GetBaseType>::Call;
  record->GetSubDescription = GetSubDescription<T>;
  record->GraphObjectOperation = Forward<&T::GraphObjectOperation>::Call;
  record->GetDescriptionFlags = Forward<&T::GetDescriptionFlags>::Call;
  record->GetId = Forward<&T::GetId>::Call;
  return record;
}

CustomGuiPluginRecord* FillCustomGuiCallbacks(CustomGuiPluginRecord* record, int32 info, CustomGuiData* type)
{
  if (record == nullptr || type == nullptr) return nullptr;
  using T = CustomGuiData;
  FillHead(record, info, HlvDeleteObject<T>, type);
  // AllocGui replaces Forward because Alloc takes the settings by reference.
  record->Alloc = AllocGui;
  record->Free = Forward<&T::Free>::Call;
  record->GetSymbol = Forward<&T::GetSymbol>::Call;
  record->GetProperties = Forward<&T::GetProperties>::Call;
  record->GetResourceDataTypes = Forward<&T::GetResourceDataTypes>::Call;
  return record;
}

bool RegisterCustomDataTypeRecord(const String* name, int32 info, CustomDataTypeData* type, int32 version)
{
  // Left uninitialised because FillCustomDataTypeCallbacks zeroes it. Since the record is local, a
  // null answer means type was null, and nothing is deleted.
  CustomDataTypePluginRecord record;
  if (FillCustomDataTypeCallbacks(&record, info, type, version) == nullptr) return false;
  // On refusal RegisterRecord deletes type, so the caller gives it up whatever the answer.
  return RegisterRecord(PLUGINTYPE_CUSTOMDATATYPE, record, name, type);
}

bool RegisterResourceDataTypeRecord(const String* name, int32 info, ResourceDataTypeData* type, int32 version)
{
  // Same pattern as the custom data type: the Fill function clears the record, a null type answers
  // false, and RegisterRecord deletes the object if the host refuses.
  ResourceDataTypePluginRecord record;
  if (FillResourceDataTypeCallbacks(&record, info, type, version) == nullptr) return false;
  return RegisterRecord(PLUGINTYPE_RESOURCEDATATYPE, record, name, type);
}

bool RegisterCustomGuiRecord(const String* name, int32 info, CustomGuiData* type)
{
  CustomGuiPluginRecord record;
  if (FillCustomGuiCallbacks(&record, info, type) == nullptr) return false;
  return RegisterRecord(PLUGINTYPE_CUSTOMGUI, record, name, type);
}
