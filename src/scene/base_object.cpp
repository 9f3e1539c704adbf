// Objects: construction, tags, modes, the dirty state, file chunks, copying and messages.
#include "scene/base_object.h"

#include <new>

#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "foundation/pool_list.h"
#include "gui/windows/emu_window.h"
#include "resource/ge_load_string.h"
#include "scene/atom_array.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/builtin_tags.h"
#include "scene/display_tag.h"
#include "scene/node_alloc.h"
#include "scene/object_hooks.h"
#include "scene/texture_tag.h"
#include "scene/variable_tag.h"

namespace {

constexpr int32 FILE_VERSION_OBJECT_FIELDS = 7500;
constexpr int32 FILE_VERSION_CAMERA_TRIGGER = 7989;
constexpr int32 NODE_TYPE_CAMERA = 5103;
constexpr int32 NODE_TYPE_PLUGINTAG_FAMILY = 5691;
constexpr int32 OBJECT_DATA_LEVEL = 2;
constexpr int32 MSG_COPY_ALIAS_DATA = 15;
constexpr int32 UNDO_OBJECT_BASEDATA_REC = 3;
// The geometry tags hear about element-count changes before every other tag.
constexpr int32 GEOMETRY_TAGS[] = {5600, 5604, 5672};

bool IsGeometryTag(int32 type)
{
  for (int32 t : GEOMETRY_TAGS)
    if (t == type) return true;
  return false;
}

// Old primitive and object codes and the classes that replace them.
int32 ReplacementOfOldObject(int32 code)
{
  static constexpr int32 CODES[][2] = {
    {1016, 5177}, {1017, 5178}, {1018, 5179}, {1019, 5180}, {2000, 5181},
    {2001, 5182}, {2002, 5183}, {2003, 5184}, {2004, 5175}, {2005, 5185},
    {2006, 5186}, {2007, 5176}, {2008, 5187}, {2009, 5188}, {2010, 5189},
  };
  for (const auto& pair : CODES)
    if (pair[0] == code) return pair[1];
  return 0;
}

ExpressionTriggerHook g_triggerHook = nullptr;
ViewProjectionHook g_projectionHook = nullptr;
BoxDrawHook g_boxDrawHook = nullptr;

} // namespace

void SetExpressionTriggerHook(ExpressionTriggerHook hook) { g_triggerHook = hook; }
void SetViewProjectionHook(ViewProjectionHook hook) { g_projectionHook = hook; }
void SetBoxDrawHook(BoxDrawHook hook) { g_boxDrawHook = hook; }

// Both dirty kinds are marked at construction, so a new object reads as changed at its first
// IsDirty check.
BaseObject::BaseObject() : tags_(this) { SetDirty(DIRTY_MATRIX | DIRTY_DATA); }

// The caches and dependency lists are freed before the tags are flushed; cacheOrigin_ is cleared
// first, so GetDocument on this object no longer forwards to the origin from then on.
BaseObject::~BaseObject()
{
  cacheOrigin_ = nullptr;
  FreeCaches();
  tags_.FlushAll();
}

// Each pointer is reset after deletion, so a second call deletes nothing and later accesses see
// null.
void BaseObject::FreeCaches()
{
  delete generatorCache_;
  generatorCache_ = nullptr;
  delete deformCache_;
  deformCache_ = nullptr;
  delete secondaryCache_;
  secondaryCache_ = nullptr;
  delete currentDependencies_;
  currentDependencies_ = nullptr;
  delete previousDependencies_;
  previousDependencies_ = nullptr;
}

// Returns null when memory runs out instead of throwing.
ListNode* BaseObject::Alloc() { return new (std::nothrow) BaseObject; }

BaseObject* BaseObject::GetUpObject() const
{
  ListNode* up = GetUp();
  // A top-level object's parent is a list head and yields null, as does a parent that is not an
  // object.
  if (up == nullptr || up->IsListHead()) return nullptr;
  return up->IsInstanceOf(NODE_TYPE_OBJECT) ? static_cast<BaseObject*>(up) : nullptr;
}

BaseTag* BaseObject::GetFirstTag() const { return static_cast<BaseTag*>(tags_.GetFirst()); }

// Modes and the dirty state.

