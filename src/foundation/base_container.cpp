// BaseContainer storage: a singly linked list of entries in the order of insertion, each node a
// separate allocation, every operation under the container's spin lock.
#include "foundation/base_container.h"

#include <cstring>
#include <new>

#include "foundation/base_time.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/marker.h"
#include "system/ge_spin_lock.h"

// Holds a container's lock for a scope.
class ContainerLock
{
public:
  // The lock word lives inside the container and is mutable, so const methods can lock too. It is
  // taken here and released in the destructor, so every return path unlocks.
  explicit ContainerLock(const BaseContainer* container) : word_(&container->lock_) { SpinLock::Lock(word_); }
  ~ContainerLock() { SpinLock::Unlock(word_); }
  ContainerLock(const ContainerLock&) = delete;
  ContainerLock& operator=(const ContainerLock&) = delete;

private:
  int32* word_;
};

namespace {
// Every negative id becomes -1, both when storing and when searching, so ids -5 and -1 reach the
// same entry.
int32 StoredId(int32 id) { return id < 0 ? -1 : id; }

// memcpy reads the float's bit pattern without breaking aliasing rules.
int32 FloatBits(Real value)
{
  int32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// One shared default value, handed out by GetData for a missing id so that it never returns null.
const ContainerData& EmptyValue()
{
  static const ContainerData value;
  return value;
}

// Whether setting the value over the entry of the same type counts as a change. Reals and vector
// components within 8 units of their float bit pattern count as unchanged.
bool ChangesEntry(const ContainerData& entry, const ContainerData& value)
{
  switch (entry.GetType()) {
    case DA_REAL: return !MemCompareBits(FloatBits(entry.GetReal()), FloatBits(value.GetReal()));
    case DA_VECTOR: {
      const Vector& a = entry.GetVector();
      const Vector& b = value.GetVector();
      return !MemCompareBits(FloatBits(a.x), FloatBits(b.x)) ||
             !MemCompareBits(FloatBits(a.y), FloatBits(b.y)) ||
             !MemCompareBits(FloatBits(a.z), FloatBits(b.z));
    }
    // Every other type compares through ContainerData::IsEqual.
    default: return !entry.IsEqual(value);
  }
}
} // namespace

BaseContainer::BaseContainer(const BaseContainer& source)
{
  // The counters are reset after the copy because CopyNodesTo raises dirty_ once per appended
  // entry and once more. A source of three entries would otherwise leave dirty_ at 4.
  source.CopyNodesTo(this, 0, nullptr);
  // A fresh container starts with clean counters.
  dirty_ = 0;
  cleanMark_ = 0;
}

// The caller must hold the lock. Each deleted node raises the counter, so flushing three entries
// adds three.
void BaseContainer::FlushAllLocked()
{
  ContainerNode* node = first_;
  while (node) {
    ContainerNode* next = node->next;
    delete node;
    ++dirty_;
    node = next;
  }
  first_ = nullptr;
  last_ = nullptr;
}

void BaseContainer::FlushAll()
{
  ContainerLock lock(this);
  FlushAllLocked();
}

// The caller must hold the lock. last_ gives a constant-time append, and on an empty list both
// first_ and last_ point at the new node.
void BaseContainer::Append(ContainerNode* node)
{
  node->next = nullptr;
  if (last_)
    last_->next = node;
  else
    first_ = node;
  last_ = node;
  ++dirty_;
}

// The caller must hold the lock. The first match wins, so a later duplicate id added through
// InsData is reachable only by position.
ContainerNode* BaseContainer::FindNode(int32 id) const
{
  id = StoredId(id);
  for (ContainerNode* node = first_; node; node = node->next)
    if (node->id == id) return node;
  return nullptr;
}

// Steps position times from the head. A position at or past the count yields null.
ContainerNode* BaseContainer::NodeAt(int32 position) const
{
  if (position < 0) return nullptr;
  ContainerNode* node = first_;
  for (; node && position > 0; --position) node = node->next;
  return node;
}

// previous is null when node is the head. last_ falls back to previous when the tail goes, so
// Append keeps linking onto the real end.
void BaseContainer::Unlink(ContainerNode* previous, ContainerNode* node)
{
  if (previous)
    previous->next = node->next;
  else
    first_ = node->next;
  if (last_ == node) last_ = previous;
  delete node;
  ++dirty_;
}

bool BaseContainer::InsData(int32 id, const ContainerData& value)
{
  // The node is built outside the lock and only linked under it. No search for the id is made, so
  // duplicate ids can arise.
  ContainerNode* node = new (std::nothrow) ContainerNode;
  if (!node) return false;
  node->id = StoredId(id);
  value.CopyTo(&node->value, nullptr);
  ContainerLock lock(this);
  Append(node);
  return true;
}

BaseContainer* BaseContainer::InsContainer(int32 id, const BaseContainer& container)
{
  ContainerNode* node = new (std::nothrow) ContainerNode;
  if (!node) return nullptr;
  node->id = StoredId(id);
  node->value = ContainerData(container);
  // The node is dropped and null returned when the ContainerData built from the container does not
  // hold a container.
  BaseContainer* stored = node->value.GetType() == DA_CONTAINER ? node->value.GetContainer() : nullptr;
  if (!stored) {
    delete node;
    return nullptr;
  }
  ContainerLock lock(this);
  Append(node);
  // The pointer addresses the copy inside the new entry, not the argument.
  return stored;
}

bool BaseContainer::SetData(int32 id, const ContainerData& value)
{
  // The lock covers the whole search and replace. A missing id is appended just as InsData would
  // append it.
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  if (!node) {
    node = new (std::nothrow) ContainerNode;
    if (!node) return false;
    node->id = StoredId(id);
    value.CopyTo(&node->value, nullptr);
    Append(node);
    return true;
  }
  ContainerData& entry = node->value;
  int32 entryType = entry.GetType();
  int32 valueType = value.GetType();
  // A change of type always counts as a change.
  if (entryType != valueType) {
    ++dirty_;
    // A real entry stays a real and a long entry a long: settings keep their kind.
    if (entryType == DA_REAL && valueType == DA_LONG)
      entry.InitReal(Real(value.GetLong()));
    else if (entryType == DA_LONG && valueType == DA_REAL)
      entry.InitLong(value.GetLong());
    else
      value.CopyTo(&entry, nullptr);
    return true;
  }
  // With the same type, the counter moves only when ChangesEntry sees a difference, but the value
  // is copied either way. A real that differs only in its lowest bits is stored without marking
  // the container changed.
  if (ChangesEntry(entry, value)) ++dirty_;
  value.CopyTo(&entry, nullptr);
  return true;
}

const ContainerData* BaseContainer::GetData(int32 id) const
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  // A missing id yields the shared empty value, never null.
  return node ? &node->value : &EmptyValue();
}

