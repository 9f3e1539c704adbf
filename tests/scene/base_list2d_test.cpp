// Parameters of named elements by ParameterId, limited by a small test description; bits, names,
// tracks, user parameters, overrides and the list utilities.
#include <gtest/gtest.h>

#include <string>

#include "element_test_classes.h"
#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/ge_vector.h"
#include "resource/command_resource.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "scene/atom_array.h"
#include "scene/typed_container.h"

using namespace element_test;

namespace {

// Test-local parameter numbers. SetUp gives P_REAL through P_BOOL a description element each,
// while P_FREE gets none, so the tests that use P_FREE exercise the path of a parameter the
// description does not know.
constexpr int32 P_REAL = 2000, P_LONG = 2001, P_CYCLE = 2002, P_VECTOR = 2003, P_TIME = 2004, P_BOOL = 2005,
                P_FREE = 2006;

// The description of the test items, built in code and registered as the program's descriptions are.
class ParameterTest : public ElementTest
{
protected:
  // The order matters: the base fixture runs first, and the command resource sets must exist
  // before a description resource is registered and added to the program's description set. Any
  // failed ASSERT here stops the test before its body runs.
  void SetUp() override
  {
    ElementTest::SetUp();
    // Paired with CommandResourceEnd in TearDown, which runs before the base fixture's own
    // teardown, the reverse of this order.
    ASSERT_TRUE(CommandResourceCreateSets());
    auto* items = new DescriptionResource;
    items->SetId(TYPE_ITEM);
    items->SetName(String("Titem"));
    // The id and name are registered first and the resource is added to the program's set second.
    // TYPE_ITEM then resolves to this resource, which the tests compare against through the
    // `description` field.
    ASSERT_TRUE(RegisterDescription(TYPE_ITEM, items->GetName(), nullptr));
    ASSERT_TRUE(GetProgramDescriptionSet()->AddObject(items));
    description = items;

    // Each settings container takes its data type as its own id. Add reads that id back as the
    // dtype of the element's ParameterId level, so DA_REAL here becomes the dtype of P_REAL's id.
    BaseContainer real(DA_REAL);
    real.SetFloat(ELEM_MIN, 0.0f);
    real.SetFloat(ELEM_MAX, 1.0f);
    // Only P_REAL carries an animate setting, and it is the parameter the override checks in
    // PathsNamesAndOverrides use.
    real.SetInt(ELEM_ANIMATE, ELEM_ANIMATE_MIXED);
    Add(P_REAL, real);
    BaseContainer integer(DA_LONG);
    integer.SetInt(ELEM_MIN, -5);
    integer.SetInt(ELEM_MAX, 5);
    Add(P_LONG, integer);
    // The cycle's allowed integers are the keys of `values`, here 10 and 20. The checked-value
    // cases expect 20 to be stored and 15 to be refused.
    BaseContainer cycle(DA_LONG), values;
    values.SetString(10, String("ten"));
    values.SetString(20, String("twenty"));
    cycle.SetContainer(ELEM_CYCLE, values);
    Add(P_CYCLE, cycle);
    // The limits apply per component, so (-1, 5, 2) is expected to be stored as (0, 2, 2).
    BaseContainer vector(DA_VECTOR);
    vector.SetVector(ELEM_MIN, Vector(0, 0, 0));
    vector.SetVector(ELEM_MAX, Vector(1, 2, 3));
    Add(P_VECTOR, vector);
    // A maximum of BaseTime(10, 1), so a time of 12 over 1 is expected to be stored as 10 over 1.
    BaseContainer time(DA_TIME);
    time.SetTime(ELEM_MIN, BaseTime(0, 1));
    time.SetTime(ELEM_MAX, BaseTime(10, 1));
    Add(P_TIME, time);
    // A bare on/off element with no limits; the checked-value case expects any nonzero value, such
    // as 7, to be stored as 1.
    Add(P_BOOL, BaseContainer(DA_LONG_ALTERNATE));
  }
  void TearDown() override
  {
    CommandResourceEnd();
    ElementTest::TearDown();
  }
  // Builds one element with id level (id, settings.GetId()) and a copy of the settings. It appends
  // the element as the last child of the description root, so the elements keep the order in which
  // SetUp adds them.
  void Add(int32 id, const BaseContainer& settings)
  {
    // The element is linked under the root at the end of Add and is not deleted here.
    auto* element = new DescriptionElement;
    element->GetId() = ParameterId(ParameterIdLevel(id, settings.GetId()));
    element->GetSettings() = settings;
    element->InsertUnderLast(description->GetRoot());
  }
  // A description of its own for a type id.
  static DescriptionResource* AddDescription(int32 id)
  {
    auto* resource = new DescriptionResource;
    resource->SetId(id);
    // The name is the decimal text of the id; an id of 12, for example, gives the name "12".
    resource->SetName(String(std::to_string(id).c_str()));
    // gtest's ASSERT macros can only be used in functions that return void, so this
    // pointer-returning helper checks with EXPECT and goes on.
    EXPECT_TRUE(RegisterDescription(id, resource->GetName(), nullptr));
    EXPECT_TRUE(GetProgramDescriptionSet()->AddObject(resource));
    return resource;
  }

