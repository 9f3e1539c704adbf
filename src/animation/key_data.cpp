// The data of the track kinds' keys and sequences: their chunks and older file forms, copies,
// remapping, taking the element's state, messages, and the data track's evaluation.
#include "animation/key_data.h"

#include "animation/track_kinds.h"
#include "foundation/container_data.h"
#include "foundation/hyper_file.h"
#include "material/base_material.h"
#include "resource/description.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/typed_container.h"
#include "timeline/timeline_draw_record.h"

namespace {

// An old value's type as the file holds it.
enum class OldValue : uchar
{
  Real,
  Vector,
  Long,
  Bool, // kept as a LONG
  String,
  Time,
  Dropped, // a REAL that is read and forgotten
};

struct OldValueField
{
  OldValue type;
  Real x = 0.0f, y = 0.0f, z = 0.0f; // the default: a real in x, a vector in x, y, z, a time in seconds
};

struct OldValueRow
{
  int32 kind;
  int32 count;
  OldValueField values[6];
};

constexpr OldValueRow OLD_VALUE_ROWS[] = {
  {ANIM_FADE, 1, {{OldValue::Real}}},
  {ANIM_ALIGNTOSPLINE, 2, {{OldValue::String}, {OldValue::Bool}}},
  {ANIM_KINEMATIC, 1, {{OldValue::String}}},
  {ANIM_ALIGNTOPATH, 2, {{OldValue::Real}, {OldValue::Time, 1.0f}}},
  {ANIM_TARGET, 1, {{OldValue::String}}},
  {ANIM_MORPH, 1, {{OldValue::String}}},
  {ANIM_PULSATE,
   6,
   {{OldValue::Vector},
    {OldValue::Vector, 2.0f, 2.0f, 2.0f},
    {OldValue::Vector},
    {OldValue::Real, 1.0f},
    {OldValue::Real, 1.0f},
    {OldValue::Real, 1.0f}}},
  {ANIM_VIBRATE,
   5,
   {{OldValue::Vector, 10.0f, 10.0f, 10.0f},
    {OldValue::Vector, 1.0f, 1.0f, 1.0f},
    {OldValue::Vector},
    {OldValue::Long},
    {OldValue::Real, 2.0f}}},
  {ANIM_FOLDER, 1, {{OldValue::Dropped}}},
};

const OldValueRow* OldValuesOf(int32 kind)
{
  for (const OldValueRow& row : OLD_VALUE_ROWS)
    if (row.kind == kind) return &row;
  return nullptr;
}

ContainerData DefaultOf(const OldValueField& field)
{
  switch (field.type) {
    case OldValue::Real: return ContainerData(field.x);
    case OldValue::Vector: return ContainerData(Vector(field.x, field.y, field.z));
    case OldValue::Long:
    case OldValue::Bool: return ContainerData(int32(field.x));
    case OldValue::String: return ContainerData(String());
    case OldValue::Time: {
      BaseTime t;
      t.SetSecond(field.x);
      return ContainerData(t);
    }
    case OldValue::Dropped: break;
  }
  return ContainerData();
}

bool ReadOldValue(HyperFile* file, OldValue type, ContainerData* out)
{
  switch (type) {
    case OldValue::Real:
    case OldValue::Dropped: {
      Real v = 0.0f;
      if (!file->ReadFloat(&v)) return false;
      *out = ContainerData(v);
      return true;
    }
    case OldValue::Vector: {
      Vector v;
      if (!file->ReadVector(&v)) return false;
      *out = ContainerData(v);
      return true;
    }
    case OldValue::Long: {
      int32 v = 0;
      if (!file->ReadInt(&v)) return false;
      *out = ContainerData(v);
      return true;
    }
    case OldValue::Bool: {
      bool v = false;
      if (!file->ReadBool(&v)) return false;
      *out = ContainerData(int32(v ? 1 : 0));
      return true;
    }
    case OldValue::String: {
      String v;
      if (!file->ReadString(&v)) return false;
      *out = ContainerData(v);
      return true;
    }
    case OldValue::Time: {
      BaseTime v;
      if (!file->ReadTime(&v)) return false;
      *out = ContainerData(v);
      return true;
    }
  }
  return false;
}

// Old values come in the element's own chunk, whose id is the kind, in files up to 7499.
bool IsOldValueChunk(const HyperFile* file, int32 id, int32 kind)
{
  return id == kind && file->GetFileVersion() <= FILE_VERSION_OLD_KEY_VALUES;
}

BaseObject* AnimatedObject(const BaseKey* key)
{
  BaseList2D* element = key->GetAnimatedElement();
  return element != nullptr && element->IsInstanceOf(NODE_TYPE_OBJECT) ? static_cast<BaseObject*>(element)
                                                                       : nullptr;
}

BaseTag* TangentTagOfSpline(const BaseObject* object)
{
  return object != nullptr && object->IsInstanceOf(NODE_TYPE_SPLINEOBJECT)
           ? object->GetTag(NODE_TYPE_HERMITETAG)
           : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Position, scale and rotation keys

PSRKey::PSRKey(int32 kind)
{
  // The nine records are three blocks of x, y, z: values at 0 to 2, left tangents at 3 to 5, right
  // tangents at 6 to 8. Scale keys start at value 1, the others at 0, and left and right tangent
  // times start at opposite values.
  const Real value = kind == ANIM_SCALE ? 1.0f : 0.0f;
  const BaseTime left(-1.0f, 8.0f), right(1.0f, 8.0f);
  for (int32 i = 0; i < 3; ++i) {
    records_[i].value = value;
    records_[3 + i].time = left;
    records_[6 + i].time = right;
  }
}

Vector PSRKey::GetVectorValue(int32 which) const
{
  // which picks a block: 0 the values, 1 the left and 2 the right tangents. So which 2 reads
  // records 6, 7 and 8.
  const PSRRecord* r = &records_[3 * which];
  return Vector(r[0].value, r[1].value, r[2].value);
}

void PSRKey::SetVectorValue(int32 which, const Vector& value)
{
  PSRRecord* r = &records_[3 * which];
  r[0].value = value.x;
  r[1].value = value.y;
  r[2].value = value.z;
}

namespace {

// The record and whether the parameter is its time (true) or its value.
bool PSRRecordOf(int32 id, int32* index, bool* isTime)
{
  // Each range is an x, y, z triple of consecutive ids. For example PSRKEY_VL_X_XX + 1 gives index
  // 4 with isTime true, the left tangent's y time. Value records have no time parameter.
  if (id >= PSRKEY_P_X_YY && id <= PSRKEY_P_Z_YY) {
    *index = id - PSRKEY_P_X_YY;
    *isTime = false;
  } else if (id >= PSRKEY_VL_X_XX && id <= PSRKEY_VL_Z_XX) {
    *index = 3 + id - PSRKEY_VL_X_XX;
    *isTime = true;
  } else if (id >= PSRKEY_VL_X_YY && id <= PSRKEY_VL_Z_YY) {
    *index = 3 + id - PSRKEY_VL_X_YY;
    *isTime = false;
  } else if (id >= PSRKEY_VR_X_XX && id <= PSRKEY_VR_Z_XX) {
    *index = 6 + id - PSRKEY_VR_X_XX;
    *isTime = true;
  } else if (id >= PSRKEY_VR_X_YY && id <= PSRKEY_VR_Z_YY) {
    *index = 6 + id - PSRKEY_VR_X_YY;
    *isTime = false;
  } else {
    return false;
  }
  return true;
}

} // namespace

bool PSRKey::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  int32 index = 0;
  bool isTime = false;
  // A parameter already handled by a derived class is left alone; the base call still runs, with
  // the flag set.
  if ((flags & PARAMFLAG_HANDLED) == 0 && PSRRecordOf(id.GetLevel(0).id, &index, &isTime)) {
    value = isTime ? ContainerData(records_[index].time) : ContainerData(records_[index].value);
    flags |= PARAMFLAG_HANDLED;
  }
  return BaseKey::GetParameter(id, value, flags);
}

bool PSRKey::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  int32 index = 0;
  bool isTime = false;
  if ((flags & PARAMFLAG_HANDLED) == 0 && PSRRecordOf(id.GetLevel(0).id, &index, &isTime)) {
    if (isTime)
      records_[index].time = value.GetTime();
    else
      records_[index].value = value.GetReal();
    flags |= PARAMFLAG_HANDLED;
  }
  return BaseKey::SetParameter(id, value, flags);
}

