// BaseContainer: an ordered list of (id, ContainerData) entries with an id of its own, a change
// counter and a lock. Settings, element parameters, preferences, messages and script data are carried
// in it. Entries stay in the order of insertion and are found by a linear search; every operation holds
// the container's own spin lock, so one container may be shared between threads.
#pragma once

#include "foundation/container_data.h"

// One entry. Ids below 0 are stored as -1.
struct ContainerNode
{
  int32 id = 0;
  ContainerData value;
  ContainerNode* next = nullptr;
};

class BaseContainer
{
public:
  BaseContainer() = default; // id -1, empty
  explicit BaseContainer(int32 id) : id_(id) {}
  BaseContainer(const BaseContainer& source); // the source's id and a copy of each entry
  BaseContainer& operator=(const BaseContainer& source)
  {
    if (&source != this) CopyFrom(source);
    return *this;
  }
  ~BaseContainer() { FlushAll(); }

  // Deletes every entry; the change counter grows by one per entry.
  void FlushAll();

  int32 GetId() const { return id_; }
  void SetId(int32 id) { id_ = id; }

  // Appends a copy of the value without looking for the id; false when memory runs out.
  bool InsData(int32 id, const ContainerData& value);
  // Appends a deep copy and answers the stored container; null when memory runs out.
  BaseContainer* InsContainer(int32 id, const BaseContainer& container);
  // Replaces the first entry of the id (a long set on a real entry stays a real, a real set on a long
  // entry is truncated), or appends one. The counter grows only when the value really changes.
  bool SetData(int32 id, const ContainerData& value);
  // The first entry with the id, or the shared empty value: never null.
  const ContainerData* GetData(int32 id) const;
  // The stored value itself, null when missing.
  ContainerData* GetDataPointer(int32 id);

  int32 FindIndex(int32 id) const;             // -1 when missing
  int32 GetIndexId(int32 position) const;      // -1 when out of range
  ContainerData* GetIndexData(int32 position); // null when out of range
  int32 GetCount() const;
  bool RemoveData(int32 id);
  bool RemoveIndex(int32 position);

  // Replaces the destination's id and entries by copies of this container's, links redirected
  // through the alias table. The flags are not used.
  void CopyNodesTo(BaseContainer* destination, int32 flags, AliasTable* table) const;
  void CopyFrom(const BaseContainer& source) { source.CopyNodesTo(this, 0, nullptr); }
  // A new container with the same id and copies of all entries; null when memory runs out.
  BaseContainer* GetClone(int32 flags, AliasTable* table) const;
  // Every entry of the other container set into this one (same ids replaced, new ones appended).
  void MergeFrom(const BaseContainer& other);

  // Same id and, in order, the same entries with equal ids, types and values.
  static bool IsEqual(const BaseContainer& a, const BaseContainer& b);
  bool IsEqual(const BaseContainer& other) const { return IsEqual(*this, other); }
  bool IsDifferent(const BaseContainer& other) const { return !IsEqual(*this, other); }

  uint16 GetDirty() const;
  void SetDirty();
  void ClearDirty();
  bool IsDirty() const;

  // Typed access by id. A missing id gives the default; an entry of an unrelated type gives that
  // type's empty value, not the default.
  int32 GetInt(int32 id, int32 preset = 0) const;
  bool GetBool(int32 id, bool preset = false) const { return GetInt(id, preset ? 1 : 0) != 0; }
  Real GetFloat(int32 id, Real preset = 0.0f) const;
  Vector GetVector(int32 id) const;
  Vector GetVector(int32 id, const Vector& preset) const;
  Matrix GetMatrix(int32 id) const;
  String GetString(int32 id) const;
  String GetString(int32 id, const String& preset) const;
  Filename GetFilename(int32 id) const;
  BaseTime GetTime(int32 id) const;
  BaseTime GetTime(int32 id, const BaseTime& preset) const;
  Marker GetMarker(int32 id) const;
  // Copies the sub-container into out, or makes out an empty container when missing.
  void GetContainer(int32 id, BaseContainer* out) const;
  BaseContainer* GetContainerPointer(int32 id);
  void* GetCustomData(int32 id, int32 type);
  BaseList2D* GetLink(int32 id, const BaseDocument* document, int32 type = 0) const;

  bool SetInt(int32 id, int32 value);
  bool SetBool(int32 id, bool value) { return SetInt(id, value ? 1 : 0); }
  bool SetFloat(int32 id, Real value);
  bool SetVector(int32 id, const Vector& value);
  bool SetMatrix(int32 id, const Matrix& value);
  bool SetString(int32 id, const String& value);
  bool SetFilename(int32 id, const Filename& value);
  bool SetTime(int32 id, const BaseTime& value);
  bool SetMarker(int32 id, const Marker& value);
  bool SetContainer(int32 id, const BaseContainer& value);

private:
  friend class ContainerBrowser;
  friend class ContainerLock;

  ContainerNode* FindNode(int32 id) const;
  ContainerNode* NodeAt(int32 position) const;
  void Unlink(ContainerNode* previous, ContainerNode* node);
  void FlushAllLocked();
  void Append(ContainerNode* node);

  ContainerNode* first_ = nullptr;
  ContainerNode* last_ = nullptr;
  int32 id_ = -1;
  uint16 dirty_ = 0;
  uint16 cleanMark_ = 0;
  mutable int32 lock_ = 0; // spin-lock word: 0 free, 1 taken
};

// Walks a container's entries in order. Each step takes the container's lock; an entry removed between
// two steps must not be the current one.
class ContainerBrowser
{
public:
  explicit ContainerBrowser(const BaseContainer* container);
  // Delivers the current entry's id and value (either pointer may be null) and advances; false at the
  // end or without a container.
  bool GetNext(int32* id, ContainerData** value);
  void Reset();

private:
  ContainerNode* current_ = nullptr;
  BaseContainer* container_ = nullptr;
};