  // Set in SetUp to the TYPE_ITEM resource. Tests compare resources found by lookup against it,
  // and add nothing to it directly.
  DescriptionResource* description = nullptr;
};

// Wraps a single level. The dtype defaults to 0, and the checked-value cases look up and set their
// parameters with that dtype.
ParameterId Id(int32 id, int32 dtype = 0) { return ParameterId(ParameterIdLevel(id, dtype)); }

TEST_F(ParameterTest, CheckedValuesAreLimitedByTheDescription)
{
  // Each case gives the value and flags passed to SetParameterChecked, the expected return value,
  // and what GetParameter should then read back. A stored value of type DA_NIL means nothing was
  // written.
  struct Case
  {
    const char* name;
    int32 id;
    ContainerData value;
    int32 flags;
    bool result;
    ContainerData stored;
  };
  const Case cases[] = {
    {"real above the maximum", P_REAL, ContainerData(Real(1.5f)), 0, true, ContainerData(Real(1.0f))},
    {"real below the minimum", P_REAL, ContainerData(Real(-2.0f)), 0, true, ContainerData(Real(0.0f))},
    {"real inside", P_REAL, ContainerData(Real(0.25f)), 0, true, ContainerData(Real(0.25f))},
    {"unchecked with flag 8", P_REAL, ContainerData(Real(7.0f)), PARAMFLAG_UNCHECKED, true,
     ContainerData(Real(7.0f))},
    {"integer clamped", P_LONG, ContainerData(int32(99)), 0, true, ContainerData(int32(5))},
    {"integer of the cycle", P_CYCLE, ContainerData(int32(20)), 0, true, ContainerData(int32(20))},
    {"integer outside the cycle", P_CYCLE, ContainerData(int32(15)), 0, false, ContainerData()},
    {"vector by component", P_VECTOR, ContainerData(Vector(-1, 5, 2)), 0, true,
     ContainerData(Vector(0, 2, 2))},
    {"time clamped", P_TIME, ContainerData(BaseTime(12, 1)), 0, true, ContainerData(BaseTime(10, 1))},
    {"on/off made 1", P_BOOL, ContainerData(int32(7)), 0, true, ContainerData(int32(1))},
    {"undescribed parameter as given", P_FREE, ContainerData(Real(42.0f)), 0, true,
     ContainerData(Real(42.0f))},
  };
  // A fresh Item for each case, so a value stored by one case cannot be read back in a later one,
  // for example where a refused cycle value should read back as nil.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Item item;
    // SCOPED_TRACE tags any failure inside this iteration with the case name.
    EXPECT_EQ(item.SetParameterChecked(Id(c.id), c.value, c.flags), c.result);
    ContainerData stored;
    // GetParameter is expected to succeed even when the checked set was refused. In the "integer
    // outside the cycle" case it then yields DA_NIL.
    EXPECT_TRUE(item.GetParameter(Id(c.id), stored, 0));
    EXPECT_EQ(stored.GetType(), c.stored.GetType());
    // For nil the type check above already says all there is, so the value comparison only runs
    // when something was stored.
    if (c.stored.GetType() != DA_NIL) {
      EXPECT_TRUE(stored.IsEqual(c.stored));
    }
  }
}

