/*
 * Checks the thread layer's basics: processor counts clamped to 1..16, the app thread and
 * per-thread ids, a sleep that runs the paint hook only on the app thread, and a recursive global
 * lock. Each fixture test starts the layer in SetUp. TearDown removes the paint hook before ending
 * the layer, so no later test calls CountPaint.
 */
#include "system/ge_thread_layer.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "system/ge_global_lock.h"

namespace {

// Atomic so that a call from the worker thread in the paint test would still be counted without a
// data race.
std::atomic<int32> g_paints{0};
void CountPaint() { ++g_paints; }

class ThreadLayerTest : public testing::Test
{
protected:
  void SetUp() override { GeThreadsInit(); }
  void TearDown() override
  {
    GeSetPaintDispatchHook(nullptr);
    GeThreadsEnd();
  }
};

TEST_F(ThreadLayerTest, ProcessorCountIsClamped)
{
  const struct
  {
    int64 processors;
    int32 count;
  } cases[] = {{0, 1}, {1, 1}, {8, 8}, {16, 16}, {32, 16}, {1024, 16}, {-3, 1}};
  for (const auto& c : cases) EXPECT_EQ(GeClampCPUCount(c.processors), c.count) << c.processors;
  EXPECT_GE(GetCPUCount(), 1);
  EXPECT_LE(GetCPUCount(), 16);
}

TEST_F(ThreadLayerTest, AppThreadAndThreadIds)
{
  EXPECT_TRUE(GeIsAppThread());
  const int32 here = GeCurrentThreadId();
  EXPECT_GT(here, 1);
  EXPECT_EQ(GeCurrentThreadId(), here);
  int32 there = 0;
  bool app_there = true;
  std::thread([&] {
    there = GeCurrentThreadId();
    app_there = GeIsAppThread();
  }).join();
  EXPECT_GT(there, 1);
  EXPECT_NE(there, here);
  EXPECT_FALSE(app_there);
  // Ending the layer drops the app thread, so even the thread that started it is no longer the app
  // thread.
  GeThreadsEnd();
  EXPECT_FALSE(GeIsAppThread());
}

TEST_F(ThreadLayerTest, SleepWithPaintDispatchesOnlyOnTheAppThread)
{
  GeSetPaintDispatchHook(&CountPaint);
  const int32 passed = GeSleepWithPaint(30);
  EXPECT_GT(passed, 30);
  EXPECT_GE(g_paints.load(), 4); // two per 10 ms round
  g_paints = 0;
  EXPECT_GE(GeSleepWithPaint(0), 1); // one round even for 0 ms
  EXPECT_EQ(g_paints.load(), 2);
  g_paints = 0;
  int32 answer = -1;
  // Off the app thread the sleep answers 0 and calls no paint hook.
  std::thread([&] { answer = GeSleepWithPaint(5); }).join();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(g_paints.load(), 0);
}

TEST(GlobalLockTest, IsRecursiveAndExcludesOtherThreads)
{
  int64 counter = 0;
  GeEnterGlobalLock();
  GeEnterGlobalLock();
  std::thread other([&] {
    for (int32 i = 0; i < 10000; ++i) {
      GeGlobalLocker lock;
      ++counter;
    }
  });
  counter = -5; // the other thread cannot start counting while we hold the lock twice
  GeLeaveGlobalLock();
  // One leave of two still holds the lock, so the other thread has not counted yet.
  EXPECT_EQ(counter, -5);
  GeLeaveGlobalLock();
  for (int32 i = 0; i < 10000; ++i) {
    GeGlobalLocker lock;
    ++counter;
  }
  other.join();
  // Each loop adds 10000 on top of -5, so 19995 shows that no increment was lost to the other
  // thread.
  EXPECT_EQ(counter, 20000 - 5);
}

} // namespace
