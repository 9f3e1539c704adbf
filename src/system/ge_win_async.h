// Asynchronous messages to the application thread. Threads other than the application thread never
// touch windows: they queue a message naming a window, an id and a payload, which the application
// thread delivers to the window-event hook as WINEVENT_ASYNCMESSAGE. A sender may wait for the
// handler's answer and give up waiting through a break test.
#pragma once

#include "foundation/ge_types.h"

class GeWinWindow;

enum : int32
{
  GE_ASYNC_QUEUED = 0,
  GE_ASYNC_DELIVERING = 1,
  GE_ASYNC_CANCELLED = 2,
  GE_ASYNC_DONE = 3,
};

struct GeAsyncMessageNode
{
  GeWinWindow* window = nullptr; // may be null
  int32 state = GE_ASYNC_QUEUED;
  GeAsyncMessageNode* next = nullptr;
  int32 id = 0;
  void* payload = nullptr;
  void* result = nullptr; // where the handler answers; null when nobody waits
};

// The break test of a waiting sender: true ends the waiting.
class GeAsyncBreak
{
public:
  virtual ~GeAsyncBreak() = default;
  virtual bool TestBreak() = 0;
};

// Sends a message; waits (in steps of 100 ms) while result is given, until the handler is done or
// the break test answers true. False when no node can be had, and on the application thread for an
// invalid window (from other threads the window is checked on delivery: one gone by then is not named).
bool GeAsyncMessage(GeWinWindow* window, int32 id, void* payload, void* result, GeAsyncBreak* breakTest);
// Delivers every queued message; on the application thread only.
void GeWinDeliverAsyncMessages();
