// The application state: the one quit signal of the program. It goes 0 (running) -> 1 (quitting) ->
// 2 (the application thread has finished); every message pump re-posts a quit it sees and every
// worker thread's break test answers "stop" once the state is not 0.
#pragma once

#include "foundation/ge_types.h"

enum : int32
{
  GE_APPSTATE_RUNNING = 0,
  GE_APPSTATE_QUITTING = 1,
  GE_APPSTATE_FINISHED = 2,
};

int32 GeGetAppState();
void GeSetAppState(int32 state);
