// Graph node plug-ins: plain node classes that carry nothing but a plug-in's data and child nodes, the
// building blocks of node graphs and other plug-in data structures. A node writes, reads and copies its
// children with it. Registrations may name substitute ids (older ids the class also stands for) and
// bring an icon of their own.
#pragma once

#include <memory>

#include "hlv_plugin.h"
#include "scene/base_list2d.h"

class BaseBitmap;

// The class ids of the lean node (no name or settings) and of the full node, answered without a plug-in.
constexpr int32 NODE_TYPE_PLUGINLAYERNODE = 110061;
constexpr int32 NODE_TYPE_PLUGINNODE = 110062;
// The info bit of a registration that asks for the lean node.
constexpr int32 GRAPHNODE_INFO_LEAN = 0x40000000;
// A substitute id list counts itself: n words, n - 1 ids.
constexpr int32 GRAPHNODE_MAX_SUBSTITUTES = 8;

// The full node: a named element with a settings container, the plug-in's data and children.
class PluginNode : public BaseList2D
{
public:
  ~PluginNode() override;
  // The plug-in id of the first record, else the class id.
  int32 GetType() const override;
  int32 GetDiskType() const override { return NODE_TYPE_PLUGINNODE; }
  bool IsInstanceOf(int32 type) const override;
  bool GetPluginFlag() const override { return true; }

  // Children go in a list chunk after the element's own chunks.
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  // A word of the plug-in's own, 0 at creation and not stored.
  intptr_t GetUserWord() const { return user_; }
  void SetUserWord(intptr_t word) { user_ = word; }

  static ListNode* Alloc();

protected:
  // The element's copy, then (unless COPY_NO_CHILDREN) a clone of every child under the destination.
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  intptr_t user_ = 0;
};

// The registration of a graph node class (registry type 25), owned by the host.
struct GraphNodeRegistration
{
  NodePlugin plugin;
  int32 info = 0;
  // n, then the n - 1 substitute ids; empty without a list.
  std::unique_ptr<int32[]> substitutes;
  // The icon's own copy of the bitmap given at registration.
  std::unique_ptr<BaseBitmap> icon;
};

// Registers a graph node class. substitutes is null or {n, n - 1 ids} with n from 1 to 8; a given
// icon is copied. False, with nothing left registered, for id 0, a taken id, a missing allocator, a
// bad substitute count, a failed copy, or a lean class (GRAPHNODE_INFO_LEAN), which this host does not
// make yet.
bool RegisterGraphNodePlugin(int32 id, const String& name, int32 info, PluginDataBase* (*allocator)(),
                             int32 level, const int32* substitutes, const BaseBitmap* icon);
// The registration of the id; null when none.
const GraphNodeRegistration* FindGraphNodePlugin(int32 id);
void UnregisterGraphNodePlugin(int32 id);
void FreeGraphNodePlugins();
