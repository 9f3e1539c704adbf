// Scene-hook nodes and their lookup in a document.
#include "scene/scene_hook.h"

#include <new>

#include "foundation/ge_list_head.h"

Atom* SceneHookNode::GetClone(int32 flags, AliasTable* translator)
{
  auto* clone = new (std::nothrow) SceneHookNode;
  if (clone == nullptr) return nullptr;
  if (!CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

int32 SceneHookNode::GetHookId() const
{
  const PluginRecord* record = GetRecord(0);
  return record != nullptr ? record->id : 0;
}

SceneHookNode* NewSceneHook(const NodePlugin* registration)
{
  auto* node = new (std::nothrow) SceneHookNode;
  if (node == nullptr) return nullptr;
  if (!PluginLayer::Attach(node, registration)) {
    delete node;
    return nullptr;
  }
  return node;
}

SceneHookNode* FindSceneHook(ListNode* document, int32 pluginId)
{
  if (document == nullptr) return nullptr;
  SubListRecord lists[SUBLIST_CAPACITY];
  const int32 count = document->GetSubLists(lists, SUBLIST_CAPACITY);
  for (int32 i = 0; i < count && i < SUBLIST_CAPACITY; ++i) {
    if (lists[i].type != NODE_TYPE_SCENEHOOK || lists[i].head == nullptr) continue;
    for (ListNode* node = lists[i].head->GetFirst(); node != nullptr; node = node->GetNext()) {
      auto* hook = dynamic_cast<SceneHookNode*>(node);
      if (hook != nullptr && hook->GetHookId() == pluginId) return hook;
    }
  }
  return nullptr;
}
