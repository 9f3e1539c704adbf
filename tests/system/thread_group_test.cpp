/*
 * Tests ThreadGroup with Gate workers, which run until the test opens them (result 1) or a break
 * is asked (result 2). A group refuses Add and Init until it is initialised with an owner whose
 * TestBreak the test sets. WaitForAny answers a finished thread, and WaitForAll answers how many
 * threads finished. An owner break ends every thread and empties the group. GeThreadsInit and
 * GeThreadsEnd bracket each test.
 */
#include "system/ge_thread_group.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

#include "system/ge_thread.h"
#include "system/ge_thread_layer.h"

namespace {

// A break object whose answer the test sets.
class Owner : public WorkerThread
{
public:
  int32 TestBreak() override { return stop.load(); }
  std::atomic<int32> stop{0};
};

// Runs until released or asked to break.
class Gate : public WorkerThread
{
public:
  // Ends the thread before a Gate is destroyed, so a running Gate is stopped first.
  ~Gate() override { End(); }
  // The result tells the two endings apart: 1 when opened, 2 when broken off.
  int32 Main() override
  {
    while (!open && !TestBreak()) GeSleepWithPaint(1);
    return open ? 1 : 2;
  }
  std::atomic<bool> open{false};
};

class ThreadGroupTest : public testing::Test
{
protected:
  void SetUp() override { GeThreadsInit(); }
  void TearDown() override { GeThreadsEnd(); }
  Owner owner;
};

TEST_F(ThreadGroupTest, InitAndAddRefuse)
{
  ThreadGroup group;
  Gate thread;
  // Before Init, with no owner, Add is refused and WaitForAny answers nullptr.
  EXPECT_FALSE(group.Add(&thread)); // no owner
  EXPECT_FALSE(group.Init(nullptr));
  EXPECT_EQ(group.WaitForAny(), nullptr);
  ASSERT_TRUE(group.Init(&owner));
  EXPECT_EQ(group.WaitForAny(), nullptr); // no thread
  // Seventeen gates: the first 16 are accepted and the 17th is refused, so the count stays at 16.
  Gate threads[17];
  for (int32 i = 0; i < 16; ++i) EXPECT_TRUE(group.Add(&threads[i])) << i;
  EXPECT_FALSE(group.Add(&threads[16]));
  EXPECT_EQ(group.GetCount(), 16);
}

TEST_F(ThreadGroupTest, WaitForAnyAnswersTheFirstFinishedThreadInGroupOrder)
{
  ThreadGroup group;
  ASSERT_TRUE(group.Init(&owner));
  Gate threads[3];
  for (Gate& t : threads) {
    ASSERT_TRUE(t.Start(true));
    group.Add(&t);
  }
  threads[2].open = true;
  const auto start = std::chrono::steady_clock::now();
  // Only threads[2] can finish, so it is answered while 0 and 1 are still running.
  EXPECT_EQ(group.WaitForAny(), &threads[2]);
  threads[1].open = true;
  threads[1].Wait();
  EXPECT_EQ(group.WaitForAny(), &threads[1]);
  // Both answers must come well within a second.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  threads[0].open = true;
  EXPECT_EQ(group.WaitForAll(), 3);
  for (Gate& t : threads) EXPECT_EQ(t.GetResult(), 1);
}

TEST_F(ThreadGroupTest, OwnerBreakEndsAllAndEmptiesTheGroup)
{
  for (const bool any : {true, false}) {
    owner.stop = 0;
    ThreadGroup group;
    ASSERT_TRUE(group.Init(&owner));
    Gate threads[4];
    for (Gate& t : threads) {
      ASSERT_TRUE(t.Start(true));
      group.Add(&t);
    }
    // Every Gate is still waiting. Once the owner's break is set, both wait calls must end all
    // four with result 2 and leave the group empty.
    owner.stop = 1;
    if (any)
      EXPECT_EQ(group.WaitForAny(), nullptr);
    else
      EXPECT_EQ(group.WaitForAll(), 0);
    EXPECT_EQ(group.GetCount(), 0);
    for (Gate& t : threads) {
      EXPECT_FALSE(t.IsRunning());
      EXPECT_EQ(t.GetResult(), 2);
    }
  }
}

// The Gates outlive the group, and destroying the group ends them with result 2.
TEST_F(ThreadGroupTest, DestroyingTheGroupEndsItsThreadsButKeepsThem)
{
  Gate threads[2];
  {
    ThreadGroup group;
    ASSERT_TRUE(group.Init(&owner));
    for (Gate& t : threads) {
      ASSERT_TRUE(t.Start(true));
      group.Add(&t);
    }
  }
  for (Gate& t : threads) {
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.GetResult(), 2);
  }
}

} // namespace
