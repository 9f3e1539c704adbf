// Documents: creation defaults, lists and lookups, active elements, views, editor state, time, unique
// names and copying.
#include "scene/base_document.h"

#include <new>

#include "app/world.h"
#include "foundation/ge_event_queue.h"
#include "foundation/ge_registry.h"
#include "material/base_material.h"
#include "objects/null_object.h"
#include "resource/ge_load_string.h"
#include "scene/base_tag.h"
#include "scene/base_undo.h"
#include "scene/compositing_tag.h"
#include "scene/document_hooks.h"
#include "scene/render_data.h"
#include "scene/scene_hook.h"
#include "system/ge_frame_rate.h"
#include "view/base_draw.h"

namespace {

// Resource string id. SetDefaults loads it as the base name of both default sound files and then
// gives that name the "wav" suffix.
constexpr int32 STRING_SOUND_FILE = 11492;
constexpr int32 NODE_TYPE_TEXTURETAG = 5616;
// MSG_DOCUMENT_COPIED goes to each copied element with its source as data. COPY_DOCUMENT is ORed
// into every copy flag word that CopyData passes on.
constexpr int32 MSG_DOCUMENT_COPIED = 11;
constexpr int32 COPY_DOCUMENT = 0x400;
// How many numbered suffixes UniqueName may try after the bare base name. That is 1000 candidates
// for objects ("Cube" to "Cube.999") and 100 for materials.
constexpr int32 OBJECT_NAME_TRIES = 999;
constexpr int32 MATERIAL_NAME_TRIES = 99;
// Message id and sub id pairs that Sync hands to the sync hook.
constexpr int32 SYNC_ACTIVATE_VIEW = 0x61637677; // 'acvw'
constexpr int32 SYNC_ACTIVATE_VIEW_SUB = 12055;
constexpr int32 SYNC_MODE_CHANGED = -826267;
constexpr int32 SYNC_MODE_CHANGED_SUB = 10209;
// The tools of one group. SetTool compares membership of the old and new tool to decide whether to
// remember a return tool.
constexpr int32 TOOL_GROUP[] = {12256, 12572, 12573, 12574};
// Position i selects axisLocks_[i]. Any other tool shares slot 3 (see GetToolAxisLocks).
constexpr int32 AXIS_LOCK_TOOLS[] = {12152, 12110, 12111};
constexpr int32 STAGE_OBJECT = 5136;
constexpr int32 SKY_OBJECT = 5105;
// Paired by index with ENVIRONMENT_TYPES. Slot i is the stage's link ENVIRONMENT_LINKS[i], else
// the first visible object of type ENVIRONMENT_TYPES[i].
constexpr int32 ENVIRONMENT_LINKS[] = {1101, 1102, 1103, 1104};
constexpr int32 ENVIRONMENT_TYPES[] = {5105, 5121, 5122, 5106};

// Shared by every document in the process, not kept per document. SetMode writes it, and it
// decides when a redraw is queued.
bool g_paintingMode = false;

bool InToolGroup(int32 tool)
{
  for (int32 t : TOOL_GROUP)
    if (t == tool) return true;
  return false;
}

// Whole seconds, as a time with denominator 1, e.g. Seconds(3) is 3/1.
BaseTime Seconds(int32 s) { return BaseTime(Real(s), 1.0f); }

// Depth-first pre-order step. It goes to the first child, else to the next sibling of the object
// or of its nearest ancestor that has one. Example: with A holding children B and C, B gives C,
// and C gives A's next sibling or null.
BaseObject* NextInTree(BaseObject* object)
{
  if (object->GetDownObject() != nullptr) return object->GetDownObject();
  for (BaseObject* node = object; node != nullptr; node = node->GetUpObject())
    if (node->GetNextObject() != nullptr) return node->GetNextObject();
  return nullptr;
}

// The name with a trailing "." or ".digits" removed.
String UniqueNameBase(const String& name)
{
  // Only the last dot counts. "Cube.12" gives "Cube", "Cube." gives "Cube", "Cube.3.4" gives
  // "Cube.3", and "Cube.a" is returned unchanged.
  int32 dot = -1;
  if (!name.FindLastChar('.', &dot)) return name;
  const int32 length = name.GetLength();
  if (dot == length - 1) return name.Left(dot);
  for (int32 i = dot + 1; i < length; ++i)
    if (name[i] < '0' || name[i] > '9') return name;
  return name.Left(dot);
}

// Tries the base itself, then base.1 up to base.tries, and stops at the first candidate the
// predicate reports as free. When every candidate is taken, the last one tried is returned anyway.
// Because the suffix is stripped first, a free "Cube" can replace "Cube.5".
template <typename Taken>
String UniqueName(const String& name, int32 tries, Taken taken)
{
  const String base = UniqueNameBase(name);
  String candidate;
  for (int32 i = 0; i <= tries; ++i) {
    candidate = i == 0 ? base : base + String(".") + String::FromLong(i);
    if (!taken(candidate)) break;
  }
  return candidate;
}

void SetContainer1Defaults(BaseContainer& c, const DocumentPrefs& prefs)
{
  // Set as a LONG first, then overwritten with the real: the entry keeps its place and becomes a real.
  c.SetInt(10001, 0);
  c.GetDataPointer(10001)->InitReal(0.0f);
  // Reads prefs_, so SetDefaults resets prefs_ before calling this.
  c.SetTime(10007, prefs.minTime);
  c.SetTime(10008, prefs.maxTime);
  c.SetFloat(10012, 0.2f);
  c.SetFloat(10013, 0.35f);
  c.SetFloat(10004, 1.0f);
  for (int32 id : {10014, 10015, 10016, 10018}) c.SetInt(id, 1);
  for (int32 id : {10019, 10020, 10051}) c.SetInt(id, 0);
  c.SetInt(10052, 1);
  c.SetFloat(10100, 0.0f);
  c.SetFloat(10101, 1.0f);
  c.SetTime(10102, Seconds(0));
  c.SetTime(10103, Seconds(3));
  c.SetInt(10104, 15);
  c.SetInt(10105, 1);
  for (int32 id : {10106, 10107, 10109}) c.SetInt(id, 0);
  for (int32 id : {10110, 10111}) c.SetInt(id, 1);
  c.SetInt(10046, 0);
  for (int32 id : {10045, 10042, 10043, 10044, 10047, 10034}) c.SetInt(id, 1);
  c.SetInt(10035, 0);
  c.SetInt(10036, 1);
  c.SetInt(10037, -1);
  c.SetFloat(10039, 0.0f);
  c.SetInt(10021, 1);
  c.SetInt(10050, 0);
  c.SetInt(DOCUMENT_TIMELINE_FROM_SELECTION, 1);
  c.SetInt(DOCUMENT_TIMELINE_LIST7, 1);
}

// Walks siblings and recurses into children. The except object keeps its bits, but its tags are
// cleared like all others. Bit 8 is cleared together with BIT_ACTIVE. Undo entries are recorded
// only for elements that were active and only when recordUndo is set.
void ClearActiveBits(BaseObject* object, bool recordUndo, BaseDocument* document, BaseObject* except)
{
  for (; object != nullptr; object = object->GetNextObject()) {
    if (object != except) {
      if (object->GetBit(BIT_ACTIVE) && recordUndo) document->AddUndo(UNDO_DEACTIVATE, object);
      object->DelBit(BIT_ACTIVE | 8);
    }
    for (ListNode* tag = object->GetTagList()->GetFirst(); tag != nullptr; tag = tag->GetNext()) {
      auto* named = static_cast<BaseList2D*>(tag);
      if (named->GetBit(BIT_ACTIVE) && recordUndo) document->AddUndo(UNDO_DEACTIVATE, named);
      named->DelBit(BIT_ACTIVE | 8);
    }
    ClearActiveBits(object->GetDownObject(), recordUndo, document, except);
  }
}

// Same walk as ClearActiveBits, but it clears only BIT_ACTIVE on tags and always records undo for
// active ones.
void ClearActiveTags(BaseObject* object, BaseDocument* document, BaseTag* except)
{
  for (; object != nullptr; object = object->GetNextObject()) {
    for (ListNode* tag = object->GetTagList()->GetFirst(); tag != nullptr; tag = tag->GetNext()) {
      auto* named = static_cast<BaseList2D*>(tag);
      if (named == except) continue;
      if (named->GetBit(BIT_ACTIVE)) document->AddUndo(UNDO_DEACTIVATE, named);
      named->DelBit(BIT_ACTIVE);
    }
    ClearActiveTags(object->GetDownObject(), document, except);
  }
}

// Mode 1 activates, 2 deactivates (each with its undo); true when the bit changed.
bool ToggleActive(BaseDocument* document, BaseList2D* element, int32 mode)
{
  // Any mode other than 1 or 2, or a bit already in the wanted state, leaves the element alone and
  // returns false.
  if (mode == 2 && element->GetBit(BIT_ACTIVE)) {
    document->AddUndo(UNDO_DEACTIVATE, element);
    element->DelBit(BIT_ACTIVE);
    return true;
  }
  if (mode == 1 && !element->GetBit(BIT_ACTIVE)) {
    document->AddUndo(UNDO_ACTIVATE, element);
    element->SetBit(BIT_ACTIVE);
    return true;
  }
  return false;
}

// Every hook call in this file is skipped when its hook is not installed, so an unset hook makes
// the call a no-op.
void Sync(int32 id, int32 sub)
{
  if (GetDocumentHooks().syncMessage != nullptr) GetDocumentHooks().syncMessage(id, sub);
}

void BakePainting()
{
  if (GetDocumentHooks().bakeProjectionPaint != nullptr) GetDocumentHooks().bakeProjectionPaint(0);
}

} // namespace

