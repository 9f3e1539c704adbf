// The allocator of the whole program: every heap block is requested through MemAlloc with its size,
// source line and source file, comes back cleared to zero and 16-byte aligned, and is released with
// MemFree, which takes the address of the caller's pointer and clears it. MemoryPool serves many small
// blocks of one owner from large chunks and gives them back all at once.
//
// Layout on a 64-bit machine (the byte counts of the original 32-bit rules, restated so that every
// block stays 16-byte aligned):
// - Each heap block starts with a 16-byte owner header {owning chunk, or 0 for a large block; a tag
//   word (debug-guarded or not) that, while the block is free, is the link to the next free block}.
//   The caller's pointer is the block address plus 16.
// - 96 size classes follow the one rule, counted in 16-byte steps where the 32-bit rule counted 8:
//   the first class is 16 bytes and the step is 16; the step doubles after classes 4, 8, 16, 24, 32,
//   48 and 64. The largest class is 89824 bytes; a chunk holds (4 x 89824) / class size blocks.
// - A request whose size + 16 reaches the largest class is a large block taken straight from the
//   system: the largest class serves requests up to 89807 bytes, 89808 bytes is a large block.
// - Debug mode ("hlv_debug.txt" in the working folder at start): a 64-byte guard header {0xDEADBEEF,
//   size word, newer block, older block, line, 16 bytes of file name, reserved, guard id, 0xDEADBEEF}
//   precedes the data and an 8-byte trailer {0xBEEFDEAD, requested size} ends the block; the block
//   size is request + 72 rounded up to 16, so the slack (0xBB bytes) is 0 to 15 bytes. The size word
//   is that size OR 5, OR 0x80000000 when bit 16 of the size is set. Whether a block is guarded is
//   told by the block itself, so blocks made before the switch was decided are freed as plain ones.
// - MemoryPool sizes are multiples of 16 (a free run {size, next} is 16 bytes); AllocSized puts a
//   16-byte header in front holding the size word.
// - The running sums of the statistics are 64-bit, so they never wrap in a long run.
//
// Thread cache: outside debug mode each thread keeps a few free blocks per class in front of the one
// heap, so that small requests take no lock. A block sitting in a thread cache counts as allocated in
// the statistics, and the requested/allocated figures count blocks when the heap hands them out, so
// they are approximate while caches are in use. Debug mode bypasses the caches: every guarded block
// goes through the heap and the block list. A thread's cache goes back to the heap when it ends.
//
// Lifecycle: the allocator works from the first static constructor on (its lock and class table need
// no construction); the first lock runs MemInit. After MemShutdown requests are still served but
// frees do nothing, so that static destructors of the ending process are harmless; chunks are left to
// the process's end rather than returned while such destructors may still touch their blocks.
#pragma once

// Builds with the address sanitizer leave operator new and delete to it, so that it watches every
// object for overruns, use after free and leaks; MemAlloc keeps its own heap.
#if defined(__SANITIZE_ADDRESS__)
#define GE_MEMORY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GE_MEMORY_SANITIZED 1
#endif
#endif
#ifndef GE_MEMORY_SANITIZED
#define GE_MEMORY_SANITIZED 0
#endif

#include <cstddef>
#include <new>

#include "foundation/ge_types.h"

void* MemAlloc(int32 size, int32 line, const char* file);
// The same for a size beyond 32 bits (operator new); the result is a large block when it is that big.
void* MemAllocSize(std::size_t size, int32 line, const char* file);
// A block whose bytes are undefined (in debug mode cleared all the same), for callers that write every
// byte before they read one; released with MemFree like any other.
void* MemAllocUncleared(std::size_t size, int32 line, const char* file);
void MemFree(void** address);
void MemFreePtr(void* block);
void MemFill(void* start, int32 length, int32 value);
void MemCopy(const void* source, void* destination, int32 length);
void MemInit();
void MemShutdown();
bool MemLeakReport();
void MemStatistics();
// Re-reads the debug switch; the debug console's test switch calls it so that the allocator follows.
void MemRefreshDebugMode();

#define GeAlloc(size) MemAlloc(int32(size), __LINE__, __FILE__)

template <class T>
inline void GeFree(T*& pointer)
{
  void* block = const_cast<void*>(static_cast<const void*>(pointer));
  MemFree(&block);
  pointer = nullptr;
}

