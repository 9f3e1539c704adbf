// The object parameters 901-911 read and written by ParameterId: whole vectors and components, the
// conversions of values of other types, the dirty marks, the global placement under a parent, and the
// clamped setter over the shipped description "Obase".
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "gui/gadgets/basic_types.h"
#include "objects/null_object.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_entry.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/shipped_description_fixture.h"
#include "scene/builtin_tags.h"
#include "scene/object_parameters.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

// A generator, whose deform mode the parameter 906 shows.
class Generator : public NullObject
{
public:
  // Reporting generator info is what lets parameter 906 show this object's deform mode.
  int32 GetInfo() const override { return OBJECT_INFO_GENERATOR; }
};

// A second level of id 0 names the whole vector, as a missing one does.
constexpr int32 WHOLE = -1;

// One level for id; a nonzero component adds a second level, WHOLE giving level id 0. E.g. Id(903,
// 1001) is 903 then 1001, Id(903, WHOLE) is 903 then 0, and Id(903) is 903 alone.
ParameterId Id(int32 id, int32 component = 0)
{
  ParameterId result(ParameterIdLevel(id, 0, 0));
  if (component != 0) result.PushLevel(ParameterIdLevel(component == WHOLE ? 0 : component, 0, 0));
  return result;
}

// Compares each component within 1e-5, for values that come through matrix conversions.
void ExpectVector(const Vector& actual, const Vector& expected)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class ObjectParameterTest : public ::testing::Test
{
protected:
  // Registers the scene classes before each test.
  void SetUp() override { RegisterSceneClasses(); }
};

