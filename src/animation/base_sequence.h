// BaseSequence: one stretch of animation on a track, the base class of the sequences of every kind. It
// holds the keys of the stretch in time order, its start T1 and end T2, the loop extension T3 (stored
// relative to T2, never negative), whether it acts before its start and after its end, and a link to a
// time track that bends its time. Its chunks: 110111 (the key list) and 110055 (its fields).
#pragma once

#include "description/SEbase.h"
#include "foundation/base_time.h"
#include "foundation/ge_list_head.h"
#include "scene/alias_link.h"
#include "scene/base_list2d.h"

class BaseKey;
class BaseTrack;
struct TimelineDrawRecord;

enum : int32
{
  CHUNK_SEQUENCE_KEYS = 110111,
  CHUNK_SEQUENCE_FIELDS = 110055,
  CHUNK_SEQUENCE_OLD_TIMEKEYS = 110112, // files before 7500: time keys stored in the sequence
};

// Parameters of every sequence besides those of its description (SEQUENCE_T1 ... SEQUENCE_LOOPS).
enum : int32
{
  // In the data container of parameter sequences: the first component sequence of a vector whose
  // three component tracks are evaluated together.
  SEQUENCE_COMPONENT_GROUP = 1000,
};

// Modes of RemapTime.
enum : int32
{
  REMAP_MOVE_SCALE = 0,
  REMAP_START = 1,
  REMAP_END = 2,
};

// The undo type of a sequence's data, and of a key's.
constexpr int32 UNDO_SEQUENCE_DATA = 8;
constexpr int32 UNDO_KEY_DATA = 7;

class BaseSequence : public BaseList2D
{
public:
  BaseSequence();
  ~BaseSequence() override;

  int32 GetType() const override { return NODE_TYPE_SEQUENCE; }
  int32 GetDiskType() const override { return NODE_TYPE_SEQUENCE; }
  int32 GetBaseType() const override { return NODE_TYPE_SEQUENCE; }
  bool IsInstanceOf(int32 type) const override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  bool Message(int32 id, void* data) override;
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  bool GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                            const void* further) override;
  int32 GetSubLists(SubListRecord* table, int32 capacity) override;
  bool GetIcon(IconData* icon) const override;
  String GetDefaultName() const override;
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;

  // Own virtual operations.
  // The kind's own fields copied into a sequence of the same kind; the base has none.
  virtual bool CopyData(BaseSequence* destination, AliasTable* translator);
  // Moves (mode 1: the start, mode 2: the end) or moves and scales (any other mode) the sequence and
  // its keys: x' = pivot + (x - pivot) * scale + offset.
  virtual void RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode);
  virtual void DrawInTimeline(TimelineDrawRecord* record);

  // Fields.
  const BaseTime& GetT1() const { return t1_; }
  const BaseTime& GetT2() const { return t2_; }
  const BaseTime& GetT3() const { return t3_; }
  // T2 + T3, where the sequence ends.
  BaseTime GetEnd() const { return t2_ + t3_; }
  void SetT1(const BaseTime& t) { t1_ = t; }
  void SetT2(const BaseTime& t) { t2_ = t; }
  // Negative extensions become 0.
  void SetT3(const BaseTime& t);
  bool GetSoft() const { return soft_ != 0; }
  void SetSoft(bool on) { soft_ = on ? 1 : 0; }
  bool GetLeftInfluence() const { return leftInfluence_ != 0; }
  void SetLeftInfluence(bool on) { leftInfluence_ = on ? 1 : 0; }
  bool GetRightInfluence() const { return rightInfluence_ != 0; }
  void SetRightInfluence(bool on) { rightInfluence_ = on ? 1 : 0; }

  // Keys.
  GeListHead* GetKeyList() { return &keys_; }
  BaseKey* GetFirstKey() const;
  BaseKey* GetLastKey() const;
  int32 GetKeyCount() const;
  // Inserts a key that is in no list, in time order; a key of another kind is refused. A key of equal
  // time goes before the present one, which replace deletes.
  bool InsertKey(BaseKey* key, bool replace);
  // Takes over the keys of another sequence of the kind (replacing keys of equal time) and its range,
  // then deletes it and nulls the pointer. Always true.
  bool MergeKeys(BaseSequence** other);
  // The time of the first key (T1 without keys), of the last key (T2 without keys).
  BaseTime GetLeft() const;
  BaseTime GetRight() const;
  // T1 to the first key; with two keys or more T2 to the last.
  void FitToKeys();

  BaseTrack* GetTrack() const;
  BaseList2D* GetAnimatedElement() const;
  // Sets the time-track link, unless the sequence hangs in no track or belongs to a time track itself.
  void SetLink(BaseList2D* element);
  // The linked time track as found in the document, when it is a parameter track.
  BaseTrack* GetLinkedTrack(const BaseDocument* document) const;
  AliasLink& GetTimeTrackLink() { return timeTrack_; }
  // The three times RemapTime would set.
  void GetRemappedTimes(BaseTime* t1, BaseTime* t2, BaseTime* end, const BaseTime& offset,
                        const BaseTime& pivot, const BaseTime& scale, int32 mode) const;

  // Evaluation. The local time bent by the linked time track (seconds in, seconds out).
  Real MapTime(Real seconds);
  // The local time wrapped into the first loop cycle (the length plus one frame).
  Real GetLoopTime(Real seconds, int32 fps) const;
  // The position of a local time within the key span, 0..1.
  Real GetRelativePosition(Real seconds, int32 fps) const;

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  // One frame at the frame rate of the sequence's document (30 outside one).
  BaseTime OneFrame();
  bool ReadOldTimeKeys(HyperFile* file);
  // Old files: the range and flags of the sequence go to the first sequence of its time track.
  void CopyFieldsToTimeTrack();
  BaseSequence* GetPrevSequence() const;
  BaseSequence* GetNextSequence() const;

  GeListHead keys_;
  BaseTime t1_;
  BaseTime t2_;
  BaseTime t3_;
  int32 soft_ = 0;
  int32 leftInfluence_ = 1;
  int32 rightInfluence_ = 1;
  AliasLink timeTrack_;
};