// new (std::nothrow, UNCLEARED) T[n]: an array of plain values that the caller fills in whole before
// reading, so its block is not cleared first; null when memory runs out, released with delete[].
struct UnclearedMemory
{
  explicit UnclearedMemory() = default;
};
inline constexpr UnclearedMemory UNCLEARED{};
void* operator new[](std::size_t size, const std::nothrow_t&, UnclearedMemory) noexcept;
void operator delete[](void* pointer, const std::nothrow_t&, UnclearedMemory) noexcept;

// The abstract base of the heap and of the pools.
class BlockAllocator
{
public:
  virtual ~BlockAllocator() = default;
  virtual bool Init(int32 parameter) = 0;
  virtual void FreeAll() = 0;
  virtual void* Alloc(int32 size) = 0;
  virtual void Free(void* block, int32 size) = 0;
  virtual void Compact() = 0;
  virtual void Statistics() = 0;
};

struct HeapChunk;

// The heap of 96 size classes carved out of large system blocks. The program has one instance, behind
// MemAlloc; its operations expect the allocator's lock to be held.
class SizeClassHeap : public BlockAllocator
{
public:
  static constexpr int32 CLASS_COUNT = 96;
  static constexpr int32 HEADER_SIZE = 16;
  static constexpr int32 LARGEST_CLASS = 89824;

  constexpr SizeClassHeap() = default;
  bool Init(int32 parameter) override;
  void FreeAll() override;
  void* Alloc(int32 size) override; // size includes the owner header; answers the block address
  void Free(void* block, int32 size) override;
  void Compact() override {}
  void Statistics() override;
  void FreeBlock(void* block);
  // The chunk the next block of the class comes from, made the class's current one (a fresh or kept
  // empty chunk when no chunk has room); null when the system has no memory.
  HeapChunk* ChunkWithRoom(int32 cls);

  static int32 ClassSize(int32 index);
  static int32 ClassIndex(int32 bytes); // the first class of at least bytes, -1 when none

  // Every chunk is one system block of this size, whatever its class, so that an empty chunk kept
  // aside can serve any class.
  static constexpr int32 CHUNK_PAYLOAD = 4 * LARGEST_CLASS;
  // Empty chunks kept for the next blocks instead of going back to the system (about 128 MB): a scene
  // closed and loaded again then finds its memory in place instead of taking every page afresh, one
  // fault at a time. Given back when the system refuses a block.
  static constexpr int32 SPARE_CHUNKS = 360;
  // Gives the kept empty chunks back to the system; false when there were none.
  bool ReleaseSpares();

  struct ClassRecord
  {
    int32 blockSize = 0;
    // The chunks with free blocks come first, the full ones after them, so that the first chunk tells
    // whether any has room.
    HeapChunk* first = nullptr;
    HeapChunk* last = nullptr;
    HeapChunk* current = nullptr;
  };
  ClassRecord classes[CLASS_COUNT] = {};
  HeapChunk* spares = nullptr; // linked through next
  int32 spareCount = 0;
};

struct PoolFreeRun;
struct PoolChunk;

class MemoryPool : public BlockAllocator
{
public:
  static MemoryPool* Create(int32 chunkSize);
  static void Destroy(MemoryPool** pool);

  void* AllocMem(int32 size, bool clear = false);
  void FreeMem(void** address, int32 size);
  void* AllocSized(int32 size, bool clear = false);
  void FreeSized(void** address);

  template <class T>
  void FreeMem(T*& pointer, int32 size)
  {
    void* block = pointer;
    FreeMem(&block, size);
    pointer = nullptr;
  }
  template <class T>
  void FreeSized(T*& pointer)
  {
    void* block = pointer;
    FreeSized(&block);
    pointer = nullptr;
  }

  // The raw operations, sizes already rounded to 16; the caller holds the allocator's lock.
  bool Init(int32 chunkSize) override;
  void FreeAll() override;
  void* Alloc(int32 size) override;
  void Free(void* block, int32 size) override;
  void Compact() override;
  void Statistics() override;

  // Counts for tests and statistics.
  int32 ChunkCount() const;
  int32 FreeRunCount() const;

  MemoryPool() = default;
  ~MemoryPool() override;
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

private:
  int32 chunkSize_ = 65536;
  PoolFreeRun* runs_ = nullptr;
  PoolChunk* chunks_ = nullptr;
  int32 allocationsSinceCompact_ = 0;
};