bool PSRKey::Write(HyperFile* file)
{
  if (!BaseKey::Write(file) || !file->WriteChunkStart(GetType(), 0)) return false;
  // The values, the tangent times, and the values once more: readers keep the second set.
  for (int32 pass = 0; pass < 2; ++pass) {
    for (const PSRRecord& r : records_)
      if (!file->WriteFloat(r.value)) return false;
    if (pass == 0)
      for (int32 i = 3; i < RECORD_COUNT; ++i)
        if (!file->WriteTime(records_[i].time)) return false;
  }
  return file->WriteChunkEnd();
}

bool PSRKey::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseKey::Read(file, id, level)) return true;
  if (id != GetType()) return false;
  // A negative level reads none of the chunk's content and only skips to its end.
  if (level >= 0) {
    PSRRecord read[RECORD_COUNT];
    bool ok = true;
    for (int32 pass = 0; pass < 2 && ok; ++pass) {
      // The second pass overwrites read's values, so the first set only has to be present.
      for (int32 i = 0; i < RECORD_COUNT && ok; ++i) ok = file->ReadFloat(&read[i].value);
      if (pass == 0)
        for (int32 i = 3; i < RECORD_COUNT && ok; ++i) ok = file->ReadTime(&read[i].time);
    }
    // A cut chunk keeps the key as it was.
    if (!ok) return true;
    // Records 0 to 2 keep their times, which the file does not hold.
    for (int32 i = 0; i < RECORD_COUNT; ++i) {
      records_[i].value = read[i].value;
      if (i >= 3) records_[i].time = read[i].time;
    }
  }
  file->SkipToEndChunk();
  return true;
}

