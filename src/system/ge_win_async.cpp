// The queue of asynchronous messages: appended at the tail by any thread, taken from the head by the
// application thread. Every access to the queue and to a node's state and result happens under the
// global lock; the hook runs outside it, so a handler may send further messages.
#include "system/ge_win_async.h"

#include "foundation/ge_debug_sink.h"
#include "system/ge_global_lock.h"
#include "system/ge_thread_layer.h"
#include "system/ge_win_sdl_events.h"
#include "system/ge_win_window.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

namespace {

GeAsyncMessageNode* g_head = nullptr;
GeAsyncMessageNode* g_tail = nullptr;
std::atomic<bool> g_wakePending{false};

} // namespace

bool GeAsyncMessage(GeWinWindow* window, int32 id, void* payload, void* result, GeAsyncBreak* breakTest)
{
  if (GeIsAppThread()) {
    if (window && !GeWinWindow::IsValid(window, false)) return false;
    GeAsyncMessageNode node;
    node.window = window;
    node.id = id;
    node.payload = payload;
    node.result = result;
    GeWinPostEvent(window, WINEVENT_ASYNCMESSAGE, &node);
    return true;
  }
  // The window records belong to the application thread: another thread cannot look at them safely,
  // so a window named from there is checked on delivery, and a window gone by then is not named.
  GeAsyncMessageNode* node = new (std::nothrow) GeAsyncMessageNode;
  if (!node) return false;
  {
    GeGlobalLocker lock;
    node->window = window;
    node->id = id;
    node->payload = payload;
    node->result = result;
    if (g_tail)
      g_tail->next = node;
    else
      g_head = node;
    g_tail = node;
  }
  // Wakes the application thread if it waits for a message; one wake-up serves every queued node.
  if (!g_wakePending.exchange(true)) GeWinPushUserEvent(GE_USEREVENT_ASYNC);
  if (!result) return true;
  for (;;) {
    GeSleepWithPaint(100);
    GeGlobalLocker lock;
    if (node->state == GE_ASYNC_DONE) {
      delete node;
      return true;
    }
    if (breakTest && breakTest->TestBreak()) {
      // The application thread frees the node when it next meets it.
      node->state = GE_ASYNC_CANCELLED;
      node->result = nullptr;
      return true;
    }
  }
}

void GeWinDeliverAsyncMessages()
{
  if (!GeWinIsReady()) {
    GeDebugSink("GeWinDeliverAsyncMessages: layer not ready", __LINE__, __FILE__);
    return;
  }
  if (!GeIsAppThread()) return;
  g_wakePending.store(false);
  for (;;) {
    GeAsyncMessageNode* node = nullptr;
    {
      GeGlobalLocker lock;
      if (!g_head) return;
      node = g_head;
      g_head = node->next;
      if (!g_head) g_tail = nullptr;
      node->next = nullptr;
      if (node->state == GE_ASYNC_CANCELLED) {
        delete node;
        continue;
      }
      node->state = GE_ASYNC_DELIVERING;
    }
    // The window may have gone since the message was sent: it is then delivered without one.
    GeWinWindow* window = node->window && GeWinWindow::IsValid(node->window, false) ? node->window : nullptr;
    node->window = window;
    GeWinPostEvent(window, WINEVENT_ASYNCMESSAGE, node);
    GeGlobalLocker lock;
    if (node->result && node->state != GE_ASYNC_CANCELLED)
      node->state = GE_ASYNC_DONE;
    else
      delete node;
  }
}
