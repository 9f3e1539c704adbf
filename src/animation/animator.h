// The animator: sets a whole document, or one element with everything below it, to the state of a
// time by evaluating every track in a fixed order, then runs the particle emitters and makes a stage
// object's camera the camera of the render view.
#pragma once

#include "foundation/base_time.h"
#include "foundation/pool_list.h"

class BaseDocument;
class BaseList2D;
class BaseObject;
class BaseTrack;

// Sent to every element that had a track animated, so that it brings dependent parameters in line.
constexpr int32 MSG_DESCRIPTION_VALIDATE = 20;
// The stage object, whose linked camera becomes the render view's.
constexpr int32 NODE_TYPE_STAGE = 5136;
constexpr int32 STAGE_CAMERA_LINK = 1100;

// What one pass gathers while walking the tree.
struct AnimationContext
{
  AnimationContext();
  PoolList emitters;  // particle emitters in the order met
  PoolList modifiers; // objects that act on particles, switched on
  BaseObject* stage = nullptr;
};

// The document at its current time: a full pass, the particle pass and the stage camera.
bool AnimateDocument(BaseDocument* document, int32 flags);
// One element and, unless ANIMATE_NO_CHILDS, everything below it; no particles, no stage camera.
bool AnimateObject(BaseDocument* document, BaseList2D* element, const BaseTime& time, int32 flags);
// The recursive pass; false only when a call below fails.
bool AnimateElement(AnimationContext* context, BaseDocument* document, BaseList2D* element,
                    const BaseTime& time, int32 flags);
// The time at which the point of three component tracks, moving at constant speed along its path
// through the frames of the X sequence, is as far along as the time is through that sequence.
BaseTime ConstantSpeedTime(const BaseTrack* x, const BaseTrack* y, const BaseTrack* z, const BaseTime& time,
                           int32 fps);
