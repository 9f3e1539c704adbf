// The process-wide state of the thread layer.
#include "system/ge_thread_layer.h"

#include <atomic>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<int32> g_app_thread_id{0};
std::atomic<int32> g_cpu_count{0};
std::atomic<bool> g_priority_mode{false};
// Ids start at 2 because a worker's running word uses 0 for not running and 1 for starting.
std::atomic<int32> g_next_thread_id{2};
std::atomic<GePaintDispatchHook> g_paint_hook{nullptr};
// 0 means this thread has no id yet; its first GeCurrentThreadId call assigns one.
thread_local int32 t_thread_id = 0;

// The processors of this process's affinity mask; a machine larger than the first guess is asked again
// with a larger set.
int64 CountAffinityProcessors()
{
  // Tries sets of 1024, 4096, 16384 and 65536 processors; a failed query retries with the next
  // larger set, and when all fail the online count is used.
  for (int32 cpus = 1024; cpus <= 65536; cpus *= 4) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (!set) break;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    if (sched_getaffinity(0, size, set) == 0) {
      const int64 count = CPU_COUNT_S(size, set);
      CPU_FREE(set);
      return count;
    }
    CPU_FREE(set);
  }
  return sysconf(_SC_NPROCESSORS_ONLN);
}

int32 CountProcessors()
{
  // Caches the clamped count: for example, 32 processors become 16, and a failing sysconf (-1)
  // becomes 1.
  const int32 count = GeClampCPUCount(CountAffinityProcessors());
  g_cpu_count.store(count, std::memory_order_relaxed);
  return count;
}

int64 MonotonicMilliseconds()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMilliseconds(int32 milliseconds)
{
  if (milliseconds <= 0) {
    sched_yield();
    return;
  }
  // For example, 1500 ms becomes 1 s and 500000000 ns; nanosleep writes the remaining time back
  // into delay, so an interrupted sleep resumes for only what is left.
  timespec delay{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
  while (nanosleep(&delay, &delay) != 0) {}
}

void DispatchPaint()
{
  if (GePaintDispatchHook hook = g_paint_hook.load(std::memory_order_acquire)) hook();
}

} // namespace

int32 GeClampCPUCount(int64 processors)
{
  if (processors < 1) return 1;
  if (processors > 16) return 16;
  return int32(processors);
}

void GeThreadsInit()
{
  g_app_thread_id.store(GeCurrentThreadId(), std::memory_order_release);
  CountProcessors();
}

void GeThreadsEnd() { g_app_thread_id.store(0, std::memory_order_release); }

int32 GetCPUCount()
{
  const int32 count = g_cpu_count.load(std::memory_order_relaxed);
  return count ? count : CountProcessors();
}

void GeSetThreadPriorityMode(bool on) { g_priority_mode.store(on, std::memory_order_relaxed); }
bool GeGetThreadPriorityMode() { return g_priority_mode.load(std::memory_order_relaxed); }

bool GeIsAppThread()
{
  const int32 app = g_app_thread_id.load(std::memory_order_acquire);
  // Before GeThreadsInit or after GeThreadsEnd the stored id is 0, which no thread has, so every
  // thread answers false.
  return app != 0 && app == GeCurrentThreadId();
}

int32 GeCurrentThreadId()
{
  if (t_thread_id == 0) t_thread_id = g_next_thread_id.fetch_add(1, std::memory_order_relaxed);
  return t_thread_id;
}

int32 GeSleepWithPaint(int32 milliseconds)
{
  if (!GeIsAppThread()) {
    SleepMilliseconds(milliseconds);
    return 0;
  }
  const int64 start = MonotonicMilliseconds();
  int64 passed = 0;
  do {
    DispatchPaint();
    SleepMilliseconds(10);
    DispatchPaint();
    passed = MonotonicMilliseconds() - start;
    if (passed < 0) passed = -passed;
  } while (passed <= milliseconds);
  return int32(passed);
}

void GeSetPaintDispatchHook(GePaintDispatchHook hook) { g_paint_hook.store(hook, std::memory_order_release); }
