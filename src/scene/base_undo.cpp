// The undo buffer: entries recorded per change, grouped by start and end markers, pruned by the undo
// depth, and applied in both directions with their inverses recorded on the other list.
#include "scene/base_undo.h"

#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/world.h"
#include "foundation/ge_event_queue.h"
#include "foundation/ge_registry.h"
#include "geometry/point_object.h"
#include "material/base_material.h"
#include "objects/null_object.h"
#include "scene/atom_array.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/document_hooks.h"
#include "scene/node_alloc.h"
#include "scene/render_data.h"
#include "timeline/timeline_row.h"

namespace {

constexpr int32 NODE_TYPE_SHADER = 5707;
constexpr int32 NODE_TYPE_GRAPH_NODE = 1001101;
constexpr int32 NODE_TYPE_GRAPH_OWNER = 1001102;
constexpr int32 CLONE_CHANGE = 1;
constexpr int32 CLONE_CHANGE_NOCHILDREN = 5;
constexpr int32 CLONE_CHANGE_SMALL = 389;
constexpr int32 COPY_CHANGE_SMALL = 896;
// Undo depth used when there is no world, or when the preference has no value; Prune raises any
// depth below 1 to 1.
constexpr int32 DEFAULT_UNDO_DEPTH = 10;
constexpr int32 REDRAW_UNDO = 2;
// Starting bounds for the min/max search in EndUndo: low starts very high and high starts very
// low, so the first active object sets both.
constexpr Real AXIS_BOUND = 9.0e18f;

// Folds older type codes into the current ones: 1 and 4 to 9 become UNDO_CHANGE, 2 becomes
// no-children and 3 becomes small, 34 becomes selection, 10 to 15 become new and 17 to 22 become
// delete; any other code, 16 for one, passes through unchanged.
int32 MapLegacyType(int32 type)
{
  switch (type) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: return UNDO_CHANGE;
    case 2: return UNDO_CHANGE_NOCHILDS;
    case 3: return UNDO_CHANGE_SMALL;
    case 34: return UNDO_CHANGE_SELECTION;
    default: break;
  }
  if (type >= 10 && type <= 15) return UNDO_NEW;
  if (type >= 17 && type <= 22) return UNDO_DELETE;
  return type;
}

// Gives the type whose entry undoes an entry of this type. Create and delete, activate and
// deactivate, and the two group markers swap, so a group replayed newest-first onto the other list
// still opens with a start; every other type maps to itself.
int32 InverseType(int32 type)
{
  switch (type) {
    case UNDO_NEW: return UNDO_DELETE;
    case UNDO_DELETE: return UNDO_NEW;
    case UNDO_ACTIVATE: return UNDO_DEACTIVATE;
    case UNDO_DEACTIVATE: return UNDO_ACTIVATE;
    case UNDO_TLACTIVATE: return UNDO_TLDEACTIVATE;
    case UNDO_TLDEACTIVATE: return UNDO_TLACTIVATE;
    case UNDO_GROUP_START: return UNDO_GROUP_END;
    case UNDO_GROUP_END: return UNDO_GROUP_START;
    default: return type;
  }
}

bool IsMarkerType(int32 type) { return type == UNDO_GROUP_START || type == UNDO_GROUP_END; }
// Only these three types make a group count towards the undo depth in Prune; selection, small and
// axis entries don't.
bool IsChangeType(int32 type) { return type == UNDO_CHANGE || type == UNDO_NEW || type == UNDO_DELETE; }

// Puts the epoch in the high 32 bits and the serial in the low 32; for example, epoch 3 and serial
// 7 give 0x0000000300000007. MarkerKeySet treats key 0 as an empty slot.
uint64_t KeyOf(const Marker& marker)
{
  return (uint64_t(uint32_t(marker.GetEpoch())) << 32) | uint32_t(marker.GetSerial());
}

// Holds only for nodes taken from the undo and redo lists, whose nodes are all UndoEntry.
UndoEntry* Entry(ListNode* node) { return static_cast<UndoEntry*>(node); }

// The sub-lists that hang in a node. The node fills the records it reports, so the table is left
// uninitialised: a walk over a whole scene asks every element for it.
struct SubLists
{
  explicit SubLists(ListNode* node)
  {
    // The reported count is clamped into 0..SUBLIST_CAPACITY, so a negative or oversized answer
    // never reads past the table.
    const int32 n = node->GetSubLists(records, SUBLIST_CAPACITY);
    count = n < 0 ? 0 : n > SUBLIST_CAPACITY ? SUBLIST_CAPACITY : n;
  }
  union
  {
    SubListRecord records[SUBLIST_CAPACITY];
  };
  int32 count;
};

// Every element reachable from a node: itself, its children and the elements of its lists; the walk
// ends when the visit answers true.
template <typename Visit>
bool WalkOne(ListNode* node, Visit& visit);

