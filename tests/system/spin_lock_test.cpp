/*
 * Exercises three locks. SpinLock is used both as an object and through static calls on a bare
 * int32 word, where 0 is free, 1 is held, and TryOnce answers 0 when it takes the lock and 1 when
 * it is held. SpinLocker holds such a word for a scope. ReadWriteLock's state word counts readers
 * or holds WRITER, and a ReadUnlock with no reader is sent to the debug observer. Threaded tests
 * count with plain variables that only the locks keep consistent.
 */
#include "system/ge_spin_lock.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "foundation/ge_debug_sink.h"
#include "system/ge_read_write_lock.h"

namespace {

// Counts reports reaching the debug observer installed in the read-write test.
int32 g_reports = 0;
void CountReport(const char*, int32, const char*) { ++g_reports; }

TEST(SpinLockTest, TryOnceAndUnlockOnABareWord)
{
  int32 word = 7;
  SpinLock::Unlock(&word); // sets up the word
  EXPECT_EQ(word, 0);
  EXPECT_EQ(SpinLock::TryOnce(&word), 0);
  EXPECT_EQ(word, 1);
  EXPECT_EQ(SpinLock::TryOnce(&word), 1);
  SpinLock::Unlock(&word);
  // LockRender on a free word takes it, leaving 1.
  SpinLock::LockRender(&word);
  EXPECT_EQ(word, 1);
  SpinLock::Unlock(&word);
}

TEST(SpinLockTest, ExcludesManyThreads)
{
  // Both passes, once through Lock and Unlock and once through the word with LockRender, must
  // reach 6 × 20000 = 120000.
  for (const bool render_entry : {false, true}) {
    SpinLock lock;
    int64 counter = 0; // plain: only the lock keeps it whole
    std::vector<std::thread> threads;
    for (int32 t = 0; t < 6; ++t)
      threads.emplace_back([&] {
        for (int32 i = 0; i < 20000; ++i) {
          if (render_entry) {
            int32* word = reinterpret_cast<int32*>(&lock);
            SpinLock::LockRender(word);
            ++counter;
            SpinLock::Unlock(word);
          } else {
            lock.Lock();
            ++counter;
            lock.Unlock();
          }
        }
      });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(counter, 6 * 20000);
  }
}

TEST(SpinLockTest, LockerHoldsForAScope)
{
  int32 word = 0;
  {
    SpinLocker locker(&word);
    // Inside the scope the word is held, so TryOnce fails with 1; after the scope it succeeds with
    // 0.
    EXPECT_EQ(SpinLock::TryOnce(&word), 1);
  }
  EXPECT_EQ(SpinLock::TryOnce(&word), 0);
}

TEST(ReadWriteLockTest, StateWordCountsReadersAndMarksTheWriter)
{
  ReadWriteLock lock;
  lock.ReadLock();
  lock.ReadLock();
  EXPECT_EQ(lock.GetState(), 2);
  lock.ReadUnlock();
  lock.ReadUnlock();
  EXPECT_EQ(lock.GetState(), 0);
  lock.WriteLock();
  EXPECT_EQ(lock.GetState(), ReadWriteLock::WRITER);
  lock.WriteUnlock();
  EXPECT_EQ(lock.GetState(), 0);
  g_reports = 0;
  GeSetDebugObserver(&CountReport);
  lock.ReadUnlock(); // without a reader: reported, not counted below 0
  GeSetDebugObserver(nullptr);
  EXPECT_EQ(g_reports, 1);
  EXPECT_EQ(lock.GetState(), 0);
  // The lock still works after the stray unlock.
  lock.WriteLock();
  lock.WriteUnlock();
}

TEST(ReadWriteLockTest, WriterWaitsForReadersAndExcludesThem)
{
  ReadWriteLock lock;
  lock.ReadLock();
  std::atomic<bool> written{false};
  std::thread writer([&] {
    lock.WriteLock();
    written = true;
    lock.WriteUnlock();
  });
  // The yields give the writer time to start waiting, so the second reader arrives while a writer
  // is pending.
  for (int32 i = 0; i < 20; ++i) std::this_thread::yield();
  // Readers go first: a second reader enters while the writer waits.
  lock.ReadLock();
  EXPECT_FALSE(written);
  lock.ReadUnlock();
  // Only after both read locks are released can the writer enter and set written.
  lock.ReadUnlock();
  writer.join();
  EXPECT_TRUE(written);
}

TEST(ReadWriteLockTest, ReadersNeverSeeAHalfWrite)
{
  ReadWriteLock lock;
  int64 a = 0, b = 0; // a writer keeps them equal
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int32 t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      for (int32 i = 0; i < 5000; ++i) {
        lock.WriteLock();
        ++a;
        ++b;
        lock.WriteUnlock();
      }
    });
  for (int32 t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      for (int32 i = 0; i < 5000; ++i) {
        lock.ReadLock();
        if (a != b) torn = true;
        lock.ReadUnlock();
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(torn);
  // Two writers of 5000 steps each make 10000, and the state is 0 once all locks are released.
  EXPECT_EQ(a, 10000);
  EXPECT_EQ(lock.GetState(), 0);
}

} // namespace
