// The registry is one list head whose children are group nodes, one per registry type ever used (a
// RegistryEntry of that type with id 0 and no data); the entries of a type are the children of its
// group in registration order. New groups go first, so groups are visited newest first. Beside the tree
// an index by type and id finds an entry in one step, since files being loaded make every element by id.
#include "foundation/ge_registry.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <unordered_map>

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_list_head.h"

namespace {

// Created on first use, so that registrations made by static constructors of any object file find it.
GeListHead& Registry()
{
  static GeListHead head;
  return head;
}

std::atomic<int32> g_freshId{REGISTRY_FIRST_FRESH_ID};
std::atomic<uint32> g_changes{0};

void NoteChange() { g_changes.fetch_add(1, std::memory_order_relaxed); }

uint64 IndexKey(int32 type, int32 id) { return (uint64(uint32(type)) << 32) | uint32(id); }

// Every entry with an id, by type and id (ids are unique within a type). Never destroyed, so that
// entries deleted by static destructors at the end of the process still find it.
using RegistryIndex = std::unordered_map<uint64, RegistryEntry*>;
RegistryIndex& Index()
{
  static RegistryIndex* index = new RegistryIndex();
  return *index;
}

RegistryEntry* FindGroup(int32 type)
{
  for (ListNode* node = Registry().GetFirst(); node != nullptr; node = node->GetNext()) {
    auto* group = static_cast<RegistryEntry*>(node);
    if (group->GetRegistryType() == type) return group;
  }
  return nullptr;
}

RegistryEntry* FindIndexed(int32 type, int32 id)
{
  const RegistryIndex& index = Index();
  const auto found = index.find(IndexKey(type, id));
  return found != index.end() ? found->second : nullptr;
}

} // namespace

RegistryEntry* RegistryFind(int32 id, int32 type)
{
  if (id == 0) return nullptr;
  if (type != REGISTRYTYPE_ANY) return FindIndexed(type, id);
  for (ListNode* node = Registry().GetFirst(); node != nullptr; node = node->GetNext()) {
    const int32 groupType = static_cast<RegistryEntry*>(node)->GetRegistryType();
    if (groupType == REGISTRYTYPE_DESCRIPTION) continue;
    if (RegistryEntry* entry = FindIndexed(groupType, id)) return entry;
  }
  return nullptr;
}

RegistryEntry* RegistryFindInGroup(int32 id, int32 type) { return id != 0 ? FindIndexed(type, id) : nullptr; }

uint32 RegistryChangeCount() { return g_changes.load(std::memory_order_relaxed); }

RegistryEntry::~RegistryEntry()
{
  NoteChange();
  if (id_ == 0) return;
  RegistryIndex& index = Index();
  const auto found = index.find(IndexKey(type_, id_));
  if (found != index.end() && found->second == this) index.erase(found);
}

bool RegistryAdd(int32 id, int32 type, void* data)
{
  if (id != 0 && RegistryFind(id, type) != nullptr) {
    char text[64];
    std::snprintf(text, sizeof(text), "%li -> Ist schon registriert", long(id));
    GeDebugSink(text, __LINE__, __FILE__);
    return false;
  }
  RegistryEntry* group = FindGroup(type);
  if (group == nullptr) {
    group = new (std::nothrow) RegistryEntry(type, 0, nullptr);
    if (group == nullptr) return false;
    group->InsertUnder(&Registry());
  }
  auto* entry = new (std::nothrow) RegistryEntry(type, id, data);
  if (entry == nullptr) return false;
  if (id != 0) {
    try {
      Index().emplace(IndexKey(type, id), entry);
    } catch (const std::bad_alloc&) {
      delete entry;
      return false;
    }
  }
  entry->InsertUnderLast(group);
  NoteChange();
  return true;
}

bool RegistryRemove(int32 id, int32 type)
{
  RegistryEntry* entry = RegistryFind(id, type);
  if (entry == nullptr) return false;
  delete entry;
  return true;
}

RegistryEntry* RegistryGetFirst(int32 type, RegistryEntry** cursor)
{
  RegistryEntry* group = FindGroup(type);
  if (group == nullptr) return nullptr;
  auto* first = static_cast<RegistryEntry*>(group->GetDown());
  if (cursor != nullptr) *cursor = first;
  return first;
}

RegistryEntry* RegistryGetNext(RegistryEntry** cursor)
{
  if (cursor == nullptr || *cursor == nullptr) return nullptr;
  *cursor = static_cast<RegistryEntry*>((*cursor)->GetNext());
  return *cursor;
}

RegistryEntry* RegistryAdvance(RegistryEntry** cursor) { return RegistryGetNext(cursor); }

RegistryEntry* RegistryGetLast(int32 type)
{
  RegistryEntry* group = FindGroup(type);
  return group != nullptr ? static_cast<RegistryEntry*>(group->GetDownLast()) : nullptr;
}

void RegistryFreeAll() { Registry().FlushAll(); }

bool RegistryNewId(int32* id)
{
  if (id == nullptr) return false;
  *id = g_freshId.fetch_add(1);
  return true;
}
