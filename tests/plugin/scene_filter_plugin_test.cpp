// Scene loaders and savers as plug-ins: the program's own filters are entries of the plug-in tree with
// their settings elements, a library's loader reads the files it identifies, a filter whose instance
// cannot be made is withdrawn whole, and the filters' options survive a restart through the
// preferences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/world.h"
#include "foundation/base_container.h"
#include "foundation/ge_registry.h"
#include "hlv_scene_filter.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "scene/base_document.h"
#include "sceneio/native/native_scene.h"
#include "sceneio/scene_file.h"
#include "sceneio/scene_file_support.h"
#include "system/ge_plugin_library.h"

namespace fs = std::filesystem;
using namespace sceneio_test;

namespace {

constexpr int32 ID_LIBRARY_LOADER = 1030206;

// Asks the entry for its settings element through PLUGINENTRY_MSG_SETTINGS. A null entry or a
// refused message both give null, so callers can compare the result directly with a registry
// lookup.
BaseList2D* SettingsOf(PluginEntry* entry)
{
  BaseList2D* settings = nullptr;
  return entry != nullptr && entry->Message(PLUGINENTRY_MSG_SETTINGS, &settings) ? settings : nullptr;
}

TEST_F(SceneFileTest, TheNativeFiltersAreEntriesOfThePluginTree)
{
  PluginEntry* loader = FindPluginEntry(SCENEFILTER_NATIVE_LOADER, PLUGINTYPE_SCENELOADER);
  PluginEntry* saver = FindPluginEntry(SCENEFILTER_NATIVE_SAVER, PLUGINTYPE_SCENESAVER);
  ASSERT_NE(loader, nullptr);
  ASSERT_NE(saver, nullptr);
  // The loader's info is exactly the hidden flag, with no other bit set.
  EXPECT_EQ(loader->GetInfo(), PLUGINFLAG_HIDDEN);
  EXPECT_EQ(loader->GetName(), String("Halvane"));
  // The entry hands back the very element the scene-filter registry holds, for the loader and the
  // saver alike, so both lookups yield one pointer.
  EXPECT_EQ(SettingsOf(loader), FindSceneFilter(SCENEFILTER_NATIVE_LOADER, REGISTRYTYPE_SCENE_LOADER));
  EXPECT_EQ(SettingsOf(saver), FindSceneFilter(SCENEFILTER_NATIVE_SAVER, REGISTRYTYPE_SCENE_SAVER));
  BaseList2D* settings = SettingsOf(loader);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetPluginType(), PLUGINTYPE_SCENELOADER);
  EXPECT_TRUE(settings->IsInstanceOf(NODE_TYPE_SCENEFILTER));
  // The loader's id under the saver type finds nothing, because an entry is matched on id and type
  // together.
  EXPECT_EQ(FindPluginEntry(SCENEFILTER_NATIVE_LOADER, PLUGINTYPE_SCENESAVER), nullptr);
  // Without an out pointer the settings message is refused.
  EXPECT_FALSE(loader->Message(PLUGINENTRY_MSG_SETTINGS, nullptr));

  // Withdrawing a filter takes its entry, registry entry and element.
  UnregisterSceneFilter(SCENEFILTER_NATIVE_SAVER, REGISTRYTYPE_SCENE_SAVER);
  EXPECT_EQ(FindPluginEntry(SCENEFILTER_NATIVE_SAVER, PLUGINTYPE_SCENESAVER), nullptr);
  EXPECT_EQ(RegistryFind(SCENEFILTER_NATIVE_SAVER, REGISTRYTYPE_SCENE_SAVER), nullptr);
}

TEST_F(SceneFileTest, AFilterWithoutAnInstanceIsWithdrawnWhole)
{
  constexpr int32 id = 1030207;
  // The allocator makes no instance, so the registration reports failure.
  EXPECT_FALSE(RegisterSceneLoaderPlugin(
    id, String("x"), 0, []() -> SceneLoader* { return nullptr; }, String(), 0));
  EXPECT_EQ(FindPluginEntry(id, PLUGINTYPE_SCENELOADER), nullptr);
  EXPECT_EQ(RegistryFind(id, REGISTRYTYPE_SCENE_LOADER), nullptr);
  EXPECT_TRUE(RegisterTestLoader(id)) << "the id is free again";

  // A library's record whose allocator makes nothing, and one too short for the common part.
  SceneLoaderPluginRecord record;
  FillSceneLoaderPluginCallbacks(
    &record, []() -> PluginDataBase* { return nullptr; }, 0, HLV_API_VERSION);
  const String name("Empty");
  // The full-size record is refused because its allocator returns null; the second call passes
  // only 16 bytes.
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_SCENELOADER, id + 1, &name, &record, sizeof record));
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_SCENESAVER, id + 1, &name, &record, 16));
  // A lookup under PLUGINTYPE_ANY finds nothing, so neither attempt left an entry of any kind.
  EXPECT_EQ(FindPluginEntry(id + 1, PLUGINTYPE_ANY), nullptr);
  EXPECT_EQ(RegistryFind(id + 1, REGISTRYTYPE_SCENE_LOADER), nullptr);
}

TEST_F(SceneFileTest, FilterOptionsSurviveARestartThroughThePreferences)
{
  ASSERT_TRUE(CreateWorld());
  SceneFilterNode* saver = FindSceneFilter(SCENEFILTER_XML_SAVER, REGISTRYTYPE_SCENE_SAVER);
  ASSERT_NE(saver, nullptr);
  saver->GetSettings().SetInt(1000, 7);
  // Writes the filters' settings into the world preferences as one sub-container per filter id
  // under WPREF_SCENE_FILTERS; here the XML saver's holds 7 under 1000.
  StorePluginPrefs();
  BaseContainer* all = GetWorld()->GetPreferences().GetContainerPointer(WPREF_SCENE_FILTERS);
  ASSERT_NE(all, nullptr);
  ASSERT_NE(all->GetContainerPointer(SCENEFILTER_XML_SAVER), nullptr);
  EXPECT_EQ(all->GetContainerPointer(SCENEFILTER_XML_SAVER)->GetInt(1000), 7);
  EXPECT_EQ(all->GetContainerPointer(SCENEFILTER_NATIVE_SAVER), nullptr) << "empty options are not stored";

  // After freeing, no filter is left, so the value checked below can only come back from the
  // preferences.
  FreeSceneFilters();
  EXPECT_EQ(FindSceneFilter(SCENEFILTER_XML_SAVER, REGISTRYTYPE_SCENE_SAVER), nullptr);
  // Registering again reads the stored sub-container back into the new saver's settings, which
  // restores 7 under 1000.
  ASSERT_TRUE(RegisterNativeSceneFilters());
  saver = FindSceneFilter(SCENEFILTER_XML_SAVER, REGISTRYTYPE_SCENE_SAVER);
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(saver->GetSettings().GetInt(1000), 7);
  EXPECT_EQ(saver->GetSuffix(), String("xml"));
  // The filters go before the world whose preferences held their options, the reverse of their
  // setup.
  FreeSceneFilters();
  DeleteWorld();
}

} // namespace