TEST_F(ParameterTest, PathsNamesAndOverrides)
{
  Item item;
  // The name is parameter 900.
  EXPECT_TRUE(item.SetParameter(Id(PARAMETER_NAME, DA_STRING), ContainerData(String("Cube")), 0));
  ContainerData value;
  EXPECT_TRUE(item.GetParameter(Id(PARAMETER_NAME), value, 0));
  EXPECT_EQ(value.GetString().GetCStringCopy(), "Cube");

  // A sub-container path makes the sub-container on the way.
  const ParameterId nested(ParameterIdLevel(700, PARAMETER_DTYPE_CONTAINER), ParameterIdLevel(3, DA_REAL));
  EXPECT_TRUE(item.SetParameter(nested, ContainerData(Real(0.5f)), 0));
  ASSERT_NE(item.GetDataInstance()->GetContainerPointer(700), nullptr);
  EXPECT_FLOAT_EQ(item.GetDataInstance()->GetContainerPointer(700)->GetFloat(3), 0.5f);
  EXPECT_TRUE(item.GetParameter(nested, value, 0));
  EXPECT_FLOAT_EQ(value.GetReal(), 0.5f);
  // Container 701 was never made. The read still returns true and yields DA_NIL, unlike the
  // refused custom level below, where GetParameter returns false.
  const ParameterId missing(ParameterIdLevel(701, PARAMETER_DTYPE_CONTAINER), ParameterIdLevel(3, DA_REAL));
  EXPECT_TRUE(item.GetParameter(missing, value, 0));
  EXPECT_EQ(value.GetType(), DA_NIL);
  // A custom data type level without part access is refused.
  const ParameterId custom(ParameterIdLevel(702, 1999999), ParameterIdLevel(1, DA_REAL));
  // Both directions refuse this path, so nothing is stored under 702 and the read returns false
  // instead of nil.
  EXPECT_FALSE(item.SetParameter(custom, ContainerData(Real(1.0f)), 0));
  EXPECT_FALSE(item.GetParameter(custom, value, 0));

  // Overrides of animatable parameters, removed by a weight of 0 and by setting the value.
  EXPECT_TRUE(
    item.SetAnimatedParameter(Id(P_REAL), ContainerData(Real(0.5f)), ContainerData(Real(0.9f)), 0.5f, 0));
  ContainerData override;
  Real weight = 0;
  EXPECT_TRUE(item.GetAnimatedParameter(Id(P_REAL), value, override, weight, 0));
  EXPECT_FLOAT_EQ(value.GetReal(), 0.5f);
  EXPECT_FLOAT_EQ(override.GetReal(), 0.9f);
  EXPECT_FLOAT_EQ(weight, 0.5f);
  // After a plain SetParameter of 0.1, the read gives a weight of 0 and an override equal to the
  // value just set, 0.1, not the old 0.9.
  EXPECT_TRUE(item.SetParameter(Id(P_REAL), ContainerData(Real(0.1f)), 0));
  EXPECT_TRUE(item.GetAnimatedParameter(Id(P_REAL), value, override, weight, 0));
  EXPECT_FLOAT_EQ(weight, 0.0f);
  EXPECT_FLOAT_EQ(override.GetReal(), 0.1f);
  // P_FREE has no description element, so the override set is refused.
  EXPECT_FALSE(item.SetAnimatedParameter(Id(P_FREE), ContainerData(Real(1)), ContainerData(Real(2)), 1.0f, 0))
    << "an undescribed parameter has no override";
}

