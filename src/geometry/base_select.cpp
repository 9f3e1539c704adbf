// Index selections as sorted ranges.
#include "geometry/base_select.h"

#include <new>

#include "foundation/hyper_file.h"
#include "scene/base_list2d.h"

// Binary search over the sorted range starts. For example, with ranges {2..4} and {8..9}, index 6
// finds 0, index 9 finds 1 and index 1 finds -1.
int32 BaseSelect::Find(int32 index) const
{
  int32 lo = 0, hi = int32(ranges_.size()) - 1, found = -1;
  while (lo <= hi) {
    const int32 mid = lo + (hi - lo) / 2;
    if (ranges_[size_t(mid)].first <= index) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

bool BaseSelect::IsSelected(int32 index) const
{
  const int32 r = Find(index);
  // Find only matches on the start, so the index must also lie at or below that range's end. With
  // {2..4}, index 6 finds range 0 but 6 > 4, so it is not selected.
  return r >= 0 && index <= ranges_[size_t(r)].last;
}

bool BaseSelect::Select(int32 index)
{
  // Leaving an already selected index untouched keeps the ranges separated and never overlapping.
  if (IsSelected(index)) return true;
  try {
    const int32 r = Find(index);
    // With r = -1 there is no range before, and r + 1 = 0 tests the first range for joining after.
    // Example: {2..4},{6..9} and select 5 gives r = 0, both joins hold, and the ranges merge into
    // {2..9}.
    const bool joinsBefore = r >= 0 && ranges_[size_t(r)].last == index - 1;
    const bool joinsAfter = size_t(r + 1) < ranges_.size() && ranges_[size_t(r + 1)].first == index + 1;
    if (joinsBefore && joinsAfter) {
      ranges_[size_t(r)].last = ranges_[size_t(r + 1)].last;
      ranges_.erase(ranges_.begin() + r + 1);
    } else if (joinsBefore) {
      ranges_[size_t(r)].last = index;
    } else if (joinsAfter) {
      ranges_[size_t(r + 1)].first = index;
    } else {
      // Inserting after r keeps the ranges sorted; r = -1 inserts at the front.
      ranges_.insert(ranges_.begin() + (r + 1), Range{index, index});
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool BaseSelect::Deselect(int32 index)
{
  const int32 r = Find(index);
  // An index outside every range is already deselected, which counts as success.
  if (r < 0 || index > ranges_[size_t(r)].last) return true;
  Range& range = ranges_[size_t(r)];
  try {
    if (range.first == range.last) {
      ranges_.erase(ranges_.begin() + r);
    } else if (index == range.first) {
      ++range.first;
    } else if (index == range.last) {
      --range.last;
    } else {
      // The second half is built and the first half shortened before the insert, because the
      // insert may reallocate and leave range dangling. Example: {2..9} minus 5 gives
      // {2..4},{6..9}.
      const Range second{index + 1, range.last};
      range.last = index - 1;
      ranges_.insert(ranges_.begin() + (r + 1), second);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool BaseSelect::DeselectAll()
{
  ranges_.clear();
  // Clearing alone keeps the capacity; shrinking also gives the memory back.
  ranges_.shrink_to_fit();
  return true;
}

int32 BaseSelect::GetCount() const
{
  // The sum is taken in 64 bits, because a single range {0..0x7fffffff} already holds 2^31
  // indices; larger totals are clamped.
  int64_t count = 0;
  for (const Range& range : ranges_) count += int64_t(range.last) - range.first + 1;
  return count > 0x7fffffff ? 0x7fffffff : int32(count);
}

bool BaseSelect::GetRange(int32 range, int32 limit, int32* first, int32* last) const
{
  if (range < 0 || size_t(range) >= ranges_.size()) return false;
  const Range& r = ranges_[size_t(range)];
  // Each bound is stored before it is checked, so a caller gets the bounds even when the limit
  // makes the result false.
  if (first != nullptr) {
    *first = r.first;
    if (r.first >= limit) return false;
  }
  if (last != nullptr) {
    *last = r.last;
    if (r.last >= limit) return false;
  }
  return true;
}

uchar* BaseSelect::ToArray(int32 n) const
{
  if (n < 0) return nullptr;
  // The bytes are zeroed, and ForEachSelected stops below n, so only selected indices under n
  // become 1.
  auto* bytes = new (std::nothrow) uchar[size_t(n) + 1]();
  if (bytes == nullptr) return nullptr;
  ForEachSelected(n, [bytes](int32 i) { bytes[i] = 1; });
  return bytes;
}

bool BaseSelect::FromArray(const uchar* bytes, int32 n)
{
  if (bytes == nullptr) return DeselectAll();
  return Rebuild(n, [bytes](int32 i) { return bytes[i] != 0; });
}

namespace {
// The edge indices of n polygons, limited to the index range.
int32 EdgeCount(int32 polygons)
{
  // Multiplying in 64 bits avoids overflow, and a negative polygon count gives no edges.
  const int64_t edges = int64_t(polygons > 0 ? polygons : 0) * 4;
  return edges > 0x7fffffff ? 0x7fffffff : int32(edges);
}

// The new index of old element i under the record, or -1 when it goes.
int32 NewIndex(const VariableChanged* change, int32 i)
{
  // A null map keeps each index in place.
  const int32 target = change->map != nullptr ? change->map[i] : i;
  return target >= 0 && target < change->newCount ? target : -1;
}
} // namespace

bool BaseSelect::Remap(const VariableChanged* change) { return Renumber(change, 1); }

bool BaseSelect::RemapEdges(const VariableChanged* change) { return Renumber(change, 4); }

bool BaseSelect::Renumber(const VariableChanged* change, int32 sides)
{
  if (change == nullptr) return false;
  const int32 count = change->newCount > 0 ? change->newCount : 0;
  // One bit per side of each new element.
  auto* marks = new (std::nothrow) uchar[size_t(count) + 1]();
  if (marks == nullptr) {
    // The selection is emptied, as the header promises when memory runs out.
    DeselectAll();
    return false;
  }
  auto indices = [sides](int32 elements) { return sides == 1 ? elements : EdgeCount(elements); };
  ForEachSelected(indices(change->oldCount), [&](int32 i) {
    const int32 target = NewIndex(change, i / sides);
    // Example with sides 4: old edge 9 is polygon 2, side 1. If map[2] = 0, bit 1 is set in
    // marks[0], so new edge 1 comes out selected in the rebuild.
    if (target >= 0) marks[target] = uchar(marks[target] | 1 << (i % sides));
  });
  const bool ok =
    Rebuild(indices(count), [marks, sides](int32 i) { return (marks[i / sides] >> (i % sides) & 1) != 0; });
  delete[] marks;
  return ok;
}

bool BaseSelect::CopyTo(BaseSelect* destination) const
{
  if (destination == nullptr) return false;
  // Copying onto itself changes nothing.
  if (destination == this) return true;
  try {
    destination->ranges_ = ranges_;
  } catch (const std::bad_alloc&) {
    destination->ranges_.clear();
    return false;
  }
  return true;
}

bool BaseSelect::Write(HyperFile* file) const
{
  // Layout: the range count, then first and last of each range. Once any write fails, ok
  // short-circuits all further writes.
  bool ok = file->WriteChunkStart(CHUNK_BASESELECT, 0) && file->WriteInt(GetRangeCount());
  for (const Range& range : ranges_) ok = ok && file->WriteInt(range.first) && file->WriteInt(range.last);
  return ok && file->WriteChunkEnd();
}

bool BaseSelect::Read(HyperFile* file, int32 id, int32 level)
{
  if (id != CHUNK_BASESELECT) return false;
  // With a negative level the ranges are not read; the file only moves to the chunk's end.
  if (level >= 0) {
    ranges_.clear();
    int32 count = 0;
    if (!file->ReadInt(&count)) return false;
    // Two LONG values of five bytes each per range: a count the file cannot hold is damage.
    if (count < 0 || int64_t(count) * 10 > file->GetRemaining()) {
      file->SetError(HYPERFILE_ERROR_FORMAT);
      return false;
    }
    try {
      // The count has been checked against the remaining bytes, so its size is bounded by the
      // file.
      ranges_.resize(size_t(count));
    } catch (const std::bad_alloc&) {
      file->SetError(-7);
      return false;
    }
    for (Range& range : ranges_)
      if (!file->ReadInt(&range.first) || !file->ReadInt(&range.last)) return false;
  }
  // Both paths leave the file at the end of this chunk.
  file->SkipToEndChunk();
  return true;
}