// Walks the node and each following sibling, each with its whole subtree, and stops as soon as any
// visit answers true.
template <typename Visit>
bool Walk(ListNode* node, Visit& visit)
{
  for (; node != nullptr; node = node->GetNext())
    if (WalkOne(node, visit)) return true;
  return false;
}

template <typename Visit>
bool WalkOne(ListNode* node, Visit& visit)
{
  // Order matters in a search: the node itself first, then each non-empty sub-list from its first
  // entry, then the children, so the first match in that order wins.
  if (node == nullptr) return false;
  if (BaseList2D* element = node->AsNamed())
    if (visit(element)) return true;
  const SubLists lists(node);
  for (int32 i = 0; i < lists.count; ++i)
    if (lists.records[i].head != nullptr && Walk(lists.records[i].head->GetFirst(), visit)) return true;
  return Walk(node->GetDown(), visit);
}

// The list of the owner whose elements are of the family; null when it has none.
GeListHead* SubListOf(ListNode* owner, int32 family)
{
  // Picks the first sub-list whose record type equals the family; a node with no such list yields
  // null.
  const SubLists lists(owner);
  for (int32 i = 0; i < lists.count; ++i)
    if (lists.records[i].type == family) return lists.records[i].head;
  return nullptr;
}

// A set of marker keys with open addressing: a walk over a whole scene asks it once per element.
class MarkerKeySet
{
public:
  // Key 0 marks an empty slot, so it is never stored. The first insert allocates 64 slots, and the
  // table doubles when a key would fill more than half of it: 32 keys fit in 64 slots, and the
  // 33rd triggers growth. That guarantees an empty slot ends every probe.
  void Insert(uint64_t key)
  {
    if (key == 0) return;
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    if (Place(slots_, key)) ++count_;
  }
  bool Contains(uint64_t key) const
  {
    // Probes linearly from the hashed slot until it finds the key or reaches an empty slot, which
    // the half-full limit guarantees exists.
    if (slots_.empty() || key == 0) return false;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  }
  size_t Size() const { return count_; }

private:
  // The table size is always a power of two, 64 and then doublings, so masking this mixed value
  // picks a slot.
  static size_t Hash(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 17); }
  // Returns false for a key already present, so Insert doesn't count a duplicate twice.
  static bool Place(std::vector<uint64_t>& slots, uint64_t key)
  {
    const size_t mask = slots.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      if (slots[i] == key) return false;
      if (slots[i] == 0) {
        slots[i] = key;
        return true;
      }
    }
  }
  // Every key is placed again rather than copied across, because a key's slot depends on the mask,
  // which changes with the size.
  void Grow()
  {
    std::vector<uint64_t> bigger(slots_.empty() ? 64 : slots_.size() * 2, 0);
    for (uint64_t key : slots_)
      if (key != 0) Place(bigger, key);
    slots_.swap(bigger);
  }
  // A slot holding 0 is empty.
  std::vector<uint64_t> slots_;
  size_t count_ = 0;
};

} // namespace

// Markers to elements for the length of one undo or redo step, kept in step with the elements that the
// step deletes and inserts, so that a step over many entries walks the scene once.
class MarkerIndex
{
public:
  // Only the markers that the entries of the step name are kept.
  MarkerIndex(ListNode* root, MarkerKeySet wanted) : wanted_(std::move(wanted))
  {
    // The walk stops once every wanted key has an element. If some wanted marker names nothing in
    // the scene, the walk covers the whole scene.
    map_.reserve(wanted_.Size());
    // The walk ends when every wanted marker has its element.
    auto add = [this](BaseList2D* element) {
      if (wanted_.Contains(KeyOf(element->GetMarker()))) Add(element);
      return map_.size() == wanted_.Size();
    };
    WalkOne(root, add);
  }
  // An unset marker never matches, so unset parent or predecessor markers come back as null.
  BaseList2D* Find(const Marker& marker) const
  {
    if (!marker.IsSet()) return nullptr;
    auto found = map_.find(KeyOf(marker));
    return found != map_.end() ? found->second : nullptr;
  }
  // Adds every element of the subtree, not only wanted ones, so elements the step inserts can be
  // found by later entries of the same step.
  void AddTree(ListNode* node)
  {
    auto add = [this](BaseList2D* element) {
      Add(element);
      return false;
    };
    WalkOne(node, add);
  }
  // A key is erased only while it still maps to this element, so another element holding the same
  // marker keeps its mapping.
  void RemoveTree(ListNode* node)
  {
    auto remove = [this](BaseList2D* element) {
      auto found = map_.find(KeyOf(element->GetMarker()));
      if (found != map_.end() && found->second == element) map_.erase(found);
      return false;
    };
    WalkOne(node, remove);
  }

private:
  void Add(BaseList2D* element)
  {
    const Marker marker = element->GetMarker();
    // emplace leaves an existing key alone, so a later element with the same marker never replaces
    // the first.
    if (marker.IsSet()) map_.emplace(KeyOf(marker), element); // the first one found wins
  }
  MarkerKeySet wanted_;
  std::unordered_map<uint64_t, BaseList2D*> map_;
};

