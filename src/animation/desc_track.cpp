// Parameter tracks: the key's data, parameters, description and chunk, the sequence's curve, the
// track's evaluation and value writing, the tangent commands and the evaluation shortcuts.
#include "animation/desc_track.h"

#include <new>

#include "animation/track_kinds.h"
#include "description/KEvalue.h"
#include "description/Obase.h"
#include "foundation/container_data.h"
#include "foundation/ge_convert.h"
#include "foundation/hyper_file.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/ge_load_string.h"
#include "scene/base_object.h"
#include "scene/base_tag.h"
#include "timeline/track_unit.h"

namespace {

// Level 1 marks a key chunk that carries the two clamp flags; Read takes them only from chunks
// whose level is above 0.
constexpr int32 DESCKEY_CHUNK_LEVEL = 1;
// Level of the track's own chunk, which holds the two curve values and the color.
constexpr int32 DESCTRACK_CHUNK_LEVEL = 0;
// Pixel height of a parameter track's timeline row, returned by GetTimelineHeight instead of the
// standard 0.
constexpr int32 DESCTRACK_TIMELINE_HEIGHT = 70;

// The key fields by parameter id, 1000 to 1011.
constexpr int32 KEY_FIELD_COUNT = KEVALUE_RIGHT_CLAMP - KEVALUE_VALUE + 1;
// Ids up to this one address Real fields and the ids after it address int32 fields; GetParameter
// and SetParameter pick RealField or LongField by comparing against it.
constexpr int32 KEY_REAL_LAST = KEVALUE_RIGHT_WEIGHT;

// Key fields are the contiguous ids from KEVALUE_VALUE to KEVALUE_RIGHT_CLAMP; any other id goes
// to BaseKey.
bool IsKeyField(int32 id) { return id >= KEVALUE_VALUE && id <= KEVALUE_RIGHT_CLAMP; }

// Precondition: id lies in KEVALUE_VALUE..KEY_REAL_LAST. The pointer array must list the fields in
// the order of the KEVALUE ids, since the index is id minus KEVALUE_VALUE.
Real* RealField(DescKeyData& d, int32 id)
{
  Real* const fields[] = {&d.value,     &d.leftValue,  &d.rightValue, &d.leftTime,
                          &d.rightTime, &d.leftWeight, &d.rightWeight};
  return fields[id - KEVALUE_VALUE];
}

// Precondition: id lies in KEVALUE_LEFT_MODE..KEVALUE_RIGHT_CLAMP, indexed from KEVALUE_LEFT_MODE
// in the same way as RealField.
int32* LongField(DescKeyData& d, int32 id)
{
  int32* const fields[] = {&d.leftMode, &d.rightMode, &d.locked, &d.leftClamp, &d.rightClamp};
  return fields[id - KEVALUE_LEFT_MODE];
}

// The id a locked key answers for a left-side id: its right counterpart.
int32 LockedReadId(int32 id)
{
  // Right-side ids and the value id pass through unchanged, so only the five left ids are
  // redirected.
  switch (id) {
    case KEVALUE_LEFT_VALUE: return KEVALUE_RIGHT_VALUE;
    case KEVALUE_LEFT_TIME: return KEVALUE_RIGHT_TIME;
    case KEVALUE_LEFT_WEIGHT: return KEVALUE_RIGHT_WEIGHT;
    case KEVALUE_LEFT_MODE: return KEVALUE_RIGHT_MODE;
    case KEVALUE_LEFT_CLAMP: return KEVALUE_RIGHT_CLAMP;
    default: return id;
  }
}

// The modes whose shape depends on a weight: auto scales its tangents by it, and the two ease
// modes use it in the ease exponent. GetParameterEnabling enables the weight fields only for these
// modes.
bool IsWeightedMode(int32 mode)
{
  return mode == CURVE_MODE_AUTO || mode == CURVE_MODE_EASE || mode == CURVE_MODE_EASE_REV;
}

// The tangent of a side that became custom: the mirror of the other side when that is custom too, else
// the automatic tangent, which the other side then mirrors.
void StartCustomSide(Real& value, Real& time, Real& otherValue, Real& otherTime, bool mirrorOther,
                     Real automaticValue, Real automaticTime)
{
  // Both sides custom: this side takes the negated other side and the other side keeps its stored
  // tangent.
  if (mirrorOther) {
    value = -otherValue;
    time = -otherTime;
    return;
  }
  // Otherwise this side takes the automatic tangent and the other side's stored tangent is
  // overwritten with its mirror. Example: automatic (-0.2, -0.5) gives this side (-0.2, -0.5) and
  // the other side (0.2, 0.5).
  value = automaticValue;
  time = automaticTime;
  otherValue = -value;
  otherTime = -time;
}

// Null for a null node or for a neighbour that is not a DescKey, so such a neighbour ends the key
// chain the curve sees.
const DescKey* AsDescKey(const ListNode* node) { return dynamic_cast<const DescKey*>(node); }

} // namespace

