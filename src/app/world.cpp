// The world: its preferences with their defaults and their file, its threads, texts and documents.
#include "app/world.h"

#include <atomic>
#include <new>

#include "app/selection_cache.h"
#include "bitmap/base_bitmap.h"
#include "editor/browser_settings.h"
#include "editor/editor.h"
#include "editor/out_window_settings.h"
#include "foundation/base_container.h"
#include "foundation/ge_event_queue.h"
#include "foundation/hyper_file.h"
#include "material/base_material.h"
#include "material/texture_paths.h"
#include "painter/model/paint_prefs.h"
#include "painter/model/paint_services.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "resource/ge_load_string.h"
#include "resource/string_table.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/clipboard.h"
#include "scene/plugin_layer.h"
#include "scene/unit_settings.h"
#include "system/ge_file_services.h"
#include "system/ge_startup_path.h"
#include "system/ge_thread.h"

// Everything the preferences file stores, so that a read can go into a copy first.
struct World::Settings
{
  BaseContainer preferences;
  Filename texturePaths[GLOBAL_TEXTURE_PATH_COUNT];
  PaintPrefs paint;
  UnitSettings units;
  BrowserSettings browser;
  OutWindowSettings viewer;
  GeListHead recentScenes;
  GeListHead recentImages;
  // What a read found in the file; the rest keeps its present state.
  bool pathsRead = false;
  // The recent lists and texture paths are taken over from a read copy only when their chunk was
  // actually read, so a file without them keeps the present ones rather than emptying them.
  bool scenesRead = false;
  bool imagesRead = false;
};

