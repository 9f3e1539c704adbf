// The document's file chunks: the version, the element lists, the time settings, the document data and
// the layout carried by a scene load, and what reading does with old, missing and unknown chunks.
#include <new>

#include "foundation/hyper_file.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/load_context.h"
#include "scene/scene_hook.h"
#include "system/ge_frame_rate.h"

namespace {

// The chunk ids below are fixed file values. Any chunk id this document's own readers do not
// handle makes ReadChunk return false.
constexpr int32 CHUNK_VERSION = 110024;
constexpr int32 CHUNK_MATERIALS = 110113;
constexpr int32 CHUNK_OBJECTS = 110107;
constexpr int32 CHUNK_RENDERDATA = 110106;
constexpr int32 CHUNK_MARKERS = 110103;
constexpr int32 CHUNK_VIEWPANELS = 110123;
constexpr int32 CHUNK_SCENEHOOKS = 110125;
constexpr int32 CHUNK_LIST7 = 110126;
constexpr int32 CHUNK_LIST8 = 110127;
constexpr int32 CHUNK_LAYOUT = 110017;
constexpr int32 DOCUMENT_FILE_VERSION = 8205;
constexpr int32 DOCUMENT_DATA_LEVEL = 6;
constexpr int32 DOCUMENT_PREFS_LEVEL = 3;
// Files at or below this version keep the document settings container inside the document data
// chunk. Newer files carry only a placeholder there, which is read and dropped.
constexpr int32 VERSION_OWN_DATA_CONTAINER = 7499;
// A file older than this with a non-empty list 7 or 8 has the matching timeline setting of the
// first settings container cleared.
constexpr int32 VERSION_TIMELINE_LISTS = 8002;

// Returns null when the file has no scene load context or the context has no layout. Both the
// layout write and the layout read depend on this.
BaseContainer* LayoutOf(HyperFile* file)
{
  SceneLoadContext* context = SceneLoadContext::Of(file);
  return context != nullptr ? context->layout : nullptr;
}

// An empty list writes no chunk at all, so a later read leaves the document's matching list as it
// is.
bool WriteList(HyperFile* file, int32 id, GeListHead& head)
{
  if (head.GetFirst() == nullptr) return true;
  return file->WriteChunkStart(id, 0) && head.Write(file) && file->WriteChunkEnd();
}

// Each stored bool lands as 1 or 0 in an int32 slot, so a nonzero value written by WriteBools
// reads back as 1. A failed read stops the loop and leaves later slots untouched.
bool ReadBools(HyperFile* file, int32* values, int32 count)
{
  for (int32 i = 0; i < count; ++i) {
    bool value = false;
    if (!file->ReadBool(&value)) return false;
    values[i] = value ? 1 : 0;
  }
  return true;
}

bool WriteBools(HyperFile* file, const int32* values, int32 count)
{
  for (int32 i = 0; i < count; ++i)
    if (!file->WriteBool(values[i] != 0)) return false;
  return true;
}

} // namespace

// With a default rate of 30, maxTime is BaseTime(3, 1); at any other rate it is BaseTime(4, 1).
// The loop runs from BaseTime(1, 1) to BaseTime(2, 1).
DocumentPrefs::DocumentPrefs() : fps(GeGetDefaultFrameRate())
{
  maxTime = BaseTime(Real(fps == 30 ? 3 : 4), 1.0f);
  loopMinTime = BaseTime(1.0f, 1.0f);
  loopMaxTime = BaseTime(2.0f, 1.0f);
}

// Copies the same values that Write stores, which includes all four animation switches.
void DocumentPrefs::CopyFrom(const DocumentPrefs& other)
{
  lod = other.lod;
  fps = other.fps;
  minTime = other.minTime;
  maxTime = other.maxTime;
  loopMinTime = other.loopMinTime;
  loopMaxTime = other.loopMaxTime;
  infoSwitch = other.infoSwitch;
  for (int32 i = 0; i < 4; ++i) animation[i] = other.animation[i];
}

// Writes at level 3: a leading 0, the rate, four times and four animation switches, then lod, the
// info switch and a constant false. Read drops the leading int and the final bool.
bool DocumentPrefs::Write(HyperFile* file)
{
  return file->WriteChunkStart(CHUNK_DOCUMENT_PREFS, DOCUMENT_PREFS_LEVEL) && file->WriteInt(0) &&
         file->WriteInt(fps) && file->WriteTime(minTime) && file->WriteTime(maxTime) &&
         file->WriteTime(loopMinTime) && file->WriteTime(loopMaxTime) && WriteBools(file, animation, 4) &&
         file->WriteFloat(lod) && file->WriteBool(infoSwitch != 0) && file->WriteBool(false) &&
         file->WriteChunkEnd();
}

