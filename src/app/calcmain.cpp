// The main start-up and shut-down.
#include "app/calcmain.h"

#include <new>

#include "animation/base_sound.h"
#include "app/documents.h"
#include "app/startup_hooks.h"
#include "app/world.h"
#include "bitmap/base_bitmap.h"
#include "editor/editor.h"
#include "foundation/base_container.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_event_queue.h"
#include "foundation/ge_registry.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_host.h"
#include "plugin/plugin_registrations.h"
#include "resource/ge_load_string.h"
#include "resource/load_image_resource.h"
#include "resource/module_register.h"
#include "resource/shortcuts.h"
#include "scene/base_document.h"
#include "scene/clipboard.h"
#include "system/ge_app_state.h"
#include "system/ge_file_services.h"
#include "system/ge_plugin_library.h"
#include "system/ge_quicktime.h"
#include "system/ge_sound_output.h"
#include "system/ge_startup_path.h"
#include "system/ge_thread.h"
#include "system/ge_thread_layer.h"
#include "system/ge_win_draw.h"
#include "system/ge_win_main_loop.h"
#include "system/ge_win_system_services.h"

namespace {

// Preferences the system layer applies at start (the GUI's defaults set them).
constexpr int32 PREF_THREAD_PRIORITY = 21003;
constexpr int32 PREF_FONT_NORMAL = 21050;
constexpr int32 PREF_FONT_MONOSPACED = 21051;
// Id of the face-name string inside each font container. A font whose face name is empty is left
// undefined.
constexpr int32 FONT_FACE_NAME = 500;
constexpr int32 FONT_KIND_NORMAL = 0;
constexpr int32 FONT_KIND_MONOSPACED = 2;

// Start-up step whose allocation is made to fail. Only 4 (publishing the world) and 18 (the start
// document) are tested, so 0 fails nothing.
int32 g_failingAllocation = 0;

// Reports a start-up step (1 to 30 in Calcmain) to the start-up trace hook, when one is installed.
void Trace(int32 step)
{
  if (GetStartUpTrace().startStep != nullptr) GetStartUpTrace().startStep(step);
}

// The shut-down counterpart, for steps 1 to 15 of MainShutDown.
void TraceEnd(int32 step)
{
  if (GetStartUpTrace().endStep != nullptr) GetStartUpTrace().endStep(step);
}

void Splash(int32 stringId) { ShowProgressBitmap(GeLoadString(stringId)); }

// A slot filled by its hook: none made without one, a failure when the hook makes nothing.
bool MakeRenderJobs(World* world)
{
  const RenderHooks& hooks = GetRenderHooks();
  if (hooks.newRenderJob == nullptr) return true;
  WorkerThread* editor = hooks.newRenderJob();
  // The editor job is stored before the viewer job is made, so if the viewer fails, the editor job
  // is already in the world and the shut-down frees it.
  world->SetRenderJobs(editor, nullptr);
  if (editor == nullptr) return false;
  WorkerThread* viewer = hooks.newRenderJob();
  world->SetRenderJobs(editor, viewer);
  return viewer != nullptr;
}

void LoadIconBitmap(World* world)
{
  auto* bitmap = new (std::nothrow) BaseBitmap;
  if (bitmap == nullptr) return;
  // Looked up as icons/IconsB.tif under the start-up path; the built-in image resource serves when
  // that file is absent or Load does not answer 1.
  const Filename file = GeGetStartupPath() + Filename("icons") + Filename("IconsB.tif");
  // A damaged file serves no better than a missing one.
  if (!GeFileExist(file, false) || bitmap->Load(file, 0) != 1)
    LoadImageResource(bitmap, ICON_BITMAP_RESOURCE);
  // The world takes the bitmap in both cases. Only a failed allocation of the bitmap leaves the
  // world without one, and that does not fail start-up.
  world->AdoptIconBitmap(bitmap);
}

bool MakeManager(World* world, int32 which)
{
  const ManagerFactory& factory = GetManagerHooks().managers[which];
  // A factory with no create function counts as success, and its slot stays unset.
  if (factory.create == nullptr) return true;
  void* manager = factory.create();
  // The slot takes the result before the null test, so a failed manager leaves null there for
  // FreeManager to skip.
  world->SetManager(which, manager);
  return manager != nullptr;
}

// The managers of table steps 4-19, in table order.
bool MakeManagers(World* world)
{
  const ManagerHooks& hooks = GetManagerHooks();
  if (!MakeManager(world, WORLDMANAGER_OBJECTS) || !MakeManager(world, WORLDMANAGER_TIMELINE) ||
      !MakeManager(world, WORLDMANAGER_FCURVES))
    return false;
  // The coordinate values come between the f-curve and structure managers; the world holds them,
  // and the shut-down deletes them.
  world->SetCoordinateValues(new (std::nothrow) CoordinateValues);
  if (world->GetCoordinateValues() == nullptr) return false;
  if (!MakeManager(world, WORLDMANAGER_STRUCTURE) || !MakeManager(world, WORLDMANAGER_MATERIALS) ||
      !MakeManager(world, WORLDMANAGER_MATERIAL_EDITOR) ||
      !MakeManager(world, WORLDMANAGER_EXPRESSION_EDITOR))
    return false;
  // An absent editor hook is not a failure; a hook that yields null is.
  if (hooks.newEditor != nullptr) {
    world->SetEditor(hooks.newEditor());
    if (world->GetEditor() == nullptr) return false;
  }
  if (!MakeManager(world, WORLDMANAGER_PICTURE_VIEWER) || !MakeManager(world, WORLDMANAGER_CONSOLE) ||
      !MakeManager(world, WORLDMANAGER_BROWSER))
    return false;
  if (hooks.newViewScheduler != nullptr) {
    world->SetViewScheduler(hooks.newViewScheduler());
    if (world->GetViewScheduler() == nullptr) return false;
  }
  // Reads the world through GetWorld, not through the parameter, so it needs the world published
  // at step 4.
  return CreateWorldSounds();
}

void DefineFont(const BaseContainer& preferences, int32 id, int32 kind)
{
  BaseContainer font;
  preferences.GetContainer(id, &font);
  // Content() is false for an empty face name, including when the preference holds no container at
  // all.
  if (font.GetString(FONT_FACE_NAME, String()).Content()) GeWinDefineFont(font, kind);
}

void ApplySystemPreferences(World* world)
{
  const BaseContainer& preferences = world->GetPreferences();
  // Defaults to 1, so the priority mode is on when the preference is absent.
  GeSetThreadPriorityMode(preferences.GetInt(PREF_THREAD_PRIORITY, 1) != 0);
  DefineFont(preferences, PREF_FONT_NORMAL, FONT_KIND_NORMAL);
  DefineFont(preferences, PREF_FONT_MONOSPACED, FONT_KIND_MONOSPACED);
}

BaseDocument* NewStartDocument() { return g_failingAllocation == 18 ? nullptr : NewEmptyDocument(); }

// The template is never saved over: it keeps the untitled name and no path.
bool LoadTemplateDocument(World* world)
{
  // A template that fails to load is no error: start-up goes on with no template. After a
  // successful load, an active document must exist.
  if (!LoadDocument(GeGetStartupPath() + Filename("Template.hlv"), false, false)) return true;
  BaseDocument* active = world->GetActiveDocument();
  if (active == nullptr) return false;
  active->SetDocumentName(Filename(GeLoadString(STRING_UNTITLED)));
  active->SetDocumentPath(Filename());
  world->UpdateTitle(false);
  return true;
}

void FreeManager(World* world, int32 which)
{
  void* manager = world->GetManager(which);
  // The slot is cleared before destroy runs, so the world never points at a manager being
  // destroyed.
  world->SetManager(which, nullptr);
  const ManagerFactory& factory = GetManagerHooks().managers[which];
  if (manager != nullptr && factory.destroy != nullptr) factory.destroy(manager);
}

void FreeThread(WorkerThread* thread, void (*free)(WorkerThread*))
{
  if (thread != nullptr && free != nullptr) free(thread);
}

void Call(void (*hook)())
{
  if (hook != nullptr) hook();
}

// Shut-down step 7: what the world holds, in the fixed order.
void FreeWorldContents(World* world)
{
  // Documents go first, while the render jobs, managers and hooks they may use still exist.
  world->GetDocumentList().FlushAll();
  world->SetActiveDocumentPointer(nullptr);
  const RenderHooks& render = GetRenderHooks();
  WorkerThread* editorJob = world->GetEditorRenderJob();
  WorkerThread* viewerJob = world->GetViewerRenderJob();
  // Both slots are cleared before either job is freed.
  world->SetRenderJobs(nullptr, nullptr);
  FreeThread(editorJob, render.freeRenderJob);
  FreeThread(viewerJob, render.freeRenderJob);
  // What was copied may be nodes of plug-ins: they go while their entries and libraries are there.
  if (BaseClip* clipboard = world->GetClipboard()) clipboard->Release();
  Call(GetGuiHooks().freeStart);
  Call(GetPaintHooks().moduleEnd);
  // The lists go before the managers that follow.
  world->FreeLists();
  FreeManager(world, WORLDMANAGER_STRUCTURE);
  // The coordinate values are deleted after the structure manager, the reverse of their creation
  // order.
  delete world->GetCoordinateValues();
  world->SetCoordinateValues(nullptr);
  FreeManager(world, WORLDMANAGER_OBJECTS);
  FreeManager(world, WORLDMANAGER_MATERIALS);
  FreeManager(world, WORLDMANAGER_MATERIAL_EDITOR);
  FreeManager(world, WORLDMANAGER_EXPRESSION_EDITOR);
  FreeManager(world, WORLDMANAGER_TIMELINE);
  FreeManager(world, WORLDMANAGER_FCURVES);
  Editor* editor = world->GetEditor();
  world->SetEditor(nullptr);
  delete editor;
  FreeManager(world, WORLDMANAGER_PICTURE_VIEWER);
  FreeManager(world, WORLDMANAGER_CONSOLE);
  FreeManager(world, WORLDMANAGER_BROWSER);
  WorkerThread* scheduler = world->GetViewScheduler();
  world->SetViewScheduler(nullptr);
  FreeThread(scheduler, GetManagerHooks().freeViewScheduler);
  // Sounds go last, mirroring CreateWorldSounds, the last part of MakeManagers.
  FreeWorldSounds();
}

} // namespace