namespace {

// Set by PublishWorld and cleared by DeleteWorld before the world is deleted.
World* g_world = nullptr;
WorldCommandDispatcher g_commandDispatcher = nullptr;
// The values of setting kinds 6 and 7 live outside the world, so they keep their value while no
// world exists. They are atomic, so any thread may read or write them without a lock.
std::atomic<int32> g_settingSix{0};
std::atomic<int32> g_settingOpenGl{0};

struct IntDefault
{
  int32 id;
  int32 value;
};
// Integer defaults that every new world's preferences get before the file is read. Ids without a
// named constant are set by number as they stand.
constexpr IntDefault INT_DEFAULTS[] = {
  {WPREF_HPB_SYSTEM, 0},
  {WPREF_CENTER, 0},
  {WPREF_BACKUP, 0},
  {WPREF_TABLET, 0},
  {WPREF_SCALE_AXES, 0},
  {WPREF_SEMI_TRANSPARENCY, 1},
  {WPREF_OPENGL, 0},
  {WPREF_ONLY_ACTIVEVIEW, 0},
  {WPREF_SAVE_OPENGL, 1},
  {WPREF_SAVE_PARTICLES, 1},
  {WPREF_SAVE_LAYOUT, 0},
  {WPREF_RENDER_SAFE, 1},
  {WPREF_ACTION_SAFE, 0},
  {WPREF_TITLE_SAFE, 0},
  {WPREF_MAX_UNDOS, 10},
  {WPREF_MAX_LAST, 5},
  {WPREF_OPENGL_AA_LINES, 0},
  {WPREF_OPENGL_PERSPECT, 1},
  {WPREF_OPENGL_MIPMAP, 1},
  {WPREF_USE_TEXTURES, 1},
  {WPREF_OPENGL_FASTREDRAW, 1},
  {WPREF_OPENGL_FASTLIVESELECTION, 1},
  {WPREF_USE_QUICKTIME, 1},
  {WPREF_TABLET_HIRES, 1},
  {1031, 0},
  {WPREF_3DGRID, 1},
  {WPREF_DRAWCACHE, 1},
  {WPREF_OPENGL_POLYLINES, 1},
  {WPREF_OPENGL_LIGHTING, 0},
  {WPREF_OPENGL_DUALPLANES, 1},
  {WPREF_OPENGL_GLPOINTS, 1},
  {1038, 0},
  {WPREF_ONLY_ACTIVEVIEW_ANIMATION, 1},
  {1040, 1},
  {1042, 0},
  {1043, 1},
  {1044, 1},
  {1045, 1},
  {1046, 0},
  {WPREF_OPENGL_DUALPLANES_ARB, 0},
  {1048, 0},
  {1049, 1000},
  {1100, 11},
  {1101, 22},
  {1102, 1},
  {1103, 3},
  {1104, 0},
  {1105, 0},
  {1106, 0},
  {1107, 0},
  {1108, 0},
  {WPREF_MAC_ALLOWSTOPSLEEP, 1},
};

struct VectorDefault
{
  int32 id;
  Vector value;
};
// Vector defaults, written after the integers and the three factors.
constexpr VectorDefault VECTOR_DEFAULTS[] = {
  {1200, {1, 1, 1}}, {1201, {0, 0, 0}}, {1202, {1, 0, 0}}, {1203, {0, 1, 0}}, {1204, {0, 0, 1}},
  {1301, {1, 0, 0}}, {1302, {1, 1, 0}}, {1303, {0, 0, 0}}, {1304, {1, 1, 1}},
};

// Order: integers, the three factors (0.9, 0.8, 0.7), vectors, then the painting defaults. Setting
// an id again would overwrite the earlier value.
void SetDefaults(BaseContainer* preferences)
{
  for (const IntDefault& entry : INT_DEFAULTS) preferences->SetInt(entry.id, entry.value);
  preferences->SetFloat(WPREF_ACTION_FAC, 0.9f);
  preferences->SetFloat(WPREF_TITLE_FAC, 0.8f);
  preferences->SetFloat(WPREF_SEMI_FAC, 0.7f);
  for (const VectorDefault& entry : VECTOR_DEFAULTS) preferences->SetVector(entry.id, entry.value);
  SetPaintDefaults(preferences);
}

// The elements of a list chunk that sits inside a chunk of its own (the recent image files).
class ListChunkReader : public Atom
{
public:
  explicit ListChunkReader(GeListHead* list) : list_(list) {}
  // Each sub-chunk met by ReadElements is handed to the list, which decides by id whether it takes
  // it. The reader stores nothing itself and lives only for one read in World::ReadChunk.
  bool ReadChunk(HyperFile* file, int32 id, int32 level) override { return list_->Read(file, id, level); }

private:
  GeListHead* list_;
};

// The target is flushed first, so it ends with exactly the source's nodes in their order, and the
// source ends empty. Each node is unlinked before it is inserted.
void MoveList(GeListHead* from, GeListHead* to)
{
  to->FlushAll();
  while (ListNode* node = from->GetFirst()) {
    node->Remove();
    to->InsertLast(node);
  }
}

// Every object below, children included, drops its cached evaluation state.
void DropCaches(BaseObject* object)
{
  // Siblings are walked in the loop and children by recursion, so the recursion depth follows the
  // hierarchy's depth, not its width.
  for (; object != nullptr; object = object->GetNextObject()) {
    object->SetCache(nullptr, nullptr);
    object->SetDeformCache(nullptr);
    object->SetSecondaryCache(nullptr);
    DropCaches(object->GetDownObject());
  }
}

// ReadPreferences and WritePreferences both use this, so they meet the same file.
Filename PreferencesFile() { return GeGetPrefsPath() + Filename(PREFS_FILE_NAME); }

} // namespace

// Queued when another document became the active one.
constexpr int32 EVENT_ACTIVE_DOCUMENT_CHANGED = -826267;

int32 GetHLVVersion() { return HLV_VERSION; }

// settings_ is null when memory runs out. Then no defaults are set, and IsComplete answers false,
// which PublishWorld checks before any accessor uses settings_.
World::World() : settings_(new (std::nothrow) Settings)
{
  lastFolder_ = GeGetStartupPath();
  if (settings_ != nullptr) SetDefaults(&settings_->preferences);
}

World::~World()
{
  // The selection cache holds pointers to a document's objects. It is freed before the document
  // list is flushed.
  selection_.reset();
  clipboard_.reset();
  // The global icon bitmap is cleared only while it is still this world's, so one set by other
  // code stays. An adopted bitmap is freed later with the members.
  if (iconBitmap_ != nullptr && GetWorldIconBitmap() == iconBitmap_) SetWorldIconBitmap(nullptr);
  documents_.FlushAll();
}

