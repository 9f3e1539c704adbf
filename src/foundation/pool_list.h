// PoolList: the scene core's growable array of fixed-size elements copied in by value (points, polygon
// records, pointers), appended one by one while geometry or element sets are built and read back by
// index. The list owns its one block of capacity x element size bytes.
#pragma once

#include "foundation/ge_types.h"

class PoolList
{
public:
  explicit PoolList(int32 elementSize) : elementSize_(elementSize > 0 ? elementSize : 1) {}
  PoolList(const PoolList&) = delete;
  PoolList& operator=(const PoolList&) = delete;
  ~PoolList() { Free(); }

  // Copies element size bytes to the end; the block doubles when full (8 elements at first). False
  // when growing fails; nothing changes then.
  bool Append(const void* element);
  // The address of element n for 0 <= n < capacity (the test is against the capacity, not the count:
  // callers fill slots past the count and then SetCount), else null.
  void* GetItem(int32 n) const;
  // Fails for n < 0 and n >= capacity, leaving the count as it was.
  bool SetCount(int32 n);
  bool HasItems() const { return count_ > 0; }
  // Grows the block to n elements; a smaller n does nothing. False when memory runs out (the old block
  // stays).
  bool SetCapacity(int32 n);
  // The other list is emptied, then receives a copy of this list's block, count and capacity; false
  // when the block cannot be allocated or the element sizes differ (the other stays empty).
  bool CopyTo(PoolList* other) const;
  void Free();

  int32 GetCount() const { return count_; }
  int32 GetCapacity() const { return capacity_; }
  int32 GetElementSize() const { return elementSize_; }

  // The three ready-made forms: 56-byte collected entries of the object code, pointers, and 12-byte
  // dependency entries. Each empties the list and gives it that element size.
  static void InitPool56(PoolList* list) { list->Reset(56); }
  static void InitPtrPool(PoolList* list) { list->Reset(int32(sizeof(void*))); }
  static void InitDependencyPool(PoolList* list) { list->Reset(12); }
  static bool AppendPtr(PoolList* list, const void* pointer) { return list->Append(&pointer); }
  void* GetPtr(int32 n) const;

private:
  bool Grow(int32 capacity);
  void Reset(int32 elementSize)
  {
    Free();
    elementSize_ = elementSize;
  }

  int32 elementSize_;
  uchar* data_ = nullptr;
  int32 count_ = 0;
  int32 capacity_ = 0;
};