// Returns false only for another chunk id, so the caller can try other readers. Every other case
// claims the chunk and returns true, even after a failed value read.
bool DocumentPrefs::Read(HyperFile* file, int32 id, int32 level)
{
  if (id != CHUNK_DOCUMENT_PREFS) return false;
  // A negative level reads nothing and only skips the chunk.
  if (level >= 0) {
    int32 dropped = 0;
    bool ok = file->ReadInt(&dropped) && file->ReadInt(&fps) && file->ReadTime(&minTime) &&
              file->ReadTime(&maxTime) && file->ReadTime(&loopMinTime) && file->ReadTime(&loopMaxTime) &&
              ReadBools(file, animation, 4);
    // Each level adds one value. Level 0 ends after the animation switches, level 1 adds lod,
    // level 2 adds the info switch, and level 3 adds a bool that is read and thrown away.
    if (ok && level > 0) ok = file->ReadFloat(&lod);
    if (ok && level > 1) ok = ReadBools(file, &infoSwitch, 1);
    if (ok && level > 2) {
      int32 ignored = 0;
      ok = ReadBools(file, &ignored, 1);
    }
    // A rate that cannot be one would divide every frame computation by nothing.
    if (fps <= 0) fps = GeGetDefaultFrameRate();
    // After a failed read, the function returns without skipping to the chunk end. After a full
    // read, it skips whatever a newer level appended.
    if (!ok) return true;
  }
  file->SkipToEndChunk();
  return true;
}

// An outer document chunk holds, in order: the version chunk, the base element data, one chunk per
// non-empty list, the prefs chunk, the level-6 document data chunk, and, during a load with a
// layout, the layout chunk. Each step runs only while every earlier step succeeded.
bool BaseDocument::Write(HyperFile* file)
{
  if (file == nullptr) return false;
  bool ok = file->WriteChunkStart(NODE_TYPE_DOCUMENT, 0) && file->WriteChunkStart(CHUNK_VERSION, 0) &&
            file->WriteInt(DOCUMENT_FILE_VERSION) && file->WriteChunkEnd() && BaseList2D::Write(file);
  ok = ok && WriteList(file, CHUNK_MATERIALS, materials_) && WriteList(file, CHUNK_OBJECTS, objects_) &&
       WriteList(file, CHUNK_RENDERDATA, renderData_) && WriteList(file, CHUNK_MARKERS, markers_) &&
       WriteList(file, CHUNK_VIEWPANELS, viewPanels_) && WriteList(file, CHUNK_SCENEHOOKS, sceneHooks_) &&
       WriteList(file, CHUNK_LIST7, list7_) && WriteList(file, CHUNK_LIST8, list8_);
  ok = ok && prefs_.Write(file);

  // The document data chunk reuses the document's node id. Its value order must match
  // ReadDocumentData level by level, or older and newer readers misread every later value.
  ok = ok && file->WriteChunkStart(NODE_TYPE_DOCUMENT, DOCUMENT_DATA_LEVEL) && file->WriteTime(time_) &&
       file->WriteInt(mode_) && file->WriteInt(tool_);
  // Each axis lock is stored as four bools: x, y, z and then mode.
  for (const AxisLocks& locks : axisLocks_) {
    const int32 values[4] = {locks.x, locks.y, locks.z, locks.mode};
    ok = ok && WriteBools(file, values, 4);
  }
  ok = ok && WriteBools(file, switchesA_, DOCUMENT_SWITCHES) &&
       WriteBools(file, switchesB_, DOCUMENT_SWITCHES) && file->WriteFilename(soundA_.file) &&
       file->WriteBool(soundA_.enabled != 0) && file->WriteInt(soundA_.value) &&
       file->WriteFilename(soundB_.file) && file->WriteInt(soundB_.value);
  // Writes as many containers as settings_ holds, and ReadDocumentData reads the same count back.
  for (const BaseContainer& settings : settings_) ok = ok && file->WriteContainer(settings);
  // The level-1 slot gets an empty container and the level-3 slot an empty element. A newer reader
  // reads both and discards them.
  BaseList2D placeholder;
  ok = ok && file->WriteContainer(BaseContainer()) && file->WriteVector(axis_->GetPos()) &&
       file->WriteVector(axis_->GetScale()) && file->WriteVector(axis_->GetRot()) &&
       placeholder.WriteObject(file);
  // The level-4 values are followed by flags_ (level 5) and field29 (level 6). These must stay
  // last to match the level checks when reading.
  ok = ok && file->WriteBool(linkWord != 0) && file->WriteInt(values30[0]) && file->WriteInt(values30[1]) &&
       file->WriteFloat(ratios31[0]) && file->WriteFloat(ratios31[1]) &&
       file->WriteBool(switches32[0] != 0) && file->WriteBool(switches32[1] != 0) && file->WriteInt(flags_) &&
       file->WriteBool(field29 != 0) && file->WriteChunkEnd();

  // The layout is written only when the file carries a scene load with a layout container.
  if (BaseContainer* layout = LayoutOf(file))
    ok =
      ok && file->WriteChunkStart(CHUNK_LAYOUT, 0) && file->WriteContainer(*layout) && file->WriteChunkEnd();
  // Closes the outer document chunk.
  return ok && file->WriteChunkEnd();
}

