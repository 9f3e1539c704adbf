// The allocator: size classes and large blocks, clearing and alignment, freeing through the pointer's
// address, threads, the guarded blocks and leak list of debug mode, and the memory pools.
#include "foundation/ge_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ge_debug_sink.h"
#include "system/ge_debug_console.h"
#include "system/ge_sys_memory.h"

namespace {

// The owner word in front of a block: the chunk for a class block, null for a large one.
const void* OwnerOf(const void* block)
{
  const void* owner;
  // Read through an address the compiler does not trace back to the object.
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block) - 16;
  std::memcpy(&owner, reinterpret_cast<const void*>(address), sizeof owner);
  return owner;
}

bool Aligned16(const void* block) { return (reinterpret_cast<std::uintptr_t>(block) & 15) == 0; }

// Fills that many chunks of the largest class, block by block in the order the heap hands them out.
std::vector<void*> FillChunks(SizeClassHeap& heap, int32 chunks)
{
  const int32 perChunk = SizeClassHeap::CHUNK_PAYLOAD / SizeClassHeap::LARGEST_CLASS;
  std::vector<void*> blocks;
  for (int32 i = 0; i < chunks * perChunk; ++i) blocks.push_back(heap.Alloc(SizeClassHeap::LARGEST_CLASS));
  return blocks;
}

// Empty chunks are kept aside up to the budget and serve the next chunk of any class; releasing them
// gives them back.
TEST(MemoryClasses, EmptyChunksServeTheNextChunkOfAnyClass)
{
  SizeClassHeap heap;
  heap.Init(0);
  const std::vector<void*> blocks = FillChunks(heap, 3);
  ASSERT_EQ(heap.spareCount, 0);
  for (void* block : blocks) heap.FreeBlock(block);
  // The last empty chunk stays with its class; the two others are kept aside.
  EXPECT_EQ(heap.spareCount, 2);

  const void* spare = heap.spares;
  void* small = heap.Alloc(16);
  EXPECT_EQ(OwnerOf(static_cast<uchar*>(small) + 16), spare);
  EXPECT_EQ(heap.spareCount, 1);

  heap.FreeBlock(small);
  EXPECT_TRUE(heap.ReleaseSpares());
  EXPECT_EQ(heap.spareCount, 0);
  EXPECT_FALSE(heap.ReleaseSpares());
  heap.FreeAll();
}

// Room that frees up in a full chunk is used before a new chunk is taken, the chunk with the latest
// room first; full chunks are passed over without being searched.
TEST(MemoryClasses, RoomInFullChunksIsUsedBeforeANewChunk)
{
  SizeClassHeap heap;
  heap.Init(0);
  const int32 large = SizeClassHeap::LARGEST_CLASS;
  const int32 perChunk = SizeClassHeap::CHUNK_PAYLOAD / large;
  const std::vector<void*> blocks = FillChunks(heap, 3);
  heap.FreeBlock(blocks[1]);
  EXPECT_EQ(heap.Alloc(large), blocks[1]) << "the oldest chunk's room";
  heap.FreeBlock(blocks[perChunk + 2]);
  heap.FreeBlock(blocks[2 * perChunk]);
  EXPECT_EQ(heap.Alloc(large), blocks[2 * perChunk]);
  EXPECT_EQ(heap.Alloc(large), blocks[perChunk + 2]);
  void* fresh = heap.Alloc(large);
  for (int32 chunk = 0; chunk < 3; ++chunk)
    EXPECT_NE(OwnerOf(static_cast<uchar*>(fresh) + 16),
              OwnerOf(static_cast<uchar*>(blocks[chunk * perChunk]) + 16));
  heap.FreeBlock(fresh);
  for (void* block : blocks) heap.FreeBlock(block);
  EXPECT_EQ(heap.spareCount, 3) << "chunks emptied while another has room are kept aside";
  heap.FreeAll();
}

