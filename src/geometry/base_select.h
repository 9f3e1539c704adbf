// BaseSelect: a set of selected element indices (points, polygons, edges) held as sorted, separated,
// closed ranges, so that a selection of all elements costs one range.
#pragma once

#include <vector>

#include "foundation/ge_types.h"

class HyperFile;

constexpr int32 CHUNK_BASESELECT = 110011;

class BaseSelect
{
public:
  // Whether the index is selected.
  bool IsSelected(int32 index) const;
  // False only when memory runs out.
  bool Select(int32 index);
  bool Deselect(int32 index);
  bool DeselectAll();
  int32 GetCount() const;
  int32 GetRangeCount() const { return int32(ranges_.size()); }
  // The range's bounds; false past the last range or when a bound reaches the limit (the bounds are
  // stored first).
  bool GetRange(int32 range, int32 limit, int32* first, int32* last) const;
  // n bytes, 1 at every selected index below n (delete[] by the caller); null when memory runs out.
  uchar* ToArray(int32 n) const;
  // The destination becomes a copy; false (destination empty) when memory runs out.
  bool CopyTo(BaseSelect* destination) const;
  // The ranges as a chunk (110011, level 0).
  bool Write(HyperFile* file) const;
  // After the owner read the chunk start: false for another id.
  bool Read(HyperFile* file, int32 id, int32 level);

private:
  struct Range
  {
    int32 first;
    int32 last;
  };
  // The index of the last range whose first index is <= index, or -1.
  int32 Find(int32 index) const;
  std::vector<Range> ranges_;
};