// Node classes of the families that have base descriptions.
class ObjectLike : public BaseList2D
{
public:
  // A test-local type id. IsInstanceOf adds DESCRIPTION_OBJECT_BASE to BaseList2D's answer, and
  // the lookup tests rely on that to pick the object family's base description.
  int32 GetType() const override { return 900301; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == DESCRIPTION_OBJECT_BASE || BaseList2D::IsInstanceOf(type);
  }
};
class TagLike : public BaseList2D
{
public:
  // Same pattern as ObjectLike, answering for DESCRIPTION_TAG_BASE, with its own type id.
  int32 GetType() const override { return 900302; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == DESCRIPTION_TAG_BASE || BaseList2D::IsInstanceOf(type);
  }
};

TEST_F(ParameterTest, NodesWithoutADescriptionGetTheirFamilysBase)
{
  // `plain` belongs to no family, while `object` and `tag` claim one each through IsInstanceOf.
  BaseList2D plain;
  ObjectLike object;
  TagLike tag;
  Description d;
  EXPECT_FALSE(plain.GetDescription(&d, 0)) << "no base description registered yet";
  // After the failed lookup, `d` still holds no resource.
  EXPECT_EQ(d.GetResource(), nullptr);
  // With only the NODE_TYPE_BASELIST2D description registered, the object node resolves to it,
  // because its family's base is not there yet.
  DescriptionResource* named = AddDescription(NODE_TYPE_BASELIST2D);
  EXPECT_TRUE(object.GetDescription(&d, 0)) << "without 5155 the family falls back to 110050";
  EXPECT_EQ(d.GetResource(), named);
  // Once both family bases exist, each node resolves to its family's resource, while the plain
  // node keeps the NODE_TYPE_BASELIST2D one.
  DescriptionResource* objects = AddDescription(DESCRIPTION_OBJECT_BASE);
  DescriptionResource* tags = AddDescription(DESCRIPTION_TAG_BASE);
  const struct
  {
    BaseList2D* node;
    DescriptionResource* expected;
  } cases[] = {{&plain, named}, {&object, objects}, {&tag, tags}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node->GetType());
    // A fresh Description per case, so a resource from the previous case cannot carry over into
    // the comparison.
    Description description;
    EXPECT_TRUE(c.node->GetDescription(&description, 0));
    EXPECT_EQ(description.GetResource(), c.expected);
  }
  // Item has the fixture's TYPE_ITEM description, and it is expected to win over the family bases
  // registered above.
  Item item;
  Description own;
  EXPECT_TRUE(item.GetDescription(&own, 0));
  EXPECT_EQ(own.GetResource(), description) << "the type's own description first";
  Description given;
  // With DESCFLAGS_DESC_LOADED the call still returns true, but the empty Description gets no
  // resource.
  EXPECT_TRUE(item.GetDescription(&given, DESCFLAGS_DESC_LOADED));
  EXPECT_EQ(given.GetResource(), nullptr) << "a description already filled is not loaded again";
}

TEST_F(ParameterTest, RepeatedLookupsFollowTheDescriptionsAsTheyChange)
{
  // Each lookup runs twice: the second is answered by the cache and must agree with the first.
  ObjectLike object;
  // Calls GetDescription twice on fresh Descriptions. It checks that the success flag and the
  // resource agree, and returns nullptr when nothing was found.
  auto lookup = [&object]() -> DescriptionResource* {
    Description first, second;
    const bool found = object.GetDescription(&first, 0);
    EXPECT_EQ(object.GetDescription(&second, 0), found);
    EXPECT_EQ(second.GetResource(), first.GetResource());
    return found ? first.GetResource() : nullptr;
  };
  // The expected answers in order: nothing; then the BASELIST2D description; then the object base;
  // then the type's own description. Each registration must change the next answer, so an answer
  // kept from an earlier lookup would fail here.
  EXPECT_EQ(lookup(), nullptr);
  DescriptionResource* named = AddDescription(NODE_TYPE_BASELIST2D);
  EXPECT_EQ(lookup(), named);
  DescriptionResource* objects = AddDescription(DESCRIPTION_OBJECT_BASE);
  EXPECT_EQ(lookup(), objects);
  DescriptionResource* own = AddDescription(object.GetType());
  EXPECT_EQ(lookup(), own);
  GetProgramDescriptionSet()->Flush();
  // Just before the flush the answer was the type's own description, so an answer kept from that
  // lookup would fail this check.
  EXPECT_EQ(lookup(), nullptr) << "freed descriptions are never answered";
}

