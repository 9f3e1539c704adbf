// The plug-in library loader: loads a shared library (".so") given by an absolute path, finds its one
// entry hlv_main, runs the version query and the initialisation handshake, keeps a record of every
// library it accepted, forwards start calls and messages to a library and unloads libraries. Which
// files to load, and in which order to start them, is the plug-in host's business. All calls come from
// the application thread; the list of records has no lock.
#pragma once

#include "foundation/ge_types.h"
#include "hlv_plugin.h"

class Filename;

// The host interface version handed to every library.
constexpr int32 PLUGIN_API_VERSION = 8205;
static_assert(PLUGIN_API_VERSION == HLV_API_VERSION);

// Actions of the entry.
enum : int32
{
  PLUGIN_ACTION_INIT = 1,  // master table, the caller's argument, the library's path (UTF-8)
  PLUGIN_ACTION_START = 2, // two arguments of the caller
  PLUGIN_ACTION_END = 3,
  PLUGIN_ACTION_QUERY = 4,   // must answer more than 1
  PLUGIN_ACTION_MESSAGE = 6, // message id, data
};

// Errors of loading (a library's own negative answer to the initialisation passes through as well).
enum : int32
{
  PLUGIN_ERROR_NO_ENTRY = -2,
  PLUGIN_ERROR_REFUSED = -3,
  PLUGIN_ERROR_SYSTEM = -4, // not loadable, or a path that is not absolute, not ".so" or too long
  PLUGIN_ERROR_MEMORY = -5,
};
// The longest path handed to the system, in UTF-8 bytes.
constexpr int32 PLUGIN_MAX_PATH_BYTES = 1023;

using PluginMain = int32 (*)(int32 action, void* first, void* second, void* third);

// One accepted library; listed from its acceptance until unload-all destroys it.
class PluginModule
{
public:
  PluginModule();
  // Leaves the list.
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  PluginModule* GetNext() const { return next_; }
  PluginModule* GetPred() const { return prev_; }
  // Null once the library is unloaded.
  void* GetHandle() const { return handle_; }
  PluginMain GetEntry() const { return entry_; }

private:
  friend PluginModule* GePluginLoad(const Filename&, void*, int32*, int32*);
  friend void GePluginUnload(PluginModule*);
  friend void GePluginUnloadAll();
  void Append();
  PluginModule* next_ = nullptr;
  PluginModule* prev_ = nullptr;
  void* handle_ = nullptr;
  PluginMain entry_ = nullptr;
};

// Loads and initialises a library. On success the version receives PLUGIN_API_VERSION and the error 0;
// on failure null, with the error set (either pointer may be null). A library refused at the query or
// the initialisation receives the end action before it is unloaded.
PluginModule* GePluginLoad(const Filename& path, void* argument, int32* version, int32* error);
// Sends the end action and unloads the library; the record stays listed. Nothing for null or an
// unloaded record.
void GePluginUnload(PluginModule* module);
// The message action; -1 when the record or its library is gone.
int32 GePluginMessage(PluginModule* module, int32 id, void* data);
// The start action; -1 when the record or its library is gone.
int32 GePluginStart(PluginModule* module, void* first, void* second);
// The priority message with an integer preset to 0, which goes to priority as the library left it; the
// library's answer, -1 when the record or its library is gone.
int32 GePluginQueryPriority(PluginModule* module, int32* priority);
// Ends and unloads every listed library that is still loaded and destroys every record.
void GePluginUnloadAll();
// The first accepted library; null when none is listed.
PluginModule* GePluginGetFirst();

// The master table handed over at the initialisation comes from the plug-in host, which installs its
// source here; without one the table is null.
using PluginTableSource = void* (*)();
void GeSetPluginTableSource(PluginTableSource source);
