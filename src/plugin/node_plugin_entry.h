// The entry of a node plug-in (objects, tags, scene hooks, keys, sequences, tracks and the other types
// whose classes live on scene nodes): it keeps the host's copy of the plug-in's record and the class
// registration that the registry holds under the type's registry type, so that nodes of the plug-in's
// id are made by the type's host class and call that record. Deleting the entry withdraws both.
#pragma once

#include <memory>

#include "plugin/plugin_entry.h"
#include "scene/plugin_layer.h"

class BaseBitmap;

class NodePluginEntry : public PluginEntry
{
public:
  // registryType 0: the registry type of the plug-in type's node classes.
  NodePluginEntry(int32 pluginType, int32 id, const String& name, int32 registryType = 0);
  ~NodePluginEntry() override;
  int32 GetPluginType() const override { return pluginType_; }
  void* GetRecord() const override { return kept_; }
  const NodePlugin& GetRegistration() const { return registration_; }

  // Copies the record (at most the node record size of the interface; what a shorter one lacks stays
  // null; graph nodes keep a record of any size whole) and enters the entry with the class allocator
  // of the type, or (registryData given) with that data in the registry in place of the registration;
  // false leaves nothing behind (the caller deletes the entry).
  bool Register(const void* record, int32 recordSize, ListNode* (*allocator)(), void* scriptContext,
                void* registryData = nullptr);

protected:
  int32 GetRegistryType() const { return registryType_; }
  // Removes the registry entry while it is still this entry's own.
  void WithdrawRegistration();

private:
  // The record's blocks that the host keeps copies of: a graph node's substitute id list and the icon
  // of objects, tags and graph nodes. False for a bad list or a failed copy.
  bool TakeHostCopies();

  int32 pluginType_;
  int32 registryType_;
  void* registryData_ = nullptr;
  NodePluginRecord record_;
  // The host's copy: record_, or a block of its own for a graph node record longer than record_.
  std::unique_ptr<void*[]> longRecord_;
  NodeData* kept_ = &record_.node;
  std::unique_ptr<int32[]> substitutes_;
  std::unique_ptr<BaseBitmap> icon_;
  NodePlugin registration_;
};

// The type function of every node plug-in type that this host knows a class for: shared by the
// types' registrars.
bool RegisterNodePluginOfType(int32 pluginType, ListNode* (*allocator)(), int32 id, const String& name,
                              const void* record, int32 recordSize, void* scriptContext);