TEST(MemoryClasses, SizesFollowTheRuleInSixteenByteSteps)
{
  // The 32-bit table, every byte count doubled.
  const struct
  {
    int32 index, size;
  } rows[] = {{0, 16},     {5, 96},     {6, 128},    {9, 224},   {10, 288},  {17, 736},
              {18, 864},   {25, 1760},  {26, 2016},  {33, 3808}, {34, 4320}, {49, 12000},
              {50, 13024}, {65, 28384}, {66, 30432}, {95, 89824}};
  for (const auto& row : rows) EXPECT_EQ(SizeClassHeap::ClassSize(row.index), row.size) << row.index;
  for (int32 i = 1; i < SizeClassHeap::CLASS_COUNT; ++i) {
    EXPECT_GT(SizeClassHeap::ClassSize(i), SizeClassHeap::ClassSize(i - 1));
    EXPECT_EQ(SizeClassHeap::ClassSize(i) % 16, 0);
  }
  EXPECT_EQ(SizeClassHeap::ClassIndex(1), 0);
  EXPECT_EQ(SizeClassHeap::ClassIndex(16), 0);
  EXPECT_EQ(SizeClassHeap::ClassIndex(17), 1);
  EXPECT_EQ(SizeClassHeap::ClassIndex(89824), 95);
  EXPECT_EQ(SizeClassHeap::ClassIndex(89825), -1);
}

TEST(MemoryAlloc, RefusesEmptyAndNegativeSizes)
{
  EXPECT_EQ(MemAlloc(0, __LINE__, __FILE__), nullptr);
  EXPECT_EQ(MemAlloc(-7, __LINE__, __FILE__), nullptr);
  EXPECT_EQ(MemAllocSize(SIZE_MAX - 8, __LINE__, __FILE__), nullptr);
  MemFree(nullptr);
  void* none = nullptr;
  MemFree(&none);
  MemFreePtr(nullptr);
}

TEST(MemoryAlloc, LargestClassAndLargeBlockBoundary)
{
  void* inClass = MemAlloc(SizeClassHeap::LARGEST_CLASS - 17, __LINE__, __FILE__);
  void* large = MemAlloc(SizeClassHeap::LARGEST_CLASS - 16, __LINE__, __FILE__);
  ASSERT_NE(inClass, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_NE(OwnerOf(inClass), nullptr);
  EXPECT_EQ(OwnerOf(large), nullptr);
  MemFree(&inClass);
  MemFree(&large);
  EXPECT_EQ(inClass, nullptr);
  EXPECT_EQ(large, nullptr);
}

TEST(MemoryAlloc, BlocksAreClearedAndAlignedAlsoWhenReused)
{
  for (int32 size : {1, 15, 16, 17, 100, 1000, 8000, 20000, 89807, 89808, 300000}) {
    for (int round = 0; round < 3; ++round) {
      auto* block = static_cast<uchar*>(GeAlloc(size));
      ASSERT_NE(block, nullptr) << size;
      EXPECT_TRUE(Aligned16(block)) << size;
      for (int32 i = 0; i < size; ++i)
        if (block[i] != 0) {
          ADD_FAILURE() << "byte " << i << " of " << size << " not cleared";
          break;
        }
      std::memset(block, 0xFF, std::size_t(size));
      GeFree(block);
      EXPECT_EQ(block, nullptr);
    }
  }
}

// A test's system request that hands out dirty memory and counts what it is asked for.
int g_dirtyRequests = 0;
void* DirtyRequest(int64 count)
{
  ++g_dirtyRequests;
  void* block = std::malloc(std::size_t(count));
  if (block) std::memset(block, 0xAB, std::size_t(count));
  return block;
}

TEST(MemoryAlloc, LargeBlocksAreClearedWhenTheSystemRequestPromisesNothing)
{
  // Large blocks skip the clearing that class blocks get: the system request's block must be clear.
  g_dirtyRequests = 0;
  GeSetSysRequestForTest(DirtyRequest);
  for (int32 size : {89808, 1 << 20}) {
    auto* block = static_cast<uchar*>(GeAlloc(size));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(OwnerOf(block), nullptr) << size;
    int32 dirty = 0;
    for (int32 i = 0; i < size; ++i) dirty += block[i] != 0;
    EXPECT_EQ(dirty, 0) << size;
    GeFree(block);
  }
  GeSetSysRequestForTest(nullptr);
  EXPECT_GE(g_dirtyRequests, 2); // each large block was asked of the request
}

TEST(MemoryAlloc, FillAndCopyIgnoreNullAndEmpty)
{
  char a[8] = "abcdefg", b[8] = {};
  MemFill(nullptr, 4, 1);
  MemFill(a, 0, 'x');
  EXPECT_STREQ(a, "abcdefg");
  MemFill(a, 3, 'x');
  EXPECT_STREQ(a, "xxxdefg");
  MemCopy(nullptr, b, 4);
  MemCopy(a, nullptr, 4);
  MemCopy(a, b, 0);
  EXPECT_EQ(b[0], 0);
  MemCopy(a, b, 7);
  EXPECT_STREQ(b, "xxxdefg");
}

TEST(MemoryAlloc, ManyThreadsKeepTheirBlocksIntact)
{
  // Blocks carry their owner's pattern; half are freed by a different thread than the one that made
  // them, so that the caches pass blocks between threads.
  constexpr int THREADS = 8, ROUNDS = 20000;
  std::vector<std::atomic<void*>> exchange(THREADS * 64);
  for (auto& slot : exchange) slot.store(nullptr);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 random(unsigned(t + 1));
      std::vector<std::pair<uchar*, int32>> mine;
      for (int round = 0; round < ROUNDS; ++round) {
        const int32 size = int32(random() % 700) + 1;
        auto* block = static_cast<uchar*>(MemAlloc(size, __LINE__, __FILE__));
        if (!block || block[0] != 0 || block[size - 1] != 0) ++failures;
        if (!block) continue;
        std::memset(block, t + 1, std::size_t(size));
        mine.emplace_back(block, size);
        if (mine.size() > 50 || random() % 3 == 0) {
          auto [old, oldSize] = mine.front();
          mine.erase(mine.begin());
          for (int32 i = 0; i < oldSize; ++i)
            if (old[i] != uchar(t + 1)) {
              ++failures;
              break;
            }
          // Hand it to another thread's slot (or free it here).
          void* other = exchange[std::size_t(random() % exchange.size())].exchange(old);
          MemFreePtr(other);
        }
      }
      for (auto& [block, size] : mine) MemFreePtr(block);
    });
  for (auto& thread : threads) thread.join();
  for (auto& slot : exchange) MemFreePtr(slot.exchange(nullptr));
  EXPECT_EQ(failures.load(), 0);
}

