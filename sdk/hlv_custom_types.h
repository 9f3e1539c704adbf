// Custom data types, resource data types and custom GUI types (plug-in types 28, 29 and 27): the class
// objects that describe them and the flat records the host keeps. A custom data type adds a value type
// that containers hold (ids from 1000000 on), a resource data type makes a value type known to the
// description resources under a keyword, and a custom GUI type adds a parameter gadget. The Fill
// functions turn a class object into its record, filled with forwarders that call the object's
// operations with the object first; the record then owns the object (its free word deletes it).
//
// Records are laid out in pointer-sized words: word n is the field at byte n * 4 of the 32-bit
// interface. The custom data type record is 80 words, the other two 48.
#pragma once

#include <cstddef>

#include "hlv_plugin.h"

class AliasTable;
class BaseContainer;
class ContainerData;
class Description;
class HyperFile;
class ParameterId;
struct GraphValueArray;

// The handled bit of the flags word that the sub-parameter operations take and answer.
constexpr int32 DATATYPE_FLAG_HANDLED = 2;
// The answer of a raw conversion that leaves it to the host's default.
constexpr int32 DATATYPE_CONVERT_DEFAULT = -1;

// A keyword of a data type's description syntax: {form, id, keyword}; a table ends with form 0.
struct ResourceDataTypeKeyword
{
  int32 form;
  int32 id;
  const char* keyword;
};

// The operations of a custom data type. Every operation is called on the object that was registered.
class CustomDataTypeData
{
public:
  virtual ~CustomDataTypeData() = default;
  virtual int32 GetId() const = 0;
  // A new instance with the type's defaults, or null when memory runs out.
  virtual void* AllocData() = 0;
  virtual void FreeData(void* data) = 0;
  // Copies one instance into another, links redirected through the table; true on success.
  virtual bool CopyData(const void* source, void* destination, AliasTable* table) = 0;
  // 0 when equal.
  virtual int32 Compare(const void* a, const void* b) = 0;
  // The instance's content inside its chunk; the chunk level is the registered version.
  virtual bool WriteData(const void* data, HyperFile* file) = 0;
  virtual bool ReadData(void* data, HyperFile* file, int32 level) = 0;
  // The keyword under which description resources name the type, or null.
  virtual const char* GetResourceSymbol() const { return nullptr; }
  // The id of the type in the node-graph value bridge.
  virtual int32 GetValueTypeId() const { return GetId(); }
  // Further description keywords of parameters of this type, or null.
  virtual const ResourceDataTypeKeyword* GetProperties() const { return nullptr; }
  // The default description settings of a parameter of this type.
  virtual void FillDefaults(BaseContainer* settings) { (void)settings; }

  // The parts of a value, addressed by the ParameterId levels after the parameter's own. Each takes the
  // caller's flags word and sets DATATYPE_FLAG_HANDLED in it when it dealt with the request; the answer
  // is whether the flag is set. The defaults handle nothing.
  // Fills description with the parameters inside a value (value may be null: the type's own layout),
  // given the parameter's description settings.
  virtual bool GetSubDescription(const void* value, Description* description, int32& flags,
                                 const BaseContainer* settings)
  {
    (void)value, (void)description, (void)settings;
    return (flags & DATATYPE_FLAG_HANDLED) != 0;
  }
  virtual bool GetSubParameter(const void* value, const ParameterId& rest, ContainerData& out, int32& flags)
  {
    (void)value, (void)rest, (void)out;
    return (flags & DATATYPE_FLAG_HANDLED) != 0;
  }
  virtual bool SetSubParameter(void* value, const ParameterId& rest, const ContainerData& in, int32& flags)
  {
    (void)value, (void)rest, (void)in;
    return (flags & DATATYPE_FLAG_HANDLED) != 0;
  }
  // Limits a value about to be stored in a parameter with the description settings; false refuses it.
  virtual bool CheckValue(const BaseContainer& description, ContainerData& value)
  {
    (void)description, (void)value;
    return true;
  }

  // Raw values: what AllocData makes, and arrays of them side by side.
  // Makes out a value of the type from a raw value: 0 when out then holds a value, 2 when it does not.
  // This default answers DATATYPE_CONVERT_DEFAULT: the host then makes a value of the type holding a
  // copy of the raw value (CopyData), when the type is this one's and raw is given.
  virtual int32 ConvertFromRaw(int32 type, const void* raw, ContainerData& out)
  {
    (void)type, (void)raw, (void)out;
    return DATATYPE_CONVERT_DEFAULT;
  }
  // Stores value into element index of a raw array; 1 when done, 0 when not (the default).
  virtual int32 ArrayGet(const ContainerData& value, void* array, int32 index)
  {
    (void)value, (void)array, (void)index;
    return 0;
  }
  // Sets out from element index of a raw array; 1 when done, 0 when not (the default).
  virtual int32 ArraySet(const void* array, int32 index, ContainerData& out)
  {
    (void)array, (void)index, (void)out;
    return 0;
  }

