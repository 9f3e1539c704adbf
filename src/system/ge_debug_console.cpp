// The debug trace over standard error. Writes are one write() call per line, so lines of different
// threads do not interleave inside a line; they are not otherwise serialised.
#include "system/ge_debug_console.h"

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/ge_memory.h"
#include "system/ge_app_state.h"

namespace {

constexpr const char* DEBUG_SWITCH_FILE = "hlv_debug.txt";

// g_checked is stored with release only after g_debug, so a thread that acquires 1 also sees the
// decided flag.
std::atomic<int> g_checked{0}; // 0 not yet, 1 decided
std::atomic<bool> g_debug{false};
std::atomic<bool> g_holdDisabled{false};
std::atomic<GeDebugHoldPump> g_holdPump{nullptr};

void WriteLine(const char* text, std::size_t length)
{
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    // An error or a zero-byte write gives up on the rest of the line rather than retrying.
    if (written <= 0) return;
    text += written;
    length -= std::size_t(written);
  }
}

void PrintAlways(const char* format, va_list args)
{
  // 2046 characters at most, so that the line break and the terminator fit in 2048 bytes.
  char buffer[2048];
  // vsnprintf answers the untruncated length, so a 3000-character message gives 3000. With 2047
  // bytes of room at most 2046 characters land, hence the clamp. The newline then takes the
  // terminator's place, which write() does not need.
  int length = std::vsnprintf(buffer, 2047, format, args);
  if (length < 0) return;
  if (length > 2046) length = 2046;
  buffer[length] = '\n';
  WriteLine(buffer, std::size_t(length) + 1);
}

void PrintAlways(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  PrintAlways(format, args);
  va_end(args);
}

bool DebuggerAttached()
{
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  const ssize_t count = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (count <= 0) return false;
  buffer[count] = 0;
  const char* tracer = std::strstr(buffer, "TracerPid:");
  // The key is ten characters long; atoi skips the whitespace after it and reads the tracer's
  // process id, which is 0 when there is none.
  return tracer && std::atoi(tracer + 10) != 0;
}

bool HoldAllowed()
{
  if (g_holdDisabled.load(std::memory_order_relaxed)) return false;
  if (std::getenv("CI")) return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Both the X and the Wayland variables unset or empty means no display, so no hold.
  if ((!x || !*x) && (!wayland || !*wayland)) return false;
  return g_holdPump.load(std::memory_order_acquire) != nullptr;
}

} // namespace

bool GeDebugTraceOn()
{
  if (g_checked.load(std::memory_order_acquire)) return g_debug.load(std::memory_order_relaxed);
  // Decided once, at the allocator's start, before any other thread exists.
  const bool found = ::access(DEBUG_SWITCH_FILE, R_OK) == 0;
  g_debug.store(found, std::memory_order_relaxed);
  g_checked.store(1, std::memory_order_release);
  if (found) PrintAlways("HLV Trace Start...");
  return found;
}

void GeConsolePrint(const char* format, ...)
{
  if (!GeDebugTraceOn()) return;
  va_list args;
  va_start(args, format);
  PrintAlways(format, args);
  va_end(args);
}

void GeConsoleAlert(int32 line, const char* file)
{
  if (!GeDebugTraceOn()) return;
  PrintAlways("ALERT: %s, Line %d", file ? file : "", int(line));
  // Raised only with a tracer present, since without one SIGTRAP's default action ends the
  // process.
  if (DebuggerAttached()) std::raise(SIGTRAP);
}

void GeDebugEndOfRun()
{
  if (!GeDebugTraceOn()) return;
  if (MemLeakReport()) {
    PrintAlways("\n\n*** Potential Memory Leak Detected ***\n\n");
    if (HoldAllowed()) {
      GeDebugHoldPump pump = g_holdPump.load(std::memory_order_acquire);
      GeSetAppState(GE_APPSTATE_RUNNING);
      // The state reads running while the pump serves messages and quitting again once it has seen
      // a quit.
      while (pump()) {}
      GeSetAppState(GE_APPSTATE_QUITTING);
    }
  }
  PrintAlways("HLV Trace End...");
}

void GeSetDebugHoldPump(GeDebugHoldPump pump) { g_holdPump.store(pump, std::memory_order_release); }

void GeForceDebugTraceForTest(bool on)
{
  g_debug.store(on, std::memory_order_relaxed);
  g_checked.store(1, std::memory_order_release);
  // Tests never block in the leak hold, whatever the switch.
  g_holdDisabled.store(true, std::memory_order_relaxed);
  if (on) PrintAlways("HLV Trace Start...");
}
