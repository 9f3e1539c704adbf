// The shipped descriptions and names of the built-in tags: every description reads with the program's
// parameter types, its parameters have the ids, kinds and units the tags answer, and the texture tag
// hides its choices while the painting module paints it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/custom_data_type.h"
#include "gui/gadgets/basic_types.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_entry.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/ge_load_string.h"
#include "resource/parameter_id.h"
#include "resource/shipped_description_fixture.h"
#include "scene/node_alloc.h"
#include "scene/texture_tag.h"

namespace {

// Adds one step to the shipped-description fixture's teardown: the texture tag hooks are reset
// before the base fixture tears down, so a hook installed by one test is not seen by later tests.
class TagDescriptionTest : public ShippedDescriptionTest
{
protected:
  void TearDown() override
  {
    // A default-constructed TextureTagHooks replaces every hook at once. This includes paintedTag,
    // which reads g_painted; without the reset, a later test would get back the pointer to a tag
    // this test has already deleted.
    GetTextureTagHooks() = TextureTagHooks();
    ShippedDescriptionTest::TearDown();
  }
};

// The tag that the paintedTag hook reports. It lives here because the hook's lambda captures
// nothing and can only read a global.
BaseTag* g_painted = nullptr;

// Looks up a top-level parameter through a one-level ParameterId. Returns its description
// container, or null when the description does not hold the id. The static scratch container is
// shared by every call and outlives each call.
const BaseContainer* Parameter(Description& description, int32 id)
{
  static BaseContainer scratch;
  return description.GetParameter(ParameterId(ParameterIdLevel(id)), &scratch, nullptr);
}

} // namespace

// Each row pairs a tag type with the ids and kinds its description must hold. Type 5694 has an
// empty list, so only the name group 900 is checked for it. After the rows, ids missing from the
// Display row must also be missing from the loaded description.
TEST_F(TagDescriptionTest, EveryTagDescriptionListsItsParameters)
{
  // Booleans are compared against DATATYPE_BOOL and the others against DA_ constants. The
  // comparison is with the container id that GetParameter returns for the parameter.
  constexpr int32 B = DATATYPE_BOOL, L = DA_LONG, R = DA_REAL, V = DA_VECTOR, S = DA_STRING;
  const struct
  {
    int32 type;
    std::vector<std::pair<int32, int32>> parameters; // id, kind
  } rows[] = {
    {5694, {}},
    {5612, {{1001, B}, {1002, R}, {1003, B}}},
    {5636, {{1000, R}}},
    {5647, {{1000, S}, {1001, S}}},
    {5693, {{1000, L}, {1001, L}}},
    {5637,
     {{1000, B},
      {1001, B},
      {1002, B},
      {1003, B},
      {1004, B},
      {1005, B},
      {1006, L},
      {1007, L},
      {1008, B},
      {1009, R},
      {1010, B},
      {1015, B},
      {1016, R},
      {1017, B},
      {1110, L},
      {1115, L}}},
    {5613,
     {{1000, L},
      {1001, B},
      {1002, B},
      {1004, R},
      {1006, R},
      {1007, B},
      {1008, B},
      {1009, B},
      {1010, B},
      {1012, B}}},
    {5616,
     {{1000, R},
      {1001, R},
      {1002, R},
      {1003, R},
      {1004, L},
      {1005, L},
      {1006, S},
      {1007, B},
      {1008, B},
      {1009, B},
      {1010, DA_ALIASLINK},
      {1011, V},
      {1012, V},
      {1013, V},
      {1014, R},
      {1015, R},
      {1016, DESCKIND_BUTTON}}},
  };
  // For every type, the shipped description is loaded by id. Parameter 900 must exist as a string,
  // then every listed id must exist with its kind. SCOPED_TRACE adds the type to any failure
  // inside the loop.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    Description description;
    ASSERT_TRUE(description.LoadById(row.type));
    const BaseContainer* name = Parameter(description, 900);
    ASSERT_NE(name, nullptr) << "every tag has the named element's group";
    EXPECT_EQ(name->GetId(), DA_STRING);
    for (const auto& [id, kind] : row.parameters) {
      const BaseContainer* parameter = Parameter(description, id);
      ASSERT_NE(parameter, nullptr) << id;
      EXPECT_EQ(parameter->GetId(), kind) << id;
    }
  }
  // Display ids that are not the tag's are not described.
  Description display;
  // 5613 is named "Display" in the name table below. Its row skips 1003, 1005 and 1011, and those
  // ids must not resolve at all.
  ASSERT_TRUE(display.LoadById(5613));
  for (int32 id : {1003, 1005, 1011}) EXPECT_EQ(Parameter(display, id), nullptr) << id;
  EXPECT_TRUE(ShownTexts().empty());
}

