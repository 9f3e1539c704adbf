// What the rest of the program asks of the plug-in host: the interface version, the master table of
// host functions, the plug-in folder scan, the settings the plug-in nodes store before the preferences
// are written, and the end messages of the shut-down. Until the host's master table and entry protocol
// exist, the table is null, the scan finds nothing and the other calls do nothing.
#pragma once

#include "foundation/ge_types.h"

struct PluginApiTable;

int32 GetPluginApiVersion();
// The address of the master table handed to every library at its initialisation.
PluginApiTable* GetPluginApiTable();
// Every node of the world's plug-in node tree stores its settings.
void StorePluginSettings();
// Scans the plug-in folders and loads, starts and messages their libraries; 0 when that went on,
// -2 when the GUI step failed and the program must quit.
int32 ScanPluginFolders();
// Mode 0: the ending message to every loaded library, in reverse priority order; mode 1: the end
// action and unloading, in the same order.
void SendPluginEndMessages(int32 mode);
