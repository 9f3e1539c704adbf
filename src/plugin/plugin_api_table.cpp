// The master table and its builder.
#include "plugin/plugin_api_table.h"

#include <algorithm>
#include <vector>

#include "hlv_api.h"
#include "plugin/plugin_host.h"
#include "resource/module_register.h"
#include "system/ge_plugin_library.h"

namespace {

PluginApiTable g_table{};
bool g_ready = false;

struct Filler
{
  int32 priority;
  ApiTableFillerFunction function;
};

std::vector<Filler>& Fillers()
{
  static std::vector<Filler> fillers;
  return fillers;
}

int32 ModuleStart() { return BuildPluginApiTable() ? 1 : 0; }

constexpr int32 PLUGIN_API_TABLE_PRIORITY = 5000;
ModuleRegister g_module(PLUGIN_API_TABLE_PRIORITY, ModuleStart, FreePluginApiTable);

} // namespace

ApiTableFiller::ApiTableFiller(int32 priority, ApiTableFillerFunction function)
{
  Fillers().push_back({priority, function});
}

bool BuildPluginApiTable()
{
  if (g_ready) return true;
  g_table = PluginApiTable{};
  g_table.version = PLUGIN_API_VERSION;
  std::vector<Filler> fillers = Fillers();
  std::sort(fillers.begin(), fillers.end(),
            [](const Filler& a, const Filler& b) { return a.priority < b.priority; });
  for (const Filler& filler : fillers) filler.function(&g_table);
  // The program's own copy of the interface library talks to the same table, and the loader hands it
  // to every library it initialises.
  HlvSetApi(&g_table);
  GeSetPluginTableSource([]() -> void* { return &g_table; });
  g_ready = true;
  return true;
}

void FreePluginApiTable()
{
  if (!g_ready) return;
  g_ready = false;
}

PluginApiTable* GetPluginApiTable()
{
  BuildPluginApiTable();
  return &g_table;
}
