// The record of effects, filled with forwarders. The record's allocator makes VideoPostEffect objects,
// so the class object handed back is one.
#include "hlv_videopost_plugin.h"

VideoPostPluginRecord* FillVideoPostPluginCallbacks(VideoPostPluginRecord* record,
                                                    PluginDataAllocator allocator, int32 info, int32 priority,
                                                    int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, value, version);
  record->priority = priority;
  record->AllocData = HlvNodeForward<&VideoPostEffect::AllocData>;
  record->GetRenderInfo = HlvNodeForward<&VideoPostEffect::GetRenderInfo>;
  record->Execute = HlvNodeForward<&VideoPostEffect::Execute>;
  record->Prepare = HlvNodeForward<&VideoPostEffect::Prepare>;
  return record;
}
