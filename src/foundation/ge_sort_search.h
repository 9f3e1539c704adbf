// SortSearch: heap sort and binary search over arrays of fixed-size elements, ordered by a virtual
// comparison. The sort works in place and needs no memory; it is not stable.
#pragma once

#include "foundation/ge_types.h"

class SortSearch
{
public:
  virtual ~SortSearch() = default;
  // Negative when a sorts before b, 0 when they are equal, positive after.
  virtual int32 Compare(const void* a, const void* b) = 0;

  // Ascending order of Compare; nothing for fewer than 2 elements.
  void Sort(void* base, int32 count, int32 element_size);
  // The first of the elements equal to the key in an array sorted by the same comparison; null when
  // there is none or any argument is null or 0.
  const void* Search(const void* key, const void* base, int32 count, int32 element_size);
};

// The heap sort of SortSearch::Sort over any array: compare(i, j) answers as Compare of elements i
// and j, swap(i, j) exchanges them. Sort is this sort, so an array sorted through it directly (with
// its keys at hand, without a virtual call per comparison) ends in exactly the order Sort gives.
template <typename CompareAt, typename SwapAt>
void HeapSortElements(int32 count, CompareAt compare, SwapAt swap)
{
  auto siftDown = [&](int32 root, int32 end) {
    for (;;) {
      int64 child = int64(root) * 2 + 1;
      if (child >= end) return;
      if (child + 1 < end && compare(int32(child), int32(child + 1)) < 0) ++child;
      if (compare(root, int32(child)) >= 0) return;
      swap(root, int32(child));
      root = int32(child);
    }
  };
  for (int32 root = count / 2 - 1; root >= 0; --root) siftDown(root, count);
  for (int32 last = count - 1; last > 0; --last) {
    swap(0, last);
    siftDown(0, last);
  }
}
