/*
 * Exercises WorkerThread: asynchronous and caller-side starts, ending, waiting, restarting,
 * breaking out when the app quits, and lowering priority on a hint. The test subclasses record
 * what their Main saw in atomics, because Main runs on another thread while the test reads those
 * fields. Each subclass's destructor calls End, so a thread still running is stopped before its
 * members are destroyed. TearDown resets the app state to running before ending the layer, because
 * one test sets it to quitting.
 */
#include "system/ge_thread.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "system/ge_app_state.h"
#include "system/ge_thread_layer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Works until it is asked to break; records what its break test said last.
class LoopThread : public WorkerThread
{
public:
  ~LoopThread() override { End(); }
  int32 Main() override
  {
    entered = true;
    self_seen = GetCurrent() == this;
    int32 answer;
    while ((answer = TestBreak()) == 0) GeSleepWithPaint(1);
    last_break = answer;
    return 42;
  }
  std::atomic<bool> entered{false};
  std::atomic<bool> self_seen{false};
  std::atomic<int32> last_break{-1};
};

class CountThread : public WorkerThread
{
public:
  ~CountThread() override { End(); }
  int32 Main() override
  {
    ++runs;
    // True only when Start ran Main on the starting thread itself.
    on_caller = GeCurrentThreadId() == GetStarter();
    running_inside = IsRunning();
    return 7;
  }
  std::atomic<int32> runs{0};
  std::atomic<bool> on_caller{false};
  std::atomic<bool> running_inside{false};
};

class WorkerThreadTest : public testing::Test
{
protected:
  void SetUp() override { GeThreadsInit(); }
  void TearDown() override
  {
    GeSetAppState(GE_APPSTATE_RUNNING);
    GeThreadsEnd();
  }
};

TEST_F(WorkerThreadTest, EndStopsARunningThreadAndAnswersItsResult)
{
  LoopThread thread;
  ASSERT_TRUE(thread.Start(true, 5));
  // The user value passed to Start can be read as soon as Start returns.
  EXPECT_EQ(thread.GetUserValue(), 5);
  while (!thread.entered) GeSleepWithPaint(1);
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_EQ(thread.End(), 42);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.last_break, WorkerThread::BREAK_REQUESTED);
  EXPECT_TRUE(thread.self_seen);
  // The test's own thread is not a worker, so GetCurrent answers null here.
  EXPECT_EQ(WorkerThread::GetCurrent(), nullptr);
  // A stopped thread with its break flag set: the break test says so.
  EXPECT_EQ(thread.TestBreak(), WorkerThread::BREAK_REQUESTED);
}

TEST_F(WorkerThreadTest, QuittingBreaksEveryWorkerWithoutEnd)
{
  LoopThread a, b;
  ASSERT_TRUE(a.Start(true));
  ASSERT_TRUE(b.Start(true));
  while (!a.entered || !b.entered) GeSleepWithPaint(1);
  // Only the quitting state breaks these loops, and Wait, not End, collects their results.
  GeSetAppState(GE_APPSTATE_QUITTING);
  EXPECT_EQ(a.Wait(), 42);
  EXPECT_EQ(b.Wait(), 42);
  EXPECT_EQ(a.last_break, WorkerThread::BREAK_QUITTING);
  EXPECT_EQ(b.last_break, WorkerThread::BREAK_QUITTING);
  EXPECT_EQ(a.TestBreak(), WorkerThread::BREAK_QUITTING);
}

TEST_F(WorkerThreadTest, WaitWakesWhenTheThreadEnds)
{
  // Each thread ends 20 ms into the first 100 ms step of Wait. Sleeping the steps out would take at
  // least 500 ms for the five; waking at the end takes about 100.
  class Short : public WorkerThread
  {
  public:
    ~Short() override { End(); }
    int32 Main() override
    {
      GeSleepWithPaint(20);
      return 7;
    }
  };
  const auto start = Clock::now();
  for (int32 i = 0; i < 5; ++i) {
    Short thread;
    ASSERT_TRUE(thread.Start(true));
    EXPECT_EQ(thread.Wait(), 7);
  }
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(450));
}

