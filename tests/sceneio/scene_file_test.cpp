// Scene filters and the loading of scene files: registration, identification by the head of a file,
// the load flags and status window of LoadSceneFile, the report of every result, what a failed load
// leaves of the target, and merging into an open document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/world.h"
#include <filesystem>

#include "foundation/base_container.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "material/base_material.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/base_undo.h"
#include "sceneio/native/native_scene.h"
#include "sceneio/scene_file.h"
#include "sceneio/scene_file_support.h"
#include "system/ge_win_system_services.h"

using namespace sceneio_test;

namespace {

// Ids for the two test loaders. Both are TestLoader instances, so they share its static tag,
// result, flags and counters.
constexpr int32 LOADER_A = 990501;
constexpr int32 LOADER_B = 990502;

// Walks only GetFirstObject and GetNextObject, so it lists top-level names in order and leaves out
// children such as the merged "child".
std::vector<std::string> ObjectNames(const BaseDocument& document)
{
  std::vector<std::string> names;
  for (BaseObject* object = document.GetFirstObject(); object != nullptr; object = object->GetNextObject())
    names.push_back(object->GetName().GetUtf8());
  return names;
}

// The bytes of the text with no terminating zero, so "TEST-short" gives ten bytes.
std::vector<uchar> Bytes(const std::string& text) { return std::vector<uchar>(text.begin(), text.end()); }

} // namespace

TEST_F(SceneFileTest, TheNativeFiltersAreRegisteredHidden)
{
  // The native loader and saver are looked up by id in their own registries. They are already
  // registered before the test body runs, which is why RegisterNativeSceneFilters is refused at
  // the end.
  SceneFilterNode* loader = FindSceneFilter(SCENEFILTER_NATIVE_LOADER, REGISTRYTYPE_SCENE_LOADER);
  SceneFilterNode* saver = FindSceneFilter(SCENEFILTER_NATIVE_SAVER, REGISTRYTYPE_SCENE_SAVER);
  ASSERT_NE(loader, nullptr);
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(loader->GetInfo(), PLUGINFLAG_HIDDEN);
  EXPECT_EQ(saver->GetInfo(), PLUGINFLAG_HIDDEN);
  EXPECT_TRUE(saver->IsHidden());
  EXPECT_EQ(saver->GetSuffix(), String("hlv"));
  EXPECT_EQ(loader->GetType(), SCENEFILTER_NATIVE_LOADER);
  EXPECT_TRUE(loader->IsInstanceOf(NODE_TYPE_SCENEFILTER));
  EXPECT_NE(loader->GetLoader(), nullptr);
  EXPECT_EQ(loader->GetSaver(), nullptr);
  EXPECT_NE(saver->GetSaver(), nullptr);
  EXPECT_EQ(loader->GetName(), String("Halvane"));
  EXPECT_FALSE(RegisterNativeSceneFilters()) << "a taken id is refused";
}

TEST_F(SceneFileTest, RegistrationTakesStoredSettingsAndRefusesFailedSteps)
{
  // The world holds the preferences that registration reads stored filter settings from.
  ASSERT_TRUE(CreateWorld());
  BaseContainer own;
  own.SetInt(1000, 42);
  BaseContainer all;
  // Settings are stored per filter id inside the WPREF_SCENE_FILTERS container. LOADER_A finds a
  // sub-container whose key 1000 holds 42, and registration hands it to the filter's GetSettings.
  all.SetContainer(LOADER_A, own);
  GetWorld()->GetPreferences().SetContainer(WPREF_SCENE_FILTERS, all);
  ASSERT_TRUE(RegisterTestLoader(LOADER_A));
  EXPECT_EQ(FindSceneFilter(LOADER_A, REGISTRYTYPE_SCENE_LOADER)->GetSettings().GetInt(1000), 42);
  // A second registration under an id that is already taken is refused.
  EXPECT_FALSE(RegisterTestLoader(LOADER_A));

  // An allocator without an object, and an initialisation that refuses, leave nothing registered.
  EXPECT_FALSE(RegisterSceneLoaderPlugin(
    LOADER_B, String("x"), 0, []() -> SceneLoader* { return nullptr; }, String(), 0));
  // A loader whose Init refuses. Its registration must fail and leave LOADER_B free, which the
  // lookup below checks.
  struct Refusing : TestLoader
  {
    bool Init(BaseList2D*) override { return false; }
  };
  EXPECT_FALSE(RegisterSceneLoaderPlugin(
    LOADER_B, String("x"), 0, []() -> SceneLoader* { return new Refusing; }, String(), 0));
  EXPECT_EQ(FindSceneFilter(LOADER_B, REGISTRYTYPE_SCENE_LOADER), nullptr);
  // Releases the filters registered here and the world created at the start of this test.
  FreeSceneFilters();
  DeleteWorld();
}

