// Graph node classes, their child lists in files and copies, and their registrations.
#include "plugin/graph_plugin.h"

#include <new>

#include "bitmap/base_bitmap.h"
#include "foundation/ge_list_head.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "plugin/node_registrations.h"

namespace {

NodeRegistrations<GraphNodeRegistration>& Registrations()
{
  static NodeRegistrations<GraphNodeRegistration> registrations(REGISTRYTYPE_GRAPH_NODE);
  return registrations;
}

bool WriteChildren(const ListNode* node, HyperFile* file)
{
  if (node->GetDown() == nullptr) return true;
  if (!file->WriteChunkStart(CHUNK_LIST, 0)) return false;
  for (ListNode* child = node->GetDown(); child != nullptr; child = child->GetNext())
    if (!child->WriteObject(file)) return false;
  return file->WriteChunkEnd();
}

// A list chunk read into a list of its own, whose children then move under the node in their order.
// Nodes of this family are made here: they are registered under their plug-in ids only.
class ChildReader : public GeListHead
{
public:
  bool ReadChunk(HyperFile* file, int32 id, int32 level) override
  {
    if (id != NODE_TYPE_PLUGINNODE) return GeListHead::ReadChunk(file, id, level);
    auto* child = new (std::nothrow) PluginNode;
    if (child == nullptr) {
      file->SetError(ELEMENT_ERROR_MEMORY);
      return true;
    }
    InsertLast(child);
    child->ReadObject(file, false);
    return true;
  }
};

bool ReadChildren(ListNode* node, HyperFile* file, int32 level)
{
  ChildReader children;
  if (!children.GeListHead::Read(file, CHUNK_LIST, level)) return false;
  while (ListNode* child = children.GetFirst()) {
    child->Remove();
    child->InsertUnderLast(node);
  }
  return true;
}

} // namespace

PluginNode::~PluginNode() { FreePluginRecords(this); }

int32 PluginNode::GetType() const { return PluginNodeType(*this, NODE_TYPE_PLUGINNODE); }

bool PluginNode::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_PLUGINNODE || type == NODE_TYPE_BASELIST4D ||
         BaseList2D::IsInstanceOf(type);
}

bool PluginNode::Write(HyperFile* file) { return BaseList2D::Write(file) && WriteChildren(this, file); }

bool PluginNode::Read(HyperFile* file, int32 id, int32 level)
{
  if (id == CHUNK_LIST) return ReadChildren(this, file, level);
  return BaseList2D::Read(file, id, level);
}

bool PluginNode::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseList2D::CopyData(destination, flags, translator)) return false;
  if ((flags & COPY_NO_CHILDREN) != 0) return true;
  auto* target = static_cast<ListNode*>(static_cast<BaseList2D*>(destination));
  return CopyChildrenTo(target, flags, translator);
}

Atom* PluginNode::GetClone(int32 flags, AliasTable* translator)
{
  return FillClone(this, new (std::nothrow) PluginNode, flags, translator);
}

ListNode* PluginNode::Alloc() { return new (std::nothrow) PluginNode; }

bool RegisterGraphNodePlugin(int32 id, const String& name, int32 info, PluginDataBase* (*allocator)(),
                             int32 level, const int32* substitutes, const BaseBitmap* icon)
{
  if ((info & GRAPHNODE_INFO_LEAN) != 0) return false;
  // The count is the plug-in's: a list that does not even count itself is as damaged as a long one.
  if (substitutes != nullptr && (substitutes[0] < 1 || substitutes[0] > GRAPHNODE_MAX_SUBSTITUTES))
    return false;
  std::unique_ptr<GraphNodeRegistration> registration =
    Registrations().Make(id, name, level, PluginNode::Alloc, allocator);
  if (registration == nullptr) return false;
  registration->info = info;
  if (substitutes != nullptr) {
    registration->substitutes.reset(new (std::nothrow) int32[size_t(substitutes[0])]);
    if (registration->substitutes == nullptr) return false;
    for (int32 i = 0; i < substitutes[0]; ++i) registration->substitutes[size_t(i)] = substitutes[i];
  }
  if (icon != nullptr) {
    registration->icon.reset(new (std::nothrow) BaseBitmap);
    if (registration->icon == nullptr || !const_cast<BaseBitmap*>(icon)->CopyTo(registration->icon.get()))
      return false;
    registration->plugin.icon = IconData(registration->icon.get(), 0, 0, registration->icon->GetWidth(),
                                         registration->icon->GetHeight());
  }
  return Registrations().Add(std::move(registration));
}

const GraphNodeRegistration* FindGraphNodePlugin(int32 id) { return Registrations().Find(id); }

void UnregisterGraphNodePlugin(int32 id) { Registrations().Remove(id); }

void FreeGraphNodePlugins() { Registrations().Clear(); }
