// The entry protocol of a plug-in library and the registration of its plug-in classes.
//
// A library exports one function, hlv_main, which this library supplies (hlv_main.cpp): it keeps the
// master table and calls the functions below, which the plug-in writes. A message id arrives as an
// intptr_t in the first argument; paths are UTF-8. No exception may leave hlv_main or a callback: the
// entry and every forwarder catch them.
#pragma once

#include <type_traits>

#include "hlv_api.h"

// Actions of the entry.
enum : int32
{
  HLV_ACTION_INIT = 1,    // master table, the loader's argument, the library's path (UTF-8)
  HLV_ACTION_START = 2,   // master table; the plug-in registers its classes now
  HLV_ACTION_END = 3,     // the library is freed afterwards
  HLV_ACTION_QUERY = 4,   // the answer must be more than 1
  HLV_ACTION_MESSAGE = 6, // message id, message data
};

// Plug-in messages of the host.
enum : int32
{
  PLUGINMSG_QUERY_PRIORITY = 0, // data: an int32 preset to 0 that receives the start priority
  PLUGINMSG_HOST_TABLE = 1,     // data: the master table
  PLUGINMSG_STARTED = 1000,     // every library has started
  PLUGINMSG_ENDING = 1001,      // the shut-down begins
  PLUGINMSG_COMMAND_DATA = 112007,
};

// Written by the plug-in. PluginStart registers the classes; a false answer is only noted. PluginMessage
// answers whether it handled the message (an unhandled one answers -1 to the host).
bool PluginStart();
void PluginEnd();
bool PluginMessage(int32 id, void* data);

// Plug-in types of the registrations.
enum : int32
{
  PLUGINTYPE_ANY = 0,
  PLUGINTYPE_SHADER = 2,
  PLUGINTYPE_MATERIAL = 3,
  PLUGINTYPE_COMMAND = 7,
  PLUGINTYPE_OBJECT = 8,
  PLUGINTYPE_TAG = 10,
  PLUGINTYPE_PAINTFILTER = 12,
  PLUGINTYPE_VIDEOPOST = 13,
  PLUGINTYPE_TOOL = 14,
  PLUGINTYPE_SCENEHOOK = 15,
  PLUGINTYPE_NODE = 16,
  PLUGINTYPE_KEY = 19,
  PLUGINTYPE_SEQUENCE = 20,
  PLUGINTYPE_TRACK = 21,
  PLUGINTYPE_BITMAPLOADER = 22,
  PLUGINTYPE_BITMAPSAVER = 23,
  PLUGINTYPE_SCENELOADER = 24,
  PLUGINTYPE_SCENESAVER = 25,
  PLUGINTYPE_COREMESSAGE = 26,
  PLUGINTYPE_CUSTOMGUI = 27,
  PLUGINTYPE_CUSTOMDATATYPE = 28,
  PLUGINTYPE_RESOURCEDATATYPE = 29,
};

// Info flags of every registration (word 0 of its record).
constexpr int32 PLUGINFLAG_HIDE = 0x20000000;           // kept out of menus, lists and the command manager
constexpr int32 PLUGINFLAG_HIDEPLUGINMENU = 0x10000000; // not in the plug-ins menu

// The head every registration record begins with, one pointer-sized word per field of the stored
// layout. The type's own fields follow it (see the record of each type).
struct PluginRecordHead
{
  int32 info;
  // Called with the user data when the entry goes (commands, tools, core message plug-ins), or with an
  // instance object to destroy it (node types).
  void (*free)(void* object);
  void* reserved[6];
  // Commands, tools and core message plug-ins: the object whose methods the callbacks are; node types:
  // the chunk level of the plug-in's data.
  intptr_t user;
  // Written by the host for node types: the entry's name.
  const String* name;
  // Written by the host for a script's registration: its context; else a block the host frees.
  void* script;
  // A block the host frees with the entry (graph nodes: the substitute id list).
  void* hostBlock;
  // The icon (objects, tags, graph nodes); the host replaces it by its own copy.
  BaseBitmap* icon;
};
static_assert(offsetof(PluginRecordHead, user) == 8 * sizeof(void*));
static_assert(offsetof(PluginRecordHead, icon) == 12 * sizeof(void*));
static_assert(sizeof(PluginRecordHead) == 13 * sizeof(void*));

// Hands a filled record to the host's registration (general slot 59) with this library's interface
// version; false when the host refuses it or there is no master table.
bool RegisterPluginRecord(int32 type, int32 id, const String* name, const void* record, int32 size);

// The callbacks of a record are plain functions whose first argument is the class object (as a Self*,
// void unless the record names a base class); HlvForward turns a member function of the class into one,
// catching every exception (the answer is then the result type's zero value).
template <auto Method, class Self = void>
struct HlvForward;

template <class Class, class Result, class... Arguments, Result (Class::*Method)(Arguments...), class Self>
struct HlvForward<Method, Self>
{
  static Result Call(Self* object, Arguments... arguments) noexcept
  {
    try {
      return (static_cast<Class*>(object)->*Method)(arguments...);
    } catch (...) {
      if constexpr (!std::is_void_v<Result>) return Result{};
    }
  }
};

// The object-freeing function of a record: deletes a class object through its virtual destructor.
template <class Class>
void HlvDeleteObject(void* object) noexcept
{
  delete static_cast<Class*>(object);
}