ContainerData* BaseContainer::GetDataPointer(int32 id)
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  return node ? &node->value : nullptr;
}

int32 BaseContainer::FindIndex(int32 id) const
{
  ContainerLock lock(this);
  id = StoredId(id);
  // Positions count from 0 in insertion order, and the id is normalised as stored ids are.
  int32 position = 0;
  for (ContainerNode* node = first_; node; node = node->next, ++position)
    if (node->id == id) return position;
  return -1;
}

int32 BaseContainer::GetIndexId(int32 position) const
{
  ContainerLock lock(this);
  ContainerNode* node = NodeAt(position);
  return node ? node->id : -1;
}

ContainerData* BaseContainer::GetIndexData(int32 position)
{
  ContainerLock lock(this);
  ContainerNode* node = NodeAt(position);
  return node ? &node->value : nullptr;
}

int32 BaseContainer::GetCount() const
{
  ContainerLock lock(this);
  int32 count = 0;
  // No count is stored; the whole list is walked.
  for (ContainerNode* node = first_; node; node = node->next) ++count;
  return count;
}

// Only the first entry with the id is removed, and any later duplicates stay.
bool BaseContainer::RemoveData(int32 id)
{
  ContainerLock lock(this);
  id = StoredId(id);
  ContainerNode* previous = nullptr;
  for (ContainerNode* node = first_; node; previous = node, node = node->next) {
    if (node->id == id) {
      Unlink(previous, node);
      return true;
    }
  }
  return false;
}