// Test hook for start-up failures; see the two steps Calcmain tests.
void SetStartUpAllocationFailure(int32 step) { g_failingAllocation = step; }

// What is made stays in the world when a later part fails: the shut-down frees it.
bool CreateWorldSounds()
{
  World* world = GetWorld();
  if (world == nullptr) return false;
  // Each piece is stored before the next is made, so a partial result stays in the world for
  // FreeWorldSounds.
  world->SetSoundOutput(CreateSoundOutput());
  if (world->GetSoundOutput() == nullptr) return false;
  world->SetSounds(new (std::nothrow) BaseSound, nullptr);
  if (world->GetSound(0) == nullptr) return false;
  // Slot 0 is passed again so that setting slot 1 keeps it.
  world->SetSounds(world->GetSound(0), new (std::nothrow) BaseSound);
  return world->GetSound(1) != nullptr;
}

void FreeWorldSounds()
{
  World* world = GetWorld();
  if (world == nullptr) return;
  SoundOutputBase* output = world->GetSoundOutput();
  world->SetSoundOutput(nullptr);
  // The output slot is cleared first, and DestroySoundOutput receives null when none was made.
  DestroySoundOutput(output);
  BaseSound* sounds[] = {world->GetSound(0), world->GetSound(1)};
  world->SetSounds(nullptr, nullptr);
  // Deleting a null slot does nothing, so a partly made pair is freed correctly.
  for (BaseSound* sound : sounds) delete sound;
}