// The entry owns its element, so deleting an entry deletes any clone or holder it still keeps.
UndoEntry::~UndoEntry() { delete element; }

BaseUndo::BaseUndo(BaseDocument* document) : document_(document) {}

BaseUndo::~BaseUndo()
{
  // Both lists are flushed, so their entries go with the buffer.
  undo_.FlushAll();
  redo_.FlushAll();
}

BaseList2D* BaseUndo::FindByMarker(const Marker& marker) const
{
  // During a step the index answers from its map. Outside a step, each call walks the document
  // until the first element with an equal marker, which can cost a full scene walk.
  if (index_ != nullptr) return index_->Find(marker);
  if (!marker.IsSet() || document_ == nullptr) return nullptr;
  BaseList2D* result = nullptr;
  auto find = [&](BaseList2D* element) {
    if (!element->GetMarker().IsEQ(marker)) return false;
    result = element;
    return true;
  };
  WalkOne(document_, find);
  return result;
}

BaseList2D* BaseUndo::GetLastElement() const
{
  UndoEntry* entry = GetLastEntry();
  return entry != nullptr ? entry->element : nullptr;
}

bool BaseUndo::AddUndo(int32 type, BaseList2D* element)
{
  if (document_ == nullptr) return false;
  // An element equal to the axis object is recorded as an axis change whatever type was asked for.
  // A timeline row stands for its linked element, and a row with no linked element returns true
  // without recording anything.
  if (element != nullptr && element == document_->GetAxisObject()) {
    type = UNDO_AXIS;
  } else if (element != nullptr && (element->GetType() == NODE_TYPE_TIMELINEROW ||
                                    element->GetType() == NODE_TYPE_TIMELINECHILDROW)) {
    element = static_cast<TimelineRow*>(element)->GetLinkedElement(document_);
    if (element == nullptr) return true;
  }
  type = MapLegacyType(type);
  // Types from UNDO_CHANGE through UNDO_DELETE need an element to clone or find again.
  if (type >= UNDO_CHANGE && type <= UNDO_DELETE && element == nullptr) return false;
  // Selections are copied between objects only; any other element is recorded as a change without
  // children instead.
  if (type == UNDO_CHANGE_SELECTION && !element->IsInstanceOf(NODE_TYPE_OBJECT)) type = UNDO_CHANGE_NOCHILDS;
  // A graph owner at the top of a list is replaced by whatever the graphOwner hook returns; a
  // missing hook or a null answer records nothing.
  if (element != nullptr && element->GetType() == NODE_TYPE_GRAPH_OWNER &&
      (element->GetUp() == nullptr || element->GetUp()->IsListHead())) {
    auto owner = GetDocumentHooks().graphOwner;
    element = owner != nullptr ? owner(element) : nullptr;
    if (element == nullptr) return false;
  }
  if (CreateEntry(type, element, false) == nullptr) return false;
  // Any new entry clears redo, since the redo history no longer follows from the current scene.
  ClearRedo();
  return true;
}

