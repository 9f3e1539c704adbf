// What the host's classes of plug-in nodes share: the registrations the host keeps for each family it
// wraps (a record per id holding the NodePlugin that the registry points at, plus what the family keeps
// besides), the type such a node answers, and its clone.
#pragma once

#include <memory>
#include <new>
#include <vector>

#include "foundation/ge_registry.h"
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

// Registration is a struct with a NodePlugin member `plugin`.
template <typename Registration>
class NodeRegistrations
{
public:
  explicit NodeRegistrations(int32 registryType) : registryType_(registryType) {}
  NodeRegistrations(const NodeRegistrations&) = delete;
  NodeRegistrations& operator=(const NodeRegistrations&) = delete;

  // A new record filled with what every plug-in node class has; null for id 0, a taken id, a missing
  // allocator or want of memory. Nothing is registered until Add.
  std::unique_ptr<Registration> Make(int32 id, const String& name, int32 level, ListNode* (*allocElement)(),
                                     PluginDataBase* (*allocData)()) const
  {
    if (id == 0 || allocData == nullptr || RegistryFind(id, registryType_) != nullptr) return nullptr;
    std::unique_ptr<Registration> registration(new (std::nothrow) Registration);
    if (registration == nullptr) return nullptr;
    registration->plugin.id = id;
    registration->plugin.level = level;
    registration->plugin.name = name;
    registration->plugin.allocElement = allocElement;
    registration->plugin.allocData = allocData;
    return registration;
  }
  // Registers the record and keeps it; false (the record gone) when that fails.
  bool Add(std::unique_ptr<Registration> registration)
  {
    try {
      records_.reserve(records_.size() + 1);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!RegisterNodePlugin(registryType_, &registration->plugin)) return false;
    records_.push_back(std::move(registration));
    return true;
  }
  const Registration* Find(int32 id) const
  {
    for (const auto& registration : records_)
      if (registration->plugin.id == id) return registration.get();
    return nullptr;
  }
  void Remove(int32 id)
  {
    for (auto it = records_.begin(); it != records_.end(); ++it) {
      if ((*it)->plugin.id != id) continue;
      UnregisterNodePlugin(registryType_, id);
      records_.erase(it);
      return;
    }
  }
  void Clear()
  {
    while (!records_.empty()) Remove(records_.back()->plugin.id);
    std::vector<std::unique_ptr<Registration>>().swap(records_);
  }
  // In registration order.
  const std::vector<std::unique_ptr<Registration>>& GetAll() const { return records_; }

private:
  int32 registryType_;
  std::vector<std::unique_ptr<Registration>> records_;
};
