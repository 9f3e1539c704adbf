/*
 * Exercises the process-wide event queue: GeEventAddMessage and GeEventAddRedraw post entries, and
 * GeEventDispatch hands the merged result to registered event receivers and to the optional editor
 * method. The queue, editor method and deferred-deletion hook are global, so the fixture registers
 * a fresh Recorder and resets them around every test.
 */
#include "foundation/ge_event_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_registry.h"

namespace {

// One recorded delivery; serial comes last here, unlike in the Event signature.
struct Delivery
{
  int32 id;
  void* object;
  int32 parameter;
  int32 serial;
};

class Recorder : public GeEventReceiver
{
public:
  void Event(int32 id, int32 serial, void* object, int32 parameter) override
  {
    got.push_back({id, object, parameter, serial});
  }
  std::vector<Delivery> got;
};

std::vector<Delivery> g_editor;
void EditorMethod(int32 id, int32 serial, void* object, int32 parameter)
{
  g_editor.push_back({id, object, parameter, serial});
}

// Each test registers one receiver under an id of its own and starts from an empty, enabled queue.
class EventQueue : public testing::Test
{
protected:
  void SetUp() override
  {
    // A fresh id per test keeps the registrations of earlier tests from clashing.
    static int32 nextId = 910000;
    id_ = nextId++;
    ASSERT_TRUE(RegistryAdd(id_, REGISTRYTYPE_EVENT_RECEIVER, &recorder));
    // Disabling and then enabling drops anything still pending, so each test starts empty and
    // enabled.
    GeEventEnable(false);
    GeEventEnable(true);
    g_editor.clear();
  }
  void TearDown() override
  {
    RegistryRemove(id_, REGISTRYTYPE_EVENT_RECEIVER);
    // The editor method and the deferred-deletion hook are global and are reset for the tests that
    // follow.
    GeEventSetEditorMethod(nullptr);
    GeEventSetDeferredDeletions(nullptr);
    GeEventClear();
  }

  std::vector<int32> DeliveredIds()
  {
    std::vector<int32> ids;
    for (const Delivery& d : recorder.got) ids.push_back(d.id);
    return ids;
  }

