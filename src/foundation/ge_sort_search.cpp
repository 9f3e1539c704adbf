// Heap sort and binary search with a virtual comparison.
#include "foundation/ge_sort_search.h"

#include <cstring>

namespace {

// Elements whose size is a multiple of 4 are swapped a 32-bit word at a time, others byte by byte.
void SwapElements(uchar* a, uchar* b, int32 size)
{
  if (size % 4 == 0) {
    for (int32 i = 0; i < size; i += 4) {
      uint32 x, y;
      std::memcpy(&x, a + i, 4);
      std::memcpy(&y, b + i, 4);
      std::memcpy(a + i, &y, 4);
      std::memcpy(b + i, &x, 4);
    }
  } else {
    for (int32 i = 0; i < size; ++i) {
      const uchar t = a[i];
      a[i] = b[i];
      b[i] = t;
    }
  }
}

} // namespace

void SortSearch::Sort(void* base, int32 count, int32 element_size)
{
  if (!base || count < 2 || element_size <= 0) return;
  uchar* bytes = static_cast<uchar*>(base);
  auto at = [bytes, element_size](int32 i) { return bytes + int64(i) * element_size; };
  HeapSortElements(
    count, [this, &at](int32 i, int32 j) { return Compare(at(i), at(j)); },
    [&at, element_size](int32 i, int32 j) { SwapElements(at(i), at(j), element_size); });
}

const void* SortSearch::Search(const void* key, const void* base, int32 count, int32 element_size)
{
  if (!key || !base || count <= 0 || element_size <= 0) return nullptr;
  const uchar* bytes = static_cast<const uchar*>(base);
  const int32 first = Compare(key, bytes);
  if (first == 0) return bytes;
  if (first < 0) return nullptr;
  int32 low = 1, high = count - 1;
  while (low <= high) {
    int32 middle = low + (high - low) / 2;
    const int32 c = Compare(key, bytes + int64(middle) * element_size);
    if (c < 0)
      high = middle - 1;
    else if (c > 0)
      low = middle + 1;
    else {
      // Element 0 is known to differ, so stepping back ends at 1 at the latest.
      while (middle > 1 && Compare(key, bytes + int64(middle - 1) * element_size) == 0) --middle;
      return bytes + int64(middle) * element_size;
    }
  }
  return nullptr;
}
