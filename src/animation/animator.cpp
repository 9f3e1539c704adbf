// The animator: the walk over a document's tree in its fixed order, the vector trios evaluated at
// constant speed, the particle pass and the stage camera.
#include "animation/animator.h"

#include <cmath>
#include <memory>
#include <new>

#include "animation/desc_track.h"
#include "animation/track_kinds.h"
#include "objects/particle_object.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/typed_container.h"
#include "view/base_draw.h"

namespace {

// Objects with this info bit act on particles (when their deform mode is on).
constexpr int32 OBJECT_INFO_PARTICLE_MODIFIER = OBJECT_INFO_HIERARCHY;
// The last-level ids that pick the X, Y and Z component tracks of one vector parameter.
constexpr int32 VECTOR_COMPONENTS[3] = {1000, 1001, 1002};
// More frames than a scene of days holds.
constexpr int64 CONSTANT_SPEED_MAX_FRAMES = int64(1) << 24;

// Falls back to ANIMATION_DEFAULT_FPS when there is no document.
int32 FrameRateOf(const BaseDocument* document)
{
  return document != nullptr ? document->GetFps() : ANIMATION_DEFAULT_FPS;
}

// Only objects are gathered. Only the first stage object met is kept, emitters are kept in walk
// order, and modifiers need the info bit and a deform mode of 0.
void Gather(AnimationContext* context, BaseList2D* element)
{
  if (!element->IsInstanceOf(NODE_TYPE_OBJECT)) return;
  auto* object = static_cast<BaseObject*>(element);
  if (context->stage == nullptr && object->GetType() == NODE_TYPE_STAGE) context->stage = object;
  if (object->GetType() == NODE_TYPE_PARTICLEOBJECT) PoolList::AppendPtr(&context->emitters, object);
  if ((object->GetInfo() & OBJECT_INFO_PARTICLE_MODIFIER) != 0 && object->GetDeformMode() == 0)
    PoolList::AppendPtr(&context->modifiers, object);
}

// A linear search over the element's track list that answers the first track with an equal
// parameter id, or null.
BaseTrack* FindTrackOf(const BaseList2D* element, const ParameterId& id)
{
  for (ListNode* node = element->GetFirstTrack(); node != nullptr; node = node->GetNext()) {
    auto* track = static_cast<BaseTrack*>(node);
    if (track->GetParameterId().IsEqual(id)) return track;
  }
  return nullptr;
}

// A component track of a vector: the three components are evaluated together, at the constant-speed
// time, when the X sequence asks for it; otherwise the track alone at the time.
void AnimateVectorComponent(BaseTrack* track, BaseDocument* document, BaseList2D* element,
                            const BaseTime& time, int32 flags)
{
  BaseTrack* components[3] = {};
  // Builds each sibling's id from this track's id by replacing the last level with 1000, 1001 or
  // 1002 as a real.
  for (int32 i = 0; i < 3; ++i) {
    ParameterId id(track->GetParameterId());
    id.SetLastLevel(ParameterIdLevel(VECTOR_COMPONENTS[i], DA_REAL, 0));
    components[i] = FindTrackOf(element, id);
  }
  // All three components must exist; otherwise only this track is evaluated, at the plain time.
  if (components[0] != nullptr && components[1] != nullptr && components[2] != nullptr) {
    const BaseSequence* sequence = components[0]->FindSequence(time, false);
    // The trio is paced only when the X track's sequence at this time has the component group set.
    if (sequence != nullptr && sequence->GetSettings().GetInt(SEQUENCE_COMPONENT_GROUP, 0) != 0) {
      const BaseTime paced =
        ConstantSpeedTime(components[0], components[1], components[2], time, FrameRateOf(document));
      // Evaluates Z, then Y, then X, all at the paced time. Each one is marked so that
      // AnimateTracks skips the other two later in the same walk.
      for (int32 i = 2; i >= 0; --i) {
        components[i]->Animate(document, element, paced, flags, nullptr);
        components[i]->SetBit(BIT_ANIMATED);
      }
      return;
    }
  }
  track->Animate(document, element, time, flags, nullptr);
}

// The element's own tracks, last to first; answers whether any track counted as animated.
bool AnimateTracks(BaseDocument* document, BaseList2D* element, const BaseTime& time, int32 flags)
{
  bool animated = false;
  // Walks the tracks from last to first. In quick mode only tracks flagged TRACKFLAG_QUICK are
  // evaluated, and time tracks are never evaluated here and never count.
  for (ListNode* node = element->GetLastTrack(); node != nullptr; node = node->GetPred()) {
    auto* track = static_cast<BaseTrack*>(node);
    if ((flags & ANIMATE_QUICK) != 0 && (track->GetTrackFlags() & TRACKFLAG_QUICK) == 0) continue;
    if (track->IsTimeTrack()) continue;
    // Set before the BIT_ANIMATED check, so a trio member that was already evaluated still counts
    // as animated.
    animated = true;
    // Evaluated already in this pass, as a member of a vector trio.
    if (track->GetBit(BIT_ANIMATED)) continue;
    if (track->IsVectorComponent())
      AnimateVectorComponent(track, document, element, time, flags);
    else
      track->Animate(document, element, time, flags, nullptr);
  }
  // Clears every mark, so the next pass evaluates the trios again.
  for (ListNode* node = element->GetLastTrack(); node != nullptr; node = node->GetPred())
    static_cast<BaseTrack*>(node)->DelBit(BIT_ANIMATED);
  return animated;
}

bool AnimateList(AnimationContext* context, BaseDocument* document, ListNode* first, const BaseTime& time,
                 int32 flags)
{
  // Stops at the first element that fails and passes that failure up.
  for (ListNode* node = first; node != nullptr; node = node->GetNext())
    if (!AnimateElement(context, document, node->AsNamed(), time, flags)) return false;
  return true;
}

} // namespace