bool BaseContainer::RemoveIndex(int32 position)
{
  ContainerLock lock(this);
  if (position < 0) return false;
  ContainerNode* previous = nullptr;
  ContainerNode* node = first_;
  // previous trails node so Unlink can relink the list. A position at or past the count returns
  // false.
  for (; node && position > 0; --position) {
    previous = node;
    node = node->next;
  }
  if (!node) return false;
  Unlink(previous, node);
  return true;
}

void BaseContainer::CopyNodesTo(BaseContainer* destination, int32 flags, AliasTable* table) const
{
  (void)flags;
  // Copying into itself does nothing. Without this check, the flush below would delete the very
  // entries being copied.
  if (!destination || destination == this) return;
  // Both locks are held for the whole copy, so neither list changes midway.
  ContainerLock source(this);
  ContainerLock target(destination);
  destination->id_ = id_;
  destination->FlushAllLocked();
  for (ContainerNode* node = first_; node; node = node->next) {
    ContainerNode* copy = new (std::nothrow) ContainerNode;
    if (!copy) continue; // an entry whose node cannot be allocated is skipped
    copy->id = node->id;
    node->value.CopyTo(&copy->value, table);
    destination->Append(copy);
  }
  // This extra step means even copying an empty container onto an empty one counts as a change.
  ++destination->dirty_;
}

BaseContainer* BaseContainer::GetClone(int32 flags, AliasTable* table) const
{
  // The clone starts empty with id -1, and CopyNodesTo then gives it this container's id.
  BaseContainer* clone = new (std::nothrow) BaseContainer;
  if (!clone) return nullptr;
  CopyNodesTo(clone, flags, table);
  return clone;
}

void BaseContainer::MergeFrom(const BaseContainer& other)
{
  // The browser locks the other container for one step at a time, and SetData then locks this one.
  // The two locks are never held together.
  if (&other == this) return;
  ContainerBrowser browser(&other);
  int32 id;
  ContainerData* value;
  while (browser.GetNext(&id, &value)) SetData(id, *value);
}

bool BaseContainer::IsEqual(const BaseContainer& a, const BaseContainer& b)
{
  if (&a == &b) return true;
  // Locked in address order, so that two threads comparing the same pair never wait for each other.
  const BaseContainer* low = &a < &b ? &a : &b;
  const BaseContainer* high = &a < &b ? &b : &a;
  ContainerLock first(low);
  ContainerLock second(high);
  // Ids are checked first. Entries must match position by position, so the same entries in another
  // order compare unequal.
  if (a.id_ != b.id_) return false;
  const ContainerNode* x = a.first_;
  const ContainerNode* y = b.first_;
  for (; x && y; x = x->next, y = y->next) {
    if (x->id != y->id || x->value.GetType() != y->value.GetType() || !x->value.IsEqual(y->value))
      return false;
  }
  // Both lists must end together, so a longer list is unequal.
  return x == nullptr && y == nullptr;
}

uint16 BaseContainer::GetDirty() const
{
  ContainerLock lock(this);
  // The counter is a uint16 and wraps to 0 after 65535.
  return dirty_;
}

void BaseContainer::SetDirty()
{
  ContainerLock lock(this);
  ++dirty_;
}

void BaseContainer::ClearDirty()
{
  ContainerLock lock(this);
  // The current count is recorded rather than reset. IsDirty is then true whenever the count has
  // moved since.
  cleanMark_ = dirty_;
}

bool BaseContainer::IsDirty() const
{
  ContainerLock lock(this);
  return cleanMark_ != dirty_;
}

// Typed access.

int32 BaseContainer::GetInt(int32 id, int32 preset) const
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  // A missing id returns preset. GetBool builds on this with a preset of 0 or 1.
  return node ? node->value.GetLong() : preset;
}

Real BaseContainer::GetFloat(int32 id, Real preset) const
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  return node ? node->value.GetReal() : preset;
}

Vector BaseContainer::GetVector(int32 id) const { return GetVector(id, Vector(0.0f, 0.0f, 0.0f)); }

Vector BaseContainer::GetVector(int32 id, const Vector& preset) const
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  return node ? node->value.GetVector() : preset;
}

Matrix BaseContainer::GetMatrix(int32 id) const
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  return node ? node->value.GetMatrix() : Matrix();
}

