// NullObject: an object without geometry of its own, a holder of children and a placement.
#pragma once

#include "scene/base_object.h"

constexpr int32 NODE_TYPE_NULLOBJECT = 5140;

class NullObject : public BaseObject
{
public:
  int32 GetType() const override { return NODE_TYPE_NULLOBJECT; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_NULLOBJECT || BaseObject::IsInstanceOf(type);
  }
  static ListNode* Alloc();
};
