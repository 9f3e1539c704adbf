// The sub-descriptions of vectors, colours and matrices read from the shipped description files, and
// the shipped names of the basic types.
#include <gtest/gtest.h>

#include "foundation/base_container.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "gui/gadgets/basic_types.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_entry.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/ge_load_string.h"
#include "resource/parameter_id.h"
#include "resource/shipped_resource_fixture.h"

namespace {

// Fixture that layers the basic types on top of the shipped-resource fixture, so each test reads
// sub-descriptions built from the shipped description files.
class BasicSubDescriptionTest : public ShippedResourceTest
{
protected:
  void SetUp() override
  {
    ShippedResourceTest::SetUp();
    // The base fixture's started_ must read exactly 1. ASSERT returns from SetUp at once, so
    // registration is skipped when the shipped resources did not start.
    ASSERT_EQ(started_, 1);
    // Registration has to succeed here. A second call in the same process returns false
    // (basic_types_test checks this), so TearDown must free the types after every test.
    ASSERT_TRUE(RegisterBasicTypes());
  }
  void TearDown() override
  {
    // Teardown runs in this order: the basic types, then the custom GUI plugins and graph
    // registrations. The shipped-resource base comes after those, and the custom data types are
    // freed last.
    FreeBasicTypes();
    FreeCustomGuiPlugins();
    FreeGraphViewRegistrations();
    ShippedResourceTest::TearDown();
    FreeCustomDataTypes();
  }

  // Looks up a one-level parameter id in the description and hands GetParameter a local scratch
  // container. Every caller checks the result against null before reading it.
  static const BaseContainer* Component(Description& description, int32 id)
  {
    BaseContainer scratch;
    return description.GetParameter(ParameterId(ParameterIdLevel(id)), &scratch, nullptr);
  }

  // Returns ELEM_NAME as a std::string so that EXPECT_EQ compares text, not char pointers. The
  // settings pointer must be non-null.
  static std::string Name(const BaseContainer* settings)
  {
    return settings->GetString(ELEM_NAME).GetCStringCopy();
  }
};

// The vector's unit, limits and step are split into one REAL per component. Component c gets
// -(c+1) to c+1 and step 0.5/2^c, so c = 2 gives -3, 3 and 0.125.
TEST_F(BasicSubDescriptionTest, VectorComponentsTakeTheParametersUnitLimitsAndStep)
{
  BaseContainer settings(DA_VECTOR);
  settings.SetInt(ELEM_UNIT, DESCUNIT_DEGREE);
  settings.SetVector(ELEM_MIN, Vector(-1, -2, -3));
  settings.SetVector(ELEM_MAX, Vector(1, 2, 3));
  settings.SetVector(ELEM_STEP, Vector(0.5f, 0.25f, 0.125f));
  Description description;
  int32 flags = 0;
  // flags is passed by reference, and the call must leave it at DATATYPE_FLAG_HANDLED.
  ASSERT_TRUE(
    FindCustomDataTypePlugin(DA_VECTOR)->type->GetSubDescription(nullptr, &description, flags, &settings));
  EXPECT_EQ(flags, DATATYPE_FLAG_HANDLED);
  // With a degree unit set, the components carry the names H, P and B.
  const char* const names[3] = {"H", "P", "B"};
  for (int32 c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    // The three components sit at the one-level ids 1000, 1001 and 1002.
    const BaseContainer* component = Component(description, 1000 + c);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetId(), DA_REAL);
    EXPECT_EQ(Name(component), names[c]);
    EXPECT_EQ(component->GetInt(ELEM_UNIT), DESCUNIT_DEGREE);
    EXPECT_EQ(component->GetFloat(ELEM_MIN), -Real(c + 1));
    EXPECT_EQ(component->GetFloat(ELEM_MAX), Real(c + 1));
    // For c = 0, 1, 2 this gives 0.5, 0.25 and 0.125. These are the exact steps set above, and all
    // are powers of two, so exact float equality holds.
    EXPECT_EQ(component->GetFloat(ELEM_STEP), 0.5f / Real(1 << c));
  }
}

