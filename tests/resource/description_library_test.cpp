// The description function library as a plug-in uses it: looked up by id with the size it needs,
// called through its slots.
#include <gtest/gtest.h>

#include <new>

#include "description_fixture.h"
#include "plugin/library.h"
#include "resource/description_library.h"
#include "resource/ge_load_string.h"
#include "scene/base_list2d.h"
#include "shipped_resource_fixture.h"

using namespace description_test;

namespace {

// Id under which SetUp registers the built tree; the slot test loads it through loadById.
constexpr int32 TEST_DESCRIPTION = 900700;

// Each test starts the library and registers a description whose root holds group 1 (with
// "Inside", id 2, real) and then "After" (id 3, long). TearDown ends the library before the base
// fixture ends the sets.
class DescriptionLibraryTest : public DescriptionFixture
{
protected:
  void SetUp() override
  {
    DescriptionFixture::SetUp();
    // Starting must report 1 here. The first test expects a second start to report 1 as well,
    // without installing a second record.
    ASSERT_EQ(DescriptionLibraryStart(), 1);
    DescriptionResource* resource = AddDescription(TEST_DESCRIPTION, "Dlibrary");
    DescriptionElement* group =
      AddElement(resource->GetRoot(), Id(1, DESCKIND_GROUP), DESCKIND_GROUP, "Group");
    AddElement(group, Id(2, DA_REAL), DA_REAL, "Inside");
    AddElement(resource->GetRoot(), Id(3, DA_LONG), DA_LONG, "After");
  }
  void TearDown() override
  {
    DescriptionLibraryEnd();
    DescriptionFixture::TearDown();
  }

  // Asks for the record under the library's id together with the number of bytes the caller needs.
  // The test at 357 shows that the lookup returns null when more bytes are asked for than the
  // record has.
  static DescriptionLibrary* Find(std::size_t needed)
  {
    return reinterpret_cast<DescriptionLibrary*>(FindLibrary(DESCRIPTION_LIBRARY_ID, needed));
  }
};

TEST_F(DescriptionLibraryTest, RecordIsFoundBySizeAndItsEmptySlotIsNull)
{
  // Asks only for the bytes up to the slot firstElement, the way an older caller would. The same
  // record must come back for the full size.
  DescriptionLibrary* library = Find(LIBRARY_NEEDS(DescriptionLibrary, firstElement));
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->header.version, DESCRIPTION_LIBRARY_VERSION);
  EXPECT_EQ(library->header.size, int32(sizeof(DescriptionLibrary)));
  EXPECT_EQ(Find(sizeof(DescriptionLibrary)), library);
  EXPECT_EQ(Find(sizeof(DescriptionLibrary) + 1), nullptr) << "a newer caller's longer record is refused";
  EXPECT_EQ(library->unused, nullptr);
  EXPECT_EQ(library->zero1(), 0);
  EXPECT_EQ(library->zero2(), 0);
  EXPECT_EQ(DescriptionLibraryStart(), 1) << "started twice, installed once";

  // The start fails when the id is taken by another record.
  DescriptionLibraryEnd();
  LibraryHeader other;
  // A plain header of its own size now holds the id, so the start that follows must fail with 0
  // instead of replacing it.
  ASSERT_TRUE(InstallLibrary(DESCRIPTION_LIBRARY_ID, &other, 1, int32(sizeof other)));
  EXPECT_EQ(DescriptionLibraryStart(), 0);
  EXPECT_TRUE(RemoveLibrary(DESCRIPTION_LIBRARY_ID));
  EXPECT_EQ(DescriptionLibraryStart(), 1);
}

