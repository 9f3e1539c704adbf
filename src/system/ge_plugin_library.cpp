// The plug-in library loader over the dynamic linker.
#include "system/ge_plugin_library.h"

#include <dlfcn.h>

#include <cstdint>
#include <new>
#include <string>

#include "system/ge_file_services.h"

namespace {

// The accepted records as a doubly linked list in acceptance order: Append links at g_last, the
// destructor unlinks, and unload-all keeps taking g_first until the list is empty.
PluginModule* g_first = nullptr;
PluginModule* g_last = nullptr;
PluginTableSource g_tableSource = nullptr;

// The message id travels in the entry's first pointer argument; going through intptr_t widens it
// with its sign, so -1 arrives as an all-ones pointer.
void* ToArgument(int32 value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }

void SetResult(int32* out, int32 value)
{
  if (out != nullptr) *out = value;
}

// A path the loader may hand to the system: absolute, a ".so" file, at most 1023 bytes. Anything else
// could make the dynamic linker search its own folders for a name, or name another file than meant.
bool AcceptablePath(const Filename& path, std::string* out)
{
  // The size test above 3 keeps the suffix compare in range: "/a.so" (5 bytes) passes, while ".so"
  // alone fails both the length and the leading slash.
  if (!GeGetSystemPath(path, out)) return false;
  const std::string& text = *out;
  return text.size() <= size_t(PLUGIN_MAX_PATH_BYTES) && text.size() > 3 && text[0] == '/' &&
         text.compare(text.size() - 3, 3, ".so") == 0;
}

} // namespace

PluginModule::PluginModule() = default;

// A record that was never appended has null links and is neither g_first nor g_last, so deleting
// it leaves the list as it was.
PluginModule::~PluginModule()
{
  if (prev_ != nullptr)
    prev_->next_ = next_;
  else if (g_first == this)
    g_first = next_;
  if (next_ != nullptr)
    next_->prev_ = prev_;
  else if (g_last == this)
    g_last = prev_;
}

void PluginModule::Append()
{
  prev_ = g_last;
  next_ = nullptr;
  if (g_last != nullptr)
    g_last->next_ = this;
  else
    g_first = this;
  g_last = this;
}

PluginModule* GePluginLoad(const Filename& path, void* argument, int32* version, int32* error)
{
  SetResult(error, 0);
  std::string text;
  if (!AcceptablePath(path, &text)) {
    SetResult(error, PLUGIN_ERROR_SYSTEM);
    return nullptr;
  }
  // The record is allocated before dlopen, so running out of memory fails with nothing loaded;
  // every later failure closes the handle and deletes the record again.
  auto* module = new (std::nothrow) PluginModule;
  if (module == nullptr) {
    SetResult(error, PLUGIN_ERROR_MEMORY);
    return nullptr;
  }
  // RTLD_NOW resolves every symbol now, so a missing one fails the load here rather than on a
  // later call; RTLD_LOCAL keeps this library's symbols out of other libraries' lookups.
  void* handle = dlopen(text.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    SetResult(error, PLUGIN_ERROR_SYSTEM);
    delete module;
    return nullptr;
  }
  auto entry = reinterpret_cast<PluginMain>(dlsym(handle, "hlv_main"));
  if (entry == nullptr) {
    SetResult(error, PLUGIN_ERROR_NO_ENTRY);
    dlclose(handle);
    delete module;
    return nullptr;
  }
  int32 refusal = 0;
  // The query must answer 2 or more; 1 or less is refused with -3, and the library still receives
  // the end action before it is closed.
  if (entry(PLUGIN_ACTION_QUERY, nullptr, nullptr, nullptr) <= 1) {
    refusal = PLUGIN_ERROR_REFUSED;
  } else {
    void* table = g_tableSource != nullptr ? g_tableSource() : nullptr;
    const int32 answer = entry(PLUGIN_ACTION_INIT, table, argument, const_cast<char*>(text.c_str()));
    // A negative answer from the initialisation becomes the returned error unchanged; 0 or any
    // positive answer accepts the library.
    if (answer < 0) refusal = answer;
  }
  if (refusal != 0) {
    entry(PLUGIN_ACTION_END, nullptr, nullptr, nullptr);
    dlclose(handle);
    delete module;
    SetResult(error, refusal);
    return nullptr;
  }
  // Only an accepted library gets its handle and entry stored and its record linked into the list.
  module->handle_ = handle;
  module->entry_ = entry;
  module->Append();
  SetResult(version, PLUGIN_API_VERSION);
  return module;
}

void GePluginUnload(PluginModule* module)
{
  // Unload clears handle_ and entry_, so a second unload of the same record does nothing.
  if (module == nullptr || module->handle_ == nullptr || module->entry_ == nullptr) return;
  module->entry_(PLUGIN_ACTION_END, nullptr, nullptr, nullptr);
  dlclose(module->handle_);
  module->handle_ = nullptr;
  module->entry_ = nullptr;
}

int32 GePluginMessage(PluginModule* module, int32 id, void* data)
{
  if (module == nullptr || module->GetEntry() == nullptr) return -1;
  return module->GetEntry()(PLUGIN_ACTION_MESSAGE, ToArgument(id), data, nullptr);
}

int32 GePluginStart(PluginModule* module, void* first, void* second)
{
  if (module == nullptr || module->GetEntry() == nullptr) return -1;
  return module->GetEntry()(PLUGIN_ACTION_START, first, second, nullptr);
}

int32 GePluginQueryPriority(PluginModule* module, int32* priority)
{
  if (module == nullptr || module->GetEntry() == nullptr) return -1;
  int32 value = 0;
  // Priority is written only when the record is live; it keeps 0 if the library never writes the
  // integer.
  const int32 answer = GePluginMessage(module, PLUGINMSG_QUERY_PRIORITY, &value);
  SetResult(priority, value);
  return answer;
}

void GePluginUnloadAll()
{
  // The loop advances only because delete runs the destructor, which unlinks the record and moves
  // g_first on.
  while (PluginModule* module = g_first) {
    GePluginUnload(module);
    delete module;
  }
}

PluginModule* GePluginGetFirst() { return g_first; }

// The source is called afresh at each load, not when it is installed.
void GeSetPluginTableSource(PluginTableSource source) { g_tableSource = source; }
