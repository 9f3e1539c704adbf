// AtomArray: a growable array of element pointers that does not own the elements, with a flag word that
// callers may set and copying carries over. Also the operations on an element's own sub-list (the keys
// of a sequence, the sequences of a track, the tags of an object) and the top-level filter of
// selections.
#pragma once

#include <vector>

#include "foundation/ge_types.h"

class Atom;
class ListNode;

class AtomArray
{
public:
  AtomArray() = default;
  AtomArray(const AtomArray&) = delete;
  AtomArray& operator=(const AtomArray&) = delete;
  virtual ~AtomArray() = default;

  int32 GetCount() const { return int32(items_.size()); }
  // Null outside the array.
  Atom* GetIndex(int32 index) const
  {
    return index >= 0 && index < GetCount() ? items_[size_t(index)] : nullptr;
  }
  // False when memory runs out.
  bool Append(Atom* element);
  void Flush() { items_.clear(); }
  int32 GetUserID() const { return flags_; }
  void SetUserID(int32 flags) { flags_ = flags; }
  // The destination is emptied, its flag word cleared, every pointer appended in order and the flag
  // word copied. False for a null destination or want of memory.
  bool CopyTo(AtomArray* destination) const;

private:
  std::vector<Atom*> items_;
  int32 flags_ = 0;
};

// The first element of the element's own sub-list (its first sub-list), or null.
ListNode* GetFirstOwnListElement(ListNode* element);
// After the predecessor when given, else first in the owner's own sub-list.
bool InsertOwnListElement(ListNode* owner, ListNode* element, ListNode* predecessor);
bool AppendOwnListElement(ListNode* owner, ListNode* element);

// The elements of the input that are not inside another input element, in input order. Marks the
// descendants of the kept elements with the temporary bit (2048), which stays set.
void GetTopLevelElements(const AtomArray& input, AtomArray& output);
