// BaseList4D: a named element whose children are its sub-elements, written and read inside its own
// element chunk (objects).
#pragma once

#include "scene/base_list2d.h"

// Elements of this family own the list heads their children are read into.
constexpr int32 NODE_TYPE_LIST_OWNER_FAMILY = 502;

class BaseList4D : public BaseList2D
{
public:
  int32 GetType() const override { return NODE_TYPE_BASELIST4D; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_BASELIST4D || BaseList2D::IsInstanceOf(type);
  }

  // The named-element chunks, then the children as a list chunk (110100) when there are any.
  bool Write(HyperFile* file) override;
  // The list chunk's elements become this element's last children, in order.
  bool Read(HyperFile* file, int32 id, int32 level) override;

protected:
  // The clone of classes that copy their children: a new element of the same class holding a copy of
  // this one and of its subtree, all inside one alias translation so that links between the copied
  // elements end on the copies. Null on failure.
  BaseList4D* CloneWithChildren(int32 registryType, int32 flags, AliasTable* translator);
};