TEST_F(ObjectParameterTest, SettingByIdAndComponent)
{
  // Bits naming which dirty counters a row expects to change.
  enum Dirty
  {
    NONE = 0,
    MATRIX = 1,
    DATA = 2
  };
  struct Row
  {
    const char* what;
    int32 id, component;
    ContainerData value;
    std::function<void(BaseObject&)> check;
    int32 dirty = NONE;
    int32 flags = 0;
    // dirty, flags and result default to no change, no flags and a true answer.
    bool result = true;
  };
  // Every row starts from this position with clean dirty counters.
  const Vector start(1, 2, 3);
  // E.g. "position y only" sets component 1001 of 903, taking (1,2,3) to (1,2.5,3), and changes
  // only the matrix counter; "a change below the tolerance is none" keeps 1 against 1.00005 and
  // changes neither counter.
  const std::vector<Row> rows = {
    {"whole position", 903, 0, ContainerData(Vector(4, 5, 6)),
     [](BaseObject& o) { EXPECT_EQ(o.GetPos(), Vector(4, 5, 6)); }, MATRIX},
    {"level 1 of id 0 is the whole vector", 903, WHOLE, ContainerData(Vector(4, 5, 6)),
     [](BaseObject& o) { EXPECT_EQ(o.GetPos(), Vector(4, 5, 6)); }, MATRIX},
    {"position y only", 903, 1001, ContainerData(2.5f),
     [](BaseObject& o) { EXPECT_EQ(o.GetPos(), Vector(1, 2.5f, 3)); }, MATRIX},
    {"a component from an integer", 903, 1002, ContainerData(int32(7)),
     [](BaseObject& o) { EXPECT_EQ(o.GetPos(), Vector(1, 2, 7)); }, MATRIX},
    {"a whole vector from a real is the zero vector", 903, 0, ContainerData(5.0f),
     [](BaseObject& o) { EXPECT_EQ(o.GetPos(), Vector()); }, MATRIX},
    {"a change below the tolerance is none", 903, 1000, ContainerData(1.00005f),
     [&](BaseObject& o) { EXPECT_EQ(o.GetPos(), start); }},
    {"rotation bank", 904, 1002, ContainerData(0.5f),
     [](BaseObject& o) { EXPECT_EQ(o.GetRot(), Vector(0, 0, 0.5f)); }, MATRIX},
    {"scale x", 905, 1000, ContainerData(2.0f),
     [](BaseObject& o) { EXPECT_EQ(o.GetScale(), Vector(2, 1, 1)); }, MATRIX},
    {"editor mode from a real truncates", 901, 0, ContainerData(1.7f),
     [](BaseObject& o) { EXPECT_EQ(o.GetEditorMode(), MODE_OFF); }, MATRIX},
    {"editor mode set to its value marks nothing", 901, 0, ContainerData(int32(MODE_UNDEF)),
     [](BaseObject& o) { EXPECT_EQ(o.GetEditorMode(), MODE_UNDEF); }},
    {"render mode of a string reads 0", 902, 0, ContainerData(String("1")),
     [](BaseObject& o) { EXPECT_EQ(o.GetRenderMode(), MODE_ON); }, MATRIX},
    {"colour green", 908, 1001, ContainerData(0.25f),
     [](BaseObject& o) { EXPECT_EQ(o.GetDisplayColor(), Vector(1, 0.25f, 1)); }, DATA},
    {"display option kept as it comes", 907, 0, ContainerData(int32(5)),
     [](BaseObject& o) { EXPECT_EQ(o.GetDisplayOption(), 5); }, DATA},
    {"display flag marks the data only", 909, 0, ContainerData(int32(1)),
     [](BaseObject& o) { EXPECT_TRUE(o.GetDisplayFlag()); }, DATA},
    // The container path answers: it has no entry 903 to take a part of.
    {"component 1003 goes on to the container", 903, 1003, ContainerData(5.0f),
     [&](BaseObject& o) {
       EXPECT_EQ(o.GetPos(), start);
       ContainerData back;
       // Reading the same id fails and fills nothing, matching the failed set.
       EXPECT_FALSE(o.GetParameter(Id(903, 1003), back, 0));
       EXPECT_EQ(back.GetType(), DA_NIL);
     },
     NONE, 0, false},
    {"a container parameter", 5000, 0, ContainerData(int32(3)),
     [](BaseObject& o) { EXPECT_EQ(o.GetSettings().GetInt(5000), 3); }, DATA},
    {"a handled container parameter is marked but not stored", 5000, 0, ContainerData(int32(3)),
     [](BaseObject& o) { EXPECT_EQ(o.GetSettings().GetData(5000)->GetType(), DA_NIL); }, DATA,
     PARAMFLAG_HANDLED},
    {"the name", 900, 0, ContainerData(String("cube")),
     [](BaseObject& o) { EXPECT_EQ(o.GetName(), String("cube")); }},
    {"global position without a parent is the position", 910, 1000, ContainerData(8.0f),
     [](BaseObject& o) { EXPECT_EQ(o.GetPos(), Vector(8, 2, 3)); }, MATRIX},
    {"global rotation without a parent is the rotation", 911, 0, ContainerData(Vector(0.1f, 0.2f, 0.3f)),
     [](BaseObject& o) { EXPECT_EQ(o.GetRot(), Vector(0.1f, 0.2f, 0.3f)); }, MATRIX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh object for each row, placed at start.
    NullObject object;
    object.SetPosition(start);
    // Counters are read after the reset, so only the set itself can change them.
    object.ResetDirty();
    const int32 matrix = object.GetDirty(DIRTY_MATRIX);
    const int32 data = object.GetDirty(DIRTY_DATA);
    EXPECT_EQ(object.SetParameter(Id(row.id, row.component), row.value, row.flags), row.result);
    row.check(object);
    // Each counter must differ exactly when the row expects its bit; the streamed text names the
    // counter on failure.
    EXPECT_EQ(object.GetDirty(DIRTY_MATRIX) != matrix, (row.dirty & MATRIX) != 0) << "matrix";
    EXPECT_EQ(object.GetDirty(DIRTY_DATA) != data, (row.dirty & DATA) != 0) << "data";
  }
}

TEST_F(ObjectParameterTest, GettingByIdAndComponent)
{
  NullObject object;
  object.SetPosition(Vector(1, 2, 3));
  object.SetRotation(Vector(3.14159f, 0, 0));
  object.SetScale(Vector(1, 4, 1));
  object.SetDisplayColor(Vector(0.1f, 0.2f, 0.3f));
  object.SetEditorMode(MODE_OFF);
  struct Row
  {
    int32 id, component;
    ContainerData expected;
  };
  const Row rows[] = {
    {903, 0, ContainerData(Vector(1, 2, 3))},  {903, 1002, ContainerData(3.0f)},
    {904, 1000, ContainerData(3.14159f)}, // radians, unconverted
    {905, 1001, ContainerData(4.0f)},          {908, 1002, ContainerData(0.3f)},
    {901, 0, ContainerData(int32(MODE_OFF))},  {902, 0, ContainerData(int32(MODE_UNDEF))},
    {906, 0, ContainerData(int32(1))},         {907, 0, ContainerData(int32(0))},
    {909, 0, ContainerData(int32(0))},         {910, 0, ContainerData(Vector(1, 2, 3))},
    {900, 0, ContainerData(object.GetName())},
  };
  for (const Row& row : rows) {
    // The trace key packs id and component: 903 with 1002 gives 9031002.
    SCOPED_TRACE(row.id * 10000 + row.component);
    ContainerData value;
    EXPECT_TRUE(object.GetParameter(Id(row.id, row.component), value, 0));
    // Type and value must both match: a component comes back as a real, a whole vector as a
    // vector, and modes and flags as integers.
    EXPECT_EQ(value.GetType(), row.expected.GetType());
    EXPECT_TRUE(value.IsEqual(row.expected));
  }
  // The global rotation is computed, so it is compared within tolerance.
  ContainerData angles;
  ASSERT_TRUE(object.GetParameter(Id(911), angles, 0));
  ExpectVector(angles.GetVector(), Vector(3.14159f, 0, 0));

  // A handled request is left alone, and an unknown component fills nothing here.
  ContainerData untouched(int32(42));
  // With PARAMFLAG_HANDLED the call answers true and keeps the 42.
  EXPECT_TRUE(object.GetParameter(Id(903), untouched, PARAMFLAG_HANDLED));
  EXPECT_EQ(untouched.GetLong(), 42);
  ContainerData none;
  // Component 1003 of 903 answers false and leaves the value nil.
  EXPECT_FALSE(object.GetParameter(Id(903, 1003), none, 0));
  EXPECT_EQ(none.GetType(), DA_NIL);
}

TEST_F(ObjectParameterTest, ProtectionKeepsThePlacementAndStillAnswersTrue)
{
  NullObject object;
  // The protection tag must exist for the rest to apply.
  ASSERT_NE(object.MakeTag(NODE_TYPE_PROTECTIONTAG), nullptr);
  EXPECT_TRUE(object.SetParameter(Id(905), ContainerData(Vector(2, 2, 2)), 0));
  // The set answered true, yet the scale kept its (1,1,1).
  EXPECT_EQ(object.GetScale(), Vector(1, 1, 1));
  EXPECT_TRUE(object.SetParameter(Id(903, 1000), ContainerData(3.0f), 0));
  EXPECT_EQ(object.GetPos(), Vector());
}

TEST_F(ObjectParameterTest, EnabledIsTheInvertedDeformModeOfGeneratorsOnly)
{
  Generator generator;
  // Enabled 0 stores deform mode 1, and reading back gives 0.
  EXPECT_TRUE(generator.SetParameter(Id(906), ContainerData(int32(0)), 0));
  EXPECT_EQ(generator.GetDeformMode(), 1);
  ContainerData value;
  ASSERT_TRUE(generator.GetParameter(Id(906), value, 0));
  EXPECT_EQ(value.GetLong(), 0);
  // Any nonzero enabled value, such as 5, stores deform mode 0.
  EXPECT_TRUE(generator.SetParameter(Id(906), ContainerData(int32(5)), 0));
  EXPECT_EQ(generator.GetDeformMode(), 0);

  // Every other object reads as enabled whatever it stores.
  NullObject plain;
  plain.SetDeformMode(1);
  ASSERT_TRUE(plain.GetParameter(Id(906), value, 0));
  // A plain null reads 1 although its stored deform mode is 1, which a generator would read as 0.
  EXPECT_EQ(value.GetLong(), 1);
}

TEST_F(ObjectParameterTest, TheColourModeEnablesTheColour)
{
  NullObject object;
  const ContainerData any;
  // A fresh object's display option leaves the colour disabled.
  EXPECT_FALSE(object.GetParameterEnabling(Id(908), any, 0, nullptr));
  // Any nonzero option, positive or negative, enables it.
  for (int32 mode : {1, -3}) {
    object.SetParameter(Id(907), ContainerData(mode), 0);
    EXPECT_TRUE(object.GetParameterEnabling(Id(908), any, 0, nullptr));
  }
  object.SetParameter(Id(907), ContainerData(int32(0)), 0);
  EXPECT_FALSE(object.GetParameterEnabling(Id(908), any, 0, nullptr));
  // Parameters other than 908 are enabled regardless of the option.
  EXPECT_TRUE(object.GetParameterEnabling(Id(903), any, 0, nullptr));
}

TEST_F(ObjectParameterTest, GlobalPlacementGoesThroughTheParent)
{
  NullObject parent;
  auto* child = static_cast<NullObject*>(NullObject::Alloc());
  child->InsertUnder(&parent);
  parent.SetPosition(Vector(10, 0, 0));
  child->SetPosition(Vector(1, 2, 3));

  ContainerData value;
  // The global position is the parent's (10,0,0) plus the child's (1,2,3).
  ASSERT_TRUE(child->GetParameter(Id(910), value, 0));
  ExpectVector(value.GetVector(), Vector(11, 2, 3));
  ASSERT_TRUE(child->GetParameter(Id(910, 1000), value, 0));
  EXPECT_FLOAT_EQ(value.GetReal(), 11.0f);

  // Setting the global position to the parent's own place zeroes the local one.
  child->SetParameter(Id(910), ContainerData(Vector(10, 0, 0)), 0);
  ExpectVector(child->GetPos(), Vector(0, 0, 0));
  // The other global components keep their values, so global y 4 makes the local position (0,4,0).
  child->SetParameter(Id(910, 1001), ContainerData(4.0f), 0);
  ExpectVector(child->GetPos(), Vector(0, 4, 0));

  // Under a turned parent, one global angle changes and the other two stay where they are globally.
  parent.SetRotation(Vector(0.5f, 0, 0));
  child->SetRotation(Vector(0.2f, 0.1f, 0.3f));
  ContainerData before;
  ASSERT_TRUE(child->GetParameter(Id(911), before, 0));
  // Only the second angle is set globally; the first and third are checked against their global
  // values from before.
  child->SetParameter(Id(911, 1001), ContainerData(0.4f), 0);
  ContainerData after;
  ASSERT_TRUE(child->GetParameter(Id(911), after, 0));
  ExpectVector(after.GetVector(), Vector(before.GetVector().x, 0.4f, before.GetVector().z));
  // A global rotation equal to the parent's leaves the child with zero local rotation.
  child->SetParameter(Id(911), ContainerData(Vector(0.5f, 0, 0)), 0);
  ExpectVector(child->GetRot(), Vector());
}

// The clamped setter over the shipped description.
class ObaseTest : public ShippedDescriptionTest
{};

TEST_F(ObaseTest, TheDescriptionHoldsTheParametersWithTheirTypes)
{
  // The description of the object base type, looked up in the program's set.
  DescriptionResource* description = GetProgramDescriptionSet()->FindDescriptionById(NODE_TYPE_OBJECT);
  ASSERT_NE(description, nullptr);
  Description reader;
  // Loads the resource into a reader before its parameters are read.
  ASSERT_TRUE(reader.SetResource(description, false));
  struct Row
  {
    int32 id, type, unit;
  };
  // Each row: the id, the data type of its settings container, and the unit where one is given.
  const Row rows[] = {
    {900, DA_STRING, 0},
    {901, DA_LONG, 0},
    {902, DA_LONG, 0},
    {903, DA_VECTOR, DESCUNIT_METER},
    {904, DA_VECTOR, DESCUNIT_DEGREE},
    {905, DA_VECTOR, DESCUNIT_REAL},
    {906, DATATYPE_BOOL, 0},
    {907, DA_LONG, 0},
    {908, DATATYPE_COLOR, 0},
    {909, DATATYPE_BOOL, 0},
    {910, DA_VECTOR, DESCUNIT_METER},
    {911, DA_VECTOR, DESCUNIT_DEGREE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    BaseContainer scratch;
    const BaseContainer* settings = reader.GetParameter(Id(row.id), &scratch, nullptr);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetId(), row.type);
    // A unit of 0 in a row means the unit is not checked.
    if (row.unit != 0) {
      EXPECT_EQ(settings->GetInt(ELEM_UNIT), row.unit);
    }
    const ContainerData* cycle = settings->GetData(ELEM_CYCLE);
    // The two mode parameters offer exactly three choices: on, off and undefined.
    if (row.id == 901 || row.id == 902) {
      ASSERT_EQ(cycle->GetType(), DA_CONTAINER);
      const BaseContainer* ids = cycle->GetContainer();
      EXPECT_EQ(ids->GetCount(), 3);
      for (int32 mode : {MODE_ON, MODE_OFF, MODE_UNDEF}) EXPECT_GE(ids->FindIndex(mode), 0);
    }
  }
  // Reading the description showed no text through the fixture.
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(ObaseTest, TheCheckedSetterKeepsToTheCycles)
{
  NullObject object;
  // 5 is not an entry of the mode cycle, so it is refused and the mode stays MODE_UNDEF.
  EXPECT_FALSE(object.SetParameterChecked(Id(901), ContainerData(int32(5)), 0));
  EXPECT_EQ(object.GetEditorMode(), MODE_UNDEF);
  EXPECT_TRUE(object.SetParameterChecked(Id(901), ContainerData(int32(MODE_OFF)), 0));
  EXPECT_EQ(object.GetEditorMode(), MODE_OFF);
  // An equal value is not set again: nothing is marked.
  object.ResetDirty();
  // Setting the value already held answers true and marks no counter.
  EXPECT_TRUE(object.SetParameterChecked(Id(901), ContainerData(int32(MODE_OFF)), 0));
  EXPECT_FALSE(object.IsDirty(DIRTY_MATRIX | DIRTY_DATA));
  // Booleans become 0 or 1; components pass unlimited.
  EXPECT_TRUE(object.SetParameterChecked(Id(909), ContainerData(int32(7)), 0));
  ContainerData flag;
  ASSERT_TRUE(object.GetParameter(Id(909), flag, 0));
  EXPECT_EQ(flag.GetLong(), 1);
  // The position has no limits in this description, so -1e6 is stored as given.
  EXPECT_TRUE(object.SetParameterChecked(Id(903, 1001), ContainerData(-1.0e6f), 0));
  EXPECT_EQ(object.GetPos(), Vector(0, -1.0e6f, 0));
}

// A description of the null object's own type, limiting the position to (0, 0, 0) .. max, held by the
// set as a loaded one is.
DescriptionResource* AddPositionLimits(const Vector* max)
{
  auto* resource = new DescriptionResource;
  // The resource takes the null object's type id; with max nullptr it gets no position element at
  // all.
  resource->SetId(NullObject().GetType());
  resource->SetName(String("Onull limits"));
  if (max != nullptr) {
    auto* position = new DescriptionElement;
    position->GetId() = ParameterId(ParameterIdLevel(OBASE_POSITION, DA_VECTOR, 0));
    position->GetSettings().SetId(DA_VECTOR);
    position->GetSettings().SetVector(ELEM_MIN, Vector(0, 0, 0));
    position->GetSettings().SetVector(ELEM_MAX, *max);
    position->InsertUnderLast(resource->GetRoot());
  }
  // Marked shared before it is added to the program set.
  resource->MarkShared();
  EXPECT_TRUE(GetProgramDescriptionSet()->AddObject(resource));
  return resource;
}

TEST_F(ObaseTest, RememberedComponentLimitsFollowTheDescriptions)
{
  NullObject object;
  // Sets the y component through the checked setter and returns what was stored.
  auto setY = [&object](Real y) {
    EXPECT_TRUE(object.SetParameterChecked(Id(OBASE_POSITION, VECTOR_Y), ContainerData(y), 0));
    return object.GetPos().y;
  };
  const Vector first(1, 2, 3);
  AddPositionLimits(&first);
  // With limits (0,0,0) to (1,2,3), 5 clamps to 2, -1 to 0, and 1.5 passes.
  EXPECT_EQ(setY(5.0f), 2.0f);
  EXPECT_EQ(setY(-1.0f), 0.0f) << "the remembered limits, minimum side";
  EXPECT_EQ(setY(1.5f), 1.5f);
  // z is clamped by its own limit, 3, not by y's.
  EXPECT_TRUE(object.SetParameterChecked(Id(OBASE_POSITION, VECTOR_Z), ContainerData(9.0f), 0));
  EXPECT_EQ(object.GetPos().z, 3.0f) << "each component takes its own limit";

  // A changed set of descriptions: the limits are learnt again, even from a description that took the
  // place of the freed one.
  GetProgramDescriptionSet()->Flush();
  const Vector second(1, 4, 3);
  AddPositionLimits(&second);
  // With the new maximum 4, the same 5 clamps to 4, not to the remembered 2.
  EXPECT_EQ(setY(5.0f), 4.0f);
  GetProgramDescriptionSet()->Flush();
  // This description has no position element, so nothing is clamped.
  AddPositionLimits(nullptr);
  EXPECT_EQ(setY(5.0f), 5.0f) << "a description without the parameter limits nothing";
}

} // namespace
