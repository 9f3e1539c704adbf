// Track, sequence and key plug-ins: the kind's classes answering through their plug-in item.
#include "plugin/track_plugin.h"

#include <new>

#include "foundation/base_time.h"
#include "hlv_track_plugin.h"

namespace {

// Each class answers the id of the plug-in it carries; without one, the kind.
int32 PluginKind(const PluginLayer& layer)
{
  // Uses the id of item 0 when the node carries a plug-in item, and falls back to ANIM_CPLUGIN
  // otherwise. This lets all three classes report a specific type once an item is attached.
  const PluginLayerItem* item = layer.GetItemAt(0);
  return item != nullptr ? item->id : ANIM_CPLUGIN;
}

} // namespace

PluginTrack::~PluginTrack() { FreeItems(); }

int32 PluginTrack::GetType() const { return PluginKind(*this); }

bool PluginTrack::IsInstanceOf(int32 type) const
{
  // Accepts the kind id itself and whatever KindTrack accepts. The plug-in id answered by GetType
  // is not tested here.
  return type == ANIM_CPLUGIN || KindTrack<ANIM_CPLUGIN>::IsInstanceOf(type);
}

int32 PluginTrack::GetPluginType() const { return PLUGINTYPE_TRACK; }

int32 PluginTrack::Animate(const AnimationInfo& info, int32 flags, void* extra)
{
  (void)extra;
  const auto* record = reinterpret_cast<const TrackPluginRecord*>(GetItem(0));
  PluginDataBase* instance = GetInstance(0);
  // A missing record, instance or Animate callback answers 1, and the track is left unchanged.
  if (record == nullptr || instance == nullptr || record->Animate == nullptr) return 1;
  // The plug-in sees the time on the frame rate's millisecond grid.
  const Real fps = Real(info.fps);
  // The two values are fps·time·1000 and fps·1000. For example, at 25 fps and 2 s they are 50000
  // and 25000. The plug-in receives the time through a pointer to this local.
  const BaseTime time(fps * info.time * 1000.0f, fps * 1000.0f);
  // The extra argument is ignored, and null is passed in its place. The callback's boolean is
  // mapped to 1 or 0.
  return record->Animate(instance, this, info.document, info.element, info.sequence, &time, info.fps,
                         info.key, info.nextKey, info.track, nullptr, flags)
           ? 1
           : 0;
}

int32 PluginTrack::GetTrackFlags() const
{
  const NodeData* record = GetItem(0);
  // The info word of the first record is read without checking for an instance. A node without a
  // record answers 1.
  return record != nullptr ? record->head.info : 1;
}

ListNode* PluginTrack::Alloc() { return new (std::nothrow) PluginTrack; }

PluginSequence::~PluginSequence() { FreeItems(); }

int32 PluginSequence::GetType() const { return PluginKind(*this); }

// For example, a sequence whose plug-in item has id 1000 answers 500001000. Without an item, the
// answer is the kind plus 500000000.
int32 PluginSequence::GetSecondDiskType() const { return GetType() + 500000000; }

bool PluginSequence::IsInstanceOf(int32 type) const
{
  return type == ANIM_CPLUGIN || KindSequence<ANIM_CPLUGIN>::IsInstanceOf(type);
}

int32 PluginSequence::GetPluginType() const { return PLUGINTYPE_SEQUENCE; }

ListNode* PluginSequence::Alloc() { return new (std::nothrow) PluginSequence; }

PluginKey::~PluginKey() { FreeItems(); }

int32 PluginKey::GetType() const { return PluginKind(*this); }

bool PluginKey::IsInstanceOf(int32 type) const
{
  return type == ANIM_CPLUGIN || KindKey<ANIM_CPLUGIN>::IsInstanceOf(type);
}

int32 PluginKey::GetPluginType() const { return PLUGINTYPE_KEY; }

void PluginKey::Reset()
{
  const PluginLayerItem* item = GetItemAt(0);
  // Attaches the id of the current first item again. A key without an item is attached with 0.
  Attach(item != nullptr ? item->id : 0);
}

ListNode* PluginKey::Alloc() { return new (std::nothrow) PluginKey; }