UndoEntry* BaseUndo::MakeEntry(int32 type, BaseList2D* element, bool adopt)
{
  auto* entry = new (std::nothrow) UndoEntry;
  if (entry == nullptr) return nullptr;
  // Marker entries name no element, so their marker stays unset and Step gathers nothing for them.
  if (!IsMarkerType(type)) entry->marker = element->GetMarker();
  BaseObject* axis = document_->GetAxisObject();
  bool ok = true;
  switch (type) {
    case UNDO_CHANGE:
    case UNDO_CHANGE_NOCHILDS:
    case UNDO_DELETE:
    case UNDO_CHANGE_SMALL: {
      ListNode* up = element->GetUp();
      // For a BaseList4D whose up node is a real node, the place is that node; a top-level
      // element, whose up node is a list head, gets the owner of its list instead.
      ListNode* place = element->IsInstanceOf(NODE_TYPE_BASELIST4D) && up != nullptr && !up->IsListHead()
                          ? up
                          : element->GetListOwner();
      BaseList2D* parent = place != nullptr ? place->AsNamed() : nullptr;
      const int32 flags = type == UNDO_CHANGE_NOCHILDS ? CLONE_CHANGE_NOCHILDREN
                          : type == UNDO_CHANGE_SMALL  ? CLONE_CHANGE_SMALL
                                                       : CLONE_CHANGE;
      // With adopt no clone is made, and the element stays null until Apply hands the removed
      // scene element over through Discard. Either way a place with a named parent is required, so
      // an element without one can't be recorded.
      if (!adopt)
        entry->element =
          parent != nullptr ? static_cast<BaseList2D*>(element->GetClone(flags, nullptr)) : nullptr;
      ok = parent != nullptr && (adopt || entry->element != nullptr);
      if (ok) {
        entry->parent = parent->GetMarker();
        // An element first in its list leaves the predecessor unset, which InsertAtPlace reads as
        // inserting first.
        if (BaseList2D* previous = element->GetPred() != nullptr ? element->GetPred()->AsNamed() : nullptr)
          entry->predecessor = previous->GetMarker();
      }
      break;
    }
    case UNDO_CHANGE_SELECTION: {
      // The selections are kept on a polygon object; when the registry can't create one, it is
      // allocated directly.
      BaseList2D* holder = NewElementById(NODE_TYPE_POLYGONOBJECT, REGISTRYTYPE_OBJECT);
      if (holder == nullptr) holder = static_cast<BaseList2D*>(PolygonObject::Alloc());
      entry->element = holder;
      ok = holder != nullptr &&
           CopyObjectSelections(static_cast<BaseObject*>(element), static_cast<BaseObject*>(holder));
      break;
    }
    case UNDO_AXIS: {
      // The axis transform is stored in the position, scale and rotation of a null object, which
      // Apply copies back.
      BaseList2D* holder = NewElementById(NODE_TYPE_NULLOBJECT, REGISTRYTYPE_OBJECT);
      if (holder == nullptr) holder = static_cast<BaseList2D*>(NullObject::Alloc());
      auto* null = dynamic_cast<BaseObject*>(holder);
      entry->element = holder;
      ok = null != nullptr;
      if (ok) {
        null->SetPosition(axis->GetPos());
        null->SetScale(axis->GetScale());
        null->SetRotation(axis->GetRot());
      }
      break;
    }
    case UNDO_GROUP_START:
      // A group start snapshots the axis transform, and applying the start in either direction
      // restores it.
      entry->axis.reset(new (std::nothrow) UndoAxisState{axis->GetPos(), axis->GetScale(), axis->GetRot()});
      ok = entry->axis != nullptr;
      break;
    default: break;
  }
  // Deleting the entry also deletes any clone or holder already attached to it.
  if (!ok) {
    delete entry;
    return nullptr;
  }
  entry->type = type;
  return entry;
}

UndoEntry* BaseUndo::CreateEntry(int32 type, BaseList2D* element, bool intoRedo, bool adopt)
{
  if (element == nullptr && !IsMarkerType(type)) return nullptr;
  // Only a start on the undo list prunes, and it prunes before the new start is appended, so
  // pruning never cuts into the group being opened.
  if (!intoRedo && type == UNDO_GROUP_START) Prune();
  UndoEntry* entry = MakeEntry(type, element, adopt);
  if (entry == nullptr) return nullptr;
  (intoRedo ? redo_ : undo_).InsertLast(entry);
  // Non-marker entries recorded on the undo list call SetChanged; inverse entries going into redo
  // don't.
  if (!intoRedo && !IsMarkerType(type)) document_->SetChanged(false);
  return entry;
}

void BaseUndo::Prune()
{
  World* world = GetWorld();
  // A missing preference falls back to the default of 10.
  int32 depth = world != nullptr ? world->GetPreferences().GetInt(WPREF_MAX_UNDOS, DEFAULT_UNDO_DEPTH)
                                 : DEFAULT_UNDO_DEPTH;
  if (depth < 1) depth = 1;
  for (;;) {
    // changeGroups counts groups that hold at least one change, new or delete entry, once per
    // group; starts counts every start marker.
    int32 changeGroups = 0, starts = 0;
    bool inGroup = false, counted = false;
    for (ListNode* node = undo_.GetFirst(); node != nullptr; node = node->GetNext()) {
      const int32 type = Entry(node)->type;
      if (type == UNDO_GROUP_START) {
        ++starts;
        inGroup = true;
        counted = false;
      } else if (type == UNDO_GROUP_END) {
        inGroup = false;
      } else if (inGroup && !counted && IsChangeType(type)) {
        ++changeGroups;
        counted = true;
      }
    }
    // With depth 10, pruning stops once fewer than 10 groups hold changes and fewer than 100
    // starts exist. With 10 change groups, the oldest group goes, the counts repeat, and 9 remain
    // before the new start is appended.
    if (changeGroups < depth && starts < 10 * depth) return;
    // The oldest group goes whole: its start marker and everything up to the next group's start.
    ListNode* oldest = undo_.GetFirst();
    if (oldest == nullptr) return;
    // Once history is lost, undoing everything no longer clears the document's changed state in
    // Step, Flush or DropUnclosed.
    historyLost_ = true;
    do {
      oldest->Remove();
      delete oldest;
      oldest = undo_.GetFirst();
    } while (oldest != nullptr && Entry(oldest)->type != UNDO_GROUP_START);
  }
}

