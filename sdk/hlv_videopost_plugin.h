// Video post effects (plug-in type 13): the record of an effect and the class object its forwarders
// call. An effect takes part in rendering: it may make data for each render, runs at the opening and
// the closing of every render pass and says what else it needs (a preparation call, a place among the
// buffer effects). Automatic effects run in every render; the others only where the user added them
// to the render settings.
#pragma once

#include "hlv_node_data.h"

class WorkerThread;

// Info bit of an automatic effect: added to every render and kept out of the lists the user picks
// effects from (the host hides its registration).
constexpr int32 VIDEOPOST_INFO_AUTOMATIC = 2;

// Bits of an effect's render info.
enum : int32
{
  VIDEOPOST_RENDERINFO_PREPARE = 0x10, // wants the preparation call before the passes
  VIDEOPOST_RENDERINFO_BUFFER = 0x20,  // collected among the buffer effects
};

// The status a user break leaves in the shared status word.
constexpr int32 VIDEOPOST_STATUS_BREAK = 6;

// What a render job hands its effects for the passes. The status word is the render job's: it stops
// its passes once the word is not 0.
struct VideoPostData
{
  int32* status = nullptr;
  int32 pass = 0;    // the current pass
  bool open = false; // true while a pass opens, false while it closes
  WorkerThread* thread = nullptr;
};

// The message through which a render asks an effect for data it keeps (a query, whose answer goes into
// result) and hands that data back (a release).
constexpr int32 MSG_VIDEOPOST_DATA = 1000995;
struct VideoPostQueryRequest
{
  int32 query = 1;
  void* data = nullptr;
  void* argument = nullptr;
  int32 value = 0;
  void* result = nullptr;
};
struct VideoPostReleaseRequest
{
  int32 query = 0;
  void* argument = nullptr;
};

// The data an effect keeps on its effect node, with the operations of the render.
class VideoPostEffect : public PluginDataBase
{
public:
  // Per-render data, made before the first pass; false stops the render.
  virtual bool AllocData(BaseList2D* node, WorkerThread* thread, BaseDocument* document)
  {
    (void)node, (void)thread, (void)document;
    return true;
  }
  virtual int32 GetRenderInfo(BaseList2D* node)
  {
    (void)node;
    return 0;
  }
  // Runs at the opening and the closing of a pass; any answer but 0 is the render's new status.
  virtual int32 Execute(BaseList2D* node, VideoPostData* data)
  {
    (void)node, (void)data;
    return 0;
  }
  virtual void Prepare(BaseList2D* node, void* data) { (void)node, (void)data; }
};

// The effect record: the node record with the effect's words from word 40 on.
struct VideoPostPluginRecord
{
  NodeData node;
  int32 priority = 0;   // word 40: given at registration
  intptr_t further = 0; // word 41: the further word of the registration, kept for the effect
  bool (*AllocData)(PluginDataBase* self, BaseList2D* node, WorkerThread* thread,
                    BaseDocument* document) = nullptr;
  int32 (*GetRenderInfo)(PluginDataBase* self, BaseList2D* node) = nullptr;
  int32 (*Execute)(PluginDataBase* self, BaseList2D* node, VideoPostData* data) = nullptr;
  void (*Prepare)(PluginDataBase* self, BaseList2D* node, void* data) = nullptr;
  void* rest[HLV_NODE_RECORD_WORDS - 46] = {};
};
static_assert(offsetof(VideoPostPluginRecord, priority) == 40 * sizeof(void*));
static_assert(offsetof(VideoPostPluginRecord, AllocData) == 42 * sizeof(void*));
static_assert(offsetof(VideoPostPluginRecord, Prepare) == 45 * sizeof(void*));
static_assert(sizeof(VideoPostPluginRecord) == HLV_NODE_RECORD_SIZE);

// Fills the common part (value: the chunk level) and the effect's words with the forwarders to the
// VideoPostEffect objects the allocator makes. Answers the record.
VideoPostPluginRecord* FillVideoPostPluginCallbacks(VideoPostPluginRecord* record,
                                                    PluginDataAllocator allocator, int32 info, int32 priority,
                                                    int32 value, int32 version);