bool World::CreateClipboard()
{
  // Made once; later calls keep the present clipboard and only report whether it exists.
  if (clipboard_ == nullptr) clipboard_.reset(new (std::nothrow) BaseClip);
  return clipboard_ != nullptr;
}

bool World::DispatchCommand(int32 command)
{
  // With no dispatcher installed, every command answers false.
  return g_commandDispatcher != nullptr && g_commandDispatcher(command);
}

// These accessors use settings_ without a test, so they need a complete world (IsComplete true).
BaseContainer& World::GetPreferences() { return settings_->preferences; }
UnitSettings& World::GetUnitSettings() { return settings_->units; }
PaintPrefs& World::GetPaintPrefs() { return settings_->paint; }
BrowserSettings& World::GetBrowserSettings() { return settings_->browser; }
OutWindowSettings& World::GetOutWindowSettings() { return settings_->viewer; }
GeListHead& World::GetRecentScenes() { return settings_->recentScenes; }
GeListHead& World::GetRecentImages() { return settings_->recentImages; }

void World::FreeLists()
{
  settings_->recentScenes.FlushAll();
  settings_->recentImages.FlushAll();
  furtherList_.FlushAll();
}

// --- The preferences file ------------------------------------------------------------------------

bool World::Write(HyperFile* file)
{
  // Layout: the world chunk (level 0) holds the preferences chunk at level 1. Level 1 tells
  // ReadChunk that the texture paths follow the container. Then come the paint, unit,
  // recent-scene, browser and viewer records, and the recent images in a chunk of their own. The
  // write stops at the first failure.
  if (file == nullptr || !file->WriteChunkStart(CHUNK_WORLD, 0) ||
      !file->WriteChunkStart(CHUNK_WORLDPREFS, 1) || !file->WriteContainer(settings_->preferences))
    return false;
  for (int32 i = 0; i < GLOBAL_TEXTURE_PATH_COUNT; ++i)
    if (!file->WriteFilename(GetGlobalTexturePath(i))) return false;
  return file->WriteChunkEnd() && settings_->paint.Write(file) && settings_->units.Write(file) &&
         settings_->recentScenes.Write(file) && settings_->browser.Write(file) &&
         settings_->viewer.Write(file) && file->WriteChunkStart(CHUNK_RECENT_IMAGES, 0) &&
         settings_->recentImages.Write(file) && file->WriteChunkEnd() && file->WriteChunkEnd();
}

bool World::Read(HyperFile* file, int32 id, int32 level)
{
  // Only the world chunk is taken; any other id answers false.
  if (file == nullptr || id != CHUNK_WORLD) return false;
  (void)level;
  std::unique_ptr<Settings> copy(new (std::nothrow) Settings);
  // Without memory for the copy, the error goes on the file and the settings stay untouched;
  // ReadPreferencesFrom then fails on that error.
  if (copy == nullptr) {
    file->SetError(ELEMENT_ERROR_MEMORY);
    return true;
  }
  // The copy starts from the present records, so any record the file lacks keeps its value. The
  // lists and texture paths are not copied; their read flags decide whether they are taken over.
  copy->preferences = settings_->preferences;
  copy->paint.CopyFrom(settings_->paint);
  copy->units.CopyFrom(settings_->units);
  copy->browser.CopyFrom(settings_->browser);
  copy->viewer.CopyFrom(settings_->viewer);
  // reading_ points ReadChunk, which ReadElements calls for each sub-chunk, at the copy. It is
  // reset before the result is used, so no later ReadChunk writes into the freed copy.
  reading_ = copy.get();
  const bool ok = ReadElements(file) && file->GetError() == HYPERFILE_ERROR_NONE;
  reading_ = nullptr;
  // True is answered here either way; the settings change only when the read succeeded and left no
  // error on the file.
  if (!ok) return true;

  settings_->preferences = copy->preferences;
  if (copy->pathsRead)
    for (int32 i = 0; i < GLOBAL_TEXTURE_PATH_COUNT; ++i) SetGlobalTexturePath(i, copy->texturePaths[i]);
  settings_->paint.CopyFrom(copy->paint);
  settings_->units.CopyFrom(copy->units);
  settings_->browser.CopyFrom(copy->browser);
  settings_->viewer.CopyFrom(copy->viewer);
  if (copy->scenesRead) MoveList(&copy->recentScenes, &settings_->recentScenes);
  if (copy->imagesRead) MoveList(&copy->recentImages, &settings_->recentImages);
  return true;
}

