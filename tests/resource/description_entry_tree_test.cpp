// The parameter editor's entry tree of a description: entry ids in pre-order, hidden parts, the entries
// of parameters inside data type values, the names container, lookups by entry id and layout checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description_fixture.h"
#include "foundation/ge_list_head.h"
#include "gui/gadgets/description_entry.h"
#include "scene/atom_array.h"
#include "scene/base_list2d.h"

using namespace description_test;

namespace {

// The description id every test here builds and loads.
constexpr int32 TEST_DESCRIPTION = 900600;

class EntryTreeTest : public DescriptionFixture
{
protected:
  // Each test gets a fresh, empty description named Dentries and adds its elements under the root
  // kept here.
  void SetUp() override
  {
    DescriptionFixture::SetUp();
    resource = AddDescription(TEST_DESCRIPTION, "Dentries");
    root = resource->GetRoot();
  }

  // "entry id:name" of every entry, pre-order, inner entries marked with '+'.
  static std::vector<std::string> Entries(const ListNode* first)
  {
    std::vector<std::string> out;
    // Each entry's children are listed right after it, before its next sibling, which matches the
    // pre-order of the entry ids.
    for (const ListNode* node = first; node != nullptr; node = node->GetNext()) {
      const auto* entry = static_cast<const ParameterEditorEntry*>(node);
      out.push_back(std::to_string(entry->entryId) + (entry->inner ? "+" : ":") + Text(entry->name));
      for (const std::string& below : Entries(node->GetDown())) out.push_back(below);
    }
    return out;
  }

  // Builds the tree with no scene nodes, so only the description's elements decide its shape.
  GeListHead* Tree(Description& description)
  {
    EXPECT_TRUE(description.LoadById(TEST_DESCRIPTION));
    GeListHead* tree = description.GetEntryTree(nullptr);
    EXPECT_NE(tree, nullptr);
    return tree;
  }

