// PointerArray: the growable array of pointers used throughout the program. It grows by a fixed step
// or, with a step of 0, by doubling; the first block holds the first capacity (1 unless the owner sets
// another). Classes derive from it (the alias table), so the destructor is virtual.
#pragma once

#include "foundation/ge_types.h"

class PointerArray
{
public:
  explicit PointerArray(int32 first_capacity = 1, int32 growth_step = 0)
      : first_capacity_(first_capacity), growth_step_(growth_step)
  {}
  virtual ~PointerArray();
  PointerArray(const PointerArray&) = delete;
  PointerArray& operator=(const PointerArray&) = delete;

  // One growth step; false when the new capacity would be 0 or memory runs out (the array is unchanged).
  bool Grow();
  bool Push(void* item);
  // Below the count: replaces. At or beyond it: fills the gap with nulls and appends the pointer.
  bool SetAt(int32 index, void* item);
  // The last item, removed only when it is not null; null for an empty array.
  void* Pop();
  bool RemoveAt(int32 index);
  int32 Find(const void* item) const;
  int32 FindIndex(const void* item) const { return Find(item); }
  void Flush();

  int32 GetCount() const { return count_; }
  int32 GetCapacity() const { return capacity_; }
  void* GetAt(int32 index) const { return index >= 0 && index < count_ ? items_[index] : nullptr; }
  void* const* GetItems() const { return items_; }
  // Takes effect at the next growth.
  void SetGrowth(int32 first_capacity, int32 growth_step)
  {
    first_capacity_ = first_capacity;
    growth_step_ = growth_step;
  }

private:
  int32 NextCapacity(int32 capacity) const;
  bool GrowTo(int32 needed);

  void** items_ = nullptr;
  int32 count_ = 0;
  int32 capacity_ = 0;
  int32 first_capacity_;
  int32 growth_step_;
};