DocumentHooks& GetDocumentHooks()
{
  // Built on first use with every hook null until some module sets it.
  static DocumentHooks hooks;
  return hooks;
}

// Construction.

BaseDocument::BaseDocument(bool createDefaults)
    : embeddedDraw_(new (std::nothrow) BaseDraw), axis_(new (std::nothrow) NullObject),
      undo_(new (std::nothrow) BaseUndo(this))
{
  // Markers are keys of the marker kind.
  markers_.SetElementRegistryType(REGISTRYTYPE_KEY);
  // Init runs only when all three allocations succeeded, because && stops at the first null.
  // IsValid then reports the combined result.
  valid_ = embeddedDraw_ != nullptr && axis_ != nullptr && undo_ != nullptr && Init(createDefaults) != 0;
}

BaseDocument::~BaseDocument()
{
  // The undo buffer is flushed before any element list is freed. Render data, view panels and
  // scene hooks are flushed here because FreeElements leaves them alone.
  ForgetActiveDocument(GetWorld(), this);
  if (undo_ != nullptr) undo_->Flush();
  FreeElements();
  renderData_.FlushAll();
  viewPanels_.FlushAll();
  sceneHooks_.FlushAll();
}

void BaseDocument::SetDefaults()
{
  // prefs_ must be reset first, because SetContainer1Defaults copies its min and max times.
  prefs_.CopyFrom(DocumentPrefs());
  soundA_ = SoundFileRecord();
  soundB_ = SoundFileRecord();
  Filename sound(GeLoadString(STRING_SOUND_FILE));
  sound.SetSuffix(String("wav"));
  soundA_.file = sound;
  soundB_.file = sound;
  // Both records get the same file, but only the second one is disabled.
  soundB_.enabled = 0;

  // All six containers are emptied. Indices 0 to 3 are filled here and index 5 by the modelling
  // hook, while index 4 stays empty.
  for (BaseContainer& c : settings_) c.FlushAll();
  SetContainer1Defaults(settings_[0], prefs_);
  settings_[1].SetInt(10001, 1);
  settings_[2].SetInt(10001, 0);
  BaseContainer inner;
  inner.SetInt(100, 0);
  inner.SetInt(102, 1);
  BaseContainer outer;
  outer.SetContainer(0, inner);
  // Entry 10002 of container 3 holds a container whose entry 0 is inner. Init treats the absence
  // of this entry as failure.
  settings_[2].SetContainer(10002, outer);
  settings_[2].SetInt(10003, 1);
  settings_[3].SetInt(10001, 0);
  settings_[3].SetInt(10002, 1);
  if (GetDocumentHooks().modelingDefaults != nullptr) GetDocumentHooks().modelingDefaults(&settings_[5]);

  // The document's own data container is not flushed above, so an existing paint settings
  // container survives a second SetDefaults.
  BaseContainer& data = GetSettings();
  data.SetInt(50006, 0);
  data.SetInt(50008, 0);
  data.SetInt(50009, 1);
  if (data.GetContainerPointer(DOCUMENT_PAINT_SETTINGS) == nullptr)
    data.SetContainer(DOCUMENT_PAINT_SETTINGS, BaseContainer(DOCUMENT_PAINT_SETTINGS));
  if (GetDocumentHooks().paintSettings != nullptr) GetDocumentHooks().paintSettings(&data);
}