TEST(MemoryAlloc, StatisticsGoToTheDebugSink)
{
  static std::vector<std::string> seen;
  seen.clear();
  GeSetDebugObserver([](const char* text, int32, const char*) { seen.emplace_back(text); });
  MemStatistics();
  GeSetDebugObserver(nullptr);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_NE(seen[0].find(" KB requested"), std::string::npos);
  EXPECT_NE(seen[1].find(" KB allocated"), std::string::npos);
  EXPECT_NE(seen[2].find("% Slack"), std::string::npos);
  EXPECT_EQ(seen[3], "89824 MAX_ALLOC");
  EXPECT_NE(seen[4].find(" SYS_ALLOC"), std::string::npos);
  EXPECT_NE(seen[5].find(" MB unused"), std::string::npos);
}

TEST(MemoryNew, AllFormsGoThroughTheAllocator)
{
  if (GE_MEMORY_SANITIZED) GTEST_SKIP() << "the sanitizer serves operator new in this build";
  struct alignas(64) Wide
  {
    char bytes[100];
  };
  auto* wide = new Wide;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u);
  EXPECT_EQ(wide->bytes[99], 0);
  delete wide;
  auto* wides = new Wide[3];
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wides) % 64, 0u);
  delete[] wides;
  auto* number = new int(7);
  EXPECT_NE(OwnerOf(number), nullptr);
  delete number;
  auto* nothing = new (std::nothrow) char[0];
  EXPECT_NE(nothing, nullptr);
  delete[] nothing;
  auto* aligned = static_cast<char*>(::operator new(40, std::align_val_t(256), std::nothrow));
  ASSERT_NE(aligned, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 256, 0u);
  ::operator delete(aligned, std::align_val_t(256));
}

// --- after shut-down ---