// Reads units and defaults straight from the loaded descriptions. Float defaults are compared
// exactly, so the value read must match the literal bit for bit.
TEST_F(TagDescriptionTest, AnglesAreInDegreesAndDefaultsAsTheTagsHaveThem)
{
  Description phong;
  ASSERT_TRUE(phong.LoadById(5612));
  EXPECT_EQ(Parameter(phong, 1002)->GetInt(ELEM_UNIT), DESCUNIT_DEGREE);
  EXPECT_EQ(Parameter(phong, 1002)->GetFloat(ELEM_DEFAULT), 1.3962634f);
  Description texture;
  ASSERT_TRUE(texture.LoadById(5616));
  EXPECT_EQ(Parameter(texture, 1013)->GetInt(ELEM_UNIT), DESCUNIT_DEGREE);
  EXPECT_EQ(Parameter(texture, 1011)->GetInt(ELEM_UNIT), DESCUNIT_METER);
  EXPECT_EQ(Parameter(texture, 1012)->GetVector(ELEM_DEFAULT), Vector(100, 100, 100));
  EXPECT_EQ(Parameter(texture, 1016)->GetInt(ELEM_HIDDEN), 1);
  Description www;
  ASSERT_TRUE(www.LoadById(5647));
  EXPECT_EQ(Parameter(www, 1000)->GetString(ELEM_DEFAULT), String("http://"));
  Description compositing;
  ASSERT_TRUE(compositing.LoadById(5637));
  EXPECT_EQ(Parameter(compositing, 1009)->GetFloat(ELEM_DEFAULT), 0.7f);
  // 1114 does not appear among the kinds listed for 5637 above, yet its description must hold it
  // with a default of 5.
  EXPECT_EQ(Parameter(compositing, 1114)->GetInt(ELEM_DEFAULT), 5);
}

// Each tag is made through NewTagById and must take its name from the program's strings. This
// includes 5608 and 5629, which have no description row above. Every tag is deleted inside the
// loop.
TEST_F(TagDescriptionTest, TagsAreNamedFromTheProgramsStrings)
{
  const struct
  {
    int32 type;
    const char* name;
  } rows[] = {
    {5608, "Anchor"}, {5629, "Protection"},  {5612, "Phong"},   {5636, "Motion Blur"}, {5647, "WWW"},
    {5693, "Stop"},   {5637, "Compositing"}, {5613, "Display"}, {5616, "Texture"},
  };
  for (const auto& row : rows) {
    BaseTag* tag = NewTagById(row.type, 0);
    ASSERT_NE(tag, nullptr) << row.type;
    EXPECT_EQ(tag->GetName(), String(row.name)) << row.type;
    delete tag;
  }
  // String 11572 reads the same "Texture" that the texture tag's own name shows.
  EXPECT_EQ(GeLoadString(11572), String("Texture"));
}

// Two texture tags are made, and the hook reports only the first as painted. For each pair, the
// painted tag's hidden flag must equal the listed flag, and the other tag must have the opposite.
// So 1016 is shown only while painting, while 1006 through 1010 are hidden then. 1000 stays shown
// on both.
TEST_F(TagDescriptionTest, ThePaintedTextureTagHidesItsChoicesAndShowsTheEditButton)
{
  BaseTag* tag = NewTagById(NODE_TYPE_TEXTURETAG, 0);
  BaseTag* other = NewTagById(NODE_TYPE_TEXTURETAG, 0);
  ASSERT_NE(tag, nullptr);
  // Set before the hook is installed, so the hook's first call already returns this tag.
  g_painted = tag;
  GetTextureTagHooks().paintedTag = []() { return g_painted; };
  const std::pair<int32, int32> hidden[] = {{1010, 1}, {1006, 1}, {1016, 0}, {1009, 1}, {1008, 1}, {1007, 1}};
  for (BaseTag* shown : {tag, other}) {
    Description* description = Description::Create();
    ASSERT_NE(description, nullptr);
    ASSERT_TRUE(shown->GetDescription(description, 0));
    for (const auto& [id, flag] : hidden)
      EXPECT_EQ(Parameter(*description, id)->GetInt(ELEM_HIDDEN), shown == tag ? flag : 1 - flag) << id;
    EXPECT_EQ(Parameter(*description, 1000)->GetInt(ELEM_HIDDEN), 0);
    Description::Free(&description);
  }
  delete other;
  delete tag;
}