  DescriptionResource* resource = nullptr;
  DescriptionElement* root = nullptr;
};

TEST_F(EntryTreeTest, EntryIdsFollowTheVisibleElementsInPreOrder)
{
  DescriptionElement* group = AddElement(root, Id(1, DESCKIND_GROUP), DESCKIND_GROUP, "Group");
  AddElement(group, Id(2, DA_REAL), DA_REAL, "Inside");
  DescriptionElement* hidden = AddElement(root, Id(3, DESCKIND_GROUP), DESCKIND_GROUP, "Hidden");
  hidden->GetSettings().SetInt(ELEM_HIDDEN, 1);
  AddElement(hidden, Id(4, DA_REAL), DA_REAL, "Under hidden");
  DescriptionElement* sub = AddElement(root, Id(5, DESCKIND_SUBCONTAINER), DESCKIND_SUBCONTAINER, "Sub");
  AddElement(sub, Id2(5, DESCKIND_SUBCONTAINER, 1, DA_REAL), DA_REAL, "In sub");
  DescriptionElement* last = AddElement(root, Id(6, DA_LONG), DA_LONG, "Last");
  last->GetSettings().SetString(ELEM_SHORTNAME, String("L"));
  AddElement(root, Id(7, DA_REAL), DA_REAL, "Unnamed short");

  Description description;
  GeListHead* tree = Tree(description);
  EXPECT_EQ(Entries(tree->GetFirst()),
            (std::vector<std::string>{"1024:Group", "1040:Inside", "1056:Last", "1072:Unnamed short"}));
  // Group's next sibling is "Last", because "Inside" hangs below Group.
  const auto* entry = static_cast<const ParameterEditorEntry*>(tree->GetFirst()->GetNext());
  EXPECT_EQ(Text(entry->shortName), "L");
  EXPECT_EQ(entry->settings, &last->GetSettings()) << "the element's settings, not a copy";
  EXPECT_TRUE(entry->id.IsEqual(Id(6)));
  // With no ELEM_SHORTNAME set, the short name falls back to the element's name.
  EXPECT_EQ(Text(static_cast<const ParameterEditorEntry*>(entry->GetNext())->shortName), "Unnamed short");

  ParameterId id;
  ASSERT_TRUE(description.FindParameterByEntryId(1040, &id));
  EXPECT_TRUE(id.IsEqual(Id(2)));
  // 1048 falls between two steps of 16, so no parameter matches it.
  EXPECT_FALSE(description.FindParameterByEntryId(1048, &id));

  // The tree is the same until the description changes, then built again.
  EXPECT_EQ(description.GetEntryTree(nullptr), tree);
  EXPECT_TRUE(description.IsSameLayout(tree, nullptr));
  ASSERT_TRUE(description.SetParameter(Id(8, DA_REAL), BaseContainer(DA_REAL), ParameterId()));
  // Adding element 8 changes the description, so the tree is rebuilt with a fifth entry.
  EXPECT_EQ(Entries(description.GetEntryTree(nullptr)->GetFirst()).size(), 5u);
}

TEST_F(EntryTreeTest, ParametersInsideAValueTakeTheNextIds)
{
  RegisterPairTypes();
  AddElement(root, Id(1, DA_REAL), DA_REAL, "Before");
  DescriptionElement* pair = AddElement(root, Id(2, KIND_PAIR), KIND_PAIR, "Pair");
  AddElement(pair, Id(3, DA_REAL), DA_REAL, "Child");
  AddElement(root, Id(4, DA_REAL), DA_REAL, "After");

  Description description;
  GeListHead* tree = Tree(description);
  EXPECT_EQ(Entries(tree->GetFirst()),
            (std::vector<std::string>{"1024:Before", "1040:Pair", "1056+Pair~!~First", "1072+Pair~!~Second",
                                      "1088:Child", "1104:After"}));
  const auto* entry = static_cast<const ParameterEditorEntry*>(tree->GetFirst()->GetNext());
  EXPECT_EQ(entry->dataType, FindResourceDataTypePlugin(KIND_PAIR));
  EXPECT_EQ(entry->flags & DESCENTRY_FLAG_SUBDESCRIPTION, DESCENTRY_FLAG_SUBDESCRIPTION);
  const auto* inner = entry->GetFirstChildEntry();
  // An inner entry's id has two levels: the pair's id 2 and the sub-parameter 1 of type DA_REAL.
  EXPECT_TRUE(inner->id.IsEqual(Id2(2, KIND_PAIR, 1, DA_REAL)));
  ASSERT_NE(inner->settings, nullptr);
  EXPECT_EQ(Text(inner->settings->GetString(ELEM_NAME)), "First") << "the sub-description's own element";

  ParameterId id;
  ASSERT_TRUE(description.FindParameterByEntryId(1072, &id));
  // Entry 1072, the second inner entry, maps back to a two-level id whose second level is 2 with
  // type 0.
  EXPECT_TRUE(id.IsEqual(Id2(2, 0, 2)));

  // The same description fits the tree; a different data type does not.
  Description again;
  ASSERT_TRUE(again.LoadById(TEST_DESCRIPTION));
  EXPECT_TRUE(again.IsSameLayout(tree, nullptr));
  // Switching the element to KIND_VALUES changes its data type, so the old tree no longer fits.
  pair->GetSettings().SetId(KIND_VALUES);
  pair->GetId() = Id(2, KIND_VALUES);
  EXPECT_FALSE(again.IsSameLayout(tree, nullptr));
  Description scoped;
  scoped.SetScope(Id(2));
  // A Description given a scope of parameter 2 does not fit the tree either.
  EXPECT_FALSE(scoped.IsSameLayout(tree, nullptr));
}

TEST_F(EntryTreeTest, ValuesThatCarryParametersAreComparedByTheNodesValues)
{
  RegisterPairTypes();
  AddElement(root, Id(2, KIND_VALUES), KIND_VALUES, "Values");
  BaseList2D three, two;
  three.GetSettings().SetVector(2, Vector(3, 0, 0));
  two.GetSettings().SetVector(2, Vector(2, 0, 0));
  AtomArray withThree, withTwo;
  withThree.Append(&three);
  withTwo.Append(&two);

  Description description;
  ASSERT_TRUE(description.LoadById(TEST_DESCRIPTION));
  // The tree is built from the node list, so the node's values take part in the layout.
  GeListHead* tree = description.GetEntryTree(&withThree);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(Entries(tree->GetFirst()),
            (std::vector<std::string>{"1024:Values", "1040+Values~!~First", "1056+Values~!~Second",
                                      "1072+Values~!~Third"}));
  Description again;
  ASSERT_TRUE(again.LoadById(TEST_DESCRIPTION));
  EXPECT_TRUE(again.IsSameLayout(tree, &withThree));
  EXPECT_FALSE(again.IsSameLayout(tree, &withTwo)) << "the values now carry fewer parameters";
}

TEST_F(EntryTreeTest, NamesContainerNestsGroups)
{
  AddElement(root, Id(1, DA_LONG), DA_LONG, "Count");
  DescriptionElement* group = AddElement(root, Id(2, DESCKIND_GROUP), DESCKIND_GROUP, "Size");
  AddElement(group, Id(3, DA_REAL), DA_REAL, "Width");
  AddElement(group, Id(4, DA_REAL), DA_REAL, "Height");
  AddElement(group, Id(5, DESCKIND_BUTTON), DESCKIND_BUTTON, "Press");
  AddElement(root, Id(6, DESCKIND_GROUP), DESCKIND_GROUP, "Empty group");

  Description description;
  BaseContainer names;
  // With nothing loaded there are no names and the call returns false.
  EXPECT_FALSE(description.GetParameterNames(&names)) << "no resource";
  ASSERT_TRUE(description.LoadById(TEST_DESCRIPTION));
  names.SetInt(77, 1);
  ASSERT_TRUE(description.GetParameterNames(&names));
  // Only two top-level entries remain: the 77 set earlier is gone, so the container is emptied
  // first. The empty group adds nothing.
  ASSERT_EQ(names.GetCount(), 2);
  EXPECT_EQ(names.GetIndexId(0), 1024);
  EXPECT_EQ(Text(names.GetString(1024)), "Count");
  // A group goes in as a sub-container under id 0, not under its entry id.
  EXPECT_EQ(names.GetIndexId(1), 0);
  BaseContainer* size = names.GetContainerPointer(0);
  ASSERT_NE(size, nullptr);
  // Width and Height keep their entry ids 1056 and 1072 inside the group, which holds its own name
  // under id 1.
  ASSERT_EQ(size->GetCount(), 3) << "the group's name and its two reals; the button is skipped";
  EXPECT_EQ(Text(size->GetString(1)), "Size");
  EXPECT_EQ(Text(size->GetString(1056)), "Width");
  EXPECT_EQ(Text(size->GetString(1072)), "Height");
}

} // namespace
