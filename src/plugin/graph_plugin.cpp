// Graph node classes, their child lists in files and copies, and the registration of plug-in type 16.
#include "plugin/graph_plugin.h"

#include <cstring>
#include <new>

#include "foundation/ge_list_head.h"
#include "foundation/hyper_file.h"
#include "plugin/node_plugin_entry.h"
#include "plugin/plugin_node_class.h"
#include "plugin/register_plugin.h"

// Frees the plug-in records attached to this node when it is destroyed.
GraphNodeBase::~GraphNodeBase() { FreePluginRecords(this); }

int32 GraphNodeBase::GetType() const { return PluginNodeType(*this, GetDiskType()); }

// A node with no children writes nothing and succeeds. Otherwise its children are wrapped in one
// CHUNK_LIST chunk, and writing stops at the first child that fails.
bool GraphNodeBase::WriteChildren(HyperFile* file)
{
  if (GetDown() == nullptr) return true;
  if (!file->WriteChunkStart(CHUNK_LIST, 0)) return false;
  for (ListNode* child = GetDown(); child != nullptr; child = child->GetNext())
    if (!child->WriteObject(file)) return false;
  return file->WriteChunkEnd();
}

// Reads the list into a temporary head first, so a failed read moves nothing. Each pass takes the
// current first child, so the children end up under this node in their file order.
bool GraphNodeBase::ReadChildren(HyperFile* file, int32 level)
{
  GeListHead children;
  if (!children.Read(file, CHUNK_LIST, level)) return false;
  while (ListNode* child = children.GetFirst()) {
    child->Remove();
    child->InsertUnderLast(this);
  }
  return true;
}

bool GraphNodeBase::CopyChildren(Atom* destination, int32 flags, AliasTable* translator) const
{
  // COPY_NO_CHILDREN succeeds with nothing copied. A destination that is not a ListNode fails.
  if ((flags & COPY_NO_CHILDREN) != 0) return true;
  auto* target = dynamic_cast<ListNode*>(destination);
  return target != nullptr && CopyChildrenTo(target, flags, translator);
}

bool PluginLayerNode::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_PLUGINLAYERNODE || type == NODE_TYPE_PLUGINLAYER ||
         type == NODE_TYPE_ATOM;
}

// The order is base data, then plug-in records, then children; Read relies on this order when it
// dispatches by chunk id.
bool PluginLayerNode::Write(HyperFile* file)
{
  return file != nullptr && ListNode::Write(file) && WritePluginRecords(this, file) && WriteChildren(file);
}

bool PluginLayerNode::Read(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr) return false;
  // Chunks that a plug-in record claims go to it first. Of the rest, only CHUNK_LIST is accepted;
  // any other id returns false.
  if (ReadPluginRecord(this, file, id, level)) return true;
  return id == CHUNK_LIST && ReadChildren(file, level);
}

bool PluginLayerNode::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  auto* target = dynamic_cast<PluginLayerNode*>(destination);
  // Copying onto itself, or onto a different class, is refused.
  if (target == nullptr || target == this) return false;
  return CopyPluginRecordsTo(target, flags, translator) && CopyChildren(target, flags, translator);
}

Atom* PluginLayerNode::GetClone(int32 flags, AliasTable* translator)
{
  return FillClone(this, new (std::nothrow) PluginLayerNode, flags, translator);
}

bool PluginLayerNode::Message(int32 id, void* data) { return PluginMessage(this, id, data); }

bool PluginLayerNode::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  // When the flags already carry PARAMFLAG_HANDLED, the call succeeds without asking the plug-in.
  return (flags & PARAMFLAG_HANDLED) != 0 || PluginGetParameter(this, id, value, flags);
}

bool PluginLayerNode::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  return (flags & PARAMFLAG_HANDLED) != 0 || PluginSetParameter(this, id, value, flags);
}

bool PluginLayerNode::GetDescription(Description* description, int32 flags)
{
  // The plug-in may change the flags, and Atom::GetDescription then gets the changed value.
  if (description != nullptr) flags = PluginGetDescription(this, description, flags);
  return Atom::GetDescription(description, flags);
}

int32 PluginLayerNode::GetSubLists(SubListRecord* table, int32 capacity)
{
  // A null table reports zero sub-lists without calling the plug-in.
  return table != nullptr ? PluginGetSubLists(this, table, capacity) : 0;
}

ListNode* PluginLayerNode::Alloc() { return new (std::nothrow) PluginLayerNode; }

bool PluginNode::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_PLUGINNODE || type == NODE_TYPE_BASELIST4D ||
         BaseList2D::IsInstanceOf(type);
}

bool PluginNode::Write(HyperFile* file) { return BaseList2D::Write(file) && WriteChildren(file); }

bool PluginNode::Read(HyperFile* file, int32 id, int32 level)
{
  // Only CHUNK_LIST chunks are read as children; every other id goes to BaseList2D.
  if (id == CHUNK_LIST) return file != nullptr && ReadChildren(file, level);
  return BaseList2D::Read(file, id, level);
}

bool PluginNode::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  // Base data is copied before children; a destination of another class fails before anything is
  // copied.
  return dynamic_cast<PluginNode*>(destination) != nullptr &&
         BaseList2D::CopyData(destination, flags, translator) && CopyChildren(destination, flags, translator);
}

Atom* PluginNode::GetClone(int32 flags, AliasTable* translator)
{
  return FillClone(this, new (std::nothrow) PluginNode, flags, translator);
}

ListNode* PluginNode::Alloc() { return new (std::nothrow) PluginNode; }

// GRAPHNODE_INFO_LEAN picks the lighter PluginLayerNode. If attaching the ids fails, the node is
// deleted and null is returned, so the caller never gets a partly set-up node.
GraphNodeBase* AllocGraphNode(int32 flags, const int32* ids, int32 count)
{
  GraphNodeBase* node = nullptr;
  if ((flags & GRAPHNODE_INFO_LEAN) != 0)
    node = new (std::nothrow) PluginLayerNode;
  else
    node = new (std::nothrow) PluginNode;
  if (node == nullptr) return nullptr;
  if (ids != nullptr && !node->AttachMany(ids, count)) {
    delete node;
    return nullptr;
  }
  return node;
}

namespace {

// Type 16: the node entry keeps a copy of the record of the given size; its info chooses the class.
bool RegisterGraphNodeType(int32 id, const String& name, const void* record, int32 recordSize,
                           void* scriptContext)
{
  if (record == nullptr || recordSize < 0) return false;
  int32 info = 0;
  // The info word is the record's first int32. A shorter record, for example recordSize 2, leaves
  // info 0 and so selects PluginNode.
  if (size_t(recordSize) >= sizeof info) std::memcpy(&info, record, sizeof info);
  ListNode* (*allocator)() = (info & GRAPHNODE_INFO_LEAN) != 0 ? PluginLayerNode::Alloc : PluginNode::Alloc;
  return RegisterNodePluginOfType(PLUGINTYPE_NODE, allocator, id, name, record, recordSize, scriptContext);
}

// Makes RegisterGraphNodeType the type function for PLUGINTYPE_NODE registrations.
const PluginTypeRegistrar g_graphNode(PLUGINTYPE_NODE, RegisterGraphNodeType);

} // namespace