void BaseObject::SetEditorMode(int32 mode)
{
  // Only a real change bumps the matrix counter; setting the same mode again leaves the object
  // clean.
  if (mode != editorMode_) SetDirty(DIRTY_MATRIX);
  editorMode_ = mode;
}

void BaseObject::SetRenderMode(int32 mode)
{
  if (mode != renderMode_) SetDirty(DIRTY_MATRIX);
  renderMode_ = mode;
}

void BaseObject::SetDeformMode(int32 mode)
{
  if (mode != deformMode_) SetDirty(DIRTY_DATA);
  deformMode_ = mode;
}

int32 BaseObject::GetDeformMode() const
{
  // The stored mode is kept but reported as 0 for objects whose info has none of the modifier,
  // generator or hierarchy bits.
  constexpr int32 DEFORMING = OBJECT_INFO_MODIFIER | OBJECT_INFO_GENERATOR | OBJECT_INFO_HIERARCHY;
  return (GetInfo() & DEFORMING) != 0 ? deformMode_ : 0;
}

void BaseObject::CycleDeformMode(bool forward)
{
  // Steps the stored mode, not GetDeformMode's answer, and wraps it into 0 or 1. Forward from 1
  // gives 2, then 0. Backward from 0 gives -1; C++ gives -1 % 2 == -1, plus 2 is 1, mod 2 is 1.
  const int32 next = deformMode_ + (forward ? 1 : -1);
  SetDeformMode(((next % 2) + 2) % 2);
}

bool BaseObject::IsDirty(int32 flags) const
{
  bool dirty = false;
  // Data dirtiness comes from the settings container's flag. Matrix dirtiness means the counter
  // moved since the last ResetDirty, which copies dirtyCounter_ into seenDirtyCounter_.
  if ((flags & DIRTY_DATA) != 0) dirty = dirty || GetSettings().IsDirty();
  if ((flags & DIRTY_MATRIX) != 0) dirty = dirty || dirtyCounter_ != seenDirtyCounter_;
  return dirty;
}

void BaseObject::ResetDirty()
{
  GetSettings().ClearDirty();
  seenDirtyCounter_ = dirtyCounter_;
}

void BaseObject::SetDirty(int32 flags)
{
  if ((flags & DIRTY_DATA) != 0) GetSettings().SetDirty();
  if ((flags & DIRTY_MATRIX) != 0) ++dirtyCounter_;
}

int32 BaseObject::GetDirty(int32 flags) const
{
  int32 dirty = 0;
  // The sum is a change stamp, not a flag: callers compare it with an earlier answer. With a
  // settings count of 3, a counter of 7 and both flags, the answer is 10.
  if ((flags & DIRTY_DATA) != 0) dirty += GetSettings().GetDirty();
  if ((flags & DIRTY_MATRIX) != 0) dirty += dirtyCounter_;
  return dirty;
}

// The virtual operations' base behaviour.

void BaseObject::FillDataContainer(BaseContainer* container)
{
  // Copies the whole settings container; a null target is ignored.
  if (container != nullptr) container->CopyFrom(GetSettings());
}

void BaseObject::TakeDataContainer(const BaseContainer& container)
{
  // Merges rather than replaces: each entry with a value overwrites the setting under its id, and
  // settings absent from the container stay as they were.
  ContainerBrowser browser(&container);
  int32 id = 0;
  ContainerData* value = nullptr;
  while (browser.GetNext(&id, &value))
    if (value != nullptr) GetSettings().SetData(id, *value);
}

bool BaseObject::Deform(BaseDocument*, BaseObject*, const Matrix&, const Matrix&, Real, int32, WorkerThread*)
{
  // The base class deforms nothing and reports success.
  return true;
}
// Null means the base class generates no cache.
BaseObject* BaseObject::Generate(HierarchyState*, int32) { return nullptr; }
void BaseObject::PrepareDeformer(BaseDocument*) {}
Vector BaseObject::GetBoundingCenter() { return Vector(); }
Vector BaseObject::GetBoundingRadius() { return Vector(); }

