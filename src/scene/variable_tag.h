// VariableTag: the base of tags that hold one fixed-size element per point, polygon or segment of their
// object. It owns the element array, resizes it, keeps it in step with element-count changes (remapping
// by a table of new indices) and copies it between tags.
#pragma once

#include "scene/base_tag.h"

class HyperArrayStorage;
class HyperFile;

class VariableTag : public BaseTag
{
public:
  VariableTag() = default;
  explicit VariableTag(int32 elementSize) : elementSize_(elementSize) {}
  ~VariableTag() override;

  int32 GetType() const override { return NODE_TYPE_VARIABLETAG; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_VARIABLETAG || BaseTag::IsInstanceOf(type);
  }

  virtual void* GetDataAddress() { return data_; }
  int32 GetDataCount() const { return count_; }
  int32 GetElementSize() const { return elementSize_; }

  // n zeroed elements in place of the old ones. False with an element size of 0 (nothing changed) or when
  // memory runs out (the tag is then left without data and with count 0).
  bool Resize(int32 count);
  // Follows an element-count change: elements kept by position, or moved by the record's map. A map that
  // belongs to another count is dropped from the record. False when memory runs out (nothing changed).
  bool SetData(VariableChanged* change);
  // The elements become a copy of count elements at values. False (nothing changed) with an element
  // size of 0 or when memory runs out, so that a failed file read keeps the old elements.
  bool SetElements(const void* values, int32 count);
  // The elements become those of one array value that read decodes straight into a fresh block; a
  // failed read keeps the old ones (memory running out fails the read with the file's error).
  using ArrayRead = bool (HyperFile::*)(HyperArrayStorage* storage);
  bool ReadElements(HyperFile* file, ArrayRead read);

  using BaseTag::CopyData;
  bool CopyData(BaseTag* destination, AliasTable* translator) override;

private:
  uchar* data_ = nullptr;
  int32 count_ = 0;
  int32 elementSize_ = 0;
};
