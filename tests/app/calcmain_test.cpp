// The order of the main start-up and shut-down, watched through recording hooks and module records in
// the three bands, with a failure injected at each step that can fail: the start-up stops there and
// the shut-down still runs every step, ends only the modules that started and frees what was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "animation/base_sound.h"
#include "app/calcmain.h"
#include "app/documents.h"
#include "app/file_kinds.h"
#include "app/startup_hooks.h"
#include "app/world.h"
#include "app_test_support.h"
#include "bitmap/base_bitmap.h"
#include "editor/editor.h"
#include "foundation/ge_registry.h"
#include "objects/null_object.h"
#include "plugin/plugin_registrations.h"
#include "resource/module_register.h"
#include "resource/string_table.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/clipboard.h"
#include "system/ge_app_state.h"
#include "system/ge_file_services.h"
#include "system/ge_sound_output.h"
#include "system/ge_startup_path.h"
#include "system/ge_thread.h"
#include "system/ge_win_placeholder.h"

namespace {

// Each hook and module function appends its name here in call order; SetUp clears it, and what a
// child process of InChild adds never reaches the parent.
std::vector<std::string> g_trace;
// The module priority whose start answers 0; the registered priorities are 500, 15000 and 30000,
// so the reset value 0 makes every module start succeed.
int32 g_failingModule = 0;
// The hook that answers failure, by its trace name.
std::string g_failingHook;

void Record(const std::string& what) { g_trace.push_back(what); }
// Records the hook, then succeeds unless its name equals g_failingHook, so a row fails exactly one
// named hook.
bool Answer(const std::string& what)
{
  Record(what);
  return what != g_failingHook;
}

// One start function per priority, recorded as "start module N"; it returns 0 only for the
// priority in g_failingModule, otherwise 1.
template <int32 Priority>
int32 ModuleStart()
{
  Record("start module " + std::to_string(Priority));
  return g_failingModule == Priority ? 0 : 1;
}
// Records "end module N", so a test can check which modules were ended and in what order.
template <int32 Priority>
void ModuleEnd()
{
  Record("end module " + std::to_string(Priority));
}

// Registered when the first test runs, so that other tests of the suite never meet them.
void RegisterModules()
{
  // Function-local statics are built only on the first call, so SetUp can call this before every
  // test while each priority is registered once per process.
  static ModuleRegister first(500, ModuleStart<500>, ModuleEnd<500>);
  static ModuleRegister second(15000, ModuleStart<15000>, ModuleEnd<15000>);
  static ModuleRegister third(30000, ModuleStart<30000>, ModuleEnd<30000>);
}

// Trace names by manager slot, used as "make <name>" and "free <name>"; the array is sized by
// WORLDMANAGER_COUNT and indexed by the slot template argument.
const char* const MANAGER_NAMES[WORLDMANAGER_COUNT] = {
  "objects",         "timeline",          "fcurves",        "structure", "materials",
  "material editor", "expression editor", "picture viewer", "console",   "browser"};

template <int32 Slot>
void* MakeManager()
{
  const std::string name = std::string("make ") + MANAGER_NAMES[Slot];
  // A heap int32 holding the slot when the hook answers yes, nullptr when this manager's "make"
  // name is the failing hook.
  return Answer(name) ? new int32(Slot) : nullptr;
}
template <int32 Slot>
void FreeManager(void* manager)
{
  Record(std::string("free ") + MANAGER_NAMES[Slot]);
  // Deletes the int32 that MakeManager of the same slot allocated.
  delete static_cast<int32*>(manager);
}

class RecordingEditor : public Editor
{
public:
  // The destructor writes "free editor", so the trace shows where the shut-down deletes the
  // editor.
  ~RecordingEditor() override { Record("free editor"); }
};

// An object that a copy left in the world's clipboard.
class RecordingNull : public NullObject
{
public:
  // Writes "free clipboard" when the shut-down destroys the clipboard's object;
  // EveryStepRunsInOrder expects it right after the render jobs are freed.
  ~RecordingNull() override { Record("free clipboard"); }
};

// Shared by the render jobs and the view scheduler: both render jobs use the name "render job", so
// failing that hook fails the first one asked for.
WorkerThread* MakeThread(const std::string& name) { return Answer(name) ? new WorkerThread : nullptr; }

// The fold expression gives each slot in the pack its own make and free pair; with
// make_integer_sequence every slot from 0 to WORLDMANAGER_COUNT - 1 is filled.
template <int32... Slots>
void InstallManagers(std::integer_sequence<int32, Slots...>)
{
  ManagerHooks& hooks = GetManagerHooks();
  ((hooks.managers[Slots] = {MakeManager<Slots>, FreeManager<Slots>}), ...);
}

// Replaces the start-up hooks with captureless recording lambdas: hooks that can fail go through
// Answer, the rest only Record; TearDown's ResetStartUpHooks takes them out again.
void InstallRecordingHooks()
{
  SplashHooks& splash = GetSplashHooks();
  splash.showText = [](const String& text) { Record("splash " + text.GetUtf8()); };
  splash.close = [] { Record("splash close"); };
  GuiHooks& gui = GetGuiHooks();
  gui.defaultPrefs = [](BaseContainer*) { Record("gui prefs"); };
  gui.start = [] { return Answer("gui start"); };
  gui.freeStart = [] { Record("gui free"); };
  gui.runLayoutScript = [] { return Answer("gui layout script"); };
  gui.loadLayout = [](int32) { return Answer("gui layout"); };
  gui.endFrames = [] { Record("gui frames end"); };
  gui.descriptionGuiEnd = [] { Record("description gui end"); };
  RenderHooks& render = GetRenderHooks();
  render.newRenderJob = [] { return MakeThread("render job"); };
  render.freeRenderJob = [](WorkerThread* job) {
    Record("free render job");
    delete job;
  };
  render.moduleEnd = [] { Record("render end"); };
  InstallManagers(std::make_integer_sequence<int32, WORLDMANAGER_COUNT>());
  ManagerHooks& managers = GetManagerHooks();
  managers.newEditor = []() -> Editor* { return Answer("make editor") ? new RecordingEditor : nullptr; };
  managers.newViewScheduler = [] { return MakeThread("make view scheduler"); };
  managers.freeViewScheduler = [](WorkerThread* thread) {
    Record("free view scheduler");
    delete thread;
  };
  managers.registerTrackList = [] { Record("track list"); };
  MaterialHooks& material = GetMaterialHooks();
  material.previewsEnd = [] { Record("material previews end"); };
  material.editorEnd = [] { Record("material editor end"); };
  PaintHooks& paint = GetPaintHooks();
  paint.toolsEnd = [] { Record("paint tools end"); };
  paint.moduleEnd = [] { Record("paint end"); };
  StartUpTrace& trace = GetStartUpTrace();
  // These two write "start N" and "end N", the entries that Steps parses.
  trace.startStep = [](int32 step) { Record("start " + std::to_string(step)); };
  trace.endStep = [](int32 step) { Record("end " + std::to_string(step)); };
}

class CalcmainTest : public testing::Test
{
protected:
  // The message box service and resources come first; the trace and the failure settings are
  // cleared before the hooks are installed for this test.
  void SetUp() override
  {
    GeSetMessageBoxService(&boxes_);
    app_test::LinkResources();
    RegisterModules();
    g_trace.clear();
    g_failingModule = 0;
    g_failingHook.clear();
    InstallRecordingHooks();
  }

