// The fixture of the tests that need the shipped descriptions read with the program's parameter types:
// the shipped resource tree, the basic parameter types and the description module started; the start-up
// band registers the scene's classes.
#pragma once

#include "foundation/custom_data_type.h"
#include "gui/gadgets/basic_types.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_entry.h"
#include "resource/description_resource.h"
#include "resource/shipped_resource_fixture.h"

class DescribedResourceTest : public ShippedResourceTest
{
protected:
  void SetUp() override
  {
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
