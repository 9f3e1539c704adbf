// GeListHead: a node that holds a list of elements and knows the element the list hangs in (the tags of
// an object, the tracks of an element, the keys of a sequence, the objects of a document). A list head
// is always the root of its tree and is never linked into another list.
#pragma once

#include "foundation/list_node.h"

// The chunk of a list of elements.
constexpr int32 CHUNK_LIST = 110100;

class GeListHead : public ListNode
{
public:
  GeListHead() = default;
  explicit GeListHead(ListNode* owner) : owner_(owner) {}
  // Deleting the head deletes every element (the ListNode destructor does it).
  ~GeListHead() override = default;

  int32 GetType() const override { return NODE_TYPE_LISTHEAD; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_LISTHEAD || type == NODE_TYPE_ATOM;
  }

  ListNode* InsertBefore(ListNode*) override { return nullptr; }
  ListNode* InsertAfter(ListNode*) override { return nullptr; }
  void Remove() override {}
  bool IsListHead() const override { return true; }
  GeListHead* GetListHead() override { return nullptr; }

  // A new empty head (no owner) holding clones of the elements; null on failure.
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  ListNode* GetOwner() const { return owner_; }
  // The registry type from which reading makes the list's elements; 0 (the default) takes a class of
  // any type. Lists of one family (tracks, sequences, keys) name theirs: their kinds share numbers.
  void SetElementRegistryType(int32 type) { elementType_ = type; }
  int32 GetElementRegistryType() const { return elementType_; }
  void SetOwner(ListNode* owner) { owner_ = owner; }
  ListNode* GetFirst() const { return GetDown(); }
  ListNode* GetLast() const { return GetDownLast(); }

  // After the predecessor when one is given (through its virtual InsertAfter, so that element classes
  // can react), else first under the parent, else first in the list.
  void Insert(ListNode* node, ListNode* parent, ListNode* predecessor);
  void InsertLast(ListNode* node)
  {
    if (node != nullptr) node->InsertUnderLast(this);
  }
  void FlushAll() { FreeChildren(); }

  // The list chunk (110100, level 0) with one element chunk per element; nothing for an empty list.
  bool Write(HyperFile* file) override;
  // A list held inside another chunk: the next value is the list chunk (read as Read does) or the
  // chunk end of an empty list; any other value sets error -100. False when the read failed.
  bool ReadListValue(HyperFile* file);
  // Takes only the list chunk: the present elements are deleted and the chunk's elements read.
  bool Read(HyperFile* file, int32 id, int32 level) override;
  // One element chunk: the element is made through the registration of its disk type (or of the type
  // the old-type map gives), appended and read. An id no class takes answers false (the caller skips
  // the chunk); a failure sets the file's error.
  bool ReadChunk(HyperFile* file, int32 id, int32 level) override;

protected:
  // The destination list's elements are replaced by clones of this list's; with COPY_LIST_SKIP nothing
  // happens. A failed clone leaves the destination empty.
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  ListNode* owner_ = nullptr;
  int32 elementType_ = 0;
};
