// The small built-in tags: anchor, protection, phong, motion blur, URL, stop and the transform copy.
#include "scene/builtin_tags.h"

#include <new>

#include "foundation/base_container.h"
#include "foundation/hyper_file.h"
#include "resource/ge_load_string.h"
#include "resource/parameter_id.h"
#include "scene/base_object.h"

String BuiltinTag::GetDefaultName() const { return GeLoadString(nameId_); }

// Fails only for a null target. Otherwise the icon is the ICON_SIZE square at (iconX_, iconY_) in
// the world's tag icon bitmap. For example, the phong tag's square starts at 72, 168.
bool BuiltinTag::GetIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  *icon = IconData(GetWorldIconBitmap(), iconX_, iconY_, ICON_SIZE, ICON_SIZE);
  return true;
}

// Returns null instead of throwing when memory runs out, so whoever registers the class must check
// the result.
ListNode* AnchorTag::Alloc() { return new (std::nothrow) AnchorTag; }

ListNode* ProtectionTag::Alloc() { return new (std::nothrow) ProtectionTag; }

// --- Phong ----------------------------------------------------------------------------------------

PhongTag::PhongTag() : BuiltinTag(NODE_TYPE_PHONGTAG, TAG_INFO_DISPLAY, 16308, 72, 168)
{
  // Defaults: the limit switch is off, the angle is PHONG_DEFAULT_ANGLE and the option is on.
  // GetParameterEnabling keeps the angle and option disabled until the limit switch is turned on.
  BaseContainer& settings = GetSettings();
  settings.SetInt(PHONGTAG_PHONG_ANGLELIMIT, 0);
  settings.SetFloat(PHONGTAG_PHONG_ANGLE, PHONG_DEFAULT_ANGLE);
  settings.SetInt(PHONGTAG_PHONG_OPTION, 1);
}

void PhongTag::SetAngle(BaseContainer& settings, Real angle)
{
  // The test is an exact comparison. Any nonzero angle switches the limit on, even a negative one.
  // The angle field never ends up holding 0.
  settings.SetInt(PHONGTAG_PHONG_ANGLELIMIT, angle != 0.0f ? 1 : 0);
  settings.SetFloat(PHONGTAG_PHONG_ANGLE, angle != 0.0f ? angle : PHONG_DEFAULT_ANGLE);
}

bool PhongTag::Read(HyperFile* file, int32 id, int32 level)
{
  // Chunks the base tag recognises are handled first. Any id other than this class's type returns
  // false, so the caller can offer it elsewhere.
  if (BaseTag::Read(file, id, level)) return true;
  if (id != GetType()) return false;
  Real angle = 0.0f;
  // If the float read fails, the constructor's defaults stay. SkipToEndChunk then passes whatever
  // remains, so the stream stays aligned whether or not the value was read.
  if (IsOwnOldChunk(id, level) && file->ReadFloat(&angle)) SetAngle(GetSettings(), angle);
  file->SkipToEndChunk();
  return true;
}

bool PhongTag::Message(int32 id, void* data)
{
  if (id == MSG_DOCUMENT_LOADED && data != nullptr) {
    const int32 version = static_cast<const DocumentLoadedData*>(data)->version;
    BaseContainer& settings = GetSettings();
    // The old parameter is removed before SetAngle writes the new pair, so a later load message
    // finds nothing to convert. For example, version 7000 with PHONGTAG_PHONG 0.6 ends with the
    // limit on and the angle at 0.6.
    if (version >= FILE_VERSION_PHONG_FIRST && version <= FILE_VERSION_PHONG_LAST &&
        settings.FindIndex(PHONGTAG_PHONG) != -1) {
      const Real angle = settings.GetFloat(PHONGTAG_PHONG, 0.0f);
      settings.RemoveData(PHONGTAG_PHONG);
      SetAngle(settings, angle);
    }
  }
  // The base class still receives every message, including the load message after the conversion.
  return BaseTag::Message(id, data);
}

