// Scene-hook nodes and their lookup in a document.
#include "scene/scene_hook.h"

#include <new>

#include "foundation/ge_list_head.h"

Atom* PluginSceneHook::GetClone(int32 flags, AliasTable* translator)
{
  auto* clone = new (std::nothrow) PluginSceneHook;
  if (clone == nullptr) return nullptr;
  // The copy succeeds or fails as a whole: a clone whose data could not be copied is deleted and
  // null is returned.
  if (!CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

int32 PluginSceneHook::GetType() const
{
  const int32 id = GetHookId();
  // A node that carries no hook (id 0) reports the scene-hook class type instead.
  return id != 0 ? id : NODE_TYPE_SCENEHOOK;
}

int32 PluginSceneHook::GetInfo() const
{
  // Only the first item of the plug-in layer is consulted, here as in GetHookId.
  const NodeData* record = GetItem(0);
  return record != nullptr ? record->head.info : 0;
}

int32 PluginSceneHook::GetHookId() const
{
  const PluginLayerItem* item = GetItemAt(0);
  return item != nullptr ? item->id : 0;
}

PluginSceneHook* NewSceneHook(const NodePlugin* registration)
{
  auto* node = new (std::nothrow) PluginSceneHook;
  if (node == nullptr) return nullptr;
  // A node the registration cannot be attached to is deleted, so the caller never receives a
  // hookless node from here.
  if (!PluginLayer::Attach(node, registration)) {
    delete node;
    return nullptr;
  }
  return node;
}

PluginSceneHook* FindSceneHook(ListNode* document, int32 pluginId)
{
  if (document == nullptr) return nullptr;
  SubListRecord lists[SUBLIST_CAPACITY];
  const int32 count = document->GetSubLists(lists, SUBLIST_CAPACITY);
  // Both bounds keep the loop inside the array even if the document reports more sub-lists than
  // the room it was given.
  for (int32 i = 0; i < count && i < SUBLIST_CAPACITY; ++i) {
    if (lists[i].type != NODE_TYPE_SCENEHOOK || lists[i].head == nullptr) continue;
    for (ListNode* node = lists[i].head->GetFirst(); node != nullptr; node = node->GetNext()) {
      auto* hook = dynamic_cast<PluginSceneHook*>(node);
      // The first match wins; asking for id 0 finds the first node that carries no hook.
      if (hook != nullptr && hook->GetHookId() == pluginId) return hook;
    }
  }
  return nullptr;
}
