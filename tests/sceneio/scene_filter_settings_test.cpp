// The options of a scene filter survive a restart: they go into the preferences and come back with the
// next registration of the filter.
#include <gtest/gtest.h>

#include "app/world.h"
#include "foundation/base_container.h"
#include "foundation/ge_registry.h"
#include "plugin/plugin_host.h"
#include "sceneio/scene_file.h"
#include "sceneio/scene_file_support.h"
#include "sceneio/scene_filter.h"

using namespace sceneio_test;

TEST_F(SceneFileTest, FilterSettingsAreStoredInThePreferencesAndTakenBackAtRegistration)
{
  constexpr int32 LOADER = 990601;
  ASSERT_TRUE(CreateWorld());
  ASSERT_TRUE(RegisterTestLoader(LOADER));
  FindSceneFilter(LOADER, REGISTRYTYPE_SCENE_LOADER)->GetSettings().SetInt(1000, 7);
  // What the world calls before it writes the preferences.
  StorePluginSettings();

  BaseContainer* all = GetWorld()->GetPreferences().GetContainerPointer(WPREF_SCENE_FILTERS);
  ASSERT_NE(all, nullptr);
  ASSERT_NE(all->GetContainerPointer(LOADER), nullptr);
  EXPECT_EQ(all->GetContainerPointer(LOADER)->GetInt(1000), 7);
  // A filter without settings leaves no sub-container behind.
  EXPECT_EQ(all->GetContainerPointer(SCENEFILTER_NATIVE_LOADER), nullptr);

  UnregisterSceneFilter(LOADER, REGISTRYTYPE_SCENE_LOADER);
  ASSERT_TRUE(RegisterTestLoader(LOADER));
  EXPECT_EQ(FindSceneFilter(LOADER, REGISTRYTYPE_SCENE_LOADER)->GetSettings().GetInt(1000), 7);
  UnregisterSceneFilter(LOADER, REGISTRYTYPE_SCENE_LOADER);
  DeleteWorld();
}
