// Custom data types: the operations on the values of one value type, and resource data types, the kinds
// that descriptions name. Plug-ins add value types from id 1000000 on; the program's basic types register
// under the ids of the built-in value kinds (15 integer, 23 vector ...), whose values stay built-in
// container values. Both are kept in the registry (types 29 and 30) under their ids; at start-up sorted
// tables are built so that values find their type by bisection.
#pragma once

#include "foundation/ge_types.h"

#include "hlv_custom_types.h"

// The program's own custom data types: the interface library's class with the default raw conversion,
// which builds values of the built-in kinds through the typed constructors of ContainerData.
class CustomDataType : public CustomDataTypeData
{
public:
  // Makes out a value of the type from a raw value: 0 when out then holds a value, 2 when the type is
  // not this one's, raw is null or the value could not be made.
  int32 ConvertFromRaw(int32 type, const void* raw, ContainerData& out) override;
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

// The program's own resource data types: by default the sub-description and the node-graph object
// operation are the base type's.
class ResourceDataType : public ResourceDataTypeData
{
public:
  bool GetSubDescription(const void* value, Description* description, int32& flags,
                         const BaseContainer* settings) override;
  int32 GraphObjectOperation(void* argument) override;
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

// Registration goes through RegisterPlugin (plug-in types 28 and 29, the plug-in host's registration
// wrappers): the registry entry's data is the record that the registration's entry holds.
// Registers a custom data type under its id (registry type 29) together with a resource data type of the
// same id, so that descriptions can name it by its symbol. The registration takes over the object; false,
// with nothing registered and the object not taken, for a null object, an id that is already registered,
// an id below 1000000 that is not one of the built-in value kinds (a value of such an id could not be
// stored), or while another type's description is set up. Unless the info word has DATATYPE_INFO_NOGRAPH
// or DATATYPE_INFO_NOGRAPH_ALT the type is also offered to the node-graph bridge, whose answer does not
// matter here.
bool RegisterCustomDataTypePlugin(const String& name, int32 info, CustomDataType* type, int32 version);
// The same for a resource data type (registry type 30). One that describes no value type (base type 0)
// is refused, unless the info word keeps it from the node-graph bridge.
bool RegisterResourceDataTypePlugin(const String& name, int32 info, ResourceDataType* type, int32 version);

// The registration record of a type, or null. Uses the sorted table when it is built and holds the id,
// else the registry.
const CustomDataTypeRecord* FindCustomDataTypePlugin(int32 id);
const ResourceDataTypeRecord* FindResourceDataTypePlugin(int32 id);
// The base value type of a resource data type (a custom data type is its own base); 0 when unknown.
int32 GetResourceDataTypeBase(int32 id);

// The sorted lookup tables of registry types 29 and 30, built by the start-up. A failed allocation leaves
// a table missing; lookups then go through the registry.
bool BuildDataTypeTables();
// The shut-down's step before the libraries are ended: the registrations that libraries made (resource
// data types first) and both tables go.
void FreeDataTypeTables();
// Removes every registration (the end of the shut-down, and tests); the records and their objects are
// deleted.
void FreeCustomDataTypes();
// The tables alone: frees both, or takes one record out of them (its registration is going).
void ClearDataTypeTables();
void ForgetDataTypeRecord(const void* record);