bool BaseUndo::StartUndo()
{
  UndoEntry* last = GetLastEntry();
  // A start directly after a start reuses the open group; an unclosed group is closed first, so
  // groups never nest.
  if (last != nullptr && last->type == UNDO_GROUP_START) return true;
  if (last != nullptr && last->type != UNDO_GROUP_END) EndUndo();
  return CreateEntry(UNDO_GROUP_START, nullptr, false) != nullptr;
}

bool BaseUndo::EndUndo()
{
  if (undo_.GetFirst() == nullptr) return false;
  BaseObject* axis = document_->GetAxisObject();
  // When active objects changed, the axis moves to the centre of the box around the global
  // positions of the active objects. Active objects at x=0 and x=4 put it at x=2; with none active
  // it goes to the origin. Scale is reset to 1 and rotation to zero.
  if (document_->ActiveObjectsChanged()) {
    document_->ActiveObjectsChanged() = false;
    Vector low(AXIS_BOUND, AXIS_BOUND, AXIS_BOUND), high(-AXIS_BOUND, -AXIS_BOUND, -AXIS_BOUND);
    bool any = false;
    auto take = [&](BaseList2D* element) {
      auto* object = dynamic_cast<BaseObject*>(element);
      if (object == nullptr || !object->GetBit(BIT_ACTIVE) || !object->IsInstanceOf(NODE_TYPE_OBJECT))
        return false;
      const Vector p = object->GetMg().off;
      low = Vector(p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z);
      high = Vector(p.x > high.x ? p.x : high.x, p.y > high.y ? p.y : high.y, p.z > high.z ? p.z : high.z);
      any = true;
      return false;
    };
    for (BaseObject* object = document_->GetFirstObject(); object != nullptr;
         object = object->GetNextObject()) {
      // The lambda calls itself to visit each top-level object and all its descendants; the outer
      // loop moves across the top-level objects.
      auto visit = [&](ListNode* node, auto& self) -> void {
        take(static_cast<BaseList2D*>(node));
        for (ListNode* child = node->GetDown(); child != nullptr; child = child->GetNext()) self(child, self);
      };
      visit(object, visit);
    }
    axis->SetPosition(any ? (low + high) * 0.5f : Vector());
    axis->SetScale(Vector(1.0f, 1.0f, 1.0f));
    axis->SetRotation(Vector());
  }
  if (document_->SelectionState() == 2 &&
      document_->GetSettingsInstance(1)->GetInt(DOCUMENT_TIMELINE_FROM_SELECTION) != 0) {
    const DocumentHooks& hooks = GetDocumentHooks();
    // The timeline is rebuilt from the active objects, materials and tags only when all three
    // hooks are set.
    if (hooks.timelineBegin != nullptr && hooks.timelineAdd != nullptr && hooks.timelineRebuild != nullptr) {
      hooks.timelineBegin();
      AtomArray objects, tags, materials;
      GetActiveObjects(document_, &objects, true);
      GetActiveTags(document_, &tags);
      GetActiveMaterials(document_, &materials);
      for (AtomArray* array : {&objects, &materials, &tags})
        for (int32 i = 0; i < array->GetCount(); ++i)
          hooks.timelineAdd(static_cast<BaseList2D*>(array->GetIndex(i)));
      hooks.timelineRebuild();
    }
  }
  document_->SelectionState() = 0;
  UndoEntry* last = GetLastEntry();
  // A start directly before the end makes an empty group, which is dropped rather than closed, so
  // CanUndo sees no step for it.
  if (last->type == UNDO_GROUP_END) return true;
  if (last->type == UNDO_GROUP_START) {
    last->Remove();
    delete last;
    return true;
  }
  return CreateEntry(UNDO_GROUP_END, nullptr, false) != nullptr;
}

