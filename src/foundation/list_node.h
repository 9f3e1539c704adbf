// ListNode: an Atom linked to its neighbours, its parent and its children, so that elements form trees.
// Invariants: every child c of p has c.up == p; p.down is the child without prev and p.downlast the
// child without next; siblings are doubly linked; a node in no tree has next, prev and up null. A parent
// owns its children: deleting a node deletes its whole subtree.
#pragma once

#include "foundation/atom.h"

class BaseDocument;
class BaseList2D;
class GeListHead;

// MSG_MULTI_PRECHECK: sent to every node of a message walk before the walked message itself, with this
// record as its data; an answer of false stops the walk at that node.
constexpr int32 MSG_MULTI_PRECHECK = 14;
struct MultiMessageCheck
{
  int32 id;
  int32 mode;
  void* data;
};

// Modes of MultiMessage (the low three bits).
enum : int32
{
  MULTIMSG_UP = 1,     // to the parents, up to the list
  MULTIMSG_ROOTUP = 2, // to the parents and on through the owners of the lists
  MULTIMSG_DOWN = 3,   // to all children
  MULTIMSG_SUBALL = 4, // to all children and into the lists hanging in each element
};

// One list that hangs in an element, as GetSubLists reports it.
struct SubListRecord
{
  GeListHead* head = nullptr;
  const void* classInfo = nullptr; // class information of its elements
  int32 type = 0;                  // type id of its elements
  int32 flags = 0;
};
constexpr int32 SUBLIST_CAPACITY = 10; // what callers give GetSubLists room for

class ListNode : public Atom
{
public:
  ListNode() = default;
  // Deletes every child, then leaves the tree.
  ~ListNode() override;

  bool IsInstanceOf(int32 type) const override { return type == GetType() || Atom::IsInstanceOf(type); }
  bool MultiMessage(int32 mode, int32 id, void* data) override;

  // The document the tree belongs to, reached through the owners of the lists; null outside one.
  virtual BaseDocument* GetDocument();
  // Fills the table with the lists hanging in this element and answers their number.
  virtual int32 GetSubLists(SubListRecord* table, int32 capacity);

  // Insertion relative to an anchor (null does nothing and answers null). The node must be in no tree:
  // callers Remove it first. They answer the anchor.
  virtual ListNode* InsertBefore(ListNode* anchor);
  virtual ListNode* InsertAfter(ListNode* anchor);
  // Leaves the tree; the children stay with the node.
  virtual void Remove();
  virtual bool IsListHead() const { return false; }
  // The list head at the top of this node's tree, null when the tree has none.
  virtual GeListHead* GetListHead();

  // The node becomes the first or last child of the parent (a node or a list head); answers the parent.
  ListNode* InsertUnder(ListNode* parent);
  ListNode* InsertUnderLast(ListNode* parent);
  // Deletes every child.
  void FreeChildren();
  // The element the list of this node hangs in: a tag answers its object, a key its sequence.
  ListNode* GetListOwner();
  // Clones every child (and its subtree, through the child's own GetClone) and appends the clones to
  // the destination in order. On failure the clones made so far are deleted again.
  bool CopyChildrenTo(ListNode* destination, int32 flags, AliasTable* translator) const;

  ListNode* GetNext() const { return next_; }
  ListNode* GetPred() const { return prev_; }
  ListNode* GetUp() const { return up_; }
  ListNode* GetDown() const { return down_; }
  ListNode* GetDownLast() const { return downlast_; }
  // The topmost node of the tree (the node itself when it has no parent).
  ListNode* GetRoot();

  // The document class answers itself here, so that GetDocument needs no downcast.
  virtual BaseDocument* AsDocument() { return nullptr; }
  // Named elements answer themselves: walks over whole scenes ask every node.
  virtual BaseList2D* AsNamed() { return nullptr; }

private:
  ListNode* next_ = nullptr;
  ListNode* prev_ = nullptr;
  ListNode* up_ = nullptr;
  ListNode* down_ = nullptr;
  ListNode* downlast_ = nullptr;
};