bool PhongTag::GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                                    const void* further)
{
  // Only the first level of the parameter id is compared. Angle and option are enabled while the
  // limit switch is above zero, and every other parameter follows the base class.
  const int32 first = id.GetLevel(0).id;
  if (first == PHONGTAG_PHONG_ANGLE || first == PHONGTAG_PHONG_OPTION)
    return GetSettings().GetInt(PHONGTAG_PHONG_ANGLELIMIT) > 0;
  return BaseTag::GetParameterEnabling(id, value, flags, further);
}

ListNode* PhongTag::Alloc() { return new (std::nothrow) PhongTag; }

// --- Motion blur, URL and stop ---------------------------------------------------------------------

MotionblurTag::MotionblurTag()
    : BuiltinTag(NODE_TYPE_MOTIONBLURTAG, TAG_INFO_DISPLAY | TAG_INFO_KEEP, 16309, 96, 168)
{
  // A strength of 1.0 stays unless an old chunk supplies its own float.
  GetSettings().SetFloat(MOTIONBLURTAG_STRENGTH, 1.0f);
}

bool MotionblurTag::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTag::Read(file, id, level)) return true;
  if (id != GetType()) return false;
  Real strength = 0.0f;
  if (IsOwnOldChunk(id, level) && file->ReadFloat(&strength))
    GetSettings().SetFloat(MOTIONBLURTAG_STRENGTH, strength);
  file->SkipToEndChunk();
  return true;
}

ListNode* MotionblurTag::Alloc() { return new (std::nothrow) MotionblurTag; }

WWWTag::WWWTag() : BuiltinTag(NODE_TYPE_WWWTAG, TAG_INFO_DISPLAY, 16310, 120, 168)
{
  GetSettings().SetString(WWWTAG_URL, String("http://"));
  GetSettings().SetString(WWWTAG_INFO, String());
}

bool WWWTag::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTag::Read(file, id, level)) return true;
  if (id != GetType()) return false;
  String url, info;
  // The info string is read only after the URL read succeeds. If the URL read fails, neither
  // setting changes.
  if (IsOwnOldChunk(id, level) && file->ReadString(&url)) {
    GetSettings().SetString(WWWTAG_URL, url);
    if (file->ReadString(&info)) GetSettings().SetString(WWWTAG_INFO, info);
  }
  file->SkipToEndChunk();
  return true;
}

ListNode* WWWTag::Alloc() { return new (std::nothrow) WWWTag; }

StopTag::StopTag() : BuiltinTag(NODE_TYPE_STOPTAG, TAG_INFO_DISPLAY, 16311, 192, 96)
{
  // Defaults: the first flag is on and the second is off.
  GetSettings().SetInt(STOPTAG_FLAG1, 1);
  GetSettings().SetInt(STOPTAG_FLAG2, 0);
}

ListNode* StopTag::Alloc() { return new (std::nothrow) StopTag; }

// --- Transform copy ----------------------------------------------------------------------------------

void TransformCopyTag::Store(const BaseObject* object)
{
  if (object == nullptr) return;
  // A null object leaves the stored values as they were. Otherwise the local matrix and the three
  // placement vectors are copied as they are now.
  matrix_ = object->GetMl();
  position_ = object->GetPos();
  scale_ = object->GetScale();
  rotation_ = object->GetRot();
}

void TransformCopyTag::Restore(BaseObject* object) const
{
  // A null object is ignored.
  if (object == nullptr) return;
  object->SetMl(matrix_);
  object->SetPosition(position_);
  object->SetScale(scale_);
  object->SetRotation(rotation_);
}

bool TransformCopyTag::CopyData(BaseTag* destination, AliasTable*)
{
  // The destination must be a TransformCopyTag, because it is cast without a check. The four
  // stored values are copied and success is always reported.
  auto* target = static_cast<TransformCopyTag*>(destination);
  target->matrix_ = matrix_;
  target->position_ = position_;
  target->scale_ = scale_;
  target->rotation_ = rotation_;
  return true;
}

ListNode* TransformCopyTag::Alloc() { return new (std::nothrow) TransformCopyTag; }
