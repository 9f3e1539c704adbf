// Video-post elements as the scene core needs them so far: the post effects of a render data, one class
// per effect id, with their settings in the container. Rendering them belongs to the render subsystem.
#pragma once

#include "scene/base_list2d.h"

class VideoPostElement : public BaseList2D
{
public:
  explicit VideoPostElement(int32 type) : type_(type) {}
  int32 GetType() const override { return type_; }
  int32 GetBaseType() const override { return 5709; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == type_ || type == 5709 || BaseList2D::IsInstanceOf(type);
  }
  Atom* GetClone(int32 flags, AliasTable* translator) override;

private:
  int32 type_;
};

// The video-post ids that have a class: 1001007-1001015 and 1001049.
constexpr int32 VIDEOPOST_CLASS_COUNT = 10;
extern const int32 VIDEOPOST_IDS[VIDEOPOST_CLASS_COUNT];
// The allocator of the video post of index i of VIDEOPOST_IDS.
using VideoPostAllocator = ListNode* (*)();
extern const VideoPostAllocator VIDEOPOST_ALLOCATORS[VIDEOPOST_CLASS_COUNT];

// Registers the video-post classes (registry type 23) and removes them again: the module's start and
// end, at start-up before the first document is made.
bool RegisterVideoPosts();
void FreeVideoPosts();
