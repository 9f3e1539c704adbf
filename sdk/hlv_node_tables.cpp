// The interface library's wrappers of the plug-in node and chunked-file slots.
#include "hlv_node_tables.h"

namespace {

ApiHyperFile* File() { return HlvGetApi() != nullptr ? HlvGetApi()->hyperFile : nullptr; }
ApiPluginNode* Node() { return HlvGetApi() != nullptr ? HlvGetApi()->pluginNode : nullptr; }

// The slot's answer, or the default while the host has no table or the slot is null.
template <class Table, class Slot, class Result, class... Arguments>
Result Call(Table* table, Slot Table::*slot, Result fallback, Arguments... arguments)
{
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

int32 HlvGetFileError(HyperFile* file) { return Call(File(), &ApiHyperFile::GetError, -1, file); }

int32 HlvGetNodeType(Atom* node) { return Call(Node(), &ApiPluginNode::GetType, 0, node); }

int32 HlvGetPluginId(BaseList2D* node, int32 index)
{
  return Call(Node(), &ApiPluginNode::GetPluginId, 0, node, index);
}
