// The plug-in host: the start phase that finds, starts and messages the plug-in libraries, the ending
// phase, the plug-ins menu, and the state that registrations read to place their entries (the current
// plug-in file and folder, the parent entry and the previous sibling). The rest of the program calls
// ScanPluginFolders, SendPluginEndMessages and StorePluginSettings at fixed points of start-up and
// shut-down.
#pragma once

#include "foundation/ge_types.h"

class BaseContainer;
class Filename;
class PluginEntry;
struct PluginApiTable;

int32 GetPluginApiVersion();
// The address of the master table handed to every library at its initialisation.
PluginApiTable* GetPluginApiTable();
// Every entry of the plug-in tree stores its settings (StorePluginPrefs).
void StorePluginSettings();
// InitPlugins: 1 when every folder was scanned, 0 when a scan stopped, -2 when the GUI step failed and
// the program must quit.
int32 ScanPluginFolders();
// Mode 0: the ending message to every loaded library, lowest priority first; mode 1: the end action and
// unloading, in the same order (EndPlugins).
void SendPluginEndMessages(int32 mode);

// The module's state, made by PluginHostModuleStart (order 5000) and freed by PluginHostModuleEnd; the
// accessors answer empty values while it does not exist.
bool PluginHostModuleStart();
void PluginHostModuleEnd();
bool PluginHostStarted();
const Filename& GetCurrentPluginFile();
const Filename& GetCurrentPluginFolder();
PluginEntry* GetCurrentPluginParent();
PluginEntry* GetPreviousPluginEntry();
void SetPreviousPluginEntry(PluginEntry* entry);
// Sets all four at once (the start phase and script runs); ClearCurrentPluginPlace empties them.
void SetCurrentPluginPlace(const Filename& file, const Filename& folder, PluginEntry* parent,
                           PluginEntry* previous);
void ClearCurrentPluginPlace();
// The plug-ins menu that BuildPluginMenu fills; null while the module is not started.
BaseContainer* GetPluginMenu();
