// The timeline's element rows: list elements that stand for a scene element through an alias link, so
// that undo records the element itself.
#pragma once

#include "scene/alias_link.h"
#include "scene/base_list4d.h"

constexpr int32 NODE_TYPE_TIMELINEROW = 1001004;
constexpr int32 NODE_TYPE_TIMELINECHILDROW = 1001005;

class TimelineRow : public BaseList4D
{
public:
  explicit TimelineRow(int32 type = NODE_TYPE_TIMELINEROW) : type_(type), link_(this) {}
  int32 GetType() const override { return type_; }
  bool IsInstanceOf(int32 type) const override { return type == type_ || BaseList4D::IsInstanceOf(type); }
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  // The element the row stands for, resolved in the document; null when the link is empty.
  BaseList2D* GetLinkedElement(const BaseDocument* document) const { return link_.GetLink(document, 0); }
  bool SetLinkedElement(BaseList2D* element) { return link_.SetLink(element); }

  static ListNode* AllocRow();
  static ListNode* AllocChildRow();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  int32 type_;
  AliasLink link_;
};
