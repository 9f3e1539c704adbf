// Object caches of scene execution: the hierarchy state and its collection list, the generator and
// deform cache slots of an object with their storing rules, the dependency lists, the two builds, the
// generators' way to build from their children and the freeing of all caches.
#include "scene/object_cache.h"

#include <new>

#include "foundation/ge_registry.h"
#include "geometry/point_object.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/base_tag.h"
#include "scene/builtin_tags.h"
#include "scene/display_tag.h"
#include "scene/node_alloc.h"
#include "scene/texture_tag.h"
#include "system/ge_thread.h"

namespace {

// Dependency entries store an element's combined matrix and data dirty count, so a change of
// either makes DependenciesUnchanged fail.
constexpr int32 DIRTY_ALL = DIRTY_MATRIX | DIRTY_DATA;
// The info bits of objects whose deform mode can switch them off.
constexpr int32 SWITCHABLE = OBJECT_INFO_MODIFIER | OBJECT_INFO_GENERATOR | OBJECT_INFO_HIERARCHY;
// Copy flags of deform copies: no tracks, bits kept; secondary caches keep their tracks.
constexpr int32 COPY_DEFORM = COPY_NO_TRACKS | COPY_KEEP_BITS;
constexpr int32 COPY_DEFORM_SECONDARY = COPY_KEEP_BITS;
// Texture projections under which the points of a deformed object do not stick to the texture.
constexpr int32 PROJECTION_KIND_6 = 6;

// Both hooks start unset: Evaluate then answers null and CopyObjectPointsToTag answers true.
HierarchyCache::EvaluateHook g_evaluateHook = nullptr;
CopyObjectPointsToTagHook g_copyPointsHook = nullptr;

// An object with none of the three switchable info bits always counts as on; any other counts as
// on only in MODE_ON.
bool IsSwitchedOn(const BaseObject* object)
{
  return (object->GetInfo() & SWITCHABLE) == 0 || object->GetDeformMode() == MODE_ON;
}

Matrix Multiply(const Matrix& a, const Matrix& b)
{
  Matrix result;
  Matrix::Mul(result, a, b);
  return result;
}

// Only shrinks the list back to count; a shorter list or a null list is left alone.
void Truncate(PoolList* list, int32 count)
{
  if (list != nullptr && list->GetCount() > count) list->SetCount(count);
}

const DependencyEntry* GetDependency(const PoolList* list, int32 n)
{
  return list != nullptr && n < list->GetCount() ? static_cast<const DependencyEntry*>(list->GetItem(n))
                                                 : nullptr;
}

// Searches only the first count entries, so CollectChildren looks only at what the list held
// before its own appends.
bool IsCollected(const PoolList* list, int32 count, const BaseObject* object)
{
  for (int32 i = 0; i < count; ++i)
    if (GetCollected(list, i)->object == object) return true;
  return false;
}

// True when a sibling before the object has its type; CollectChildren then gives the object value
// 0, so of several grouped siblings of one type only the first deforms.
bool HasEarlierSiblingOfType(const BaseObject* object)
{
  for (ListNode* node = object->GetPred(); node != nullptr; node = node->GetPred())
    if (node->GetType() == object->GetType()) return true;
  return false;
}

// The descendants of a grouped object that share its type join the group without acting themselves.
void CollectSameType(PoolList* list, const BaseObject* group, BaseDocument* document)
{
  for (BaseObject* child = group->GetDownObject(); child != nullptr; child = child->GetNextObject()) {
    if (child->GetType() == group->GetType()) AppendCollected(list, child, Matrix(), 0, document);
    CollectSameType(list, child, document);
  }
}

// The display tag's level of detail and display mode rewrite the state's detail and display flags.
void ApplyDisplayTag(HierarchyState* state, const BaseObject* object)
{
  const auto* tag = static_cast<const DisplayTag*>(object->GetTag(NODE_TYPE_DISPLAYTAG));
  if (tag == nullptr) return;
  const DisplayTagData& data = tag->GetData();
  if (data.lodSwitch != 0) state->detail = data.lod;
  if ((state->displayFlags & DISPLAYFLAG_TAG_AFFECTS) == 0 || data.displayModeSwitch == 0) return;
  // Both tag display bits are cleared before one is chosen, so this tag replaces a parent's
  // choice: mode 3 sets the isoparm bit, modes 0 to 2, 4 and 5 the polygon bit, and any other
  // value leaves both clear.
  state->displayFlags &= ~(DISPLAYFLAG_TAG_POLYGONS | DISPLAYFLAG_TAG_ISOPARMS);
  switch (data.displayMode) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5: state->displayFlags |= DISPLAYFLAG_TAG_POLYGONS; break;
    case 3: state->displayFlags |= DISPLAYFLAG_TAG_ISOPARMS; break;
    default: break;
  }
}