TEST(MemoryShutdownDeathTest, FreesDoNothingAndRequestsAreStillServed)
{
  EXPECT_EXIT(
    {
      void* before = MemAlloc(64, __LINE__, __FILE__);
      MemShutdown();
      void* kept = before;
      MemFree(&kept);
      void* after = MemAlloc(64, __LINE__, __FILE__);
      auto* object = new std::string(100, 'x');
      delete object; // a static destructor's delete after shut-down
      std::exit(kept == before && after != nullptr ? 0 : 1);
    },
    testing::ExitedWithCode(0), "");
}

// --- debug mode, each case in a child process of its own ---

class MemoryDebugDeathTest : public testing::Test
{
protected:
  static void Debug() { GeForceDebugTraceForTest(true), MemRefreshDebugMode(); }
};

TEST_F(MemoryDebugDeathTest, TraceStartsWithItsFirstLine)
{
  EXPECT_EXIT(
    {
      Debug();
      GeConsolePrint("value %d", 42);
      std::exit(0);
    },
    testing::ExitedWithCode(0), "^HLV Trace Start\\.\\.\\.\nvalue 42\n$");
}

TEST_F(MemoryDebugDeathTest, DoubleFreeIsReportedAndChangesNothing)
{
  EXPECT_EXIT(
    {
      Debug();
      void* neighbour = MemAlloc(32, __LINE__, __FILE__);
      void* block = MemAlloc(32, __LINE__, __FILE__);
      void* copy = block;
      MemFree(&block);
      MemFree(&copy);
      std::exit(neighbour ? 0 : 1);
    },
    testing::ExitedWithCode(0),
    "Memory Start Corrupt\nMemory Corrupt!\nALERT: ge_memory\\.cpp, Line [0-9]+\n");
}

TEST_F(MemoryDebugDeathTest, OverrunAndUnderrunAreReportedAndTheBlockKept)
{
  const struct
  {
    int32 size, offset;
    const char* report;
  } rows[] = {
    {10, 10, "Memory End Corrupt\nMemory Corrupt!"},    // into the slack
    {24, 24, "Memory End Corrupt\nMemory Corrupt!"},    // no slack: into the end marker
    {100, -1, "Memory Start Corrupt\nMemory Corrupt!"}, // into the second start marker
  };
  for (const auto& row : rows)
    EXPECT_EXIT(
      {
        Debug();
        auto* block = static_cast<uchar*>(MemAlloc(row.size, __LINE__, __FILE__));
        block[row.offset] = 1;
        void* pointer = block;
        MemFree(&pointer);
        block[0] = 7; // still allocated: the memory stays the caller's
        std::exit(0);
      },
      testing::ExitedWithCode(0), row.report)
      << row.size << " " << row.offset;
}

TEST_F(MemoryDebugDeathTest, LeakReportListsNewestFirstAndSkipsUnnamedBlocks)
{
  EXPECT_EXIT(
    {
      Debug();
      MemAlloc(100, 12, "some/folder\\leaky_source.cpp");
      MemAlloc(100, 99, nullptr);
      MemAlloc(1, 34, "other.cpp");
      void* freed = MemAlloc(5, 56, "freed.cpp");
      MemFree(&freed);
      MemShutdown();
      std::exit(0);
    },
    testing::ExitedWithCode(0),
    "other\\.cpp,34 -> 8 Bytes!\nleaky_source.cp,12 -> 104 Bytes!\n2 Blocks\n\n\n\\*\\*\\* Potential Memory "
    "Leak "
    "Detected \\*\\*\\*\n\n\nHLV Trace End\\.\\.\\.\n$");
}

TEST_F(MemoryDebugDeathTest, CleanRunEndsWithoutLeakLines)
{
  EXPECT_EXIT(
    {
      Debug();
      void* block = MemAlloc(100, 12, "clean.cpp");
      auto* object = new std::string(50, 'y');
      delete object;
      MemFree(&block);
      MemShutdown();
      std::exit(0);
    },
    testing::ExitedWithCode(0), "^HLV Trace Start\\.\\.\\.\nHLV Trace End\\.\\.\\.\n$");
}

TEST_F(MemoryDebugDeathTest, WithoutTheSwitchNothingIsPrinted)
{
  EXPECT_EXIT(
    {
      GeForceDebugTraceForTest(false);
      MemRefreshDebugMode();
      GeConsolePrint("hidden");
      GeConsoleAlert(1, "x.cpp");
      void* block = MemAlloc(8, 1, "x.cpp");
      static_cast<char*>(block)[8] = 1; // within the class block; no guard to see it
      MemShutdown();
      std::exit(0);
    },
    testing::ExitedWithCode(0), "^$");
}

