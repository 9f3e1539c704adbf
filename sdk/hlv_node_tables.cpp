// The interface library's wrappers of the plug-in node and chunked-file slots.
#include "hlv_node_tables.h"

namespace {

// Each wrapper fetches the master table again on every call. While HlvGetApi answers null, both
// helpers answer null and every wrapper falls back to its default.
ApiHyperFile* File() { return HlvGetApi() != nullptr ? HlvGetApi()->hyperFile : nullptr; }
ApiPluginNode* Node() { return HlvGetApi() != nullptr ? HlvGetApi()->pluginNode : nullptr; }

// The slot's answer, or the default while the host has no table or the slot is null.
template <class Table, class Slot, class Result, class... Arguments>
Result Call(Table* table, Slot Table::*slot, Result fallback, Arguments... arguments)
{
  // The table is checked first and then the slot, since the words not listed stay null. For
  // example, HlvReadInt with no table answers false and leaves value unwritten.
  if (table == nullptr || table->*slot == nullptr) return fallback;
  return (table->*slot)(arguments...);
}

} // namespace

bool HlvWriteInt(HyperFile* file, int32 value)
{
  return Call(File(), &ApiHyperFile::WriteInt, false, file, value);
}

bool HlvWriteFloat(HyperFile* file, Real value)
{
  return Call(File(), &ApiHyperFile::WriteFloat, false, file, value);
}

bool HlvReadInt(HyperFile* file, int32* value)
{
  return Call(File(), &ApiHyperFile::ReadInt, false, file, value);
}

bool HlvReadFloat(HyperFile* file, Real* value)
{
  return Call(File(), &ApiHyperFile::ReadFloat, false, file, value);
}

// The answer without a table is -1 here, where the value wrappers answer false.
int32 HlvGetFileError(HyperFile* file) { return Call(File(), &ApiHyperFile::GetError, -1, file); }

int32 HlvGetNodeType(Atom* node) { return Call(Node(), &ApiPluginNode::GetType, 0, node); }

int32 HlvGetPluginId(BaseList2D* node, int32 index)
{
  return Call(Node(), &ApiPluginNode::GetPluginId, 0, node, index);
}

int32 HlvGetDiskType(Atom* node) { return Call(Node(), &ApiPluginNode::GetDiskType, 0, node); }

void HlvFreeNode(Atom* node)
{
  ApiPluginNode* table = Node();
  // Here a null node is also never passed to the host, while the other wrappers hand their
  // arguments on unchecked.
  if (node != nullptr && table != nullptr && table->Free != nullptr) table->Free(node);
}

BaseList2D* HlvAllocPluginNode(int32 flags, const int32* ids, int32 count)
{
  // The fallback is cast because Call deduces Result from it. A bare nullptr would make Result
  // std::nullptr_t, and the slot's pointer answer cannot convert to that.
  return Call(Node(), &ApiPluginNode::AllocPluginNode, static_cast<BaseList2D*>(nullptr), flags, ids, count);
}

void* HlvGetPluginRecordData(BaseList2D* node, int32 index)
{
  return Call(Node(), &ApiPluginNode::GetPluginRecordData, static_cast<void*>(nullptr), node, index);
}

const NodeData* HlvGetItemRecord(BaseList2D* node, int32 index)
{
  return Call(Node(), &ApiPluginNode::GetItemRecord, static_cast<const NodeData*>(nullptr), node, index);
}

const NodeData* HlvGetItem(void* instance, int32 index)
{
  return Call(Node(), &ApiPluginNode::GetItem, static_cast<const NodeData*>(nullptr), instance, index);
}

void* HlvGetUserData(BaseList2D* node)
{
  return Call(Node(), &ApiPluginNode::GetUserData, static_cast<void*>(nullptr), node);
}

void HlvSetUserData(BaseList2D* node, void* data)
{
  ApiPluginNode* table = Node();
  // This is spelled out rather than going through Call, since a void slot has no fallback value to
  // pass.
  if (table != nullptr && table->SetUserData != nullptr) table->SetUserData(node, data);
}

String* HlvGetDisplayName(String* out, BaseList2D* node)
{
  // The answer, not out, tells whether the host wrote a name: null means there is no table or no
  // slot.
  return Call(Node(), &ApiPluginNode::GetDisplayName, static_cast<String*>(nullptr), out, node);
}
