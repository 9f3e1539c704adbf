// Resource sets and their lazily sorted indexes.
#include "resource/resource_set.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "foundation/ge_memory.h"

CResourceObject* CResourceObject::Clone() const
{
  CResourceObject* copy = new (std::nothrow) CResourceObject;
  if (copy) CopyTo(copy);
  return copy;
}

void CResourceObject::CopyTo(CResourceObject* destination) const
{
  if (!destination || destination == this) return;
  destination->name_ = name_;
  destination->id_ = id_;
  destination->group_ = group_;
  destination->data_.CopyFrom(data_);
  destination->state_ = state_;
}

void CResourceIndex::Free()
{
  GeFree(pointers_);
  valid_ = false;
}

bool CResourceIndex::Build(CResourceObject** entries, int32 count)
{
  if (valid_) return pointers_ != nullptr;
  Free();
  if (!entries || count <= 0) return false;
  // Every array of the sets is written before it is read: none of them needs clearing.
  pointers_ = static_cast<CResourceObject***>(
    MemAllocUncleared(sizeof(CResourceObject**) * size_t(count), __LINE__, __FILE__));
  if (!pointers_) return false;
  for (int32 i = 0; i < count; i++) pointers_[i] = &entries[i];
  SortPointers(pointers_, count);
  valid_ = true;
  return true;
}

void CResourceIndex::SortPointers(CResourceObject*** pointers, int32 count)
{
  Sort(pointers, count, int32(sizeof(CResourceObject**)));
}

CResourceObject* CResourceIndex::Find(const CResourceObject& key, int32 count)
{
  if (!valid_ || !pointers_) return nullptr;
  CResourceObject* key_slot = const_cast<CResourceObject*>(&key);
  CResourceObject** key_pointer = &key_slot;
  const void* hit = Search(&key_pointer, pointers_, count, int32(sizeof(CResourceObject**)));
  return hit ? **static_cast<CResourceObject** const*>(hit) : nullptr;
}

int32 CResourceIdIndex::Compare(const void* a, const void* b)
{
  const int32 x = (**static_cast<CResourceObject** const*>(a))->GetId();
  const int32 y = (**static_cast<CResourceObject** const*>(b))->GetId();
  return x < y ? -1 : (x > y ? 1 : 0);
}

namespace {

// An element of the id index by its position, with its object's id beside it.
struct Keyed
{
  int32 id;
  int32 element;
};

// The heap sort of the id index's Compare, on the ids at hand.
void SortKeyedLikeHeapSort(Keyed* keyed, int32 count)
{
  HeapSortElements(
    count,
    [keyed](int32 i, int32 j) {
      return keyed[i].id < keyed[j].id ? -1 : (keyed[i].id > keyed[j].id ? 1 : 0);
    },
    [keyed](int32 i, int32 j) { std::swap(keyed[i], keyed[j]); });
}

// Ascending ids in linear time: a radix sort a byte at a time (the sign bit turned, so that negative
// ids come first), through scratch of the same size. The counts of all four bytes are taken in one
// pass, and a byte that every id shares moves nothing, so that the usual ids, below 65536, take two
// passes; the result ends in keyed.
void SortKeyedByIds(Keyed* keyed, Keyed* scratch, int32 count)
{
  auto digit = [](const Keyed& k, int32 shift) { return (uint32(k.id) ^ 0x80000000u) >> shift & 0xFFu; };
  int32 starts[4][257] = {};
  for (int32 i = 0; i < count; i++)
    for (int32 pass = 0; pass < 4; pass++) ++starts[pass][digit(keyed[i], 8 * pass) + 1];
  Keyed* from = keyed;
  Keyed* to = scratch;
  for (int32 pass = 0; pass < 4; pass++) {
    int32* at = starts[pass];
    if (at[digit(keyed[0], 8 * pass) + 1] == count) continue;
    for (int32 b = 0; b < 256; b++) at[b + 1] += at[b];
    const int32 shift = 8 * pass;
    for (int32 i = 0; i < count; i++) to[at[digit(from[i], shift)]++] = from[i];
    std::swap(from, to);
  }
  if (from != keyed) std::copy(from, from + count, keyed);
}

// How many objects ahead of a walk over the entries their memory is asked for.
constexpr int32 FETCH_AHEAD = 8;

// A large set lies all over the heap and out of the processor's caches: the walks over its objects ask
// for the lines a few objects ahead, so that the fetches overlap instead of each object stalling in
// turn. The allocator's header of a block lies right before it.
inline void FetchObject(const CResourceObject* object)
{
  const auto* bytes = reinterpret_cast<const char*>(object);
  __builtin_prefetch(bytes - 16);
  __builtin_prefetch(bytes + 48);
}

// The block of the object's name, whose header its delete reads; the object itself was fetched before.
inline void FetchName(const CResourceObject* object)
{
  if (const uint16* characters = object->GetName().GetCharacters())
    __builtin_prefetch(reinterpret_cast<const char*>(characters) - 16);
}

} // namespace

