// The data layers of the track kinds' keys and sequences: what each kind's keys carry beyond the key
// time, how it is written, read (older file forms included), copied, remapped and taken from the
// animated element, and the data track's evaluation. The kind templates of track_kinds.h put the type
// on top of these layers.
#pragma once

#include "animation/base_key.h"
#include "animation/base_sequence.h"
#include "animation/base_track.h"
#include "description/KEP2P.h"
#include "description/KEdata.h"
#include "description/KEmorph.h"
#include "description/KEpla.h"
#include "description/SEmomix.h"
#include "geometry/point_object.h"
#include "scene/texture_tag.h"

// Files up to this version stored the old key and sequence values in the element's own chunk.
constexpr int32 FILE_VERSION_OLD_KEY_VALUES = 7499;
// Files up to this version stored a point-level key's tags as bare chunks, not as element objects.
constexpr int32 FILE_VERSION_OLD_PLA_TAGS = 7803;

// Parameters of the position, scale and rotation keys: the vector's components (values of records
// 1-3), then the left and right tangents' times and values (records 4-9).
enum : int32
{
  PSRKEY_P_X_YY = 1003,
  PSRKEY_P_Y_YY = 1004,
  PSRKEY_P_Z_YY = 1005,
  PSRKEY_VL_X_XX = 1006,
  PSRKEY_VL_Y_XX = 1007,
  PSRKEY_VL_Z_XX = 1008,
  PSRKEY_VL_X_YY = 1009,
  PSRKEY_VL_Y_YY = 1010,
  PSRKEY_VL_Z_YY = 1011,
  PSRKEY_VR_X_XX = 1012,
  PSRKEY_VR_Y_XX = 1013,
  PSRKEY_VR_Z_XX = 1014,
  PSRKEY_VR_X_YY = 1015,
  PSRKEY_VR_Y_YY = 1016,
  PSRKEY_VR_Z_YY = 1017,
};

// Which triple PSRKey::GetVectorValue and SetVectorValue address.
enum : int32
{
  PSRKEY_VALUE = 0,
  PSRKEY_LEFT = 1,
  PSRKEY_RIGHT = 2,
};

// Settings-container entries of the key and sequence kinds.
enum : int32
{
  // Keys whose values older files stored in their own chunk hold them from here on, in read order.
  OLDKEY_FIRST_VALUE = 1000,
  NAMEKEY_NAME = 1000,
  PARAMETERKEY_OBJECTID = 600,
  TIMEKEY_P = 1000,
  TIMEKEY_VL = 1001,
  TIMEKEY_VR = 1002,
  TEXTURESEQUENCE_VALUE = 1000,
};

// One component record of a position, scale or rotation key: a time and a value.
struct PSRRecord
{
  BaseTime time;
  Real value = 0.0f;
};

// Position, scale and rotation keys: nine records, the vector (1-3) and its left (4-6) and right
// (7-9) tangents as time and value offsets.
class PSRKey : public BaseKey
{
public:
  explicit PSRKey(int32 kind);

  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  using BaseKey::CopyData;
  bool CopyData(BaseKey* destination, AliasTable* translator) override;
  void RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode) override;
  int32 SetFromElement() override;

  // The triple of values of the vector, the left or the right tangent (PSRKEY_VALUE ...).
  Vector GetVectorValue(int32 which) const;
  void SetVectorValue(int32 which, const Vector& value);
  const PSRRecord& GetRecord(int32 index) const { return records_[index]; }
  PSRRecord& GetRecord(int32 index) { return records_[index]; }

  static constexpr int32 RECORD_COUNT = 9;

private:
  PSRRecord records_[RECORD_COUNT];
};

// Keys whose values only older files stored in their own chunk (fade, align to spline and to path,
// pulsate, vibrate, the folder key and the name keys): the values live in the settings container from
// OLDKEY_FIRST_VALUE on, so that they are written and copied with it; a missing entry answers the
// kind's default.
class StoredValuesKey : public BaseKey
{
public:
  explicit StoredValuesKey(int32 kind) : kind_(kind) {}

  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;

  // The kind's n-th value, its default when the container has none; an empty value past the last.
  ContainerData GetStoredValue(int32 n) const;

private:
  int32 kind_;
};

