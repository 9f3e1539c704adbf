// VertexmapTag: a named map of one weight between 0 and 1 per point of its object, written as its name
// and a REAL array. PointWeightTag is what it shares with the weight tag, which holds the same values
// without a name.
#pragma once

#include "scene/variable_tag.h"

class HyperFile;

constexpr int32 NODE_TYPE_VERTEXMAPTAG = 5682;

// The common ground of vertex maps and weight tags: one REAL per point, in point order, following the
// object's point changes, and written as a REAL array.
class PointWeightTag : public VariableTag
{
public:
  PointWeightTag() : VariableTag(int32(sizeof(Real))) {}

  // Applies a point-count change (MSG_POINTS_CHANGED with its record); false without the base when
  // memory runs out.
  bool Message(int32 id, void* data) override;

  Real* GetValues() { return static_cast<Real*>(GetDataAddress()); }
  // The value of a point: 0 at or past the tag's own count, which may differ from the object's point
  // count in a file.
  Real GetValue(int32 point) { return point >= 0 && point < GetDataCount() ? GetValues()[point] : 0.0f; }

protected:
  bool WriteValues(HyperFile* file);
  // The REAL array that ends the tag's chunk. A damaged array fails the file and keeps the values;
  // false then.
  bool ReadValues(HyperFile* file);
};

class VertexmapTag : public PointWeightTag
{
public:
  int32 GetType() const override { return NODE_TYPE_VERTEXMAPTAG; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_VERTEXMAPTAG || VariableTag::IsInstanceOf(type);
  }
  int32 GetInfo() const override { return TAG_INFO_DISPLAY | TAG_INFO_MULTIPLE; }
  String GetDefaultName() const override;
  bool GetIcon(IconData* icon) const override;

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  static ListNode* Alloc();
};
