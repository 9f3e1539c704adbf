// The plug-in host's module state and the start and ending phases of the plug-in libraries.
#include "plugin/plugin_host.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "app/startup_hooks.h"
#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/ge_filename.h"
#include "plugin/plugin_entry.h"
#include "resource/module_register.h"
#include "resource/string_table.h"
#include "system/ge_app_state.h"
#include "system/ge_browse_files.h"
#include "system/ge_plugin_library.h"
#include "system/ge_startup_path.h"

namespace {

// One loaded library: its loader record, start priority, folder relative to the scanned root (empty at
// the root) and the folder entry its registrations go under (null at the root).
struct PluginLibrary
{
  PluginModule* module;
  int32 priority;
  Filename folder;
  PluginEntry* parent;
};

struct HostState
{
  BaseContainer menu;
  Filename currentFile;
  Filename currentFolder;
  PluginEntry* parent = nullptr;
  PluginEntry* previous = nullptr;
  bool scriptError = false;
  std::vector<PluginLibrary> libraries; // in load order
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

namespace {

constexpr int32 MODULES_DEFAULT_PRIORITY = 10000;
constexpr int32 PLUGINS_DEFAULT_PRIORITY = 0;

// Folders below a plug-in folder that hold a plug-in's resources or sources, never libraries.
bool IsSkippedFolder(const String& name, bool skipScripts)
{
  const String lower = name.ToLower();
  if (skipScripts && lower == String("zorbel")) return true;
  for (const char* skipped : {"res", "resources", "source", "obj", "api"})
    if (lower == String(skipped)) return true;
  return lower.Left(4) == String("_api") || lower.Left(8) == String("strings_");
}

class FolderScan
{
public:
  FolderScan(HostState& state, int32 defaultPriority) : state_(state), defaultPriority_(defaultPriority) {}

