// The slots of the general services table that the plug-in host itself provides: registration, the
// registry of the foundation layer, plug-in messages and the plug-in tree.
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "hlv_api.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/register_plugin.h"

namespace {

ApiGeneral g_general{};

void FillGeneral(PluginApiTable* table)
{
  g_general.RegisterPlugin = RegisterPlugin;
  g_general.RegistryAdd = RegistryAdd;
  g_general.RegistryRemove = RegistryRemove;
  g_general.RegistryFind = RegistryFind;
  g_general.FindPluginEntry = FindPluginEntry;
  g_general.GetFirstPluginEntry = GetFirstPluginEntry;
  table->general = &g_general;
}

// The general table is the first one: the other fillers may add slots to it.
ApiTableFiller g_filler(0, FillGeneral);

} // namespace
