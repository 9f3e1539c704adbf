// The process-wide queue: a fixed array of 400 entries, a redraw mark and its flags, guarded by a spin
// word. Dispatch copies the whole state into a local frame and releases the lock before any receiver
// runs, so events posted during delivery wait for the next dispatch and no path allocates.
#include "foundation/ge_event_queue.h"

#include <atomic>

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_registry.h"
#include "system/ge_spin_lock.h"

namespace {

// Ids 0 to 1999 form 40 groups of 50; of one group only the entries with the highest sub-id pending
// are delivered.
constexpr int32 GROUPED_IDS = 2000;
constexpr int32 GROUP_SIZE = 50;
constexpr int32 GROUP_COUNT = GROUPED_IDS / GROUP_SIZE;

// When redraws merge, bits 1, 2 and 8 are kept if any request had them, bits 4 and 16 only if
// every request had them.
constexpr int32 REDRAW_ACCUMULATED = 1 | 2 | 8;
constexpr int32 REDRAW_REQUIRED_BY_ALL = 4 | 16;

struct QueueState
{
  EventMessage entries[GE_EVENT_QUEUE_SIZE];
  int32 count = 0;
  bool redrawPending = false;
  int32 redrawFlags = 0;
};

QueueState g_queue;
std::atomic<bool> g_enabled{false};
std::atomic<int32> g_serial{1};
std::atomic<int32> g_lastPosted{0};
std::atomic<GeEventDeferredDeletions> g_deferredDeletions{nullptr};
std::atomic<GeEventEditorMethod> g_editorMethod{nullptr};

// The spin word behind QueueLock; g_queue is read or changed only while it is held.
int32 g_lockWord = 0;

class QueueLock : public SpinLocker
{
public:
  QueueLock() : SpinLocker(&g_lockWord) {}
};

void ClearLocked()
{
  g_queue.count = 0;
  g_queue.redrawPending = false;
  g_queue.redrawFlags = 0;
}

} // namespace

int32 GeEventNextSerial() { return g_serial.fetch_add(1); }

int32 GeEventGetLastPostedSerial() { return g_lastPosted.load(); }

bool GeEventIsEnabled() { return g_enabled.load(); }

void GeEventEnable(bool on)
{
  // Enabling after a disabled period first drops what was queued before, then turns posting on.
  if (on && !g_enabled.load()) GeEventClear();
  g_enabled.store(on);
}

void GeEventClear()
{
  QueueLock lock;
  ClearLocked();
}

void GeEventSetDeferredDeletions(GeEventDeferredDeletions hook) { g_deferredDeletions.store(hook); }

void GeEventSetEditorMethod(GeEventEditorMethod hook) { g_editorMethod.store(hook); }

void GeEventAddMessage(int32 id, void* object, int32 parameter)
{
  if (!g_enabled.load()) return;
  // The serial advances even when the message turns out to be a duplicate or the queue is full.
  g_lastPosted.store(GeEventNextSerial());
  bool full = false;
  {
    QueueLock lock;
    for (int32 i = 0; i < g_queue.count; ++i) {
      const EventMessage& e = g_queue.entries[i];
      // An identical pending message (same id, object and parameter) is dropped, so posting twice
      // between dispatches delivers once.
      if (e.id == id && e.object == object && e.parameter == parameter) return;
    }
    if (g_queue.count < GE_EVENT_QUEUE_SIZE)
      g_queue.entries[g_queue.count++] = EventMessage{id, object, parameter};
    else
      full = true;
  }
  if (full) GeDebugSink("Ups, Event-Liste ist voll", __LINE__, __FILE__);
}

void GeEventAddRedraw(int32 flags)
{
  if (!g_enabled.load()) return;
  g_lastPosted.store(GeEventNextSerial());
  QueueLock lock;
  if (!g_queue.redrawPending) {
    g_queue.redrawPending = true;
    g_queue.redrawFlags = flags;
  } else {
    // Example: pending 4 | 1 and new 2 give (2 | 5) & ~20 = 3, so bit 4 is lost because the new
    // request lacks it.
    g_queue.redrawFlags =
      ((flags & REDRAW_ACCUMULATED) | g_queue.redrawFlags) & ~(~flags & REDRAW_REQUIRED_BY_ALL);
  }
}

void GeEventDispatch()
{
  if (!g_enabled.load()) return;
  // Deferred deletions run first, before the lock is taken and before any receiver sees an event.
  if (GeEventDeferredDeletions hook = g_deferredDeletions.load()) hook();

  QueueState taken;
  {
    QueueLock lock;
    if (g_queue.count == 0 && !g_queue.redrawPending) return;
    taken.count = g_queue.count;
    for (int32 i = 0; i < g_queue.count; ++i) taken.entries[i] = g_queue.entries[i];
    taken.redrawPending = g_queue.redrawPending;
    taken.redrawFlags = g_queue.redrawFlags;
    ClearLocked();
  }

  // Example: ids 105 and 112 (group 2) pending together deliver only 112, while 103 and 203 fall
  // in different groups and both arrive.
  int32 highest[GROUP_COUNT];
  for (int32& h : highest) h = -1;
  for (int32 i = 0; i < taken.count; ++i) {
    const int32 id = taken.entries[i].id;
    if (id >= 0 && id < GROUPED_IDS && id % GROUP_SIZE > highest[id / GROUP_SIZE])
      highest[id / GROUP_SIZE] = id % GROUP_SIZE;
  }
  auto delivered = [&](const EventMessage& e) {
    // Ids outside 0-1999 always pass; in a group, every entry with the highest sub-id passes
    // whatever its object or parameter.
    return e.id < 0 || e.id >= GROUPED_IDS || e.id % GROUP_SIZE == highest[e.id / GROUP_SIZE];
  };

  // One serial marks every event of this dispatch.
  const int32 serial = GeEventNextSerial();
  // The redraw flags travel to receivers as the object pointer.
  void* redrawObject = reinterpret_cast<void*>(std::intptr_t(taken.redrawFlags));

  // Each RegistryGetFirst restarts the walk, so one cursor serves every loop.
  RegistryEntry* cursor = nullptr;
  // Events go out in posting order, each to all receivers before the next.
  for (int32 i = 0; i < taken.count; ++i) {
    const EventMessage& e = taken.entries[i];
    if (!delivered(e)) continue;
    for (RegistryEntry* r = RegistryGetFirst(REGISTRYTYPE_EVENT_RECEIVER, &cursor); r != nullptr;
         r = RegistryGetNext(&cursor))
      if (auto* receiver = static_cast<GeEventReceiver*>(r->GetData()))
        receiver->Event(e.id, serial, e.object, e.parameter);
  }
  // The merged redraw follows all messages as one EVMSG_DOCUMENTCHANGED.
  if (taken.redrawPending) {
    for (RegistryEntry* r = RegistryGetFirst(REGISTRYTYPE_EVENT_RECEIVER, &cursor); r != nullptr;
         r = RegistryGetNext(&cursor))
      if (auto* receiver = static_cast<GeEventReceiver*>(r->GetData()))
        receiver->Event(EVMSG_DOCUMENTCHANGED, serial, redrawObject, 0);
  }

  // The editor hook sees the same events and redraw, after every registered receiver.
  if (GeEventEditorMethod editor = g_editorMethod.load()) {
    for (int32 i = 0; i < taken.count; ++i) {
      const EventMessage& e = taken.entries[i];
      if (delivered(e)) editor(e.id, serial, e.object, e.parameter);
    }
    if (taken.redrawPending) editor(EVMSG_DOCUMENTCHANGED, serial, redrawObject, 0);
  }
}
