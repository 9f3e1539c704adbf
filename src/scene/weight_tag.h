// WeightTag: hidden per-point weights that belong to one influencing element (a bone or deformer),
// hung on the influenced object. Link 1000 names the element; link 1001 may name another weight tag
// whose values are used instead (a shared weight tag). Written as a REAL array.
#pragma once

#include "scene/vertex_map_tag.h"

constexpr int32 NODE_TYPE_WEIGHTTAG = 5708;

enum : int32
{
  WEIGHTTAG_ELEMENT = 1000,
  WEIGHTTAG_SHARED = 1001,
};

class WeightTag : public PointWeightTag
{
public:
  int32 GetType() const override { return NODE_TYPE_WEIGHTTAG; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_WEIGHTTAG || VariableTag::IsInstanceOf(type);
  }
  int32 GetInfo() const override { return TAG_INFO_MULTIPLE; }

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  static ListNode* Alloc();
};