bool World::ReadChunk(HyperFile* file, int32 id, int32 level)
{
  Settings* target = reading_;
  // Outside Read there is no target, so every chunk is refused.
  if (file == nullptr || target == nullptr) return false;
  if (id == CHUNK_WORLDPREFS) {
    // When the container fails to read, a format error is set unless one is already there, and the
    // chunk still counts as taken. Read then sees the error and discards the whole copy.
    if (level >= 0 && !file->ReadContainer(&target->preferences, false)) {
      if (file->GetError() == HYPERFILE_ERROR_NONE) file->SetError(HYPERFILE_ERROR_FORMAT);
      return true;
    }
    // Texture paths follow only at a level above 0 (Write uses 1). If reading one of them fails,
    // pathsRead stays false and the present paths are kept.
    if (level > 0) {
      for (Filename& path : target->texturePaths)
        if (!file->ReadFilename(&path)) return true;
      target->pathsRead = true;
    }
    // Data after the known fields is skipped, so it does not stop the read.
    file->SkipToEndChunk();
    return true;
  }
  if (id == CHUNK_RECENT_IMAGES) {
    // The list is flushed first, so several such chunks do not add to each other. A
    // ListChunkReader reads the inside of this wrapping chunk.
    target->recentImages.FlushAll();
    ListChunkReader reader(&target->recentImages);
    if (reader.ReadElements(file)) target->imagesRead = true;
    return true;
  }
  // The recent-scene list is tried before the other records, and its Read decides by id whether
  // the chunk is its own.
  if (target->recentScenes.Read(file, id, level)) {
    target->scenesRead = true;
    return true;
  }
  // The first record that takes the id ends the search; false when none takes it.
  return target->paint.Read(file, id, level) || target->units.Read(file, id, level) ||
         target->browser.Read(file, id, level) || target->viewer.Read(file, id, level);
}

bool World::ReadPreferences() { return ReadPreferencesFrom(PreferencesFile()); }

bool World::ReadPreferencesFrom(const Filename& name)
{
  HyperFile file;
  if (!file.Open(PREFS_FILE_IDENT, name, HYPERFILE_READ)) return false;
  uchar type = 0;
  int32 id = 0, level = 0;
  // The file must begin with a chunk that Read accepts. Any error left on the file fails the whole
  // read, even when Read answered true.
  const bool ok = file.ReadValueType(&type) && type == HYPERFILE_CHUNK_START &&
                  file.ReadChunkStart(&id, &level) && Read(&file, id, level) &&
                  file.GetError() == HYPERFILE_ERROR_NONE;
  file.Close();
  return ok;
}

bool World::WritePreferences()
{
  const Filename folder = GeGetPrefsPath();
  if (!GeFileExist(folder, true)) GeFileCreateDir(folder);
  return WritePreferencesTo(PreferencesFile());
}

bool World::WritePreferencesTo(const Filename& name)
{
  HyperFile file;
  if (!file.Open(PREFS_FILE_IDENT, name, HYPERFILE_WRITE)) return false;
  StorePluginSettings();
  const bool written = Write(&file);
  // A file that is not whole must not replace the previous one.
  if (!written && file.GetError() == HYPERFILE_ERROR_NONE) file.SetError(HYPERFILE_ERROR_FORMAT);
  // Close runs even after a failed write; the answer needs both the close and the write to
  // succeed.
  return file.Close() && written;
}

// --- Texts, icon, settings -----------------------------------------------------------------------

void World::LoadTexts()
{
  // Text index i is string id 16468 + i; for example, index 3 loads 16471.
  for (int32 i = 0; i < WORLD_TEXT_COUNT; ++i) texts_[i] = GeLoadString(WORLD_TEXT_FIRST + i);
}