  // The node-graph value bridge. The engine defines what the arguments carry; these defaults treat an
  // argument as a value of this type and handle nothing else (2 = not handled).
  virtual int32 GetGraphFlags() const { return 0; }
  virtual bool GraphSet(void* value, const void* argument)
  {
    return argument != nullptr && CopyData(argument, value, nullptr);
  }
  virtual bool GraphFill(void* value, const void* argument) { return GraphSet(value, argument); }
  virtual int32 GraphOperationA(void* argument)
  {
    (void)argument;
    return 0;
  }
  virtual int32 GraphOperationB(void* argument)
  {
    (void)argument;
    return 0;
  }
  virtual int32 GraphObjectOperation(void* argument)
  {
    (void)argument;
    return 0;
  }
  // This type's value into element index of an array of another value type.
  virtual int32 GraphConvertTo(int32 type, const void* value, GraphValueArray* array, int32 index)
  {
    (void)type, (void)value, (void)array, (void)index;
    return 2;
  }
  // Element index of an array of another value type into this type's value.
  virtual int32 GraphConvertFrom(int32 type, const GraphValueArray* array, int32 index, void* value)
  {
    (void)type, (void)array, (void)index, (void)value;
    return 2;
  }
  virtual int32 GraphMessage(int32 type, void* a, void* b, void* destination, void* argument)
  {
    (void)type, (void)a, (void)b, (void)destination, (void)argument;
    return 2;
  }
};

// The operations of a resource data type.
class ResourceDataTypeData
{
public:
  virtual ~ResourceDataTypeData() = default;
  virtual int32 GetId() const = 0;
  // The custom data type (or built-in value type) that holds its values; 0 describes none, and such a
  // type is refused.
  virtual int32 GetBaseType() const = 0;
  virtual const char* GetResourceSymbol() const { return nullptr; }
  virtual const ResourceDataTypeKeyword* GetKeywords() const { return nullptr; }
  virtual void FillDefaults(BaseContainer* settings) { (void)settings; }
  // Bit 0: values carry parameters of their own (a sub-description); bit 1: the sub-description depends
  // on the value, so it is built from the elements' values; bit 4: see the parameter editor.
  virtual int32 GetDescriptionFlags() const { return 0; }
  // The sub-description of a value (null: of the type in general), as
  // CustomDataTypeData::GetSubDescription; handles nothing by default.
  virtual bool GetSubDescription(const void* value, Description* description, int32& flags,
                                 const BaseContainer* settings)
  {
    (void)value, (void)description, (void)settings;
    return (flags & DATATYPE_FLAG_HANDLED) != 0;
  }
  // The node-graph bridge's object operation.
  virtual int32 GraphObjectOperation(void* argument)
  {
    (void)argument;
    return 0;
  }
};

// The operations of a custom GUI type.
class CustomGuiData
{
public:
  virtual ~CustomGuiData() = default;
  virtual int32 GetId() const = 0;
  // Makes the GUI object of a gadget with these description settings and answers the handle of its
  // embedded dialog; null for types without an object of their own.
  virtual void* Alloc(const BaseContainer& settings)
  {
    (void)settings;
    return nullptr;
  }
  // Destroys an object made by Alloc (only when both are given).
  virtual void Free(void* handle, void* object) { (void)handle, (void)object; }
  // The keyword after CUSTOMGUI and in dialog layouts.
  virtual const char* GetSymbol() const = 0;
  // Further layout keywords: {kind, property id, keyword} records ending with kind 0, or null.
  virtual const ResourceDataTypeKeyword* GetProperties() const { return nullptr; }
  // Stores the address of the array of resource data type ids that the GUI shows; answers its length.
  virtual int32 GetResourceDataTypes(const int32** types) const = 0;
};