String BaseContainer::GetString(int32 id) const { return GetString(id, String()); }

String BaseContainer::GetString(int32 id, const String& preset) const
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  return node ? node->value.GetString() : preset;
}

Filename BaseContainer::GetFilename(int32 id) const
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  return node ? node->value.GetFilename() : Filename();
}

BaseTime BaseContainer::GetTime(int32 id) const { return GetTime(id, BaseTime()); }

BaseTime BaseContainer::GetTime(int32 id, const BaseTime& preset) const
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  return node ? node->value.GetTime() : preset;
}

Marker BaseContainer::GetMarker(int32 id) const
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  return node ? node->value.GetMarker() : Marker::Unset();
}

void BaseContainer::GetContainer(int32 id, BaseContainer* out) const
{
  // Copying into this container itself is ignored, because the copy would first flush this
  // container and delete the entry it reads from.
  if (!out || out == this) return;
  BaseContainer* stored = nullptr;
  {
    ContainerLock lock(this);
    ContainerNode* node = FindNode(id);
    if (node && node->value.GetType() == DA_CONTAINER) stored = node->value.GetContainer();
  }
  // The lock on this container is released before the copy. CopyNodesTo then locks the stored
  // container and out.
  if (stored)
    stored->CopyNodesTo(out, 0, nullptr);
  else {
    // A missing id or an entry that is not a container leaves out empty with id -1, the same as a
    // default container.
    out->FlushAll();
    out->SetId(-1);
  }
}

BaseContainer* BaseContainer::GetContainerPointer(int32 id)
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  return node && node->value.GetType() == DA_CONTAINER ? node->value.GetContainer() : nullptr;
}

void* BaseContainer::GetCustomData(int32 id, int32 type)
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  // The stored value receives the requested type and decides which pointer, if any, to return.
  return node ? node->value.GetCustomDataPtr(type) : nullptr;
}

BaseList2D* BaseContainer::GetLink(int32 id, const BaseDocument* document, int32 type) const
{
  ContainerLock lock(this);
  ContainerNode* node = FindNode(id);
  return node ? node->value.GetLink(document, type) : nullptr;
}

bool BaseContainer::SetInt(int32 id, int32 value) { return SetData(id, ContainerData(value)); }

bool BaseContainer::SetFloat(int32 id, Real value) { return SetData(id, ContainerData(value)); }

bool BaseContainer::SetVector(int32 id, const Vector& value) { return SetData(id, ContainerData(value)); }

bool BaseContainer::SetMatrix(int32 id, const Matrix& value) { return SetData(id, ContainerData(value)); }

bool BaseContainer::SetString(int32 id, const String& value) { return SetData(id, ContainerData(value)); }

bool BaseContainer::SetFilename(int32 id, const Filename& value) { return SetData(id, ContainerData(value)); }

bool BaseContainer::SetTime(int32 id, const BaseTime& value) { return SetData(id, ContainerData(value)); }

bool BaseContainer::SetMarker(int32 id, const Marker& value) { return SetData(id, ContainerData(value)); }

bool BaseContainer::SetContainer(int32 id, const BaseContainer& value)
{
  // A container set into itself is first copied into a separate container, taken before SetData
  // changes this one.
  if (&value == this) {
    BaseContainer copy(value);
    return SetData(id, ContainerData(copy));
  }
  return SetData(id, ContainerData(value));
}

// ContainerBrowser

ContainerBrowser::ContainerBrowser(const BaseContainer* container)
    : container_(const_cast<BaseContainer*>(container))
{
  Reset();
}

void ContainerBrowser::Reset()
{
  if (!container_) {
    current_ = nullptr;
    return;
  }
  ContainerLock lock(container_);
  // Rewinding reads first_ under the container's lock.
  current_ = container_->first_;
}

bool ContainerBrowser::GetNext(int32* id, ContainerData** value)
{
  if (!container_) return false;
  ContainerLock lock(container_);
  // Reading the id and value and advancing current_ all happen within one locking of the
  // container.
  if (!current_) return false;
  if (id) *id = current_->id;
  if (value) *value = &current_->value;
  current_ = current_->next;
  return true;
}
