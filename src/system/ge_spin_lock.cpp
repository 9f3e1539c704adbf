// The spin lock. After a failed attempt the waiter reads the word until it is free: with more than one
// processor it busy-spins up to 100000 rounds and then yields on every round; with one processor the
// holder cannot run while we spin, so it yields at once.
#include "system/ge_spin_lock.h"

#include <atomic>
#include <sched.h>

#include "system/ge_thread_layer.h"

namespace {

constexpr int32 SPIN_ROUNDS = 100000;

inline std::atomic_ref<int32> Word(int32* word) { return std::atomic_ref<int32>(*word); }

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

inline bool TryTake(int32* word)
{
  int32 expected = 0;
  return Word(word).compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                            std::memory_order_relaxed);
}

} // namespace

void SpinLock::WaitWhileAny(const int32* word, int32 mask)
{
  std::atomic_ref<int32> w(*const_cast<int32*>(word));
  const bool spin = GetCPUCount() > 1;
  int32 rounds = 0;
  while (w.load(std::memory_order_relaxed) & mask) {
    if (spin && rounds < SPIN_ROUNDS) {
      ++rounds;
      Pause();
    } else {
      sched_yield();
    }
  }
}

void SpinLock::Lock(int32* word)
{
  while (!TryTake(word)) WaitWhileAny(word, ~0);
}

void SpinLock::LockRender(int32* word) { Lock(word); }

int32 SpinLock::TryOnce(int32* word)
{
  if (TryTake(word)) return 0;
  Pause();
  return 1;
}

void SpinLock::Unlock(int32* word) { Word(word).store(0, std::memory_order_release); }
