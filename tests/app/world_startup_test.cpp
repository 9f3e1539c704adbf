// The world as the start-up makes it on the shipped resources: after module band 0-9999 (which
// registers the built-in classes) it loads its ten texts from the string tables.
#include "app/world.h"
#include "foundation/ge_registry.h"
#include "resource/shipped_resource_fixture.h"
#include "scene/plugin_layer.h"

TEST_F(ShippedResourceTest, WorldAfterTheFirstBand)
{
  ASSERT_EQ(started_, 1);
  EXPECT_NE(FindNodePlugin(110300), nullptr) << "the band registered the built-in classes";
  ASSERT_TRUE(CreateWorld());
  EXPECT_EQ(GetWorld()->GetText(0).GetUtf8(), "Texture Path 1");
  EXPECT_EQ(GetWorld()->GetText(9).GetUtf8(), "Texture Path 10");
  DeleteWorld();
  // A second start of the band in the same process registers the classes again.
  ModuleRegister::EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH);
  EXPECT_EQ(FindNodePlugin(110300), nullptr);
  ASSERT_TRUE(SelectLanguage(nullptr));
  EXPECT_EQ(ModuleRegister::StartBand(MODULEBAND_FIRST_LOW, MODULEBAND_FIRST_HIGH), 1);
  EXPECT_NE(FindNodePlugin(110300), nullptr);
}
