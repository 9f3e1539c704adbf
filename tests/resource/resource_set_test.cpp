// Resource sets: lookups by id, name and position over lazily sorted indexes.
#include "resource/resource_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CResourceObject* MakeObject(const char* name, int32 id)
{
  // Builds a heap object, because AddObject takes a pointer.
  auto* object = new CResourceObject;
  object->SetName(String(name));
  object->SetId(id);
  return object;
}

TEST(ResourceSetTest, EmptySetFindsNothing)
{
  CResource set;
  EXPECT_EQ(set.FindById(0), nullptr);
  EXPECT_EQ(set.FindByName(String("A")), nullptr);
  EXPECT_EQ(set.GetByIndex(0), nullptr);
  EXPECT_EQ(set.GetFilteredCount(0), 0);
  EXPECT_EQ(set.GetSorted(0, 0, 0), nullptr);
  EXPECT_EQ(set.GetType(), 0);
  // Even an empty default set answers 1 to Reload and ExtEdit.
  EXPECT_EQ(set.Reload(), 1);
  EXPECT_EQ(set.ExtEdit(1, 0), 1);
}

TEST(ResourceSetTest, FindsByIdNameAndPosition)
{
  CResource set(int32(GeFourCC("rmnu")));
  const char* names[] = {"M_VIEW", "M_FILE", "M_EDIT", "M_TOOLS"};
  // The ids are out of order, so FindById must go through a sorted index while GetByIndex keeps
  // the order of adding.
  const int32 ids[] = {40, 10, 30, 20};
  for (int32 i = 0; i < 4; i++) ASSERT_TRUE(set.AddObject(MakeObject(names[i], ids[i])));
  EXPECT_EQ(set.GetType(), int32(GeFourCC("rmnu")));
  EXPECT_EQ(set.GetCount(), 4);
  for (int32 i = 0; i < 4; i++) {
    ASSERT_NE(set.FindById(ids[i]), nullptr);
    EXPECT_EQ(set.FindById(ids[i])->GetName(), String(names[i]));
    ASSERT_NE(set.FindByName(String(names[i])), nullptr);
    EXPECT_EQ(set.FindByName(String(names[i]))->GetId(), ids[i]);
    EXPECT_EQ(set.GetByIndex(i)->GetId(), ids[i]); // set order stays the order of adding
  }
  EXPECT_EQ(set.FindById(15), nullptr);
  EXPECT_EQ(set.FindByName(String("m_file")), nullptr); // names compare with case
  EXPECT_EQ(set.GetByIndex(-1), nullptr);
  EXPECT_EQ(set.GetByIndex(4), nullptr);
}

TEST(ResourceSetTest, AddingAfterLookupRebuildsTheIndexes)
{
  CResource set;
  // More than one growth step of slots.
  for (int32 i = 0; i < 450; i++) ASSERT_TRUE(set.AddObject(MakeObject("X", 1000 - i)));
  ASSERT_NE(set.FindById(600), nullptr);
  EXPECT_EQ(set.FindById(5), nullptr);
  ASSERT_TRUE(set.AddObject(MakeObject("NEW", 5)));
  ASSERT_NE(set.FindById(5), nullptr);
  EXPECT_EQ(set.FindByName(String("NEW"))->GetId(), 5);
  // Flush empties both the objects and the indexes.
  set.Flush();
  EXPECT_EQ(set.GetCount(), 0);
  EXPECT_EQ(set.FindById(5), nullptr);
}

TEST(ResourceSetTest, SetResourceObjReplacesDataAndMarksChanged)
{
  CResource set;
  CResourceObject* menu = MakeObject("M", 7);
  menu->GetData()->SetInt(3, 1);
  ASSERT_TRUE(set.AddObject(menu));
  BaseContainer tree;
  tree.SetString(4, String("title"));
  // An unknown id answers false and leaves every object unchanged.
  EXPECT_FALSE(set.SetResourceObj(8, tree));
  EXPECT_EQ(menu->GetState(), CRESOURCE_STATE_UNCHANGED);
  EXPECT_EQ(menu->GetData()->GetInt(3), 1);
  // The whole container is replaced: key 3 disappears, key 4 arrives and the state becomes
  // CRESOURCE_STATE_CHANGED.
  ASSERT_TRUE(set.SetResourceObj(7, tree));
  EXPECT_EQ(menu->GetState(), CRESOURCE_STATE_CHANGED);
  EXPECT_EQ(menu->GetData()->FindIndex(3), -1);
  EXPECT_EQ(menu->GetData()->GetString(4), String("title"));
}

