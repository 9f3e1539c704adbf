// Resource sets: a CResource holds the CResourceObjects of one kind (commands, menus, icon pools,
// dialogs, description texts), each with a name, a numeric id and a container of data, and finds them
// by id, by name or by position. The id and name indexes are arrays of pointers into the entries,
// sorted only when a lookup needs them after a change, so a reader that appends thousands of objects
// pays for one sort. Sets have no lock: they are used on the application thread only.
#pragma once

#include "foundation/base_container.h"
#include "foundation/ge_sort_search.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

// Object states.
enum : int32
{
  CRESOURCE_STATE_UNCHANGED = 0,
  CRESOURCE_STATE_CHANGED = 1,
  CRESOURCE_STATE_DELETE = 2, // a user menu file that the next save removes
};

class CResourceObject
{
public:
  CResourceObject() = default;
  virtual ~CResourceObject() = default;
  CResourceObject(const CResourceObject&) = delete;
  CResourceObject& operator=(const CResourceObject&) = delete;

  virtual void SetChanged() { state_ = CRESOURCE_STATE_CHANGED; }
  // A new object with this one's content; null when memory runs out.
  virtual CResourceObject* Clone() const;
  // Name, id, group, a full copy of the data and the state; the script value is not copied.
  virtual void CopyTo(CResourceObject* destination) const;

  const String& GetName() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  int32 GetId() const { return id_; }
  void SetId(int32 id) { id_ = id; }
  int32 GetGroup() const { return group_; }
  void SetGroup(int32 group) { group_ = group; }
  BaseContainer* GetData() { return &data_; }
  const BaseContainer* GetData() const { return &data_; }
  int32 GetState() const { return state_; }
  void SetState(int32 state) { state_ = state; }
  // The script value that wraps this object and the engine that holds it as a root; the script
  // bindings set them.
  void* GetScriptValue() const { return script_value_; }
  void SetScriptValue(void* value, void* engine)
  {
    script_value_ = value;
    engine_ = engine;
  }

private:
  String name_;
  int32 id_ = 0;
  int32 group_ = 0;
  BaseContainer data_;
  void* script_value_ = nullptr;
  void* engine_ = nullptr;
  int32 state_ = CRESOURCE_STATE_UNCHANGED;
};

// A lazily sorted array of pointers to entry slots, ordered by its comparison.
class CResourceIndex : public SortSearch
{
public:
  ~CResourceIndex() override { Free(); }
  void Free();
  void Invalidate() { valid_ = false; }
  // Rebuilds the index over the entries when it is not valid; false when memory runs out.
  bool Build(CResourceObject** entries, int32 count);
  // The first object equal to key under the comparison, or null.
  CResourceObject* Find(const CResourceObject& key, int32 count);
  // The object at position i of the sorted order (the index must be built).
  CResourceObject* At(int32 i) const { return *pointers_[i]; }

protected:
  // Sorts the elements (pointers at entry slots) by Compare.
  virtual void SortPointers(CResourceObject*** pointers, int32 count);

private:
  CResourceObject*** pointers_ = nullptr; // each points at an entry slot
  bool valid_ = false;
};

class CResourceIdIndex : public CResourceIndex
{
public:
  int32 Compare(const void* a, const void* b) override;

protected:
  // The same sort on the ids taken out once: the objects lie all over the heap, and a set of thousands
  // would otherwise visit them on every comparison.
  void SortPointers(CResourceObject*** pointers, int32 count) override;
};

class CResourceNameIndex : public CResourceIndex
{
public:
  int32 Compare(const void* a, const void* b) override;
};

class CResource
{
public:
  // type: what GetType answers (0 for dialog string sets, 'rmnu' for menus and icon pools...).
  explicit CResource(int32 type = 0) : type_(type) {}
  virtual ~CResource() { Flush(); }
  CResource(const CResource&) = delete;
  CResource& operator=(const CResource&) = delete;

  // Deletes every object and frees the entries and the indexes.
  virtual void Flush();
  virtual CResourceObject* FindByName(const String& name);
  virtual CResourceObject* FindById(int32 id);
  // The object at that position of the set order, null outside 0..count-1.
  virtual CResourceObject* GetByIndex(int32 index);
  virtual CResourceObject* GetSorted(int32 reserved, int32 index, int32 filter);
  virtual int32 GetFilteredCount(int32 filter)
  {
    (void)filter;
    return count_;
  }
  virtual int32 GetType() const { return type_; }
  virtual int32 Reload() { return 1; }
  virtual int32 ExtEdit(int32 id, int32 flag)
  {
    (void)id;
    (void)flag;
    return 1;
  }
  // Every index must be rebuilt before its next use.
  virtual void Changed();

  // Appends an object, which the set then owns; on false the caller still owns it.
  bool AddObject(CResourceObject* object);
  // Replaces the data of the object with that id by a copy of container and marks it changed; false
  // when the set holds no such id.
  bool SetResourceObj(int32 id, const BaseContainer& container);
  int32 GetCount() const { return count_; }

protected:
  // Takes the object at position out of the set without deleting it.
  CResourceObject* Detach(int32 position);
  CResourceObject** entries_ = nullptr;
  int32 count_ = 0;

private:
  int32 capacity_ = 0;
  int32 type_ = 0;
  CResourceIdIndex id_index_;
  CResourceNameIndex name_index_;
};

// The slots of a new set; a full set doubles its slots.
constexpr int32 CRESOURCE_GROW = 200;