int32 BaseDocument::Init(bool createDefaults)
{
  // Owners are set before anything is inserted so that every list reports this document.
  for (GeListHead* head :
       {&objects_, &materials_, &renderData_, &markers_, &viewPanels_, &sceneHooks_, &list7_, &list8_})
    head->SetOwner(this);
  activeView_ = 0;
  changed_ = 0;
  SetDefaults();
  reservedSwitch_ = 1;
  if (settings_[2].GetContainerPointer(10002) == nullptr) return 0;
  // Clones stop here. Their render data and scene hooks come from the copy in CopyData instead.
  if (!createDefaults) return 1;

  auto* renderData = static_cast<RenderData*>(RenderData::Alloc());
  if (renderData == nullptr) return 0;
  renderData->InsertUnder(&renderData_);
  // Active from the start, so GetActiveRenderData finds it rather than falling back to the global
  // default.
  renderData->SetBit(BIT_ACTIVE);
  renderData->AddVideoPost(VIDEOPOST_GLOW);
  renderData->AddVideoPost(VIDEOPOST_LENSEFFECTS);

  RegistryEntry* cursor = nullptr;
  for (RegistryEntry* entry = RegistryGetFirst(REGISTRYTYPE_SCENEHOOK, &cursor); entry != nullptr;
       entry = RegistryGetNext(&cursor)) {
    PluginSceneHook* hook = NewSceneHook(static_cast<const NodePlugin*>(entry->GetData()));
    // Returning here leaves the hooks already inserted in sceneHooks_, where the destructor
    // flushes them. The constructor marks the document invalid.
    if (hook == nullptr) return 0;
    hook->InsertUnder(&sceneHooks_);
  }
  return 1;
}

// Render data, view panels and scene hooks are not touched. Both CopyData on failure and the
// destructor rely on this split.
void BaseDocument::FreeElements()
{
  materials_.FlushAll();
  objects_.FlushAll();
  markers_.FlushAll();
  list7_.FlushAll();
  list8_.FlushAll();
}

