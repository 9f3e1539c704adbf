// The plug-in node table and the chunked-file slots of plug-in data: the host functions behind them and
// the filler of both tables. AllocPluginNode makes the graph node classes.
#include <new>

#include "foundation/atom.h"
#include "foundation/hyper_file.h"
#include "hlv_node_tables.h"
#include "hlv_plugin.h"
#include "plugin/graph_plugin.h"
#include "plugin/plugin_api_table.h"

namespace {

// The plug-in's word of the two plug-in node classes; null for every other element.
GraphNodeBase* GraphNodeOf(BaseList2D* node) { return dynamic_cast<GraphNodeBase*>(node); }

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
  return AllocGraphNode(flags, ids, count);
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
  GraphNodeBase* graphNode = GraphNodeOf(node);
  return graphNode != nullptr ? graphNode->GetUserWord() : nullptr;
}

void SetUserData(BaseList2D* node, void* data)
{
  if (GraphNodeBase* graphNode = GraphNodeOf(node)) graphNode->SetUserWord(data);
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
