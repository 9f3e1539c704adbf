// The registrations of custom GUI types, custom data types and resource data types (plug-in types 27,
// 28 and 29). Each type function keeps the plug-in's record in an entry of its own: a custom GUI type's
// entry sits in the plug-in tree, the data types' entries are held by the registry (types 29 and 30)
// through the records that the value layer looks up. The program's own types register through the same
// functions by the wrappers RegisterCustomGuiPlugin, RegisterCustomDataTypePlugin and
// RegisterResourceDataTypePlugin.
#pragma once

#include "foundation/ge_types.h"
#include "plugin/plugin_entry.h"

// The entry of a custom data type: besides its record it answers the type's id, both as the value
// type's and as the id of the resource data type that describes it.
class CustomDataTypePluginEntry : public PluginEntry
{
public:
  using PluginEntry::PluginEntry;
  virtual int32 GetDataTypeId() const = 0;
  virtual int32 GetResourceDataTypeId() const = 0;
};

// The entry of a registered custom data type (PLUGINTYPE_CUSTOMDATATYPE) or resource data type
// (PLUGINTYPE_RESOURCEDATATYPE) of that id; null when none is registered.
PluginEntry* FindDataTypeEntry(int32 id, int32 pluginType);
// The plug-in's record of the registered type of that kind (the entry's copy, which a library reads
// as its own record); null when no registration of it holds the id. Found as the value layer finds
// the type, through the lookup table or the registry.
void* FindDataTypePluginRecord(int32 id, int32 pluginType);