void BaseObject::DrawIcon(EmuWindow* target, int32 x, int32 y)
{
  IconData icon;
  // Nothing is drawn without a target or a plug-in icon bitmap. The icon's sub-rectangle is drawn
  // at ICON_SIZE square.
  if (target == nullptr || !GetPluginIcon(&icon) || icon.bmp == nullptr) return;
  target->DrawBitmap(icon.bmp, x, y, ICON_SIZE, ICON_SIZE, icon.x, icon.y, icon.w, icon.h, ICON_DRAW_MODE);
}

int32 BaseObject::DrawPass1(BaseDraw* view)
{
  // The bounding box is drawn only when a hook is installed; the pass answers 1 either way.
  if (g_boxDrawHook != nullptr) g_boxDrawHook(view, this);
  return 1;
}

int32 BaseObject::DrawPass0(BaseDraw*) { return 1; }
int32 BaseObject::DrawPass2(BaseDraw*) { return 1; }

void BaseObject::GetHandlePair(Vector* a, Vector* b)
{
  if (a != nullptr) *a = Vector();
  if (b != nullptr) *b = Vector();
}

int32 BaseObject::HitTest(BaseDraw* view, int32 x, int32 y, const Matrix& matrix, Real* depth)
{
  // Without a projection hook nothing can be hit. An object with a zero bounding radius is tested
  // as a point: a hit lies within 5 pixels of its projected origin on each axis.
  if (g_projectionHook == nullptr) return 0;
  constexpr int32 HIT_RADIUS = 5;
  Vector screen;
  const Vector radius = GetBoundingRadius();
  if (radius == Vector()) {
    if (!g_projectionHook(view, matrix.off, &screen)) return 0;
    if (x < screen.x - HIT_RADIUS || x > screen.x + HIT_RADIUS || y < screen.y - HIT_RADIUS ||
        y > screen.y + HIT_RADIUS)
      return 0;
    // The depth is the projected z of the object's origin.
    if (depth != nullptr) *depth = screen.z;
    return 1;
  }
  // Objects with a box are hit anywhere inside the screen rectangle that encloses the eight
  // projected box corners. One corner that fails to project makes a miss.
  Vector corners[8];
  GetBoxCorners(corners, matrix, false);
  // Extreme start values, so the first corner sets all four bounds.
  Real minX = 9e18f, minY = 9e18f, maxX = -9e18f, maxY = -9e18f;
  for (const Vector& corner : corners) {
    if (!g_projectionHook(view, corner, &screen)) return 0;
    minX = screen.x < minX ? screen.x : minX;
    minY = screen.y < minY ? screen.y : minY;
    maxX = screen.x > maxX ? screen.x : maxX;
    maxY = screen.y > maxY ? screen.y : maxY;
  }
  if (x < minX || x > maxX || y < minY || y > maxY) return 0;
  // If the origin fails to project here, the hit still counts and *depth is left unchanged.
  if (depth != nullptr && g_projectionHook(view, matrix.off, &screen)) *depth = screen.z;
  return 1;
}

int32 BaseObject::DetectHandle(BaseDraw*, int32, int32) { return 0; }

bool BaseObject::AnnounceChange()
{
  // Outside a document nothing happens; the answer is true in both cases.
  if (BaseDocument* document = GetDocument()) document->SetActiveObject(this, 0);
  return true;
}

void BaseObject::MoveHandle() {}

void BaseObject::GetBoxCorners(Vector corners[8], const Matrix& matrix, bool enlarge)
{
  const Vector c = GetBoundingCenter();
  Vector r = GetBoundingRadius();
  // Enlarging grows each half-extent by 5%.
  if (enlarge) r = r * 1.05f;
  // The four y = -1 corners come first, then the four y = +1 corners in the same x/z order. Each
  // corner is center ± radius on every axis, mapped through the matrix.
  static constexpr Real SIGNS[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
                                       {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1}};
  for (int32 i = 0; i < 8; ++i) {
    const Vector p(c.x + SIGNS[i][0] * r.x, c.y + SIGNS[i][1] * r.y, c.z + SIGNS[i][2] * r.z);
    Vector::MulMatrix(corners[i], p, matrix);
  }
}

// Tags.