bool BaseUndo::InsertAtPlace(BaseList2D* element, UndoEntry* entry)
{
  BaseList2D* parent = FindByMarker(entry->parent);
  BaseList2D* predecessor = FindByMarker(entry->predecessor);
  if (parent == nullptr) return false;
  // A predecessor that is no longer a sibling at the place would put the element elsewhere.
  if (predecessor != nullptr && predecessor->GetListOwner() != parent && predecessor->GetUp() != parent)
    predecessor = nullptr;
  const bool parentIsDocument = parent == document_;
  switch (element->GetBaseType()) {
    case NODE_TYPE_OBJECT: {
      auto* object = static_cast<BaseObject*>(element);
      // Objects go under an object or at the top level of the document.
      if (!parentIsDocument && !parent->IsInstanceOf(NODE_TYPE_OBJECT)) return false;
      document_->InsertObject(object, parentIsDocument ? nullptr : static_cast<BaseObject*>(parent),
                              predecessor != nullptr && predecessor->IsInstanceOf(NODE_TYPE_OBJECT)
                                ? static_cast<BaseObject*>(predecessor)
                                : nullptr,
                              false);
      object->SetDirty(DIRTY_MATRIX | DIRTY_DATA);
      return true;
    }
    case NODE_TYPE_TRACK:
    case NODE_TYPE_SEQUENCE:
    case NODE_TYPE_KEY:
    case NODE_TYPE_VIDEOPOST: {
      const int32 family = element->GetBaseType();
      // Tracks are allowed under any parent, sequences only under tracks, keys only under
      // sequences, and video posts only under render data.
      const bool allowed = family == NODE_TYPE_TRACK      ? true
                           : family == NODE_TYPE_SEQUENCE ? parent->GetBaseType() == NODE_TYPE_TRACK
                           : family == NODE_TYPE_KEY      ? parent->GetBaseType() == NODE_TYPE_SEQUENCE
                                                          : parent->GetType() == NODE_TYPE_RENDERDATA;
      GeListHead* list = allowed ? SubListOf(parent, family) : nullptr;
      if (list == nullptr) return false;
      list->Insert(element, nullptr, predecessor);
      return true;
    }
    case NODE_TYPE_TAG: {
      auto* object = dynamic_cast<BaseObject*>(parent);
      if (object == nullptr) return false;
      object->InsertTag(static_cast<BaseTag*>(element), dynamic_cast<BaseTag*>(predecessor));
      return true;
    }
    case NODE_TYPE_BASEMATERIAL:
      // Materials are only inserted into the document itself.
      if (!parentIsDocument) return false;
      document_->InsertMaterial(static_cast<BaseMaterial*>(element), dynamic_cast<BaseMaterial*>(predecessor),
                                false);
      return true;
    default:
      // Besides the families above, only the two graph node types are placed: after the
      // predecessor, or else under the parent.
      if (element->GetType() != NODE_TYPE_GRAPH_NODE && element->GetType() != NODE_TYPE_GRAPH_OWNER)
        return false;
      if (predecessor != nullptr)
        element->InsertAfter(predecessor);
      else
        element->InsertUnder(parent);
      return true;
  }
}

bool BaseUndo::RemovesCurrent(const UndoEntry* entry, const BaseList2D* current) const
{
  // Mirrors the early exits of Apply. A change entry removes its current element only when it
  // holds a clone, the element isn't a shader and the parent still resolves; a new entry always
  // removes its element.
  if (current == nullptr) return false;
  switch (entry->type) {
    case UNDO_CHANGE:
    case UNDO_CHANGE_NOCHILDS:
      return entry->element != nullptr && !current->IsInstanceOf(NODE_TYPE_SHADER) &&
             FindByMarker(entry->parent) != nullptr;
    case UNDO_NEW: return true;
    default: return false;
  }
}

void BaseUndo::Discard(BaseList2D* current, UndoEntry* adopter)
{
  if (adopter == nullptr) {
    // Without an adopter, the removed element is deleted.
    delete current;
    return;
  }
  // A change without children keeps no children: the element stands for its clone only when they
  // have all moved on.
  if (adopter->type == UNDO_CHANGE_NOCHILDS && current->GetDown() != nullptr) {
    adopter->element = static_cast<BaseList2D*>(current->GetClone(CLONE_CHANGE_NOCHILDREN, nullptr));
    delete current;
    return;
  }
  // The adopter now owns the removed element and deletes it with itself.
  adopter->element = current;
}

