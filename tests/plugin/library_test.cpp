// Function libraries by id: the size check per slot, the single installation of an id, the client
// cache that never outlives its library, and the defaults of missing libraries.
#include <gtest/gtest.h>

#include "foundation/base_container.h"
#include "hlv_library.h"
#include "plugin/library.h"
#include "plugin/plugin_api_table.h"

namespace {

struct TwoSlots
{
  LibraryHeader header;
  int32 (*first)();
  int32 (*second)();
};

int32 Seven() { return 7; }

constexpr int32 TEST_LIBRARY = 1090001;

TEST(FunctionLibrary, ARecordOfSixteenBytesAnswersSlotZeroOnly)
{
  ASSERT_TRUE(BuildPluginApiTable());
  static TwoSlots record{{}, Seven, Seven};
  ASSERT_TRUE(InstallLibrary(TEST_LIBRARY, &record.header, 1000, 16));
  static TwoSlots other{};
  EXPECT_FALSE(InstallLibrary(TEST_LIBRARY, &other.header, 1000, sizeof(other))) << "the id is taken";

  LibraryHeader* cache = nullptr;
  EXPECT_EQ(CheckLibrary(TEST_LIBRARY, LibrarySlotNeeds(0), &cache), &record.header);
  EXPECT_EQ(cache, &record.header);
  EXPECT_EQ(CheckLibrary(TEST_LIBRARY, LibrarySlotNeeds(1), &cache), nullptr);
  EXPECT_EQ(FindLibrary(TEST_LIBRARY, LIBRARY_NEEDS(TwoSlots, first)), &record.header);
  EXPECT_EQ(FindLibrary(TEST_LIBRARY, LIBRARY_NEEDS(TwoSlots, second)), nullptr);

  // Once the library is gone the cache is not used, even though it still holds the record.
  ASSERT_TRUE(RemoveLibrary(TEST_LIBRARY));
  EXPECT_EQ(CheckLibrary(TEST_LIBRARY, LibrarySlotNeeds(0), &cache), nullptr);
  EXPECT_EQ(cache, nullptr);
}

TEST(FunctionLibrary, MissingLibrariesGiveTheirDefaults)
{
  EXPECT_EQ(PaintLibraryQuery(3), -1);
  const BaseContainer empty = ContainerLibraryQuery(3);
  EXPECT_EQ(empty.GetId(), -1);
  EXPECT_EQ(empty.GetCount(), 0);
}

} // namespace
