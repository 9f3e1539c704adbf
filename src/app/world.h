// World: the one application object. It holds the world preferences and their file "Halvane.prf" with
// the records stored there (units, painting colours, the browser's and the picture viewer's settings,
// the recent-file lists), the worker threads that must stop before documents change, the ten texts
// loaded at start-up, the icon bitmap, and the document list with the active document. The start-up
// creates it after module band 0-9999 and the shut-down deletes it before the bands end; GetWorld is
// null outside that window.
#pragma once

#include <memory>

#include "app/startup_hooks.h"
#include "foundation/atom.h"
#include "foundation/ge_edge_hash.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_list_head.h"
#include "foundation/ge_recursive_lock.h"
#include "foundation/ge_string.h"

class BaseBitmap;
class BaseObject;
class BaseMaterial;
class BaseSound;
class BaseClip;
class BaseContainer;
class BaseDocument;
class BrowserSettings;
class Editor;
class EmuWindow;
class OutWindowSettings;
class PaintPrefs;
class SoundOutputBase;
class UnitSettings;
class WorkerThread;
struct SelectionCache;

// The coordinate manager's values, owned by the world.
struct CoordinateValues
{
  int32 values[6] = {0, 1, 0, 0, 0, 0};
};

// The world preferences with a name of their own (the container's ids).
enum : int32
{
  WPREF_HPB_SYSTEM = 1001,
  WPREF_CENTER = 1002,
  WPREF_BACKUP = 1003,
  WPREF_TABLET = 1005,
  WPREF_SCALE_AXES = 1006,
  WPREF_SEMI_TRANSPARENCY = 1007,
  WPREF_OPENGL = 1008,
  WPREF_ONLY_ACTIVEVIEW = 1010,
  WPREF_SAVE_OPENGL = 1012,
  WPREF_SAVE_PARTICLES = 1013,
  WPREF_SAVE_LAYOUT = 1014,
  WPREF_RENDER_SAFE = 1015,
  WPREF_ACTION_SAFE = 1016,
  WPREF_TITLE_SAFE = 1017,
  WPREF_MAX_UNDOS = 1018,
  WPREF_MAX_LAST = 1019,
  WPREF_ACTION_FAC = 1020,
  WPREF_TITLE_FAC = 1021,
  WPREF_SEMI_FAC = 1022,
  WPREF_OPENGL_AA_LINES = 1023,
  WPREF_OPENGL_PERSPECT = 1024,
  WPREF_OPENGL_MIPMAP = 1025,
  WPREF_USE_TEXTURES = 1026,
  WPREF_OPENGL_FASTREDRAW = 1027,
  WPREF_OPENGL_FASTLIVESELECTION = 1028,
  WPREF_USE_QUICKTIME = 1029,
  WPREF_TABLET_HIRES = 1030,
  WPREF_3DGRID = 1032,
  WPREF_DRAWCACHE = 1033,
  WPREF_OPENGL_POLYLINES = 1034,
  WPREF_OPENGL_LIGHTING = 1035,
  WPREF_OPENGL_DUALPLANES = 1036,
  WPREF_OPENGL_GLPOINTS = 1037,
  WPREF_ONLY_ACTIVEVIEW_ANIMATION = 1039,
  WPREF_OPENGL_DUALPLANES_ARB = 1047,
  WPREF_MAC_ALLOWSTOPSLEEP = 21064,
};

// Chunks of the preferences file.
enum : int32
{
  CHUNK_WORLD = 110000,
  CHUNK_WORLDPREFS = 110022,
  CHUNK_RECENT_IMAGES = 110025,
};
constexpr int32 PREFS_FILE_IDENT = int32(GeFourCC("PRF6"));
constexpr const char* PREFS_FILE_NAME = "Halvane.prf";

// The program's version number.
constexpr int32 HLV_VERSION = 8205;
int32 GetHLVVersion();

// The ten texts of the world: string ids 16468-16477.
constexpr int32 WORLD_TEXT_FIRST = 16468;
constexpr int32 WORLD_TEXT_COUNT = 10;
// The most further render threads listed at once.
constexpr int32 WORLD_MAX_RENDER_THREADS = 100;

// The kinds of World::GetSetting and World::SetSetting.
enum : int32
{
  WORLDSETTING_TABLET = 4,
  WORLDSETTING_SIX = 6,
  WORLDSETTING_OPENGL_STARTED = 7, // set to 1 by the OpenGL start-up
  WORLDSETTING_TABLET_HIRES = 8,
};

class World : public Atom
{
public:
  // Every default of the world preferences; the painting defaults added.
  World();
  ~World() override;
  // False when memory ran out while the world was made.
  bool IsComplete() const { return settings_ != nullptr; }

