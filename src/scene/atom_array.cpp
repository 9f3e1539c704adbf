// Element arrays, own-list operations and the top-level filter.
#include "scene/atom_array.h"

#include <new>

#include "scene/base_list2d.h"

// On bad_alloc the array stays as it was and the answer is false.
bool AtomArray::Append(Atom* element)
{
  try {
    items_.push_back(element);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The destination is emptied and its flags set to 0 before copying, so a failed copy leaves it
// empty rather than half-filled. Copying onto itself answers true and does nothing.
bool AtomArray::CopyTo(AtomArray* destination) const
{
  if (destination == nullptr) return false;
  if (destination == this) return true;
  destination->items_.clear();
  destination->flags_ = 0;
  try {
    destination->items_ = items_;
  } catch (const std::bad_alloc&) {
    return false;
  }
  destination->flags_ = flags_;
  return true;
}

namespace {

// The own list is the head of the first sub-list the node reports; null when it reports none.
GeListHead* OwnList(ListNode* owner)
{
  if (owner == nullptr) return nullptr;
  SubListRecord lists[SUBLIST_CAPACITY];
  return owner->GetSubLists(lists, SUBLIST_CAPACITY) > 0 ? lists[0].head : nullptr;
}

// Sets or clears BIT_MARK on each descendant, depth-first. Children that are not BaseList2D carry
// no mark but are still walked. With set and stopAtMarked, a child that is already marked is
// skipped together with its subtree.
void SetMarkBelow(ListNode* node, bool set, bool stopAtMarked)
{
  for (ListNode* child = node->GetDown(); child != nullptr; child = child->GetNext()) {
    auto* named = dynamic_cast<BaseList2D*>(child);
    if (set && stopAtMarked && named != nullptr && named->GetBit(BIT_MARK)) continue;
    if (named != nullptr) {
      if (set)
        named->SetBit(BIT_MARK);
      else
        named->DelBit(BIT_MARK);
    }
    SetMarkBelow(child, set, stopAtMarked);
  }
}

} // namespace

ListNode* GetFirstOwnListElement(ListNode* element)
{
  GeListHead* list = OwnList(element);
  return list != nullptr ? list->GetFirst() : nullptr;
}

bool InsertOwnListElement(ListNode* owner, ListNode* element, ListNode* predecessor)
{
  GeListHead* list = OwnList(owner);
  if (list == nullptr || element == nullptr) return false;
  list->Insert(element, nullptr, predecessor);
  return true;
}

bool AppendOwnListElement(ListNode* owner, ListNode* element)
{
  GeListHead* list = OwnList(owner);
  if (list == nullptr || element == nullptr) return false;
  list->InsertLast(element);
  return true;
}

// Keeps the input elements that have no other input element above them. Example: with A and its
// child B as input, in either order, pass one clears the marks, pass two marks everything below A
// including B, and pass three appends only A. The output is appended to, not cleared, and the
// marks stay set.
void GetTopLevelElements(const AtomArray& input, AtomArray& output)
{
  const int32 count = input.GetCount();
  for (int32 i = 0; i < count; ++i)
    if (auto* node = dynamic_cast<BaseList2D*>(input.GetIndex(i))) {
      node->DelBit(BIT_MARK);
      SetMarkBelow(node, false, false);
    }
  for (int32 i = 0; i < count; ++i)
    if (auto* node = dynamic_cast<BaseList2D*>(input.GetIndex(i)))
      if (!node->GetBit(BIT_MARK)) SetMarkBelow(node, true, true);
  for (int32 i = 0; i < count; ++i)
    if (auto* node = dynamic_cast<BaseList2D*>(input.GetIndex(i)))
      if (!node->GetBit(BIT_MARK)) output.Append(node);
}
