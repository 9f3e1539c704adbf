// The developer trace: off in normal use, on for a whole run when a file "hlv_debug.txt" exists in the
// working folder when the allocator starts. While it is on, GeConsolePrint writes lines to standard
// error (there is no console window on Linux), the allocator guards every block, and the end of the
// run lists the blocks still allocated.
#pragma once

#include "foundation/ge_types.h"

// The debug switch test: looks for "hlv_debug.txt" on the first call (printing "HLV Trace Start..."
// when found) and answers the flag ever after.
bool GeDebugTraceOn();

void GeConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reports an internal error ("ALERT: %s, Line %d") and stops in the debugger when one is attached.
void GeConsoleAlert(int32 line, const char* file);

// Run by MemShutdown: the leak report and, when blocks were left, the hold that keeps the trace on
// screen until the user quits again (never when there is no display, when CI is set, or in tests).
void GeDebugEndOfRun();

// The message pump of the hold: serves one round of messages and answers false once a quit is seen.
// The default is none, which means no hold.
using GeDebugHoldPump = bool (*)();
void GeSetDebugHoldPump(GeDebugHoldPump pump);

// For tests: decides the switch without looking for the file (the next guarded allocation follows it),
// and turns the hold off for this process.
void GeForceDebugTraceForTest(bool on);