const String& World::GetText(int32 index) const
{
  // Indexes out of range get one shared empty string, so a caller can keep the reference without a
  // null test.
  static const String empty;
  return index >= 0 && index < WORLD_TEXT_COUNT ? texts_[index] : empty;
}

void World::SetIconBitmap(BaseBitmap* bitmap)
{
  iconBitmap_ = bitmap;
  SetWorldIconBitmap(bitmap);
}

int32 World::GetSetting(int32 kind)
{
  switch (kind) {
    case WORLDSETTING_TABLET:
      // Without a world the tablet kinds answer the same defaults as the preference reads (0 and
      // 1), and SetSetting drops the value.
      return g_world != nullptr ? g_world->GetPreferences().GetInt(WPREF_TABLET, 0) : 0;
    case WORLDSETTING_TABLET_HIRES:
      return g_world != nullptr ? g_world->GetPreferences().GetInt(WPREF_TABLET_HIRES, 1) : 1;
    case WORLDSETTING_SIX: return g_settingSix.load();
    case WORLDSETTING_OPENGL_STARTED: return g_settingOpenGl.load();
    default: return 0;
  }
}

void World::SetSetting(int32 kind, int32 value)
{
  switch (kind) {
    case WORLDSETTING_TABLET:
      if (g_world != nullptr) g_world->GetPreferences().SetInt(WPREF_TABLET, value);
      break;
    case WORLDSETTING_TABLET_HIRES:
      if (g_world != nullptr) g_world->GetPreferences().SetInt(WPREF_TABLET_HIRES, value);
      break;
    case WORLDSETTING_SIX: g_settingSix.store(value); break;
    case WORLDSETTING_OPENGL_STARTED: g_settingOpenGl.store(value); break;
    default: break;
  }
}

void World::AdoptIconBitmap(BaseBitmap* bitmap)
{
  SetIconBitmap(bitmap);
  // The world takes ownership after the bitmap is published. The reset frees any previously
  // adopted bitmap, while iconBitmap_ already points at the new one.
  ownIcon_.reset(bitmap);
}

void World::FreeUnusedMemory() { FlushUnusedTextures(); }

void World::SetEditor(Editor* editor)
{
  editor_ = editor;
  // The editor serves as the editor window too, so this replaces any window set before.
  editorWindow_ = editor;
}

void* World::GetManager(int32 which) const
{
  // Indexes outside 0 to WORLDMANAGER_COUNT - 1 answer null, and SetManager ignores them.
  return which >= 0 && which < WORLDMANAGER_COUNT ? managers_[which] : nullptr;
}

void World::SetManager(int32 which, void* manager)
{
  if (which >= 0 && which < WORLDMANAGER_COUNT) managers_[which] = manager;
}

// --- The active document -------------------------------------------------------------------------

void World::SetActiveDocument(BaseDocument* document)
{
  // All three kinds of background work end before the old document's caches are dropped.
  StopAllThreads(true, true, true);
  if (activeDocument_ != nullptr) DropCaches(activeDocument_->GetFirstObject());
  // Every listed document loses the active bit, so afterwards at most the new document carries it.
  for (ListNode* node = documents_.GetFirst(); node != nullptr; node = node->GetNext())
    if (BaseDocument* listed = node->AsDocument()) listed->DelBit(BIT_ACTIVE);
  if (document != nullptr) document->SetBit(BIT_ACTIVE);
  activeDocument_ = document;
  // A redraw and the change event are posted only for a real document. With null, the title still
  // updates, to a single blank.
  if (document != nullptr) {
    document->ApplyViewPanelsToWindows();
    GeEventAddRedraw(1);
    GeEventAddMessage(EVENT_ACTIVE_DOCUMENT_CHANGED, nullptr, 0);
  }
  UpdateTitle(false);
}

void World::UpdateTitle(bool force)
{
  String title;
  if (activeDocument_ == nullptr) {
    title = String(" ");
  } else {
    const Filename full = activeDocument_->GetDocumentPath() + activeDocument_->GetDocumentName();
    title = String("Halvane - [") + full.GetFullString();
    if (activeDocument_->GetChanged()) title += String(" *");
    title += String("]");
  }
  // An unchanged title is not handed to the editor again unless forced. For example, a changed
  // document gives the full name followed by " *]".
  if (!force && title == windowTitle_) return;
  windowTitle_ = title;
  if (editor_ != nullptr) editor_->SetTitle(title);
}