// Both pool lists hold pointers, so each entry is the size of a pointer.
AnimationContext::AnimationContext() : emitters(int32(sizeof(void*))), modifiers(int32(sizeof(void*))) {}

bool AnimateElement(AnimationContext* context, BaseDocument* document, BaseList2D* element,
                    const BaseTime& time, int32 flags)
{
  // A null element counts as success.
  if (element == nullptr) return true;
  Gather(context, element);
  const bool animated = AnimateTracks(document, element, time, flags);
  // With ANIMATE_NO_CHILDS the element is still gathered and its tracks evaluated, but it returns
  // here, so MSG_DESCRIPTION_VALIDATE is not sent either.
  if ((flags & ANIMATE_NO_CHILDS) != 0) return true;

  SubListRecord lists[SUBLIST_CAPACITY];
  const int32 count = element->GetSubLists(lists, SUBLIST_CAPACITY);
  // The index is also bounded by the capacity, in case GetSubLists answers a larger count than the
  // table holds.
  for (int32 i = 0; i < count && i < SUBLIST_CAPACITY; ++i) {
    // Only lists that ask to be animated: the track lists themselves are walked above.
    if ((lists[i].flags & 1) == 0 || lists[i].head == nullptr) continue;
    ListNode* head = lists[i].head;
    // A list head has its elements walked; any other record's head is treated as a single element.
    if (head->IsInstanceOf(NODE_TYPE_LISTHEAD)) {
      if (!AnimateList(context, document, head->GetDown(), time, flags)) return false;
    } else if (!AnimateElement(context, document, head->AsNamed(), time, flags)) {
      return false;
    }
  }

  // Sent only after everything in the sub-lists has been animated, and only when a track counted
  // as animated.
  if (animated) {
    int32 data = 0;
    element->Message(MSG_DESCRIPTION_VALIDATE, &data);
  }
  // BaseList4D children are walked last, after the element's own validation.
  if (element->IsInstanceOf(NODE_TYPE_BASELIST4D))
    return AnimateList(context, document, element->GetDown(), time, flags);
  return true;
}

bool AnimateDocument(BaseDocument* document, int32 flags)
{
  if (document == nullptr) return false;
  AnimationContext context;
  const BaseTime time = document->GetTime();
  if (!AnimateElement(&context, document, document, time, flags)) return false;
  // Emitters step only after the whole tree is walked, so each one gets every modifier gathered
  // anywhere in the document.
  if ((flags & ANIMATE_NO_PARTICLES) == 0) {
    for (int32 i = 0; i < context.emitters.GetCount(); ++i)
      static_cast<ParticleObject*>(context.emitters.GetPtr(i))->ParticleStep(time, &context.modifiers);
  }
  if (context.stage != nullptr) {
    // The camera is set only when the stage links a camera and the document has a render view.
    BaseList2D* camera = GetObjectLink(context.stage->GetSettings(), STAGE_CAMERA_LINK, document);
    BaseDraw* view = document->GetRenderBaseDraw();
    if (camera != nullptr && view != nullptr) view->SetSceneCamera(static_cast<BaseObject*>(camera));
  }
  return true;
}

