// The description index: every lookup by id answers what the walk of the element tree answers, on a
// loaded description and on a private copy, before and after each kind of change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description_fixture.h"
#include "resource/description_index.h"

using namespace description_test;

namespace {

constexpr int32 INDEX_DESCRIPTION = 900600;

// Ids chosen so that the walk order decides: the same id twice, data types that tell ids apart, a
// parameter whose id is a prefix of a later element's, a group whose id is such a prefix, an element
// without an id, and ids that reach inside a data type's value.
constexpr int32 P_GROUP = 10, P_A = 11, P_TWICE = 12, P_REAL = 13, P_PREFIX = 14, P_PAIR = 20, P_SUB = 30,
                P_MULTI = 40, P_NEW = 50;

class DescriptionIndexTest : public DescriptionFixture
{
protected:
  void SetUp() override
  {
    DescriptionFixture::SetUp();
    RegisterPairTypes();
    shared = AddDescription(INDEX_DESCRIPTION, "Dindex");
    DescriptionElement* root = shared->GetRoot();
    DescriptionElement* group = AddElement(root, Id(P_GROUP, DESCKIND_GROUP), DESCKIND_GROUP, "Group");
    AddElement(group, Id(P_A, DA_REAL), DA_REAL, "A");
    AddElement(group, Id(P_TWICE, DA_LONG), DA_LONG, "Twice in the group");
    AddElement(group, Id(P_PREFIX, DA_REAL), DA_REAL, "Prefix parameter");
    AddElement(root, Id(P_TWICE, DA_REAL), DA_REAL, "Twice at the root");
    AddElement(root, Id(P_REAL, DA_REAL), DA_REAL, "Real");
    AddElement(root, Id(0, DESCKIND_SEPARATOR), DESCKIND_SEPARATOR, "Separator");
    AddElement(root, Id2(P_PREFIX, DA_REAL, 1, DA_REAL), DA_REAL, "Behind the prefix");
    AddElement(root, Id(P_PAIR, KIND_PAIR), KIND_PAIR, "Pair");
    DescriptionElement* sub =
      AddElement(root, Id(P_SUB, DESCKIND_SUBCONTAINER), DESCKIND_SUBCONTAINER, "Sub");
    AddElement(sub, Id2(P_SUB, DESCKIND_SUBCONTAINER, 1, DA_REAL), DA_REAL, "Sub one");
    AddElement(sub, Id2(P_SUB, DESCKIND_SUBCONTAINER, 2, DA_LONG), DA_LONG, "Sub two");
    DescriptionElement* multi =
      AddElement(root, Id(P_MULTI, DESCKIND_MULTIPLEDATA), DESCKIND_MULTIPLEDATA, "Multi");
    AddElement(multi, Id2(P_MULTI, DESCKIND_MULTIPLEDATA, 1, DA_REAL), DA_REAL, "Inside");
    // As loading does: from now on the shared description answers through its index.
    ASSERT_TRUE(shared->BuildIndex());
  }

  // Every id the table asks for: the tree's own ids, the same ids with other data types, ids one level
  // deeper and further, ids inside the pair's value, and ids nothing has.
  static std::vector<ParameterId> Wanted()
  {
    std::vector<ParameterId> ids;
    for (int32 id : std::initializer_list<int32>{P_GROUP, P_A, P_TWICE, P_REAL, P_PREFIX, P_PAIR, P_SUB,
                                                 P_MULTI, P_NEW, 0, 99, DESCRIPTION_ROOT_ID}) {
      for (int32 kind : {0, int32(DA_REAL), int32(DA_LONG), int32(DESCKIND_GROUP)}) {
        ids.push_back(Id(id, kind));
        for (int32 inner : {1, 2, 3, 7}) ids.push_back(Id2(id, kind, inner));
      }
      ParameterId deep = Id2(id, 0, 2, DA_REAL);
      deep.PushLevel(ParameterIdLevel(5));
      ids.push_back(deep);
    }
    ids.emplace_back();
    return ids;
  }

  static std::string Levels(const ParameterId& id)
  {
    std::string text;
    for (int32 i = 0; i < id.GetCount(); ++i)
      text += "{" + std::to_string(id.GetLevel(i).id) + "," + std::to_string(id.GetLevel(i).dtype) + "}";
    return text;
  }

  // What the description answers for id, told by the elements' names (so that two trees can be
  // compared): the element's own settings or the copy in the output, and what FindParameter finds.
  static std::string Answer(Description& description, const ParameterId& id)
  {
    BaseContainer out;
    const BaseContainer* found = description.GetParameter(id, &out, nullptr);
    std::string answer = found == nullptr ? "none" : (found == &out ? "copy " : "own ");
    if (found != nullptr)
      answer += Text(found->GetString(ELEM_NAME)) + " kind " + std::to_string(found->GetId());
    ParameterId holder;
    if (description.FindParameter(id, nullptr, &holder)) answer += " at " + Levels(holder);
    return answer;
  }

