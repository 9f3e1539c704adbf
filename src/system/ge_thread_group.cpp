// Groups of worker threads.
#include "system/ge_thread_group.h"

#include "system/ge_thread.h"
#include "system/ge_thread_end.h"

namespace {
// Bounds how late the owner's break test is seen; a worker that ends wakes the wait sooner.
constexpr int32 WAIT_STEP_MS = 100;
}

bool ThreadGroup::Init(WorkerThread* owner)
{
  if (!owner) return false;
  owner_ = owner;
  return true;
}

bool ThreadGroup::Add(WorkerThread* thread)
{
  if (!owner_ || !thread || count_ >= MAX_THREADS) return false;
  threads_[count_++] = thread;
  return true;
}

WorkerThread* ThreadGroup::WaitForAny()
{
  if (!owner_ || count_ == 0) return nullptr;
  while (!owner_->TestBreak()) {
    // Taken before the scan, so a thread that ends between the scan and the wait still wakes it at
    // once.
    const uint64 mark = GeThreadEndMark();
    for (int32 i = 0; i < count_; ++i)
      if (!threads_[i]->IsRunning()) return threads_[i];
    GeWaitThreadEnd(mark, WAIT_STEP_MS);
  }
  EndAll();
  return nullptr;
}

int32 ThreadGroup::WaitForAll()
{
  // Waits for threads in group order; one still running holds the loop even when later ones have
  // ended.
  for (int32 i = 0; i < count_; ++i) {
    for (;;) {
      const uint64 mark = GeThreadEndMark();
      if (!threads_[i]->IsRunning()) break;
      if (owner_->TestBreak()) {
        EndAll();
        // EndAll has set count_ to 0, so a broken wait answers 0.
        return count_;
      }
      GeWaitThreadEnd(mark, WAIT_STEP_MS);
    }
  }
  return count_;
}

void ThreadGroup::EndAll()
{
  if (!owner_) return;
  for (int32 i = 0; i < count_; ++i) {
    threads_[i]->End();
    threads_[i] = nullptr;
  }
  count_ = 0;
}