// Success is judged by the file's error state after the child chunks are read. A child reader that
// returned true but set an error still fails the load.
bool BaseDocument::Read(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr || id != NODE_TYPE_DOCUMENT) return false;
  if (level >= 0) ReadElements(file);
  return file->GetError() == HYPERFILE_ERROR_NONE;
}

bool BaseDocument::ReadList(HyperFile* file, GeListHead* head)
{
  // The skip runs only if the list value read succeeded.
  return head->ReadListValue(file) && file->SkipToEndChunk();
}

bool BaseDocument::ReadListAppending(HyperFile* file, GeListHead* head)
{
  // An empty list takes the file's elements directly: moving them over afterwards would visit every
  // element of a large scene once more, long after it left the cache.
  if (head->GetFirst() == nullptr) return ReadList(file, head);
  // What the document held stays: a load adds the file's elements after it.
  GeListHead read(this);
  // On failure, the elements read so far are still moved, and the failure is returned after the
  // move.
  const bool ok = ReadList(file, &read);
  // Always taking the first node and inserting it last keeps the file's order.
  while (ListNode* node = read.GetFirst()) {
    node->Remove();
    head->InsertLast(node);
  }
  return ok;
}

// A read hook replaces the document's hook of the same id at that hook's position, so the
// document's hook order stays. A node that is not a plugin scene hook, or has no installed
// counterpart, is deleted.
bool BaseDocument::ReadSceneHooks(HyperFile* file)
{
  GeListHead read(this);
  if (!ReadList(file, &read)) return false;
  while (ListNode* node = read.GetFirst()) {
    node->Remove();
    auto* hook = dynamic_cast<PluginSceneHook*>(node);
    PluginSceneHook* present = hook != nullptr ? FindSceneHook(this, hook->GetHookId()) : nullptr;
    if (present == nullptr) {
      // A hook of a plug-in that is not installed has no one to serve.
      delete node;
      continue;
    }
    // The new hook is inserted after the old one before the old one is removed, so it takes the
    // old hook's place.
    node->InsertAfter(present);
    present->Remove();
    delete present;
  }
  return true;
}