// DescKey

ListNode* DescKey::Alloc() { return new (std::nothrow) DescKey; }
// In memory the key reports ANIM_VALUE; on disk both type slots store KEY_CLASS_VALUE.
int32 DescKey::GetType() const { return ANIM_VALUE; }
int32 DescKey::GetDiskType() const { return KEY_CLASS_VALUE; }
int32 DescKey::GetSecondDiskType() const { return KEY_CLASS_VALUE; }
bool DescKey::IsInstanceOf(int32 type) const { return type == ANIM_VALUE || BaseKey::IsInstanceOf(type); }

bool DescKey::Write(HyperFile* file)
{
  const DescKeyData& d = data_;
  // The base record comes first, then the key chunk. The floats are written as leftValue,
  // rightValue, value, unlike the struct's order, and Read must follow this exact order. The lock
  // and clamp ints are stored as bools.
  return BaseKey::Write(file) && file->WriteChunkStart(CHUNK_DESCKEY, DESCKEY_CHUNK_LEVEL) &&
         file->WriteFloat(d.leftValue) && file->WriteFloat(d.rightValue) && file->WriteFloat(d.value) &&
         file->WriteFloat(d.leftTime) && file->WriteFloat(d.rightTime) && file->WriteFloat(d.leftWeight) &&
         file->WriteFloat(d.rightWeight) && file->WriteInt(d.leftMode) && file->WriteInt(d.rightMode) &&
         file->WriteBool(d.locked != 0) && file->WriteBool(d.leftClamp != 0) &&
         file->WriteBool(d.rightClamp != 0) && file->WriteChunkEnd();
}

bool DescKey::Read(HyperFile* file, int32 id, int32 level)
{
  // Chunks BaseKey understands are consumed there; true means the chunk is handled.
  if (BaseKey::Read(file, id, level)) return true;
  // False tells the caller this chunk belongs to neither the base nor this key.
  if (id != CHUNK_DESCKEY) return false;
  // The key changes only when the whole record was read: a cut chunk leaves it as it was.
  DescKeyData d = data_;
  bool locked = false, leftClamp = false, rightClamp = false;
  bool ok = file->ReadFloat(&d.leftValue) && file->ReadFloat(&d.rightValue) && file->ReadFloat(&d.value) &&
            file->ReadFloat(&d.leftTime) && file->ReadFloat(&d.rightTime) && file->ReadFloat(&d.leftWeight) &&
            file->ReadFloat(&d.rightWeight) && file->ReadInt(&d.leftMode) && file->ReadInt(&d.rightMode) &&
            file->ReadBool(&locked);
  // Level-0 chunks carry no clamps. Both clamps then stay false, so after a successful read the
  // key's clamps become 0 whatever they were before.
  if (ok && level > 0) ok = file->ReadBool(&leftClamp) && file->ReadBool(&rightClamp);
  if (ok) {
    d.locked = locked ? 1 : 0;
    d.leftClamp = leftClamp ? 1 : 0;
    d.rightClamp = rightClamp ? 1 : 0;
    data_ = d;
  }
  // Skipping to the chunk end consumes fields this level does not know, and also a chunk that
  // failed to read. True is returned either way.
  file->SkipToEndChunk();
  return true;
}