BaseTag* BaseObject::InsertTag(BaseTag* tag, BaseTag* predecessor)
{
  // A null tag gives null before anything is marked dirty. For tags without TAG_INFO_MULTIPLE, an
  // object keeps only one tag of each type.
  if (tag == nullptr) return nullptr;
  Message(MSG_MARK_DIRTY, nullptr);
  if ((tag->GetInfo() & TAG_INFO_MULTIPLE) == 0) {
    // A predecessor of the same type is replaced. It is deleted, and the new tag goes under the
    // list head because the predecessor became null.
    if (predecessor != nullptr && predecessor->GetType() == tag->GetType()) {
      predecessor->Remove();
      delete predecessor;
      predecessor = nullptr;
    } else {
      // Otherwise every other tag of the type is deleted. The next pointer is taken first, because
      // the loop deletes the current node.
      for (ListNode* node = tags_.GetFirst(); node != nullptr;) {
        ListNode* next = node->GetNext();
        if (node != tag && node != predecessor && node->GetType() == tag->GetType()) {
          node->Remove();
          delete node;
        }
        node = next;
      }
    }
  }
  // The tag leaves any list it was in. A predecessor in some other list is ignored, and the tag
  // goes under this object's list head.
  tag->Remove();
  if (predecessor != nullptr && predecessor->GetListHead() == &tags_)
    tag->InsertAfter(predecessor);
  else
    tag->InsertUnder(&tags_);
  return tag;
}

BaseTag* BaseObject::MakeTag(int32 type, BaseTag* predecessor)
{
  // A null result from NewTagById passes through InsertTag as null.
  return InsertTag(NewTagById(type, 0), predecessor);
}

VariableTag* BaseObject::MakeVariableTag(int32 type, int32 count, BaseTag* predecessor)
{
  // A made tag that is not a VariableTag yields null and is not inserted.
  auto* tag = dynamic_cast<VariableTag*>(NewTagById(type, count));
  if (tag == nullptr) return nullptr;
  InsertTag(tag, predecessor);
  return tag;
}

void BaseObject::KillTag(int32 type, int32 n)
{
  // The object is only marked dirty when a tag was actually deleted.
  BaseTag* tag = GetTag(type, n);
  if (tag == nullptr) return;
  tag->Remove();
  delete tag;
  Message(MSG_MARK_DIRTY, nullptr);
}

BaseTag* BaseObject::GetTag(int32 type, int32 n) const
{
  for (ListNode* node = tags_.GetFirst(); node != nullptr; node = node->GetNext()) {
    // The plug-in tag family matches any tag of that family; every other type must match exactly.
    // n counts zero-based over the matches, so n = 1 gives the second.
    const bool match =
      type == NODE_TYPE_PLUGINTAG_FAMILY ? node->IsInstanceOf(type) : node->GetType() == type;
    if (match && n-- == 0) return static_cast<BaseTag*>(node);
  }
  return nullptr;
}

namespace {
// The object types whose new texture tags get a projection of their own.
constexpr int32 NODE_TYPE_FLOOR_OBJECT = 5104;
constexpr int32 NODE_TYPE_SKY_OBJECT = 5105;
constexpr int32 NODE_TYPE_FOREGROUND_OBJECT = 5121;
constexpr int32 NODE_TYPE_BACKGROUND_OBJECT = 5122;
constexpr Real HALF_PI = 1.5707963f;
} // namespace

int32 BaseObject::SetPhong(bool on, Real angle)
{
  // Any existing phong tag is removed first. Off answers 1; on answers 0 only when the new tag
  // cannot be made.
  KillTag(NODE_TYPE_PHONGTAG);
  if (!on) return 1;
  BaseTag* tag = MakeTag(NODE_TYPE_PHONGTAG);
  if (tag == nullptr) return 0;
  PhongTag::SetAngle(tag->GetSettings(), angle);
  return 1;
}

