// Insertion and copying of lists.
#include "scene/ge_list_head.h"

#include <new>

// A predecessor takes precedence over a parent, and a parent over the head itself. A null node
// does nothing.
void GeListHead::Insert(ListNode* node, ListNode* parent, ListNode* predecessor)
{
  if (node == nullptr) return;
  if (predecessor != nullptr)
    node->InsertAfter(predecessor);
  else if (parent != nullptr)
    node->InsertUnder(parent);
  else
    node->InsertUnder(this);
}

// Copying into itself is refused, because freeing the target would free the source first. Children
// are always copied, whatever COPY_NO_CHILDREN says, and a failed copy leaves the target empty.
bool GeListHead::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if ((flags & COPY_LIST_SKIP) != 0) return true;
  auto* target = dynamic_cast<GeListHead*>(destination);
  if (target == nullptr || target == this) return false;
  target->FreeChildren();
  if (!CopyChildrenTo(target, flags & ~COPY_NO_CHILDREN, translator)) {
    target->FreeChildren();
    return false;
  }
  return true;
}

Atom* GeListHead::GetClone(int32 flags, AliasTable* translator)
{
  auto* head = new (std::nothrow) GeListHead();
  if (head == nullptr) return nullptr;
  // On a failed copy the half-built head is deleted, so the caller gets null.
  if (!CopyTo(head, flags, translator)) {
    delete head;
    return nullptr;
  }
  return head;
}
