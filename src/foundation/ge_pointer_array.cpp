// The growable pointer array.
#include "foundation/ge_pointer_array.h"

#include <cstring>

#include "foundation/ge_memory.h"

namespace {

// Blocks of MemAlloc come back cleared, so the slots beyond the count start as nulls.
void** AllocItems(int32 count)
{
  return static_cast<void**>(MemAllocSize(size_t(count) * sizeof(void*), __LINE__, __FILE__));
}
void FreeItems(void**& items) { GeFree(items); }

} // namespace

PointerArray::~PointerArray() { Flush(); }

// The growth rule: the first capacity from empty, then capacity + step, or double with a step of 0.
// 0 means the array cannot grow (a first capacity of 0, or the next size leaves the 32-bit range).
int32 PointerArray::NextCapacity(int32 capacity) const
{
  int64 next;
  if (capacity == 0)
    next = first_capacity_;
  else if (growth_step_ == 0)
    next = int64(capacity) * 2;
  else
    next = int64(capacity) + growth_step_;
  if (next <= capacity || next > 0x7FFFFFFF) return 0;
  return int32(next);
}

// Follows the growth rule until the capacity holds `needed` items, then moves the items once, so that a
// far SetAt does not reallocate once per step.
bool PointerArray::GrowTo(int32 needed)
{
  int32 capacity = capacity_;
  while (capacity < needed) {
    capacity = NextCapacity(capacity);
    if (capacity == 0) return false;
  }
  if (capacity == capacity_) return true;
  void** items = AllocItems(capacity);
  if (!items) return false;
  if (count_ > 0) std::memcpy(items, items_, size_t(count_) * sizeof(void*));
  FreeItems(items_);
  items_ = items;
  capacity_ = capacity;
  return true;
}

bool PointerArray::Grow()
{
  if (capacity_ == 0x7FFFFFFF) return false;
  return GrowTo(capacity_ + 1);
}

bool PointerArray::Push(void* item)
{
  if (count_ == capacity_ && !Grow()) return false;
  items_[count_++] = item;
  return true;
}

bool PointerArray::SetAt(int32 index, void* item)
{
  if (index < 0) return false;
  if (index < count_) {
    items_[index] = item;
    return true;
  }
  if (index == 0x7FFFFFFF || !GrowTo(index + 1)) return false;
  // The block of a growth is cleared, but items removed earlier may still sit beyond the count.
  for (int32 i = count_; i < index; ++i) items_[i] = nullptr;
  items_[index] = item;
  count_ = index + 1;
  return true;
}

void* PointerArray::Pop()
{
  if (count_ == 0) return nullptr;
  void* item = items_[count_ - 1];
  if (item) --count_;
  return item;
}

bool PointerArray::RemoveAt(int32 index)
{
  if (index < 0 || index >= count_) return false;
  std::memmove(items_ + index, items_ + index + 1, size_t(count_ - index - 1) * sizeof(void*));
  --count_;
  items_[count_] = nullptr;
  return true;
}

// Five items per step: the lookups of the alias table and the registries run through here.
int32 PointerArray::Find(const void* item) const
{
  int32 i = 0;
  for (; i + 5 <= count_; i += 5) {
    if (items_[i] == item) return i;
    if (items_[i + 1] == item) return i + 1;
    if (items_[i + 2] == item) return i + 2;
    if (items_[i + 3] == item) return i + 3;
    if (items_[i + 4] == item) return i + 4;
  }
  for (; i < count_; ++i)
    if (items_[i] == item) return i;
  return -1;
}

void PointerArray::Flush()
{
  FreeItems(items_);
  count_ = 0;
  capacity_ = 0;
}
