// The forwarder of track records. The record's allocator makes TrackData objects, so the class object
// handed back is one.
#include "hlv_track_plugin.h"

namespace {

bool Animate(PluginDataBase* self, BaseList2D* node, void* document, void* element, void* sequence,
             const BaseTime* time, int32 fps, void* keyA, void* keyB, void* a, void* b, int32 flags)
{
  return HlvGuard<bool>([&] {
    return static_cast<TrackData*>(self)->Animate(node, document, element, sequence, time, fps, keyA, keyB, a,
                                                  b, flags);
  });
}

} // namespace

TrackPluginRecord* FillTrackPluginCallbacks(TrackPluginRecord* record, PluginDataAllocator allocator,
                                            int32 info, int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, value, version);
  record->Animate = Animate;
  return record;
}
