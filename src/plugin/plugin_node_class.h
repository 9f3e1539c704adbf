// What the host's classes of plug-in nodes share: the type such a node answers and its clone.
#pragma once

#include <new>

#include "scene/base_list2d.h"
#include "scene/plugin_layer.h"

// The plug-in id of the node's first record, else the class id.
inline int32 PluginNodeType(const PluginLayer& node, int32 classId)
{
  const PluginLayerItem* first = node.GetItemAt(0);
  return first != nullptr && first->id != 0 ? first->id : classId;
}

// The clone (a new node of the source's class, null when memory ran out) filled by copying the source;
// null, the clone deleted, when the copy fails.
inline Atom* FillClone(BaseList2D* source, BaseList2D* clone, int32 flags, AliasTable* translator)
{
  if (clone == nullptr) return nullptr;
  clone->SetRegistryEntry(source->GetRegistryEntry());
  if (!source->CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}