TEST(ResourceSetTest, CloneCopiesEverythingButTheScriptValue)
{
  CResourceObject object;
  object.SetName(String("IDM_A"));
  object.SetId(3);
  object.SetGroup(10000);
  object.SetState(CRESOURCE_STATE_DELETE);
  object.GetData()->SetString(1, String("x"));
  int marker = 0;
  object.SetScriptValue(&marker, &marker);
  CResourceObject* copy = object.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), String("IDM_A"));
  EXPECT_EQ(copy->GetId(), 3);
  EXPECT_EQ(copy->GetGroup(), 10000);
  EXPECT_EQ(copy->GetState(), CRESOURCE_STATE_DELETE);
  EXPECT_TRUE(copy->GetData()->IsEqual(*object.GetData()));
  EXPECT_EQ(copy->GetScriptValue(), nullptr);
  // The clone is a separate object, deleted by the caller.
  delete copy;
}

} // namespace

namespace {

// The id order of the generic sort, through the virtual comparison.
class ReferenceIdOrder : public SortSearch
{
public:
  int32 Compare(const void* a, const void* b) override
  {
    // Sort elements are pointers to slots, so each side is dereferenced twice. The search key at
    // 869–870 uses the same layout.
    const int32 x = (**static_cast<CResourceObject** const*>(a))->GetId();
    const int32 y = (**static_cast<CResourceObject** const*>(b))->GetId();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

TEST(ResourceSetTest, ManyObjectsWithRepeatedIdsAreFoundAsTheGenericSortOrdersThem)
{
  // Duplicate ids make the (unstable) order of the sort visible in which object a lookup finds.
  constexpr int32 COUNT = 2500;
  CResource set;
  std::vector<CResourceObject*> slots;
  for (int32 i = 0; i < COUNT; i++) {
    auto* object = new CResourceObject;
    // Ids fall in 0..96, each repeated about 25 or 26 times. Which object FindById returns depends
    // on the sort, so the reference sort chooses the expected object.
    object->SetId((i * 7919) % 97);
    object->SetName(String::FromLong(i));
    ASSERT_TRUE(set.AddObject(object));
    slots.push_back(object);
  }
  std::vector<CResourceObject**> order;
  for (CResourceObject*& slot : slots) order.push_back(&slot);
  ReferenceIdOrder reference;
  reference.Sort(order.data(), COUNT, int32(sizeof(CResourceObject**)));
  // The ids -1 and 97 lie outside 0..96, so both sides must find nothing.
  for (int32 id = -1; id <= 97; id++) {
    CResourceObject key;
    key.SetId(id);
    CResourceObject* keySlot = &key;
    CResourceObject** keyPointer = &keySlot;
    const void* hit = reference.Search(&keyPointer, order.data(), COUNT, int32(sizeof(CResourceObject**)));
    CResourceObject* expected = hit ? **static_cast<CResourceObject** const*>(hit) : nullptr;
    EXPECT_EQ(set.FindById(id), expected) << "id " << id;
  }
  EXPECT_EQ(set.GetCount(), COUNT);
  // The last position still holds the last object added, after many growth steps.
  EXPECT_EQ(set.GetByIndex(COUNT - 1), slots.back()) << "the slots grew past many steps in order";
}

} // namespace

namespace {

// Unique ids sort by their bytes, a byte that every id shares taking no pass: sets whose ids differ in
// one, two, three or all four bytes, negative ones included, each found by id and missed between.
TEST(ResourceSetTest, UniqueIdsDifferingInAnyOfTheirBytesAreAllFound)
{
  struct Case
  {
    const char* what;
    int32 count;
    int32 (*id)(int32 i);
  };
  // Multipliers 37 and 7919 share no factor with 251 and 3000, so every id in a case is distinct.
  // The odd 2654435761 keeps them distinct modulo 2^32 as well.
  const Case cases[] = {
    {"the low byte only", 251, [](int32 i) { return (i * 37) % 251; }},
    {"the third byte only", 251, [](int32 i) { return ((i * 37) % 251) << 16; }},
    {"two low bytes", 3000, [](int32 i) { return (i * 7919) % 3000; }},
    {"three bytes, below zero", 3000, [](int32 i) { return -1 - ((i * 7919) % 3000) * 4099; }},
    {"every byte, both signs", 3000, [](int32 i) { return int32(uint32((i * 7919) % 3000) * 2654435761u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32 count = c.count;
    CResource set;
    std::vector<CResourceObject*> objects;
    for (int32 i = 0; i < count; i++) {
      objects.push_back(MakeObject("x", c.id(i)));
      ASSERT_TRUE(set.AddObject(objects.back()));
    }
    // Each id must find exactly its own object, not just any object.
    for (CResourceObject* object : objects) ASSERT_EQ(set.FindById(object->GetId()), object);
    int32 absent = 0;
    // Probes id+1 as a miss, skipping neighbours that exist, with at most 20 misses per case. In
    // the low-byte case only 251 is free.
    for (int32 i = 0; i < count; i++) {
      const int32 near = c.id(i) + 1;
      bool taken = false;
      for (CResourceObject* object : objects) taken = taken || object->GetId() == near;
      if (taken) continue;
      EXPECT_EQ(set.FindById(near), nullptr) << near;
      if (++absent == 20) break;
    }
  }
}

} // namespace