void CResourceIdIndex::SortPointers(CResourceObject*** pointers, int32 count)
{
  // The keys and the scratch of the sort in one block, which afterwards holds the old order.
  static_assert(sizeof(Keyed) == sizeof(CResourceObject**));
  auto* keyed = static_cast<Keyed*>(MemAllocUncleared(2 * sizeof(Keyed) * size_t(count), __LINE__, __FILE__));
  if (!keyed) {
    CResourceIndex::SortPointers(pointers, count);
    return;
  }
  Keyed* scratch = keyed + count;
  for (int32 i = 0; i < count; i++) {
    if (i + FETCH_AHEAD < count) FetchObject(*pointers[i + FETCH_AHEAD]);
    keyed[i] = Keyed{(*pointers[i])->GetId(), i};
  }
  // With every id once there is only one ascending order, so any sort finds the one the heap sort
  // would; the heap sort, whose jumps through the array are slow on large sets, runs only when ids
  // repeat, as which of the equal objects a lookup finds depends on its order.
  SortKeyedByIds(keyed, scratch, count);
  bool repeated = false;
  for (int32 i = 1; i < count && !repeated; i++) repeated = keyed[i - 1].id == keyed[i].id;
  if (repeated) {
    for (int32 i = 0; i < count; i++) keyed[i] = Keyed{(*pointers[i])->GetId(), i};
    SortKeyedLikeHeapSort(keyed, count);
  }
  auto* old = reinterpret_cast<CResourceObject***>(scratch);
  for (int32 i = 0; i < count; i++) old[i] = pointers[i];
  for (int32 i = 0; i < count; i++) pointers[i] = old[keyed[i].element];
  GeFree(keyed);
}

int32 CResourceNameIndex::Compare(const void* a, const void* b)
{
  const CResourceObject* x = **static_cast<CResourceObject** const*>(a);
  const CResourceObject* y = **static_cast<CResourceObject** const*>(b);
  return x->GetName().Compare(y->GetName());
}

void CResource::Flush()
{
  for (int32 i = 0; i < count_; i++) {
    if (i + 2 * FETCH_AHEAD < count_) FetchObject(entries_[i + 2 * FETCH_AHEAD]);
    if (i + FETCH_AHEAD < count_) FetchName(entries_[i + FETCH_AHEAD]);
    delete entries_[i];
  }
  GeFree(entries_);
  count_ = 0;
  capacity_ = 0;
  id_index_.Free();
  name_index_.Free();
}

CResourceObject* CResource::FindByName(const String& name)
{
  if (!entries_ || count_ == 0) return nullptr;
  if (!name_index_.Build(entries_, count_)) return nullptr;
  CResourceObject key;
  key.SetName(name);
  return name_index_.Find(key, count_);
}

CResourceObject* CResource::FindById(int32 id)
{
  if (!entries_ || count_ == 0) return nullptr;
  if (!id_index_.Build(entries_, count_)) return nullptr;
  CResourceObject key;
  key.SetId(id);
  return id_index_.Find(key, count_);
}

CResourceObject* CResource::GetByIndex(int32 index)
{
  return index >= 0 && index < count_ ? entries_[index] : nullptr;
}

CResourceObject* CResource::GetSorted(int32 reserved, int32 index, int32 filter)
{
  (void)reserved;
  (void)index;
  (void)filter;
  return nullptr;
}

void CResource::Changed()
{
  id_index_.Invalidate();
  name_index_.Invalidate();
}

bool CResource::AddObject(CResourceObject* object)
{
  if (!object) return false;
  if (count_ == capacity_) {
    // The first slots come CRESOURCE_GROW at a time; a set that keeps growing doubles, so that filling
    // it copies each slot a bounded number of times.
    if (capacity_ > std::numeric_limits<int32>::max() / 2) return false;
    const int32 capacity = capacity_ < CRESOURCE_GROW ? capacity_ + CRESOURCE_GROW : capacity_ * 2;
    auto** grown = static_cast<CResourceObject**>(
      MemAllocUncleared(sizeof(CResourceObject*) * size_t(capacity), __LINE__, __FILE__));
    if (!grown) return false;
    for (int32 i = 0; i < count_; i++) grown[i] = entries_[i];
    GeFree(entries_);
    entries_ = grown;
    capacity_ = capacity;
  }
  entries_[count_++] = object;
  Changed();
  return true;
}

bool CResource::SetResourceObj(int32 id, const BaseContainer& container)
{
  CResourceObject* object = FindById(id);
  if (!object) return false;
  object->GetData()->CopyFrom(container);
  object->SetChanged();
  return true;
}

CResourceObject* CResource::Detach(int32 position)
{
  if (position < 0 || position >= count_) return nullptr;
  CResourceObject* object = entries_[position];
  for (int32 i = position + 1; i < count_; i++) entries_[i - 1] = entries_[i];
  count_--;
  Changed();
  return object;
}