bool BaseUndo::Apply(UndoEntry* entry, UndoEntry* adopter)
{
  BaseObject* axis = document_->GetAxisObject();
  switch (entry->type) {
    case UNDO_CHANGE:
    case UNDO_CHANGE_NOCHILDS:
    case UNDO_DELETE: {
      // The place is found before anything is deleted: without it the element and the clone stay.
      if (FindByMarker(entry->parent) == nullptr || entry->element == nullptr) return false;
      // When a deleted element is being restored, no current element exists, and the clone is
      // simply inserted.
      if (BaseList2D* current = FindByMarker(entry->marker)) {
        if (current->IsInstanceOf(NODE_TYPE_SHADER)) return true;
        // The no-children clone lacks the children, so the current element's children move onto it
        // in their order before the current element leaves.
        if (entry->type == UNDO_CHANGE_NOCHILDS && current->IsInstanceOf(NODE_TYPE_BASELIST4D) &&
            entry->element->IsInstanceOf(NODE_TYPE_BASELIST4D)) {
          ListNode* previous = nullptr;
          while (ListNode* child = current->GetDown()) {
            child->Remove();
            if (previous == nullptr)
              child->InsertUnder(entry->element);
            else
              child->InsertAfter(previous);
            previous = child;
          }
        }
        // The index drops the subtree while it is still attached, so RemoveTree walks all of it.
        if (index_ != nullptr) index_->RemoveTree(current);
        current->Remove();
        Discard(current, adopter);
      }
      BaseList2D* clone = entry->element;
      if (!InsertAtPlace(clone, entry)) return false;
      // The scene now owns the clone, so the entry stops holding it and its destructor won't
      // delete it.
      entry->element = nullptr;
      if (index_ != nullptr) index_->AddTree(clone);
      if (BaseList2D* parent = FindByMarker(entry->parent)) parent->Message(MSG_MARK_DIRTY, nullptr);
      clone->Message(MSG_MARK_DIRTY, nullptr);
      return true;
    }
    case UNDO_CHANGE_SMALL: {
      BaseList2D* current = FindByMarker(entry->marker);
      if (current == nullptr || FindByMarker(entry->parent) == nullptr || entry->element == nullptr)
        return false;
      // A first element has no predecessor to find.
      if (entry->predecessor.IsSet() && FindByMarker(entry->predecessor) == nullptr) return false;
      // A small change copies the stored data into the live element and then moves it back to the
      // recorded place; the element itself is never replaced.
      if (!entry->element->CopyTo(current, COPY_CHANGE_SMALL, nullptr)) return false;
      ListNode* oldPredecessor = current->GetPred();
      ListNode* oldParent = current->GetUp();
      current->Remove();
      if (InsertAtPlace(current, entry)) return true;
      // The element stays where it was rather than leave the scene.
      if (oldPredecessor != nullptr)
        current->InsertAfter(oldPredecessor);
      else if (oldParent != nullptr)
        current->InsertUnder(oldParent);
      return false;
    }
    case UNDO_CHANGE_SELECTION: {
      auto* current = dynamic_cast<BaseObject*>(FindByMarker(entry->marker));
      auto* stored = dynamic_cast<BaseObject*>(entry->element);
      if (current == nullptr || stored == nullptr) return false;
      CopyObjectSelections(stored, current);
      current->Message(MSG_MARK_DIRTY, nullptr);
      return true;
    }
    case UNDO_NEW: {
      BaseList2D* current = FindByMarker(entry->marker);
      if (current == nullptr) return false;
      if (index_ != nullptr) index_->RemoveTree(current);
      current->Remove();
      Discard(current, adopter);
      return true;
    }
    case UNDO_ACTIVATE:
    case UNDO_DEACTIVATE:
    case UNDO_TLACTIVATE:
    case UNDO_TLDEACTIVATE: {
      BaseList2D* current = FindByMarker(entry->marker);
      if (current == nullptr) return false;
      // The comparison assumes the two activate types sit below the two timeline types.
      const int32 bit = entry->type <= UNDO_DEACTIVATE ? BIT_ACTIVE : BIT_TIMELINE_SELECTED;
      // Undoing an activation clears the bit, and undoing a deactivation sets it.
      if (entry->type == UNDO_ACTIVATE || entry->type == UNDO_TLACTIVATE)
        current->DelBit(bit);
      else
        current->SetBit(bit);
      return true;
    }
    case UNDO_AXIS:
      if (auto* stored = dynamic_cast<BaseObject*>(entry->element)) {
        axis->SetPosition(stored->GetPos());
        axis->SetScale(stored->GetScale());
        axis->SetRotation(stored->GetRot());
      }
      return true;
    case UNDO_GROUP_START:
      if (entry->axis != nullptr) {
        axis->SetPosition(entry->axis->position);
        axis->SetScale(entry->axis->scale);
        axis->SetRotation(entry->axis->rotation);
      }
      return true;
    default: return true;
  }
}

bool BaseUndo::Step(bool undo)
{
  GeListHead& source = undo ? undo_ : redo_;
  if (source.GetFirst() == nullptr) return true;
  // The markers the entries of this step name, from the newest back to the group's start.
  MarkerKeySet wanted;
  for (ListNode* node = source.GetLast(); node != nullptr; node = node->GetPred()) {
    const UndoEntry* entry = Entry(node);
    for (const Marker* marker : {&entry->marker, &entry->parent, &entry->predecessor})
      if (marker->IsSet()) wanted.Insert(KeyOf(*marker));
    if (entry->type == UNDO_GROUP_START) break;
  }
  MarkerIndex index(document_, std::move(wanted));
  // index_ points at this local index only until the step returns, and both return paths reset it.
  index_ = &index;
  auto applyNewest = [&]() {
    UndoEntry* entry = Entry(source.GetLast());
    BaseList2D* element = nullptr;
    bool adopt = false;
    if (entry->type == UNDO_AXIS)
      element = document_->GetAxisObject();
    else if (entry->type == UNDO_DELETE)
      element = entry->element;
    else if (!IsMarkerType(entry->type)) {
      element = FindByMarker(entry->marker);
      // The element that the step takes out of the scene is what the inverse would clone: the
      // inverse keeps it, which saves a copy of it and of everything below it.
      adopt = RemovesCurrent(entry, element);
      if (element == nullptr) element = entry->element;
    }
    // Undo records its inverses as redo entries; redo records them as new undo entries, so that a
    // start marker prunes and changes mark the document changed.
    UndoEntry* inverse = CreateEntry(InverseType(entry->type), element, undo, adopt);
    Apply(entry, adopt ? inverse : nullptr);
    // When an adopting inverse received no element, for example because Apply failed, the empty
    // inverse is dropped.
    if (adopt && inverse != nullptr && inverse->element == nullptr) {
      inverse->Remove();
      delete inverse;
    }
    entry->Remove();
    delete entry;
  };
  // A closed group is applied entry by entry down to its start, and the start itself is then
  // applied below; an unclosed tail loses only its newest entry.
  if (Entry(source.GetLast())->type == UNDO_GROUP_END) {
    while (source.GetLast() != nullptr && Entry(source.GetLast())->type != UNDO_GROUP_START) {
      applyNewest();
      // A group with no start empties the list, so the step ends there.
      if (source.GetFirst() == nullptr) {
        index_ = nullptr;
        GeEventAddRedraw(REDRAW_UNDO);
        return true;
      }
    }
  }
  if (source.GetLast() != nullptr) applyNewest();
  index_ = nullptr;
  // The document counts as unchanged only when undo is empty and no history was ever pruned or
  // marked lost.
  if (undo && undo_.GetFirst() == nullptr && !historyLost_) document_->ClearChanged();
  GeEventAddRedraw(REDRAW_UNDO);
  return true;
}

