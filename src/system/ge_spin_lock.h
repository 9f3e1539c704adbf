// SpinLock: a lock of one 32-bit word (0 free, 1 taken) for very short sections: containers, the event
// queue, the renderer's shared buffers, the readers-writer locks and the recursive lock. A waiter spins,
// then yields its time slice; it never blocks in the kernel. Not re-entrant.
//
// The operations take the address of the word, so that a record (a container, a plug-in's LONG) can
// embed the bare word; a SpinLock object is such a word with the same operations as members.
#pragma once

#include "foundation/ge_types.h"

class SpinLock
{
public:
  static void Lock(int32* word);
  // The renderer's entry of Lock, the same lock.
  static void LockRender(int32* word);
  // One attempt: 0 when the lock was taken, 1 when it is busy.
  static int32 TryOnce(int32* word);
  // Releases the lock; also sets up a fresh word.
  static void Unlock(int32* word);
  // Spins (and yields) while any bit of `mask` is set in the word, without taking anything.
  static void WaitWhileAny(const int32* word, int32 mask);

  void Lock() { Lock(&word_); }
  int32 TryOnce() { return TryOnce(&word_); }
  void Unlock() { Unlock(&word_); }

private:
  int32 word_ = 0;
};

static_assert(sizeof(SpinLock) == 4);

// Holds a spin-lock word for a scope.
class SpinLocker
{
public:
  explicit SpinLocker(int32* word) : word_(word) { SpinLock::Lock(word_); }
  ~SpinLocker() { SpinLock::Unlock(word_); }
  SpinLocker(const SpinLocker&) = delete;
  SpinLocker& operator=(const SpinLocker&) = delete;

private:
  int32* word_;
};
