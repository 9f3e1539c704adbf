// Description objects: shared and private resources, the parameter search (into data type values),
// iteration, scopes, descriptions built from the nodes' values, tree comparison and intersection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description_fixture.h"
#include "scene/atom_array.h"
#include "scene/base_list2d.h"

using namespace description_test;

namespace {

// Id of the shared description built in SetUp, used by LoadById below.
constexpr int32 TEST_DESCRIPTION = 900500;
// P_GROUP, P_A, P_B, P_THIRD and P_MULTI make up the tree built in SetUp. P_PAIR is added only by
// the tests that register the pair types.
constexpr int32 P_GROUP = 10, P_A = 11, P_B = 12, P_THIRD = 13, P_MULTI = 14, P_PAIR = 20;

class DescriptionTest : public DescriptionFixture
{
protected:
  // Builds the root with a group holding A (real) and B (long), then Third (real), then Multi.
  // Multi holds one child whose id has a second level of 1.
  void SetUp() override
  {
    DescriptionFixture::SetUp();
    // The resource returned here is the shared one; the tests check that loads point at it and
    // that edits leave it unchanged.
    shared = AddDescription(TEST_DESCRIPTION, "Dtest");
    DescriptionElement* root = shared->GetRoot();
    DescriptionElement* group = AddElement(root, Id(P_GROUP, DESCKIND_GROUP), DESCKIND_GROUP, "Group");
    AddElement(group, Id(P_A, DA_REAL), DA_REAL, "A");
    AddElement(group, Id(P_B, DA_LONG), DA_LONG, "B");
    AddElement(root, Id(P_THIRD, DA_REAL), DA_REAL, "Third");
    DescriptionElement* multi =
      AddElement(root, Id(P_MULTI, DESCKIND_MULTIPLEDATA), DESCKIND_MULTIPLEDATA, "Multi");
    AddElement(multi, Id2(P_MULTI, DESCKIND_MULTIPLEDATA, 1, DA_REAL), DA_REAL, "Inside");
  }

  // The ids the iteration delivers, with the first id of each parent.
  static std::vector<std::pair<int32, int32>> Walk(Description& description)
  {
    std::vector<std::pair<int32, int32>> seen;
    DescriptionIterator* iterator = description.CreateIterator();
    const BaseContainer* settings = nullptr;
    ParameterId id, parent;
    while (description.GetNext(iterator, &settings, &id, &parent)) {
      // Each delivered container's id matches the data type in the first level of its parameter
      // id.
      EXPECT_EQ(settings->GetId(), id.GetLevel(0).dtype);
      // Records the last level's id and the parent's first id. For the multiple-data child that
      // would be the inner 1, so its absence from the lists below shows it is never delivered.
      seen.emplace_back(id.GetLevel(-1).id, parent.GetLevel(0).id);
    }
    // FreeIterator must also null the caller's pointer, as the next line checks.
    description.FreeIterator(&iterator);
    EXPECT_EQ(iterator, nullptr);
    return seen;
  }