bool PSRKey::CopyData(BaseKey* destination, AliasTable* translator)
{
  auto* target = dynamic_cast<PSRKey*>(destination);
  if (target == nullptr) return false;
  for (int32 i = 0; i < RECORD_COUNT; ++i) target->records_[i] = records_[i];
  return BaseKey::CopyData(destination, translator);
}

void PSRKey::RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode)
{
  // Record times are only multiplied by scale; offset and pivot are applied by the base key alone.
  for (PSRRecord& r : records_) r.time = BaseTime::Mul(r.time, scale);
  BaseKey::RemapTime(offset, pivot, scale, mode);
}

int32 PSRKey::SetFromElement()
{
  const BaseObject* object = AnimatedObject(this);
  if (object == nullptr) return 0;
  const int32 kind = GetType();
  // Any kind other than scale or rotation takes the position.
  SetVectorValue(PSRKEY_VALUE, kind == ANIM_SCALE ? object->GetScale()
                               : kind == ANIM_ROT ? object->GetRot()
                                                  : object->GetPos());
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Keys with values of older files

ContainerData StoredValuesKey::GetStoredValue(int32 n) const
{
  const OldValueRow* row = OldValuesOf(kind_);
  // Unknown kinds, indices outside the row and dropped values give an empty ContainerData.
  if (row == nullptr || n < 0 || n >= row->count || row->values[n].type == OldValue::Dropped)
    return ContainerData();
  const ContainerData* stored = GetSettings().GetData(OLDKEY_FIRST_VALUE + n);
  // A stored entry of type DA_NIL falls back to the row's default.
  return stored->GetType() != DA_NIL ? *stored : DefaultOf(row->values[n]);
}

bool StoredValuesKey::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  const int32 n = id.GetLevel(0).id - OLDKEY_FIRST_VALUE;
  const OldValueRow* row = OldValuesOf(kind_);
  // Only values with no settings entry are answered here, with their default; stored values are
  // read from the settings by the base key.
  if ((flags & PARAMFLAG_HANDLED) == 0 && row != nullptr && n >= 0 && n < row->count &&
      GetSettings().FindIndex(OLDKEY_FIRST_VALUE + n) < 0 && row->values[n].type != OldValue::Dropped) {
    value = DefaultOf(row->values[n]);
    flags |= PARAMFLAG_HANDLED;
  }
  return BaseKey::GetParameter(id, value, flags);
}

