// Recursive lock over a spin word. Threads are named by the thread layer's serial ids, which are never
// 0, so that 0 can mean "no owner".
#include "foundation/ge_recursive_lock.h"

#include "system/ge_spin_lock.h"
#include "system/ge_thread_layer.h"

bool RecursiveLock::TryLock()
{
  const int32 self = GeCurrentThreadId();
  SpinLocker guard(&spin_);
  if (depth_ != 0 && owner_ != self) return false;
  ++depth_;
  owner_ = self;
  return true;
}

bool RecursiveLock::Lock(GeBreakTest* breaker)
{
  while (!TryLock()) {
    if (breaker != nullptr && breaker->TestBreak() != 0) return false;
    GeSleepWithPaint(0); // lets paint messages through on the application thread
  }
  return true;
}

void RecursiveLock::Unlock()
{
  const int32 self = GeCurrentThreadId();
  SpinLocker guard(&spin_);
  if (depth_ == 0 || owner_ != self) return;
  if (--depth_ == 0) owner_ = 0;
}