TEST_F(SceneFileTest, IdentificationAsksTheLoadersInOrderWithAPaddedHead)
{
  // Both loaders claim files that begin with the same static tag, so only their order decides
  // which one loads.
  ASSERT_TRUE(RegisterTestLoader(LOADER_A));
  ASSERT_TRUE(RegisterTestLoader(LOADER_B));
  WriteBytes("short.tst", Bytes("TEST-short"));
  BaseDocument document;
  // The file holds ten bytes, so lastCount is 10. The head buffer is still 1024 bytes: byte 9 is
  // the final 't' and every byte from 10 on is zero.
  ASSERT_TRUE(LoadSceneFile(&document, nullptr, Name("short.tst"), false, nullptr));
  EXPECT_EQ(TestLoader::loads, 1) << "the first loader that accepts wins";
  EXPECT_EQ(TestLoader::lastCount, 10);
  ASSERT_EQ(TestLoader::lastHead.size(), 1024u);
  EXPECT_EQ(TestLoader::lastHead[9], 't');
  EXPECT_EQ(TestLoader::lastHead[10], 0) << "the head is zero-padded to 1024 bytes";
  EXPECT_EQ(TestLoader::lastHead[1023], 0);
  // The accepting loader added its "loaded" object to the document.
  EXPECT_EQ(ObjectNames(document), std::vector<std::string>{"loaded"});

  // Missing, empty, unclaimed files and wildcard names: false without a message and without a load.
  WriteBytes("empty.tst", {});
  WriteBytes("other.tst", Bytes("OTHER"));
  WriteBytes("wild*.tst", Bytes("TEST"));
  WriteBytes("wild?.tst", Bytes("TEST"));
  // Each name goes through both LoadSceneFile and MergeSceneFile with messages asked for. No box
  // may appear in the window or in ShownTexts, and the load count must stay at 1.
  for (const char* name : {"missing.tst", "empty.tst", "other.tst", "wild*.tst", "wild?.tst"}) {
    RecordingWindow window;
    EXPECT_FALSE(LoadSceneFile(&document, &window, Name(name), true, nullptr)) << name;
    EXPECT_FALSE(MergeSceneFile(&document, &window, Name(name), true, true)) << name;
    EXPECT_TRUE(window.messages.empty()) << name;
  }
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_EQ(TestLoader::loads, 1);
  // A folder whose name looks like a scene file is not loaded either.
  std::filesystem::create_directory(Path("folder.tst"));
  EXPECT_FALSE(LoadSceneFile(&document, nullptr, Name("folder.tst"), true, nullptr));
}