bool StoredValuesKey::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseKey::Read(file, id, level)) return true;
  const OldValueRow* row = OldValuesOf(kind_);
  if (row == nullptr || !IsOldValueChunk(file, id, kind_)) return false;
  // All values are read before any is stored, so a cut chunk leaves the settings as they were.
  ContainerData values[6];
  for (int32 i = 0; i < row->count; ++i)
    if (!ReadOldValue(file, row->values[i].type, &values[i])) return true; // the file's error stands
  // Dropped values are read but never stored.
  for (int32 i = 0; i < row->count; ++i)
    if (row->values[i].type != OldValue::Dropped) GetSettings().SetData(OLDKEY_FIRST_VALUE + i, values[i]);
  file->SkipToEndChunk();
  return true;
}

String NameKey::GetObjectName() const { return GetSettings().GetString(NAMEKEY_NAME); }

void NameKey::SetObjectName(const String& name) { GetSettings().SetString(NAMEKEY_NAME, name); }

bool MorphKeyData::Message(int32 id, void* data)
{
  if (id == MSG_DOCUMENT_LOADED) {
    const auto* loaded = static_cast<const DocumentLoadedData*>(data);
    // Files up to FILE_VERSION_OLD_KEY_VALUES link the key to the document's object found by the
    // stored name; version 0 is skipped.
    if (loaded != nullptr && loaded->document != nullptr && loaded->version != 0 &&
        loaded->version < FILE_VERSION_OLD_KEY_VALUES + 1)
      SetContainerLink(GetSettings(), MORPHKEY_LINK, loaded->document->FindObject(GetObjectName()));
  }
  return NameKey::Message(id, data);
}

// ---------------------------------------------------------------------------------------------------
// Texture keys

bool TextureKeyData::Message(int32 id, void* data)
{
  if (id == MSG_MARK_MATERIALS) {
    // The projection's material is marked with BIT_MATMARK when it resolves in this key's
    // document.
    if (BaseList2D* material = projection_.GetMaterial(GetDocument())) material->SetBit(BIT_MATMARK);
  }
  return BaseKey::Message(id, data);
}

bool TextureKeyData::Write(HyperFile* file) { return BaseKey::Write(file) && projection_.Write(file); }

bool TextureKeyData::Read(HyperFile* file, int32 id, int32 level)
{
  // A chunk the base key does not take is offered to the projection.
  return BaseKey::Read(file, id, level) || projection_.Read(file, id, level);
}

bool TextureKeyData::CopyData(BaseKey* destination, AliasTable* translator)
{
  auto* target = dynamic_cast<TextureKeyData*>(destination);
  // Only the projection is copied; a destination of another class gives false.
  return target != nullptr && projection_.CopyTo(&target->projection_, 0, translator);
}

