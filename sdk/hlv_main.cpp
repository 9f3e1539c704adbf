// The entry of a plug-in library. Linked into every plug-in (never into the program), it keeps the
// master table and hands the actions to the plug-in's own functions.
#include "hlv_plugin.h"

#define HLV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A table built for an older interface keeps its first words where this library expects them; a
// version below the last incompatible change is refused.
constexpr int32 OLDEST_HOST_VERSION = 8000;

int32 Initialise(void* table)
{
  auto* api = static_cast<PluginApiTable*>(table);
  if (api == nullptr || api->version < OLDEST_HOST_VERSION) return -1;
  HlvSetApi(api);
  return 0;
}

} // namespace

HLV_EXPORT int32 hlv_main(int32 action, void* first, void* second, void* third)
{
  (void)third;
  try {
    switch (action) {
      case HLV_ACTION_QUERY: return 2;
      case HLV_ACTION_INIT: return Initialise(first);
      case HLV_ACTION_START:
        if (Initialise(first) < 0) return -1;
        PluginStart();
        return 0;
      case HLV_ACTION_END: PluginEnd(); return 0;
      case HLV_ACTION_MESSAGE: {
        const auto id = int32(reinterpret_cast<intptr_t>(first));
        if (id == PLUGINMSG_HOST_TABLE) Initialise(second);
        return PluginMessage(id, second) ? 0 : -1;
      }
      default: return -1;
    }
  } catch (...) {
    return -1;
  }
}