TEST_F(WorkerThreadTest, EndOnAThreadThatNeverStartedAnswersTheOldResult)
{
  CountThread thread;
  EXPECT_EQ(thread.TestBreak(), WorkerThread::BREAK_NOT_RUNNING);
  // Before any run has finished, End answers 0.
  EXPECT_EQ(thread.End(), 0);
  ASSERT_TRUE(thread.Start(true));
  EXPECT_EQ(thread.Wait(), 7);
  // Once the thread has finished, End keeps answering its last result, 7, on every call.
  EXPECT_EQ(thread.End(), 7);
  EXPECT_EQ(thread.End(), 7);
}

TEST_F(WorkerThreadTest, SynchronousStartRunsMainOnTheCaller)
{
  CountThread thread;
  // A synchronous start answers false even though Main ran.
  EXPECT_FALSE(thread.Start(false, 3));
  EXPECT_EQ(thread.runs, 1);
  EXPECT_TRUE(thread.on_caller);
  EXPECT_TRUE(thread.running_inside);
  EXPECT_FALSE(thread.IsRunning());
  // The result of a synchronous run is not stored, so GetResult stays 0 although Main returned 7.
  EXPECT_EQ(thread.GetResult(), 0);
  EXPECT_EQ(thread.TestBreak(), WorkerThread::BREAK_REQUESTED);
}

TEST_F(WorkerThreadTest, StartingARunningThreadEndsItFirst)
{
  LoopThread thread;
  ASSERT_TRUE(thread.Start(true));
  while (!thread.entered) GeSleepWithPaint(1);
  ASSERT_TRUE(thread.Start(true));
  // The first run was ended before the second began.
  EXPECT_EQ(thread.TestBreak(), WorkerThread::BREAK_NONE);
  // The second run is still looping, and End answers its 42.
  EXPECT_EQ(thread.End(), 42);
}

TEST_F(WorkerThreadTest, RestartsManyTimes)
{
  CountThread thread;
  for (int32 i = 0; i < 50; ++i) {
    ASSERT_TRUE(thread.Start(true, i));
    // Only odd runs are waited on, so each even run may still be live when the next Start comes;
    // all 50 runs are still counted.
    if (i % 2) thread.Wait();
  }
  thread.Wait();
  EXPECT_EQ(thread.runs, 50);
}

TEST_F(WorkerThreadTest, EndFromItsOwnMainDoesNotHang)
{
  class SelfEnding : public WorkerThread
  {
  public:
    ~SelfEnding() override { End(); }
    int32 Main() override
    {
      // End called from inside Main returns instead of waiting on its own thread, and leaves the
      // break flag set, so Main returns BREAK_REQUESTED.
      End();
      return TestBreak();
    }
  } thread;
  ASSERT_TRUE(thread.Start(true));
  EXPECT_EQ(thread.Wait(), WorkerThread::BREAK_REQUESTED);
}

TEST_F(WorkerThreadTest, PriorityModeLowersAThreadWithANegativeHint)
{
  class Background : public WorkerThread
  {
  public:
    ~Background() override { End(); }
    int32 GetPriorityHint() override { return -1; }
    // Main answers the nice value of its own thread, so Wait carries that value back to the test.
    int32 Main() override { return getpriority(PRIO_PROCESS, gettid()); }
  };
  const int32 normal = getpriority(PRIO_PROCESS, 0);
  Background thread;
  ASSERT_TRUE(thread.Start(true));
  // Without priority mode the hint is ignored, and the thread keeps the process's nice value.
  EXPECT_EQ(thread.Wait(), normal);
  GeSetThreadPriorityMode(true);
  ASSERT_TRUE(thread.Start(true));
  // With the mode on, a negative hint raises the nice value by 5, capped at 19: from 0 the test
  // expects 5, and from 17 it expects 19.
  EXPECT_EQ(thread.Wait(), normal + 5 > 19 ? 19 : normal + 5);
  GeSetThreadPriorityMode(false);
}

} // namespace