bool DescKey::GetDescription(Description* description, int32 flags)
{
  if (!BaseList2D::GetDescription(description, flags)) return false;
  const BaseTrack* track = GetTrack();
  if (track != nullptr) {
    Real step = 0.0f;
    // The track's unit and step go to the three value fields, so the key's value and tangent
    // values show in the animated parameter's unit.
    const int32 unit = GetTrackUnit(track, &step);
    for (int32 id : {KEVALUE_VALUE, KEVALUE_LEFT_VALUE, KEVALUE_RIGHT_VALUE}) {
      BaseContainer* entry = description->GetParameterI(ParameterId(ParameterIdLevel(id, DA_REAL)), nullptr);
      if (entry == nullptr) continue;
      entry->SetInt(ELEM_UNIT, unit);
      entry->SetFloat(ELEM_STEP, step);
    }
  }
  // A locked key's left side follows its right side, so the left fields are hidden rather than
  // edited separately.
  if (data_.locked != 0) {
    for (int32 id : {KEVALUE_LEFT_CLAMP, KEVALUE_LEFT_MODE, KEVALUE_LEFT_VALUE, KEVALUE_LEFT_TIME,
                     KEVALUE_LEFT_WEIGHT}) {
      BaseContainer* entry = description->GetParameterI(ParameterId(ParameterIdLevel(id)), nullptr);
      if (entry != nullptr) entry->SetInt(ELEM_HIDDEN, 1);
    }
  }
  return true;
}

bool DescKey::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  const int32 field = id.GetLevel(0).id;
  // PARAMFLAG_HANDLED marks the second pass through the base, so this key fills the value once and
  // the base finishes the call without this code running again.
  if ((flags & PARAMFLAG_HANDLED) != 0 || !IsKeyField(field)) return BaseKey::GetParameter(id, value, flags);
  // A locked key answers a left-side id with its stored right field as it stands, for example
  // rightValue for KEVALUE_LEFT_VALUE.
  const int32 read = data_.locked != 0 ? LockedReadId(field) : field;
  if (read <= KEY_REAL_LAST)
    value = ContainerData(*RealField(data_, read));
  else
    value = ContainerData(*LongField(data_, read));
  return BaseKey::GetParameter(id, value, flags | PARAMFLAG_HANDLED);
}

bool DescKey::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  const int32 field = id.GetLevel(0).id;
  if ((flags & PARAMFLAG_HANDLED) != 0 || !IsKeyField(field)) return BaseKey::SetParameter(id, value, flags);
  // The modes are kept from before the write, so the code below can tell whether this call
  // switched a side to custom.
  const int32 oldLeft = data_.leftMode;
  const int32 oldRight = data_.rightMode;
  // The write goes to the stored field the id names, without redirection through the lock.
  if (field <= KEY_REAL_LAST)
    *RealField(data_, field) = value.GetReal();
  else
    *LongField(data_, field) = value.GetLong();

  // A side switched to a custom tangent starts from the curve it had, so that the curve does not jump.
  DescKeyData& d = data_;
  DescKeyData automatic;
  // Each call writes one field, so only one mode changes per call and at most one of these two
  // branches runs.
  if (d.leftMode != oldLeft && d.leftMode == CURVE_MODE_CUSTOM) {
    const bool mirror = d.rightMode == CURVE_MODE_CUSTOM;
    // Automatic tangents are computed only when the other side is not custom, because only then
    // are they used.
    if (!mirror) automatic = ComputeAutoTangents();
    StartCustomSide(d.leftValue, d.leftTime, d.rightValue, d.rightTime, mirror, automatic.leftValue,
                    automatic.leftTime);
  }
  if (d.rightMode != oldRight && d.rightMode == CURVE_MODE_CUSTOM) {
    const bool mirror = d.leftMode == CURVE_MODE_CUSTOM;
    if (!mirror) automatic = ComputeAutoTangents();
    StartCustomSide(d.rightValue, d.rightTime, d.leftValue, d.leftTime, mirror, automatic.rightValue,
                    automatic.rightTime);
  }
  return BaseKey::SetParameter(id, value, flags | PARAMFLAG_HANDLED);
}

// Tangent values and times are editable only on custom sides, and weights only in weighted modes.
// A locked key disables every left-side field, including its mode.
bool DescKey::GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                                   const void* further)
{
  const DescKeyData& d = data_;
  const bool unlocked = d.locked == 0;
  switch (id.GetLevel(0).id) {
    case KEVALUE_LEFT_VALUE:
    case KEVALUE_LEFT_TIME: return d.leftMode == CURVE_MODE_CUSTOM && unlocked;
    case KEVALUE_RIGHT_VALUE:
    case KEVALUE_RIGHT_TIME: return d.rightMode == CURVE_MODE_CUSTOM;
    case KEVALUE_LEFT_WEIGHT: return IsWeightedMode(d.leftMode) && unlocked;
    case KEVALUE_RIGHT_WEIGHT: return IsWeightedMode(d.rightMode);
    case KEVALUE_LEFT_MODE: return unlocked;
    default: return BaseKey::GetParameterEnabling(id, value, flags, further);
  }
}