  bool Message(int32, void*) override { return true; }
  // The whole world chunk (110000) of the preferences file.
  bool Write(HyperFile* file) override;
  // Takes the world chunk only. Its sub-chunks are read into a copy of the present settings, which
  // replaces them only when the whole chunk read without an error.
  bool Read(HyperFile* file, int32 id, int32 level) override;
  // One sub-chunk of the world chunk while Read runs; false for chunks that no record takes.
  bool ReadChunk(HyperFile* file, int32 id, int32 level) override;

  // "Halvane.prf" in the preferences folder. Reading leaves the settings as they are when the file is
  // missing or damaged; a failed write leaves the previous file.
  bool ReadPreferences();
  bool WritePreferences();
  // The same with another file (a memory file included).
  bool ReadPreferencesFrom(const Filename& name);
  bool WritePreferencesTo(const Filename& name);

  BaseContainer& GetPreferences();
  UnitSettings& GetUnitSettings();
  PaintPrefs& GetPaintPrefs();
  BrowserSettings& GetBrowserSettings();
  OutWindowSettings& GetOutWindowSettings();
  GeListHead& GetRecentScenes();
  GeListHead& GetRecentImages();
  // The shut-down frees the recent-file lists and the further list before the managers go.
  void FreeLists();
  // Nodes of the registered plug-ins.
  GeListHead& GetPluginNodes() { return pluginNodes_; }
  // The clipboard slot of the copy and paste commands; made by CreateWorld, freed with the world.
  BaseClip* GetClipboard() const { return clipboard_.get(); }
  bool CreateClipboard();
  // Hands a numeric command to the dispatcher installed by the module that owns it; false when none is
  // installed or it refuses the command.
  bool DispatchCommand(int32 command);

  // Loads string ids 16468-16477.
  void LoadTexts();
  const String& GetText(int32 index) const;

  EdgeHash& GetEdgeTable() { return edgeTable_; }
  const Filename& GetLastFolder() const { return lastFolder_; }
  void SetLastFolder(const Filename& folder) { lastFolder_ = folder; }
  const String& GetWindowTitle() const { return windowTitle_; }
  // The icon bitmap that the elements' default icons are regions of (not owned).
  BaseBitmap* GetIconBitmap() const { return iconBitmap_; }
  void SetIconBitmap(BaseBitmap* bitmap);
  // The same, owned by the world from now on (the start-up's).
  void AdoptIconBitmap(BaseBitmap* bitmap);

  // Worker threads that StopAllThreads and StopRendering end (not owned): the view scheduler, the
  // material preview and the two render jobs.
  void SetViewScheduler(WorkerThread* thread) { viewScheduler_ = thread; }
  void SetMaterialPreview(WorkerThread* thread) { materialPreview_ = thread; }
  void SetRenderJobs(WorkerThread* editor, WorkerThread* viewer);
  WorkerThread* GetViewScheduler() const { return viewScheduler_; }
  WorkerThread* GetMaterialPreview() const { return materialPreview_; }
  WorkerThread* GetEditorRenderJob() const { return editorRenderJob_; }
  WorkerThread* GetViewerRenderJob() const { return viewerRenderJob_; }

  // Further render threads, besides the two render jobs. Adding answers false for null and when 100
  // are listed; removing waits for the list's lock.
  bool AddRenderThread(WorkerThread* thread);
  void RemoveRenderThread(WorkerThread* thread);
  int32 GetRenderThreadCount();
  // True when the picture viewer's render job runs, or (unless only the main job is asked about) any
  // listed thread.
  bool IsRendering(bool onlyMain);
  // Ends the picture viewer's render job and, unless only the main job is asked for, every listed
  // thread: they are taken out of the list under its lock and ended after it is released, so that a
  // thread that removes itself when it ends never waits for this call.
  void StopRendering(bool onlyMain);

  // Kinds 4 and 8 are the preferences WPREF_TABLET and WPREF_TABLET_HIRES of the world (their defaults
  // without one), kinds 6 and 7 two process-wide integers; other kinds answer 0 and are not stored.
  static int32 GetSetting(int32 kind);
  static void SetSetting(int32 kind, int32 value);

  // Documents: newest first; the active one is null only while there is none.
  GeListHead& GetDocumentList() { return documents_; }
  BaseDocument* GetActiveDocument() const { return activeDocument_; }
  void SetActiveDocumentPointer(BaseDocument* document) { activeDocument_ = document; }
  // Makes the document (null: none) the active one: the threads stop, the old one drops its caches,
  // the activation bit moves, the views take the new one's settings and the title follows.
  void SetActiveDocument(BaseDocument* document);
  // "Halvane - [<full name>]" (" *" before "]" while changed), a single blank without a document;
  // handed to the editor when it differs from the last one or when forced.
  void UpdateTitle(bool force);
  // The selection of the active document, refilled when the document or the event queue's last serial
  // changed since the last refresh; null (and the cache cleared) without an active document.
  SelectionCache* GetSelectionCache();

