// The readers-writer lock. The state word changes only under the guard, but waiters read it without
// the guard while they spin, so every access to it is atomic.
#include "system/ge_read_write_lock.h"

#include <atomic>

#include "foundation/ge_debug_sink.h"
#include "system/ge_spin_lock.h"

namespace {
inline std::atomic_ref<int32> State(int32& state) { return std::atomic_ref<int32>(state); }
} // namespace

int32 ReadWriteLock::GetState() const
{
  return std::atomic_ref<int32>(const_cast<int32&>(state_)).load(std::memory_order_acquire);
}

void ReadWriteLock::ReadLock()
{
  SpinLock::Lock(&guard_);
  while (State(state_).load(std::memory_order_relaxed) & WRITER) {
    SpinLock::Unlock(&guard_);
    SpinLock::WaitWhileAny(&state_, WRITER);
    SpinLock::Lock(&guard_);
  }
  State(state_).store(State(state_).load(std::memory_order_relaxed) + 1, std::memory_order_release);
  SpinLock::Unlock(&guard_);
}

void ReadWriteLock::ReadUnlock()
{
  SpinLock::Lock(&guard_);
  const int32 state = State(state_).load(std::memory_order_relaxed);
  // A reader count of 0 would wrap into the writer bit and lock everyone out for good.
  if ((state & (WRITER - 1)) == 0)
    GeDebugSink("ReadWriteLock: ReadUnlock without a reader", __LINE__, __FILE__);
  else
    State(state_).store(state - 1, std::memory_order_release);
  SpinLock::Unlock(&guard_);
}

void ReadWriteLock::WriteLock()
{
  SpinLock::Lock(&guard_);
  while (State(state_).load(std::memory_order_relaxed) != 0) {
    SpinLock::Unlock(&guard_);
    SpinLock::WaitWhileAny(&state_, ~0);
    SpinLock::Lock(&guard_);
  }
  State(state_).store(WRITER, std::memory_order_release);
  SpinLock::Unlock(&guard_);
}

void ReadWriteLock::WriteUnlock()
{
  SpinLock::Lock(&guard_);
  State(state_).store(State(state_).load(std::memory_order_relaxed) & ~WRITER, std::memory_order_release);
  SpinLock::Unlock(&guard_);
}