void DescKey::RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode)
{
  // Tangent times are second offsets, so they stretch with the time scale; values stay the same,
  // so slopes change. Example: scale 2 turns a tangent time of -0.5 into -1.0.
  const Real factor = scale.GetSecond();
  data_.leftTime *= factor;
  data_.rightTime *= factor;
  BaseKey::RemapTime(offset, pivot, scale, mode);
}

bool DescKey::CopyData(BaseKey* destination, AliasTable* /*translator*/)
{
  // The whole record is copied as a unit. A destination that is not a DescKey is left unchanged
  // and the call still succeeds.
  auto* target = dynamic_cast<DescKey*>(destination);
  if (target != nullptr) target->data_ = data_;
  return true;
}

int32 DescKey::SetFromElement()
{
  // Tangents are zeroed before the element is read, so a key taken from the element starts with
  // flat, zero-length tangents.
  data_.leftValue = data_.rightValue = data_.leftTime = data_.rightTime = 0.0f;
  const BaseTrack* track = GetTrack();
  BaseList2D* element = track != nullptr ? track->GetAnimatedElement() : nullptr;
  // Returns 0 only when there is no track or element. After that it returns 1 even if the
  // parameter could not be read.
  if (element == nullptr) return 0;
  ContainerData value;
  if (element->GetParameter(track->GetParameterId(), value, 0)) {
    // Only Real and long parameters set the value; a long is converted to Real, and any other type
    // leaves the value as it was.
    if (value.GetType() == DA_REAL)
      data_.value = value.GetReal();
    else if (value.GetType() == DA_LONG)
      data_.value = Real(value.GetLong());
  }
  return 1;
}

CurveKey DescKey::GetCurveKey() const
{
  CurveKey key;
  // The record points into this key's and its neighbours' data, so it is valid only while those
  // keys exist and are not changed.
  key.data = &data_;
  key.time = GetTime().GetSecond();
  if (const DescKey* previous = AsDescKey(GetPred())) {
    key.previous = &previous->data_;
    key.previousTime = previous->GetTime().GetSecond();
  }
  if (const DescKey* next = AsDescKey(GetNext())) {
    key.next = &next->data_;
    key.nextTime = next->GetTime().GetSecond();
  }
  return key;
}

LReal DescKey::InterpolateSegment(const DescKey* a, const DescKey* b, LReal tA, LReal tB, LReal x)
{
  // Delegates to the free function; tA and tB are passed separately so that Evaluate can shift
  // them across the loop seam.
  return ::InterpolateSegment(a->GetCurveKey(), b->GetCurveKey(), tA, tB, x);
}

void DescKey::ResetTangents(BaseKey* key)
{
  auto* k = dynamic_cast<DescKey*>(key);
  if (k == nullptr || k->GetType() != ANIM_VALUE) return;
  // Both weights are set to 1 before the tangent computation, which reads them; its result then
  // replaces the whole record.
  k->data_.leftWeight = k->data_.rightWeight = 1.0f;
  k->data_ = k->ComputeAutoTangents();
}

// DescSequence

DescSequence::DescSequence() { GetSettings().SetInt(SEQUENCE_COMPONENT_GROUP, 0); }
ListNode* DescSequence::Alloc() { return new (std::nothrow) DescSequence; }
int32 DescSequence::GetType() const { return ANIM_VALUE; }
int32 DescSequence::GetDiskType() const { return SEQUENCE_CLASS_VALUE; }
int32 DescSequence::GetSecondDiskType() const { return SEQUENCE_CLASS_VALUE; }
bool DescSequence::IsInstanceOf(int32 type) const
{
  return type == ANIM_VALUE || BaseSequence::IsInstanceOf(type);
}

