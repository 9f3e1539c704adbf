// The registry: the program's one table of registered things (node class allocators, loaders and
// savers, libraries of functions, event receivers ...), each entry a type, a 32-bit id and the data that
// was registered. Components register at start-up on the application thread; lookups happen later from
// any thread while nothing registers, so the registry has no lock. It owns its nodes, never the data.
#pragma once

#include "foundation/ge_types.h"
#include "foundation/list_node.h"

// Registry types with a fixed meaning.
enum : int32
{
  REGISTRYTYPE_ANY = 0, // in lookups: every type but description resources
  REGISTRYTYPE_EVENT_RECEIVER = 1,
  REGISTRYTYPE_OBJECT = 3,
  REGISTRYTYPE_TRACK = 4,
  REGISTRYTYPE_SEQUENCE = 5,
  REGISTRYTYPE_KEY = 6,
  REGISTRYTYPE_TAG = 7,
  REGISTRYTYPE_MATERIAL = 8,
  REGISTRYTYPE_SHADER = 9,
  REGISTRYTYPE_SCRIPT_CLASSLIB = 11,
  REGISTRYTYPE_BITMAP_LOADER = 12,
  REGISTRYTYPE_MOVIE_LOADER = 13,
  REGISTRYTYPE_BITMAP_SAVER = 19,
  REGISTRYTYPE_PAINT_FILTER = 22,
  REGISTRYTYPE_VIDEOPOST = 23,
  REGISTRYTYPE_SCENEHOOK = 24,
  REGISTRYTYPE_GRAPH_NODE = 25,
  REGISTRYTYPE_DESCRIPTION = 27,
  REGISTRYTYPE_LIBRARY = 28,
  REGISTRYTYPE_CUSTOMDATATYPE = 29,
  REGISTRYTYPE_RESOURCEDATATYPE = 30,
  REGISTRYTYPE_SCENE_LOADER = 31,
  REGISTRYTYPE_SCENE_SAVER = 32,
  REGISTRYTYPE_MENU_ENTRY = 33,
  REGISTRYTYPE_PAINT_CLASS = 50,
  REGISTRYTYPE_GUI_CREATOR = 234234,
};

// The first id RegistryNewId hands out.
constexpr int32 REGISTRY_FIRST_FRESH_ID = 600000000;

class RegistryEntry : public ListNode
{
public:
  RegistryEntry(int32 type, int32 id, void* data) : type_(type), id_(id), data_(data) {}
  ~RegistryEntry() override; // an entry deleted by its holder leaves the lookup index too

  int32 GetRegistryType() const { return type_; }
  int32 GetId() const { return id_; }
  void* GetData() const { return data_; }

private:
  int32 type_;
  int32 id_;
  void* data_;
};

// Adds an entry; false for an id (other than 0) already held by the type (with type 0: by any type but
// description resources) and when memory runs out.
bool RegistryAdd(int32 id, int32 type, void* data);
// The first entry with the id: in the type's group, or with type 0 in every group but description
// resources, newest group first. Null for id 0 or when missing.
RegistryEntry* RegistryFind(int32 id, int32 type);
// The entry with the id in the type's own group only; with type 0 that is the group of type 0's own
// entries (the list-element classes). Null for id 0 or when missing.
RegistryEntry* RegistryFindInGroup(int32 id, int32 type);
// Deletes the entry RegistryFind would answer; false when missing. The type's group stays.
bool RegistryRemove(int32 id, int32 type);
// Walking one type in registration order. GetFirst leaves the cursor untouched when the type was never
// used; GetNext nulls it at the end.
RegistryEntry* RegistryGetFirst(int32 type, RegistryEntry** cursor);
RegistryEntry* RegistryGetNext(RegistryEntry** cursor);
RegistryEntry* RegistryAdvance(RegistryEntry** cursor);
RegistryEntry* RegistryGetLast(int32 type);
// Deletes every entry and group (the end of the shut-down); the registered data belongs to whoever
// registered it.
void RegistryFreeAll();
// A number that changes whenever an entry is added or deleted: a lookup remembered together with it
// still holds while it is the same.
uint32 RegistryChangeCount();
// A fresh id from the process-wide counter.
bool RegistryNewId(int32* id);