  // Scans folder, whose path relative to the scanned root is relative; the entries of this level go
  // under parent.
  bool Scan(const Filename& folder, const Filename& relative, PluginEntry* parent, bool skipScripts)
  {
    if (!visited_.Visit(folder)) return true; // a link back to a folder scanned already
    BrowseFiles listing;
    listing.Init(folder, false);
    PluginEntry* previous = nullptr;
    while (listing.GetNext()) {
      const Filename path = listing.GetFullFilename();
      const String name = listing.GetName().GetLastString();
      if (listing.IsDir()) {
        if (IsSkippedFolder(name, skipScripts)) continue;
        auto* entry = new (std::nothrow) PluginFolderEntry(path);
        if (entry == nullptr) return false;
        if (previous != nullptr)
          entry->InsertAfter(previous);
        else
          entry->InsertUnder(parent);
        previous = entry;
        const Filename inner = relative.Content() ? relative + Filename(name) : Filename(name);
        if (!Scan(path, inner, entry, false)) return false;
        continue;
      }
      state_.currentFolder = relative;
      if (path.CheckSuffix(String("so")) && !Load(path, relative, parent)) return false;
      // Script plug-ins wait for the script layer.
    }
    return true;
  }

private:
  bool Load(const Filename& path, const Filename& relative, PluginEntry* parent)
  {
    int32 error = 0;
    PluginModule* module = GePluginLoad(path, nullptr, nullptr, &error);
    if (module == nullptr) return true; // refused: the loader has reported it
    int32 priority = 0;
    if (GePluginQueryPriority(module, &priority) < 0) priority = defaultPriority_;
    GePluginMessage(module, PLUGINMSG_HOST_TABLE, GetPluginApiTable());
    try {
      state_.libraries.push_back({module, priority, relative, parent});
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  HostState& state_;
  int32 defaultPriority_;
  FolderVisitSet visited_;
};

// -1 when a starts before b (higher priority), 1 when after, 0 for equal priorities.
int32 ComparePriority(const PluginLibrary* a, const PluginLibrary* b)
{
  if (a->priority > b->priority) return -1;
  return a->priority < b->priority ? 1 : 0;
}

// Sifts element i (1-based) of the first n down the heap.
void SiftDown(std::vector<PluginLibrary*>& heap, size_t i, size_t n)
{
  while (2 * i <= n) {
    size_t child = 2 * i;
    if (child + 1 <= n && ComparePriority(heap[child - 1], heap[child]) == -1) ++child;
    if (ComparePriority(heap[i - 1], heap[child - 1]) != -1) return;
    std::swap(heap[i - 1], heap[child - 1]);
    i = child;
  }
}

// The libraries with a loaded module, by descending priority. The heap sort fixes the order of equal
// priorities, which libraries may rely on.
std::vector<PluginLibrary*> SortPluginLibraries(HostState& state)
{
  std::vector<PluginLibrary*> sorted;
  for (PluginLibrary& library : state.libraries)
    if (library.module != nullptr && library.module->GetEntry() != nullptr) sorted.push_back(&library);
  const size_t n = sorted.size();
  if (n < 2) return sorted;
  for (size_t i = n / 2; i >= 1; --i) SiftDown(sorted, i, n);
  for (size_t m = n; m > 2; --m) {
    std::swap(sorted[0], sorted[m - 1]);
    SiftDown(sorted, 1, m - 1);
  }
  std::swap(sorted[0], sorted[1]);
  return sorted;
}

void EndPhase(HostState& state)
{
  state.scriptError = false;
  state.currentFile = Filename();
  state.parent = state.previous = nullptr;
}

void StartPlugins(HostState& state)
{
  const std::vector<PluginLibrary*> sorted = SortPluginLibraries(state);
  for (PluginLibrary* library : sorted) {
    SetCurrentPluginPlace(library->folder, library->folder, library->parent, nullptr);
    GePluginStart(library->module, GetPluginApiTable(), nullptr);
    ClearCurrentPluginPlace();
  }
  for (PluginLibrary* library : sorted) GePluginMessage(library->module, PLUGINMSG_STARTED, nullptr);
  EndPhase(state);
  SetCoreMessageReceivers(true);
}

bool IsFolderEntry(const PluginEntry* entry)
{
  return entry->GetPluginId() == -1 && entry->GetPluginType() == 0;
}

void RemoveThinFolderEntries(PluginEntry* first)
{
  for (PluginEntry* entry = first; entry != nullptr;) {
    PluginEntry* next = entry->GetNext();
    RemoveThinFolderEntries(entry->GetDown());
    if (IsFolderEntry(entry)) {
      int32 kept = 0;
      for (PluginEntry* child = entry->GetDown(); child != nullptr; child = child->GetNext())
        if (child->GetPluginType() == PLUGINTYPE_COMMAND || IsFolderEntry(child)) ++kept;
      if (kept <= 1) {
        while (PluginEntry* child = entry->GetDown()) {
          child->Remove();
          child->InsertBefore(entry);
        }
        delete entry;
      }
    }
    entry = next;
  }
}

// An item of the plug-ins menu while it is built: a command or a folder of items.
struct MenuItem
{
  int32 command = 0; // 0: a folder
  String name;
  std::vector<MenuItem> items;
};

void CollectMenuItems(const PluginEntry* first, std::vector<MenuItem>& items)
{
  for (const PluginEntry* entry = first; entry != nullptr; entry = entry->GetNext()) {
    if (entry->GetPluginType() == PLUGINTYPE_COMMAND && !entry->IsHidden() &&
        (entry->GetInfo() & PLUGINFLAG_HIDEPLUGINMENU) == 0)
      items.push_back({entry->GetPluginId(), String(), {}});
    if (entry->GetDown() != nullptr) {
      MenuItem folder{0, entry->GetFile().GetLastString(), {}};
      CollectMenuItems(entry->GetDown(), folder.items);
      items.push_back(std::move(folder));
    }
  }
}

// A folder item stays with two or more items, below the top level only when its name differs from
// its parent's; any other folder hands its items, in reverse order, to its own place.
void TidyMenuItems(std::vector<MenuItem>& items, const String* parentName)
{
  for (size_t i = 0; i < items.size();) {
    MenuItem& item = items[i];
    if (item.command != 0) {
      ++i;
      continue;
    }
    TidyMenuItems(item.items, &item.name);
    const bool stays = item.items.size() >= 2 && (parentName == nullptr || item.name != *parentName);
    if (stays) {
      ++i;
      continue;
    }
    std::vector<MenuItem> moved = std::move(item.items);
    items.erase(items.begin() + std::ptrdiff_t(i));
    for (MenuItem& child : moved) items.insert(items.begin() + std::ptrdiff_t(i), std::move(child));
    i += moved.size();
  }
}

void WriteMenuItems(const std::vector<MenuItem>& items, BaseContainer& menu)
{
  for (const MenuItem& item : items) {
    if (item.command != 0) {
      menu.InsData(item.command, ContainerData(String("CMD")));
      continue;
    }
    BaseContainer sub;
    sub.SetString(PLUGINMENU_TITLE, item.name);
    WriteMenuItems(item.items, sub);
    menu.InsContainer(PLUGINMENU_SUBMENU, sub);
  }
}

void StorePrefsBelow(PluginEntry* first)
{
  for (PluginEntry* entry = first; entry != nullptr; entry = entry->GetNext()) {
    entry->StorePrefs();
    StorePrefsBelow(entry->GetDown());
  }
}

} // namespace

void BuildPluginMenu()
{
  BaseContainer* menu = GetPluginMenu();
  if (menu == nullptr) return;
  std::vector<MenuItem> items;
  CollectMenuItems(GetFirstPluginEntry(), items);
  TidyMenuItems(items, nullptr);
  menu->FlushAll();
  WriteMenuItems(items, *menu);
}

int32 InitPlugins()
{
  if (g_state == nullptr) return 0;
  HostState& state = *g_state;
  const Filename home = GeGetStartupPath();
  bool scanned = FolderScan(state, MODULES_DEFAULT_PRIORITY)
                   .Scan(GeGetResourcePath() + Filename("modules"), Filename(), nullptr, true);
  if (scanned)
    scanned = FolderScan(state, MODULES_DEFAULT_PRIORITY)
                .Scan(home + Filename("modules"), Filename(), nullptr, false);
  if (scanned)
    scanned = FolderScan(state, PLUGINS_DEFAULT_PRIORITY)
                .Scan(home + Filename("plugins"), Filename(), nullptr, false);
  ClearCurrentPluginPlace();
  // Without the GUI's layout the libraries cannot be served: they stay unstarted and the program quits.
  if (!GeGuiRunLayoutScript()) {
    GeSetAppState(GE_APPSTATE_QUITTING);
    return -2;
  }
  StartPlugins(state);
  RemoveThinFolderEntries(GetFirstPluginEntry());
  BuildPluginMenu();
  return scanned ? 1 : 0;
}

void EndPlugins(bool unload)
{
  if (g_state == nullptr) return;
  HostState& state = *g_state;
  SetCoreMessageReceivers(false);
  // The registrations hold the libraries' code: they go before any library is unloaded.
  if (unload) FreePluginTree();
  const std::vector<PluginLibrary*> sorted = SortPluginLibraries(state);
  for (auto library = sorted.rbegin(); library != sorted.rend(); ++library) {
    if (unload) {
      GePluginUnload((*library)->module);
    } else {
      GePluginMessage((*library)->module, PLUGINMSG_ENDING, nullptr);
    }
  }
  EndPhase(state);
}

bool SendPluginMessage(int32 id, void* data)
{
  if (g_state == nullptr) return true;
  bool handled = true;
  for (PluginLibrary& library : g_state->libraries)
    if (library.module != nullptr && GePluginMessage(library.module, id, data) == -1) handled = false;
  return handled;
}

void StorePluginPrefs() { StorePrefsBelow(GetFirstPluginEntry()); }

void StorePluginSettings() { StorePluginPrefs(); }

int32 ScanPluginFolders() { return InitPlugins(); }

void SendPluginEndMessages(int32 mode) { EndPlugins(mode != 0); }
