// The program's debug-message hook. Internal consistency reports (a value asked for with the wrong
// type, a full event queue, a duplicate registration, a failed validity test) are passed here, and the
// hook drops them. Tests may install an observer to see what was reported.
#pragma once

#include "foundation/ge_types.h"

void GeDebugSink(const char* text, int32 line = 0, const char* file = nullptr);
void GeDebugSink(int32 value, int32 line = 0, const char* file = nullptr);

// An observer sees every report; null removes it. It is for tests only: the program never installs one.
using GeDebugObserver = void (*)(const char* text, int32 line, const char* file);
void GeSetDebugObserver(GeDebugObserver observer);
