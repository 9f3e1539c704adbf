// ThreadGroup: up to 16 worker threads that an owner waits for together (the render threads of one
// picture). The owner's break test ends every wait: then all threads of the group are ended. The group
// never frees its threads.
#pragma once

#include "foundation/ge_types.h"

class WorkerThread;

class ThreadGroup
{
public:
  static constexpr int32 MAX_THREADS = 16;

  ThreadGroup() = default;
  ~ThreadGroup() { EndAll(); }
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // False for a null owner.
  bool Init(WorkerThread* owner);
  // False without an owner or with 16 threads held.
  bool Add(WorkerThread* thread);
  // The first thread, in group order, that no longer runs; null without owner or threads, and null
  // after ending all when the owner's break test fires.
  WorkerThread* WaitForAny();
  // Waits for each thread in turn and answers the count of threads held (0 after the owner broke).
  int32 WaitForAll();
  // Ends every thread in order and empties the group.
  void EndAll();

  int32 GetCount() const { return count_; }
  WorkerThread* GetThread(int32 index) const
  {
    return index >= 0 && index < count_ ? threads_[index] : nullptr;
  }

private:
  WorkerThread* owner_ = nullptr;
  WorkerThread* threads_[MAX_THREADS] = {};
  int32 count_ = 0;
};