TextureTag* BaseObject::MakeTextureTag()
{
  auto* tag = static_cast<TextureTag*>(MakeTag(NODE_TYPE_TEXTURETAG));
  if (tag == nullptr) return nullptr;
  TextureProjection& projection = tag->GetProjection();
  // The projection is preset by object type: flat and turned for floors, a 500-unit size for
  // skies, frontal without tiling for fore- and backgrounds. For every other type, position and
  // rotation are reset.
  switch (GetType()) {
    case NODE_TYPE_FLOOR_OBJECT:
      projection.projectionKind = TEXTURETAG_PROJECTION_FLAT;
      projection.position = Vector();
      projection.SetRotation(Vector(0.0f, -HALF_PI, 0.0f));
      break;
    case NODE_TYPE_SKY_OBJECT: projection.size = Vector(500.0f, 500.0f, 500.0f); break;
    case NODE_TYPE_FOREGROUND_OBJECT:
    case NODE_TYPE_BACKGROUND_OBJECT:
      projection.projectionKind = TEXTURETAG_PROJECTION_FRONTAL;
      projection.tile = 0;
      break;
    default:
      projection.position = Vector();
      projection.SetRotation(Vector());
      break;
  }
  return tag;
}

TextureProjection* BaseObject::GetTextureTagData(int32 n) const
{
  // The projection of the nth texture tag, or null when there are fewer texture tags.
  auto* tag = static_cast<TextureTag*>(GetTag(NODE_TYPE_TEXTURETAG, n));
  return tag != nullptr ? &tag->GetProjection() : nullptr;
}

BaseMaterial* BaseObject::GetFirstTextureMaterial()
{
  const TextureProjection* projection = GetTextureTagData(0);
  return projection != nullptr ? projection->GetMaterial(GetDocument()) : nullptr;
}

Real BaseObject::GetVisibility(Real fallback) const
{
  const auto* tag = static_cast<const DisplayTag*>(GetTag(NODE_TYPE_DISPLAYTAG));
  // The display tag's value is used only while its switch is on; otherwise the caller's fallback
  // is returned.
  return tag != nullptr && tag->GetData().visibilitySwitch != 0 ? tag->GetData().visibility : fallback;
}

Real BaseObject::GetDetail(Real fallback) const
{
  const auto* tag = static_cast<const DisplayTag*>(GetTag(NODE_TYPE_DISPLAYTAG));
  return tag != nullptr && tag->GetData().lodSwitch != 0 ? tag->GetData().lod : fallback;
}

// True only while the object carries a tag of type 5629.
bool BaseObject::IsProtected() const { return GetTag(5629) != nullptr; }

bool BaseObject::CopyTagsTo(BaseObject* destination, int32 displayFilter, int32 variableFilter,
                            int32 keepFilter, AliasTable* translator) const
{
  // Each filter at -1 is ignored. At 0 it requires the tag's property to be absent; at any other
  // value it requires it to be present.
  if (destination == nullptr) return false;
  BaseTag* previous = nullptr;
  for (ListNode* node = tags_.GetFirst(); node != nullptr; node = node->GetNext()) {
    auto* tag = static_cast<BaseTag*>(node);
    const int32 info = tag->GetInfo();
    if (displayFilter != -1 && ((info & TAG_INFO_DISPLAY) != 0) != (displayFilter != 0)) continue;
    if (keepFilter != -1 && ((info & TAG_INFO_KEEP) != 0) != (keepFilter != 0)) continue;
    if (variableFilter != -1 && tag->IsInstanceOf(NODE_TYPE_VARIABLETAG) != (variableFilter != 0)) continue;
    // A copied single-instance tag first deletes every tag of its type on the destination.
    if ((info & TAG_INFO_MULTIPLE) == 0)
      while (BaseTag* old = destination->GetTag(tag->GetType())) {
        old->Remove();
        delete old;
      }
    auto* clone = static_cast<BaseTag*>(tag->GetClone(0, translator));
    // A failed clone answers false, and the clones already made stay on the destination.
    if (clone == nullptr) return false;
    // The first clone goes under the destination's list head; each later clone follows the
    // previous one, which keeps the source order.
    if (previous != nullptr)
      clone->InsertAfter(previous);
    else
      clone->InsertUnder(&destination->tags_);
    previous = clone;
  }
  return true;
}

bool BaseObject::SendToTags(int32 id, void* data)
{
  bool result = true;
  // Pass 0 reaches the geometry tags and pass 1 the rest, so geometry tags hear first. Every tag
  // is asked even after one refuses, and any refusal makes the answer false.
  for (int pass = 0; pass < 2; ++pass)
    for (ListNode* node = tags_.GetFirst(); node != nullptr; node = node->GetNext())
      if (IsGeometryTag(node->GetType()) == (pass == 0) && !node->Message(id, data)) result = false;
  return result;
}

