// Growth and copying of pool lists. Sizes are checked in 64 bits before a block is made, so that a huge
// count is a refusal, never a short block.
#include "foundation/pool_list.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// Capacity of the first block, which Append takes when the list has none; each later block doubles
// it: 8, 16, 32 and so on.
constexpr int32 POOL_FIRST_CAPACITY = 8;

// Returns a zero-filled block, or null when the count is not positive or the byte size passes the
// int32 range. The size is computed in 64 bits: with 56-byte elements, 2^25 elements (1879048192
// bytes) fit, and 2^26 are refused.
uchar* AllocBlock(int32 elements, int32 elementSize)
{
  const int64 bytes = int64(elements) * int64(elementSize);
  if (elements <= 0 || bytes > int64(std::numeric_limits<int32>::max())) return nullptr;
  return new (std::nothrow) uchar[size_t(bytes)]();
}

} // namespace

bool PoolList::Grow(int32 capacity)
{
  uchar* block = AllocBlock(capacity, elementSize_);
  if (block == nullptr) return false;
  // Copies the old capacity's bytes, which every caller keeps below the new capacity; the rest of
  // the new block stays zero.
  if (data_ != nullptr) std::memcpy(block, data_, size_t(capacity_) * size_t(elementSize_));
  delete[] data_;
  data_ = block;
  capacity_ = capacity;
  return true;
}

bool PoolList::Append(const void* element)
{
  if (element == nullptr) return false;
  if (count_ == capacity_) {
    // Doubling past this would overflow int32, so the list refuses to grow.
    if (capacity_ > std::numeric_limits<int32>::max() / 2) return false;
    if (!Grow(capacity_ == 0 ? POOL_FIRST_CAPACITY : capacity_ * 2)) return false;
  }
  std::memcpy(data_ + size_t(count_) * size_t(elementSize_), element, size_t(elementSize_));
  ++count_;
  return true;
}

void* PoolList::GetItem(int32 n) const
{
  if (n < 0 || n >= capacity_) return nullptr;
  return data_ + size_t(n) * size_t(elementSize_);
}

void* PoolList::GetPtr(int32 n) const
{
  const void* slot = GetItem(n);
  // Only a list of pointer-sized elements holds pointers; memcpy reads the slot without assuming
  // its alignment.
  if (slot == nullptr || elementSize_ != int32(sizeof(void*))) return nullptr;
  void* pointer = nullptr;
  std::memcpy(&pointer, slot, sizeof(pointer));
  return pointer;
}

bool PoolList::SetCount(int32 n)
{
  if (n < 0 || n >= capacity_) return false;
  count_ = n;
  return true;
}

bool PoolList::SetCapacity(int32 n)
{
  if (n < capacity_ || n == capacity_) return true;
  return Grow(n);
}

bool PoolList::CopyTo(PoolList* other) const
{
  if (other == nullptr || other == this) return false;
  other->Free();
  if (other->elementSize_ != elementSize_) return false;
  if (capacity_ == 0) return true;
  uchar* block = AllocBlock(capacity_, elementSize_);
  if (block == nullptr) return false;
  std::memcpy(block, data_, size_t(capacity_) * size_t(elementSize_));
  other->data_ = block;
  other->count_ = count_;
  other->capacity_ = capacity_;
  return true;
}

void PoolList::Free()
{
  delete[] data_;
  data_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}