TEST_F(SceneFileTest, LoadFlagsStatusAndCursor)
{
  ASSERT_TRUE(RegisterTestLoader(LOADER_A));
  WriteBytes("scene.tst", Bytes("TEST"));
  const std::string path = Path("scene.tst");
  // Expected flags at the loader: 3 without a window, whatever show says; 19 with a window; 27
  // with a window and show. Show only changes the flags when a window is given.
  const struct
  {
    bool window;
    bool show;
    int32 flags;
  } cases[] = {{false, false, 3}, {false, true, 3}, {true, false, 19}, {true, true, 27}};
  for (const auto& c : cases) {
    BaseDocument document;
    RecordingWindow window;
    // Cursor changes counted before the load, compared afterwards in the case without a window.
    const int32 changes = GeGetMousePointerChanges();
    int32 imported = 0;
    ASSERT_TRUE(LoadSceneFile(&document, c.window ? &window : nullptr, Name("scene.tst"), c.show, &imported));
    EXPECT_EQ(TestLoader::lastFlags, c.flags);
    EXPECT_EQ(imported, 1) << "the caller's flag reaches the loader";
    if (c.window) {
      // The busy and clear calls frame a status text that names the file's full path. The cursor
      // ends as MOUSE_NORMAL.
      EXPECT_EQ(window.calls, (std::vector<std::string>{"busy", "text:Loading '" + path + "'...", "clear"}));
      EXPECT_EQ(GeGetMousePointer(), MOUSE_NORMAL);
    } else {
      EXPECT_EQ(GeGetMousePointerChanges(), changes) << "no cursor changes without a window";
    }
  }
  // A null imported flag is replaced by one of the runner's own.
  BaseDocument document;
  EXPECT_TRUE(LoadSceneFile(&document, nullptr, Name("scene.tst"), false, nullptr));
}

TEST_F(SceneFileTest, TheSettingFlagStartsALoadedDocumentAtTimeZero)
{
  ASSERT_TRUE(RegisterTestLoader(LOADER_A));
  WriteBytes("scene.tst", Bytes("TEST"));
  for (int32 flag : {0, 1}) {
    BaseDocument document;
    // The flag is stored in the document's settings instance 1 and read back by GetSettingFlag.
    document.GetSettingsInstance(1)->SetInt(DOCUMENT_SETTING_FLAG, flag);
    document.SetTime(BaseTime(2.0f, 1.0f));
    EXPECT_EQ(document.GetSettingFlag(), flag != 0);
    ASSERT_TRUE(LoadSceneFile(&document, nullptr, Name("scene.tst"), false, nullptr));
    // With the flag set, the loaded document starts at time zero. Without it, the BaseTime(2.0f,
    // 1.0f) set before the load is kept.
    EXPECT_EQ(document.GetTime(), flag != 0 ? BaseTime() : BaseTime(2.0f, 1.0f));
  }
}

