// The fixture of the tests of shipped descriptions: the shipped resource tree started as the program
// does, with the program's parameter types and its own descriptions registered.
#pragma once

#include "foundation/custom_data_type.h"
#include "gui/gadgets/basic_types.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_entry.h"
#include "resource/description_resource.h"
#include "resource/shipped_resource_fixture.h"

class ShippedDescriptionTest : public ShippedResourceTest
{
protected:
  void SetUp() override
  {
    // The start-up band registers the scene's classes here.
    ShippedResourceTest::SetUp();
    ASSERT_EQ(started_, 1);
    ASSERT_TRUE(RegisterBasicTypes());
    ASSERT_EQ(DescriptionModuleStart(), 1);
  }
  void TearDown() override
  {
    FreeBasicTypes();
    FreeCustomGuiPlugins();
    FreeGraphViewRegistrations();
    ShippedResourceTest::TearDown();
    FreeCustomDataTypes();
  }
};