int32 TextureKeyData::SetFromElement()
{
  const BaseObject* object = AnimatedObject(this);
  const BaseTrack* own = GetTrack();
  if (object == nullptr || own == nullptr) return 0;
  // k counts the texture tracks that come before this key's own track on the object, so the key
  // reads the texture tag at the same position: for the third texture track k is 2.
  int32 k = 0;
  for (const ListNode* node = object->GetFirstTrack(); node != nullptr && node != own; node = node->GetNext())
    if (static_cast<const BaseTrack*>(node)->GetType() == ANIM_TEXTURE) ++k;
  auto* tag = static_cast<TextureTag*>(object->GetTag(NODE_TYPE_TEXTURETAG, k));
  if (tag == nullptr) return 0;
  return tag->GetProjection().CopyTo(&projection_, 0, nullptr) ? 1 : 0;
}

void TextureKeyData::DrawInTimeline(TimelineDrawRecord* record)
{
  if (record == nullptr || record->drawer == nullptr) return;
  // Nothing is drawn without a drawer or when the projection's material does not resolve;
  // otherwise the material's name fills the record's box.
  const BaseList2D* material = projection_.GetMaterial(GetDocument());
  if (material == nullptr) return;
  record->drawer->SetDrawSetting(TIMELINE_DRAW_SETTING);
  record->drawer->SetTextColor(TIMELINE_COLOR_TEXT);
  record->drawer->DrawText(material->GetName(), record->x0, record->y0, record->x1, record->y1);
}

// ---------------------------------------------------------------------------------------------------
// Point-level keys

bool PLAKeyData::Message(int32 id, void* data)
{
  if (id == MSG_POINTS_CHANGED) {
    // The point tag always gets the message; the tangent tag gets it only when the object is a
    // spline with a hermite tag. A failure of either stops the message before it reaches the base
    // key.
    if (!points_.Message(id, data)) return false;
    if (TangentTagOfSpline(AnimatedObject(this)) != nullptr && !tangents_.Message(id, data)) return false;
  }
  return BaseKey::Message(id, data);
}

bool PLAKeyData::Write(HyperFile* file)
{
  // The kind's chunk holds the point tag and then the tangent tag, each as its own object chunk.
  return BaseKey::Write(file) && file->WriteChunkStart(kind_, 0) && points_.WriteObject(file) &&
         tangents_.WriteObject(file) && file->WriteChunkEnd();
}

namespace {

// One element object of a point-level key's chunk: its chunk must be of the tag's own class.
bool ReadTagObject(HyperFile* file, VariableTag* tag)
{
  uchar type = 0;
  int32 id = 0, level = 0;
  if (!file->ReadValueType(&type)) return false;
  // Anything but a chunk start of the tag's disk type marks the file with a format error.
  if (type != HYPERFILE_CHUNK_START || !file->ReadChunkStart(&id, &level) || id != tag->GetDiskType()) {
    file->SetError(HYPERFILE_ERROR_FORMAT);
    return false;
  }
  return tag->ReadObject(file, false);
}

} // namespace

bool PLAKeyData::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseKey::Read(file, id, level)) return true;
  // Files up to FILE_VERSION_OLD_PLA_TAGS hold the tags' chunks directly, so each tag reads its
  // own.
  if (file->GetFileVersion() <= FILE_VERSION_OLD_PLA_TAGS)
    return points_.Read(file, id, level) || tangents_.Read(file, id, level);
  if (id != kind_) return false;
  // Read into fresh tags, so that a damaged chunk leaves the key's tags as they were.
  PointTag points;
  HermiteTag tangents;
  if (ReadTagObject(file, &points) && ReadTagObject(file, &tangents)) {
    points.CopyTo(&points_, 0, nullptr);
    tangents.CopyTo(&tangents_, 0, nullptr);
    // A failed read returns true without skipping, leaving the file's error and the key's tags as
    // they were.
    file->SkipToEndChunk();
  }
  return true;
}

bool PLAKeyData::CopyData(BaseKey* destination, AliasTable* translator)
{
  auto* target = dynamic_cast<PLAKeyData*>(destination);
  return target != nullptr && points_.CopyTo(&target->points_, 0, translator) &&
         tangents_.CopyTo(&target->tangents_, 0, translator);
}

