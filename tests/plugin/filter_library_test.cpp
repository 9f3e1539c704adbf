// The file formats of a real plug-in library (tests/plugin/plugins/filters), loaded by the start phase:
// the image layer identifies and loads its tiny images and saves bitmaps with its savers, a document is
// saved through its scene saver, and the scene saver's options come back after a restart.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/world.h"
#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/base_container.h"
#include "foundation/ge_registry.h"
#include "hlv_filter_plugin.h"
#include "hlv_scene_filter.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin_folder_support.h"
#include "scene/base_document.h"
#include "sceneio/scene_file.h"
#include "sceneio/scene_file_support.h"
#include "sceneio/scene_filter.h"
#include "system/ge_plugin_library.h"

using namespace sceneio_test;

namespace {

constexpr int32 ID_TINY_LOADER = 1030501;
constexpr int32 ID_TINY_SAVER = 1030502;
constexpr int32 ID_BARE_SAVER = 1030503;
constexpr int32 ID_SCENE_SAVER = 1030504;
// Settings key that the restart test writes into the scene saver's settings and reads back after
// the second start.
constexpr int32 OPTION = 1000;

class FilterLibraryTest : public SceneFileTest, protected plugin_test::PluginFolders
{
protected:
  // SetUp only builds the table and places the library. Each test calls Start itself, so the
  // restart test can create the world first and can start twice.
  void SetUp() override
  {
    SceneFileTest::SetUp();
    ASSERT_TRUE(BuildPluginApiTable());
    Place("filters", "plugins/Filters/filters.so");
  }
  void TearDown() override
  {
    // Stop runs before the world and the base fixture go, so the library's objects are freed while
    // both still exist. Tests that already called Stop reach this second call as well.
    Stop();
    // Only the restart test creates a world, so one is deleted only when it is there.
    if (GetWorld() != nullptr) DeleteWorld();
    SceneFileTest::TearDown();
  }
  void Start()
  {
    ASSERT_TRUE(PluginHostModuleStart());
    ASSERT_EQ(InitPlugins(), 1);
    // Any registration the library had refused would fail the test here, before the test's own
    // checks run.
    ASSERT_EQ(Lines("refused").size(), 0u);
  }
  // The whole shut-down: the tree goes, then the library is ended and unloaded.
  void Stop() { plugin_test::EndPluginHost(); }
  // Gives the registry data for a bitmap-saver id, or null once the id is gone, for example after
  // Stop.
  static BitmapSaver* Saver(int32 id)
  {
    RegistryEntry* entry = RegistryFind(id, REGISTRYTYPE_BITMAP_SAVER);
    return entry != nullptr ? static_cast<BitmapSaver*>(entry->GetData()) : nullptr;
  }
  Filename Image(const std::string& name, const std::string& content) const
  {
    // Writes the content as raw bytes under the test folder and returns the name in the form the
    // image layer takes.
    std::ofstream(Path(name), std::ios::binary) << content;
    return Name(name);
  }
};

TEST_F(FilterLibraryTest, TheImageLayerLoadsTheLibrarysFormatAndStopsAtADamagedFile)
{
  Start();
  // The library logs one line per registration, and four were made.
  EXPECT_EQ(Lines("registered").size(), 4u);
  PluginEntry* entry = FindPluginEntry(ID_TINY_LOADER, PLUGINTYPE_BITMAPLOADER);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetName().GetUtf8(), "Tiny");
  ASSERT_NE(RegistryFind(ID_TINY_LOADER, REGISTRYTYPE_BITMAP_LOADER), nullptr);

  BaseBitmap bitmap;
  // The letter after the TINYIMG head is the state letter the library checks, and this file loads.
  EXPECT_EQ(LoadImageFile(Image("sound.tiny", "TINYIMGk rest"), &bitmap, 3, nullptr), IMAGE_RESULT_OK);
  // Recognised but damaged: no other loader is asked, and the bitmap is left empty.
  ASSERT_EQ(bitmap.Init(2, 2, 24), 1);
  // The bitmap was set to 2 by 2 first, so the width check afterwards shows that the damaged load
  // emptied it.
  EXPECT_EQ(LoadImageFile(Image("damaged.tiny", "TINYIMGd"), &bitmap, 0, nullptr), IMAGE_RESULT_CORRUPT);
  EXPECT_EQ(bitmap.GetWidth(), 0);
  // A head too short for the state letter, and another format, are not the library's.
  EXPECT_EQ(LoadImageFile(Image("short.tiny", "TINYIMG"), &bitmap, 0, nullptr), IMAGE_RESULT_UNSUPPORTED);
  EXPECT_EQ(LoadImageFile(Image("other.tiny", "TINYPIC k"), &bitmap, 0, nullptr), IMAGE_RESULT_UNSUPPORTED);
  // Only the two files the library recognised reach its load callback. They are logged in call
  // order, with the frames 3 and 0 passed above.
  EXPECT_EQ(Lines("bitmap-load"), (std::vector<std::string>{"bitmap-load 3 1", "bitmap-load 0 1"}));

  // The loader leaves with its library's tree: registry entry gone, its object freed in the library.
  Stop();
  EXPECT_EQ(RegistryFind(ID_TINY_LOADER, REGISTRYTYPE_BITMAP_LOADER), nullptr);
  // Stop freed the loader's object inside the library, exactly once.
  EXPECT_EQ(Lines("loader-free").size(), 1u);
}