// Copies, files and messages.

Atom* BaseObject::GetClone(int32 flags, AliasTable* translator)
{
  return CloneWithChildren(REGISTRYTYPE_OBJECT, flags, translator);
}

BaseObject* BaseObject::GetCloneHierarchy(bool recurse, int32 flags, AliasTable* translator)
{
  // recurse clears COPY_NO_CHILDREN and its absence sets it; every other flag passes through.
  return static_cast<BaseObject*>(
    GetClone(recurse ? flags & ~COPY_NO_CHILDREN : flags | COPY_NO_CHILDREN, translator));
}

bool BaseObject::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  auto* target = dynamic_cast<BaseObject*>(destination);
  // The named-element data is copied first. A destination that is not an object gets only that.
  if (!BaseList2D::CopyData(destination, flags, translator)) return false;
  if (target == nullptr) return true;
  if (!tags_.CopyTo(&target->tags_, flags, translator)) return false;
  // Variable tags are dropped when the destination is of another class, unless COPY_LIST_SKIP is
  // set.
  if (target->GetType() != GetType() && (flags & COPY_LIST_SKIP) == 0) {
    // Variable data belongs to the source's geometry.
    for (ListNode* node = target->tags_.GetFirst(); node != nullptr;) {
      ListNode* next = node->GetNext();
      if (node->IsInstanceOf(NODE_TYPE_VARIABLETAG)) {
        node->Remove();
        delete node;
      }
      node = next;
    }
  }
  // Modes, display fields and the transform are copied. Caches, dirty counters and cacheOrigin_
  // are not.
  target->displayVector_ = displayVector_;
  target->displayOption_ = displayOption_;
  target->displayFlag_ = displayFlag_;
  target->editorMode_ = editorMode_;
  target->renderMode_ = renderMode_;
  target->deformMode_ = deformMode_;
  target->cacheIndex_ = cacheIndex_;
  target->position_ = position_;
  target->scale_ = scale_;
  target->rotation_ = rotation_;
  target->rotationMatrix_ = rotationMatrix_;
  target->residualMatrix_ = residualMatrix_;
  return true;
}

bool BaseObject::Write(HyperFile* file)
{
  // First the list and named-element chunks, then a tag chunk only when there are tags, then the
  // object chunk at level 2.
  if (!BaseList4D::Write(file)) return false;
  if (tags_.GetFirst() != nullptr &&
      !(file->WriteChunkStart(CHUNK_OBJECT_TAGS, 0) && tags_.Write(file) && file->WriteChunkEnd()))
    return false;
  // The field order must match Read's branch for version 7500 and later. The written false is read
  // back into the ignored flag.
  return file->WriteChunkStart(CHUNK_OBJECT, OBJECT_DATA_LEVEL) && file->WriteVector(position_) &&
         file->WriteVector(scale_) && file->WriteVector(rotation_) && file->WriteMatrix(rotationMatrix_) &&
         file->WriteMatrix(residualMatrix_) && file->WriteInt(editorMode_) && file->WriteInt(renderMode_) &&
         file->WriteInt(deformMode_) && file->WriteBool(displayFlag_ != 0) && file->WriteBool(false) &&
         file->WriteVector(displayVector_) && file->WriteInt(displayOption_) && file->WriteChunkEnd();
}

