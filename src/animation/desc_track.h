// Parameter tracks (kind 5224): a track that animates one real or long parameter of any element,
// named by the track's ParameterId. DescKey holds a value and the shape of the curve on both sides of
// it, DescSequence evaluates its keys' curve at a time, DescTrack writes the value into the element.
// Also the tangent commands of the curve editor, the key walk across a track and the evaluation
// shortcuts of view drawing.
#pragma once

#include "animation/base_key.h"
#include "animation/base_sequence.h"
#include "animation/base_track.h"
#include "animation/curve_evaluation.h"
#include "foundation/ge_vector.h"

// The kind's chunks: the key's data and the track's fields (the kind id and the track class id).
enum : int32
{
  CHUNK_DESCKEY = 5224,
  CHUNK_DESCTRACK = 5324,
};

// The name of a new parameter track.
constexpr int32 IDS_PARAMETER_TRACK = 16534;
// Message 13's data words from which a track takes its parameter's default colour again.
constexpr int32 DESCTRACK_COLOR_RESET_FIRST = 6000;
constexpr int32 DESCTRACK_COLOR_RESET_LAST = 8003;

class DescKey : public BaseKey
{
public:
  static ListNode* Alloc();

  int32 GetType() const override;
  int32 GetDiskType() const override;
  int32 GetSecondDiskType() const override;
  bool IsInstanceOf(int32 type) const override;
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  // The value and tangent values take the unit and step of the animated parameter; a locked key hides
  // its left side.
  bool GetDescription(Description* description, int32 flags) override;
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  bool GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                            const void* further) override;
  void RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode) override;
  bool CopyData(BaseKey* destination, AliasTable* translator) override;
  // The tangents cleared and the value read from the animated parameter; 0 without track or element.
  int32 SetFromElement() override;

  const DescKeyData& GetData() const { return data_; }
  void SetData(const DescKeyData& data) { data_ = data; }
  Real GetValue() const { return data_.value; }
  void SetValue(Real value) { data_.value = value; }

  // The key with its neighbours in the key list, for the curve functions.
  CurveKey GetCurveKey() const;
  DescKeyData ComputeAutoTangents() const { return ::ComputeAutoTangents(GetCurveKey()); }
  DescKeyData GetEffectiveTangents() const { return ::GetEffectiveTangents(GetCurveKey()); }
  static LReal InterpolateSegment(const DescKey* a, const DescKey* b, LReal tA, LReal tB, LReal x);
  // The automatic tangents at weights 1 with every other field at its default, the value kept; keys of
  // other kinds are left alone.
  static void ResetTangents(BaseKey* key);

private:
  DescKeyData data_;
};

class DescSequence : public BaseSequence
{
public:
  DescSequence();
  static ListNode* Alloc();

  int32 GetType() const override;
  int32 GetDiskType() const override;
  int32 GetSecondDiskType() const override;
  bool IsInstanceOf(int32 type) const override;
  bool GetDescription(Description* description, int32 flags) override;

  // The curve's value at a local time in seconds; 0 without keys.
  LReal Evaluate(LReal seconds, int32 fps) const;
  // The animator evaluates the three component tracks of a vector together when set.
  void SetComponentGroup(int32 group);
  // A sequence of a parameter track that animates component 1000 of a vector.
  static bool IsFirstVectorComponent(const BaseSequence* sequence);
  // Every parameter key's four tangent fields set to 0.
  static void ZeroTangents(BaseSequence* sequence);
  static void ResetTangents(BaseSequence* sequence);
};

class DescTrack : public BaseTrack
{
public:
  static ListNode* Alloc();

  int32 GetType() const override;
  int32 GetDiskType() const override;
  bool IsInstanceOf(int32 type) const override;
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  bool Message(int32 id, void* data) override;
  String GetDefaultName() const override;
  // The curve's value at the record's time, stored as a real into extra when given, else written into
  // the animated parameter. Always 1.
  int32 Animate(const AnimationInfo& info, int32 flags, void* extra) override;
  using BaseTrack::Animate;
  int32 GetTrackFlags() const override;
  int32 GetTimelineHeight() const override;

  Real GetCurveValueA() const { return curveValueA_; }
  Real GetCurveValueB() const { return curveValueB_; }
  void SetCurveValues(Real a, Real b)
  {
    curveValueA_ = a;
    curveValueB_ = b;
  }
  const Vector& GetCurveColor() const { return color_; }
  void SetCurveColor(const Vector& color) { color_ = color; }
  // The colour of a parameter's curve: red, green and blue for the components of a vector, grey else.
  static Vector DefaultColor(const ParameterId& id);

  // Writes an evaluated value: placement of objects unclamped, reals as they are, longs rounded
  // symmetrically, clamped by the description; parameters of other types are left alone.
  static void SetAnimatedValue(BaseList2D* element, const ParameterId& id, LReal value);
  static void SetAnimatedValue(BaseList2D* element, const ParameterId& id, Real value)
  {
    SetAnimatedValue(element, id, LReal(value));
  }

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  Real curveValueA_ = 0.0f;
  Real curveValueB_ = 1.0f;
  Vector color_;
};

// The integer a long parameter takes for an evaluated value: rounded toward zero after a nudge of
// 0.001 away from it, so that values just below a whole number reach it on either side of zero.
int32 AnimatedValueToLong(LReal value);

// The value of a parameter track at a time: of the sequence acting then (sequences without keys
// skipped), 0 when none acts.
LReal TrackValueAtTime(const BaseTrack* track, const BaseTime& time, int32 fps);

// Walks the keys of a track across its sequences in order.
class TrackKeyIterator
{
public:
  // On the first key of the first sequence that has keys; nothing to walk for a null track.
  void Init(const BaseTrack* track);
  // The current key, then on to the next; null at the end.
  BaseKey* GetNext();

private:
  void SkipEmpty();

  BaseSequence* sequence_ = nullptr;
  BaseKey* key_ = nullptr;
};

// Samples a parameter curve at increasing times without searching the sequences at every step.
class ParameterCurveCache
{
public:
  void Clear();
  bool Init(const BaseTrack* track, int32 fps);
  Real GetValue(const BaseTime& time);

private:
  const DescSequence* sequence_ = nullptr;
  const BaseTrack* track_ = nullptr;
  int32 fps_ = 0;
};