// Only a maximum is set and no unit. The component at 1001 keeps the file's name "Y" and its REAL
// limits rather than the vector's.
TEST_F(BasicSubDescriptionTest, AVectorWithoutUnitKeepsTheComponentsAsTheFileHasThem)
{
  BaseContainer settings(DA_VECTOR);
  settings.SetVector(ELEM_MAX, Vector(1, 2, 3));
  Description description;
  int32 flags = 0;
  ASSERT_TRUE(
    FindCustomDataTypePlugin(DA_VECTOR)->type->GetSubDescription(nullptr, &description, flags, &settings));
  const BaseContainer* y = Component(description, 1001);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(Name(y), "Y");
  // The REAL defaults of the element, not the vector's limits.
  EXPECT_EQ(y->GetFloat(ELEM_MAX), 10000000.0f);
}

// Settings come from the colour type's own FillDefaults. Each component must be named R, G and B
// in both name and short name, in percent, with max 100 and step 0.01.
TEST_F(BasicSubDescriptionTest, ColourComponentsAreRGBInPercentWithTheColoursLimits)
{
  BaseContainer settings(DATATYPE_COLOR);
  FindResourceDataTypePlugin(DATATYPE_COLOR)->type->FillDefaults(&settings);
  Description description;
  int32 flags = 0;
  ASSERT_TRUE(FindResourceDataTypePlugin(DATATYPE_COLOR)
                ->type->GetSubDescription(nullptr, &description, flags, &settings));
  const char* const names[3] = {"R", "G", "B"};
  for (int32 c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const BaseContainer* component = Component(description, 1000 + c);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(Name(component), names[c]);
    EXPECT_EQ(component->GetString(ELEM_SHORTNAME).GetCStringCopy(), names[c]);
    EXPECT_EQ(component->GetInt(ELEM_UNIT), DESCUNIT_PERCENT);
    EXPECT_EQ(component->GetFloat(ELEM_MAX), 100.0f);
    EXPECT_EQ(component->GetFloat(ELEM_STEP), 0.01f);
  }
}

TEST_F(BasicSubDescriptionTest, MatrixPartsAreFourVectors)
{
  Description description;
  int32 flags = 0;
  ASSERT_TRUE(
    FindCustomDataTypePlugin(DA_MATRIX)->type->GetSubDescription(nullptr, &description, flags, nullptr));
  const char* const names[4] = {"Offset", "X Axis", "Y Axis", "Z Axis"};
  for (int32 part = 0; part < 4; ++part) {
    // The four parts sit at ids 1000 to 1003, and each must be a DA_VECTOR parameter.
    const BaseContainer* settings = Component(description, 1000 + part);
    ASSERT_NE(settings, nullptr) << part;
    EXPECT_EQ(settings->GetId(), DA_VECTOR);
    EXPECT_EQ(Name(settings), names[part]);
  }
  // The fixture's ShownTexts must still be empty after building and reading the matrix parts.
  EXPECT_TRUE(ShownTexts().empty());
}

// Each registered type's name must match the shipped string: two GUI plugin entries, one custom
// data type and one resource data type.
TEST_F(BasicSubDescriptionTest, TypesCarryTheirShippedNames)
{
  EXPECT_EQ(FindPluginEntry(CUSTOMGUI_VECTOR, PLUGINTYPE_CUSTOMGUI)->GetName().GetCStringCopy(), "Vector");
  EXPECT_EQ(FindPluginEntry(CUSTOMGUI_BASETIME, PLUGINTYPE_CUSTOMGUI)->GetName().GetCStringCopy(), "Time");
  EXPECT_EQ(FindCustomDataTypePlugin(DA_FILENAME)->name->GetCStringCopy(), "File Name");
  EXPECT_EQ(FindResourceDataTypePlugin(DATATYPE_TEXTURE)->name->GetCStringCopy(), "Texture");
}

} // namespace