TEST_F(SceneFileTest, EveryResultIsReportedByItsCode)
{
  ASSERT_TRUE(RegisterTestLoader(LOADER_A));
  WriteBytes("scene.tst", Bytes("TEST"));
  const std::string path = Path("scene.tst");
  // The general text shared by several codes that have no text of their own.
  const std::string unreadable = "The file '" + path + "' is damaged or not a scene this program can read.";
  const struct
  {
    int32 result;
    const char* error;
    bool loaded;
    std::string shown; // empty: nothing shown
  } cases[] = {
    {0, "", true, ""},
    {-1, "", false, "The file '" + path + "' could not be opened."},
    {-2, "", false, "The file '" + path + "' could not be closed."},
    {-3, "", false, "The file '" + path + "' could not be read."},
    {-6, "", false, "The file '" + path + "' was used in a way that is not allowed."},
    {-7, "", false, "There is not enough memory to complete the operation."},
    {-100, "", false, unreadable},
    {-103, "", false, unreadable},
    {-104, "", false, unreadable},
    {-105, "", false, "Elements that the file '" + path + "' needs could not be loaded."},
    // Codes without a text of their own fail with the general one, a cancel silently.
    {-8, "", false, unreadable},
    {-101, "", false, unreadable},
    {-5000, "", false, unreadable},
    {7, "", false, unreadable},
    {-9999, "", false, ""},
    // The loader's own text replaces the code's; with result 0 the load still succeeds.
    {0, "Missing things", true, "Missing things"},
    {-3, "Broken things", false, "Broken things"},
  };
  // Each result is tried four times: with and without a window, and showing or not showing
  // messages.
  for (const auto& c : cases) {
    TestLoader::result = c.result;
    TestLoader::errorText = String::FromUtf8(c.error);
    for (bool withWindow : {false, true}) {
      for (bool show : {false, true}) {
        // Clears the boxes recorded by the fixture, so ShownTexts holds only this load's text.
        boxes_.Clear();
        RecordingWindow window;
        BaseDocument document;
        // "mine" is in the document before the load. The loader appends "loaded" after it.
        document.InsertObjectLast(Null("mine"));
        const bool loaded =
          LoadSceneFile(&document, withWindow ? &window : nullptr, Name("scene.tst"), show, nullptr);
        EXPECT_EQ(loaded, c.loaded) << c.result;
        // With a window, texts reach its MessageDialog. Without one, they are read from
        // ShownTexts.
        std::vector<std::string> shown = withWindow ? window.messages : ShownTexts();
        // A text is expected only when show is true and the case has one. Result 0 without an
        // error text, and -9999, never show anything.
        if (show && !c.shown.empty()) {
          ASSERT_EQ(shown.size(), 1u) << c.result;
          EXPECT_EQ(shown[0], c.shown) << c.result;
          if (withWindow) {
            // The window is asked for every reported box with flags 48.
            EXPECT_EQ(window.messageFlags[0], 48);
          }
        } else {
          EXPECT_TRUE(shown.empty()) << c.result << " show " << show;
        }
        // A failure takes away what the load added and nothing the document held.
        const std::vector<std::string> expected =
          c.loaded ? std::vector<std::string>{"mine", "loaded"} : std::vector<std::string>{"mine"};
        EXPECT_EQ(ObjectNames(document), expected) << c.result;
      }
    }
  }
}

TEST_F(SceneFileTest, MergingMovesObjectsAndMaterialsWithUndoEntries)
{
  // The merged file: three objects (the second with a child) and two materials.
  BaseDocument source;
  source.InsertObjectLast(Null("m1"));
  source.InsertObjectLast(Null("m2"));
  source.InsertObjectLast(Null("m3"));
  // Inserted under the second object, m2, so the merge has to carry the child along with its
  // parent.
  source.InsertObject(Null("child"), source.GetFirstObject()->GetNextObject(), nullptr);
  for (const char* name : {"matA", "matB"}) {
    auto* material = static_cast<BaseMaterial*>(Material::Alloc());
    material->SetName(String(name));
    // Active in the source, so the merge has to clear the bit.
    material->SetBit(BIT_ACTIVE);
    source.InsertMaterialLast(material);
  }
  // Written with the native saver, so MergeSceneFile reads it back with the native loader.
  Save(&source, "merge.hlv");

  const struct
  {
    bool objects;
    bool materials;
    std::vector<std::string> names;
    // The two merged materials plus the target's one make 3. Without a material merge the count
    // stays 1.
    int32 materialCount;
  } cases[] = {
    {true, true, {"m1", "m2", "m3", "old1", "old2"}, 3},
    {true, false, {"m1", "m2", "m3", "old1", "old2"}, 1},
    {false, true, {"old1", "old2"}, 3},
  };
  for (const auto& c : cases) {
    BaseDocument target;
    target.InsertObjectLast(Null("old1"));
    target.InsertObjectLast(Null("old2"));
    // old2 is active before the merge. When objects are merged it must lose that status.
    target.SetActiveObject(target.GetFirstObject()->GetNextObject(), 0);
    target.InsertMaterialLast(static_cast<BaseMaterial*>(Material::Alloc()));
    RecordingWindow window;
    // The merge runs inside an undo group, so the entries it adds can be checked with CanUndo.
    target.StartUndo();
    ASSERT_TRUE(MergeSceneFile(&target, &window, Name("merge.hlv"), c.objects, c.materials));
    target.EndUndo();
    // Merged objects come before the target's own: m1, m2, m3, then old1 and old2.
    EXPECT_EQ(ObjectNames(target), c.names);
    int32 materials = 0;
    for (BaseMaterial* m = target.GetFirstMaterial(); m != nullptr;
         m = static_cast<BaseMaterial*>(m->GetNext())) {
      ++materials;
      EXPECT_FALSE(m->GetBit(BIT_ACTIVE)) << "merged materials are not active";
    }
    EXPECT_EQ(materials, c.materialCount);
    if (c.materials) {
      // Merged materials are placed before the target's, with matA first.
      EXPECT_EQ(target.GetFirstMaterial()->GetName(), String("matA"));
    }
    if (c.objects) {
      EXPECT_EQ(target.GetActiveObject(), target.GetFirstObject())
        << "the first merged object is the only active";
      // The fifth top-level object is old2, the formerly active one, which is no longer active.
      EXPECT_FALSE(
        target.GetFirstObject()->GetNextObject()->GetNextObject()->GetNextObject()->GetNextObject()->GetBit(
          BIT_ACTIVE));
      ASSERT_NE(target.GetFirstObject()->GetNextObject()->GetDownObject(), nullptr)
        << "children move with the parent";
    } else {
      // When no objects are merged, old2 stays the active object.
      EXPECT_EQ(target.GetActiveObject(), target.GetFirstObject()->GetNextObject());
    }
    EXPECT_TRUE(target.GetUndo()->CanUndo()) << "undo entries were added";
    // After a merge, the window's last status call is clear.
    EXPECT_EQ(window.calls.back(), "clear");
  }

  // A file without objects moves nothing and keeps the active object.
  BaseDocument empty;
  // A native file saved from a document with no objects.
  Save(&empty, "empty.hlv");
  BaseDocument target;
  target.InsertObjectLast(Null("old"));
  target.SetActiveObject(target.GetFirstObject(), 0);
  ASSERT_TRUE(MergeSceneFile(&target, nullptr, Name("empty.hlv"), true, true));
  EXPECT_EQ(ObjectNames(target), std::vector<std::string>{"old"});
  EXPECT_EQ(target.GetActiveObject(), target.GetFirstObject());
}