  // Undoes SetUp in reverse and clears any allocation failure a case injected.
  void TearDown() override
  {
    ResetStartUpHooks();
    SetStartUpAllocationFailure(0);
    app_test::UnlinkResources();
    GeSetMessageBoxService(nullptr);
  }

  // The steps of one phase ("start" or "end") in the order they were reached.
  static std::vector<int32> Steps(const std::string& phase)
  {
    // A prefix test with rfind(..., 0), skipping module entries: "start 12" gives 12, while "start
    // module 500" and "splash Preparing..." are not counted.
    std::vector<int32> steps;
    for (const std::string& entry : g_trace)
      if (entry.rfind(phase + " ", 0) == 0 && entry.find("module") == std::string::npos)
        steps.push_back(std::stoi(entry.substr(phase.size() + 1)));
    return steps;
  }

  // Returns what follows the prefix: with "make " the entry "make objects" gives "objects".
  static std::vector<std::string> Matching(const std::string& prefix)
  {
    std::vector<std::string> found;
    for (const std::string& entry : g_trace)
      if (entry.rfind(prefix, 0) == 0) found.push_back(entry.substr(prefix.size()));
    return found;
  }

  // Installed as the message box service in SetUp and removed in TearDown, so it must outlive
  // every start-up that shows a box.
  ScriptedMessageBox boxes_;
};

// A full start-up and shut-down: the world's state after the start, then the whole trace compared
// entry by entry, so any reordering fails.
TEST_F(CalcmainTest, EveryStepRunsInOrder)
{
  ASSERT_TRUE(Calcmain());
  World* world = GetWorld();
  ASSERT_NE(world, nullptr);
  ASSERT_NE(world->GetCoordinateValues(), nullptr);
  // Only the first six coordinate values are compared.
  const int32 expectedValues[6] = {0, 1, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(expectedValues, expectedValues + 6, world->GetCoordinateValues()->values));
  // The sound output and the two sounds, stopped and empty.
  ASSERT_NE(world->GetSoundOutput(), nullptr);
  EXPECT_FALSE(world->GetSoundOutput()->IsPlaying());
  ASSERT_NE(world->GetSound(0), nullptr);
  ASSERT_NE(world->GetSound(1), nullptr);
  EXPECT_EQ(world->GetSound(0)->GetInfo().count, 0);
  EXPECT_FALSE(IsStartingUp());
  EXPECT_TRUE(GeFileExist(GeGetPrefsPath(), true));
  // The clip given to the clipboard holds a RecordingNull, so the shut-down's freeing of the
  // clipboard shows up as "free clipboard".
  auto* copied = new ObjectClip;
  copied->objects.InsertLast(new RecordingNull);
  world->GetClipboard()->Set(CLIP_OBJECTS, copied);
  MainShutDown();
  EXPECT_EQ(GetWorld(), nullptr);

  // The editor is made between the expression editor and the picture viewer, and the managers are
  // freed in an order other than the one they were made in; modules end in reverse: 30000 after
  // end step 8, 15000 after step 14, 500 last.
  const std::vector<std::string> expected = {
    "start 1", "start 2", "start module 500", "start 3", "splash Preparing...", "start 4", "start 5",
    "gui prefs", "start 6", "start 7", "render job", "render job", "start 8", "splash Initializing World...",
    "start 9", "start 10", "make objects", "make timeline", "make fcurves", "make structure",
    "make materials", "make material editor", "make expression editor", "make editor", "make picture viewer",
    "make console", "make browser", "make view scheduler", "start 11", "start 12", "start 13", "start 14",
    "start 15", "splash Preparing...", "start 16", "gui start", "start 17", "start module 15000", "start 18",
    "start 19", "track list", "start 20", "gui layout script", "start 21", "start module 30000", "start 22",
    "start 23", "splash Initializing Layout...", "start 24", "gui layout", "start 25", "start 26",
    "splash close", "start 27", "start 28", "start 29", "start 30",
    // the shut-down
    "end 1", "end 2", "end 3", "end 4", "end 5", "end 6", "material previews end", "render end",
    "gui frames end", "paint tools end", "material editor end", "description gui end", "end 7",
    "free render job", "free render job", "free clipboard", "gui free", "paint end", "free structure",
    "free objects", "free materials", "free material editor", "free expression editor", "free timeline",
    "free fcurves", "free editor", "free picture viewer", "free console", "free browser",
    "free view scheduler", "end 8", "end module 30000", "end 9", "end 10", "end 11", "end 12", "end 13",
    "end 14", "end module 15000", "end module 500", "end 15"};
  EXPECT_EQ(g_trace, expected);
}

// Runs a case in a child process of its own: the image formats register once per process, so a second
// start-up after a whole shut-down (which frees the registry) would not find them.
template <typename Body>
void InChild(Body body)
{
  // EXPECT_EXIT runs the body in a child process; the child exits with 1 if any of its own
  // expectations failed, so the parent's ExitedWithCode(0) check reports it; the empty pattern
  // accepts any output.
  EXPECT_EXIT(
    {
      body();
      std::exit(testing::Test::HasFailure() ? 1 : 0);
    },
    testing::ExitedWithCode(0), "");
}

// A layout file under the name whose reader leaves no document behind.
void LayoutLeavingNoDocument(const char* name)
{
  // Eight bytes zero-padded to 64, long enough to be identified as a file head.
  std::vector<unsigned char> head = {'H', 'L', 'V', '6', 'L', 'A', 'Y', '6'};
  head.resize(64);
  app_test::WriteFile(app_test::InProgramFolder(name), head);
  // The installed reader flushes every document and still returns 1, so the load counts as done
  // yet leaves no document.
  GetFileKind(FILEKIND_LAYOUT)->SetLoad([](const Filename&) {
    GetWorld()->GetDocumentList().FlushAll();
    return int32(1);
  });
}

// One injected failure: a label, the last start step expected to be reached and the setup that
// causes the failure.
struct Failure
{
  const char* what;
  int32 step; // the last step reached
  std::function<void()> inject;
};

TEST_F(CalcmainTest, AFailingStepEndsTheStartUpAndTheShutDownFreesWhatExists)
{
  // The manager row and the editor row both stop at step 10, because every manager and the editor
  // are made in that step.
  const std::vector<Failure> failures = {
    {"first band", 2, [] { g_failingModule = 500; }},
    {"world", 4, [] { SetStartUpAllocationFailure(4); }},
    {"render job", 7, [] { g_failingHook = "render job"; }},
    {"a manager", 10, [] { g_failingHook = "make materials"; }},
    {"editor", 10, [] { g_failingHook = "make editor"; }},
    {"GUI start", 16, [] { g_failingHook = "gui start"; }},
    {"second band", 17, [] { g_failingModule = 15000; }},
    {"start document", 18, [] { SetStartUpAllocationFailure(18); }},
    {"plug-in scan's GUI step", 20, [] { g_failingHook = "gui layout script"; }},
    {"third band", 21, [] { g_failingModule = 30000; }},
    {"layout", 24, [] { g_failingHook = "gui layout"; }},
    {"template without active document", 27, [] { LayoutLeavingNoDocument("Template.hlv"); }},
    // Last: the file stays in the program folder for the rows after it.
    {"new document of the start", 25, [] { LayoutLeavingNoDocument("new.hlv"); }},
  };
  // Each row runs in its own child, so the failure it injects and the world it leaves do not carry
  // over to the next row.
  for (const Failure& failure : failures)
    InChild([&] {
      SCOPED_TRACE(failure.what);
      failure.inject();

      EXPECT_FALSE(Calcmain());
      std::vector<int32> reached;
      // Steps 1 to the failing step in order: the start-up must reach no step after the failing
      // one.
      for (int32 step = 1; step <= failure.step; ++step) reached.push_back(step);
      EXPECT_EQ(Steps("start"), reached);
      MainShutDown();
      EXPECT_EQ(GetWorld(), nullptr);
      std::vector<int32> all;
      // Whatever failed, the shut-down must run all SHUTDOWN_STEP_COUNT steps in order.
      for (int32 step = 1; step <= SHUTDOWN_STEP_COUNT; ++step) all.push_back(step);
      EXPECT_EQ(Steps("end"), all);

      // Ended: the started modules, in reverse; freed: each made thing once.
      std::vector<std::string> started = Matching("start module ");
      std::reverse(started.begin(), started.end());
      EXPECT_EQ(Matching("end module "), started);
      std::vector<std::string> made = Matching("make ");
      std::vector<std::string> freed = Matching("free ");
      // Render jobs are recorded as "render job" and not "make ...", so their frees have no
      // counterpart in made and are checked apart.
      freed.erase(std::remove(freed.begin(), freed.end(), "render job"), freed.end());
      // A failing make hook was recorded but made nothing: for "make materials" the entry
      // "materials" is dropped from made.
      if (g_failingHook.rfind("make ", 0) == 0)
        made.erase(std::find(made.begin(), made.end(), g_failingHook.substr(5)));
      // After sorting, the comparison ignores order but still catches something freed twice or
      // never freed.
      std::sort(made.begin(), made.end());
      std::sort(freed.begin(), freed.end());
      EXPECT_EQ(freed, made);
      // The bool subtracts 1 only when the render job hook failed: that call was recorded but
      // returned no job to free.
      EXPECT_EQ(Matching("free render job").size(),
                size_t(std::count(g_trace.begin(), g_trace.end(), "render job")) -
                  (g_failingHook == "render job"));
    });
}

// The template beside the program: a scene becomes the active document under the untitled name and
// without a path (so it is never saved over); anything else leaves the untitled document of the start.
TEST_F(CalcmainTest, TheTemplateBecomesTheActiveDocument)
{
  // The native saver is there only while the bands run: the scene is written in a start of its own.
  const std::string scene = app_test::InProgramFolder("scene.hlv");
  // This child starts the first two bands, writes the scene and frees the registrations; only the
  // file on disk reaches the parent.
  InChild([&] {
    ASSERT_EQ(ModuleRegister::StartBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH), 1);
    EXPECT_TRUE(app_test::SaveNativeScene(scene, "from the template"));
    ModuleRegister::EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH);
    FreeTypeRegistrations();
    RegistryFreeAll();
  });
  ASSERT_TRUE(std::filesystem::exists(scene));

  struct Case
  {
    const char* what;
    std::function<void(const std::string&)> make;
    bool fromTemplate;
  };
  // Only a whole native scene serves as the template; a missing, empty or 40-byte cut copy falls
  // back to the start's own document.
  const std::vector<Case> cases = {
    {"saved by the native saver", [&](const std::string& to) { std::filesystem::copy_file(scene, to); },
     true},
    {"missing", [](const std::string&) {}, false},
    {"empty", [](const std::string& to) { app_test::WriteFile(to, {}); }, false},
    {"cut short", [&](const std::string& to) { app_test::CutFile(scene, to, 40); }, false},
  };
  for (const Case& c : cases)
    InChild([&] {
      SCOPED_TRACE(c.what);
      // Drops the recording hooks SetUp installed before this start-up.
      ResetStartUpHooks();
      const std::string to = app_test::InProgramFolder("Template.hlv");
      // Clears a Template.hlv left by an earlier case or by the failure test before this case
      // makes its own.
      std::remove(to.c_str());
      c.make(to);
      ASSERT_TRUE(SelectLanguage(nullptr));
      ASSERT_TRUE(Calcmain());
      World* world = GetWorld();
      // Whether the template was used or not, the start-up leaves exactly one document.
      EXPECT_EQ(GetDocumentCount(world), 1);
      BaseDocument* active = world->GetActiveDocument();
      ASSERT_NE(active, nullptr);
      const std::string name = active->GetDocumentName().GetFullString().GetUtf8();
      // The template takes the bare untitled name; the start's own document has its number.
      if (c.fromTemplate)
        EXPECT_EQ(name, "Untitled");
      else
        EXPECT_EQ(name.rfind("Untitled ", 0), 0u) << name;
      // An empty path means saving cannot write over the template file.
      EXPECT_FALSE(active->GetDocumentPath().Content());
      EXPECT_EQ(active->GetFirstObject() != nullptr, c.fromTemplate);
      // The window placeholder's title carries the active document's name in brackets.
      EXPECT_EQ(GeWinPlaceholderGetTitle().GetUtf8(), "Halvane - [" + name + "]");
      MainShutDown();
    });
}

} // namespace

namespace {

// A damaged "icons/IconsB.tif" serves as little as a missing one: the built-in bitmap stands in.
TEST_F(CalcmainTest, TheIconBitmapFallsBackToTheBuiltInOne)
{
  const std::string icons = app_test::InProgramFolder("icons");
  std::filesystem::create_directories(icons);
  // The empty entry leaves the file missing; the other is a few bytes that make no whole image.
  const std::vector<std::vector<unsigned char>> files = {{}, {'I', 'I', '*', 0, 1, 2, 3}};
  for (const auto& bytes : files)
    InChild([&] {
      std::remove((icons + "/IconsB.tif").c_str());
      if (!bytes.empty()) app_test::WriteFile(icons + "/IconsB.tif", bytes);
      ResetStartUpHooks();
      ASSERT_TRUE(Calcmain());
      ASSERT_NE(GetWorld()->GetIconBitmap(), nullptr);
      // A width above 1 shows a real bitmap was put in place in both cases.
      EXPECT_GT(GetWorld()->GetIconBitmap()->GetWidth(), 1);
      MainShutDown();
    });
  // Removes the icons folder made for these cases.
  std::filesystem::remove_all(icons);
}

} // namespace
