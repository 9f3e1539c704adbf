// The edge hash.
#include "foundation/ge_edge_hash.h"

#include <cstring>

#include "foundation/ge_memory.h"

bool EdgeHash::Init()
{
  if (!table_) table_ = static_cast<Entry*>(GeAlloc(sizeof(Entry) * ENTRY_COUNT));
  return table_ != nullptr;
}

void EdgeHash::Free()
{
  if (table_) GeFree(table_);
}

void EdgeHash::Clear()
{
  if (table_) std::memset(table_, 0, sizeof(Entry) * ENTRY_COUNT);
}

bool EdgeHash::Mark(int32 a, int32 b, int32 tag)
{
  if (!table_) return true;
  // Unsigned arithmetic: the largest index plus one wraps instead of overflowing.
  const uint32 lo = uint32(a < b ? a : b) + 1;
  const uint32 hi = uint32(a < b ? b : a) + 1;
  // The entry comes from the low 8 bits of each stored index: edge (3, 10) stores 4 and 11 in
  // entry 4 * 256 + 11 = 1035, as does edge (259, 266).
  Entry& entry = table_[((lo & 0xFF) << 8) | (hi & 0xFF)];
  if (uint32(entry.lo) == lo && uint32(entry.hi) == hi && entry.tag == tag) return false;
  entry.lo = int32(lo);
  entry.hi = int32(hi);
  entry.tag = tag;
  // Counts each new mark; unsigned addition lets it wrap.
  count_ = int32(uint32(count_) + 1);
  return true;
}