  // The editor window (not owned): loaders report their progress to its status bar, documents ask
  // their questions through it. Null before the start-up made it.
  EmuWindow* GetEditorWindow() const { return editorWindow_; }
  void SetEditorWindow(EmuWindow* window) { editorWindow_ = window; }
  Editor* GetEditor() const { return editor_; }
  void SetEditor(Editor* editor);
  // The managers the start-up made (see app/startup_hooks.h); null where none was made.
  void* GetManager(int32 which) const;
  void SetManager(int32 which, void* manager);
  CoordinateValues* GetCoordinateValues() const { return coordinates_; }
  void SetCoordinateValues(CoordinateValues* values) { coordinates_ = values; }

  // The sound output and the two sounds of the application (not owned: the start-up makes them and the
  // shut-down frees them). Sound sequences copy their sound into the playback sound (index 0) and play
  // it through the output. Null without a start-up.
  SoundOutputBase* GetSoundOutput() const { return soundOutput_; }
  void SetSoundOutput(SoundOutputBase* output) { soundOutput_ = output; }
  BaseSound* GetSound(int32 index) const { return index == 0 || index == 1 ? sounds_[index] : nullptr; }
  void SetSounds(BaseSound* first, BaseSound* second)
  {
    sounds_[0] = first;
    sounds_[1] = second;
  }

  // Frees what nothing uses any more (the textures); asked when a system allocation fails.
  static void FreeUnusedMemory();

private:
  struct Settings;
  Settings* reading_ = nullptr; // the copy being read while Read runs

  WorkerThread* renderThreads_[WORLD_MAX_RENDER_THREADS] = {};
  int32 renderThreadCount_ = 0;
  RecursiveLock renderThreadLock_;
  Filename lastFolder_;
  EdgeHash edgeTable_;
  BaseBitmap* iconBitmap_ = nullptr;
  String texts_[WORLD_TEXT_COUNT];
  String windowTitle_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<BaseClip> clipboard_;
  GeListHead pluginNodes_;
  EmuWindow* editorWindow_ = nullptr;
  GeListHead furtherList_;
  GeListHead documents_;
  WorkerThread* editorRenderJob_ = nullptr;
  WorkerThread* viewerRenderJob_ = nullptr;
  WorkerThread* viewScheduler_ = nullptr;
  WorkerThread* materialPreview_ = nullptr;
  BaseDocument* activeDocument_ = nullptr;
  SoundOutputBase* soundOutput_ = nullptr;
  BaseSound* sounds_[2] = {};
  Editor* editor_ = nullptr;
  void* managers_[WORLDMANAGER_COUNT] = {};
  CoordinateValues* coordinates_ = nullptr;
  std::unique_ptr<BaseBitmap> ownIcon_;
  std::unique_ptr<SelectionCache> selection_;
};

// The world's command dispatcher (the painting module's commands); none by default. It outlives the world
// so that a module may install it before the world is made.
using WorldCommandDispatcher = bool (*)(int32 command);
void SetWorldCommandDispatcher(WorldCommandDispatcher dispatcher);

// The global world; null before CreateWorld and after DeleteWorld.
World* GetWorld();
// The start-up's part: creates and publishes the world, initialises its edge table, makes sure the
// preferences folder exists, loads the ten texts and reads the preferences. False when the world, its
// edge table or its clipboard slot cannot be made (the world then stays for DeleteWorld).
bool CreateWorld();
// The first part of it alone: the world made and published, its edge table and clipboard slot.
bool PublishWorld();
// "prefs" in the preferences path, made when it is missing.
void MakePreferencesFolder();
// Frees the documents and lists of the world, deletes it and clears the global pointer.
void DeleteWorld();

// Ends the background work before a document changes: with view work the painting update thread and
// the view scheduler, with material preview the preview thread, with editor render the editor's render
// job. Nothing happens while there is no world.
void StopAllThreads(bool viewWork, bool materialPreview, bool editorRender);

// The documents of the world (null or 0 without one).
BaseDocument* GetFirstDocument(World* world);
int32 GetDocumentCount(World* world);
// The n-th document counted from 0; null past the end.
BaseDocument* GetDocumentByIndex(World* world, int32 n);
// Clears the active document when it is this one (a document being destroyed).
void ForgetActiveDocument(World* world, BaseDocument* document);
