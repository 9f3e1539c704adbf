// Track evaluation: the acting sequence at a document time, the sequence-local time (clamped, bent by a
// time track, wrapped into the loop), the keys around it and the record handed to the kind's Animate.
#include <cmath>

#include "animation/base_key.h"
#include "animation/base_sequence.h"
#include "animation/base_track.h"
#include "animation/desc_track.h"
#include "scene/base_document.h"

namespace {

Real Clamp01(Real value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// The keys around a local time and the times between which it lies.
struct KeyBracket
{
  BaseKey* key = nullptr;
  BaseKey* nextKey = nullptr;
  LReal left = 0.0;
  LReal right = 0.0;
};

KeyBracket BracketKeys(const BaseSequence& sequence, Real time, int32 fps)
{
  // A time within a millisecond of a key counts as that key's, so that a frame landing a rounding
  // error short of a key does not interpolate from the key before.
  LReal u = time;
  for (BaseKey* key = sequence.GetFirstKey(); key != nullptr; key = static_cast<BaseKey*>(key->GetNext())) {
    const LReal k = key->GetTime().GetSecond();
    if (std::fabs(k - u) < 0.001) {
      u = k;
      break;
    }
  }
  KeyBracket bracket;
  LReal best = 0.0, bestNext = 0.0;
  for (BaseKey* key = sequence.GetFirstKey(); key != nullptr; key = static_cast<BaseKey*>(key->GetNext())) {
    const LReal k = key->GetTime().GetSecond();
    if (k > u && k < ANIMATION_TIME_LIMIT && (bracket.nextKey == nullptr || k < bestNext)) {
      bracket.nextKey = key;
      bestNext = k;
    }
    if (k <= u && k > -ANIMATION_TIME_LIMIT && (bracket.key == nullptr || k > best)) {
      bracket.key = key;
      best = k;
    }
  }
  bracket.left = best;
  bracket.right = bestNext;

  BaseKey* first = sequence.GetFirstKey();
  BaseKey* last = sequence.GetLastKey();
  if (sequence.GetSoft() && first != nullptr) {
    // Across the loop seam the last key leads into the first key of the next cycle.
    const BaseTime cycle = (sequence.GetT2() - sequence.GetT1()) + BaseTime(1.0f, Real(fps));
    if (u < first->GetTime().GetSecond()) {
      bracket = {last, first, (last->GetTime() - cycle).GetSecond(), first->GetTime().GetSecond()};
    } else if (u > last->GetTime().GetSecond()) {
      bracket = {last, first, last->GetTime().GetSecond(), (first->GetTime() + cycle).GetSecond()};
    }
  }
  if (bracket.key == nullptr) {
    bracket.key = bracket.nextKey;
    bracket.left = bracket.right;
  }
  return bracket;
}

} // namespace

Real BaseSequence::MapTime(Real seconds)
{
  BaseDocument* document = GetDocument();
  if (document == nullptr) return seconds;
  const BaseTrack* timeTrack = GetLinkedTrack(document);
  if (timeTrack == nullptr) return seconds;
  const DescSequence* covering = nullptr;
  for (const BaseSequence* s = timeTrack->GetFirstSequence(); s != nullptr;
       s = static_cast<const BaseSequence*>(s->GetNext()))
    if (s->GetT1().GetSecond() <= seconds && seconds <= s->GetEnd().GetSecond())
      if (const auto* value = dynamic_cast<const DescSequence*>(s)) covering = value;
  if (covering == nullptr) return seconds;
  const int32 fps = document->GetFps();
  const Real local = covering->GetLoopTime(seconds, fps);
  const Real v = Clamp01(Real(covering->Evaluate(local, fps)));
  return covering->GetT1().GetSecond() + (covering->GetEnd() - covering->GetT1()).GetSecond() * v;
}

int32 BaseTrack::Animate(BaseDocument* document, BaseList2D* element, const BaseTime& time, int32 flags,
                         void* extra)
{
  if (GetBit(BIT_TRACK_OFF) || GetBit(BIT_ANIMATED)) return 1;
  // Busy while evaluating: an expression that asks for this track's value from inside the evaluation
  // gets an answer instead of a loop.
  SetBit(BIT_ANIMATED);
  BaseSequence* sequence = FindSequence(time, false);
  if (sequence == nullptr) {
    DelBit(BIT_ANIMATED);
    return 0;
  }
  if (sequence->GetBit(BIT_TRACK_OFF)) {
    DelBit(BIT_ANIMATED);
    return 1;
  }

  Real t = time.GetSecond();
  const Real end = sequence->GetEnd().GetSecond();
  if (t > end) t = end;
  const Real start = sequence->GetT1().GetSecond();
  if (t < start) t = start;
  t = sequence->MapTime(t);
  const int32 fps = document != nullptr ? document->GetFps() : ANIMATION_DEFAULT_FPS;
  t = sequence->GetLoopTime(t, fps);

  const KeyBracket bracket = BracketKeys(*sequence, t, fps);
  if (bracket.key == nullptr) {
    DelBit(BIT_ANIMATED);
    return 1;
  }

  AnimationInfo info;
  info.document = document;
  info.element = element;
  info.time = t;
  info.track = this;
  info.sequence = sequence;
  info.key = bracket.key;
  info.nextKey = bracket.nextKey;
  info.fps = fps;
  info.relativeTime = sequence->GetRelativePosition(t, fps);
  if (bracket.nextKey != nullptr && bracket.left != bracket.right) {
    const LReal mix = (LReal(t) - bracket.left) / (bracket.right - bracket.left);
    // Written so that a time that is not a number mixes nothing.
    info.mix = mix > 0.0 ? (mix < 1.0 ? Real(mix) : 1.0f) : 0.0f;
  }
  const int32 result = Animate(info, flags, extra);
  DelBit(BIT_ANIMATED);
  return result;
}
