// System blocks: refusals, zero-filling, and the retry with texture flush and out-of-memory alert.
#include "system/ge_sys_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int g_requests = 0, g_failFirst = 0, g_flushes = 0, g_alerts = 0;

void* FailingRequest(int64 count)
{
  return ++g_requests <= g_failFirst ? nullptr : std::calloc(1, std::size_t(count));
}

class SysMemoryTest : public testing::Test
{
protected:
  void SetUp() override
  {
    g_requests = g_failFirst = g_flushes = g_alerts = 0;
    GeSetTextureFlushHook([] { ++g_flushes; });
    GeSetOutOfMemoryAlertHook([] { ++g_alerts; });
  }
  void TearDown() override
  {
    GeSetSysRequestForTest(nullptr);
    GeSetTextureFlushHook(nullptr);
    GeSetOutOfMemoryAlertHook(nullptr);
  }
};

TEST_F(SysMemoryTest, RefusesEmptyCountsAndZeroFills)
{
  GeSetSysRequestForTest(FailingRequest);
  EXPECT_EQ(GeSysAlloc(0), nullptr);
  EXPECT_EQ(GeSysAlloc(-5), nullptr);
  EXPECT_EQ(g_requests, 0);
  GeSysFree(nullptr);
  auto* block = static_cast<unsigned char*>(GeSysAlloc(4096));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0) << i;
  GeSysFree(block);
}

TEST_F(SysMemoryTest, RetriesAfterFlushAndAlertsOnlyWhenTheSecondRequestFails)
{
  const struct
  {
    int failFirst, requests, flushes, alerts, failures;
    bool served;
  } rows[] = {
    {0, 1, 0, 0, 0, true},
    {1, 2, 1, 0, 0, true},  // no alert, failure count unchanged
    {2, 3, 1, 1, 1, true},  // the third request may still succeed
    {3, 3, 1, 1, 1, false}, // exhausted: null after three attempts
  };
  GeSetSysRequestForTest(FailingRequest);
  for (const auto& row : rows) {
    g_requests = g_flushes = g_alerts = 0;
    g_failFirst = row.failFirst;
    const int32 failuresBefore = GeGetSysAllocFailures();
    void* block = GeSysAlloc(64);
    EXPECT_EQ(block != nullptr, row.served) << row.failFirst;
    EXPECT_EQ(g_requests, row.requests) << row.failFirst;
    EXPECT_EQ(g_flushes, row.flushes) << row.failFirst;
    EXPECT_EQ(g_alerts, row.alerts) << row.failFirst;
    EXPECT_EQ(GeGetSysAllocFailures() - failuresBefore, row.failures) << row.failFirst;
    GeSysFree(block);
  }
}

TEST(SysMemoryBlocks, BigBlocksAreClearWholeAlsoBeyondWhatTheMappingListHolds)
{
  // More big blocks than the list of mappings takes: the rest come from the heap, and each kind frees
  // its own way.
  constexpr int64 size = (int64(2) << 20) + 1;
  std::vector<uchar*> blocks;
  for (int i = 0; i < 1100; ++i) {
    auto* block = static_cast<uchar*>(GeSysAlloc(size));
    ASSERT_NE(block, nullptr) << i;
    ASSERT_EQ(block[0] | block[size / 2] | block[size - 1], 0) << i;
    block[0] = block[size / 2] = block[size - 1] = 0xFF;
    blocks.push_back(block);
  }
  for (uchar* block : blocks) GeSysFree(block);
  for (int round = 0; round < 3; ++round) {
    auto* block = static_cast<uchar*>(GeSysAlloc(size));
    ASSERT_NE(block, nullptr);
    int64 dirty = 0;
    for (int64 i = 0; i < size; ++i) dirty += block[i] != 0;
    EXPECT_EQ(dirty, 0) << round;
    std::memset(block, 0xFF, std::size_t(size));
    GeSysFree(block);
  }
}

TEST(SysMemoryBlocks, FreedBigBlocksServeTheNextRequestOfAboutTheirSize)
{
  constexpr int64 size = int64(3) << 20;
  auto allClear = [](const uchar* block, int64 count) {
    int64 dirty = 0;
    for (int64 i = 0; i < count; ++i) dirty += block[i] != 0;
    return dirty == 0;
  };
  GeSysReleaseSpares();
  auto* first = static_cast<uchar*>(GeSysAlloc(size));
  ASSERT_NE(first, nullptr);
  std::memset(first, 0xAB, std::size_t(size));
  GeSysFree(first);

  // The kept block comes back as it was left when it need not be clear, and cleared when it must be.
  auto* uncleared = static_cast<uchar*>(GeSysAllocUncleared(size - 4096));
  ASSERT_EQ(uncleared, first);
  EXPECT_EQ(uncleared[0], 0xAB);
  GeSysFree(uncleared);
  auto* cleared = static_cast<uchar*>(GeSysAlloc(size));
  ASSERT_EQ(cleared, first);
  EXPECT_TRUE(allClear(cleared, size));
  std::memset(cleared, 0xAB, std::size_t(size));
  GeSysFree(cleared);

  // Too small a spare, or one that would waste most of itself, is passed over.
  auto* bigger = static_cast<uchar*>(GeSysAlloc(size * 4));
  ASSERT_NE(bigger, nullptr);
  EXPECT_NE(bigger, first);
  EXPECT_TRUE(allClear(bigger, size * 4));
  GeSysFree(bigger);
  auto* smaller = static_cast<uchar*>(GeSysAllocUncleared(int64(2) << 20));
  EXPECT_NE(smaller, bigger);
  GeSysFree(smaller);

  // Given back, the spares serve nothing more: a fresh block is clear.
  GeSysReleaseSpares();
  auto* fresh = static_cast<uchar*>(GeSysAllocUncleared(size));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(allClear(fresh, size));
  GeSysFree(fresh);
  GeSysReleaseSpares();
}

TEST(SysMemoryLock, IsReentrant)
{
  GeMemLock();
  GeMemLock();
  GeMemUnlock();
  GeMemUnlock();
}

} // namespace