TEST_F(ParameterTest, UserParametersJoinTheDescription)
{
  Item item;
  BaseContainer size;
  // Fills `size` with a DA_REAL user-parameter description named "Size". The same container is
  // added twice, giving two user parameters.
  ASSERT_TRUE(BaseList2D::NewUserParameterDescription(DA_REAL, String("Size"), &size));
  ParameterId first, second;
  ASSERT_TRUE(item.AddUserParameter(size, &first));
  ASSERT_TRUE(item.AddUserParameter(size, &second));

  Description d;
  ASSERT_TRUE(item.GetDescription(&d, 0));
  // The registered resource stays as it was: it is still found by TYPE_ITEM, and the last child of
  // its root still has no sibling after it.
  ASSERT_NE(d.GetResource(), description) << "the user parameters go to a private copy";
  EXPECT_EQ(GetProgramDescriptionSet()->FindById(TYPE_ITEM), description);
  EXPECT_EQ(description->GetRoot()->GetDownLast()->GetNext(), nullptr);
  // The user data group is expected as the last child of the root of the private copy.
  const DescriptionElement* group =
    static_cast<const DescriptionElement*>(d.GetResource()->GetRoot()->GetDownLast());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetId().GetLevel(0).id, PARAMETER_USERDATA);
  EXPECT_EQ(group->GetKind(), DESCKIND_GROUP);
  EXPECT_EQ(group->GetSettings().GetInt(ELEM_DEFAULT), 1) << "opened";
  int32 count = 0;
  // `count` is incremented in the loop's step, so it ends as the number of children in the group.
  // Each child must carry ELEM_USERDATA_A and ELEM_USERDATA_B set to 1.
  for (const DescriptionElement* e = group->GetFirstChild(); e != nullptr; e = e->GetNextElement(), ++count) {
    EXPECT_EQ(e->GetSettings().GetInt(ELEM_USERDATA_A), 1);
    EXPECT_EQ(e->GetSettings().GetInt(ELEM_USERDATA_B), 1);
  }
  EXPECT_EQ(count, 2);
  // The id that AddUserParameter handed out for the second parameter finds its settings in the
  // description, named "Size".
  const BaseContainer* found = d.GetParameter(second, nullptr, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetString(ELEM_NAME).GetCStringCopy(), "Size");

  // With a scope on one user parameter only that one is added, without the group.
  Description scoped;
  // The scope is set before GetDescription, so the lookup builds a description limited to
  // `second`.
  scoped.SetScope(second);
  ASSERT_TRUE(item.GetDescription(&scoped, 0));
  EXPECT_EQ(scoped.GetParameter(first, nullptr, nullptr), nullptr);
  EXPECT_NE(scoped.GetParameter(second, nullptr, nullptr), nullptr);
  EXPECT_EQ(
    scoped.GetParameter(ParameterId(ParameterIdLevel(PARAMETER_USERDATA, DESCKIND_GROUP)), nullptr, nullptr),
    nullptr);
}

