// DescriptionIndex: finds the elements of one description's element tree by id without walking the
// tree. It answers exactly what the depth-first walk of the tree answers (the first element in walk
// order), so whoever holds one must drop it on every change of the tree.
#pragma once

#include "foundation/ge_types.h"

class DescriptionElement;
class ParameterId;

class DescriptionIndex
{
public:
  // Null when memory runs out; the caller then walks the tree.
  static DescriptionIndex* Build(DescriptionElement* root);
  ~DescriptionIndex();
  DescriptionIndex(const DescriptionIndex&) = delete;
  DescriptionIndex& operator=(const DescriptionIndex&) = delete;

  // The first element, depth first from the root, whose id equals id (data types and creators of 0
  // match any).
  DescriptionElement* FindEqual(const ParameterId& id) const;
  // The first element, depth first, where a parameter search for wanted ends: one whose id equals
  // wanted, or a parameter (neither a group nor a container) whose id is a shorter prefix of wanted,
  // so that wanted addresses a part of its value.
  DescriptionElement* FindSearchEnd(const ParameterId& wanted) const;

private:
  // One element in walk order; next is the following element of the same bucket (-1 at the end).
  struct Slot
  {
    uint64 key;
    DescriptionElement* element;
    int32 depth;
    int32 next;
  };
  DescriptionIndex() = default;
  // The first slot of the bucket of key whose element has this depth and that accepts passes (it
  // compares the ids); -1 when none.
  template <typename Accept>
  int32 FirstMatch(uint64 key, int32 depth, Accept accepts) const;

  Slot* slots_ = nullptr;
  int32* buckets_ = nullptr; // the first slot of each bucket, -1 when empty
  int32 count_ = 0;
  uint32 mask_ = 0;
};
