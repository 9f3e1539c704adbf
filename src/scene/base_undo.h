// BaseUndo: the record of a document's changes. Callers bracket a user action with StartUndo and EndUndo
// and call AddUndo before they change, create or delete an element; DoUndo and DoRedo walk back and
// forth through the groups. Entries find their elements again by marker, so an entry survives the
// deletion and re-creation of its element.
#pragma once

#include <memory>

#include "foundation/ge_list_head.h"
#include "foundation/ge_vector.h"
#include "foundation/marker.h"

class BaseDocument;
class BaseList2D;
class MarkerIndex;

// The multi-selection axis transform kept in a group's start marker.
struct UndoAxisState
{
  Vector position;
  Vector scale;
  Vector rotation;
};

class UndoEntry : public ListNode
{
public:
  ~UndoEntry() override;
  int32 GetType() const override { return 110900; }

  int32 type = 0;
  BaseList2D* element = nullptr; // owned: a copy of the element or an auxiliary element
  std::unique_ptr<UndoAxisState> axis;
  Marker marker = Marker::Unset();
  Marker predecessor = Marker::Unset();
  Marker parent = Marker::Unset();
};

class BaseUndo
{
public:
  explicit BaseUndo(BaseDocument* document);
  ~BaseUndo();
  BaseUndo(const BaseUndo&) = delete;
  BaseUndo& operator=(const BaseUndo&) = delete;

  bool AddUndo(int32 type, BaseList2D* element);
  bool StartUndo();
  bool EndUndo();
  bool DoUndo();
  bool DoRedo();
  bool CanUndo() const;
  bool CanRedo() const;
  bool HasNonSelectionGroup() const;
  void DoUndoPastSelection();
  void Flush();
  void ClearRedo();
  void DropUnclosed();
  void MarkHistoryLost() { historyLost_ = true; }
  bool IsHistoryLost() const { return historyLost_; }
  UndoEntry* GetLastEntry() const { return static_cast<UndoEntry*>(undo_.GetLast()); }
  BaseList2D* GetLastElement() const;
  void PurgeElement(BaseList2D* element);
  // The element with the marker among the document and everything it reaches through its lists.
  BaseList2D* FindByMarker(const Marker& marker) const;

  const GeListHead& GetUndoList() const { return undo_; }
  const GeListHead& GetRedoList() const { return redo_; }

private:
  // With adopt, a change or delete entry stores no clone: the step that removes the element from the
  // scene hands the element itself to it (see Apply).
  UndoEntry* CreateEntry(int32 type, BaseList2D* element, bool intoRedo, bool adopt = false);
  UndoEntry* MakeEntry(int32 type, BaseList2D* element, bool adopt);
  void Prune();
  // Whether applying the entry will take its current element out of the scene whole, so that the
  // inverse entry can keep that element instead of a clone of it.
  bool RemovesCurrent(const UndoEntry* entry, const BaseList2D* current) const;
  // The adopter, when given, receives the current element that the entry removes.
  bool Apply(UndoEntry* entry, UndoEntry* adopter);
  // The element leaves the scene: into the adopter (as the clone it would have stored), or deleted.
  void Discard(BaseList2D* current, UndoEntry* adopter);
  bool InsertAtPlace(BaseList2D* element, UndoEntry* entry);
  // One step in the direction: entries of the source list applied, their inverses recorded on the other.
  bool Step(bool undo);

  BaseDocument* document_;
  MarkerIndex* index_ = nullptr; // set during a step
  bool historyLost_ = false;
  GeListHead undo_;
  GeListHead redo_;
};
