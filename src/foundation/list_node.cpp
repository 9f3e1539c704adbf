// Links, insertion, removal and the message walk of the node tree.
#include "foundation/list_node.h"

#include <cstdint>
#include <new>

#include "foundation/ge_list_head.h"

ListNode::~ListNode()
{
  FreeChildren();
  // A list head never sits in a tree; its Remove is empty, so unlink through the base.
  ListNode::Remove();
}

ListNode* ListNode::InsertBefore(ListNode* anchor)
{
  if (anchor == nullptr || anchor == this) return nullptr;
  up_ = anchor->up_;
  next_ = anchor;
  prev_ = anchor->prev_;
  if (prev_ != nullptr) prev_->next_ = this;
  anchor->prev_ = this;
  if (up_ != nullptr && up_->down_ == anchor) up_->down_ = this;
  return anchor;
}

ListNode* ListNode::InsertAfter(ListNode* anchor)
{
  if (anchor == nullptr || anchor == this) return nullptr;
  up_ = anchor->up_;
  prev_ = anchor;
  next_ = anchor->next_;
  if (next_ != nullptr) next_->prev_ = this;
  anchor->next_ = this;
  if (up_ != nullptr && up_->downlast_ == anchor) up_->downlast_ = this;
  return anchor;
}

ListNode* ListNode::InsertUnder(ListNode* parent)
{
  if (parent == nullptr || parent == this) return nullptr;
  next_ = parent->down_;
  prev_ = nullptr;
  if (next_ != nullptr)
    next_->prev_ = this;
  else
    parent->downlast_ = this;
  parent->down_ = this;
  up_ = parent;
  return parent;
}

ListNode* ListNode::InsertUnderLast(ListNode* parent)
{
  if (parent == nullptr || parent == this) return nullptr;
  prev_ = parent->downlast_;
  next_ = nullptr;
  if (prev_ != nullptr)
    prev_->next_ = this;
  else
    parent->down_ = this;
  parent->downlast_ = this;
  up_ = parent;
  return parent;
}

void ListNode::Remove()
{
  if (up_ != nullptr) {
    if (up_->down_ == this) up_->down_ = next_;
    if (up_->downlast_ == this) up_->downlast_ = prev_;
  }
  if (prev_ != nullptr) prev_->next_ = next_;
  if (next_ != nullptr) next_->prev_ = prev_;
  next_ = prev_ = up_ = nullptr;
}

void ListNode::FreeChildren()
{
  // Each child unlinks itself while it is destroyed.
  while (down_ != nullptr) delete down_;
}

ListNode* ListNode::GetRoot()
{
  ListNode* node = this;
  while (node->up_ != nullptr) node = node->up_;
  return node;
}

BaseDocument* ListNode::GetDocument()
{
  ListNode* top = GetRoot();
  if (top->IsInstanceOf(NODE_TYPE_DOCUMENT)) return top->AsDocument();
  if (top->IsListHead()) {
    ListNode* owner = static_cast<GeListHead*>(top)->GetOwner();
    if (owner != nullptr) return owner->GetDocument();
  }
  return nullptr;
}

GeListHead* ListNode::GetListHead()
{
  ListNode* top = GetRoot();
  return top->IsListHead() ? static_cast<GeListHead*>(top) : nullptr;
}

ListNode* ListNode::GetListOwner()
{
  GeListHead* head = GetListHead();
  return head != nullptr ? head->GetOwner() : nullptr;
}

int32 ListNode::GetSubLists(SubListRecord*, int32) { return 0; }

namespace {

// A walk over a freshly loaded scene meets each node cold: asking for the next one while the current
// one is handled overlaps the two memory fetches instead of waiting for each in turn.
inline void PrefetchBytes(const void* start, int32 size)
{
  if (start == nullptr) return;
  // The lines may lie past a small node's end: a prefetch never faults, and the address is only a hint.
  const auto address = reinterpret_cast<uintptr_t>(start);
  for (int32 offset = 0; offset < size; offset += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(address + uintptr_t(offset)));
}

// The next sibling: its links, its plug-in data and the heads of the lists hanging in it (an object's
// tags and tracks) lie in its first six lines.
inline void PrefetchSiblings(const ListNode* next) { PrefetchBytes(next, 384); }

} // namespace

bool ListNode::MultiMessage(int32 mode, int32 id, void* data)
{
  MultiMessageCheck check{id, mode, data};
  if (!Message(MSG_MULTI_PRECHECK, &check)) return false;
  if (!Message(id, data)) return false;

  switch (mode & 7) {
    case MULTIMSG_UP:
      if (up_ != nullptr && !up_->IsListHead()) return up_->MultiMessage(MULTIMSG_UP, id, data);
      return true;
    case MULTIMSG_ROOTUP: {
      if (up_ != nullptr && !up_->IsListHead()) return up_->MultiMessage(MULTIMSG_ROOTUP, id, data);
      GeListHead* head = GetListHead();
      if (head == nullptr || head->GetOwner() == nullptr) return false;
      return head->GetOwner()->MultiMessage(MULTIMSG_ROOTUP, id, data);
    }
    case MULTIMSG_DOWN:
      for (ListNode* child = down_; child != nullptr; child = child->next_) {
        PrefetchSiblings(child->next_);
        if (!child->MultiMessage(MULTIMSG_DOWN, id, data)) return false;
      }
      return true;
    case MULTIMSG_SUBALL: {
      for (ListNode* child = down_; child != nullptr; child = child->next_) {
        PrefetchSiblings(child->next_);
        if (!child->MultiMessage(MULTIMSG_SUBALL, id, data)) return false;
      }
      // Only the heads are read, and a plug-in may report a record it left empty: clearing the heads
      // alone spares clearing the whole table at every node.
      union SubListTable
      {
        SubListTable() {}
        SubListRecord records[SUBLIST_CAPACITY];
      } lists;
      for (SubListRecord& record : lists.records) record.head = nullptr;
      int32 count = GetSubLists(lists.records, SUBLIST_CAPACITY);
      if (count > SUBLIST_CAPACITY) count = SUBLIST_CAPACITY;
      // The heads came with the prefetch of this node; the first elements of their lists are asked
      // for together before the lists are walked one after the other.
      for (int32 i = 0; i < count; ++i)
        if (const GeListHead* head = lists.records[i].head) PrefetchSiblings(head->GetDown());
      for (int32 i = 0; i < count; ++i) {
        GeListHead* head = lists.records[i].head;
        if (head != nullptr && !head->MultiMessage(mode, id, data)) return false;
      }
      return true;
    }
    default: return true;
  }
}

bool ListNode::CopyChildrenTo(ListNode* destination, int32 flags, AliasTable* translator) const
{
  if (destination == nullptr) return false;
  ListNode* firstAdded = nullptr;
  for (const ListNode* child = down_; child != nullptr; child = child->next_) {
    Atom* clone = const_cast<ListNode*>(child)->GetClone(flags, translator);
    ListNode* node = dynamic_cast<ListNode*>(clone);
    if (node == nullptr) {
      delete clone;
      // Undo what this call appended, leaving the destination's earlier children alone.
      while (firstAdded != nullptr) {
        ListNode* following = firstAdded->next_;
        delete firstAdded;
        firstAdded = following;
      }
      return false;
    }
    node->InsertUnderLast(destination);
    if (firstAdded == nullptr) firstAdded = node;
  }
  return true;
}