Atom* BaseDocument::GetClone(int32 flags, AliasTable* translator)
{
  // Built without defaults, so CopyTo fills the lists from this document. A clone that is invalid
  // or fails to copy is deleted, and null is returned.
  auto* clone = new (std::nothrow) BaseDocument(false);
  if (clone == nullptr) return nullptr;
  if (!clone->IsValid() || !CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

namespace {
// Walks both trees in lockstep: siblings, then sub-lists paired by index, then children. It stops
// at the end of the shorter list, so it assumes the target mirrors the source.
void SendCopied(ListNode* source, ListNode* target)
{
  for (; source != nullptr && target != nullptr; source = source->GetNext(), target = target->GetNext()) {
    target->Message(MSG_DOCUMENT_COPIED, source);
    SubListRecord from[SUBLIST_CAPACITY], to[SUBLIST_CAPACITY];
    const int32 a = source->GetSubLists(from, SUBLIST_CAPACITY);
    const int32 b = target->GetSubLists(to, SUBLIST_CAPACITY);
    // GetSubLists returns the full count even past the table's capacity, so the loop also stops at
    // SUBLIST_CAPACITY.
    for (int32 i = 0; i < a && i < b && i < SUBLIST_CAPACITY; ++i)
      if (from[i].head != nullptr && to[i].head != nullptr)
        SendCopied(from[i].head->GetFirst(), to[i].head->GetFirst());
    SendCopied(source->GetDown(), target->GetDown());
  }
}
} // namespace

bool BaseDocument::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  // A destination that is not a document fails before anything is copied.
  auto* target = dynamic_cast<BaseDocument*>(destination);
  if (target == nullptr || !BaseList2D::CopyData(destination, flags | COPY_DOCUMENT, translator))
    return false;
  target->path_ = path_;
  target->name_ = name_;
  target->prefs_.CopyFrom(prefs_);
  target->time_ = time_;
  target->mode_ = mode_;
  target->tool_ = tool_;
  // Only position, scale and rotation of the axis object are carried over, not the object itself.
  target->axis_->SetPosition(axis_->GetPos());
  target->axis_->SetScale(axis_->GetScale());
  target->axis_->SetRotation(axis_->GetRot());
  target->activeView_ = activeView_;
  for (int32 i = 0; i < DOCUMENT_SETTINGS_COUNT; ++i) target->settings_[i] = settings_[i];
  // Clears bit 0x4 and forces COPY_DOCUMENT on, e.g. flags 0x405 become 0x401.
  const int32 listFlags = (flags & ~0x404) | COPY_DOCUMENT;
  // Copies run in this order and stop at the first failure. Markers and the two extra lists are
  // not copied here.
  const bool ok = renderData_.CopyTo(&target->renderData_, listFlags, translator) &&
                  viewPanels_.CopyTo(&target->viewPanels_, listFlags, translator) &&
                  sceneHooks_.CopyTo(&target->sceneHooks_, listFlags, translator) &&
                  materials_.CopyTo(&target->materials_, listFlags, translator) &&
                  objects_.CopyTo(&target->objects_, listFlags, translator);
  if (!ok) {
    // Frees materials, objects, markers and the extra lists of the target. Render data, view
    // panels and scene hooks that were already copied stay.
    target->FreeElements();
    return false;
  }
  // The document is notified first, then every copied element of the object tree with its source.
  target->Message(MSG_DOCUMENT_COPIED, this);
  SendCopied(objects_.GetFirst(), target->objects_.GetFirst());
  return true;
}

// Lists and lookups.

BaseObject* BaseDocument::GetFirstObject() const { return static_cast<BaseObject*>(objects_.GetFirst()); }
BaseMaterial* BaseDocument::GetFirstMaterial() const
{
  return static_cast<BaseMaterial*>(materials_.GetFirst());
}
RenderData* BaseDocument::GetFirstRenderData() const
{
  return static_cast<RenderData*>(renderData_.GetFirst());
}

void BaseDocument::InsertObject(BaseObject* object, BaseObject* parent, BaseObject* predecessor,
                                bool uniqueName)
{
  if (object == nullptr) return;
  // Naming runs after insertion because MakeUniqueObjectName compares against the siblings of the
  // list the object now sits in.
  objects_.Insert(object, parent, predecessor);
  if (uniqueName) MakeUniqueObjectName(object);
}

void BaseDocument::InsertObjectLast(BaseObject* object) { objects_.InsertLast(object); }

void BaseDocument::InsertMaterial(BaseMaterial* material, BaseMaterial* predecessor, bool uniqueName)
{
  if (material == nullptr) return;
  if (uniqueName) MakeUniqueMaterialName(material);
  materials_.Insert(material, nullptr, predecessor);
}

void BaseDocument::InsertMaterialLast(BaseMaterial* material) { materials_.InsertLast(material); }

void BaseDocument::InsertRenderData(RenderData* renderData, RenderData* predecessor)
{
  renderData_.Insert(renderData, nullptr, predecessor);
}

void BaseDocument::InsertMarkerLast(BaseList2D* marker) { markers_.InsertLast(marker); }

BaseObject* BaseDocument::FindObject(const String& name) const
{
  // The first match in NextInTree order wins.
  if (name.GetLength() == 0) return nullptr;
  for (BaseObject* object = GetFirstObject(); object != nullptr; object = NextInTree(object))
    if (object->GetName().IsEqual(name)) return object;
  return nullptr;
}

BaseMaterial* BaseDocument::FindMaterial(const String& name) const
{
  // Top-level materials only. Unlike FindObject, an empty name is not rejected.
  for (ListNode* node = materials_.GetFirst(); node != nullptr; node = node->GetNext())
    if (static_cast<BaseList2D*>(node)->GetName().IsEqual(name)) return static_cast<BaseMaterial*>(node);
  return nullptr;
}

BaseList2D* BaseDocument::FindMarker(const String& name) const
{
  for (ListNode* node = markers_.GetFirst(); node != nullptr; node = node->GetNext())
    if (static_cast<BaseList2D*>(node)->GetName().IsEqual(name)) return static_cast<BaseList2D*>(node);
  return nullptr;
}

namespace {
// Uses a strict > comparison, so the first of equal scores is kept. Starting at -1 means any score
// of 0 or more beats having no result. An empty list gives null.
template <typename Next>
BaseList2D* BestMatch(ListNode* first, const String& name, Next next)
{
  BaseList2D* best = nullptr;
  int32 bestScore = -1;
  for (ListNode* node = first; node != nullptr; node = next(node)) {
    auto* element = static_cast<BaseList2D*>(node);
    const int32 score = element->GetName().GetMatchScore(name);
    if (score > bestScore) {
      bestScore = score;
      best = element;
    }
  }
  return best;
}
ListNode* NextSibling(ListNode* node) { return node->GetNext(); }
} // namespace

BaseObject* BaseDocument::FindBestObject(const String& name) const
{
  return static_cast<BaseObject*>(BestMatch(GetFirstObject(), name, [](ListNode* n) -> ListNode* {
    return NextInTree(static_cast<BaseObject*>(n));
  }));
}

BaseMaterial* BaseDocument::FindBestMaterial(const String& name) const
{
  return static_cast<BaseMaterial*>(BestMatch(materials_.GetFirst(), name, NextSibling));
}

BaseList2D* BaseDocument::FindBestMarker(const String& name) const
{
  return BestMatch(markers_.GetFirst(), name, NextSibling);
}

void BaseDocument::MakeUniqueObjectName(BaseObject* object) const
{
  if (object == nullptr) return;
  // The siblings are the parent's children, else the document's top level. A top-level object held
  // by another list head is compared with that list instead. An object in no list has nothing to
  // compare with and gets its base name.
  ListNode* first = object->GetUpObject() != nullptr ? object->GetUpObject()->GetDown() : objects_.GetFirst();
  if (object->GetUpObject() == nullptr && object->GetListHead() != &objects_) {
    GeListHead* head = object->GetListHead();
    first = head != nullptr ? head->GetFirst() : nullptr;
  }
  // Example: with siblings "Cube" and "Cube.1", an object named "Cube.7" becomes "Cube.2". The
  // object itself is skipped, so its own current name never counts as taken.
  object->SetName(UniqueName(object->GetName(), OBJECT_NAME_TRIES, [&](const String& candidate) {
    for (ListNode* node = first; node != nullptr; node = node->GetNext())
      if (node != object && static_cast<BaseList2D*>(node)->GetName().IsEqual(candidate)) return true;
    return false;
  }));
}

void BaseDocument::MakeUniqueMaterialName(BaseMaterial* material) const
{
  if (material == nullptr) return;
  material->SetName(UniqueName(material->GetName(), MATERIAL_NAME_TRIES, [&](const String& candidate) {
    for (ListNode* node = materials_.GetFirst(); node != nullptr; node = node->GetNext())
      if (node != material && static_cast<BaseList2D*>(node)->GetName().IsEqual(candidate)) return true;
    return false;
  }));
}

int32 BaseDocument::GetSubLists(SubListRecord* table, int32 capacity)
{
  // The base class records come first and the four document lists follow in this order. count
  // includes records that did not fit, so a caller with a null table or a small capacity learns
  // the size it needs.
  int32 count = BaseList2D::GetSubLists(table, capacity);
  const SubListRecord own[] = {
    {&materials_, nullptr, NODE_TYPE_BASEMATERIAL, 1},
    {&objects_, nullptr, NODE_TYPE_OBJECT, 1},
    {&renderData_, nullptr, NODE_TYPE_RENDERDATA, 1},
    {&sceneHooks_, nullptr, NODE_TYPE_SCENEHOOK, 0},
  };
  for (const SubListRecord& record : own) {
    if (table != nullptr && count < capacity) table[count] = record;
    ++count;
  }
  return count;
}

// Active elements.

void BaseDocument::SetActiveObject(BaseObject* object, int32 mode)
{
  // Modes 1 and 2 change only this object, and the changed flag is set only when its bit really
  // flipped. Any other mode makes the selection exclusive. A null object there clears all objects
  // without setting the changed flag.
  if (mode == 1 || mode == 2) {
    if (object != nullptr && ToggleActive(this, object, mode)) activeObjectsChanged_ = true;
  } else {
    GetSettings().RemoveData(DOCUMENT_MULTISELECTION_LINK);
    // The activation undo is recorded before the deactivations of the other objects.
    if (object != nullptr && !object->GetBit(BIT_ACTIVE)) AddUndo(UNDO_ACTIVATE, object);
    ClearActiveBits(GetFirstObject(), true, this, object);
    if (object != nullptr) {
      object->SetBit(BIT_ACTIVE);
      activeObjectsChanged_ = true;
    }
  }
  // Set in every mode, even when nothing changed.
  selectionState_ = 2;
}

void BaseDocument::SetActiveTag(BaseTag* tag, int32 mode)
{
  if (mode == 1 || mode == 2) {
    if (tag != nullptr) ToggleActive(this, tag, mode);
  } else {
    if (tag != nullptr && !tag->GetBit(BIT_ACTIVE)) AddUndo(UNDO_ACTIVATE, tag);
    // Tags use the exclusive walk that always records undo and clears only BIT_ACTIVE.
    ClearActiveTags(GetFirstObject(), this, tag);
    if (tag != nullptr) tag->SetBit(BIT_ACTIVE);
  }
  selectionState_ = 2;
}

void BaseDocument::SetActiveMat(BaseMaterial* material, int32 mode)
{
  if (mode == 1 || mode == 2) {
    if (material != nullptr) ToggleActive(this, material, mode);
  } else {
    if (material != nullptr && !material->GetBit(BIT_ACTIVE)) AddUndo(UNDO_ACTIVATE, material);
    for (ListNode* node = materials_.GetFirst(); node != nullptr; node = node->GetNext()) {
      auto* other = static_cast<BaseList2D*>(node);
      if (other == material) continue;
      if (other->GetBit(BIT_ACTIVE)) AddUndo(UNDO_DEACTIVATE, other);
      other->DelBit(BIT_ACTIVE);
    }
    if (material != nullptr) material->SetBit(BIT_ACTIVE);
  }
  selectionState_ = 2;
}

// No undo is recorded. A null argument clears every render data, so GetActiveRenderData then
// returns the global default.
void BaseDocument::SetActiveRData(RenderData* renderData)
{
  for (ListNode* node = renderData_.GetFirst(); node != nullptr; node = node->GetNext())
    static_cast<BaseList2D*>(node)->DelBit(BIT_ACTIVE);
  if (renderData != nullptr) renderData->SetBit(BIT_ACTIVE);
}

BaseObject* BaseDocument::GetActiveObject() const
{
  // Returns null for no active object and also for more than one, stopping at the second one
  // found.
  BaseObject* found = nullptr;
  for (BaseObject* object = GetFirstObject(); object != nullptr; object = NextInTree(object))
    if (object->GetBit(BIT_ACTIVE)) {
      if (found != nullptr) return nullptr;
      found = object;
    }
  return found;
}

BaseMaterial* BaseDocument::GetActiveMaterial() const
{
  BaseMaterial* found = nullptr;
  for (ListNode* node = materials_.GetFirst(); node != nullptr; node = node->GetNext())
    if (static_cast<BaseList2D*>(node)->GetBit(BIT_ACTIVE)) {
      if (found != nullptr) return nullptr;
      found = static_cast<BaseMaterial*>(node);
    }
  return found;
}

BaseTag* BaseDocument::GetOnlyActiveTag() const
{
  BaseTag* found = nullptr;
  for (BaseObject* object = GetFirstObject(); object != nullptr; object = NextInTree(object))
    for (ListNode* node = object->GetTagList()->GetFirst(); node != nullptr; node = node->GetNext())
      if (static_cast<BaseList2D*>(node)->GetBit(BIT_ACTIVE)) {
        if (found != nullptr) return nullptr;
        found = static_cast<BaseTag*>(node);
      }
  return found;
}

BaseTag* BaseDocument::GetActiveTag() const
{
  // A single active tag of another type gives null without looking at the object. When no tag or
  // several tags are active, the active object's texture tag is used.
  if (BaseTag* tag = GetOnlyActiveTag()) return tag->GetType() == NODE_TYPE_TEXTURETAG ? tag : nullptr;
  BaseObject* object = GetActiveObject();
  return object != nullptr ? object->GetTag(NODE_TYPE_TEXTURETAG) : nullptr;
}

RenderData* BaseDocument::GetActiveRenderData() const
{
  for (ListNode* node = renderData_.GetFirst(); node != nullptr; node = node->GetNext())
    if (static_cast<BaseList2D*>(node)->GetBit(BIT_ACTIVE)) return static_cast<RenderData*>(node);
  return GetDefaultRenderData();
}

// Views.

BaseDraw* BaseDocument::GetPanelBaseDraw(int32 n) const
{
  // Example: with four views per panel, n = 6 skips one panel and asks the second panel for its
  // view 2. Too few panels give null.
  if (n < 0) return nullptr;
  ListNode* panel = viewPanels_.GetFirst();
  for (int32 i = 0; panel != nullptr && i < n / VIEWPANEL_VIEWS; ++i) panel = panel->GetNext();
  return panel != nullptr ? static_cast<ViewPanel*>(panel)->GetBaseDraw(n % VIEWPANEL_VIEWS) : nullptr;
}

BaseDraw* BaseDocument::GetBaseDraw(int32 n) const
{
  if (BaseDraw* view = GetPanelBaseDraw(n)) return view;
  // Order of fallback: the panel's view, the global default view, then this document's embedded
  // view.
  return GetDefaultBaseDraw() != nullptr ? GetDefaultBaseDraw() : embeddedDraw_.get();
}

void BaseDocument::SetActiveBaseDraw(int32 n)
{
  // Re-selecting the current view neither bakes nor syncs.
  if (n == activeView_) return;
  BakePainting();
  activeView_ = n;
  if (GetDocumentHooks().activateView != nullptr) GetDocumentHooks().activateView(this, GetBaseDraw(n));
  // The mode sync goes out only while mode_ is 0, and it is sent before the view sync.
  if (mode_ == 0) Sync(SYNC_MODE_CHANGED, SYNC_MODE_CHANGED_SUB);
  Sync(SYNC_ACTIVATE_VIEW, SYNC_ACTIVATE_VIEW_SUB);
}

int32 BaseDocument::GetRenderViewIndex() const { return GetSettings().GetInt(DOCUMENT_RENDER_VIEW); }
void BaseDocument::SetRenderViewIndex(int32 n) { GetSettings().SetInt(DOCUMENT_RENDER_VIEW, n); }

void BaseDocument::ApplyViewPanelsToWindows()
{
  if (GetDocumentHooks().applyViewPanels != nullptr) GetDocumentHooks().applyViewPanels(this);
}

void BaseDocument::StoreViewPanelsFromWindows()
{
  if (GetDocumentHooks().storeViewPanels != nullptr) GetDocumentHooks().storeViewPanels(this);
}

namespace {
// A sky with a compositing tag counts only while the camera sees it.
bool CountsAsVisible(const BaseObject* object)
{
  // Objects of other types always count.
  if (object->GetType() != SKY_OBJECT) return true;
  const auto* tag = static_cast<const CompositingTag*>(object->GetTag(NODE_TYPE_COMPOSITINGTAG));
  return tag == nullptr || tag->GetData().seenByCamera != 0;
}

BaseObject* FindVisible(BaseObject* object, int32 type, bool editor, int32 inherited)
{
  for (; object != nullptr; object = object->GetNextObject()) {
    // Each child resolves its mode from its parent's resolved mode, starting from MODE_UNDEF at
    // the top. The first match in depth-first order is returned.
    const int32 mode = editor ? object->ResolveEditorMode(inherited) : object->ResolveRenderMode(inherited);
    if (object->GetType() == type && mode == MODE_ON && CountsAsVisible(object)) return object;
    if (BaseObject* found = FindVisible(object->GetDownObject(), type, editor, mode)) return found;
  }
  return nullptr;
}
} // namespace

BaseObject* BaseDocument::FindVisibleObjectOfType(int32 type, bool editor) const
{
  return FindVisible(GetFirstObject(), type, editor, MODE_UNDEF);
}

void BaseDocument::GetEnvironmentObjects(bool editor, BaseObject* result[4]) const
{
  BaseObject* stage = FindVisibleObjectOfType(STAGE_OBJECT, editor);
  for (int32 i = 0; i < 4; ++i) {
    result[i] = nullptr;
    // A stage link that does not resolve to an object falls back to the type search for that slot
    // only. Without a stage, every slot uses the type search.
    if (stage != nullptr)
      result[i] =
        dynamic_cast<BaseObject*>(stage->GetSettings().GetLink(ENVIRONMENT_LINKS[i], this, NODE_TYPE_OBJECT));
    if (result[i] == nullptr) result[i] = FindVisibleObjectOfType(ENVIRONMENT_TYPES[i], editor);
  }
}

bool BaseDocument::IsObjectKindShown(const BaseObject* object) const
{
  const int32 mask = GetSettings().GetInt(DOCUMENT_VIEW_FILTER);
  if (mask == 0 || object == nullptr) return true;
  // Bit (type - 5100) & 31 of the mask hides that kind. Example: type 5105 gives kind 5 and is
  // hidden when mask bit 32 is set. A mask of 0 or a null object shows everything.
  const int32 kind = (object->GetType() - 5100) & 31;
  return (mask & (1 << kind)) == 0;
}

// Editor state.

void BaseDocument::SetMode(int32 mode)
{
  // -1 returns to the remembered previous mode.
  if (mode == -1) mode = previousMode_;
  const bool wasPainting = mode_ == DOCUMENT_MODE_PAINT;
  // Leaving the paint mode does not overwrite previousMode_. Example: 11 to 12 stores 11, and a
  // later -1 goes back to 11 while previousMode_ stays 11.
  if (mode != mode_ && !wasPainting) previousMode_ = mode_;
  mode_ = mode;
  g_paintingMode = mode == DOCUMENT_MODE_PAINT;
  // A redraw is queued only when the global painting state flips.
  if (wasPainting != g_paintingMode) GeEventAddRedraw(0);
  // Bakes whenever the new mode is not painting, even if it was not painting before.
  if (!g_paintingMode) BakePainting();
  Sync(SYNC_ACTIVATE_VIEW, SYNC_ACTIVATE_VIEW_SUB);
}

bool BaseDocument::SetTool(int32 tool, bool keep)
{
  // Crossing into or out of the tool group remembers the old tool unless keep is set. Example:
  // 12152 to 12256 stores 12152. The return value tells whether the new tool is in the group.
  if (!keep && InToolGroup(tool_) != InToolGroup(tool)) groupReturnTool_ = tool_;
  tool_ = tool;
  return InToolGroup(tool);
}

void BaseDocument::ToggleSavedTool(bool onlyRestore)
{
  // A saved tool is restored and cleared. Otherwise the current tool is saved without changing it,
  // unless onlyRestore is set.
  if (savedTool_ != 0) {
    tool_ = savedTool_;
    savedTool_ = 0;
  } else if (!onlyRestore) {
    savedTool_ = tool_;
  }
}

AxisLocks* BaseDocument::GetToolAxisLocks()
{
  for (int32 i = 0; i < 3; ++i)
    if (AXIS_LOCK_TOOLS[i] == tool_) return &axisLocks_[i];
  return &axisLocks_[3];
}

void BaseDocument::SetChanged(bool alsoUndo)
{
  changed_ = 1;
  // The undo history is marked lost only on request. The title is updated even when no world is
  // returned.
  if (alsoUndo && undo_ != nullptr) undo_->MarkHistoryLost();
  if (World* world = GetWorld()) world->UpdateTitle(false);
}

BaseContainer* BaseDocument::GetSettingsInstance(int32 n)
{
  // One-based: n = 1 gives settings_[0], and anything outside 1 to 6 gives null.
  return n >= 1 && n <= DOCUMENT_SETTINGS_COUNT ? &settings_[n - 1] : nullptr;
}

// Time.

namespace {
BaseTime Clamp(const BaseTime& t, const BaseTime& low, const BaseTime& high)
{
  // Assumes low <= high, which SetMinTime and SetMaxTime keep.
  return t < low ? low : t > high ? high : t;
}
} // namespace

void BaseDocument::SetMinTime(const BaseTime& t)
{
  // The minimum can never pass the maximum, and the loop range is pulled back inside afterwards.
  prefs_.minTime = t > prefs_.maxTime ? prefs_.maxTime : t;
  ClampLoop();
}

void BaseDocument::SetMaxTime(const BaseTime& t)
{
  prefs_.maxTime = t < prefs_.minTime ? prefs_.minTime : t;
  ClampLoop();
}

void BaseDocument::ClampLoop()
{
  prefs_.loopMinTime = Clamp(prefs_.loopMinTime, prefs_.minTime, prefs_.maxTime);
  prefs_.loopMaxTime = Clamp(prefs_.loopMaxTime, prefs_.minTime, prefs_.maxTime);
}

void BaseDocument::SetLoopMinTime(const BaseTime& t)
{
  const BaseTime value = Clamp(t, prefs_.minTime, prefs_.maxTime);
  // Clamped into the document range, then held at or below the loop maximum. Example: range 0 to 3
  // s and loop 1 to 2 s, so 5 s becomes 3 s and then 2 s.
  prefs_.loopMinTime = value > prefs_.loopMaxTime ? prefs_.loopMaxTime : value;
}

void BaseDocument::SetLoopMaxTime(const BaseTime& t)
{
  const BaseTime value = Clamp(t, prefs_.minTime, prefs_.maxTime);
  prefs_.loopMaxTime = value < prefs_.loopMinTime ? prefs_.loopMinTime : value;
}

void BaseDocument::GetAnimatedTimeRange(BaseTime* start, BaseTime* end) const
{
  constexpr int32 NODE_TYPE_PARTICLE_EMITTER = 5109;
  constexpr int32 EMITTER_TIME = 1018;
  // Sentinels for an empty scene: the result stays start 10000 s and end -10000 s, which
  // FitTimeToAnimation leaves without effect.
  BaseTime first = Seconds(10000), last = Seconds(-10000);
  auto take = [&](const BaseTime& a, const BaseTime& b) {
    if (a < first) first = a;
    if (b > last) last = b;
  };
  const auto animatedRange = GetDocumentHooks().animatedRange;
  for (BaseObject* object = GetFirstObject(); object != nullptr; object = NextInTree(object)) {
    // An emitter's time parameter counts as a moment of the animation.
    if (object->GetType() == NODE_TYPE_PARTICLE_EMITTER) {
      const BaseTime t = object->GetSettings().GetTime(EMITTER_TIME);
      take(t, t);
    }
    BaseTime a, b;
    // Without the hook only emitters contribute.
    if (animatedRange != nullptr && animatedRange(object, &a, &b)) take(a, b);
  }
  if (start != nullptr) *start = first;
  if (end != nullptr) *end = last;
}

void BaseDocument::FitTimeToAnimation()
{
  BaseTime start, end;
  GetAnimatedTimeRange(&start, &end);
  // Only widens: a start later than minTime or an end earlier than maxTime is ignored.
  if (start < prefs_.minTime) SetMinTime(start);
  if (end > prefs_.maxTime) SetMaxTime(end);
}

// Undo.

bool BaseDocument::AddUndo(int32 type, BaseList2D* element)
{
  // Each undo call returns false when the buffer could not be allocated.
  return undo_ != nullptr && undo_->AddUndo(type, element);
}
bool BaseDocument::StartUndo() { return undo_ != nullptr && undo_->StartUndo(); }
bool BaseDocument::EndUndo() { return undo_ != nullptr && undo_->EndUndo(); }
bool BaseDocument::DoUndo() { return undo_ != nullptr && undo_->DoUndo(); }
bool BaseDocument::DoRedo() { return undo_ != nullptr && undo_->DoRedo(); }

// Messages.

bool BaseDocument::Message(int32 id, void* data)
{
  if (id == MSG_DOCUMENT_RECORD_KEYS) {
    auto record = GetDocumentHooks().recordPlacementKeys;
    // Handled by the hook only when both it and the data exist. The message still goes to the base
    // class below.
    if (record != nullptr && data != nullptr) record(this, static_cast<KeyRecordRequest*>(data));
  }
  if (id == MSG_DOCUMENT_LOADED && data != nullptr) {
    const auto* converted = static_cast<const DocumentLoadedData*>(data);
    // Version 0 is ignored. Any other version is stored and forwarded with the same data to every
    // view panel.
    if (converted->version != 0) {
      convertedVersion_ = converted->version;
      for (ListNode* panel = viewPanels_.GetFirst(); panel != nullptr; panel = panel->GetNext())
        panel->Message(id, data);
    }
  }
  // The base class sees every message, and its result is returned.
  return BaseList2D::Message(id, data);
}
