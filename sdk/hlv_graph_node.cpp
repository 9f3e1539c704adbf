// The interface library's graph node record and its registration.
#include "hlv_graph_node.h"

#include "hlv_plugin.h"

GraphNodePluginRecord* FillGraphNodePluginCallbacks(GraphNodePluginRecord* record,
                                                    PluginDataAllocator allocator, int32 info, int32 level,
                                                    const int32* substitutes, const BaseBitmap* icon,
                                                    int32 version)
{
  if (record == nullptr) return nullptr;
  // FillNodePluginCallbacks stores the level in head.user and the icon in head.icon. The
  // const_cast only fits the non-const field.
  FillNodePluginCallbacks(record, info, allocator, const_cast<BaseBitmap*>(icon), level, version);
  // This must follow the common fill, because that fill sets hostBlock to null and would wipe out
  // the list.
  record->head.hostBlock = const_cast<int32*>(substitutes);
  return record;
}

bool RegisterGraphNodePlugin(int32 id, const String& name, int32 info, PluginDataAllocator allocator,
                             int32 level, const int32* substitutes, const BaseBitmap* icon)
{
  // A null allocator is refused here, before any record is built or sent to the host.
  if (allocator == nullptr) return false;
  GraphNodePluginRecord record;
  FillGraphNodePluginCallbacks(&record, allocator, info, level, substitutes, icon, HLV_API_VERSION);
  // The record lives on this stack frame only for the call, and the host takes it by address and
  // byte size.
  return RegisterPluginRecord(PLUGINTYPE_NODE, id, &name, &record, int32(sizeof record));
}
