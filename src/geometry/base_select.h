// BaseSelect: a set of selected element indices (points, polygons, edges) held as sorted, separated,
// closed ranges, so that a selection of all elements costs one range.
#pragma once

#include <new>
#include <vector>

#include "foundation/ge_types.h"

class HyperFile;
struct VariableChanged;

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
  // Calls visit(index) for every selected index in [0, limit), in ascending order.
  template <typename Visit>
  void ForEachSelected(int32 limit, Visit visit) const
  {
    for (const Range& range : ranges_) {
      if (range.first >= limit) break;
      const int32 last = range.last < limit ? range.last : limit - 1;
      for (int32 i = range.first > 0 ? range.first : 0; i <= last; ++i) visit(i);
    }
  }
  // The selection becomes the indices i < n whose byte is not 0; false (empty) when memory runs out.
  bool FromArray(const uchar* bytes, int32 n);
  // Follows a renumbering of the elements (a MSG_POINTS_CHANGED or MSG_POLYGONS_CHANGED record): each
  // selected index below the old count moves to its new index, or goes when it is deleted or not below
  // the new count. False (empty) when memory runs out.
  bool Remap(const VariableChanged* change);
  // The same for edge indices (4 x polygon + side) when the record counts polygons.
  bool RemapEdges(const VariableChanged* change);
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
  // Remap with 1 (elements) or 4 (edges) indices per element of the record.
  bool Renumber(const VariableChanged* change, int32 sides);
  // The selection becomes the indices i < n for which selected(i) holds, in one pass; false (empty)
  // when memory runs out.
  template <typename Selected>
  bool Rebuild(int32 n, Selected selected)
  {
    ranges_.clear();
    try {
      for (int32 i = 0; i < n; ++i) {
        if (!selected(i)) continue;
        if (!ranges_.empty() && ranges_.back().last == i - 1)
          ranges_.back().last = i;
        else
          ranges_.push_back(Range{i, i});
      }
    } catch (const std::bad_alloc&) {
      ranges_.clear();
      return false;
    }
    return true;
  }
  // The index of the last range whose first index is <= index, or -1.
  int32 Find(int32 index) const;
  std::vector<Range> ranges_;
};

// The edge selections of polygon objects: indices are 4 x polygon + side, and a renumbering of the
// polygons moves each edge with its polygon.
class EdgeSelect : public BaseSelect
{
public:
  bool Remap(const VariableChanged* change) { return RemapEdges(change); }
};