// Plug-in data that describes its node itself.
class DescribingData : public PluginDataBase
{
public:
  // Adds element 4242 of type DA_REAL with empty settings and a default ParameterId as the third
  // argument, and returns SetParameter's result. The int32 reference is left unchanged.
  bool GetDescription(BaseList2D*, Description* description, int32&) override
  {
    BaseContainer settings(DA_REAL);
    return description->SetParameter(ParameterId(ParameterIdLevel(4242, DA_REAL)), settings, ParameterId());
  }
};

TEST_F(ParameterTest, PluginDataIsAskedFirst)
{
  NodePlugin describing;
  // A test-local plug-in id. allocData makes a new DescribingData for each attachment.
  describing.id = 900250;
  describing.allocData = [] { return static_cast<PluginDataBase*>(new DescribingData); };
  Register(REGISTRYTYPE_SCENEHOOK, &describing);
  Item item;
  // Once the data is attached, GetDescription yields the plug-in's element 4242 and not P_REAL, so
  // the TYPE_ITEM description is not loaded for this item.
  ASSERT_TRUE(item.AttachPluginData(0, describing.id));
  Description d;
  ASSERT_TRUE(item.GetDescription(&d, 0));
  EXPECT_NE(d.GetParameter(ParameterId(ParameterIdLevel(4242)), nullptr, nullptr), nullptr);
  EXPECT_EQ(d.GetParameter(Id(P_REAL), nullptr, nullptr), nullptr) << "the type's description is not loaded";
}

// Only the base fixture is used here, so no TYPE_ITEM description is registered, and user
// parameters are still expected to work.
TEST_F(ElementTest, UserParametersAndTheirRemoval)
{
  Item item;
  BaseContainer description;
  ASSERT_TRUE(BaseList2D::NewUserParameterDescription(DA_REAL, String("Size"), &description));
  ParameterId first, second;
  ASSERT_TRUE(item.AddUserParameter(description, &first));
  ASSERT_TRUE(item.AddUserParameter(description, &second));
  // Level 1 of a user parameter id is numbered from 1 in the order of adding, and carries the
  // parameter's data type as its dtype.
  EXPECT_EQ(first.GetLevel(1).id, 1);
  EXPECT_EQ(second.GetLevel(1).id, 2);
  EXPECT_EQ(second.GetLevel(1).dtype, DA_REAL);
  // A value is stored for `first` before the removal, so the checks below can show that the
  // removal clears it from the user data and from container 700 of the data instance.
  ASSERT_TRUE(item.SetParameter(first, ContainerData(Real(3.0f)), 0));
  EXPECT_TRUE(item.Message(MSG_REMOVE_USERDATA, &first));
  EXPECT_LT(item.GetUserData().FindIndex(1), 0);
  EXPECT_LT(item.GetDataInstance()->GetContainerPointer(700)->FindIndex(1), 0);
  ParameterId third;
  // Id 1 is free again after the removal, so the third parameter is expected to get 1, not 3.
  ASSERT_TRUE(item.AddUserParameter(description, &third));
  EXPECT_EQ(third.GetLevel(1).id, 1) << "the smallest free id";

  UserParameterBrowser browser(&item);
  std::vector<int32> seen;
  const BaseContainer* found = nullptr;
  ParameterId id;
  // The browser yields 2 and then the re-added 1. Each entry carries the "Size" settings and an id
  // whose level 0 is PARAMETER_USERDATA.
  while (browser.GetNext(&found, &id)) {
    seen.push_back(id.GetLevel(1).id);
    EXPECT_EQ(found->GetString(ELEM_NAME).GetCStringCopy(), "Size");
    EXPECT_EQ(id.GetLevel(0).id, PARAMETER_USERDATA);
  }
  EXPECT_EQ(seen, (std::vector<int32>{2, 1})) << "in stored order";
}