// Runs start-up steps 1 to 30 in a fixed order and stops at the first failure with false. Whatever
// was made by then stays in the world for MainShutDown to free.
bool Calcmain()
{
  Trace(1);
  InstallGraphViewTables();
  Trace(2);
  // StartBand answers 1 on success; any other answer ends start-up.
  if (ModuleRegister::StartBand(MODULEBAND_FIRST_LOW, MODULEBAND_FIRST_HIGH) != 1) return false;
  Trace(3);
  Splash(STRING_SPLASH_PREPARING);
  Trace(4);
  if (g_failingAllocation == 4 || !PublishWorld()) return false;
  World* world = GetWorld();
  Trace(5);
  // The GUI defaults are in place before ReadPreferences runs at step 12.
  if (GetGuiHooks().defaultPrefs != nullptr) GetGuiHooks().defaultPrefs(&world->GetPreferences());
  Trace(6);
  MakePreferencesFolder();
  Trace(7);
  if (!MakeRenderJobs(world)) return false;
  Trace(8);
  Splash(STRING_SPLASH_WORLD);
  Trace(9);
  LoadIconBitmap(world);
  Trace(10);
  if (!MakeManagers(world)) return false;
  Trace(11);
  world->LoadTexts();
  Trace(12);
  world->ReadPreferences();
  Trace(13);
  // Runs after ReadPreferences, so the stored thread priority and fonts apply.
  ApplySystemPreferences(world);
  Trace(14);
  SetQuickTimeForImages(world->GetPreferences().GetInt(WPREF_USE_QUICKTIME, 1) != 0);
  Trace(15);
  Splash(STRING_SPLASH_PREPARING);
  Trace(16);
  if (GetGuiHooks().start != nullptr && !GetGuiHooks().start()) return false;
  Trace(17);
  if (ModuleRegister::StartBand(MODULEBAND_SECOND_LOW, MODULEBAND_SECOND_HIGH) != 1) return false;
  Trace(18);
  // A temporary document exists from step 18 until step 25, through the plug-in scan, the third
  // band and the layout load.
  BaseDocument* startDocument = NewStartDocument();
  if (startDocument == nullptr) return false;
  InsertDocument(world, startDocument);
  Trace(19);
  Call(GetManagerHooks().registerTrackList);
  Trace(20);
  // Only -2 is fatal; other scan results let start-up go on.
  if (ScanPluginFolders() == -2) return false;
  Trace(21);
  if (ModuleRegister::StartBand(MODULEBAND_THIRD_LOW, MODULEBAND_THIRD_HIGH) != 1) return false;
  Trace(22);
  BuildDataTypeTables();
  LoadShortcuts();
  Trace(23);
  Splash(STRING_SPLASH_LAYOUT);
  Trace(24);
  if (!GeLoadLayout(0)) return false;
  Trace(25);
  // The start document is removed once the layout is loaded; the template or an empty world
  // follows.
  if (!KillDocument(world, startDocument)) return false;
  Trace(26);
  Call(GetSplashHooks().close);
  Trace(27);
  if (!LoadTemplateDocument(world)) return false;
  Trace(28);
  // The catalog is optional: its result is ignored.
  LoadDocument(GeGetStartupPath() + Filename("Template.cat"), false, false);
  Trace(29);
  SetMousePointer(MOUSE_NORMAL);
  GeEventEnable(true);
  GeEventAddRedraw(1);
  // Events, a redraw and the end of the starting-up state come only after every step has
  // succeeded.
  SetStartingUp(false);
  Trace(30);
  return true;
}