int32 PLAKeyData::SetFromElement()
{
  BaseObject* object = AnimatedObject(this);
  if (object == nullptr || !object->IsInstanceOf(NODE_TYPE_POINTOBJECT)) return 0;
  BaseTag* pointTag = object->GetTag(NODE_TYPE_POINTTAG);
  if (pointTag == nullptr || !pointTag->CopyTo(&points_, 0, nullptr)) return 0;
  BaseTag* tangentTag = TangentTagOfSpline(object);
  // A failing copy gives 0 even though the points may already have been taken.
  if (tangentTag != nullptr && !tangentTag->CopyTo(&tangents_, 0, nullptr)) return 0;
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Time keys

bool TimeKeyData::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  const int32 n = id.GetLevel(0).id;
  if ((flags & PARAMFLAG_HANDLED) == 0 && n >= TIMEKEY_P && n <= TIMEKEY_VR) {
    // Every id in the range that is not TIMEKEY_P or TIMEKEY_VL maps to vr.
    value = ContainerData(n == TIMEKEY_P ? p : n == TIMEKEY_VL ? vl : vr);
    flags |= PARAMFLAG_HANDLED;
  }
  return BaseKey::GetParameter(id, value, flags);
}

bool TimeKeyData::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  const int32 n = id.GetLevel(0).id;
  if ((flags & PARAMFLAG_HANDLED) == 0 && n >= TIMEKEY_P && n <= TIMEKEY_VR) {
    (n == TIMEKEY_P ? p : n == TIMEKEY_VL ? vl : vr) = value.GetVector();
    flags |= PARAMFLAG_HANDLED;
  }
  return BaseKey::SetParameter(id, value, flags);
}

bool TimeKeyData::Write(HyperFile* file)
{
  return BaseKey::Write(file) && file->WriteChunkStart(kind_, 0) && file->WriteVector(p) &&
         file->WriteVector(vl) && file->WriteVector(vr) && file->WriteChunkEnd();
}

bool TimeKeyData::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseKey::Read(file, id, level)) return true;
  if (id != kind_) return false;
  // A negative level skips the content; a short chunk returns true with p, vl and vr unchanged.
  if (level >= 0) {
    Vector read[3];
    if (!file->ReadVector(&read[0]) || !file->ReadVector(&read[1]) || !file->ReadVector(&read[2]))
      return true;
    p = read[0];
    vl = read[1];
    vr = read[2];
  }
  file->SkipToEndChunk();
  return true;
}

bool TimeKeyData::CopyData(BaseKey* destination, AliasTable* translator)
{
  auto* target = dynamic_cast<TimeKeyData*>(destination);
  if (target == nullptr) return false;
  target->p = p;
  target->vl = vl;
  target->vr = vr;
  return BaseKey::CopyData(destination, translator);
}

// ---------------------------------------------------------------------------------------------------
// Keys of the old parameter kind

bool ParameterKeyData::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseKey::Read(file, id, level)) return true;
  if (!IsOldValueChunk(file, id, kind_)) return false;
  int32 objectType = 0;
  BaseContainer settings;
  // The object type comes before the container; a failed read returns true and keeps the settings
  // as they were.
  if (!file->ReadInt(&objectType) || !file->ReadContainer(&settings, true)) return true;
  // The old container replaces all settings, then the object type is added under
  // PARAMETERKEY_OBJECTID.
  GetSettings() = settings;
  GetSettings().SetInt(PARAMETERKEY_OBJECTID, objectType);
  file->SkipToEndChunk();
  return true;
}

