// The anchor and protection tags: tags without data whose presence on an object is the information.
// A protection tag blocks every placement setter of its object.
#pragma once

#include "scene/base_tag.h"

constexpr int32 NODE_TYPE_ANCHORTAG = 5608;
constexpr int32 NODE_TYPE_PROTECTIONTAG = 5629;

// A tag class without data: its id, default name and icon region of the world's tag icons.
class MarkerTag : public BaseTag
{
public:
  MarkerTag(int32 type, int32 nameId, int32 iconX, int32 iconY)
      : type_(type), nameId_(nameId), iconX_(iconX), iconY_(iconY)
  {}
  int32 GetType() const override { return type_; }
  int32 GetInfo() const override { return TAG_INFO_DISPLAY; }
  String GetDefaultName() const override;
  bool GetIcon(IconData* icon) const override;

private:
  int32 type_;
  int32 nameId_;
  int32 iconX_;
  int32 iconY_;
};

class AnchorTag : public MarkerTag
{
public:
  AnchorTag() : MarkerTag(NODE_TYPE_ANCHORTAG, 16306, 0, 168) {}
  static ListNode* Alloc();
};

class ProtectionTag : public MarkerTag
{
public:
  ProtectionTag() : MarkerTag(NODE_TYPE_PROTECTIONTAG, 16307, 24, 168) {}
  static ListNode* Alloc();
};
