// Graph node plug-ins: the two host classes of plug-in type 16, plain nodes that carry nothing but a
// plug-in's data and child nodes. A registration chooses by its info (GRAPHNODE_INFO_LEAN) between the
// lean node, whose file form is only its plug-in data and children, and the full node, a named element
// with settings besides. Both write, read and copy their children with them, and both keep one word of
// the plug-in's own (0 at creation, never stored).
#pragma once

#include "hlv_graph_node.h"
#include "scene/base_list2d.h"

// What both classes share: the children in files and copies, and the plug-in's word.
class GraphNodeBase : public BaseList2D
{
public:
  explicit GraphNodeBase(int32 classId) : classId_(classId) {}
  // The items go (each after its Free with the node) while the node is still whole.
  ~GraphNodeBase() override;
  // The plug-in id of the first item, else the class id.
  int32 GetType() const override;
  // The class id: NODE_TYPE_PLUGINLAYERNODE or NODE_TYPE_PLUGINNODE.
  int32 GetDiskType() const override { return classId_; }
  int32 GetPluginType() const override { return PLUGINTYPE_NODE; }
  bool GetPluginFlag() const override { return true; }

  void* GetUserWord() const { return user_; }
  void SetUserWord(void* word) { user_ = word; }

protected:
  // A list chunk (110100, level 0) with one element chunk per child; nothing without children.
  bool WriteChildren(HyperFile* file);
  // The list chunk read into a list of its own, whose children then move under this node in order.
  bool ReadChildren(HyperFile* file, int32 level);
  // Unless COPY_NO_CHILDREN, a clone of every child appended under the destination.
  bool CopyChildren(Atom* destination, int32 flags, AliasTable* translator) const;

private:
  int32 classId_;
  void* user_ = nullptr;
};

// The lean node: no name, settings or tracks of its own in files, copies or parameters.
class PluginLayerNode : public GraphNodeBase
{
public:
  PluginLayerNode() : GraphNodeBase(NODE_TYPE_PLUGINLAYERNODE) {}
  bool IsInstanceOf(int32 type) const override;

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  // Messages, parameters, descriptions and sub-lists are the plug-in's alone.
  bool Message(int32 id, void* data) override;
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  bool GetDescription(Description* description, int32 flags) override;
  int32 GetSubLists(SubListRecord* table, int32 capacity) override;
  BaseContainer* GetDataInstance() override { return nullptr; }

  static ListNode* Alloc();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;
};

// The full node: a named element with a settings container, the plug-in's data and children.
class PluginNode : public GraphNodeBase
{
public:
  PluginNode() : GraphNodeBase(NODE_TYPE_PLUGINNODE) {}
  bool IsInstanceOf(int32 type) const override;

  // Children go in a list chunk after the element's own chunks.
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  static ListNode* Alloc();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;
};

// A node of either class: with GRAPHNODE_INFO_LEAN in flags a lean one, else a full one; one item per
// id when ids is given (all of them registered graph nodes, else null), none without. Null when memory
// runs out.
GraphNodeBase* AllocGraphNode(int32 flags, const int32* ids, int32 count);
