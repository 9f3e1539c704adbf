// The shape blends: morph tracks blend the points of linked point objects into the animated one,
// point-level tracks blend point sets their keys hold, hierarchy-morph tracks blend the placements and
// points of linked hierarchies into the animated object's parent hierarchy. All three take four keys
// around the time, ease the position between the middle two and blend by HermitePoint. Their
// sequences draw their keys' ease curves in the timeline.
#pragma once

#include "animation/base_key.h"
#include "animation/base_sequence.h"
#include "animation/base_track.h"

class BaseObject;

// The type of objects the hierarchy blend passes over in the target hierarchy.
constexpr int32 HIERARCHYMORPH_SKIPPED_TYPE = 100001607;

// The four keys a blend runs through and the eased position between the middle two.
struct BlendKeys
{
  BaseKey* k[4] = {};
  Real u = 0.0f;
  int32 mode = 0;
};
// The keys around the record's current key and the eased mix, with the strength and mode the key
// holds under the container ids; false without a current key.
bool ChooseBlendKeys(const AnimationInfo& info, int32 strengthId, int32 modeId, BlendKeys* out);

// The points (and, where all five have them, the tangents) of the target become the blend of the four
// sources at u, level by level through their hierarchies; the root objects in their own coordinates,
// children in those of their roots. Missing outer sources stand for the inner ones; nothing happens
// unless all are point objects, the inner two exist and none is the target.
void MorphBlend(BaseObject* target, BaseObject* sources[4], Real u, int32 mode);
// Positions, scales, rotations and points of the target hierarchy become the blend of the four source
// hierarchies at u (objects of HIERARCHYMORPH_SKIPPED_TYPE in the target are passed over).
void HierarchyBlend(BaseObject* target, BaseObject* sources[4], Real u);

class MorphTrackData : public BaseTrack
{
public:
  int32 Animate(const AnimationInfo& info, int32 flags, void* extra) override;
  using BaseTrack::Animate;
};

class PLATrackData : public BaseTrack
{
public:
  int32 Animate(const AnimationInfo& info, int32 flags, void* extra) override;
  using BaseTrack::Animate;
};

class HierarchyMorphTrackData : public BaseTrack
{
public:
  int32 Animate(const AnimationInfo& info, int32 flags, void* extra) override;
  using BaseTrack::Animate;
};

// Sequences that draw the ease curve of each key up to the next; morph and hierarchy-morph sequences
// also write the name of each key's linked object. Morph sequences of files before 7500 held the mode
// of all their keys in a chunk of their own.
class CurveSequenceData : public BaseSequence
{
public:
  explicit CurveSequenceData(int32 kind) : kind_(kind) {}
  bool Read(HyperFile* file, int32 id, int32 level) override;
  void DrawInTimeline(TimelineDrawRecord* record) override;

private:
  int32 kind_;
};