// A stop tag counts only with STOPTAG_FLAG2 set; EnterObject then starts an empty collection list,
// so deformers collected above do not reach the object's subtree.
bool HasStopTag(const BaseObject* object)
{
  const BaseTag* tag = object->GetTag(NODE_TYPE_STOPTAG);
  return tag != nullptr && tag->GetSettings().GetInt(STOPTAG_FLAG2) != 0;
}

// The object whose state an object's state is entered from: its parent, or for a cache root the object
// whose cache it is.
BaseObject* StateParent(const BaseObject* object)
{
  BaseObject* up = object->GetUpObject();
  return up != nullptr ? up : object->GetCacheOrigin();
}

// A polygon object of the cache of an object with a stick texture tag keeps its undeformed points in a
// stick texture tag of its own, switched as the owner's.
bool StickTextureStep(BaseObject* node, const BaseTag* ownerTag)
{
  // Without an owner tag, or for anything but a polygon object, there is nothing to do, which
  // counts as success.
  if (ownerTag == nullptr || node->GetType() != NODE_TYPE_POLYGONOBJECT) return true;
  BaseTag* tag = node->GetTag(NODE_TYPE_STICKTEXTURETAG);
  if (tag == nullptr) tag = node->MakeTag(NODE_TYPE_STICKTEXTURETAG);
  // A missing tag that cannot be made, or a failed point copy, fails the step and with it the
  // whole cache in SetCache.
  if (tag == nullptr || !CopyObjectPointsToTag(tag, node, 0)) return false;
  if (const ContainerData* value = ownerTag->GetSettings().GetData(STICKTEXTURETAG_ACTIVE))
    tag->GetSettings().SetData(STICKTEXTURETAG_ACTIVE, *value);
  return true;
}

// Numbers the children of node 1, 2, 3 ... (unless the owner numbers them itself) and applies the
// stick-texture step, at every depth.
bool PrepareCacheChildren(BaseObject* node, const BaseTag* ownerTag, bool number)
{
  // Numbering restarts at 1 under each parent; the cache root itself gets the negated owner index
  // in SetCache.
  int32 index = 1;
  for (BaseObject* child = node->GetDownObject(); child != nullptr; child = child->GetNextObject()) {
    if (number) child->SetCacheIndex(index++);
    if (!StickTextureStep(child, ownerTag) || !PrepareCacheChildren(child, ownerTag, number)) return false;
  }
  return true;
}