  // The answers of description against those of the tree walk over a copy of its tree (a resource
  // nobody indexed, shared by a second description, is searched by walking).
  static void ExpectSameAsWalk(Description& description, const char* step)
  {
    ASSERT_NE(description.GetResource(), nullptr) << step;
    DescriptionResource unindexed;
    description.GetResource()->CopyTo(&unindexed);
    Description walk;
    ASSERT_TRUE(walk.SetResource(&unindexed, false));
    for (const ParameterId& id : Wanted()) {
      const std::string expected = Answer(walk, id);
      EXPECT_EQ(Answer(description, id), expected) << step << ": " << Levels(id);
    }
    EXPECT_EQ(unindexed.GetIndex(), nullptr) << step << ": the reference walked";
    EXPECT_NE(description.GetResource()->GetIndex(), nullptr) << step << ": the index answered";
  }

  DescriptionResource* shared = nullptr;
};

TEST_F(DescriptionIndexTest, LookupsAnswerAsTheTreeWalkBeforeAndAfterEachChange)
{
  Description description;
  ASSERT_TRUE(description.LoadById(INDEX_DESCRIPTION));
  ASSERT_EQ(description.GetResource(), shared);
  ExpectSameAsWalk(description, "loaded");
  // Spot checks of the walk's rules, so that the comparison cannot pass on two equal faults.
  EXPECT_EQ(Answer(description, Id(P_TWICE)), "own Twice in the group kind 15 at {12,15}");
  EXPECT_EQ(Answer(description, Id(P_TWICE, DA_REAL)), "own Twice at the root kind 19 at {12,19}");
  EXPECT_EQ(Answer(description, Id2(P_PREFIX, 0, 1)), "copy  kind -1") << "the prefix parameter ends it";
  EXPECT_EQ(Answer(description, Id2(P_SUB, 0, 2)), "own Sub two kind 15 at {30,5}{2,15}");
  EXPECT_EQ(Answer(description, Id2(P_PAIR, 0, 2)), "copy Pair . Second kind 19 at {20,1999001}{2,19}");

  // Replaced settings: a group that becomes a parameter ends searches below its id.
  BaseContainer real(DA_REAL);
  real.SetString(ELEM_NAME, String("Group made a real"));
  ASSERT_TRUE(description.SetParameter(Id(P_GROUP), real, ParameterId()));
  ASSERT_NE(description.GetResource(), shared);
  ExpectSameAsWalk(description, "settings replaced");

  // Inserted elements: under a group early in the walk, a second copy of a later id, and a new id.
  BaseContainer early(DA_REAL);
  early.SetString(ELEM_NAME, String("Early real"));
  ASSERT_TRUE(description.SetParameter(Id(P_NEW, DA_REAL), early, Id(P_SUB)));
  ExpectSameAsWalk(description, "inserted under the sub-container");
  ASSERT_TRUE(description.SetParameter(Id2(P_MULTI, DESCKIND_MULTIPLEDATA, 3, DA_LONG),
                                       BaseContainer(DA_LONG), Id(P_MULTI)));
  ExpectSameAsWalk(description, "inserted under the multiple-data element");

  // A kind changed through the pointer GetParameterI hands out.
  BaseContainer* settings = description.GetParameterI(Id(P_SUB), nullptr);
  ASSERT_NE(settings, nullptr);
  settings->SetId(KIND_PAIR);
  ExpectSameAsWalk(description, "kind changed in place");

  // Removals: the intersection with a tree that lacks some of the elements.
  DescriptionResource fewer;
  description.GetResource()->CopyTo(&fewer);
  delete fewer.GetRoot()->GetFirstChild()->GetNextElement(); // the first "Twice at the root"
  int32 unchanged = 1;
  ASSERT_TRUE(description.Intersect(&fewer, &unchanged));
  EXPECT_EQ(unchanged, 0);
  ExpectSameAsWalk(description, "intersected");

  // Scope changes: the scoped copy holds the pair only; inner ids still reach into its value.
  description.SetScope(Id(P_PAIR));
  ASSERT_TRUE(description.SetResource(shared, true));
  ExpectSameAsWalk(description, "scoped");
  EXPECT_EQ(Answer(description, Id2(P_PAIR, 0, 1)), "copy Pair . First kind 19 at {20,1999001}{1,19}");
  description.SetScope(Id(P_MULTI));
  ASSERT_TRUE(description.SetResource(shared, true));
  ExpectSameAsWalk(description, "scope changed");

  // Loaded again: the shared index, untouched by every change above.
  ASSERT_TRUE(description.LoadById(INDEX_DESCRIPTION));
  ExpectSameAsWalk(description, "loaded again");
}

TEST_F(DescriptionIndexTest, APrivateCopyIsIndexedOnFirstUseAndDroppedOnChange)
{
  Description description;
  ASSERT_TRUE(description.SetResource(shared, true));
  const DescriptionResource* copy = description.GetResource();
  ASSERT_NE(copy, shared);
  EXPECT_EQ(copy->GetIndex(), nullptr);
  EXPECT_NE(description.GetParameter(Id(P_A), nullptr, nullptr), nullptr);
  EXPECT_NE(copy->GetIndex(), nullptr);
  ASSERT_TRUE(description.SetParameter(Id(P_NEW), BaseContainer(DA_LONG), ParameterId()));
  EXPECT_EQ(copy->GetIndex(), nullptr);
  EXPECT_NE(description.GetParameter(Id(P_NEW), nullptr, nullptr), nullptr);
  ASSERT_NE(copy->GetIndex(), nullptr);
  EXPECT_EQ(copy->GetIndex()->FindEqual(Id(P_A, DA_LONG)), nullptr) << "data types tell ids apart";
}

} // namespace
