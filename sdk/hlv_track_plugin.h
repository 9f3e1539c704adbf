// Track, sequence and key plug-ins (plug-in types 21, 20 and 19): the records and the class object of
// a track, whose Animate the track's animation step calls. Sequences and keys have the common record
// only.
#pragma once

#include "hlv_node_data.h"

class BaseTime;

class TrackData : public PluginDataBase
{
public:
  // One animation step at the time; the words are the animation info's (the document, the track's
  // element, the sequence and key before and after, and the frame rate). False fails the step.
  virtual bool Animate(BaseList2D* node, void* document, void* element, void* sequence, const BaseTime* time,
                       int32 fps, void* keyA, void* keyB, void* a, void* b, int32 flags)
  {
    (void)node, (void)document, (void)element, (void)sequence, (void)time, (void)fps;
    (void)keyA, (void)keyB, (void)a, (void)b, (void)flags;
    return true;
  }
};

struct TrackPluginRecord
{
  NodeData node;
  bool (*Animate)(PluginDataBase* self, BaseList2D* node, void* document, void* element, void* sequence,
                  const BaseTime* time, int32 fps, void* keyA, void* keyB, void* a, void* b,
                  int32 flags) = nullptr;
  void* rest[HLV_NODE_RECORD_WORDS - 41] = {};
};
static_assert(offsetof(TrackPluginRecord, Animate) == 40 * sizeof(void*));
static_assert(sizeof(TrackPluginRecord) == HLV_NODE_RECORD_SIZE);

TrackPluginRecord* FillTrackPluginCallbacks(TrackPluginRecord* record, PluginDataAllocator allocator,
                                            int32 info, int32 value, int32 version);