TEST_F(ElementTest, BitsTracksAndCopyFlags)
{
  Item item;
  // Both BIT_ACTIVE and 4 are set. The toggle's mask BIT_ACTIVE | 8 contains the set BIT_ACTIVE,
  // so the masked bits are cleared and only 4 remains.
  item.SetBit(BIT_ACTIVE | 4);
  item.ToggleBit(BIT_ACTIVE | 8);
  EXPECT_EQ(item.GetAllBits(), 4) << "a toggle with any masked bit set clears the masked bits";
  item.SetAllBits(1);
  // None of the bits in 6 are set in 1, so the toggle sets them all: 1 | 6 = 7.
  item.ToggleBit(6);
  EXPECT_EQ(item.GetAllBits(), 7);

  auto* t1 = AllocTrack();
  auto* t2 = AllocTrack();
  item.InsertTrackLast(t1);
  // An insert after nullptr puts t2 at the head, ahead of t1.
  item.InsertTrack(t2, nullptr);
  EXPECT_EQ(item.GetFirstTrack(), t2);
  // FindTrack answers the first track of the type, which is t2. Type 1 matches no track.
  EXPECT_EQ(item.FindTrack(NODE_TYPE_TRACK), t2);
  EXPECT_EQ(item.FindTrack(1), nullptr);
  SubListRecord lists[SUBLIST_CAPACITY];
  // GetSubLists fills up to SUBLIST_CAPACITY records and answers the count: one record, the track
  // list.
  EXPECT_EQ(item.GetSubLists(lists, SUBLIST_CAPACITY), 1);
  EXPECT_EQ(lists[0].type, NODE_TYPE_TRACK);

  Item copy;
  // The destination starts with bits 0x100 and one track of its own, so the flagged copy can be
  // told apart from the full copy below.
  copy.SetAllBits(0x100);
  copy.InsertTrackLast(AllocTrack());
  ASSERT_TRUE(item.CopyTo(&copy, COPY_NO_TRACKS | COPY_KEEP_BITS, nullptr));
  EXPECT_EQ(copy.GetAllBits(), 0x100);
  EXPECT_EQ(copy.GetFirstTrack()->GetNext(), nullptr) << "flag 8 keeps the destination's tracks";
  // With no flags, the bits become the source's 7, and the destination ends with more than one
  // track.
  ASSERT_TRUE(item.CopyTo(&copy, 0, nullptr));
  EXPECT_EQ(copy.GetAllBits(), 7);
  ASSERT_NE(copy.GetFirstTrack(), nullptr);
  EXPECT_NE(copy.GetFirstTrack()->GetNext(), nullptr);
  EXPECT_FALSE(copy.GetMarker().IsEQ(item.GetMarker())) << "the marker goes along only with flag 1";

  // The new node belongs to the test, which deletes it. A plain BaseList2D yields nullptr for the
  // same call.
  BaseList2D* same = item.AllocSameType(REGISTRYTYPE_OBJECT);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->GetType(), TYPE_ITEM);
  delete same;
  BaseList2D plain;
  EXPECT_EQ(plain.AllocSameType(REGISTRYTYPE_OBJECT), nullptr);
  // The plain node counts as NODE_TYPE_PLUGINLAYER but not as NODE_TYPE_BASELIST4D, while Item
  // counts as NODE_TYPE_BASELIST4D.
  EXPECT_TRUE(plain.IsInstanceOf(NODE_TYPE_PLUGINLAYER));
  EXPECT_TRUE(item.IsInstanceOf(NODE_TYPE_BASELIST4D));
  EXPECT_FALSE(plain.IsInstanceOf(NODE_TYPE_BASELIST4D));
}