  // Owned through the fixture's AddDescription; the tests only compare it and read through it.
  DescriptionResource* shared = nullptr;
};

TEST_F(DescriptionTest, LoadingSharesAndChangesGoToAPrivateCopy)
{
  Description description;
  ASSERT_TRUE(description.LoadById(TEST_DESCRIPTION));
  // Loading by id does not copy: the description points at the shared resource itself.
  EXPECT_EQ(description.GetResource(), shared);
  EXPECT_EQ(description.GetParameter(Id(P_A), nullptr, nullptr),
            &shared->GetRoot()->GetFirstChild()->GetFirstChild()->GetSettings())
    << "reads use the shared element itself";

  BaseContainer added(DA_REAL);
  added.SetString(ELEM_NAME, String("Added"));
  // Adding id 30 under P_GROUP is the first change, so it makes the description switch to a
  // private copy of the whole tree.
  ASSERT_TRUE(description.SetParameter(Id(30, DA_REAL), added, Id(P_GROUP)));
  BaseContainer renamed(DA_REAL);
  renamed.SetString(ELEM_NAME, String("Renamed"));
  // An existing id is replaced in place; the empty parent id means no move.
  ASSERT_TRUE(description.SetParameter(Id(P_THIRD), renamed, ParameterId()));
  EXPECT_NE(description.GetResource(), shared);
  EXPECT_EQ(ChildCount(shared->GetRoot()->GetFirstChild()), 2) << "the shared resource is unchanged";
  EXPECT_EQ(Text(shared->GetRoot()->GetFirstChild()->GetNextElement()->GetSettings().GetString(ELEM_NAME)),
            "Third");
  // The group had A and B, so the added element makes a third child at the end.
  EXPECT_EQ(ChildCount(description.GetResource()->GetRoot()->GetFirstChild()), 3)
    << "added as the group's last child";
  EXPECT_EQ(Text(description.GetParameter(Id(P_THIRD), nullptr, nullptr)->GetString(ELEM_NAME)), "Renamed");
  // The private copy keeps the shared resource's id.
  EXPECT_EQ(description.GetResource()->GetId(), TEST_DESCRIPTION);

  // GetParameterI hands out the private element's own container.
  Description other;
  ASSERT_TRUE(other.LoadByName(String("Dtest")));
  // Handing out a writable container also counts as a change, so it too gives this description a
  // private copy.
  BaseContainer* own = other.GetParameterI(Id(P_B), nullptr);
  ASSERT_NE(own, nullptr);
  own->SetInt(ELEM_MAX, 7);
  EXPECT_NE(other.GetResource(), shared);
  // Later reads return the same container that GetParameterI gave, so the edit of ELEM_MAX is
  // visible.
  EXPECT_EQ(other.GetParameter(Id(P_B), nullptr, nullptr), own);
  EXPECT_LT(
    shared->GetRoot()->GetFirstChild()->GetFirstChild()->GetNextElement()->GetSettings().FindIndex(ELEM_MAX),
    0);
  EXPECT_EQ(other.GetParameterI(Id(99), nullptr), nullptr);

  // Without a resource, the root id makes an empty private one; other ids find nothing.
  Description empty;
  EXPECT_EQ(empty.GetParameterI(Id(P_A), nullptr), nullptr);
  EXPECT_EQ(empty.GetResource(), nullptr);
  // Only the root id makes an empty private resource; P_A on an empty description finds nothing
  // and creates nothing.
  EXPECT_NE(empty.GetParameterI(Id(DESCRIPTION_ROOT_ID), nullptr), nullptr);
  EXPECT_NE(empty.GetResource(), nullptr);
}

TEST_F(DescriptionTest, UnknownNamesAndIdsLeaveNoResource)
{
  Description description;
  ASSERT_TRUE(description.LoadById(TEST_DESCRIPTION));
  // A failed load by name also drops the resource loaded before it.
  EXPECT_FALSE(description.LoadByName(String("Nothing")));
  EXPECT_EQ(description.GetResource(), nullptr);
  EXPECT_EQ(description.CreateIterator(), nullptr);
  EXPECT_EQ(description.GetParameter(Id(P_A), nullptr, nullptr), nullptr);
  // Ids without a registered description fail the same way.
  EXPECT_FALSE(description.LoadById(123456));
  EXPECT_EQ(description.GetResource(), nullptr);
}

TEST_F(DescriptionTest, IterationDeliversGroupsBeforeLaterSiblings)
{
  Description description;
  ASSERT_TRUE(description.LoadById(TEST_DESCRIPTION));
  // Depth first: the group's children come before the group's later siblings.
  const std::vector<std::pair<int32, int32>> expected = {
    {P_GROUP, DESCRIPTION_ROOT_ID},
    {P_A, P_GROUP},
    {P_B, P_GROUP},
    {P_THIRD, DESCRIPTION_ROOT_ID},
    {P_MULTI, DESCRIPTION_ROOT_ID}}; // a multiple-data element is delivered, not entered
  EXPECT_EQ(Walk(description), expected);

  Description empty;
  // Setting the root on an empty description makes a resource with no children.
  ASSERT_TRUE(empty.SetParameter(Id(DESCRIPTION_ROOT_ID), BaseContainer(), ParameterId()));
  DescriptionIterator* iterator = empty.CreateIterator();
  ASSERT_NE(iterator, nullptr);
  // An iterator over a root without children ends at its first call.
  EXPECT_FALSE(empty.GetNext(iterator, nullptr, nullptr, nullptr));
  empty.FreeIterator(&iterator);
}

TEST_F(DescriptionTest, ParametersInsideADataTypeValue)
{
  RegisterPairTypes();
  // Added to the shared resource after SetUp; the load below shares it, so the new element is
  // seen.
  AddElement(shared->GetRoot(), Id(P_PAIR, KIND_PAIR), KIND_PAIR, "Pair");
  Description description;
  ASSERT_TRUE(description.LoadById(TEST_DESCRIPTION));

  // Level 2 below the Pair element names the second part of the pair's value.
  const ParameterId second = Id2(P_PAIR, KIND_PAIR, 2, DA_REAL);
  BaseContainer out;
  // Entry 99 is planted to show that the output container is replaced, not merged into.
  out.SetInt(99, 1);
  const BaseContainer* found = description.GetParameter(second, &out, nullptr);
  ASSERT_EQ(found, &out) << "a copy in the output container";
  // The part's name is the element's name and the part's name joined by " . ".
  EXPECT_EQ(Text(out.GetString(ELEM_NAME)), "Pair . Second");
  EXPECT_EQ(out.GetId(), DA_REAL);
  EXPECT_LT(out.FindIndex(99), 0);
  // Part parameters exist only as copies in an output container, so there is no element container
  // to hand out.
  EXPECT_EQ(description.GetParameterI(second, nullptr), nullptr) << "never a temporary";

  ParameterId holder;
  ASSERT_TRUE(description.FindParameter(second, nullptr, &holder));
  EXPECT_TRUE(holder.IsEqual(second));
  // The holder gets the full two-level id, not just the Pair element's id.
  EXPECT_EQ(holder.GetCount(), 2);
  ASSERT_TRUE(description.FindParameter(Id(P_A), nullptr, &holder));
  EXPECT_TRUE(holder.IsEqual(Id(P_A)));

  // A part the value does not have: the emptied output container, and not found.
  const ParameterId missing = Id2(P_PAIR, KIND_PAIR, 7, DA_REAL);
  // The output container is still returned, but emptied.
  EXPECT_EQ(description.GetParameter(missing, &out, nullptr), &out);
  EXPECT_EQ(out.GetCount(), 0);
  EXPECT_FALSE(description.FindParameter(missing, nullptr, &holder));

  // Children of a multiple-data element are found below it.
  EXPECT_NE(description.GetParameter(Id2(P_MULTI, 0, 1), nullptr, nullptr), nullptr);
}

TEST_F(DescriptionTest, AScopeKeepsThePartThatHoldsIt)
{
  Description description;
  // A scope can be set before any resource; it is kept as an id and applied when a resource is
  // set.
  description.SetScope(Id(P_THIRD));
  ASSERT_NE(description.GetScope(), nullptr);
  EXPECT_TRUE(description.GetScope()->IsEqual(Id(P_THIRD)));
  EXPECT_EQ(description.GetResource(), nullptr);
  // The copy made here holds only the scoped element under a new root.
  ASSERT_TRUE(description.SetResource(shared, true));
  ASSERT_NE(description.GetResource(), shared);
  const DescriptionElement* root = description.GetResource()->GetRoot();
  ASSERT_EQ(ChildCount(root), 1);
  EXPECT_TRUE(root->GetFirstChild()->GetId().IsEqual(Id(P_THIRD)));

  // Outside the scope nothing is added; the scope's own element may be replaced.
  EXPECT_TRUE(description.SetParameter(Id(40, DA_REAL), BaseContainer(DA_REAL), ParameterId()));
  EXPECT_EQ(ChildCount(description.GetResource()->GetRoot()), 1);
  EXPECT_EQ(description.GetEntryTree(nullptr), nullptr) << "a scoped description has no entry tree";

  // Without a scope a copy takes the whole tree; a shared resource is never copied by reference.
  Description copy;
  EXPECT_EQ(copy.GetScope(), nullptr);
  // With copying asked for, even an unscoped copy is private: root with group, Third and Multi.
  ASSERT_TRUE(copy.SetResource(shared, true));
  EXPECT_NE(copy.GetResource(), shared);
  EXPECT_EQ(ChildCount(copy.GetResource()->GetRoot()), 3);
  ASSERT_TRUE(copy.SetResource(shared, false));
  // With false, the description points at the shared resource itself.
  EXPECT_EQ(copy.GetResource(), shared);
}

TEST_F(DescriptionTest, DescriptionsOfTheNodesValuesAreIntersected)
{
  RegisterPairTypes();
  const ResourceDataTypeRecord* values = FindResourceDataTypePlugin(KIND_VALUES);
  ASSERT_NE(values, nullptr);
  BaseList2D three, two, lacking;
  // The node holding (3,0,0) gives three children below, and together with the node holding
  // (2,0,0) only two.
  three.GetSettings().SetVector(P_PAIR, Vector(3, 0, 0));
  two.GetSettings().SetVector(P_PAIR, Vector(2, 0, 0));
  const ParameterId id = Id(P_PAIR, KIND_VALUES);
  const BaseContainer settings(KIND_VALUES);
  // -1 marks a description left without a resource, to tell it from an empty tree.
  auto count = [](Description& d) {
    return d.GetResource() != nullptr ? ChildCount(d.GetResource()->GetRoot()) : -1;
  };

  Description description;
  ParameterId found;
  AtomArray one;
  one.Append(&three);
  // found receives the id the description was built for; the call below passes null instead.
  ASSERT_TRUE(description.LoadForElements(id, &one, values, &settings, &found));
  EXPECT_TRUE(found.IsEqual(id));
  EXPECT_EQ(count(description), 3);

  AtomArray both;
  both.Append(&three);
  both.Append(&two);
  ASSERT_TRUE(description.LoadForElements(id, &both, values, &settings, nullptr));
  EXPECT_EQ(count(description), 2) << "only what every node's value has";

  AtomArray partial;
  partial.Append(&three);
  partial.Append(&lacking);
  // The lacking node has no P_PAIR value, so the call fails and the description loses its
  // resource.
  EXPECT_FALSE(description.LoadForElements(id, &partial, values, &settings, nullptr));
  EXPECT_EQ(description.GetResource(), nullptr) << "a node without the value empties the description";
  // Without a type record nothing can be built.
  EXPECT_FALSE(description.LoadForElements(id, &one, nullptr, &settings, nullptr));

  // Without nodes: the type's general layout.
  AtomArray none;
  // No nodes gives two children here, the same count as the intersection of both nodes above.
  ASSERT_TRUE(description.LoadForElements(id, &none, values, &settings, nullptr));
  EXPECT_EQ(count(description), 2);
}

TEST_F(DescriptionTest, SameTreesAndIntersection)
{
  RegisterPairTypes();
  // The separator's id level is 0, so only its position can match it.
  AddElement(shared->GetRoot(), Id(0, DESCKIND_SEPARATOR), DESCKIND_SEPARATOR, "");
  DescriptionResource same;
  shared->CopyTo(&same);
  Description description;
  ASSERT_TRUE(description.LoadById(TEST_DESCRIPTION));
  int32 dynamic = -1;
  EXPECT_TRUE(description.IsSameTree(&same, &dynamic));
  // Nothing in this tree depends on node values, so dynamic is set to 0.
  EXPECT_EQ(dynamic, 0);

  DescriptionResource changed;
  shared->CopyTo(&changed);
  DescriptionElement* b = changed.GetRoot()->GetFirstChild()->GetFirstChild()->GetNextElement();
  // The change of B's limit alone makes the trees differ.
  b->GetSettings().SetInt(ELEM_MAX, 1);
  EXPECT_FALSE(description.IsSameTree(&changed, nullptr));
  DescriptionResource shorter;
  shared->CopyTo(&shorter);
  delete shorter.GetRoot()->GetFirstChild()->GetFirstChild()->GetNextElement();
  EXPECT_FALSE(description.IsSameTree(&shorter, nullptr)) << "children must run out together";

  // The separator has no id: it is matched by position, and moved it no longer matches.
  DescriptionElement* separator = changed.GetRoot()->GetDownLast() != nullptr
                                    ? static_cast<DescriptionElement*>(changed.GetRoot()->GetDownLast())
                                    : nullptr;
  ASSERT_NE(separator, nullptr);
  // Removed from the end and put back under the root at a new position, so matching by position
  // fails.
  separator->Remove();
  separator->InsertUnder(changed.GetRoot());

  BaseContainer named;
  named.SetString(ELEM_NAME, String("Whole"));
  // Naming the root gives the description a private copy, so the intersections below leave the
  // shared resource alone.
  ASSERT_TRUE(description.SetParameter(Id(DESCRIPTION_ROOT_ID), named, ParameterId()));
  int32 unchanged = 1;
  // Intersecting with an equal tree keeps the flag at 1 and the root's name.
  ASSERT_TRUE(description.Intersect(&same, &unchanged));
  EXPECT_EQ(unchanged, 1);
  EXPECT_EQ(Text(description.GetResource()->GetRoot()->GetSettings().GetString(ELEM_NAME)), "Whole");
  // The changed tree differs, so the flag drops to 0 and the root's name is cleared.
  ASSERT_TRUE(description.Intersect(&changed, &unchanged));
  EXPECT_EQ(unchanged, 0);
  EXPECT_EQ(Text(description.GetResource()->GetRoot()->GetSettings().GetString(ELEM_NAME)), "");
  // B differed in its limit and is dropped; group, A, Third and Multi remain in their order.
  EXPECT_EQ(Walk(description), (std::vector<std::pair<int32, int32>>{{P_GROUP, DESCRIPTION_ROOT_ID},
                                                                     {P_A, P_GROUP},
                                                                     {P_THIRD, DESCRIPTION_ROOT_ID},
                                                                     {P_MULTI, DESCRIPTION_ROOT_ID}}));
  EXPECT_EQ(ChildCount(shared->GetRoot()->GetFirstChild()), 2) << "the shared resource is unchanged";

  // A value whose parameters come from the nodes' values makes the tree dynamic.
  AddElement(shared->GetRoot(), Id(P_PAIR, KIND_VALUES), KIND_VALUES, "Values");
  DescriptionResource withValues;
  shared->CopyTo(&withValues);
  Description again;
  ASSERT_TRUE(again.LoadById(TEST_DESCRIPTION));
  // Both trees hold the same elements, so they are the same tree, and dynamic becomes 1.
  EXPECT_TRUE(again.IsSameTree(&withValues, &dynamic));
  EXPECT_EQ(dynamic, 1);
}

} // namespace