// The custom data type record (plug-in type 28). Every callback takes the class object (head.user)
// first.
struct CustomDataTypePluginRecord
{
  PluginRecordHead head;
  void* reserved13[3];
  int32 version; // word 16: the level of every stored value's chunk
  void* (*AllocData)(void* type);
  void (*FreeData)(void* type, void* data);
  bool (*CopyData)(void* type, const void* source, void* destination, AliasTable* table);
  int32 (*Compare)(void* type, const void* a, const void* b);
  bool (*WriteData)(void* type, const void* data, HyperFile* file);
  bool (*ReadData)(void* type, void* data, HyperFile* file, int32 level);
  const char* (*GetResourceSymbol)(void* type);
  void* reserved24;
  bool (*CheckValue)(void* type, const BaseContainer* description, ContainerData* value); // word 25
  void (*FillDefaults)(void* type, BaseContainer* settings);
  const ResourceDataTypeKeyword* (*GetProperties)(void* type);
  int32 (*GraphConvertTo)(void* type, int32 other, const void* value, GraphValueArray* array, int32 index);
  bool (*GetSubDescription)(void* type, const void* value, Description* description, int32* flags,
                            const BaseContainer* settings);
  bool (*GetSubParameter)(void* type, const void* value, const ParameterId* rest, ContainerData* out,
                          int32* flags);
  int32 (*GraphConvertFrom)(void* type, int32 other, const GraphValueArray* array, int32 index, void* value);
  int32 (*ConvertFromRaw)(void* type, int32 kind, const void* raw, ContainerData* out);
  bool (*SetSubParameter)(void* type, void* value, const ParameterId* rest, const ContainerData* in,
                          int32* flags);
  int32 (*GraphMessage)(void* type, int32 message, void* a, void* b, void* destination, void* argument);
  void* reserved35;
  int32 (*ArrayGet)(void* type, const ContainerData* value, void* array, int32 index);
  int32 (*ArraySet)(void* type, const void* array, int32 index, ContainerData* out);
  int32 (*GetValueTypeId)(void* type); // word 38
  int32 (*GetId)(void* type);
  bool (*GraphSet)(void* type, void* value, const void* argument); // word 40
  bool (*GraphFill)(void* type, void* value, const void* argument);
  int32 (*GetGraphFlags)(void* type);
  int32 (*GraphObjectOperation)(void* type, void* argument);
  int32 (*GraphOperationB)(void* type, void* argument);
  int32 (*GraphOperationA)(void* type, void* argument);
  void* reserved46[34];
};
static_assert(offsetof(CustomDataTypePluginRecord, version) == 16 * sizeof(void*));
static_assert(offsetof(CustomDataTypePluginRecord, AllocData) == 17 * sizeof(void*));
static_assert(offsetof(CustomDataTypePluginRecord, reserved24) == 24 * sizeof(void*));
static_assert(offsetof(CustomDataTypePluginRecord, GetValueTypeId) == 38 * sizeof(void*));
static_assert(offsetof(CustomDataTypePluginRecord, GraphOperationA) == 45 * sizeof(void*));
static_assert(sizeof(CustomDataTypePluginRecord) == 80 * sizeof(void*));

// The resource data type record (plug-in type 29).
struct ResourceDataTypePluginRecord
{
  PluginRecordHead head;
  void* reserved13[3];
  int32 version; // word 16
  const char* (*GetResourceSymbol)(void* type);
  const ResourceDataTypeKeyword* (*GetKeywords)(void* type);
  void (*FillDefaults)(void* type, BaseContainer* settings);
  // Word 20: the value type the resource data type describes; 0 for none.
  int32 (*GetBaseType)(void* type);
  bool (*GetSubDescription)(void* type, const void* value, Description* description, int32* flags,
                            const BaseContainer* settings);
  int32 (*GraphObjectOperation)(void* type, void* argument);
  int32 (*GetDescriptionFlags)(void* type);
  int32 (*GetId)(void* type);
  void* reserved25[23];
};
static_assert(offsetof(ResourceDataTypePluginRecord, version) == 16 * sizeof(void*));
static_assert(offsetof(ResourceDataTypePluginRecord, GetBaseType) == 20 * sizeof(void*));
static_assert(sizeof(ResourceDataTypePluginRecord) == 48 * sizeof(void*));

// The custom GUI record (plug-in type 27).
struct CustomGuiPluginRecord
{
  PluginRecordHead head;
  void* reserved13[3];
  void* (*Alloc)(void* type, const BaseContainer* settings); // word 16
  void (*Free)(void* type, void* handle, void* object);
  const char* (*GetSymbol)(void* type);
  const ResourceDataTypeKeyword* (*GetProperties)(void* type);
  int32 (*GetResourceDataTypes)(void* type, const int32** types);
  void* reserved21[27];
};
static_assert(offsetof(CustomGuiPluginRecord, Alloc) == 16 * sizeof(void*));
static_assert(offsetof(CustomGuiPluginRecord, GetResourceDataTypes) == 20 * sizeof(void*));
static_assert(sizeof(CustomGuiPluginRecord) == 48 * sizeof(void*));

// Clear the record and fill it for the object: info, the object-freeing function, the object as user
// data, the version and a forwarder per operation. Null for a null record or object.
CustomDataTypePluginRecord* FillCustomDataTypeCallbacks(CustomDataTypePluginRecord* record, int32 info,
                                                        CustomDataTypeData* type, int32 version);
ResourceDataTypePluginRecord* FillResourceDataTypeCallbacks(ResourceDataTypePluginRecord* record, int32 info,
                                                            ResourceDataTypeData* type, int32 version);
CustomGuiPluginRecord* FillCustomGuiCallbacks(CustomGuiPluginRecord* record, int32 info, CustomGuiData* type);

// A plug-in's registrations through the host (general slot 59): the id is the object's, and the
// registration owns the object from then on; when the host refuses it the object is deleted here.
bool RegisterCustomDataTypeRecord(const String* name, int32 info, CustomDataTypeData* type, int32 version);
bool RegisterResourceDataTypeRecord(const String* name, int32 info, ResourceDataTypeData* type,
                                    int32 version);
bool RegisterCustomGuiRecord(const String* name, int32 info, CustomGuiData* type);
