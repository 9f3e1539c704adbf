// The system layer's part of memory management: whole blocks from the system, the one lock that
// guards the allocator, and the hooks through which later subsystems free memory when the heap runs
// out and tell the user about it.
#pragma once

#include "foundation/ge_types.h"

// A zero-filled block of count bytes from the system, or null (count of 0 or less answers null). The
// count is 64-bit so that large blocks beyond 2 GB can be served; blocks of 2 MB and more are mappings
// of their own in huge pages where the system has them.
void* GeSysAlloc(int64 count);
// The same block with its bytes undefined, for callers that write every byte before they read one.
void* GeSysAllocUncleared(int64 count);
// Returns a block of GeSysAlloc; null is ignored. A freed big block is kept for the next big request
// of about its size, up to a budget.
void GeSysFree(void* block);
// Gives the kept big blocks back to the system; a refused request does it before it is retried.
void GeSysReleaseSpares();

// The allocator's lock, re-entrant for the thread that holds it. The first lock of the process also
// starts the allocator (MemInit).
void GeMemLock();
void GeMemUnlock();

// Number of system requests that failed twice (only grows).
int32 GeGetSysAllocFailures();

// Hooks with empty defaults: the world's texture flush (asked to free unused memory when a request
// fails) and the out-of-memory alert (shown when the second request fails too). Null restores the default.
using GeMemoryHook = void (*)();
void GeSetTextureFlushHook(GeMemoryHook hook);
void GeSetOutOfMemoryAlertHook(GeMemoryHook hook);

// For tests: replaces the system request (calloc) so that failures can be provoked or requests counted;
// null restores it. The replacement need not clear its blocks: GeSysAlloc does that for it.
using GeSysRequest = void* (*)(int64 count);
void GeSetSysRequestForTest(GeSysRequest request);
