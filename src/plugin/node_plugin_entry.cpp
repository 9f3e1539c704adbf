// Node plug-in entries and the type functions of tags, scene hooks, keys, sequences and tracks (objects
// register in object_plugin.cpp, which adds their creation command).
#include "plugin/node_plugin_entry.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/ge_registry.h"
#include "plugin/register_plugin.h"
#include "plugin/tag_plugin.h"
#include "plugin/track_plugin.h"
#include "scene/scene_hook.h"

namespace {

ListNode* AllocSceneHook() { return new (std::nothrow) PluginSceneHook; }

template <int32 TYPE, ListNode* (*ALLOC)()>
bool RegisterType(int32 id, const String& name, const void* record, int32 recordSize, void* scriptContext)
{
  return RegisterNodePluginOfType(TYPE, ALLOC, id, name, record, recordSize, scriptContext);
}

const PluginTypeRegistrar g_tag(PLUGINTYPE_TAG, RegisterType<PLUGINTYPE_TAG, PluginTag::Alloc>);
const PluginTypeRegistrar g_hook(PLUGINTYPE_SCENEHOOK, RegisterType<PLUGINTYPE_SCENEHOOK, AllocSceneHook>);
const PluginTypeRegistrar g_key(PLUGINTYPE_KEY, RegisterType<PLUGINTYPE_KEY, PluginKey::Alloc>);
const PluginTypeRegistrar g_sequence(PLUGINTYPE_SEQUENCE,
                                     RegisterType<PLUGINTYPE_SEQUENCE, PluginSequence::Alloc>);
const PluginTypeRegistrar g_track(PLUGINTYPE_TRACK, RegisterType<PLUGINTYPE_TRACK, PluginTrack::Alloc>);

} // namespace

NodePluginEntry::NodePluginEntry(int32 pluginType, int32 id, const String& name, int32 registryType)
    : PluginEntry(id, name), pluginType_(pluginType),
      registryType_(registryType != 0 ? registryType : GetNodePluginRegistryType(pluginType))
{}

NodePluginEntry::~NodePluginEntry() { WithdrawRegistration(); }

void NodePluginEntry::WithdrawRegistration()
{
  // Only the registry entry that is this entry's own: a refused registration never made one.
  RegistryEntry* entry = RegistryFind(GetPluginId(), registryType_);
  if (registryData_ != nullptr && entry != nullptr && entry->GetData() == registryData_)
    RegistryRemove(GetPluginId(), registryType_);
}

bool NodePluginEntry::Register(const void* record, int32 recordSize, ListNode* (*allocator)(),
                               void* scriptContext, void* registryData)
{
  // A record shorter than the common part cannot be called; a shorter type part reads as null.
  if (record == nullptr || (allocator == nullptr && registryData == nullptr) || registryType_ == 0 ||
      recordSize < int32(sizeof(NodeData)))
    return false;
  std::memcpy(&record_, record, std::min(size_t(recordSize), sizeof record_));
  if (scriptContext != nullptr) {
    SetScriptContext(scriptContext);
    record_.node.head.script = scriptContext;
  }
  registration_.id = GetPluginId();
  registration_.allocElement = allocator;
  registration_.record = &record_.node;
  registration_.level = GetNodeLevel(&record_.node);
  registryData_ = registryData != nullptr ? registryData : &registration_;
  if (!RegisterPluginEntry(this, GetPluginId(), GetName(), record_.node.head.info, registryType_,
                           registryData_, &record_.node.head.name))
    return false;
  registration_.name = GetName();
  // The registry answers the data of an id that is taken by another registration: that one stays.
  RegistryEntry* entry = RegistryFind(GetPluginId(), registryType_);
  if (entry != nullptr && entry->GetData() == registryData_) return true;
  WithdrawPluginEntry(this, registryType_, registryData_);
  return false;
}

bool RegisterNodePluginOfType(int32 pluginType, ListNode* (*allocator)(), int32 id, const String& name,
                              const void* record, int32 recordSize, void* scriptContext)
{
  auto* entry = new (std::nothrow) NodePluginEntry(pluginType, id, name);
  if (entry == nullptr) return false;
  if (!entry->Register(record, recordSize, allocator, scriptContext)) {
    delete entry;
    return false;
  }
  return true;
}
