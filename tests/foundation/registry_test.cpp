/*
 * Checks the process-wide registry that maps an id and a type to a data pointer. The tests cover
 * refusal of duplicates per type, untyped lookups and registrations that skip description entries,
 * id 0 not being found, walks in registration order through a cursor, entries deleted by their
 * holders, and fresh ids. Entries persist across tests, so each test uses ids and types of its
 * own.
 */
#include "foundation/ge_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/ge_debug_sink.h"

namespace {

// The registry is process-wide; every test uses ids of its own.
int g_a, g_b, g_c;

std::string g_lastReport;
// Keeps the last report text so a test can check what a refused registration reported; a null text
// is stored as empty.
void Observe(const char* text, int32, const char*) { g_lastReport = text != nullptr ? text : ""; }

// A second entry for id 5 under the same type is refused and reported through the observer, which
// is removed again before other tests run. The same id is accepted under another type.
TEST(Registry, DuplicatesAreRefusedPerType)
{
  GeSetDebugObserver(Observe);
  EXPECT_TRUE(RegistryAdd(5, REGISTRYTYPE_OBJECT, &g_a));
  EXPECT_FALSE(RegistryAdd(5, REGISTRYTYPE_OBJECT, &g_b));
  EXPECT_EQ(g_lastReport, "5 -> Ist schon registriert");
  GeSetDebugObserver(nullptr);
  EXPECT_EQ(RegistryFind(5, REGISTRYTYPE_OBJECT)->GetData(), &g_a);
  EXPECT_TRUE(RegistryAdd(5, REGISTRYTYPE_TRACK, &g_b));
  EXPECT_EQ(RegistryFind(5, REGISTRYTYPE_TRACK)->GetData(), &g_b);
  // Untyped registration refuses an id that any type holds.
  EXPECT_FALSE(RegistryAdd(5, REGISTRYTYPE_ANY, &g_c));
}

TEST(Registry, UntypedLookupSkipsDescriptionResources)
{
  ASSERT_TRUE(RegistryAdd(7007, REGISTRYTYPE_DESCRIPTION, &g_a));
  EXPECT_EQ(RegistryFind(7007, REGISTRYTYPE_ANY), nullptr);
  EXPECT_NE(RegistryFind(7007, REGISTRYTYPE_DESCRIPTION), nullptr);
  // A description id does not block an untyped registration either.
  EXPECT_TRUE(RegistryAdd(7007, REGISTRYTYPE_ANY, &g_b));
  EXPECT_EQ(RegistryFind(7007, REGISTRYTYPE_ANY)->GetData(), &g_b);
}

// Id 0 can be added twice, yet neither a typed nor an untyped lookup finds it.
TEST(Registry, IdZeroIsNeverFound)
{
  EXPECT_TRUE(RegistryAdd(0, 901, &g_a));
  EXPECT_TRUE(RegistryAdd(0, 901, &g_b));
  EXPECT_EQ(RegistryFind(0, 901), nullptr);
  EXPECT_EQ(RegistryFind(0, REGISTRYTYPE_ANY), nullptr);
}

// Before type 902 has entries, GetFirst answers null without touching the cursor; seeding the
// cursor with an unrelated address shows this.
TEST(Registry, WalkInRegistrationOrder)
{
  const int32 type = 902;
  RegistryEntry* cursor = reinterpret_cast<RegistryEntry*>(&g_c);
  EXPECT_EQ(RegistryGetFirst(type, &cursor), nullptr);
  EXPECT_EQ(cursor, reinterpret_cast<RegistryEntry*>(&g_c)) << "a type never used leaves the cursor";
  EXPECT_EQ(RegistryGetLast(type), nullptr);

  // Entries come back in the order added, 30, 10, 20, not sorted by id. The cursor is null after
  // the last entry, and GetNext then stays null.
  for (int32 id : {30, 10, 20}) ASSERT_TRUE(RegistryAdd(id, type, nullptr));
  std::string order;
  for (RegistryEntry* e = RegistryGetFirst(type, &cursor); e != nullptr; e = RegistryGetNext(&cursor))
    order += std::to_string(e->GetId()) + " ";
  EXPECT_EQ(order, "30 10 20 ");
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(RegistryGetNext(&cursor), nullptr);
  EXPECT_EQ(RegistryGetLast(type)->GetId(), 20);

  // A second removal of the same id fails. RegistryAdvance moves the cursor on as GetNext does,
  // here from 30 to 20.
  EXPECT_TRUE(RegistryRemove(10, type));
  EXPECT_FALSE(RegistryRemove(10, type));
  EXPECT_EQ(RegistryGetFirst(type, &cursor)->GetId(), 30);
  EXPECT_EQ(RegistryAdvance(&cursor)->GetId(), 20);
}

// With one id under two types, the untyped lookup returns the entry of the type registered last.
TEST(Registry, UntypedLookupVisitsNewestGroupFirst)
{
  ASSERT_TRUE(RegistryAdd(4242, 903, &g_a));
  ASSERT_TRUE(RegistryAdd(4242, 904, &g_b));
  EXPECT_EQ(RegistryFind(4242, REGISTRYTYPE_ANY)->GetData(), &g_b);
}

TEST(Registry, EntriesDeletedByTheirHolderAreGone)
{
  // Holders delete entries themselves (unregistering a class, freeing the description set).
  ASSERT_TRUE(RegistryAdd(6060, 905, &g_a));
  ASSERT_FALSE(RegistryAdd(6060, REGISTRYTYPE_ANY, &g_b));
  // Deleting the found entry removes it from both lookups, which frees the id for an untyped
  // registration.
  delete RegistryFind(6060, 905);
  EXPECT_EQ(RegistryFind(6060, 905), nullptr);
  EXPECT_EQ(RegistryFind(6060, REGISTRYTYPE_ANY), nullptr);
  EXPECT_TRUE(RegistryAdd(6060, REGISTRYTYPE_ANY, &g_b));
  // FindInGroup matches only the group given. The untyped entry is not found under type 905 until
  // one is added there, and id 0 is not found.
  EXPECT_EQ(RegistryFindInGroup(6060, REGISTRYTYPE_ANY)->GetData(), &g_b);
  EXPECT_EQ(RegistryFindInGroup(6060, 905), nullptr);
  ASSERT_TRUE(RegistryAdd(6060, 905, &g_c));
  EXPECT_EQ(RegistryFindInGroup(6060, 905)->GetData(), &g_c);
  EXPECT_EQ(RegistryFindInGroup(0, REGISTRYTYPE_ANY), nullptr);
}

// Fresh ids start at REGISTRY_FIRST_FRESH_ID or later and grow by one per call; a null out-pointer
// is refused.
TEST(Registry, FreshIdsCountUp)
{
  int32 first = 0, second = 0;
  ASSERT_TRUE(RegistryNewId(&first));
  ASSERT_TRUE(RegistryNewId(&second));
  EXPECT_GE(first, REGISTRY_FIRST_FRESH_ID);
  EXPECT_EQ(second, first + 1);
  EXPECT_FALSE(RegistryNewId(nullptr));
}

} // namespace
