// The plug-in node table and the chunked-file slots of plug-in data: the host functions behind them,
// the plug-in node classes that AllocPluginNode makes, and the filler of both tables.
#include <new>

#include "foundation/atom.h"
#include "foundation/hyper_file.h"
#include "hlv_node_tables.h"
#include "hlv_plugin.h"
#include "plugin/plugin_api_table.h"
#include "scene/base_list4d.h"

namespace {

constexpr int32 NODE_TYPE_PLUGIN_NODE = 110061;
constexpr int32 NODE_TYPE_PLUGIN_ELEMENT = 110062;
constexpr int32 NODE_TYPE_BASELIST4D = 110051;
constexpr int32 PLUGIN_NODE_LIGHT = 0x40000000;

// A light plug-in node: plug-in items and a word for the plug-in.
class PluginNode : public BaseList2D
{
public:
  int32 GetType() const override { return NODE_TYPE_PLUGIN_NODE; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_PLUGIN_NODE || type == NODE_TYPE_ATOM;
  }
  void* user = nullptr;
};

// A full plug-in element: a named element that keeps its children.
class PluginElement : public BaseList4D
{
public:
  int32 GetType() const override { return NODE_TYPE_PLUGIN_ELEMENT; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_PLUGIN_ELEMENT || type == NODE_TYPE_BASELIST4D || BaseList4D::IsInstanceOf(type);
  }
  void* user = nullptr;
};

void** UserWord(BaseList2D* node)
{
  if (auto* light = dynamic_cast<PluginNode*>(node)) return &light->user;
  if (auto* full = dynamic_cast<PluginElement*>(node)) return &full->user;
  return nullptr;
}

int32 GetType(Atom* node)
{
  if (node == nullptr) return 0;
  auto* element = dynamic_cast<BaseList2D*>(node);
  if (element == nullptr || !element->IsInstanceOf(NODE_TYPE_PLUGINLAYER) || element->GetPluginType() == 0)
    return node->GetType();
  const int32 type = element->GetPluginType();
  // Tracks, sequences and keys of plug-ins share their kind.
  if (type == PLUGINTYPE_KEY || type == PLUGINTYPE_SEQUENCE || type == PLUGINTYPE_TRACK) return 5221;
  return element->GetType();
}

int32 GetDiskType(Atom* node) { return node != nullptr ? node->GetDiskType() : 0; }

void Free(Atom* node) { delete node; }

BaseList2D* AllocPluginNode(int32 flags, const int32* ids, int32 count)
{
  BaseList2D* node = nullptr;
  if ((flags & PLUGIN_NODE_LIGHT) != 0)
    node = new (std::nothrow) PluginNode;
  else
    node = new (std::nothrow) PluginElement;
  if (node == nullptr) return nullptr;
  if (ids != nullptr && !node->AttachMany(ids, count)) {
    delete node;
    return nullptr;
  }
  return node;
}

void* GetPluginRecordData(BaseList2D* node, int32 index)
{
  return node != nullptr ? node->GetInstance(index) : nullptr;
}

int32 GetPluginId(BaseList2D* node, int32 index)
{
  const PluginLayerItem* item = node != nullptr ? node->GetItemAt(index) : nullptr;
  return item != nullptr ? item->id : 0;
}

// The index is tested too: a caller's index outside the items answers null, not a stray word.
const NodeData* GetItemRecord(BaseList2D* node, int32 index)
{
  return node != nullptr ? node->GetItem(index) : nullptr;
}

const NodeData* GetItem(void* instance, int32 index)
{
  return instance != nullptr ? GetItemRecord(GetInstanceNode(instance), index) : nullptr;
}

void* GetUserData(BaseList2D* node)
{
  void** word = UserWord(node);
  return word != nullptr ? *word : nullptr;
}

void SetUserData(BaseList2D* node, void* data)
{
  if (void** word = UserWord(node)) *word = data;
}

String* GetDisplayName(String* out, BaseList2D* node)
{
  if (out != nullptr && node != nullptr) *out = node->GetPluginDisplayName();
  return out;
}

bool WriteInt(HyperFile* file, int32 value) { return file != nullptr && file->WriteInt(value); }
bool WriteFloat(HyperFile* file, Real value) { return file != nullptr && file->WriteFloat(value); }
bool ReadInt(HyperFile* file, int32* value)
{
  return file != nullptr && value != nullptr && file->ReadInt(value);
}
bool ReadFloat(HyperFile* file, Real* value)
{
  return file != nullptr && value != nullptr && file->ReadFloat(value);
}
int32 GetError(HyperFile* file) { return file != nullptr ? file->GetError() : HYPERFILE_ERROR_FORMAT; }

ApiPluginNode g_pluginNode{};
ApiHyperFile g_hyperFile{};

void FillTables(PluginApiTable* table)
{
  g_pluginNode.GetType = GetType;
  g_pluginNode.GetDiskType = GetDiskType;
  g_pluginNode.Free = Free;
  g_pluginNode.AllocPluginNode = AllocPluginNode;
  g_pluginNode.GetPluginRecordData = GetPluginRecordData;
  g_pluginNode.GetPluginId = GetPluginId;
  g_pluginNode.GetItemRecord = GetItemRecord;
  g_pluginNode.GetItem = GetItem;
  g_pluginNode.GetUserData = GetUserData;
  g_pluginNode.SetUserData = SetUserData;
  g_pluginNode.GetDisplayName = GetDisplayName;
  table->pluginNode = &g_pluginNode;
  g_hyperFile.WriteInt = WriteInt;
  g_hyperFile.WriteFloat = WriteFloat;
  g_hyperFile.ReadInt = ReadInt;
  g_hyperFile.ReadFloat = ReadFloat;
  g_hyperFile.GetError = GetError;
  table->hyperFile = &g_hyperFile;
}

ApiTableFiller g_filler(10, FillTables);

} // namespace
