// The main loop: quit through the application state, the timer tick, asynchronous messages and the
// single-instance hand-over on the application thread.
#include "win_test_fixture.h"

#include "system/ge_win_async.h"

#include <atomic>
#include <thread>

namespace {

using WinMainLoopTest = WinLayerTest;

// GeProcessOneMessage answers true and sets the quitting state. Because SDL_QUIT is queued again,
// every later pump, including GePeekPaintMessages, also answers true.
TEST_F(WinMainLoopTest, AQuitIsSeenByEveryNestedPump)
{
  GePostQuit();
  EXPECT_TRUE(GeProcessOneMessage());
  EXPECT_EQ(GeGetAppState(), GE_APPSTATE_QUITTING);
  // The quit was posted again, so a pump that waits would wake; and every pump answers quitting.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
  EXPECT_TRUE(GeProcessOneMessage());
  EXPECT_TRUE(GePeekPaintMessages());
}

// The handler runs its own loop on WINEVENT_MOVE. The first nested call handles the size event and
// returns false, which counts one round. The second nested call meets the quit. The quit stays
// queued, so the outer call and the next one also return true.
TEST_F(WinMainLoopTest, AQuitInsideANestedLoopEndsTheOuterOneToo)
{
  GeWinWindow* window = Make();
  int32 nestedRounds = 0;
  answer = [&](GeWinWindow*, int32 code, void*) {
    if (code == WINEVENT_MOVE) {
      GePostQuit();
      while (!GeProcessOneMessage()) ++nestedRounds; // a modal loop inside the handler
    }
    return 1;
  };
  PushWindowEvent(window, SDL_WINDOWEVENT_MOVED);
  PushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED);
  EXPECT_TRUE(GeProcessOneMessage());
  EXPECT_EQ(nestedRounds, 1); // the size event came first, then the quit
  EXPECT_TRUE(GeProcessOneMessage());
}

// With animation on, an empty queue makes GeProcessOneMessage return false at once instead of
// blocking. The loop is switched off again so the setting does not stay on after the test.
TEST_F(WinMainLoopTest, WhileAnimatingTheLoopNeverWaits)
{
  GeAnimationLoopOn();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(GeProcessOneMessage()); // returns with nothing queued
  GeAnimationLoopOff();
}

// The timer tick reaches the hook with a null window. Calling GeTimerTick from inside the tick
// handler delivers no second tick. Once the state is quitting, a direct GeTimerTick delivers
// nothing, so ticks stays at 1.
TEST_F(WinMainLoopTest, TimerTicksAreNeverNested)
{
  int32 ticks = 0;
  answer = [&](GeWinWindow* window, int32 code, void*) {
    if (code == WINEVENT_TIMER) {
      EXPECT_EQ(window, nullptr);
      ++ticks;
      GeTimerTick(); // a nested pump meeting another tick
    }
    return 1;
  };
  GeWinPushUserEvent(GE_USEREVENT_TIMER);
  Pump();
  EXPECT_EQ(ticks, 1);
  GeSetAppState(GE_APPSTATE_QUITTING);
  GeTimerTick();
  EXPECT_EQ(ticks, 1);
}

// The loop blocks in GeProcessOneMessage and ends only when the first WINEVENT_TIMER has been
// recorded.
TEST_F(WinMainLoopTest, TheFortyMillisecondTimerDeliversTicks)
{
  ASSERT_TRUE(GeWinStartTimer());
  while (Of(WINEVENT_TIMER).empty()) GeProcessOneMessage(); // waits for the tick
  GeWinStopTimer();
  SUCCEED();
}

// GePeekPaintMessages turns the exposure into a paint and discards the key input. It returns false
// because no quit is pending. It leaves the hand-over queued rather than dropping it.
TEST_F(WinMainLoopTest, LongOperationPumpServesPaintsAndDropsInput)
{
  GeWinWindow* window = Make();
  events.clear();
  PushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = window->windowId;
  key.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&key);
  GeWinPostHandOver("\"/bin/halvane\" \"/x/kept.hlv\"");
  EXPECT_FALSE(GePeekPaintMessages());
  EXPECT_EQ(Of(WINEVENT_PAINT).size(), 1u);
  EXPECT_TRUE(Of(WINEVENT_INPUT).empty());
  EXPECT_TRUE(Of(WINEVENT_OPENFILE).empty());
  Pump(); // the hand-over was kept for the main loop
  ASSERT_EQ(Of(WINEVENT_OPENFILE).size(), 1u);
  EXPECT_EQ(Of(WINEVENT_OPENFILE)[0].name, "/x/kept.hlv");
}

// The hand-over text is split like a command line. The first argument, the program path, is
// skipped, and each remaining argument is opened in order with a null window. The trailing empty
// quoted argument opens nothing, so three arguments give two opens.
TEST_F(WinMainLoopTest, HandOverOpensEveryFileAfterTheProgramPath)
{
  GeWinPostHandOver("\"/usr/bin/halvane\" \"/home/u/my scene.hlv\" PLUGIN_MESSAGE_7 \"\"");
  Pump();
  const auto opened = Of(WINEVENT_OPENFILE);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].name, "/home/u/my scene.hlv");
  EXPECT_EQ(opened[0].window, nullptr);
  EXPECT_EQ(opened[1].name, "PLUGIN_MESSAGE_7");
}