// --- pools ---

class MemoryPoolTest : public testing::Test
{
protected:
  void SetUp() override { pool = MemoryPool::Create(4096); }
  void TearDown() override
  {
    MemoryPool::Destroy(&pool);
    EXPECT_EQ(pool, nullptr);
  }
  MemoryPool* pool = nullptr;
};

TEST_F(MemoryPoolTest, BlockFreedAndRequestedAgainIsReusedExactly)
{
  auto* a = static_cast<char*>(pool->AllocMem(40));
  auto* b = static_cast<char*>(pool->AllocMem(40));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a - b, 48); // handed out from the top down, sizes rounded to 16
  EXPECT_TRUE(Aligned16(a) && Aligned16(b));
  void* freed = a;
  pool->FreeMem(&freed, 40);
  EXPECT_EQ(freed, nullptr);
  EXPECT_EQ(pool->FreeRunCount(), 1);
  EXPECT_EQ(pool->AllocMem(33), a);
  EXPECT_EQ(pool->FreeRunCount(), 0);
}

TEST_F(MemoryPoolTest, BlockAtTheLowEndReturnsToTheChunk)
{
  void* a = pool->AllocMem(16);
  void* b = pool->AllocMem(16);
  pool->FreeMem(&b, 16);
  EXPECT_EQ(pool->FreeRunCount(), 0);
  EXPECT_EQ(pool->AllocMem(16), static_cast<char*>(a) - 16);
}

TEST_F(MemoryPoolTest, RunsJoinAndCompactionReturnsEmptyChunks)
{
  std::vector<void*> blocks;
  for (int i = 0; i < 600; ++i) blocks.push_back(pool->AllocMem(16 + (i % 5) * 16, true));
  EXPECT_GT(pool->ChunkCount(), 1);
  for (std::size_t i = 0; i < blocks.size(); i += 2) pool->FreeMem(&blocks[i], 16 + int32(i % 5) * 16);
  for (std::size_t i = 1; i < blocks.size(); i += 2) pool->FreeMem(&blocks[i], 16 + int32(i % 5) * 16);
  pool->Compact();
  EXPECT_EQ(pool->ChunkCount(), 0);
  EXPECT_EQ(pool->FreeRunCount(), 0);
}

TEST_F(MemoryPoolTest, RequestsLargerThanAChunkAndClearing)
{
  auto* big = static_cast<uchar*>(pool->AllocMem(10000, true));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big[9999], 0);
  std::memset(big, 0xAA, 10000);
  pool->FreeMem(big, 10000);
  auto* again = static_cast<uchar*>(pool->AllocMem(10000, true));
  EXPECT_EQ(again[5000], 0);
  EXPECT_EQ(pool->AllocMem(0), nullptr);
  EXPECT_EQ(pool->AllocMem(-3), nullptr);
}

TEST_F(MemoryPoolTest, SizedBlocksCarryTheirSize)
{
  auto* a = static_cast<uchar*>(pool->AllocSized(100, true));
  auto* b = static_cast<uchar*>(pool->AllocSized(100, true));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(Aligned16(a));
  EXPECT_EQ(a[99], 0);
  pool->FreeSized(a);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(pool->FreeRunCount(), 1);
  // A header that was overwritten keeps its block.
  b[-16] = 0;
  void* pointer = b;
  pool->FreeSized(&pointer);
  EXPECT_EQ(pointer, b);
  EXPECT_EQ(pool->FreeRunCount(), 1);
}

TEST_F(MemoryDebugDeathTest, PoolSizedBlockWithBadHeaderIsReported)
{
  EXPECT_EXIT(
    {
      Debug();
      MemoryPool* pool = MemoryPool::Create(1024);
      auto* block = static_cast<uchar*>(pool->AllocSized(20));
      block[-16] ^= 0x02;
      void* pointer = block;
      pool->FreeSized(&pointer);
      std::exit(pointer == block ? 0 : 1);
    },
    testing::ExitedWithCode(0), "Memory Corrupt!\nALERT: ge_memory\\.cpp");
}

} // namespace
