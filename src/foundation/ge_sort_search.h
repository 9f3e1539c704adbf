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

private:
  void SiftDown(uchar* base, int32 root, int32 count, int32 element_size);
};