// While a system dialog is open, even two pumps leave the hand-over pending. One pump after
// GeWinEndSystemDialog delivers it.
TEST_F(WinMainLoopTest, HandOverWaitsWhileASystemDialogIsOpen)
{
  int32 flag = 0;
  GeWinBeginSystemDialog(flag);
  GeWinPostHandOver("\"/usr/bin/halvane\" \"/x/late.hlv\"");
  Pump();
  Pump();
  EXPECT_TRUE(Of(WINEVENT_OPENFILE).empty());
  GeWinEndSystemDialog(flag);
  Pump();
  ASSERT_EQ(Of(WINEVENT_OPENFILE).size(), 1u);
  EXPECT_EQ(Of(WINEVENT_OPENFILE)[0].name, "/x/late.hlv");
}

TEST_F(WinMainLoopTest, SecondStartWithOnlyTheProgramPathOpensNothing)
{
  GeWinPostHandOver("\"/usr/bin/halvane\"");
  Pump();
  EXPECT_TRUE(Of(WINEVENT_OPENFILE).empty());
}

// Asynchronous messages.

struct AsyncSeen
{
  int32 id;
  GeWinWindow* window;
  // This is taken from GeIsAppThread at the moment of delivery, not at the moment of sending.
  bool onApplicationThread;
};

// The hook records each WINEVENT_ASYNCMESSAGE. When the node carries a result pointer, it writes
// id * 10 there, so id 5 answers 50. This lets a test tell which message was answered.
class WinAsyncTest : public WinLayerTest
{
protected:
  void SetUp() override
  {
    WinLayerTest::SetUp();
    seen.clear();
    answer = [this](GeWinWindow* window, int32 code, void* data) {
      if (code == WINEVENT_ASYNCMESSAGE) {
        auto* node = static_cast<GeAsyncMessageNode*>(data);
        seen.push_back({node->id, window, GeIsAppThread()});
        if (node->result) *static_cast<int32*>(node->result) = node->id * 10;
      }
      return 1;
    };
  }
  std::vector<AsyncSeen> seen;
};

// On the application thread, GeAsyncMessage calls the hook before returning, so result is already
// set. A null window is accepted too.
TEST_F(WinAsyncTest, OnTheApplicationThreadAMessageIsHandledAtOnce)
{
  GeWinWindow* window = Make();
  int32 result = 0;
  EXPECT_TRUE(GeAsyncMessage(window, 5, nullptr, &result, nullptr));
  EXPECT_EQ(result, 50);
  EXPECT_TRUE(GeAsyncMessage(nullptr, 6, nullptr, nullptr, nullptr));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].window, window);
}

// With no result pointer, the worker's five calls return true without waiting, since the worker is
// joined before any pump. Pump then delivers them in sending order.
TEST_F(WinAsyncTest, WorkerMessagesArriveInOrderOnTheApplicationThread)
{
  std::thread worker([] {
    for (int32 id = 1; id <= 5; ++id) EXPECT_TRUE(GeAsyncMessage(nullptr, id, nullptr, nullptr, nullptr));
  });
  worker.join();
  EXPECT_TRUE(seen.empty()); // nothing is delivered off the application thread
  Pump();
  ASSERT_EQ(seen.size(), 5u);
  for (int32 i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i].id, i + 1);
    EXPECT_TRUE(seen[i].onApplicationThread);
  }
}

// With a result pointer the worker waits for delivery. The main thread must keep pumping until
// done flips, or both threads would stall.
TEST_F(WinAsyncTest, AWaitingSenderGetsTheAnswer)
{
  std::atomic<bool> done{false};
  int32 result = 0;
  std::thread worker([&] {
    EXPECT_TRUE(GeAsyncMessage(nullptr, 4, nullptr, &result, nullptr));
    done = true;
  });
  while (!done) Pump();
  worker.join();
  EXPECT_EQ(result, 40);
}

// TestBreak always answers true, so the sender stops waiting but GeAsyncMessage still returns
// true. The node is left queued and is freed by the next pump without reaching the hook, so result
// stays 0.
TEST_F(WinAsyncTest, ASenderThatBreaksLeavesTheNodeToTheApplicationThread)
{
  struct Break final : GeAsyncBreak
  {
    bool TestBreak() override { return true; }
  } breaker;
  int32 result = 0;
  std::thread worker([&] { EXPECT_TRUE(GeAsyncMessage(nullptr, 9, nullptr, &result, &breaker)); });
  worker.join();
  Pump(); // the cancelled node is freed without delivery
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(result, 0);
}

// A message for a destroyed window is refused at once with false.
TEST_F(WinAsyncTest, AMessageForAGoneWindowIsRefused)
{
  GeWinWindow* window = Make();
  GeWinWindow::Destroy(window);
  EXPECT_FALSE(GeAsyncMessage(window, 1, nullptr, nullptr, nullptr));
}

} // namespace
