// The signal of the thread layer that a worker thread has ended: waits on a thread, or on any of a
// group's threads, wake when it comes instead of sleeping out their 100 ms step. Internal to the
// thread layer.
#pragma once

#include "foundation/ge_types.h"

// Take the mark before testing whether a thread still runs, then wait with it: an end that comes in
// between is not missed.
uint64 GeThreadEndMark();
// Waits until a thread has ended after the mark, or up to `milliseconds`.
void GeWaitThreadEnd(uint64 mark, int32 milliseconds);
