// Worker threads on pthreads.
#include "system/ge_thread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <type_traits>
#include <unistd.h>

#include "system/ge_app_state.h"
#include "system/ge_thread_end.h"
#include "system/ge_thread_layer.h"

static_assert(std::is_integral_v<pthread_t> && sizeof(pthread_t) <= sizeof(uint64),
              "the thread handle is kept as an integer");

namespace {

std::mutex g_end_mutex;
std::condition_variable g_end_signal;
uint64 g_end_count = 0;
std::atomic<uint32> g_stack_offset{0};
thread_local WorkerThread* t_current = nullptr;

inline std::atomic_ref<int32> Atomic(int32& word) { return std::atomic_ref<int32>(word); }
inline std::atomic_ref<uint64> Atomic(uint64& word) { return std::atomic_ref<uint64>(word); }

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr size_t STACK_SCALE = 4; // the sanitizers' frames are larger
#else
constexpr size_t STACK_SCALE = 1;
#endif

// The nice value offset of the priority mode's "above normal" and "below normal".
constexpr int PRIORITY_NICE_STEP = 5;

void SignalThreadEnd()
{
  {
    std::lock_guard<std::mutex> lock(g_end_mutex);
    ++g_end_count;
  }
  g_end_signal.notify_all();
}

} // namespace

uint64 GeThreadEndMark()
{
  std::lock_guard<std::mutex> lock(g_end_mutex);
  return g_end_count;
}

void GeWaitThreadEnd(uint64 mark, int32 milliseconds)
{
  std::unique_lock<std::mutex> lock(g_end_mutex);
  g_end_signal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                        [mark] { return g_end_count != mark; });
}

struct WorkerThreadEntry
{
  WorkerThread* thread;
  int32 priority;

  static void* Run(void* argument);
  static void Work(WorkerThread* thread, int32 priority);
};

void* WorkerThreadEntry::Run(void* argument)
{
  const WorkerThreadEntry entry = *static_cast<WorkerThreadEntry*>(argument);
  delete static_cast<WorkerThreadEntry*>(argument);
  // Consecutive threads start their work at stack depths staggered by 4 KB, so that their hot stack
  // frames do not fall on the same cache sets.
  const uint32 offset = g_stack_offset.fetch_add(1, std::memory_order_relaxed) % 16;
  void* pad = __builtin_alloca(4096 * size_t(offset));
  asm volatile("" : : "r"(pad) : "memory");
  Work(entry.thread, entry.priority);
  return nullptr;
}

void WorkerThreadEntry::Work(WorkerThread* thread, int32 priority)
{
  if (priority != 0) {
    // A thread's nice value starts at the process's. Raising the priority needs a privilege; without it
    // the thread keeps the normal one.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
      setpriority(PRIO_PROCESS, gettid(), nice + (priority > 0 ? -PRIORITY_NICE_STEP : PRIORITY_NICE_STEP));
  }
  Atomic(thread->running_).exchange(GeCurrentThreadId(), std::memory_order_acq_rel);
  t_current = thread;
  const int32 result = thread->Main();
  Atomic(thread->result_).store(result, std::memory_order_relaxed);
  t_current = nullptr;
  // After running is cleared a waiter may destroy the object: nothing touches it afterwards.
  Atomic(thread->running_).exchange(0, std::memory_order_acq_rel);
  SignalThreadEnd();
}

WorkerThread::~WorkerThread()
{
  End();
  ReapHandle();
}

WorkerThread* WorkerThread::GetCurrent() { return t_current; }

int32 WorkerThread::GetResult() const
{
  return std::atomic_ref<int32>(const_cast<int32&>(result_)).load(std::memory_order_relaxed);
}

int32 WorkerThread::TestBreak()
{
  if (GeGetAppState() != GE_APPSTATE_RUNNING) return BREAK_QUITTING;
  if (Atomic(break_).load(std::memory_order_acquire)) return BREAK_REQUESTED;
  return Atomic(running_).load(std::memory_order_acquire) ? BREAK_NONE : BREAK_NOT_RUNNING;
}

bool WorkerThread::IsRunning() { return Atomic(running_).load(std::memory_order_acquire) != 0; }

// Joins an ended thread so that its stack is returned; the handle is taken by one caller only.
void WorkerThread::ReapHandle()
{
  const uint64 handle = Atomic(handle_).exchange(0, std::memory_order_acq_rel);
  if (handle) pthread_join(pthread_t(handle), nullptr);
}

bool WorkerThread::Start(bool asynchronous, int32 user_value)
{
  if (IsRunning()) End();
  ReapHandle();
  Atomic(running_).store(1, std::memory_order_release);
  Atomic(result_).store(0, std::memory_order_relaxed);
  Atomic(break_).store(0, std::memory_order_release);
  user_value_ = user_value;
  starter_ = GeCurrentThreadId();

  if (!asynchronous) {
    Atomic(running_).store(GeCurrentThreadId(), std::memory_order_release);
    Main();
    Atomic(break_).store(1, std::memory_order_release);
    Atomic(running_).store(0, std::memory_order_release);
    Atomic(result_).store(0, std::memory_order_relaxed);
    SignalThreadEnd();
    return false;
  }

  const int32 hint = GeGetThreadPriorityMode() ? GetPriorityHint() : 0;
  auto* entry = new (std::nothrow) WorkerThreadEntry{this, hint};
  bool created = false;
  if (entry) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
      pthread_attr_setstacksize(&attributes, size_t(STACK_SIZE) * STACK_SCALE);
      pthread_t handle{};
      created = pthread_create(&handle, &attributes, &WorkerThreadEntry::Run, entry) == 0;
      if (created) Atomic(handle_).store(uint64(handle), std::memory_order_release);
      pthread_attr_destroy(&attributes);
    }
  }
  if (!created) {
    delete entry;
    Atomic(break_).store(1, std::memory_order_release);
    Atomic(running_).store(0, std::memory_order_release);
    Atomic(result_).store(0, std::memory_order_relaxed);
    return false;
  }
  return true;
}

int32 WorkerThread::End()
{
  Atomic(break_).exchange(1, std::memory_order_acq_rel);
  if (IsRunning()) Wait();
  return GetResult();
}

int32 WorkerThread::Wait()
{
  for (;;) {
    const uint64 mark = GeThreadEndMark();
    const int32 running = Atomic(running_).load(std::memory_order_acquire);
    if (running == 0) break;
    // A thread waiting for itself (End from its own Main) would never wake.
    if (running == GeCurrentThreadId()) return GetResult();
    GeWaitThreadEnd(mark, 100);
  }
  ReapHandle();
  return GetResult();
}