int32 ParameterKeyData::SetFromElement()
{
  BaseList2D* element = GetAnimatedElement();
  if (element == nullptr) return 0;
  // The key's settings become a copy of the element's whole container plus the element's type, the
  // same form as an old file's key.
  GetSettings() = element->GetSettings();
  GetSettings().SetInt(PARAMETERKEY_OBJECTID, element->GetType());
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Data keys and tracks

bool DataKeyData::Message(int32 id, void* data)
{
  // Only a value that is an alias link takes part. Null data asks for the linked material to be
  // marked; otherwise a link to the message's old material is switched to its new one, with an
  // undo when the key has a document.
  if (id == MSG_MARK_MATERIALS && GetSettings().GetData(DATAKEY_VALUE)->GetType() == DA_ALIASLINK) {
    BaseDocument* document = GetDocument();
    BaseList2D* linked = GetSettings().GetLink(DATAKEY_VALUE, document);
    const auto* change = static_cast<const MarkMaterialsData*>(data);
    if (change == nullptr) {
      if (linked != nullptr && linked->IsInstanceOf(NODE_TYPE_MATERIAL)) linked->SetBit(BIT_MATMARK);
    } else if (linked != nullptr && linked == change->oldMaterial) {
      if (document != nullptr) document->AddUndo(UNDO_CHANGE_SMALL, this);
      SetContainerLink(GetSettings(), DATAKEY_VALUE, change->newMaterial);
    }
  }
  return BaseKey::Message(id, data);
}

bool DataKeyData::GetDescription(Description* description, int32 flags)
{
  if (!BaseKey::GetDescription(description, flags)) return false;
  const BaseTrack* track = GetTrack();
  BaseContainer parameter;
  // A key without track or without a parameter description keeps the base description and still
  // succeeds.
  if (track == nullptr || description == nullptr || track->GetParameterDescription(&parameter) == nullptr)
    return true;
  // The value is described at DATAKEY_VALUE with the parameter description's id as its second
  // level, placed in DATAKEY_GROUP.
  const ParameterId id(ParameterIdLevel(DATAKEY_VALUE, parameter.GetId()));
  description->SetParameter(id, parameter, ParameterId(ParameterIdLevel(DATAKEY_GROUP)));
  return true;
}

int32 DataKeyData::SetFromElement()
{
  BaseList2D* element = GetAnimatedElement();
  const BaseTrack* track = GetTrack();
  if (element == nullptr || track == nullptr) return 0;
  ContainerData value;
  // A parameter that cannot be read, or reads as DA_NIL, leaves the key unchanged and gives 0.
  if (!element->GetParameter(track->GetParameterId(), value, 0) || value.GetType() == DA_NIL) return 0;
  // The entry takes the parameter's own type, whatever type it held before.
  GetSettings().RemoveData(DATAKEY_VALUE);
  return GetSettings().SetData(DATAKEY_VALUE, value) ? 1 : 0;
}

int32 DataTrackData::Animate(const AnimationInfo& info, int32 flags, void* extra)
{
  (void)flags;
  // Without a key there is nothing to set; every path returns 1.
  if (info.key == nullptr) return 1;
  const ContainerData* keyValue = info.key->GetSettings().GetData(DATAKEY_VALUE);
  // With extra the caller receives the key's value as a ContainerData and the element is not
  // touched.
  if (extra != nullptr) {
    *static_cast<ContainerData*>(extra) = *keyValue;
    return 1;
  }
  BaseList2D* element = info.element;
  ContainerData current;
  // A parameter that cannot be read, or whose type differs from the key's value, is left alone.
  if (element == nullptr || !element->GetParameter(GetParameterId(), current, 0) ||
      current.GetType() != keyValue->GetType())
    return 1;
  if (info.nextKey != nullptr && info.mix > 0.0f) {
    // A next key of another type leaves the parameter as it is between the keys.
    const ContainerData* nextValue = info.nextKey->GetSettings().GetData(DATAKEY_VALUE);
    if (nextValue->GetType() == current.GetType())
      element->SetAnimatedParameter(GetParameterId(), *keyValue, *nextValue, info.mix, 0);
    return 1;
  }
  // On a key, or with no mix, the key's value is set both as the animated value with mix 0 and
  // directly through SetParameterChecked.
  element->SetAnimatedParameter(GetParameterId(), *keyValue, *keyValue, 0.0f, 0);
  element->SetParameterChecked(GetParameterId(), *keyValue, 0);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Sequences

TextureSequenceData::TextureSequenceData(int32 kind) : kind_(kind)
{
  // The value starts at 1, the form a true bool takes when read from an old file.
  GetSettings().SetInt(TEXTURESEQUENCE_VALUE, 1);
}

bool TextureSequenceData::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseSequence::Read(file, id, level)) return true;
  if (!IsOldValueChunk(file, id, kind_)) return false;
  bool value = false;
  if (!file->ReadBool(&value)) return true;
  // Only a chunk at level 0 or below stores the read bool; deeper ones read it and drop it.
  if (level <= 0) GetSettings().SetInt(TEXTURESEQUENCE_VALUE, value ? 1 : 0);
  file->SkipToEndChunk();
  return true;
}

