// Custom data types: the operations on the values of one value type, and resource data types, the kinds
// that descriptions name. Plug-ins add value types from id 1000000 on; the program's basic types register
// under the ids of the built-in value kinds (15 integer, 23 vector ...), whose values stay built-in
// container values. Both are kept in the registry (types 29 and 30) under their ids; at start-up sorted
// tables are built so that values find their type by bisection.
#pragma once

#include "foundation/ge_types.h"

class AliasTable;
class BaseContainer;
class ContainerData;
class Description;
class HyperFile;
class ParameterId;
class String;
struct GraphValueArray;

// The handled bit of the flags word that the sub-parameter operations take and answer.
constexpr int32 DATATYPE_FLAG_HANDLED = 2;

struct ResourceDataTypeKeyword;

// The operations of a custom data type, as a plug-in hands them over. Every operation is called on the
// object that was registered.
class CustomDataType
{
public:
  virtual ~CustomDataType() = default;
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
  // Makes out a value of the type from a raw value: 0 when out then holds a value, 2 when the type is
  // not this one's, raw is null or the value could not be made. The default builds it through the
  // typed constructors of ContainerData.
  virtual int32 ConvertFromRaw(int32 type, const void* raw, ContainerData& out);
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

// The registration record of a custom data type. Values of the type hold a pointer to it.
struct CustomDataTypeRecord
{
  int32 id = 0;
  int32 version = 0; // written as the level of every stored value's chunk
  int32 info = 0;
  String* name = nullptr;
  CustomDataType* type = nullptr;

  void* Alloc() const { return type->AllocData(); }
  void Free(void* data) const
  {
    if (data) type->FreeData(data);
  }
  bool Copy(const void* source, void* destination, AliasTable* table) const
  {
    return type->CopyData(source, destination, table);
  }
  int32 Compare(const void* a, const void* b) const { return type->Compare(a, b); }
  bool Write(const void* data, HyperFile* file) const { return type->WriteData(data, file); }
  bool Read(void* data, HyperFile* file, int32 level) const { return type->ReadData(data, file, level); }
};

// A keyword of a resource data type's description syntax: {form, id, keyword}; a table ends with form 0.
struct ResourceDataTypeKeyword
{
  int32 form;
  int32 id;
  const char* keyword;
};

// The operations of a resource data type.
class ResourceDataType
{
public:
  virtual ~ResourceDataType() = default;
  virtual int32 GetId() const = 0;
  // The custom data type (or built-in value type) that holds its values.
  virtual int32 GetBaseType() const = 0;
  virtual const char* GetResourceSymbol() const { return nullptr; }
  virtual const ResourceDataTypeKeyword* GetKeywords() const { return nullptr; }
  virtual void FillDefaults(BaseContainer* settings) { (void)settings; }
  // Bit 0: values carry parameters of their own (a sub-description); bit 1: the sub-description depends
  // on the value, so it is built from the elements' values; bit 4: see the parameter editor.
  virtual int32 GetDescriptionFlags() const { return 0; }
  // The sub-description of a value (null: of the type in general), as CustomDataType::GetSubDescription;
  // by default the base type's.
  virtual bool GetSubDescription(const void* value, Description* description, int32& flags,
                                 const BaseContainer* settings);
  // The node-graph bridge's object operation; by default the base type's.
  virtual int32 GraphObjectOperation(void* argument);
};

struct ResourceDataTypeRecord
{
  int32 id = 0;
  int32 version = 0;
  int32 info = 0;
  String* name = nullptr;
  ResourceDataType* type = nullptr;
};

// Bits of the info word of a registration.
enum : int32
{
  DATATYPE_INFO_SUBPARAMETERS = 1,        // the parameter editor offers to expand the value
  DATATYPE_INFO_NOGRAPH = 8,              // not offered to the node-graph bridge
  DATATYPE_INFO_REPLACEGADGET = 16,       // the sub-parameters replace the value's own gadget
  DATATYPE_INFO_NOGRAPH_ALT = 0x20000000, // not offered to the node-graph bridge either
};

// Registers a custom data type under its id (registry type 29) together with a resource data type of the
// same id, so that descriptions can name it by its symbol. The record takes over the object; false, with
// nothing registered and the object not taken, for a null object, an id that is already registered, or
// an id below 1000000 that is not one of the built-in value kinds (a value of such an id could not be
// stored). Unless the info word has DATATYPE_INFO_NOGRAPH or DATATYPE_INFO_NOGRAPH_ALT the type is also
// offered to the node-graph bridge, whose answer does not matter here.
bool RegisterCustomDataTypePlugin(const String& name, int32 info, CustomDataType* type, int32 version);
// The same for a resource data type (registry type 30).
bool RegisterResourceDataTypePlugin(const String& name, int32 info, ResourceDataType* type, int32 version);

// The registration record of a type, or null. Uses the sorted table when it is built, else the registry.
const CustomDataTypeRecord* FindCustomDataTypePlugin(int32 id);
const ResourceDataTypeRecord* FindResourceDataTypePlugin(int32 id);
// The base value type of a resource data type (a custom data type is its own base); 0 when unknown.
int32 GetResourceDataTypeBase(int32 id);

// The sorted lookup tables of registry types 29 and 30, built by the start-up and freed by the shut-down.
// A failed allocation leaves a table missing; lookups then go through the registry.
bool BuildDataTypeTables();
void FreeDataTypeTables();

// Removes every registration (the shut-down, and tests); the records and their objects are deleted.
void FreeCustomDataTypes();
