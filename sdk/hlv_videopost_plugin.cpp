// The forwarders of effect records. The record's allocator makes VideoPostEffect objects, so the class
// object handed back is one.
#include "hlv_videopost_plugin.h"

namespace {

VideoPostEffect* Effect(PluginDataBase* self) { return static_cast<VideoPostEffect*>(self); }

bool AllocData(PluginDataBase* self, BaseList2D* node, WorkerThread* thread, BaseDocument* document)
{
  return HlvGuard<bool>([&] { return Effect(self)->AllocData(node, thread, document); });
}
int32 GetRenderInfo(PluginDataBase* self, BaseList2D* node)
{
  return HlvGuard<int32>([&] { return Effect(self)->GetRenderInfo(node); });
}
int32 Execute(PluginDataBase* self, BaseList2D* node, VideoPostData* data)
{
  return HlvGuard<int32>([&] { return Effect(self)->Execute(node, data); });
}
void Prepare(PluginDataBase* self, BaseList2D* node, void* data)
{
  HlvGuard<void>([&] { Effect(self)->Prepare(node, data); });
}

} // namespace

VideoPostPluginRecord* FillVideoPostPluginCallbacks(VideoPostPluginRecord* record,
                                                    PluginDataAllocator allocator, int32 info, int32 priority,
                                                    int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, value, version);
  record->priority = priority;
  record->AllocData = AllocData;
  record->GetRenderInfo = GetRenderInfo;
  record->Execute = Execute;
  record->Prepare = Prepare;
  return record;
}