bool BaseObject::Read(HyperFile* file, int32 id, int32 level)
{
  // The base classes get each chunk first; only chunks they refuse are handled here.
  if (BaseList4D::Read(file, id, level)) return true;
  const int32 version = file->GetFileVersion();
  switch (id) {
    case CHUNK_OBJECT: {
      bool ok = true;
      // Files older than version 7500 keep the settings container at the start of the object chunk
      // and the name after the matrices.
      if (version < FILE_VERSION_OBJECT_FIELDS) ok = file->ReadContainer(&GetSettings(), false);
      ok = ok && file->ReadVector(&position_) && file->ReadVector(&scale_) && file->ReadVector(&rotation_) &&
           file->ReadMatrix(&rotationMatrix_) && file->ReadMatrix(&residualMatrix_);
      if (version < FILE_VERSION_OBJECT_FIELDS) {
        String name;
        ok = ok && file->ReadString(&name);
        if (ok) SetName(name);
        if (level > 0)
          ok =
            ok && file->ReadInt(&editorMode_) && file->ReadInt(&renderMode_) && file->ReadInt(&deformMode_);
      } else {
        ok = ok && file->ReadInt(&editorMode_) && file->ReadInt(&renderMode_) && file->ReadInt(&deformMode_);
        if (ok && level > 0) {
          bool flag = false, ignored = false;
          ok = file->ReadBool(&flag) && file->ReadBool(&ignored) && file->ReadVector(&displayVector_);
          displayFlag_ = flag ? 1 : 0;
        }
        // Level 2 adds displayOption_. Both branches end at SkipToEndChunk, which passes whatever
        // a chunk holds beyond the fields read.
        if (ok && level > 1) ok = file->ReadInt(&displayOption_);
      }
      break;
    }
    case CHUNK_OBJECT_TAGS:
      // If the tag list fails to read, the chunk still counts as handled, and the end-of-chunk
      // skip does not run.
      if (!tags_.ReadListValue(file)) return true;
      // Expression tags of cameras from files up to version 7989 go to the trigger hook.
      if (GetType() == NODE_TYPE_CAMERA && version <= FILE_VERSION_CAMERA_TRIGGER && g_triggerHook != nullptr)
        for (ListNode* node = tags_.GetFirst(); node != nullptr; node = node->GetNext())
          if ((static_cast<BaseTag*>(node)->GetInfo() & TAG_INFO_EXPRESSION) != 0)
            g_triggerHook(static_cast<BaseTag*>(node));
      break;
    case CHUNK_OLD_PRIMITIVE: {
      int32 code = 0;
      if (!file->ReadInt(&code)) return true;
      // Codes 1000 to 1015 map in order onto 5159 to 5174, so 1003 becomes 5162. Any other code
      // leaves no replacement.
      replacementType_ = code >= 1000 && code <= 1015 ? 5159 + (code - 1000) : 0;
      break;
    }
    case CHUNK_OLD_OBJECT: {
      int32 code = 0;
      if (!file->ReadInt(&code)) return true;
      // Codes missing from the table give 0, so the object is kept as read.
      replacementType_ = ReplacementOfOldObject(code);
      break;
    }
    default: return false;
  }
  file->SkipToEndChunk();
  return true;
}

int32 BaseObject::GetSubLists(SubListRecord* table, int32 capacity)
{
  const int32 count = BaseList2D::GetSubLists(table, capacity);
  // The tag list is appended only when the table has room. The answer always counts it, so a
  // caller can learn the capacity it needs.
  if (table != nullptr && count < capacity) table[count] = {&tags_, nullptr, NODE_TYPE_TAG, 1};
  return count + 1;
}

BaseDocument* BaseObject::GetDocument()
{
  // A cache object reports the document of the object its cache came from.
  if (cacheOrigin_ != nullptr) return cacheOrigin_->GetDocument();
  return BaseList2D::GetDocument();
}

String BaseObject::GetExtraText() const { return GeLoadString(STRING_OBJECT_TEXT); }

namespace {

// The alias identities of a source object's tags, tracks, sequences and keys handed to the matching
// elements of the destination.
bool CopyListAliases(ListNode* source, ListNode* destination, int depth)
{
  // The two lists are walked in step and stop at the shorter end. A type mismatch ends the walk
  // without failure.
  for (; source != nullptr && destination != nullptr;
       source = source->GetNext(), destination = destination->GetNext()) {
    if (source->GetType() != destination->GetType()) return true;
    auto* from = static_cast<BaseList2D*>(source);
    auto* to = static_cast<BaseList2D*>(destination);
    if (from->GetAliasIdentity() != nullptr && !from->CopyAliasData(to)) return false;
    // The depth limit lets the recursion reach the elements' own lists two levels down, from
    // tracks to sequences to keys.
    if (depth < 2 &&
        !CopyListAliases(GetFirstOwnListElement(source), GetFirstOwnListElement(destination), depth + 1))
      return false;
  }
  return true;
}

} // namespace