TEST_F(DescriptionLibraryTest, DescriptionsThroughTheSlots)
{
  DescriptionLibrary* l = Find(LIBRARY_NEEDS(DescriptionLibrary, elementData));
  ASSERT_NE(l, nullptr);
  // The description comes from the library and goes back through free at 428, which also sets the
  // caller's pointer to null.
  Description* d = l->create();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(l->loadById(d, TEST_DESCRIPTION));
  EXPECT_NE(l->getResource(d), nullptr);

  // A null node list is an empty one.
  BaseContainer out;
  const BaseContainer* inside = l->getParameter(d, Id(2), &out, nullptr);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(Text(inside->GetString(ELEM_NAME)), "Inside");
  EXPECT_NE(l->getParameterI(d, Id(3), nullptr), nullptr);
  BaseContainer added(DA_REAL);
  // Adds a real with id 4 under group 1, so the group then has two children, Inside and this one.
  // That is why nextElement of the first child is not null at 400.
  EXPECT_TRUE(l->setParameter(d, Id(4, DA_REAL), added, Id(1)));

  // The element walk: group, its children, the next top-level element.
  DescriptionElement* group = l->firstElement(d);
  ASSERT_NE(group, nullptr);
  const BaseContainer* settings = nullptr;
  ParameterId id;
  ASSERT_TRUE(l->elementData(d, group, &settings, &id));
  EXPECT_EQ(settings->GetId(), DESCKIND_GROUP);
  EXPECT_TRUE(id.IsEqual(Id(1)));
  DescriptionElement* child = l->firstChildElement(d, group);
  ASSERT_NE(child, nullptr);
  EXPECT_NE(l->nextElement(d, child), nullptr) << "the added element";
  // The element after the group is "After", and nothing follows it.
  EXPECT_EQ(l->nextElement(d, l->nextElement(d, group)), nullptr);

  DescriptionIterator* iterator = l->createIterator(d);
  int32 count = 0;
  while (l->getNext(d, iterator, &settings, &id, nullptr)) ++count;
  // Four elements in walk order: the group, Inside, the added real and After.
  EXPECT_EQ(count, 4);
  l->freeIterator(d, &iterator);
  EXPECT_EQ(iterator, nullptr);

  BaseContainer names;
  EXPECT_TRUE(l->getParameterNames(d, &names));
  // The second entry in the walk is Inside, so it resolves to id 2.
  EXPECT_TRUE(l->findParameterByEntryId(d, DESCENTRY_FIRST_ID + DESCENTRY_ID_STEP, &id));
  EXPECT_TRUE(id.IsEqual(Id(2)));
  EXPECT_TRUE(l->setScope(d, Id(3)));
  ASSERT_NE(l->getScope(d), nullptr);
  // Once a scope is set, the test expects getResource to return null while getScope returns one.
  EXPECT_EQ(l->getResource(d), nullptr);

  // Every slot answers a null description with 0, null or false.
  EXPECT_FALSE(l->loadById(nullptr, TEST_DESCRIPTION));
  EXPECT_EQ(l->getParameter(nullptr, Id(2), &out, nullptr), nullptr);
  EXPECT_EQ(l->createIterator(nullptr), nullptr);
  EXPECT_EQ(l->firstElement(nullptr), nullptr);
  EXPECT_FALSE(l->findParameter(nullptr, Id(2), nullptr, &id));
  EXPECT_EQ(l->getScope(nullptr), nullptr);
  auto* spare = new BaseList2D;
  l->freeObject(nullptr, spare); // kept: no description
  // The same object, handed over this time with a description. The test does not delete it
  // afterwards.
  l->freeObject(d, spare);
  l->free(&d);
  EXPECT_EQ(d, nullptr);
  l->free(nullptr);
}