// Keys naming the object they refer to (align to spline, kinematic, target, morph).
class NameKey : public StoredValuesKey
{
public:
  using StoredValuesKey::StoredValuesKey;
  String GetObjectName() const;
  void SetObjectName(const String& name);
};

// Morph keys: the link to the target object (1001), the strength (1002) and the mode (1003); files
// before 7500 named the target, which the key links once the document is loaded.
class MorphKeyData : public NameKey
{
public:
  using NameKey::NameKey;
  bool Message(int32 id, void* data) override;
};

// Texture keys: a texture projection of their own.
class TextureKeyData : public BaseKey
{
public:
  TextureKeyData() = default;

  bool Message(int32 id, void* data) override;
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  using BaseKey::CopyData;
  bool CopyData(BaseKey* destination, AliasTable* translator) override;
  int32 SetFromElement() override;
  void DrawInTimeline(TimelineDrawRecord* record) override;

  TextureProjection& GetProjection() { return projection_; }

private:
  TextureProjection projection_;
};

// Point-level keys: a point set and its tangents, held in a point tag and a tangent tag of the key's
// own; the strength (10002) and the mode (10003) in the container.
class PLAKeyData : public BaseKey
{
public:
  explicit PLAKeyData(int32 kind) : kind_(kind) {}

  bool Message(int32 id, void* data) override;
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  using BaseKey::CopyData;
  bool CopyData(BaseKey* destination, AliasTable* translator) override;
  int32 SetFromElement() override;

  PointTag& GetPointTag() { return points_; }
  HermiteTag& GetTangentTag() { return tangents_; }
  const PointTag& GetPointTag() const { return points_; }
  const HermiteTag& GetTangentTag() const { return tangents_; }

private:
  int32 kind_;
  PointTag points_;
  HermiteTag tangents_;
};

// Time keys: a point and its two tangents, each as (fraction of the sequence's length, value).
class TimeKeyData : public BaseKey
{
public:
  explicit TimeKeyData(int32 kind) : kind_(kind) {}

  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  using BaseKey::CopyData;
  bool CopyData(BaseKey* destination, AliasTable* translator) override;

  Vector p;
  Vector vl;
  Vector vr;

private:
  int32 kind_;
};

// Keys of the old parameter kind: a copy of an object's settings with the object's type under 600.
class ParameterKeyData : public BaseKey
{
public:
  explicit ParameterKeyData(int32 kind) : kind_(kind) {}
  bool Read(HyperFile* file, int32 id, int32 level) override;
  int32 SetFromElement() override;

private:
  int32 kind_;
};

// Data keys: the value of the animated parameter, of its own type, under 1000.
class DataKeyData : public BaseKey
{
public:
  DataKeyData() = default;
  bool Message(int32 id, void* data) override;
  bool GetDescription(Description* description, int32 flags) override;
  int32 SetFromElement() override;
};

// The data track: sets its parameter to the key value, blended towards the next key's.
class DataTrackData : public BaseTrack
{
public:
  int32 Animate(const AnimationInfo& info, int32 flags, void* extra) override;
  using BaseTrack::Animate;
};

// Texture sequences: a LONG under 1000 (1 when new); files before 7500 stored it in a chunk of its own.
class TextureSequenceData : public BaseSequence
{
public:
  explicit TextureSequenceData(int32 kind);
  bool Read(HyperFile* file, int32 id, int32 level) override;

private:
  int32 kind_;
};

// Folder sequences: a list of objects of their own (its owner is the sequence), deleted with it.
class FolderSequenceData : public BaseSequence
{
public:
  explicit FolderSequenceData(int32 kind) : kind_(kind), objects_(this) {}

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  using BaseSequence::CopyData;
  bool CopyData(BaseSequence* destination, AliasTable* translator) override;
  void RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode) override;

  GeListHead* GetObjectList() { return &objects_; }

private:
  int32 kind_;
  GeListHead objects_;
};

// Blend sequences: the linked object, its weight and the fade-in and fade-out switches, strengths and
// durations, all in the container.
class BlendSequenceData : public BaseSequence
{
public:
  BlendSequenceData();
  void DrawInTimeline(TimelineDrawRecord* record) override;
};
