// Resource sets and their lazily sorted indexes.
#include "resource/resource_set.h"

#include <limits>
#include <new>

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
  pointers_ = static_cast<CResourceObject***>(GeAlloc(sizeof(CResourceObject**) * size_t(count)));
  auto* records = static_cast<SortRecord*>(GeAlloc(sizeof(SortRecord) * size_t(count)));
  if (!pointers_ || !records) {
    GeFree(records);
    Free();
    return false;
  }
  // The records are sorted in the entries' place: the same sort with the same answers gives the same
  // order, and each element then points at the entry slot its record came from.
  for (int32 i = 0; i < count; i++) {
    records[i] = SortRecord{entries[i], i, entries[i]->GetId()};
    pointers_[i] = reinterpret_cast<CResourceObject**>(&records[i]);
  }
  sorting_ = true;
  Sort(pointers_, count, int32(sizeof(CResourceObject**)));
  sorting_ = false;
  for (int32 i = 0; i < count; i++)
    pointers_[i] = &entries[reinterpret_cast<SortRecord*>(pointers_[i])->slot];
  GeFree(records);
  valid_ = true;
  return true;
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
  int32 x, y;
  if (Sorting()) {
    x = (*static_cast<SortRecord* const*>(a))->id;
    y = (*static_cast<SortRecord* const*>(b))->id;
  } else {
    x = (**static_cast<CResourceObject** const*>(a))->GetId();
    y = (**static_cast<CResourceObject** const*>(b))->GetId();
  }
  return x < y ? -1 : (x > y ? 1 : 0);
}

int32 CResourceNameIndex::Compare(const void* a, const void* b)
{
  const CResourceObject* x = **static_cast<CResourceObject** const*>(a);
  const CResourceObject* y = **static_cast<CResourceObject** const*>(b);
  return x->GetName().Compare(y->GetName());
}

void CResource::Flush()
{
  for (int32 i = 0; i < count_; i++) delete entries_[i];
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
    auto** grown = static_cast<CResourceObject**>(GeAlloc(sizeof(CResourceObject*) * size_t(capacity)));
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