bool BaseUndo::DoUndo() { return Step(true); }
bool BaseUndo::DoRedo() { return Step(false); }

// Only a closed group counts as something to undo.
bool BaseUndo::CanUndo() const
{
  for (ListNode* node = undo_.GetFirst(); node != nullptr; node = node->GetNext())
    if (Entry(node)->type == UNDO_GROUP_END) return true;
  return false;
}

bool BaseUndo::CanRedo() const
{
  for (ListNode* node = redo_.GetFirst(); node != nullptr; node = node->GetNext())
    if (Entry(node)->type == UNDO_GROUP_END) return true;
  return false;
}

bool BaseUndo::HasNonSelectionGroup() const
{
  for (ListNode* node = undo_.GetFirst(); node != nullptr; node = node->GetNext())
    if (!IsMarkerType(Entry(node)->type) && Entry(node)->type != UNDO_CHANGE_SELECTION) return true;
  return false;
}

// Steps back one group at a time until it has undone a group holding any entry other than a
// selection change, or the list is empty. Two selection-only groups over a change group undo all
// three.
void BaseUndo::DoUndoPastSelection()
{
  while (undo_.GetFirst() != nullptr) {
    bool other = false;
    ListNode* node = undo_.GetLast();
    if (Entry(node)->type == UNDO_GROUP_END) node = node->GetPred();
    for (; node != nullptr && Entry(node)->type != UNDO_GROUP_START; node = node->GetPred())
      if (Entry(node)->type != UNDO_CHANGE_SELECTION) other = true;
    Step(true);
    if (other) return;
  }
}

void BaseUndo::Flush()
{
  undo_.FlushAll();
  redo_.FlushAll();
  // The changed state is cleared only while no history was lost.
  if (!historyLost_ && document_ != nullptr) document_->ClearChanged();
}

void BaseUndo::ClearRedo() { redo_.FlushAll(); }

void BaseUndo::DropUnclosed()
{
  // Removes every entry after the last end marker, which is an unfinished group.
  while (UndoEntry* last = GetLastEntry()) {
    if (last->type == UNDO_GROUP_END) return;
    last->Remove();
    delete last;
  }
  if (!historyLost_) document_->ClearChanged();
}

void BaseUndo::PurgeElement(BaseList2D* element)
{
  if (element == nullptr) return;
  const Marker marker = element->GetMarker();
  for (GeListHead* list : {&undo_, &redo_}) {
    ListNode* node = list->GetFirst();
    while (node != nullptr) {
      ListNode* next = node->GetNext();
      // Removes every entry naming the element's marker from both lists, then tidies the markers
      // around each hole. Two equal markers in a row lose the first; a start directly followed by
      // an end loses both. For example, START, CHANGE(x), END leaves nothing behind.
      if (!IsMarkerType(Entry(node)->type) && Entry(node)->marker.IsEQ(marker)) {
        ListNode* before = node->GetPred();
        node->Remove();
        delete node;
        ListNode* after = next;
        if (before != nullptr && after != nullptr) {
          const int32 a = Entry(before)->type, b = Entry(after)->type;
          if (a == b && IsMarkerType(a)) {
            before->Remove();
            delete before;
          } else if (a == UNDO_GROUP_START && b == UNDO_GROUP_END) {
            // The walk resumes after the deleted end, since next pointed at it.
            next = after->GetNext();
            before->Remove();
            delete before;
            after->Remove();
            delete after;
          }
        }
      }
      node = next;
    }
  }
}
