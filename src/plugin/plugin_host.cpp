// The plug-in host's module state and the start and ending phases of the plug-in libraries.
#include "plugin/plugin_host.h"

#include <new>

#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "plugin/plugin_entry.h"
#include "resource/module_register.h"
#include "system/ge_plugin_library.h"

namespace {

struct HostState
{
  BaseContainer menu;
  Filename currentFile;
  Filename currentFolder;
  PluginEntry* parent = nullptr;
  PluginEntry* previous = nullptr;
  bool scriptError = false;
};

HostState* g_state = nullptr;

const Filename& EmptyFilename()
{
  static const Filename empty;
  return empty;
}

int32 ModuleStart() { return PluginHostModuleStart() ? 1 : 0; }

constexpr int32 PLUGIN_HOST_PRIORITY = 5000;
ModuleRegister g_module(PLUGIN_HOST_PRIORITY, ModuleStart, PluginHostModuleEnd);

} // namespace

bool PluginHostModuleStart()
{
  if (g_state == nullptr) g_state = new (std::nothrow) HostState;
  return g_state != nullptr;
}

void PluginHostModuleEnd()
{
  delete g_state;
  g_state = nullptr;
}

bool PluginHostStarted() { return g_state != nullptr; }

const Filename& GetCurrentPluginFile() { return g_state != nullptr ? g_state->currentFile : EmptyFilename(); }

const Filename& GetCurrentPluginFolder()
{
  return g_state != nullptr ? g_state->currentFolder : EmptyFilename();
}

PluginEntry* GetCurrentPluginParent() { return g_state != nullptr ? g_state->parent : nullptr; }

PluginEntry* GetPreviousPluginEntry() { return g_state != nullptr ? g_state->previous : nullptr; }

void SetPreviousPluginEntry(PluginEntry* entry)
{
  if (g_state != nullptr) g_state->previous = entry;
}

void SetCurrentPluginPlace(const Filename& file, const Filename& folder, PluginEntry* parent,
                           PluginEntry* previous)
{
  if (g_state == nullptr) return;
  g_state->currentFile = file;
  g_state->currentFolder = folder;
  g_state->parent = parent;
  g_state->previous = previous;
}

void ClearCurrentPluginPlace() { SetCurrentPluginPlace(Filename(), Filename(), nullptr, nullptr); }

BaseContainer* GetPluginMenu() { return g_state != nullptr ? &g_state->menu : nullptr; }

int32 GetPluginApiVersion() { return PLUGIN_API_VERSION; }

void StorePluginSettings() {}

int32 ScanPluginFolders() { return 0; }

void SendPluginEndMessages(int32) {}