TEST(ListUtilities, TopLevelElementsAndArrays)
{
  GeListHead list;
  auto* a = new BaseList4D;
  auto* child = new BaseList4D;
  auto* grandchild = new BaseList4D;
  auto* b = new BaseList4D;
  // Tree: a and b at the top, child under a, grandchild under child.
  list.InsertLast(a);
  list.InsertLast(b);
  child->InsertUnderLast(a);
  grandchild->InsertUnderLast(child);
  // The orders include descendants before their ancestors. Each must reduce to a and b alone, and
  // the test accepts them in either order.
  const std::vector<std::vector<Atom*>> orders = {{a, child, b}, {child, a, b}, {grandchild, b, a, child}};
  for (const auto& order : orders) {
    AtomArray input, output;
    for (Atom* element : order) input.Append(element);
    GetTopLevelElements(input, output);
    ASSERT_EQ(output.GetCount(), 2);
    EXPECT_TRUE((output.GetIndex(0) == a && output.GetIndex(1) == b) ||
                (output.GetIndex(0) == b && output.GetIndex(1) == a));
  }
  AtomArray source, copy;
  source.Append(a);
  source.Append(b);
  source.SetUserID(9);
  copy.SetUserID(3);
  // Copying brings over the elements and the user id, so 9 replaces 3. Index 2 is past the two
  // elements and reads nullptr, and a null destination makes CopyTo return false.
  EXPECT_TRUE(source.CopyTo(&copy));
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.GetUserID(), 9);
  EXPECT_EQ(copy.GetIndex(2), nullptr);
  EXPECT_FALSE(source.CopyTo(nullptr));

  // The own list of a named element is its track list.
  auto* track = new BaseList2D;
  // The append puts `track` in a's own list; inserting `second` after nullptr then puts it at the
  // head, ahead of `track`.
  auto* second = new BaseList2D;
  EXPECT_TRUE(AppendOwnListElement(a, track));
  EXPECT_TRUE(InsertOwnListElement(a, second, nullptr));
  EXPECT_EQ(GetFirstOwnListElement(a), second);
  EXPECT_EQ(second->GetNext(), track);
}

TEST(ListUtilities, ContainerHelpers)
{
  BaseContainer c;
  // Two container levels, 10 and then 20; `deep` adds entry 3 of type DA_LONG below them.
  const ParameterId path(ParameterIdLevel(10, PARAMETER_DTYPE_CONTAINER),
                         ParameterIdLevel(20, PARAMETER_DTYPE_CONTAINER));
  ParameterId deep(path);
  deep.PushLevel(ParameterIdLevel(3, DA_LONG));
  // Called on an empty container, the removal still returns true and makes containers 10 and 20 on
  // the way.
  EXPECT_TRUE(RemoveParameterData(c, deep));
  ASSERT_NE(c.GetContainerPointer(10), nullptr) << "missing sub-containers are made";
  EXPECT_NE(c.GetContainerPointer(10)->GetContainerPointer(20), nullptr);
  EXPECT_TRUE(SetParameterByParameterId(c, deep, ContainerData(int32(4))));
  EXPECT_EQ(c.GetContainerPointer(10)->GetContainerPointer(20)->GetInt(3), 4);
  // After the set and this removal, entry 3 is gone, while containers 10 and 20 stay in place.
  EXPECT_TRUE(RemoveParameterData(c, deep));
  EXPECT_LT(c.GetContainerPointer(10)->GetContainerPointer(20)->FindIndex(3), 0);
  // Level 0 has the type DA_LONG and not the container type, so the path cannot go down into 10,
  // and the call returns false.
  EXPECT_FALSE(RemoveParameterData(c, ParameterId(ParameterIdLevel(10, DA_LONG), ParameterIdLevel(1))));

  BaseContainer x, y;
  // x and y hold equal entries inserted in opposite orders.
  x.SetInt(1, 1);
  x.SetFloat(2, 2.0f);
  y.SetFloat(2, 2.0f);
  y.SetInt(1, 1);
  EXPECT_FALSE(ContainersEqual(x, y)) << "order matters";
  // z is a copy of x under another id; only the change of an entry's value, from 2.0 to 2.5, makes
  // them compare unequal.
  BaseContainer z(x);
  z.SetId(77);
  EXPECT_TRUE(ContainersEqual(x, z)) << "the containers' own ids are not compared";
  z.SetFloat(2, 2.5f);
  EXPECT_FALSE(ContainersEqual(x, z));
}

} // namespace