TEST_F(DescriptionLibraryTest, ParameterIdsAndUserDataThroughTheSlots)
{
  DescriptionLibrary* l = Find(sizeof(DescriptionLibrary));
  ASSERT_NE(l, nullptr);
  // Raw bytes that parameterIdInit turns into an id. The destructor is therefore run by hand at
  // 453.
  alignas(ParameterId) unsigned char storage[sizeof(ParameterId)];
  auto* id = reinterpret_cast<ParameterId*>(storage);
  l->parameterIdInit(id);
  EXPECT_EQ(id->GetCount(), 0);
  EXPECT_TRUE(l->parameterIdPushLevel(id, ParameterIdLevel(5, DA_REAL)));
  EXPECT_TRUE(l->parameterIdPushLevel(id, ParameterIdLevel(6)));
  // Replaces the last level {6} with {7}, so the id reads {5,real}{7} and level 1 has id 7.
  EXPECT_TRUE(l->parameterIdSetLastLevel(id, ParameterIdLevel(7)));
  EXPECT_EQ(l->parameterIdGetLevel(id, 1)->id, 7);
  ParameterId copy, tail;
  EXPECT_EQ(l->parameterIdAssign(id, &copy), &copy);
  EXPECT_TRUE(l->parameterIdIsEqual(id, &copy));
  // The tail from level 1 on is just {7}.
  EXPECT_EQ(l->parameterIdSubId(&tail, id, 1), &tail);
  EXPECT_TRUE(tail.IsEqual(Id(7)));
  // Popping one of the two levels must leave a count of 1.
  EXPECT_EQ(l->parameterIdPopLevel(id), 1);
  l->parameterIdFree(id);
  EXPECT_EQ(id->GetCount(), 0);
  id->~ParameterId();

  BaseContainer userData, settings;
  ASSERT_TRUE(l->userDataDefaults(DA_REAL, String("Size"), &settings));
  EXPECT_EQ(settings.GetId(), DA_REAL);
  EXPECT_EQ(Text(settings.GetString(ELEM_SHORTNAME)), "Size");
  ParameterId first, second;
  ASSERT_TRUE(l->userDataAdd(&userData, &first, settings));
  ASSERT_TRUE(l->userDataAdd(&userData, &second, settings));
  // The second added parameter gets number 2 as its inner level, after the first one's 1.
  EXPECT_TRUE(second.IsEqual(Id2(PARAMETER_USERDATA, 5, 2, DA_REAL)));
  settings.SetString(ELEM_NAME, String("Width"));
  EXPECT_TRUE(l->userDataSet(&userData, first, settings));
  ASSERT_NE(l->userDataGet(&userData, first), nullptr);
  EXPECT_EQ(Text(l->userDataGet(&userData, first)->GetString(ELEM_NAME)), "Width");
  // Its first level is not PARAMETER_USERDATA, so no user parameter can match.
  EXPECT_EQ(l->userDataGet(&userData, Id2(701, 5, 1)), nullptr) << "not a user parameter's id";
  EXPECT_TRUE(l->userDataRemove(&userData, first));
  EXPECT_EQ(l->userDataGet(&userData, first), nullptr);

  BaseContainer copied;
  // After the removal the copy holds only the second parameter. Browsing therefore yields it once
  // and then reports false.
  EXPECT_TRUE(l->userDataCopy(&userData, &copied));
  UserDataBrowse* browse = l->userDataBrowseStart(&copied);
  ParameterId seen;
  const BaseContainer* stored = nullptr;
  ASSERT_TRUE(l->userDataBrowseNext(browse, &seen, &stored));
  EXPECT_TRUE(seen.IsEqual(second));
  EXPECT_FALSE(l->userDataBrowseNext(browse, &seen, &stored));
  l->userDataBrowseEnd(&browse);
  EXPECT_EQ(browse, nullptr);
}

// The start-up installs the library, and the group of user parameters has its title.
TEST_F(ShippedResourceTest, StartUpInstallsTheDescriptionLibrary)
{
  // The shipped fixture's start-up must have succeeded before the installed record is looked for.
  ASSERT_EQ(started_, 1);
  EXPECT_NE(FindLibrary(DESCRIPTION_LIBRARY_ID, sizeof(DescriptionLibrary)), nullptr);
  EXPECT_EQ(GeLoadString(IDS_USER_DATA).GetUtf8(), "User Data");
}

} // namespace
