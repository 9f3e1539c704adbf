// The slots of the general services table that the plug-in host itself provides: registration, the
// registry of the foundation layer, plug-in messages and the plug-in tree.
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "hlv_api.h"
#include "plugin/custom_types_plugin.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"

namespace {

ApiGeneral g_general{};

// Walking a registry type through the interface: the entry itself is the plug-in's cursor. Advancing
// and taking the next entry are one operation.
RegistryEntry* RegistryGetFirstOfType(int32 type)
{
  RegistryEntry* cursor = nullptr;
  return RegistryGetFirst(type, &cursor);
}

RegistryEntry* RegistryGetNextEntry(RegistryEntry* entry)
{
  RegistryEntry* cursor = entry;
  return entry != nullptr ? RegistryGetNext(&cursor) : nullptr;
}

bool GetRegistryEntry(RegistryEntry* entry, int32* type, int32* id, void** data)
{
  if (entry == nullptr) return false;
  if (type != nullptr) *type = entry->GetRegistryType();
  if (id != nullptr) *id = entry->GetId();
  if (data != nullptr) *data = entry->GetData();
  return true;
}

void* GetPluginEntryData(PluginEntry* entry) { return entry != nullptr ? entry->GetRecord() : nullptr; }

Filename* GetPluginFilename(PluginEntry* entry, Filename* out)
{
  if (entry != nullptr && out != nullptr) *out = entry->GetFile();
  return out;
}

int32 GetPluginId(PluginEntry* entry) { return entry != nullptr ? entry->GetPluginId() : 0; }

int32 GetPluginInfo(PluginEntry* entry) { return entry != nullptr ? entry->GetInfo() : 0; }

// A library reads the record it registered, not the host's view of the type.
void* FindCustomDataTypePlugin(int32 typeId)
{
  return FindDataTypePluginRecord(typeId, PLUGINTYPE_CUSTOMDATATYPE);
}

void* FindResourceDataTypePlugin(int32 id)
{
  return FindDataTypePluginRecord(id, PLUGINTYPE_RESOURCEDATATYPE);
}

void FillGeneral(PluginApiTable* table)
{
  g_general.RegisterPlugin = RegisterPlugin;
  g_general.RegistryAdd = RegistryAdd;
  g_general.RegistryRemove = RegistryRemove;
  g_general.RegistryFind = RegistryFind;
  g_general.RegistryGetLast = RegistryGetLast;
  g_general.RegistryGetFirst = RegistryGetFirstOfType;
  g_general.RegistryAdvance = RegistryGetNextEntry;
  g_general.RegistryGetNext = RegistryGetNextEntry;
  g_general.RegistryNewId = RegistryNewId;
  g_general.GetRegistryEntry = GetRegistryEntry;
  g_general.SendPluginMessage = SendPluginMessage;
  g_general.FindPluginEntry = FindPluginEntry;
  g_general.GetFirstPluginEntry = GetFirstPluginEntry;
  g_general.GetPluginEntryData = GetPluginEntryData;
  g_general.GetPluginFilename = GetPluginFilename;
  g_general.GetPluginId = GetPluginId;
  g_general.GetPluginInfo = GetPluginInfo;
  g_general.FindCustomDataTypePlugin = FindCustomDataTypePlugin;
  g_general.FindResourceDataTypePlugin = FindResourceDataTypePlugin;
  table->general = &g_general;
}

// The general table is the first one: the other fillers may add slots to it.
ApiTableFiller g_filler(0, FillGeneral);

} // namespace
