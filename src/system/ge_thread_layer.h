// The process-wide part of the thread layer: the application thread, thread ids, the processor count,
// the priority mode and the sleep that keeps windows painting on the application thread.
#pragma once

#include "foundation/ge_types.h"

// Called on the application thread as its first step; the calling thread becomes the application thread.
void GeThreadsInit();
void GeThreadsEnd();

// The processors this process may run on, 1 to 16.
int32 GetCPUCount();
// The clamp of the processor count, shared with the test of it.
int32 GeClampCPUCount(int64 processors);

// When on, started threads get a priority from their hint.
void GeSetThreadPriorityMode(bool on);
bool GeGetThreadPriorityMode();

bool GeIsAppThread();
// A small serial number of the calling thread, never 0 or 1 (a worker's running word uses those).
int32 GeCurrentThreadId();

// On other threads: sleeps and answers 0. On the application thread: keeps dispatching paint messages
// every 10 ms until more than `milliseconds` have passed, and answers the time that passed.
int32 GeSleepWithPaint(int32 milliseconds);

// The system layer installs the paint dispatch here (every pending paint message of the application
// thread); null restores the default, which does nothing.
using GePaintDispatchHook = void (*)();
void GeSetPaintDispatchHook(GePaintDispatchHook hook);