SelectionCache* World::GetSelectionCache()
{
  // Allocated on first use; null when memory runs out.
  if (selection_ == nullptr) selection_.reset(new (std::nothrow) SelectionCache);
  if (selection_ == nullptr) return nullptr;
  SelectionCache& cache = *selection_;
  BaseDocument* document = activeDocument_;
  // Without an active document the cache is emptied, so a later check cannot match old contents.
  if (document == nullptr) {
    cache.Clear();
    return nullptr;
  }
  const int32 serial = GeEventGetLastPostedSerial();
  // The cache counts as current while both the document and the last posted event serial match;
  // any newly posted event makes it refill.
  if (cache.document == document && cache.serial == serial) return &cache;
  cache.Clear();
  CollectActiveObjectsAndTags(document, &cache.objects, &cache.tags, true);
  // activeObject is set only for exactly one object. With none or several it stays null from
  // Clear, and the same holds for activeMaterial.
  if (cache.objects.GetCount() == 1) cache.activeObject = static_cast<BaseObject*>(cache.objects.GetIndex(0));
  GetActiveMaterials(document, &cache.materials);
  if (cache.materials.GetCount() == 1)
    cache.activeMaterial = static_cast<BaseMaterial*>(cache.materials.GetIndex(0));
  const ManagerHooks& managers = GetManagerHooks();
  // A timeline hook that answers false leaves all four values 0. Without a hook they stay 0 from
  // Clear.
  if (managers.timelineValues != nullptr && !managers.timelineValues(cache.timeline))
    for (int32& value : cache.timeline) value = 0;
  cache.document = document;
  cache.serial = serial;
  return &cache;
}

void SelectionCache::Clear()
{
  document = nullptr;
  serial = 0;
  activeObject = nullptr;
  activeMaterial = nullptr;
  for (int32& value : timeline) value = 0;
  objects.Flush();
  materials.Flush();
  tags.Flush();
}

// --- Threads -------------------------------------------------------------------------------------

void World::SetRenderJobs(WorkerThread* editor, WorkerThread* viewer)
{
  editorRenderJob_ = editor;
  viewerRenderJob_ = viewer;
}

bool World::AddRenderThread(WorkerThread* thread)
{
  if (thread == nullptr) return false;
  renderThreadLock_.Lock();
  // At 100 listed threads the thread is refused. The list keeps threads in the order they were
  // added.
  const bool added = renderThreadCount_ < WORLD_MAX_RENDER_THREADS;
  if (added) renderThreads_[renderThreadCount_++] = thread;
  renderThreadLock_.Unlock();
  return added;
}

void World::RemoveRenderThread(WorkerThread* thread)
{
  renderThreadLock_.Lock();
  // Only the first match is removed, and the threads after it shift down one to keep the order. A
  // thread that is not listed changes nothing.
  for (int32 i = 0; i < renderThreadCount_; ++i) {
    if (renderThreads_[i] != thread) continue;
    for (int32 j = i + 1; j < renderThreadCount_; ++j) renderThreads_[j - 1] = renderThreads_[j];
    renderThreads_[--renderThreadCount_] = nullptr;
    break;
  }
  renderThreadLock_.Unlock();
}

int32 World::GetRenderThreadCount()
{
  renderThreadLock_.Lock();
  const int32 count = renderThreadCount_;
  renderThreadLock_.Unlock();
  return count;
}

bool World::IsRendering(bool onlyMain)
{
  // The viewer's job is checked without the lock; the listed threads only under it.
  if (viewerRenderJob_ != nullptr && viewerRenderJob_->IsRunning()) return true;
  if (onlyMain) return false;
  renderThreadLock_.Lock();
  bool running = false;
  for (int32 i = 0; i < renderThreadCount_ && !running; ++i) running = renderThreads_[i]->IsRunning();
  renderThreadLock_.Unlock();
  return running;
}