TEST_F(FilterLibraryTest, TheLibrarysSaversWriteWithTheirCallbacksOrTheImageLayersDefaults)
{
  Start();
  BitmapSaver* tiny = Saver(ID_TINY_SAVER);
  BitmapSaver* bare = Saver(ID_BARE_SAVER);
  ASSERT_NE(tiny, nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(tiny->name, String("Tiny"));
  EXPECT_EQ(tiny->suffix, String("tny"));
  // The bare saver registered no suffix, so the empty default stands.
  EXPECT_EQ(bare->suffix, String()) << "the image layer's default suffix";
  EXPECT_TRUE(SaverForcesSuffix(ID_TINY_SAVER));
  EXPECT_FALSE(SaverForcesSuffix(ID_BARE_SAVER));
  EXPECT_FALSE(IsMovieSaver(ID_TINY_SAVER));
  EXPECT_EQ(tiny->SupportsAlpha(nullptr), 1);
  // The tiny saver has alpha and settings callbacks. The bare saver has neither, so the image
  // layer's answer of 0 comes back, and only the tiny saver's settings call is logged.
  EXPECT_EQ(bare->SupportsAlpha(nullptr), 0);
  BaseContainer settings;
  EXPECT_EQ(tiny->EditSettings(0, &settings), 1);
  EXPECT_EQ(bare->EditSettings(0, &settings), 0);
  EXPECT_EQ(Lines("bitmap-settings").size(), 1u);

  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(4, 4, 24), 1);
  EXPECT_EQ(SaveImageFile(Name("out.tny"), &bitmap, ID_TINY_SAVER, nullptr, SAVEBIT_ALPHA), IMAGE_RESULT_OK);
  EXPECT_EQ(Lines("bitmap-save"),
            std::vector<std::string>{"bitmap-save " + std::to_string(SAVEBIT_ALPHA) + " 1"});
  EXPECT_NE(SaveImageFile(Name("out.bare"), &bitmap, ID_BARE_SAVER, nullptr, 0), IMAGE_RESULT_OK)
    << "a saver without a save callback keeps the image layer's answer";
  // The bare saver's failed save never reached the library, so its log still holds one line.
  EXPECT_EQ(Lines("bitmap-save").size(), 1u);

  Stop();
  // After Stop both savers are gone from the registry.
  EXPECT_EQ(Saver(ID_TINY_SAVER), nullptr);
  EXPECT_EQ(Saver(ID_BARE_SAVER), nullptr);
}

TEST_F(FilterLibraryTest, ADocumentIsSavedThroughTheLibrarysSceneSaver)
{
  Start();
  PluginEntry* entry = FindPluginEntry(ID_SCENE_SAVER, PLUGINTYPE_SCENESAVER);
  ASSERT_NE(entry, nullptr);
  BaseList2D* settings = nullptr;
  // The settings message hands back the filter node itself, the same one the registry lookup
  // finds.
  ASSERT_TRUE(entry->Message(PLUGINENTRY_MSG_SETTINGS, &settings));
  SceneFilterNode* saver = FindSceneFilter(ID_SCENE_SAVER, REGISTRYTYPE_SCENE_SAVER);
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(settings, saver);
  EXPECT_EQ(saver->GetType(), ID_SCENE_SAVER);
  EXPECT_EQ(saver->GetPluginType(), PLUGINTYPE_SCENESAVER);
  EXPECT_EQ(saver->GetSuffix(), String("tsc"));
  EXPECT_EQ(saver->GetSaver(), nullptr) << "a library's filter is reached through its record";

  BaseDocument document;
  // An unnamed document fails before the saver is called, and that is why the log below holds only
  // one scene-save line.
  EXPECT_FALSE(SaveSceneFile(&document, nullptr, 0, ID_SCENE_SAVER)) << "an unnamed document";
  document.SetDocumentPath(Name(""));
  document.SetDocumentName(Filename("scene.tsc"));
  // With a path in the test folder and a name, the save reaches the library, which logs the 5
  // passed here.
  EXPECT_TRUE(SaveSceneFile(&document, nullptr, 5, ID_SCENE_SAVER));
  EXPECT_EQ(Lines("scene-save"), std::vector<std::string>{"scene-save 5 1"});
}

TEST_F(FilterLibraryTest, TheSceneSaversOptionsSurviveARestart)
{
  // The world is created before Start because StorePluginPrefs writes into its preferences, and
  // those must outlive the restart.
  ASSERT_TRUE(CreateWorld());
  Start();
  SceneFilterNode* saver = FindSceneFilter(ID_SCENE_SAVER, REGISTRYTYPE_SCENE_SAVER);
  ASSERT_NE(saver, nullptr);
  saver->GetSettings().SetInt(OPTION, 7);
  // StorePluginPrefs copies each scene filter's settings into the world's preferences under
  // WPREF_SCENE_FILTERS, keyed by the filter's id.
  StorePluginPrefs();
  BaseContainer* all = GetWorld()->GetPreferences().GetContainerPointer(WPREF_SCENE_FILTERS);
  ASSERT_NE(all, nullptr);
  ASSERT_NE(all->GetContainerPointer(ID_SCENE_SAVER), nullptr);
  EXPECT_EQ(all->GetContainerPointer(ID_SCENE_SAVER)->GetInt(OPTION), 7);

  Stop();
  // Stop took away the filter, but the world stays, so after the next start its settings can only
  // come from the preferences.
  EXPECT_EQ(FindSceneFilter(ID_SCENE_SAVER, REGISTRYTYPE_SCENE_SAVER), nullptr);
  Start();
  saver = FindSceneFilter(ID_SCENE_SAVER, REGISTRYTYPE_SCENE_SAVER);
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(saver->GetSettings().GetInt(OPTION), 7);
}

} // namespace