// Reads as many levels as the chunk level allows, in Write's order. At the first failure it stops
// and does not skip to the chunk end.
bool BaseDocument::ReadDocumentData(HyperFile* file, int32 level)
{
  if (level < 0) return file->SkipToEndChunk();
  bool ok = file->ReadTime(&time_) && file->ReadInt(&mode_) && file->ReadInt(&tool_);
  for (AxisLocks& locks : axisLocks_) {
    int32 values[4] = {};
    ok = ok && ReadBools(file, values, 4);
    // Locks are assigned only after all four bools read, so a failed read keeps the current locks.
    if (ok) locks = AxisLocks{values[0], values[1], values[2], values[3]};
  }
  ok = ok && ReadBools(file, switchesA_, DOCUMENT_SWITCHES) &&
       ReadBools(file, switchesB_, DOCUMENT_SWITCHES) && file->ReadFilename(&soundA_.file) &&
       ReadBools(file, &soundA_.enabled, 1) && file->ReadInt(&soundA_.value) &&
       file->ReadFilename(&soundB_.file) && file->ReadInt(&soundB_.value);
  for (BaseContainer& settings : settings_) ok = ok && file->ReadContainer(&settings, false);
  if (ok && level > 0) {
    // For example, a version-7499 file restores the document settings here. A version-8205 file
    // reads the empty placeholder that Write stores and drops it.
    if (file->GetFileVersion() <= VERSION_OWN_DATA_CONTAINER) {
      ok = file->ReadContainer(&GetSettings(), true);
    } else {
      BaseContainer dropped;
      ok = file->ReadContainer(&dropped, true);
    }
  }
  if (ok && level > 1) {
    Vector position, scale, rotation;
    ok = file->ReadVector(&position) && file->ReadVector(&scale) && file->ReadVector(&rotation);
    if (ok) {
      axis_->SetPosition(position);
      axis_->SetScale(scale);
      axis_->SetRotation(rotation);
    }
  }
  if (ok && level > 2) {
    BaseList2D dropped;
    ok = dropped.ReadObject(file, true);
  }
  if (ok && level > 3) {
    // The two switches go into a local array first, so a failed read leaves switches32 unchanged.
    int32 s32[2] = {};
    ok = ReadBools(file, &linkWord, 1) && file->ReadInt(&values30[0]) && file->ReadInt(&values30[1]) &&
         file->ReadFloat(&ratios31[0]) && file->ReadFloat(&ratios31[1]) && ReadBools(file, s32, 2);
    if (ok) {
      switches32[0] = s32[0];
      switches32[1] = s32[1];
    }
  }
  if (ok && level > 4) ok = file->ReadInt(&flags_);
  if (ok && level > 5) ok = ReadBools(file, &field29, 1);
  return ok && file->SkipToEndChunk();
}

// Base element data is tried first, then prefs, then the document's own chunks. Returning false
// leaves the chunk unread for the caller.
bool BaseDocument::ReadChunk(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr) return false;
  if (BaseList2D::Read(file, id, level)) return true;
  if (prefs_.Read(file, id, level)) return true;

  const SceneLoadContext* context = SceneLoadContext::Of(file);
  // Without a load record a read takes the whole scene.
  const bool readObjects = context == nullptr || context->layout == nullptr || context->readObjects;
  const bool readMaterials = context == nullptr || context->layout == nullptr || context->readMaterials;
  switch (id) {
    case CHUNK_LAYOUT: {
      BaseContainer* layout = LayoutOf(file);
      // With no layout to fill, the chunk is not claimed. A failed container read still claims it,
      // without skipping.
      if (layout == nullptr) return false;
      if (file->ReadContainer(layout, true)) file->SkipToEndChunk();
      return true;
    }
    // The version stored here is what the document data and timeline list cases compare against.
    // Write puts this chunk before them.
    case CHUNK_VERSION: {
      int32 version = 0;
      if (file->ReadInt(&version)) {
        file->SetFileVersion(version);
        file->SkipToEndChunk();
      }
      return true;
    }
    // The result of ReadDocumentData is not used; this chunk is always claimed.
    case NODE_TYPE_DOCUMENT: ReadDocumentData(file, level); return true;
    case CHUNK_OBJECTS:
      // With a layout-bearing load context, objects and materials are read only when the context
      // asks for them. Otherwise the chunk is not claimed.
      if (!readObjects) return false;
      ReadListAppending(file, &objects_);
      return true;
    case CHUNK_MATERIALS:
      if (!readMaterials) return false;
      ReadListAppending(file, &materials_);
      return true;
    // Render data and view panels are read straight into the document's list with ReadList.
    // Objects, materials and markers are instead appended after what the document already holds.
    case CHUNK_RENDERDATA: ReadList(file, &renderData_); return true;
    case CHUNK_MARKERS: ReadListAppending(file, &markers_); return true;
    case CHUNK_VIEWPANELS: ReadList(file, &viewPanels_); return true;
    case CHUNK_LIST7:
      // For example, a version-8001 file with a non-empty list 7 clears DOCUMENT_TIMELINE_LIST7.
      // At version 8002, or with an empty list, the setting stays.
      if (ReadList(file, &list7_) && list7_.GetFirst() != nullptr &&
          file->GetFileVersion() < VERSION_TIMELINE_LISTS)
        settings_[0].SetInt(DOCUMENT_TIMELINE_LIST7, 0);
      return true;
    case CHUNK_LIST8:
      if (ReadList(file, &list8_) && list8_.GetFirst() != nullptr &&
          file->GetFileVersion() < VERSION_TIMELINE_LISTS)
        settings_[0].SetInt(DOCUMENT_TIMELINE_LIST8, 0);
      return true;
    // The result is not used; a failed hook read still claims the chunk.
    case CHUNK_SCENEHOOKS: ReadSceneHooks(file); return true;
    default: return false;
  }
}
