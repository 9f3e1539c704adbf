// Scene hooks: every document holds one node per registered scene-hook plug-in (registry type 24) in its
// scene-hook list; the node's plug-in layer carries the hook's data. A document makes them with
// NewSceneHook when it is created, and a document read from a file replaces each by the one the file
// holds, found with FindSceneHook.
#pragma once

#include "foundation/ge_types.h"
#include "scene/base_list2d.h"

constexpr int32 NODE_TYPE_SCENEHOOK = 110065;

class PluginSceneHook : public BaseList2D
{
public:
  ~PluginSceneHook() override { FreeItems(); }
  // The hook's plug-in id; the class's own without a hook.
  int32 GetType() const override;
  int32 GetDiskType() const override { return NODE_TYPE_SCENEHOOK; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == GetType() || type == NODE_TYPE_SCENEHOOK || BaseList2D::IsInstanceOf(type);
  }
  int32 GetPluginType() const override { return PLUGINTYPE_SCENEHOOK; }
  // The hook record's info; 0 without a hook.
  int32 GetInfo() const override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  // The plug-in id of the hook it carries; 0 when it carries none.
  int32 GetHookId() const;
};

// A new node carrying the hook of a registered scene-hook plug-in; null when memory runs out or the hook
// cannot be attached.
PluginSceneHook* NewSceneHook(const NodePlugin* registration);
// The hook of the plug-in id in the scene-hook list that the document reports among its sub-lists
// (element type 110065); null when there is none.
PluginSceneHook* FindSceneHook(ListNode* document, int32 pluginId);