// Steps 1 to 15 run in a fixed order. Threads and rendering stop before any hook ends its module,
// and the world's contents are freed before the third band ends and the libraries unload.
void MainShutDown()
{
  TraceEnd(1);
  GeAnimationLoopOff();
  TraceEnd(2);
  // The libraries hear of the end while the program still works for them.
  SendPluginEndMessages(0);
  TraceEnd(3);
  GeSetAppState(GE_APPSTATE_QUITTING);
  TraceEnd(4);
  GeEventEnable(false);
  TraceEnd(5);
  StopAllThreads(true, true, true);
  // Rendering is stopped once every thread is stopped, before any render or material hook ends its
  // module.
  if (World* world = GetWorld()) world->StopRendering(false);
  TraceEnd(6);
  Call(GetMaterialHooks().previewsEnd);
  Call(GetRenderHooks().moduleEnd);
  Call(GetGuiHooks().endFrames);
  SaveShortcuts();
  Call(GetPaintHooks().toolsEnd);
  Call(GetMaterialHooks().editorEnd);
  Call(GetGuiHooks().descriptionGuiEnd);
  TraceEnd(7);
  if (World* world = GetWorld()) FreeWorldContents(world);
  TraceEnd(8);
  // The third band ends after the world's contents, since those may still use its services.
  ModuleRegister::EndBand(MODULEBAND_THIRD_LOW, MODULEBAND_THIRD_HIGH);
  TraceEnd(9);
  FreeDataTypeTables();
  TraceEnd(10);
  // The second end message goes out once the world's contents and the data type tables are gone,
  // but before the libraries are unloaded.
  SendPluginEndMessages(1);
  TraceEnd(11);
  FreeGraphViewRegistrations();
  TraceEnd(12);
  GePluginUnloadAll();
  TraceEnd(13);
  // Bands 0-19999 end only after the world: their services outlive every document and manager.
  DeleteWorld();
  TraceEnd(14);
  // One call ends both the first and the second bands.
  ModuleRegister::EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH);
  // The registrations of the modules go next: nothing that holds values of their types is left.
  FreeTypeRegistrations();
  TraceEnd(15);
  // The registry goes last, after every module and type registration that used it.
  RegistryFreeAll();
}