void World::StopRendering(bool onlyMain)
{
  if (viewerRenderJob_ != nullptr) viewerRenderJob_->End();
  if (onlyMain) return;
  WorkerThread* taken[WORLD_MAX_RENDER_THREADS];
  renderThreadLock_.Lock();
  const int32 count = renderThreadCount_;
  for (int32 i = 0; i < count; ++i) {
    taken[i] = renderThreads_[i];
    renderThreads_[i] = nullptr;
  }
  renderThreadCount_ = 0;
  renderThreadLock_.Unlock();
  // taken holds count entries, at most 100 since AddRenderThread caps the list. The threads are
  // ended newest first.
  for (int32 i = count - 1; i >= 0; --i) taken[i]->End();
}

// --- The global world ----------------------------------------------------------------------------

World* GetWorld() { return g_world; }

void SetWorldCommandDispatcher(WorldCommandDispatcher dispatcher) { g_commandDispatcher = dispatcher; }

bool PublishWorld()
{
  // A second call while a world exists answers false and leaves that world as it is.
  if (g_world != nullptr) return false;
  g_world = new (std::nothrow) World;
  // The checks run in order and stop at the first failure, so an incomplete world never reaches
  // GetEdgeTable or CreateClipboard.
  return g_world != nullptr && g_world->IsComplete() && g_world->GetEdgeTable().Init() &&
         g_world->CreateClipboard();
}

void MakePreferencesFolder()
{
  const Filename prefs = GeGetPrefsPath();
  if (!GeFileExist(prefs, true)) GeFileCreateDir(prefs);
}

bool CreateWorld()
{
  if (!PublishWorld()) return false;
  MakePreferencesFolder();
  g_world->LoadTexts();
  // The answer is ignored: without a readable file the start-up goes on with the constructor's
  // defaults.
  g_world->ReadPreferences();
  return true;
}

void DeleteWorld()
{
  World* world = g_world;
  if (world == nullptr) return;
  world->GetDocumentList().FlushAll();
  // Cleared right after the flush, so the active pointer does not outlive the documents.
  world->SetActiveDocumentPointer(nullptr);
  // The world's list of registered plug-ins goes with it.
  FreePluginTree();
  // g_world is cleared before the delete, so GetWorld answers null during the destructor and
  // StopAllThreads does nothing.
  g_world = nullptr;
  delete world;
}

void StopAllThreads(bool viewWork, bool materialPreview, bool editorRender)
{
  World* world = g_world;
  if (world == nullptr) return;
  if (viewWork && world->GetViewScheduler() != nullptr) {
    // The painting update thread ends before the view scheduler, and both only while a view
    // scheduler is set.
    PaintUpdateThread::End();
    world->GetViewScheduler()->End();
  }
  if (materialPreview && world->GetMaterialPreview() != nullptr) world->GetMaterialPreview()->End();
  if (editorRender && world->GetEditorRenderJob() != nullptr) world->GetEditorRenderJob()->End();
}

// --- Documents -----------------------------------------------------------------------------------

BaseDocument* GetFirstDocument(World* world)
{
  ListNode* first = world != nullptr ? world->GetDocumentList().GetFirst() : nullptr;
  return first != nullptr ? first->AsDocument() : nullptr;
}

int32 GetDocumentCount(World* world)
{
  int32 count = 0;
  if (world != nullptr)
    for (ListNode* node = world->GetDocumentList().GetFirst(); node != nullptr; node = node->GetNext())
      ++count;
  return count;
}

BaseDocument* GetDocumentByIndex(World* world, int32 n)
{
  if (world == nullptr || n < 0) return nullptr;
  ListNode* node = world->GetDocumentList().GetFirst();
  // Steps at most n times; for example, n = 2 on a list of two documents stops at null and answers
  // null.
  for (; node != nullptr && n > 0; --n) node = node->GetNext();
  return node != nullptr ? node->AsDocument() : nullptr;
}

void ForgetActiveDocument(World* world, BaseDocument* document)
{
  // Only the pointer is cleared: unlike SetActiveDocument, no thread stops and no bit or title
  // changes.
  if (world != nullptr && document != nullptr && world->GetActiveDocument() == document)
    world->SetActiveDocumentPointer(nullptr);
}
