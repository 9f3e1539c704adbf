// The plug-in host's services, as far as they exist before the master table and the entry protocol.
#include "plugin/plugin_host.h"

#include "system/ge_plugin_library.h"

int32 GetPluginApiVersion() { return PLUGIN_API_VERSION; }

PluginApiTable* GetPluginApiTable() { return nullptr; }

void StorePluginSettings() {}

int32 ScanPluginFolders() { return 0; }

void SendPluginEndMessages(int32) {}
