// BaseTrack: the base class of every track kind. A track hangs in the track list of the element it
// animates, owns its sequences ordered by time and free of overlap, names the animated parameter by a
// ParameterId, answers which sequence acts at a time and writes itself as chunks 110110 (the sequence
// list) and 110054 (the parameter). AnimationInfo is the record with which a kind evaluates itself.
#pragma once

#include "foundation/base_time.h"
#include "foundation/ge_list_head.h"
#include "resource/parameter_id.h"
#include "scene/base_list2d.h"

class BaseDocument;
class BaseKey;
class BaseSequence;
class BaseTrack;

// Chunks of the track.
enum : int32
{
  CHUNK_TRACK_SEQUENCES = 110110,
  CHUNK_TRACK_PARAMETER = 110054,
};

// Bits of BaseTrack::GetTrackFlags.
enum : int32
{
  TRACKFLAG_QUICK = 1,        // evaluated in the animator's restricted pass too
  TRACKFLAG_PARAMETER_ID = 4, // the track addresses its parameter by ParameterId
};

// The first level of a time track's parameter: no parameter, real values.
constexpr int32 TIMETRACK_ID = -1;
// The frame rate of evaluations outside a document.
constexpr int32 ANIMATION_DEFAULT_FPS = 30;
// Sequences ending before or starting after these many seconds are never chosen by influence.
constexpr Real ANIMATION_TIME_LIMIT = 10000.0f;

// The animator's flags (the script constants of the same names).
enum : int32
{
  ANIMATE_NO_PARTICLES = 4,
  ANIMATE_QUICK = 8,
  ANIMATE_NOT_KEYFRAME = 16,
  ANIMATE_NOT_UPWARDS = 32,
  ANIMATE_NO_CHILDS = 64,
};

// What a kind's Animate is handed: the acting sequence, its local time and the keys around it.
struct AnimationInfo
{
  BaseDocument* document = nullptr;
  BaseList2D* element = nullptr;
  Real time = 0.0f;         // seconds, sequence-local after clamping, time track and loop wrap
  Real relativeTime = 0.0f; // 0..1 within the sequence's key span
  Real mix = 0.0f;          // 0..1 between key and nextKey; 0 when one is missing
  BaseTrack* track = nullptr;
  BaseSequence* sequence = nullptr;
  BaseKey* key = nullptr;     // the last key at or before the time
  BaseKey* nextKey = nullptr; // the first key after it, or null
  int32 fps = 0;
};

class BaseTrack : public BaseList2D
{
public:
  BaseTrack();
  ~BaseTrack() override;

  int32 GetType() const override { return NODE_TYPE_TRACK; }
  int32 GetDiskType() const override { return NODE_TYPE_TRACK; }
  int32 GetBaseType() const override { return NODE_TYPE_TRACK; }
  bool IsInstanceOf(int32 type) const override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  int32 GetSubLists(SubListRecord* table, int32 capacity) override;
  bool GetIcon(IconData* icon) const override;
  // Parameter tracks are named by the description of their parameter (a time track by its own text).
  String GetName() const override;
  const ParameterId* GetAnimatedParameter() const override { return &parameter_; }
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;

  // Own virtual operations.
  // The description entry of the parameter from the animated element's description, copied into the
  // container; null when the track hangs in no element or the parameter is not described.
  virtual BaseContainer* GetParameterDescription(BaseContainer* container) const;
  // The kind's evaluation with the record the track evaluation filled; the base does nothing.
  virtual int32 Animate(const AnimationInfo& info, int32 flags, void* extra);
  virtual int32 GetTrackFlags() const { return 0; }
  virtual void CopyParameterId(BaseTrack* destination, AliasTable* translator) const;
  // The pixel height of the track's row in the timeline; 0 keeps the standard row.
  virtual int32 GetTimelineHeight() const { return 0; }

  // Evaluates the track at a document time: picks the acting sequence, maps the time and brackets the
  // keys, then runs the kind's Animate. 1 when switched off, busy or without a usable key; 0 when no
  // sequence acts. Kinds that override the virtual Animate bring this one back with a using-declaration.
  int32 Animate(BaseDocument* document, BaseList2D* element, const BaseTime& time, int32 flags, void* extra);

  // Sequences.
  GeListHead* GetSequenceList() { return &sequences_; }
  BaseSequence* GetFirstSequence() const;
  BaseSequence* GetLastSequence() const;
  // Inserts a sequence that is in no list, in time order. A sequence of another kind is refused; with
  // check an overlap is reported, and with refuse as well the sequence is refused.
  bool InsertSequence(BaseSequence* sequence, bool check, bool refuse);
  // Whether a sequence other than exclude overlaps [start, end]; touching counts.
  bool HasOverlap(const BaseTime& start, const BaseTime& end, const BaseSequence* exclude) const;
  // The same for callers that pass the track: false without one.
  static bool HasOverlap(const BaseTrack* track, const BaseTime& start, const BaseTime& end,
                         const BaseSequence* exclude);
  // The sequence that acts at the time: a covering one, else by right influence, else by left
  // influence. Sequences without keys count only with includeEmpty.
  BaseSequence* FindSequence(const BaseTime& time, bool includeEmpty) const;
  void RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode);

  // The animated parameter.
  const ParameterId& GetParameterId() const { return parameter_; }
  // Only tracks that address their parameter by id take one; the id is completed from the element's
  // description, and (-1) makes the track a time track.
  void SetParameterId(BaseList2D* element, const ParameterId& id);
  // A component of a vector parameter (the level before the last is a vector).
  bool IsVectorComponent() const;
  // A track whose parameter's first level is -1: it bends the time of the sequences that link it.
  bool IsTimeTrack() const { return parameter_.GetLevel(0).id == TIMETRACK_ID; }
  // The element whose track list holds the track.
  BaseList2D* GetAnimatedElement() const;

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  GeListHead sequences_;
  ParameterId parameter_;
  mutable String displayName_;
};
