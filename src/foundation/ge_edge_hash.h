// EdgeHash: remembers which polygon edges a pass has already handled, so that an edge shared by two
// polygons is handled once. It is a fixed, directly indexed table, not a complete set: two edges that
// fall on one entry displace each other, so an edge may be handled twice but is never skipped wrongly.
#pragma once

#include "foundation/ge_types.h"

class EdgeHash
{
public:
  // An entry stores the point indices plus one, so a cleared entry matches no edge.
  struct Entry
  {
    int32 lo;
    int32 hi;
    int32 tag;
  };
  static constexpr int32 ENTRY_COUNT = 65536;

  EdgeHash() = default;
  ~EdgeHash() { Free(); }
  EdgeHash(const EdgeHash&) = delete;
  EdgeHash& operator=(const EdgeHash&) = delete;

  // Allocates the cleared table on first use; true when a table exists.
  bool Init();
  void Free();
  // Every edge is new again; the count of marks is kept.
  void Clear();
  // True when the edge (a, b) with this tag is new and now marked, false when it was marked before.
  // Without a table every edge counts as new. An entry marked with another tag counts as unmarked.
  bool Mark(int32 a, int32 b, int32 tag);

  int32 GetCount() const { return count_; }

private:
  Entry* table_ = nullptr;
  int32 count_ = 0;
};

static_assert(sizeof(EdgeHash::Entry) * EdgeHash::ENTRY_COUNT == 786432);
