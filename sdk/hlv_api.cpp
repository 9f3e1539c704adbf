// The interface library's hold on the master table and the registration call.
#include "hlv_api.h"

#include "hlv_plugin.h"

namespace {

PluginApiTable* g_api = nullptr;

} // namespace

PluginApiTable* HlvGetApi() { return g_api; }

void HlvSetApi(PluginApiTable* table) { g_api = table; }

ApiGeneral* HlvGeneral() { return g_api != nullptr ? g_api->general : nullptr; }

bool RegisterPluginRecord(int32 type, int32 id, const String* name, const void* record, int32 size)
{
  ApiGeneral* general = HlvGeneral();
  if (general == nullptr || general->RegisterPlugin == nullptr) return false;
  return general->RegisterPlugin(HLV_API_VERSION, type, id, name, record, size);
}