bool DescSequence::GetDescription(Description* description, int32 flags)
{
  if (!BaseList2D::GetDescription(description, flags)) return false;
  const BaseTrack* track = GetTrack();
  if (track == nullptr) return true;
  BaseContainer parameter;
  // Without a parameter description the unit falls back to 0.
  const int32 unit =
    track->GetParameterDescription(&parameter) != nullptr ? parameter.GetInt(ELEM_UNIT, 0) : 0;
  for (int32 id : {1000, 1001, 1002}) {
    BaseContainer* entry = description->GetParameterI(ParameterId(ParameterIdLevel(id, DA_REAL)), nullptr);
    if (entry != nullptr) entry->SetInt(ELEM_UNIT, unit);
  }
  // The component group field is shown only on the first component of a vector track.
  if (!IsFirstVectorComponent(this)) {
    BaseContainer* entry =
      description->GetParameterI(ParameterId(ParameterIdLevel(SEQUENCE_COMPONENT_GROUP)), nullptr);
    if (entry != nullptr) entry->SetInt(ELEM_HIDDEN, 1);
  }
  return true;
}

LReal DescSequence::Evaluate(LReal x, int32 fps) const
{
  const DescKey* first = AsDescKey(GetFirstKey());
  const DescKey* last = AsDescKey(GetLastKey());
  // A sequence without keys evaluates to 0.
  if (first == nullptr || last == nullptr) return 0.0;
  const LReal firstTime = first->GetTime().GetSecond();
  const LReal lastTime = last->GetTime().GetSecond();
  if (GetSoft() && (x < firstTime || x > lastTime)) {
    // Across the loop seam the last key leads into the first key of the next cycle.
    const LReal cycle = ((GetT2() - GetT1()) + BaseTime(1.0f, Real(fps))).GetSecond();
    // Before the first key, the last key shifted back one cycle starts the segment; after the last
    // key, the first key shifted forward one cycle ends it.
    if (x < firstTime) return DescKey::InterpolateSegment(last, first, lastTime - cycle, firstTime, x);
    return DescKey::InterpolateSegment(last, first, lastTime, firstTime + cycle, x);
  }
  const DescKey* current = first;
  const DescKey* next = AsDescKey(current->GetNext());
  LReal nextTime = next != nullptr ? LReal(next->GetTime().GetSecond()) : 0.0;
  // The walk moves on only while x lies beyond the next key. An x equal to a key's time stays in
  // the segment that ends there, and InterpolateSegment returns that key's value.
  while (next != nullptr && x > nextTime) {
    current = next;
    next = AsDescKey(current->GetNext());
    if (next != nullptr) nextTime = next->GetTime().GetSecond();
  }
  // Past the last key, or with a single key, the result is the current key's value. Before the
  // first key, the first segment returns the first key's value.
  if (next == nullptr) return current->GetValue();
  return DescKey::InterpolateSegment(current, next, current->GetTime().GetSecond(), nextTime, x);
}

void DescSequence::SetComponentGroup(int32 group) { GetSettings().SetInt(SEQUENCE_COMPONENT_GROUP, group); }

bool DescSequence::IsFirstVectorComponent(const BaseSequence* sequence)
{
  if (sequence == nullptr || sequence->GetType() != ANIM_VALUE) return false;
  const BaseTrack* track = sequence->GetTrack();
  if (track == nullptr) return false;
  const ParameterId& id = track->GetParameterId();
  const int32 count = id.GetCount();
  // Example: a parameter id ending in a DA_VECTOR level followed by id 1000 is the first
  // component. An id with fewer than two levels never is.
  return count >= 2 && id.GetLevel(count - 2).dtype == DA_VECTOR && id.GetLevel(count - 1).id == 1000;
}

void DescSequence::ZeroTangents(BaseSequence* sequence)
{
  if (sequence == nullptr) return;
  // Only value keys change. Tangent values and times go to 0, while modes, weights and clamps are
  // kept.
  for (BaseKey* key = sequence->GetFirstKey(); key != nullptr; key = static_cast<BaseKey*>(key->GetNext())) {
    auto* k = dynamic_cast<DescKey*>(key);
    if (k == nullptr || k->GetType() != ANIM_VALUE) continue;
    DescKeyData d = k->GetData();
    d.leftValue = d.rightValue = d.leftTime = d.rightTime = 0.0f;
    k->SetData(d);
  }
}

