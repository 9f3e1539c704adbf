// The event queue. Changes are announced by posting events; the main loop delivers them later, all at
// once, to every registered receiver (registry type 1) and then to the editor. Identical events
// collapse, a burst of events of one group collapses to the strongest of the group, and the redraw
// requests between two deliveries collapse into one DOCUMENT_CHANGED message with combined flags.
// Posting is safe from any thread; delivery happens on the application thread.
#pragma once

#include "foundation/ge_types.h"

constexpr int32 GE_EVENT_QUEUE_SIZE = 400;
constexpr int32 EVMSG_DOCUMENTCHANGED = 604; // the one redraw message; its object carries the flags

struct EventMessage
{
  int32 id;
  void* object;
  int32 parameter;
};

// What a registry entry of type 1 registers: an object whose event method receives the deliveries.
class GeEventReceiver
{
public:
  virtual ~GeEventReceiver() = default;
  virtual void Event(int32 id, int32 serial, void* object, int32 parameter) = 0;
};

// Off at program load. Switching on from off first drops everything pending.
void GeEventEnable(bool on);
bool GeEventIsEnabled();
void GeEventAddMessage(int32 id, void* object, int32 parameter);
// Bits 1, 2 and 8 of the flags accumulate over the requests of one delivery; bits 4 and 16 stay only
// while every request carried them; other bits keep the value of the first request.
void GeEventAddRedraw(int32 flags);
void GeEventDispatch();
int32 GeEventNextSerial();
// The serial taken by the most recent post: the editor and managers tell by it which change they saw.
int32 GeEventGetLastPostedSerial();
void GeEventClear();

// The two calls into the GUI: its deferred deletions, run first by every dispatch, and the editor's
// event method, which receives the deliveries after the receivers. Both are empty until the GUI installs
// them (null removes a hook).
using GeEventDeferredDeletions = void (*)();
using GeEventEditorMethod = void (*)(int32 id, int32 serial, void* object, int32 parameter);
void GeEventSetDeferredDeletions(GeEventDeferredDeletions hook);
void GeEventSetEditorMethod(GeEventEditorMethod hook);

// The flags of a delivered redraw message, as carried in its object value.
inline int32 GeEventRedrawFlags(void* object) { return int32(reinterpret_cast<std::intptr_t>(object)); }