// A copy of the object for the deform cache: same class, its own tags dropped, the object's data copied.
BaseObject* MakeDeformCopy(BaseObject* source, int32 copyFlags)
{
  // An allocation that is not an object is destroyed and null answered; a failed CopyTo also
  // destroys the copy.
  BaseList2D* element = source->AllocSameType(REGISTRYTYPE_OBJECT);
  auto* copy = dynamic_cast<BaseObject*>(element);
  if (copy == nullptr) {
    delete element;
    return nullptr;
  }
  copy->GetTagList()->FlushAll();
  if (!source->CopyTo(copy, copyFlags, nullptr)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

BaseObject* NewNullObject()
{
  BaseList2D* element = NewObjectById(NODE_TYPE_NULLOBJECT);
  // Without a registered null-object class the direct allocator is used; a registered class that
  // does not yield an object gives null.
  if (element == nullptr) return static_cast<BaseObject*>(NullObject::Alloc());
  auto* null = dynamic_cast<BaseObject*>(element);
  if (null == nullptr) delete element;
  return null;
}

} // namespace

// The hierarchy state.

HierarchyState::HierarchyState() : ownList(int32(sizeof(CollectedEntry))) {}
HierarchyState::~HierarchyState() = default;

// Resets every field; the mode turns both deformers and generators on, and any kept texture level
// is destroyed.
void InitHierarchyState(HierarchyState* state)
{
  state->mark = 0;
  state->document = nullptr;
  state->object = nullptr;
  state->list = nullptr;
  state->ownList.Free();
  state->matrix = Matrix();
  state->detail = 0.0f;
  state->displayFlags = 0;
  state->breakTest = nullptr;
  state->flags = 0;
  state->baseFlags = 0;
  state->dirtySum = 0;
  state->changedCount = 0;
  state->mode = EXEC_DEFORMERS | EXEC_GENERATORS;
  state->textureLevel = nullptr;
  state->keptTextureLevel.reset();
}

// parent must not be null. The list is the explicit one, the state's own fresh list (stop tag), or
// the parent's list shared down the path; dirtySum adds the matrix dirty counts along the path and
// changedCount counts the objects whose matrix is dirty.
void EnterObject(HierarchyState* state, HierarchyState* parent, BaseObject* object, PoolList* explicitList)
{
  state->document = parent->document;
  state->object = object;
  // A new list, explicit or own, also restarts the path counters at zero.
  if (explicitList != nullptr || (object != nullptr && HasStopTag(object))) {
    state->ownList.Free();
    state->list = explicitList != nullptr ? explicitList : &state->ownList;
    state->dirtySum = 0;
    state->changedCount = 0;
  } else {
    // A root without a list of its own hands down an empty one.
    state->list = parent->list != nullptr ? parent->list : &state->ownList;
    state->dirtySum = parent->dirtySum;
    state->changedCount = parent->changedCount;
  }
  // Measured before this object's children are collected, so only deformers from higher levels
  // keep the dirty sum at the end.
  const bool wasEmpty = !state->list->HasItems();
  // With no object (the fresh level of BuildCache) the parent's matrix is taken unchanged.
  state->matrix = object != nullptr ? Multiply(parent->matrix, object->GetMl()) : parent->matrix;
  state->detail = parent->detail;
  state->displayFlags = parent->displayFlags;
  state->breakTest = parent->breakTest;
  state->flags = parent->flags;
  state->baseFlags = parent->baseFlags;
  state->mode = parent->mode;
  state->textureLevel = parent->textureLevel;
  // textureLevel points at the nearest level on the path whose object carries a texture tag, here
  // the state itself; DeformCopy reads that level's object.
  if (object != nullptr && object->GetTag(NODE_TYPE_TEXTURETAG) != nullptr) state->textureLevel = state;
  // The mark is the list count before this level's children are appended; ReleaseHierarchyState
  // truncates back to it, removing just this level's entries.
  state->mark = state->list->GetCount();
  if (object != nullptr) {
    ApplyDisplayTag(state, object);
    // The polygon and isoparm bits are rebuilt from baseFlags and the inherited display flags, not
    // taken from the parent's flags.
    state->flags = state->baseFlags;
    if ((state->displayFlags & (DISPLAYFLAG_POLYGONS | DISPLAYFLAG_TAG_POLYGONS)) != 0)
      state->flags |= STATE_POLYGONS;
    if ((state->displayFlags & (DISPLAYFLAG_ISOPARMS | DISPLAYFLAG_TAG_ISOPARMS)) != 0)
      state->flags |= STATE_ISOPARMS;
    state->dirtySum += object->GetDirty(DIRTY_MATRIX);
    if (object->IsDirty(DIRTY_MATRIX)) ++state->changedCount;
    CollectChildren(state->list, object, state->matrix, state->document);
  }
  // Only deformers care for the path's changes.
  if (wasEmpty) state->dirtySum = 0;
}

namespace {

// The values of a level apart from its list, its mark and its texture level.
void CopyLevelValues(HierarchyState* to, const HierarchyState& from)
{
  to->document = from.document;
  to->object = from.object;
  to->matrix = from.matrix;
  to->detail = from.detail;
  to->displayFlags = from.displayFlags;
  to->breakTest = from.breakTest;
  to->flags = from.flags;
  to->baseFlags = from.baseFlags;
  to->dirtySum = from.dirtySum;
  to->changedCount = from.changedCount;
  to->mode = from.mode;
}

} // namespace

// Builds the state an object would have when entered from the root's values down through every
// StateParent ancestor. False for a null object or root, a failed allocation or a failed list
// copy; the state is then left initialized or released.
bool GetHierarchyState(HierarchyState* state, BaseObject* object, const HierarchyState* root)
{
  InitHierarchyState(state);
  if (object == nullptr || root == nullptr) return false;
  int32 depth = 0;
  // Example: an object under P under a top object R gives depth 3 and the path R, P, object.
  for (BaseObject* node = object; node != nullptr; node = StateParent(node)) ++depth;
  std::unique_ptr<BaseObject*[]> path(new (std::nothrow) BaseObject*[size_t(depth)]);
  std::unique_ptr<HierarchyState[]> levels(new (std::nothrow) HierarchyState[size_t(depth)]);
  HierarchyState top;
  if (path == nullptr || levels == nullptr) return false;
  int32 n = depth;
  for (BaseObject* node = object; node != nullptr; node = StateParent(node)) path[size_t(--n)] = node;

  // The walk works on a copy of the root's list, so that the root is left as it was.
  CopyLevelValues(&top, *root);
  top.textureLevel = root->textureLevel;
  top.list = &top.ownList;
  // The levels append to top.ownList, a copy, so the root's list keeps its count.
  if (root->list != nullptr && !root->list->CopyTo(&top.ownList)) return false;
  top.mark = top.ownList.GetCount();

  // Each level is entered from the one above; without stop tags they all share top.ownList.
  for (int32 i = 0; i < depth; ++i)
    EnterObject(&levels[size_t(i)], i == 0 ? &top : &levels[size_t(i - 1)], path[size_t(i)], nullptr);
  const HierarchyState& last = levels[size_t(depth - 1)];
  // The state gets its own copy of everything collected on the path, with the last level's mark,
  // because the levels and top die at return.
  bool ok = last.list->CopyTo(&state->ownList);
  state->list = &state->ownList;
  state->mark = last.mark;
  CopyLevelValues(state, last);
  // The texture level is the state itself, the root's pointer (possibly null) when the walk found
  // no other, or a level of the walk that dies below; in that case only its document and object
  // are kept in a separately owned state.
  if (last.textureLevel == &last) {
    state->textureLevel = state;
  } else if (last.textureLevel == top.textureLevel) {
    state->textureLevel = top.textureLevel;
  } else {
    state->keptTextureLevel.reset(new (std::nothrow) HierarchyState);
    ok = ok && state->keptTextureLevel != nullptr;
    if (ok) {
      state->keptTextureLevel->document = last.textureLevel->document;
      state->keptTextureLevel->object = last.textureLevel->object;
    }
    state->textureLevel = state->keptTextureLevel.get();
  }
  // Released deepest first, each truncating the shared list back to its mark.
  for (int32 i = depth - 1; i >= 0; --i) ReleaseHierarchyState(&levels[size_t(i)]);
  if (!ok) ReleaseHierarchyState(state);
  return ok;
}

// Truncates before freeing, so a shared list loses exactly the entries added since the mark; the
// list pointer is cleared only when it pointed at the own list.
void ReleaseHierarchyState(HierarchyState* state)
{
  Truncate(state->list, state->mark);
  if (state->list == &state->ownList) state->list = nullptr;
  state->ownList.Free();
  state->keptTextureLevel.reset();
}

// The old list is cut back to the mark first; the new list's present entries lie below the new
// mark and survive a later release.
void SetCollectionList(HierarchyState* state, PoolList* list)
{
  Truncate(state->list, state->mark);
  state->list = list;
  state->mark = list != nullptr ? list->GetCount() : 0;
}

// False without a state or a break test.
bool TestBreak(const HierarchyState* state)
{
  return state != nullptr && state->breakTest != nullptr && state->breakTest->TestBreak() != 0;
}

// The collection list.

void CollectChildren(PoolList* list, BaseObject* object, const Matrix& matrix, BaseDocument* document)
{
  // Children are walked last to first, so a level's entries lie in reverse child order; held is
  // the count before this call.
  if (list == nullptr || object == nullptr) return;
  const int32 held = list->GetCount();
  for (ListNode* node = object->GetDownLast(); node != nullptr; node = node->GetPred()) {
    auto* child = static_cast<BaseObject*>(node);
    const int32 info = child->GetInfo();
    // A grouped child not already among the held entries is collected with its same-type
    // descendants (value 0, identity matrix); it acts (value 1) only when no earlier sibling has
    // its type. Otherwise a switched-on modifier is collected with value 1.
    if ((info & OBJECT_INFO_GROUPED) != 0 && !IsCollected(list, held, child)) {
      const int32 value = HasEarlierSiblingOfType(child) ? 0 : 1;
      AppendCollected(list, child, Multiply(matrix, child->GetMl()), value, document);
      CollectSameType(list, child, document);
    } else if ((info & OBJECT_INFO_MODIFIER) != 0 && IsSwitchedOn(child)) {
      AppendCollected(list, child, Multiply(matrix, child->GetMl()), 1, document);
    }
  }
}

// Each appended object is prepared as a deformer when a document is given. False only for a null
// list or a failed append; CollectChildren ignores the result.
bool AppendCollected(PoolList* list, BaseObject* object, const Matrix& matrix, int32 value,
                     BaseDocument* document)
{
  if (list == nullptr) return false;
  if (document != nullptr && object != nullptr) object->PrepareDeformer(document);
  const CollectedEntry entry{object, matrix, value};
  return list->Append(&entry);
}

// Null for an index at or past the count; GetCollectedMatrix then gives the identity.
const CollectedEntry* GetCollected(const PoolList* list, int32 n)
{
  return list != nullptr && n < list->GetCount() ? static_cast<const CollectedEntry*>(list->GetItem(n))
                                                 : nullptr;
}

Matrix GetCollectedMatrix(const PoolList* list, int32 n)
{
  const CollectedEntry* entry = GetCollected(list, n);
  return entry != nullptr ? entry->matrix : Matrix();
}

// Cache slots.

void BaseObject::MarkAsCacheOf(BaseObject* origin)
{
  // Every node of a cache tree copies the owner's display values and points at the owner, which
  // StateParent uses to enter a cache root from its owner.
  displayOption_ = origin->displayOption_;
  displayVector_ = origin->displayVector_;
  displayFlag_ = origin->displayFlag_;
  cacheOrigin_ = origin;
  for (BaseObject* child = GetDownObject(); child != nullptr; child = child->GetNextObject())
    child->MarkAsCacheOf(origin);
}

bool BaseObject::IsCacheDirty(const HierarchyState* state) const
{
  // Dirty without a cache, when a requested polygon or isoparm build is missing, when the render
  // bit differs, or when the detail differs at all. Extra built bits do not count: built with
  // polygons and isoparms, a polygon request at the same detail is clean.
  if (generatorCache_ == nullptr) return true;
  const int32 wanted = state != nullptr ? state->flags : 0;
  const Real detail = state != nullptr ? state->detail : 0.0f;
  const int32 built = cacheBuildFlags_;
  if ((wanted & STATE_POLYGONS) != 0 && (built & STATE_POLYGONS) == 0) return true;
  if ((wanted & STATE_ISOPARMS) != 0 && (built & STATE_ISOPARMS) == 0) return true;
  if (((wanted ^ built) & STATE_RENDER) != 0) return true;
  return detail != cacheBuildDetail_;
}

void BaseObject::SetCache(BaseObject* cache, const HierarchyState* state)
{
  // Storing the same pointer again keeps it; any other value deletes the old cache, and the build
  // record is reset either way.
  if (cache != generatorCache_) {
    delete generatorCache_;
    generatorCache_ = nullptr;
  }
  cacheBuildFlags_ = 0;
  cacheBuildDetail_ = 0.0f;
  if (cache == nullptr) return;
  // A generator cache and a deform cache exclude each other: SetDeformCache clears this slot in
  // turn.
  SetDeformCache(nullptr);
  // Example: owner index 3 gives the cache root -3, and its children 1, 2, 3 unless the owner
  // numbers them itself.
  cache->cacheIndex_ = -cacheIndex_;
  const BaseTag* stick = GetTag(NODE_TYPE_STICKTEXTURETAG);
  const bool number = (GetInfo() & OBJECT_INFO_OWNNUMBERS) == 0;
  if (!StickTextureStep(cache, stick) || !PrepareCacheChildren(cache, stick, number)) {
    // Half-prepared geometry would draw without its texture points: no cache at all.
    if (cache == generatorCache_) generatorCache_ = nullptr;
    delete cache;
    return;
  }
  // Only a fully prepared cache is stored; it marks the object evaluated and clean and records the
  // state's flags and detail for IsCacheDirty.
  cache->MarkAsCacheOf(this);
  SetBit(BIT_EVALUATED);
  ResetDirty();
  generatorCache_ = cache;
  if (state != nullptr) {
    cacheBuildFlags_ = state->flags;
    cacheBuildDetail_ = state->detail;
  }
}

void BaseObject::SetDeformCache(BaseObject* copy)
{
  // Re-storing the current copy keeps it and only marks it again, as BuildDeformCache does on
  // reuse.
  if (copy != deformCache_) {
    delete deformCache_;
    deformCache_ = nullptr;
  }
  if (copy == nullptr) return;
  copy->MarkAsCacheOf(this);
  SetBit(BIT_EVALUATED);
  SetCache(nullptr, nullptr);
  ResetDirty();
  deformCache_ = copy;
}

void BaseObject::SetSecondaryCache(BaseObject* cache)
{
  // A secondary cache gets only the display option and vector, and no cache origin.
  if (cache != secondaryCache_) delete secondaryCache_;
  secondaryCache_ = cache;
  if (cache == nullptr) return;
  cache->displayOption_ = displayOption_;
  cache->displayVector_ = displayVector_;
}

// Dependencies.

void BaseObject::AddDirtyCheck(BaseObject* element, int32 value)
{
  // The list is made on first use; an allocation failure drops the entry silently. The entry keeps
  // the element's dirty count at the time of the call.
  if (element == nullptr) return;
  if (currentDependencies_ == nullptr) {
    currentDependencies_ = new (std::nothrow) PoolList(int32(sizeof(DependencyEntry)));
    if (currentDependencies_ == nullptr) return;
  }
  const DependencyEntry entry{element, value, element->GetDirty(DIRTY_ALL)};
  currentDependencies_->Append(&entry);
}

// The current list becomes the previous one, freeing the older; a new current list exists only for
// a positive capacity, otherwise AddDirtyCheck makes one on demand.
void BaseObject::SwapDirtyCheck(int32 capacity)
{
  delete previousDependencies_;
  previousDependencies_ = currentDependencies_;
  currentDependencies_ = nullptr;
  if (capacity <= 0) return;
  currentDependencies_ = new (std::nothrow) PoolList(int32(sizeof(DependencyEntry)));
  if (currentDependencies_ != nullptr && !currentDependencies_->SetCapacity(capacity)) {
    delete currentDependencies_;
    currentDependencies_ = nullptr;
  }
}

bool BaseObject::DependenciesUnchanged() const
{
  // Both missing counts as unchanged, one missing as changed.
  if (currentDependencies_ == nullptr || previousDependencies_ == nullptr)
    return currentDependencies_ == previousDependencies_;
  const int32 count = currentDependencies_->GetCount();
  if (count != previousDependencies_->GetCount()) return false;
  // Compared position by position: previous A:5 B:2 against current A:5 B:3 differ, and the same
  // entries in another order also differ.
  for (int32 i = count - 1; i >= 0; --i) {
    const DependencyEntry* now = GetDependency(currentDependencies_, i);
    const DependencyEntry* before = GetDependency(previousDependencies_, i);
    if (now->element != before->element || now->dirty != before->dirty) return false;
  }
  return true;
}

void BaseObject::ConsumeDependencies()
{
  if (currentDependencies_ == nullptr) return;
  // Only entries with a nonzero value are consumed; MarkConsumed drops the element's caches and
  // marks it evaluated and clean.
  for (int32 i = currentDependencies_->GetCount() - 1; i >= 0; --i) {
    const DependencyEntry* entry = GetDependency(currentDependencies_, i);
    if (entry->value != 0) entry->element->MarkConsumed();
  }
}

void BaseObject::MarkConsumed()
{
  SetBit(BIT_EVALUATED);
  SetCache(nullptr, nullptr);
  SetDeformCache(nullptr);
  ResetDirty();
}

// The two builds.

int32 BaseObject::BuildCache(HierarchyState* state, int32 flags)
{
  // Every path returns 1. A missing state, a switched-off object or disabled generators clear the
  // cache.
  if (state == nullptr || !IsSwitchedOn(this) || (state->mode & EXEC_GENERATORS) == 0) {
    SetCache(nullptr, nullptr);
    return 1;
  }
  // With collected deformers both geometry and splines are built whatever the caller asked.
  if (state->list != nullptr && state->list->HasItems()) flags = BUILD_GEOMETRY | BUILD_SPLINES;
  const int32 info = GetInfo();
  // Objects without inputs build only when asked for their kind: splines (spline info or line
  // object) need BUILD_SPLINES, others BUILD_GEOMETRY.
  if ((info & OBJECT_INFO_INPUTS) == 0) {
    const bool spline = (info & OBJECT_INFO_SPLINE) != 0 || GetType() == NODE_TYPE_LINEOBJECT;
    if ((flags & (spline ? BUILD_SPLINES : BUILD_GEOMETRY)) == 0) {
      SwapDirtyCheck(0);
      SetCache(nullptr, nullptr);
      return 1;
    }
  }
  if ((info & OBJECT_INFO_GENERATOR) != 0) {
    // A generator builds without the deformers collected above it.
    HierarchyState fresh;
    PoolList list(int32(sizeof(CollectedEntry)));
    // The fresh level has the caller's matrix and values but an empty explicit list and zero path
    // counters.
    EnterObject(&fresh, state, nullptr, &list);
    SetCache(Generate(&fresh, flags), &fresh);
    ReleaseHierarchyState(&fresh);
  } else {
    SetCache(Generate(state, flags), state);
  }
  if (TestBreak(state)) {
    // Dropped, the object is unbuilt, not handled: the next pass builds it.
    SetCache(nullptr, nullptr);
    DelBit(BIT_EVALUATED);
  }
  return 1;
}

int32 BaseObject::BuildDeformCache(HierarchyState* state)
{
  const PoolList* list = state != nullptr ? state->list : nullptr;
  const int32 count = list != nullptr ? list->GetCount() : 0;
  // Only point objects with collected entries and deformers enabled get a deform copy; others
  // clear the slot below.
  if (IsInstanceOf(NODE_TYPE_POINTOBJECT) && count > 0 && (state->mode & EXEC_DEFORMERS) != 0) {
    SwapDirtyCheck(count);
    // Every collected entry, value 0 included, becomes a dependency.
    for (int32 i = 0; i < count; ++i) AddDirtyCheck(GetCollected(list, i)->object, 1);
    // Example: data dirty 4 and path sum 7 give stamp 11; a next pass with 11, a stored copy and
    // unchanged deformer counts reuses the copy.
    const int32 stamp = GetDirty(DIRTY_DATA) + state->dirtySum;
    if (stamp == deformStamp_ && deformCache_ != nullptr && DependenciesUnchanged()) {
      // Stored again: the copied display values follow the object.
      SetDeformCache(deformCache_);
      return 1;
    }
    deformStamp_ = stamp;
    const int32 type = GetType();
    BaseObject* copy = nullptr;
    // Only null, polygon and line objects are copied; other point types fall through to the
    // clearing below.
    if (type == NODE_TYPE_NULLOBJECT || type == NODE_TYPE_POLYGONOBJECT || type == NODE_TYPE_LINEOBJECT)
      copy = MakeDeformCopy(this, COPY_DEFORM);
    // A failed secondary copy discards the main copy too.
    if (copy != nullptr && secondaryCache_ != nullptr) {
      BaseObject* secondary = MakeDeformCopy(secondaryCache_, COPY_DEFORM_SECONDARY);
      if (secondary == nullptr) {
        delete copy;
        copy = nullptr;
      } else {
        copy->SetSecondaryCache(secondary);
      }
    }
    if (copy != nullptr) {
      // The copy's local matrix is the identity; DeformCopy hands the global matrix to each
      // deformer.
      copy->SetMl(Matrix(), true);
      // Stored before deforming, so the deformers work on the stored copy.
      SetDeformCache(copy);
      if (DeformCopy(copy, state) && !TestBreak(state)) return 1;
      // Without its copy the object is drawn undeformed, so it must not count as handled.
      DelBit(BIT_EVALUATED);
    }
  }
  // Reached without a copy, or after failed or broken deforming: the dependencies are moved aside
  // and the copy deleted.
  SwapDirtyCheck(0);
  SetDeformCache(nullptr);
  return 1;
}

bool BaseObject::DeformCopy(BaseObject* copy, HierarchyState* state)
{
  // A state entered with this object already holds its global matrix.
  const Matrix global = state->object == this ? state->matrix : Multiply(state->matrix, GetMl());
  // When the nearest texture tag's projection is neither frontal nor PROJECTION_KIND_6 and the
  // copy's stick tag is active, the copy's undeformed points are stored first; a failed store
  // fails the deform.
  if (const HierarchyState* level = state->textureLevel; level != nullptr && level->object != nullptr) {
    const auto* texture = static_cast<const TextureTag*>(level->object->GetTag(NODE_TYPE_TEXTURETAG));
    BaseTag* stick = copy->GetTag(NODE_TYPE_STICKTEXTURETAG);
    const int32 kind = texture != nullptr ? texture->GetProjection().projectionKind : 0;
    if (texture != nullptr && kind != TEXTURETAG_PROJECTION_FRONTAL && kind != PROJECTION_KIND_6 &&
        stick != nullptr && stick->GetSettings().GetInt(STICKTEXTURETAG_ACTIVE) != 0 &&
        !CopyObjectPointsToTag(stick, copy, 0))
      return false;
  }
  BaseObject* secondary = copy->GetSecondaryCache();
  // Walked from the end: the deepest level's deformers act first, and within a level the first
  // child first. Example: children A and B were stored as B, A, so A deforms before B.
  for (int32 i = state->list->GetCount() - 1; i >= 0; --i) {
    if (TestBreak(state)) return false;
    const CollectedEntry* entry = GetCollected(state->list, i);
    // Value 0 entries and the object itself do not deform.
    if (entry->value == 0 || entry->object == this) continue;
    BaseObject* deformer = entry->object;
    if (!deformer->Deform(state->document, copy, global, entry->matrix, state->detail, 0, state->breakTest))
      return false;
    // The secondary copy gets the same deformer, matrices and detail.
    if (secondary != nullptr && !deformer->Deform(state->document, secondary, global, entry->matrix,
                                                  state->detail, 0, state->breakTest))
      return false;
  }
  return true;
}

// Building from children.

void HierarchyCache::SetEvaluateHook(EvaluateHook hook) { g_evaluateHook = hook; }

BaseObject* HierarchyCache::Evaluate(AliasTable* hierarchy, HierarchyState* state, BaseObject* child,
                                     int32 mode, BaseObject* generator, int32* dirty)
{
  // Null without a hook or a child.
  if (g_evaluateHook == nullptr || child == nullptr) return nullptr;
  return g_evaluateHook(hierarchy, state, child, mode, generator, dirty);
}

// Returns the generator's cache when nothing changed, otherwise a new evaluation of child, or with
// all of child and its following siblings under a new null object. dirty is read as the caller's
// change flag and written back.
BaseObject* BuildFromChildren(AliasTable* hierarchy, HierarchyState* state, BaseObject* child, int32 mode,
                              BaseObject* generator, int32* dirty, bool all)
{
  if (generator == nullptr) return nullptr;
  int32 changed = dirty != nullptr ? *dirty : 0;
  // A change not given by the caller is found from a stale cache or dirty data of the generator.
  if (changed == 0) changed = generator->IsCacheDirty(state) || generator->IsDirty(DIRTY_DATA) ? 1 : 0;
  if (changed == 0) {
    // The check pass starts a new dependency list, so entries recorded during the evaluations are
    // compared with the previous pass.
    generator->SwapDirtyCheck(0);
    for (BaseObject* input = child; input != nullptr; input = all ? input->GetNextObject() : nullptr)
      HierarchyCache::Evaluate(hierarchy, state, input, mode, generator, &changed);
    if (changed == 0 && !generator->DependenciesUnchanged()) changed = 1;
  }
  if (dirty != nullptr) *dirty = changed;
  // Unchanged: the inputs are consumed and the existing cache is returned, still owned by the
  // generator.
  if (changed == 0) {
    generator->ConsumeDependencies();
    return generator->GetCache();
  }
  // Swapped again so the build pass records fresh entries.
  generator->SwapDirtyCheck(0);
  if (child == nullptr) return nullptr;
  if (!all) return HierarchyCache::Evaluate(hierarchy, state, child, mode, generator, nullptr);
  // A null object named after the first input groups every sibling that evaluates to a result;
  // null results are skipped.
  BaseObject* group = NewNullObject();
  if (group == nullptr) return nullptr;
  group->SetName(child->GetName());
  for (BaseObject* input = child; input != nullptr; input = input->GetNextObject())
    if (BaseObject* evaluated = HierarchyCache::Evaluate(hierarchy, state, input, mode, generator, nullptr))
      evaluated->InsertUnderLast(group);
  return group;
}

// Freeing.

namespace {

void FreeListCaches(BaseObject* first)
{
  for (BaseObject* object = first; object != nullptr; object = object->GetNextObject())
    FreeObjectCaches(object);
}

} // namespace

void FreeObjectCaches(BaseObject* object)
{
  // Clears the generator and deform caches of the object and, recursively, of all its descendants.
  if (object == nullptr) return;
  object->SetCache(nullptr, nullptr);
  object->SetDeformCache(nullptr);
  FreeListCaches(object->GetDownObject());
}

void FreeAllCaches(BaseDocument* document)
{
  if (document != nullptr) FreeListCaches(document->GetFirstObject());
}

void SetCopyObjectPointsToTagHook(CopyObjectPointsToTagHook hook) { g_copyPointsHook = hook; }

bool CopyObjectPointsToTag(BaseTag* tag, BaseObject* object, int32 flag)
{
  // Without a hook the copy counts as done.
  return g_copyPointsHook == nullptr || g_copyPointsHook(tag, object, flag);
}