TEST_F(SceneFileTest, AFailedMergeReportsAndLeavesTheTarget)
{
  ASSERT_TRUE(RegisterTestLoader(LOADER_A));
  WriteBytes("scene.tst", Bytes("TEST"));
  // -3 has a text of its own, so the merge fails and reports that text.
  TestLoader::result = -3;
  BaseDocument target;
  target.InsertObjectLast(Null("old"));
  // Objects only, with no messages asked for, yet the report still reaches ShownTexts.
  EXPECT_FALSE(MergeSceneFile(&target, nullptr, Name("scene.tst"), true, false));
  EXPECT_EQ(TestLoader::lastFlags, SCENELOAD_OBJECTS) << "merges never ask for messages or progress";
  EXPECT_EQ(ObjectNames(target), std::vector<std::string>{"old"});
  EXPECT_EQ(ShownTexts().size(), 1u) << "merging always reports";
}

TEST_F(SceneFileTest, MissingModulesAreListedAtMostFive)
{
  // Seven missing modules with ids 2000 to 2006 are recorded. Index 5 has no name.
  HyperFile file;
  for (int32 i = 0; i < 7; ++i)
    file.AddMissingModule(2000 + i,
                          i == 5 ? String() : String::FromUtf8(("mod" + std::to_string(i)).c_str()));
  String text;
  // Only the five latest are listed, 2006 down to 2002, with 2005 shown as "Unknown plug-in". Ids
  // 2001 and 2000 are left out.
  BuildMissingModulesMessage(&text, &file);
  // The file keeps the latest module first.
  EXPECT_EQ(text.GetUtf8(),
            "The scene needs plug-ins that are not installed:|mod6 (id 2006)|Unknown plug-in (id "
            "2005)|mod4 (id 2004)|mod3 (id 2003)|mod2 (id 2002)|Their data is kept and saved "
            "with the scene.");
}