bool BaseObject::Message(int32 id, void* data)
{
  bool tagsAgreed = true;
  switch (id) {
    case MSG_POINTS_CHANGED:
    case MSG_POLYGONS_CHANGED:
    case MSG_SEGMENTS_CHANGED:
      // Without data these messages answer false, and the base class never sees them.
      if (data == nullptr) return false;
      tagsAgreed = SendToTags(id, data);
      break;
    case MSG_MARK_DIRTY: SetDirty(DIRTY_DATA); break;
    case MSG_COPY_ALIAS_DATA: {
      // The data is the source object. Its identity moves first; if that fails, the tags and
      // tracks are skipped.
      auto* source = static_cast<BaseObject*>(data);
      if (source == nullptr || !source->CopyAliasData(this)) break;
      bool ok = true;
      for (ListNode* node = source->tags_.GetFirst(); ok && node != nullptr; node = node->GetNext()) {
        auto* tag = static_cast<BaseTag*>(node);
        if (tag->GetAliasIdentity() == nullptr) continue;
        // A tag is matched by type and by its position among tags of that type. Single-instance
        // tags always use index 0. A third tag with two earlier ones of its type matches index 2.
        int32 n = 0;
        if ((tag->GetInfo() & TAG_INFO_MULTIPLE) != 0)
          for (ListNode* before = node->GetPred(); before != nullptr; before = before->GetPred())
            if (before->GetType() == tag->GetType()) ++n;
        if (BaseTag* match = GetTag(tag->GetType(), n)) ok = tag->CopyAliasData(match);
      }
      if (ok) CopyListAliases(source->GetFirstTrack(), GetFirstTrack(), 0);
      break;
    }
    case MSG_ADD_UNDO:
      if (auto* document = static_cast<BaseDocument*>(data))
        document->AddUndo(UNDO_OBJECT_BASEDATA_REC, this);
      break;
    case MSG_QUERY_STATE:
      // Bit 4 is always set, plus 1 when the object is active, else 2.
      if (auto* state = static_cast<QueryStateData*>(data)) state->flags |= 4 | (GetBit(BIT_ACTIVE) ? 1 : 2);
      break;
    default: break;
  }
  // The base class hears every message that gets this far. The answer is false if it or any tag
  // refused.
  const bool result = BaseList2D::Message(id, data);
  return result && tagsAgreed;
}

// Tag backups.

BackupTags::~BackupTags()
{
  // While armed, the object's current tags are deleted and the backed-up clones moved back in
  // their order.
  if (armed_ && object_ != nullptr) {
    GeListHead* target = object_->GetTagList();
    target->FlushAll();
    while (ListNode* tag = GetTagList()->GetFirst()) {
      tag->Remove();
      target->InsertLast(tag);
    }
  }
}

// Only a complete backup arms the restore. On a failed clone, the clones made so far stay in the
// backup and the object's tags are left alone.
bool BackupTags::Init(BaseObject* object)
{
  if (object == nullptr) return false;
  for (ListNode* node = object->GetTagList()->GetFirst(); node != nullptr; node = node->GetNext()) {
    Atom* clone = node->GetClone(0, nullptr);
    if (clone == nullptr) return false;
    GetTagList()->InsertLast(static_cast<ListNode*>(clone));
  }
  object_ = object;
  armed_ = true;
  return true;
}

// Point data of objects.

int32 GetPointCount(const BaseObject* object)
{
  if (object == nullptr) return 0;
  // 0 for a null object, without a tag of type 5600, or when that tag is not a VariableTag.
  auto* tag = dynamic_cast<VariableTag*>(object->GetTag(5600));
  return tag != nullptr ? tag->GetDataCount() : 0;
}

Vector* GetPoints(const BaseObject* object) { return static_cast<Vector*>(GetTagData(object, 5600, 0)); }

// The data address of the nth tag of the type, only when that tag is a VariableTag; null
// otherwise.
void* GetTagData(const BaseObject* object, int32 type, int32 n)
{
  if (object == nullptr) return nullptr;
  auto* tag = dynamic_cast<VariableTag*>(object->GetTag(type, n));
  return tag != nullptr ? tag->GetDataAddress() : nullptr;
}
