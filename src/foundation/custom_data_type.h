// Custom data types: value types (ids from 1000000) that plug-ins add to containers, and resource data
// types, the kinds that descriptions name. Both are kept in the registry (types 29 and 30) under their
// ids; at start-up sorted tables are built so that values find their type by bisection.
#pragma once

#include "foundation/ge_types.h"

class AliasTable;
class BaseContainer;
class ContainerData;
class Description;
class HyperFile;
class ParameterId;
class String;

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
    if (data)
      type->FreeData(data);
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
};

struct ResourceDataTypeRecord
{
  int32 id = 0;
  int32 version = 0;
  int32 info = 0;
  String* name = nullptr;
  ResourceDataType* type = nullptr;
};

// Registers a custom data type under its id (registry type 29). The record takes over the object; false,
// with nothing registered and the object not taken, for a null object, an id below 1000000 or an id that
// is already registered.
bool RegisterCustomDataTypePlugin(const String& name, int32 info, CustomDataType* type, int32 version);
bool RegisterResourceDataTypePlugin(const String& name, int32 info, ResourceDataType* type, int32 version);

// The registration record of a type, or null. Uses the sorted table when it is built, else the registry.
const CustomDataTypeRecord* FindCustomDataTypePlugin(int32 id);
const ResourceDataTypeRecord* FindResourceDataTypePlugin(int32 id);

// The sorted lookup tables of registry types 29 and 30, built by the start-up and freed by the shut-down.
// A failed allocation leaves a table missing; lookups then go through the registry.
bool BuildDataTypeTables();
void FreeDataTypeTables();

// Removes every registration (the shut-down, and tests); the records and their objects are deleted.
void FreeCustomDataTypes();