bool AnimateObject(BaseDocument* document, BaseList2D* element, const BaseTime& time, int32 flags)
{
  // A fresh context whose gathered emitters, modifiers and stage are dropped: this call runs no
  // particle pass and sets no camera.
  AnimationContext context;
  return AnimateElement(&context, document, element, time, flags);
}

BaseTime ConstantSpeedTime(const BaseTrack* x, const BaseTrack* y, const BaseTrack* z, const BaseTime& time,
                           int32 fps)
{
  // Each of the three tracks must have a DescSequence at the time; if any is missing, the time
  // comes back unchanged.
  const DescSequence* sequences[3] = {};
  const BaseTrack* tracks[3] = {x, y, z};
  for (int32 i = 0; i < 3; ++i) {
    sequences[i] = tracks[i] != nullptr
                     ? dynamic_cast<const DescSequence*>(tracks[i]->FindSequence(time, false))
                     : nullptr;
    if (sequences[i] == nullptr) return time;
  }
  const BaseTime start = sequences[0]->GetT1();
  const BaseTime end = sequences[0]->GetEnd();
  // The span is taken from the X sequence alone, from T1 to its end, in whole frames. For example,
  // at 25 fps, 0 s to 2 s gives f0 0, f1 50 and n 50, so there are 51 samples.
  const int32 f0 = start.GetFrame(Real(fps));
  const int32 f1 = end.GetFrame(Real(fps));
  const int64 frames = int64(f1) - int64(f0);
  // A span beyond any real scene comes from a time that is not finite: pacing it would never end.
  if (frames < 1 || frames > CONSTANT_SPEED_MAX_FRAMES) return time;
  const int32 n = int32(frames);

  // The path length up to every frame of the X sequence.
  std::unique_ptr<LReal[]> distance(new (std::nothrow) LReal[size_t(n) + 1]);
  if (distance == nullptr) return time;
  LReal previous[3] = {};
  // distance[i] is the summed straight-line length between the points sampled at frames f0 through
  // f0+i. Each component is evaluated at that frame's second.
  for (int32 i = 0; i <= n; ++i) {
    const LReal seconds = BaseTime(Real(f0 + i), Real(fps)).GetSecond();
    LReal p[3];
    for (int32 c = 0; c < 3; ++c) p[c] = sequences[c]->Evaluate(seconds, fps);
    if (i == 0) {
      distance[0] = 0.0;
    } else {
      const LReal dx = p[0] - previous[0], dy = p[1] - previous[1], dz = p[2] - previous[2];
      distance[size_t(i)] = distance[size_t(i) - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    for (int32 c = 0; c < 3; ++c) previous[c] = p[c];
  }

  const LReal span = (end - start).GetSecond();
  if (span == 0.0) return time;
  // u is how far the time is through the span, clamped to 0..1; the target is that same share of
  // the total path length.
  LReal u = (time - start).GetSecond() / span;
  u = u > 0.0 ? (u < 1.0 ? u : 1.0) : 0.0;
  const LReal target = u * distance[size_t(n)];
  // Picks the first frame step whose end distance reaches the target, or the last step if none
  // does. For example, distances 0, 1, 3, 6 with target 2 give segment 1 and fraction 0.5, which
  // is frame f0+1.5.
  int32 segment = n - 1;
  for (int32 i = 0; i <= n - 2; ++i) {
    if (distance[size_t(i) + 1] >= target) {
      segment = i;
      break;
    }
  }
  const LReal d = distance[size_t(segment) + 1] - distance[size_t(segment)];
  // A step where the point does not move cannot be divided, so the time comes back unchanged.
  if (d == 0.0) return time;
  const LReal fraction = (target - distance[size_t(segment)]) / d;
  // On a grid of 1/100000 frame.
  return BaseTime(Real((f0 + segment + fraction) * 100000.0), Real(LReal(fps) * 100000.0));
}