void DescSequence::ResetTangents(BaseSequence* sequence)
{
  if (sequence == nullptr) return;
  // Every key is handed on; DescKey::ResetTangents skips keys of other kinds.
  for (BaseKey* key = sequence->GetFirstKey(); key != nullptr; key = static_cast<BaseKey*>(key->GetNext()))
    DescKey::ResetTangents(key);
}

// DescTrack

ListNode* DescTrack::Alloc() { return new (std::nothrow) DescTrack; }
int32 DescTrack::GetType() const { return ANIM_VALUE; }
int32 DescTrack::GetDiskType() const { return TRACK_CLASS_VALUE; }
bool DescTrack::IsInstanceOf(int32 type) const { return type == ANIM_VALUE || BaseTrack::IsInstanceOf(type); }
String DescTrack::GetDefaultName() const { return GeLoadString(IDS_PARAMETER_TRACK); }
// Parameter tracks take part in the quick pass and address their parameter by ParameterId, so
// SetParameterId accepts an id for them.
int32 DescTrack::GetTrackFlags() const { return TRACKFLAG_QUICK | TRACKFLAG_PARAMETER_ID; }
int32 DescTrack::GetTimelineHeight() const { return DESCTRACK_TIMELINE_HEIGHT; }

bool DescTrack::Write(HyperFile* file)
{
  // The base track's chunks come first, then curveValueA_, curveValueB_ and the color, in the
  // order Read expects.
  return BaseTrack::Write(file) && file->WriteChunkStart(CHUNK_DESCTRACK, DESCTRACK_CHUNK_LEVEL) &&
         file->WriteFloat(curveValueA_) && file->WriteFloat(curveValueB_) && file->WriteVector(color_) &&
         file->WriteChunkEnd();
}

bool DescTrack::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTrack::Read(file, id, level)) return true;
  if (id != CHUNK_DESCTRACK) return false;
  Real a = 0.0f, b = 0.0f;
  Vector color;
  // The fields change only when all three values were read.
  if (file->ReadFloat(&a) && file->ReadFloat(&b) && file->ReadVector(&color)) {
    curveValueA_ = a;
    curveValueB_ = b;
    color_ = color;
  }
  file->SkipToEndChunk();
  return true;
}

bool DescTrack::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseTrack::CopyData(destination, flags, translator)) return false;
  auto* target = dynamic_cast<DescTrack*>(destination);
  // The track fields are copied only into a destination of the same type; the base copy has
  // already run.
  if (target != nullptr && target->GetType() == GetType()) {
    target->curveValueA_ = curveValueA_;
    target->curveValueB_ = curveValueB_;
    target->color_ = color_;
  }
  return true;
}

bool DescTrack::Message(int32 id, void* data)
{
  if (id == MSG_DOCUMENT_LOADED && data != nullptr) {
    const int32 word = static_cast<const DocumentLoadedData*>(data)->version;
    // Documents whose load version lies in this range get their color replaced by the default for
    // the parameter.
    if (word >= DESCTRACK_COLOR_RESET_FIRST && word <= DESCTRACK_COLOR_RESET_LAST)
      color_ = DefaultColor(GetParameterId());
  }
  return BaseTrack::Message(id, data);
}

Vector DescTrack::DefaultColor(const ParameterId& id)
{
  // The color is chosen by the id at level -1: 1000 gives red, 1001 gives green, 1002 gives blue,
  // and any other id gives grey.
  switch (id.GetLevel(-1).id) {
    case 1000: return Vector(0.75f, 0.0f, 0.0f);
    case 1001: return Vector(0.0f, 0.5f, 0.0f);
    case 1002: return Vector(0.0f, 0.0f, 0.75f);
    default: return Vector(0.5f, 0.5f, 0.5f);
  }
}

int32 DescTrack::Animate(const AnimationInfo& info, int32 /*flags*/, void* extra)
{
  const auto* sequence = dynamic_cast<const DescSequence*>(info.sequence);
  // An acting sequence that is not a parameter sequence yields 0.
  const LReal value = sequence != nullptr ? sequence->Evaluate(info.time, info.fps) : 0.0;
  // With extra, the value is only handed back as a Real and the element stays unchanged. The
  // result is 1 in every case.
  if (extra != nullptr)
    *static_cast<Real*>(extra) = Real(value);
  else
    SetAnimatedValue(info.element, GetParameterId(), value);
  return 1;
}