bool FolderSequenceData::Write(HyperFile* file) { return BaseSequence::Write(file) && objects_.Write(file); }

bool FolderSequenceData::Read(HyperFile* file, int32 id, int32 level)
{
  // The base sequence and then the object list get the chunk first; only the old value chunk holds
  // a name.
  if (BaseSequence::Read(file, id, level) || objects_.Read(file, id, level)) return true;
  if (!IsOldValueChunk(file, id, kind_)) return false;
  String name;
  if (!file->ReadString(&name)) return true;
  SetName(name);
  file->SkipToEndChunk();
  return true;
}

bool FolderSequenceData::CopyData(BaseSequence* destination, AliasTable* translator)
{
  auto* target = dynamic_cast<FolderSequenceData*>(destination);
  if (target == nullptr) return false;
  // The target's objects are flushed even when this list is empty; then only the first object of
  // this list is cloned, through the translator.
  target->objects_.FlushAll();
  auto* first = static_cast<BaseObject*>(objects_.GetFirst());
  if (first == nullptr) return true;
  auto* copy = static_cast<BaseObject*>(first->GetClone(0, translator));
  if (copy == nullptr) return false;
  target->objects_.Insert(copy, nullptr, nullptr);
  return true;
}

namespace {

void RemapObjectTracks(BaseObject* object, const BaseTime& offset, const BaseTime& pivot,
                       const BaseTime& scale, int32 mode)
{
  // Each object along the sibling list remaps its tracks, then recurses into its children, so the
  // whole tree under the first object and its siblings is covered.
  for (; object != nullptr; object = object->GetNextObject()) {
    for (ListNode* node = object->GetFirstTrack(); node != nullptr; node = node->GetNext())
      static_cast<BaseTrack*>(node)->RemapTime(offset, pivot, scale, mode);
    RemapObjectTracks(object->GetDownObject(), offset, pivot, scale, mode);
  }
}

} // namespace

void FolderSequenceData::RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale,
                                   int32 mode)
{
  // The tracks of the objects held in the folder are remapped with the same offset, pivot, scale
  // and mode before the sequence itself.
  RemapObjectTracks(static_cast<BaseObject*>(objects_.GetFirst()), offset, pivot, scale, mode);
  BaseSequence::RemapTime(offset, pivot, scale, mode);
}

BlendSequenceData::BlendSequenceData()
{
  BaseContainer& data = GetSettings();
  // Both fades start on with strength 0 and the same fade time, at weight 1.
  const BaseTime fade(6.0f, 30.0f);
  data.SetFloat(BLENDSEQUENCE_WEIGHT, 1.0f);
  data.SetInt(BLENDSEQUENCE_FADEIN, 1);
  data.SetFloat(BLENDSEQUENCE_FADEIN_STRENGTH, 0.0f);
  data.SetTime(BLENDSEQUENCE_FADEIN_TIME, fade);
  data.SetInt(BLENDSEQUENCE_FADEOUT, 1);
  data.SetFloat(BLENDSEQUENCE_FADEOUT_STRENGTH, 0.0f);
  data.SetTime(BLENDSEQUENCE_FADEOUT_TIME, fade);
}
