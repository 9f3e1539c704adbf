// Node plug-in entries and the type functions of tags, scene hooks, keys, sequences and tracks (objects
// register in object_plugin.cpp, which adds their creation command).
#include "plugin/node_plugin_entry.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "bitmap/base_bitmap.h"
#include "foundation/ge_registry.h"
#include "hlv_graph_node.h"
#include "plugin/command_plugin.h"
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
  // A record shorter than the common part cannot be called; a shorter type part reads as null. A graph
  // node record is of the plug-in's own size: what it lacks reads as null, and a longer one is kept whole.
  const bool anySize = pluginType_ == PLUGINTYPE_NODE;
  if (record == nullptr || (allocator == nullptr && registryData == nullptr) || registryType_ == 0 ||
      recordSize < (anySize ? 0 : int32(sizeof(NodeData))))
    return false;
  if (anySize && size_t(recordSize) > sizeof record_) {
    longRecord_.reset(new (std::nothrow) void*[(size_t(recordSize) + sizeof(void*) - 1) / sizeof(void*)]());
    if (longRecord_ == nullptr) return false;
    kept_ = reinterpret_cast<NodeData*>(longRecord_.get());
    std::memcpy(static_cast<void*>(kept_), record, size_t(recordSize));
  } else {
    std::memcpy(static_cast<void*>(&record_), record, std::min(size_t(recordSize), sizeof record_));
  }
  if (!TakeHostCopies()) return false;
  if (scriptContext != nullptr) {
    SetScriptContext(scriptContext);
    kept_->head.script = scriptContext;
  }
  registration_.id = GetPluginId();
  registration_.allocElement = allocator;
  registration_.record = kept_;
  registration_.level = GetNodeLevel(kept_);
  registryData_ = registryData != nullptr ? registryData : &registration_;
  if (!RegisterPluginEntry(this, GetPluginId(), GetName(), kept_->head.info, registryType_, registryData_,
                           &kept_->head.name))
    return false;
  registration_.name = GetName();
  // The registry answers the data of an id that is taken by another registration: that one stays.
  RegistryEntry* entry = RegistryFind(GetPluginId(), registryType_);
  if (entry != nullptr && entry->GetData() == registryData_) return true;
  WithdrawPluginEntry(this, registryType_, registryData_);
  return false;
}

bool NodePluginEntry::TakeHostCopies()
{
  if (pluginType_ == PLUGINTYPE_NODE && kept_->head.hostBlock != nullptr) {
    // The count is the plug-in's: a list that does not even count itself is as damaged as a long one.
    const auto* given = static_cast<const int32*>(kept_->head.hostBlock);
    const int32 count = given[0];
    if (count < 1 || count > GRAPHNODE_MAX_SUBSTITUTES) return false;
    substitutes_.reset(new (std::nothrow) int32[size_t(count)]);
    if (substitutes_ == nullptr) return false;
    std::copy(given, given + count, substitutes_.get());
    kept_->head.hostBlock = substitutes_.get();
  } else {
    // Only a graph node's list is a block the host knows how to keep.
    kept_->head.hostBlock = nullptr;
  }
  // Objects, tags and graph nodes carry an icon; a graph node without one takes the icon library's.
  const bool hasIcon =
    pluginType_ == PLUGINTYPE_OBJECT || pluginType_ == PLUGINTYPE_TAG || pluginType_ == PLUGINTYPE_NODE;
  if (!hasIcon) return true;
  if (!CopyPluginIcon(GetPluginId(), kept_->head.icon, pluginType_ == PLUGINTYPE_NODE, &icon_)) return false;
  kept_->head.icon = icon_.get();
  return true;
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