int32 AnimatedValueToLong(LReal value)
{
  // The value is moved 0.001 away from zero before the saturating conversion, so that 2.9995
  // becomes 3.0005 and -2.9995 becomes -3.0005.
  return GeSaturateInt32(value >= 0.0 ? value + 0.001 : value - 0.001);
}

void DescTrack::SetAnimatedValue(BaseList2D* element, const ParameterId& id, LReal value)
{
  if (element == nullptr) return;
  const int32 first = id.GetLevel(0).id;
  // Object position, rotation and scale are written unchecked and as Real, with no type check.
  if (element->IsInstanceOf(NODE_TYPE_OBJECT) &&
      (first == OBASE_POSITION || first == OBASE_ROTATION || first == OBASE_SCALE)) {
    // Placement is animated beyond the limits the attribute editor keeps.
    element->SetParameterChecked(id, ContainerData(Real(value)), PARAMFLAG_UNCHECKED);
    return;
  }
  ContainerData current;
  // The parameter's current type decides the conversion, so a parameter that cannot be read is
  // left alone.
  if (!element->GetParameter(id, current, 0)) return;
  if (current.GetType() == DA_LONG)
    current = ContainerData(AnimatedValueToLong(value));
  else if (current.GetType() == DA_REAL)
    current = ContainerData(Real(value));
  else
    return;
  element->SetParameterChecked(id, current, 0);
}

// Evaluation shortcuts.

LReal TrackValueAtTime(const BaseTrack* track, const BaseTime& time, int32 fps)
{
  // Sequences without keys are not considered, and a time where no parameter sequence acts gives
  // 0.
  const auto* sequence =
    track != nullptr ? dynamic_cast<const DescSequence*>(track->FindSequence(time, false)) : nullptr;
  return sequence != nullptr ? sequence->Evaluate(time.GetSecond(), fps) : 0.0;
}

void TrackKeyIterator::Init(const BaseTrack* track)
{
  sequence_ = track != nullptr ? track->GetFirstSequence() : nullptr;
  key_ = nullptr;
  // After Init the iterator stands on the first key of the first sequence that has keys; key_ is
  // null when the track has none.
  SkipEmpty();
}

void TrackKeyIterator::SkipEmpty()
{
  // The assignment in the condition leaves key_ on the first key of the sequence where the loop
  // stops.
  while (sequence_ != nullptr && (key_ = sequence_->GetFirstKey()) == nullptr)
    sequence_ = static_cast<BaseSequence*>(sequence_->GetNext());
}

BaseKey* TrackKeyIterator::GetNext()
{
  BaseKey* current = key_;
  if (current == nullptr) return nullptr;
  // When a sequence's keys run out, the iterator moves to the next sequence that has keys, so
  // GetNext runs through all keys across the sequences.
  key_ = static_cast<BaseKey*>(current->GetNext());
  if (key_ == nullptr && sequence_ != nullptr) {
    sequence_ = static_cast<BaseSequence*>(sequence_->GetNext());
    SkipEmpty();
  }
  return current;
}

void ParameterCurveCache::Clear()
{
  sequence_ = nullptr;
  track_ = nullptr;
  fps_ = 0;
}

bool ParameterCurveCache::Init(const BaseTrack* track, int32 fps)
{
  track_ = track;
  // Only the track and frame rate are stored; GetValue finds the sequence when first asked.
  fps_ = fps;
  return true;
}

Real ParameterCurveCache::GetValue(const BaseTime& time)
{
  // A cached sequence is dropped only once the time passes its end, so the cache suits times that
  // rise.
  if (sequence_ != nullptr && time > sequence_->GetT2()) sequence_ = nullptr;
  if (sequence_ == nullptr && track_ != nullptr)
    sequence_ = dynamic_cast<const DescSequence*>(track_->FindSequence(time, false));
  // FindSequence may pick a sequence by influence that already ended before the time; such a
  // sequence is not evaluated and the result is 0.
  if (sequence_ != nullptr && time > sequence_->GetT2()) sequence_ = nullptr;
  if (sequence_ == nullptr) return 0.0f;
  return Real(sequence_->Evaluate(time.GetSecond(), fps_));
}