  Recorder recorder;
  int32 id_ = 0;
};

int g_objA, g_objB;

TEST_F(EventQueue, MergeRules)
{
  struct Post
  {
    int32 id;
    void* object;
    int32 parameter;
  };
  struct Case
  {
    const char* name;
    std::vector<Post> posts;
    std::vector<int32> delivered;
  };
  // Entries with equal id, object and parameter collapse; within a group of ids in 0..1999 only
  // the highest id is kept, though entries of that id with other objects remain, while 249 and 250
  // fall into different groups.
  const Case cases[] = {
    {"identical events collapse", {{300, &g_objA, 1}, {300, &g_objA, 1}}, {300}},
    {"another parameter is another event", {{300, &g_objA, 1}, {300, &g_objA, 2}}, {300, 300}},
    {"another object is another event", {{300, &g_objA, 1}, {300, &g_objB, 1}}, {300, 300}},
    {"the strongest of a group wins", {{201, nullptr, 0}, {205, nullptr, 0}}, {205}},
    {"a group member alone is delivered", {{201, nullptr, 0}}, {201}},
    {"equal strongest members all go", {{205, &g_objA, 0}, {201, nullptr, 0}, {205, &g_objB, 0}}, {205, 205}},
    {"groups are independent", {{249, nullptr, 0}, {250, nullptr, 0}}, {249, 250}},
    {"ids outside 0..1999 are never grouped",
     {{2001, nullptr, 0}, {2049, nullptr, 0}, {-3, nullptr, 0}},
     {2001, 2049, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.got.clear();
    for (const Post& p : c.posts) GeEventAddMessage(p.id, p.object, p.parameter);
    GeEventDispatch();
    EXPECT_EQ(DeliveredIds(), c.delivered);
  }
}

TEST_F(EventQueue, FullQueueDropsTheRest)
{
  static std::string report;
  GeSetDebugObserver([](const char* text, int32, const char*) { report = text; });
  // One post more than the queue holds: the last is dropped and reported through the debug
  // observer, and the rest arrive in order.
  for (int32 i = 0; i < GE_EVENT_QUEUE_SIZE + 1; ++i) GeEventAddMessage(5000 + i, nullptr, 0);
  GeSetDebugObserver(nullptr);
  EXPECT_EQ(report, "Ups, Event-Liste ist voll");
  GeEventDispatch();
  ASSERT_EQ(recorder.got.size(), size_t(GE_EVENT_QUEUE_SIZE));
  EXPECT_EQ(recorder.got.back().id, 5000 + GE_EVENT_QUEUE_SIZE - 1);
}

TEST_F(EventQueue, RedrawFlagsCombine)
{
  struct Case
  {
    std::vector<int32> requests;
    int32 flags;
  };
  // Redraw requests merge into one document-changed event whose flags depend on order: 1 then 8
  // gives 9 and 0x40 then 2 gives 0x42, but 2 then 0x40 gives 2 and 20 then 2 gives 2.
  const Case cases[] = {
    {{20, 2}, 2}, {{1, 8}, 9}, {{20, 20}, 20}, {{4, 1}, 1}, {{0x40, 2}, 0x42}, {{2, 0x40}, 2}, {{7}, 7},
  };
  for (const Case& c : cases) {
    recorder.got.clear();
    for (int32 f : c.requests) GeEventAddRedraw(f);
    GeEventDispatch();
    ASSERT_EQ(recorder.got.size(), 1u);
    EXPECT_EQ(recorder.got[0].id, EVMSG_DOCUMENTCHANGED);
    EXPECT_EQ(GeEventRedrawFlags(recorder.got[0].object), c.flags) << c.requests[0];
    EXPECT_EQ(recorder.got[0].parameter, 0);
  }
}

TEST_F(EventQueue, DispatchOrderSerialsAndEditor)
{
  GeEventSetEditorMethod(EditorMethod);
  GeEventAddRedraw(2);
  GeEventAddMessage(300, &g_objA, 7);
  // The message is delivered before the redraw although it was posted after it, both share one
  // serial above the last posted one, and the editor method sees them in the same order.
  const int32 lastPosted = GeEventGetLastPostedSerial();
  GeEventDispatch();
  ASSERT_EQ(recorder.got.size(), 2u);
  EXPECT_EQ(recorder.got[0].id, 300) << "entries before the redraw";
  EXPECT_EQ(recorder.got[0].object, &g_objA);
  EXPECT_EQ(recorder.got[0].parameter, 7);
  EXPECT_EQ(recorder.got[1].id, EVMSG_DOCUMENTCHANGED);
  EXPECT_GT(recorder.got[0].serial, lastPosted);
  EXPECT_EQ(recorder.got[0].serial, recorder.got[1].serial);
  ASSERT_EQ(g_editor.size(), 2u);
  EXPECT_EQ(g_editor[0].id, 300);
  EXPECT_EQ(g_editor[1].id, EVMSG_DOCUMENTCHANGED);
}

TEST_F(EventQueue, NothingPendingCallsNobody)
{
  static int deletions = 0;
  // Deferred deletions run even with nothing queued, while neither receivers nor the editor are
  // called.
  GeEventSetDeferredDeletions([] { ++deletions; });
  GeEventSetEditorMethod(EditorMethod);
  GeEventDispatch();
  EXPECT_TRUE(recorder.got.empty());
  EXPECT_TRUE(g_editor.empty());
  EXPECT_EQ(deletions, 1) << "deferred deletions run on every dispatch";
}

TEST_F(EventQueue, EnablingDropsPendingAndDisabledQueueIgnoresPosts)
{
  GeEventAddMessage(300, nullptr, 0);
  GeEventAddRedraw(1);
  // Disabling discards the two pending entries, the post while disabled is ignored, and enabling
  // again brings none of them back.
  GeEventEnable(false);
  GeEventAddMessage(301, nullptr, 0);
  GeEventDispatch();
  EXPECT_TRUE(recorder.got.empty());
  GeEventEnable(true);
  GeEventDispatch();
  EXPECT_TRUE(recorder.got.empty());
}

TEST_F(EventQueue, EventsPostedDuringDeliveryWaitForTheNextDispatch)
{
  class Reposter : public GeEventReceiver
  {
  public:
    void Event(int32 id, int32, void*, int32) override
    {
      if (id == 300) GeEventAddMessage(301, nullptr, 0);
    }
  } reposter;
  // Registered under an id apart from the fixture's, so both receivers get 300; the 301 it posts
  // during delivery waits for the next dispatch.
  ASSERT_TRUE(RegistryAdd(id_ + 500000, REGISTRYTYPE_EVENT_RECEIVER, &reposter));
  GeEventAddMessage(300, nullptr, 0);
  GeEventDispatch();
  EXPECT_EQ(DeliveredIds(), std::vector<int32>{300});
  GeEventDispatch();
  EXPECT_EQ(DeliveredIds(), (std::vector<int32>{300, 301}));
  RegistryRemove(id_ + 500000, REGISTRYTYPE_EVENT_RECEIVER);
}

TEST_F(EventQueue, PostingFromManyThreads)
{
  std::vector<std::thread> threads;
  // Four threads post 50 distinct ids each, twice: the duplicates collapse into 200 messages plus
  // one redraw, ids 3000..3349 lie outside the grouped range, and flags 1 and 8 from even and odd
  // threads combine to 9.
  for (int32 t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int32 i = 0; i < 50; ++i) {
        GeEventAddMessage(3000 + t * 100 + i, nullptr, 0);
        GeEventAddMessage(3000 + t * 100 + i, nullptr, 0); // collapses with the first
        GeEventAddRedraw(1 << (t % 2 == 0 ? 0 : 3));
      }
    });
  for (std::thread& thread : threads) thread.join();
  GeEventDispatch();
  ASSERT_EQ(recorder.got.size(), 201u);
  EXPECT_EQ(recorder.got.back().id, EVMSG_DOCUMENTCHANGED);
  EXPECT_EQ(GeEventRedrawFlags(recorder.got.back().object), 9);
}

TEST(EventSerial, CountsUp)
{
  const int32 a = GeEventNextSerial();
  EXPECT_EQ(GeEventNextSerial(), a + 1);
}

} // namespace
