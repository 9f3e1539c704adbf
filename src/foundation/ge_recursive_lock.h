// RecursiveLock: a lock that a thread may take again while it holds it (offered to plug-ins). It is
// free again only after as many unlocks as locks by its owner; an unlock from another thread changes
// nothing.
#pragma once

#include "foundation/ge_types.h"

// What a waiting Lock asks whether to give up: a worker thread's break test.
class GeBreakTest
{
public:
  virtual ~GeBreakTest() = default;
  virtual int32 TestBreak() = 0;
};

class RecursiveLock
{
public:
  RecursiveLock() = default;
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  bool TryLock();
  // Waits until the lock is taken; gives up with false when the breaker's test fires.
  bool Lock(GeBreakTest* breaker = nullptr);
  void Unlock();

  int32 GetDepth() const { return depth_; }

private:
  // Depth and owner are read and changed only while the spin word is held.
  int32 spin_ = 0;
  int32 depth_ = 0;
  int32 owner_ = 0;
};
