// The small built-in tags that carry settings for other parts of the program: anchor and protection
// (their presence on an object is the information; a protection tag blocks every placement setter of its
// object), phong (the smoothing angle), motion blur, URL, stop, and the transform copy that the render job
// uses to keep an object's placement aside. Their parameters live in the settings container; the
// compositing and display tags, which keep records of their own, have their own headers.
#pragma once

#include "description/Tmotionblur.h"
#include "description/Tphong.h"
#include "description/Tstop.h"
#include "description/Twww.h"
#include "foundation/ge_matrix.h"
#include "scene/base_tag.h"

class BaseObject;

enum : int32
{
  NODE_TYPE_ANCHORTAG = 5608,
  NODE_TYPE_PROTECTIONTAG = 5629,
  NODE_TYPE_PHONGTAG = 5612,
  NODE_TYPE_MOTIONBLURTAG = 5636,
  NODE_TYPE_WWWTAG = 5647,
  NODE_TYPE_STOPTAG = 5693,
  NODE_TYPE_TRANSFORMCOPYTAG = 5692,
};

enum : int32
{
  PHONGTAG_PHONG = 1000, // the single parameter of older files, converted after loading
};

// 80 degrees: the smoothing angle of a phong tag whose angle is not given.
constexpr Real PHONG_DEFAULT_ANGLE = 1.3962634f;
// The versions whose files hold the phong tag's single parameter.
constexpr int32 FILE_VERSION_PHONG_FIRST = 6000;
constexpr int32 FILE_VERSION_PHONG_LAST = 7502;

// A built-in tag class: its id, info bits, default name and icon region of the world's tag icons.
class BuiltinTag : public BaseTag
{
public:
  BuiltinTag(int32 type, int32 info, int32 nameId, int32 iconX, int32 iconY)
      : type_(type), info_(info), nameId_(nameId), iconX_(iconX), iconY_(iconY)
  {}
  int32 GetType() const override { return type_; }
  int32 GetInfo() const override { return info_; }
  String GetDefaultName() const override;
  bool GetIcon(IconData* icon) const override;

protected:
  // True when the chunk is the class's own old chunk (its type id) of a level that holds data; the
  // caller reads the values and then skips to the chunk end.
  bool IsOwnOldChunk(int32 id, int32 level) const { return id == type_ && level >= 0; }

private:
  int32 type_;
  int32 info_;
  int32 nameId_;
  int32 iconX_;
  int32 iconY_;
};

class AnchorTag : public BuiltinTag
{
public:
  AnchorTag() : BuiltinTag(NODE_TYPE_ANCHORTAG, TAG_INFO_DISPLAY, 16306, 0, 168) {}
  static ListNode* Alloc();
};

class ProtectionTag : public BuiltinTag
{
public:
  ProtectionTag() : BuiltinTag(NODE_TYPE_PROTECTIONTAG, TAG_INFO_DISPLAY, 16307, 24, 168) {}
  static ListNode* Alloc();
};

class PhongTag : public BuiltinTag
{
public:
  PhongTag();
  bool Read(HyperFile* file, int32 id, int32 level) override;
  // Converts the single angle of files of versions 6000-7502 after loading.
  bool Message(int32 id, void* data) override;
  bool GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                            const void* further) override;
  // The limit switch and the angle for an angle x: on and x, or off and 80 degrees for 0.
  static void SetAngle(BaseContainer& settings, Real angle);
  static ListNode* Alloc();
};

class MotionblurTag : public BuiltinTag
{
public:
  MotionblurTag();
  bool Read(HyperFile* file, int32 id, int32 level) override;
  static ListNode* Alloc();
};

class WWWTag : public BuiltinTag
{
public:
  WWWTag();
  bool Read(HyperFile* file, int32 id, int32 level) override;
  static ListNode* Alloc();
};

// The tag does nothing itself: the generators' hierarchy evaluation reads STOPTAG_FLAG1 and an
// evaluation of the object class reads STOPTAG_FLAG2.
class StopTag : public BuiltinTag
{
public:
  StopTag();
  static ListNode* Alloc();
};

// Keeps an object's matrix, position, scale and rotation while the render job changes them, and gives
// them back. It writes nothing of its own to files.
class TransformCopyTag : public BaseTag
{
public:
  int32 GetType() const override { return NODE_TYPE_TRANSFORMCOPYTAG; }
  void Store(const BaseObject* object);
  // The matrix first, then position, scale and rotation through the object's setters.
  void Restore(BaseObject* object) const;

  const Matrix& GetMatrix() const { return matrix_; }
  const Vector& GetPosition() const { return position_; }
  const Vector& GetScale() const { return scale_; }
  const Vector& GetRotation() const { return rotation_; }
  static ListNode* Alloc();

  using BaseTag::CopyData;
  bool CopyData(BaseTag* destination, AliasTable* translator) override;

private:
  Matrix matrix_;
  Vector position_;
  Vector scale_;
  Vector rotation_;
};
