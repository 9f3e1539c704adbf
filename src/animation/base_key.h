// BaseKey: one fixed point of animation inside a sequence, the base class of the keys of every kind.
// It owns the key time, keeps the key list sorted when the time is set through parameter 901, remaps
// the time when its sequence is moved or scaled, and writes the time as chunk 110056. Kinds add their
// values after it.
#pragma once

#include "description/KEbase.h"
#include "foundation/base_time.h"
#include "scene/base_list2d.h"

class BaseSequence;
class BaseTrack;
struct TimelineDrawRecord;

constexpr int32 CHUNK_KEY_TIME = 110056;

class BaseKey : public BaseList2D
{
public:
  BaseKey() = default;

  int32 GetType() const override { return NODE_TYPE_KEY; }
  int32 GetDiskType() const override { return NODE_TYPE_KEY; }
  int32 GetSecondDiskType() const override { return NODE_TYPE_KEY; }
  int32 GetBaseType() const override { return NODE_TYPE_KEY; }
  bool IsInstanceOf(int32 type) const override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  bool Message(int32 id, void* data) override;
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  // Keys have no lists of their own: only the plug-in's.
  int32 GetSubLists(SubListRecord* table, int32 capacity) override;
  bool GetIcon(IconData* icon) const override;
  String GetDefaultName() const override;
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;

  // Own virtual operations.
  // Modes 1 and 2 (a sequence's start or end moved alone) keep the time; any other mode moves and
  // scales it: time = pivot + (time - pivot) * scale + offset.
  virtual void RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode);
  // The kind's values copied into a key of the same kind; the base has none.
  virtual bool CopyData(BaseKey* destination, AliasTable* translator);
  // The key takes the current state of the element it animates; 1 on success, the base does nothing.
  virtual int32 SetFromElement();
  virtual void DrawInTimeline(TimelineDrawRecord* record);

  const BaseTime& GetTime() const { return time_; }
  // The time as it stands, without re-sorting the key list (parameter 901 re-sorts).
  void SetTime(const BaseTime& time) { time_ = time; }
  // The time RemapTime would give.
  void GetRemappedTime(BaseTime* out, const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale,
                       int32 mode) const;

  BaseSequence* GetSequence() const;
  BaseTrack* GetTrack() const;
  // The owner of the owning track; null as soon as a link of the chain is missing.
  BaseList2D* GetAnimatedElement() const;

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  BaseTime time_;
};
