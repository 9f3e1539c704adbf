// The debug-message hook: drops what it is given unless a test observes it.
#include "foundation/ge_debug_sink.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<GeDebugObserver> g_observer{nullptr};
}

void GeDebugSink(const char* text, int32 line, const char* file)
{
  // The pointer is loaded once, so a test removing its observer meanwhile cannot turn this into a
  // null call.
  if (GeDebugObserver observer = g_observer.load(std::memory_order_acquire))
    observer(text ? text : "", line, file);
}

void GeDebugSink(int32 value, int32 line, const char* file)
{
  if (GeDebugObserver observer = g_observer.load(std::memory_order_acquire)) {
    // 16 bytes hold any int32 in decimal; the longest, -2147483648, needs 12 with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    observer(text, line, file);
  }
}

void GeSetDebugObserver(GeDebugObserver observer) { g_observer.store(observer, std::memory_order_release); }
