// The allocator: one heap of 96 size classes carved out of system chunks, large blocks straight from
// the system, the guarded blocks and block list of debug mode, per-thread caches in front of the heap,
// and the memory pools. Everything that touches the heap or a pool runs under the allocator's lock
// (GeMemLock); the thread caches are touched by their own thread only.
#include "foundation/ge_memory.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/ge_debug_sink.h"
#include "system/ge_debug_console.h"
#include "system/ge_sys_memory.h"

namespace {

constexpr const char* MEMORY_SOURCE = "ge_memory.cpp";

// The owner header in front of every heap block. While the block is free (in a chunk's free list or a
// thread cache) the second word links to the next free block; while it is in use it holds the tag.
struct BlockHeader
{
  HeapChunk* owner; // null for a large block
  union
  {
    BlockHeader* nextFree;
    uint64 tag;
  };
};
static_assert(sizeof(BlockHeader) == SizeClassHeap::HEADER_SIZE);

// The tag of a block in use that is not guarded. A class block also carries its class + 1 in the
// upper half, so that a free finds its class in the block's own header instead of the chunk's, whose
// line other threads write while they refill or flush.
constexpr uint64 TAG_PLAIN = 0;
constexpr uint64 PlainTag(int32 cls) { return uint64(uint32(cls) + 1u) << 32; }
constexpr int32 TaggedClass(uint64 tag) { return int32(tag >> 32) - 1; }

} // namespace

// A chunk of one class: the header, then n blocks of the class size. Blocks are carved from the front
// as they are first wanted (carvedBytes of them so far), so that a fresh chunk is not walked, and its
// memory not touched, before a block of it is used; freed blocks go to the list at firstFree.
struct alignas(16) HeapChunk
{
  HeapChunk* previous;
  HeapChunk* next;
  BlockHeader* firstFree;
  int32 classIndex;
  int32 totalBytes;
  int32 freeBytes;
  int32 carvedBytes;

  bool HasFree() const { return firstFree != nullptr || carvedBytes < totalBytes; }
};
static_assert(sizeof(HeapChunk) % 16 == 0);

namespace {

void UnlinkChunk(SizeClassHeap::ClassRecord& record, HeapChunk* chunk)
{
  (chunk->previous ? chunk->previous->next : record.first) = chunk->next;
  (chunk->next ? chunk->next->previous : record.last) = chunk->previous;
  chunk->previous = chunk->next = nullptr;
}

void LinkChunkFirst(SizeClassHeap::ClassRecord& record, HeapChunk* chunk)
{
  chunk->previous = nullptr;
  chunk->next = record.first;
  (record.first ? record.first->previous : record.last) = chunk;
  record.first = chunk;
}

void LinkChunkLast(SizeClassHeap::ClassRecord& record, HeapChunk* chunk)
{
  chunk->next = nullptr;
  chunk->previous = record.last;
  (record.last ? record.last->next : record.first) = chunk;
  record.last = chunk;
}

// A chunk whose last block was just taken goes behind the chunks with room.
void NoteTaken(SizeClassHeap::ClassRecord& record, HeapChunk* chunk)
{
  if (chunk->freeBytes == 0 && chunk != record.last) {
    UnlinkChunk(record, chunk);
    LinkChunkLast(record, chunk);
  }
}

} // namespace

namespace {

constexpr uint32 MARKER_START = 0xDEADBEEF;
constexpr uint32 MARKER_END = 0xBEEFDEAD;
constexpr uchar SLACK_BYTE = 0xBB;

// The guard header. Its last two words sit right before the data: the guard id tells MemFree that a
// block is guarded (it stays when a free clears the markers, so a second free is still recognised),
// and the second marker catches an underrun. The reserved bytes are filled with the slack byte, so that
// an underrun of up to 16 bytes still reads as a guarded block.
struct MemDebugHeader
{
  uint32 startMarker;
  uint32 sizeWord;
  MemDebugHeader* previous; // newer block, or UNLISTED
  MemDebugHeader* next;     // older block, or UNLISTED
  int32 line;
  char file[16];
  uchar reserved[12];
  uint32 guardId;
  uint32 secondMarker;
};
static_assert(sizeof(MemDebugHeader) == 64, "the data after the guard header must stay 16-byte aligned");

constexpr uint32 GUARD_ID = 0x47524431; // 'GRD1'
constexpr uint64 UNDERRUN_WORD = 0xBBBBBBBBBBBBBBBBull;
constexpr int32 DEBUG_TRAILER = 8;
constexpr int32 DEBUG_OVERHEAD = int32(sizeof(MemDebugHeader)) + DEBUG_TRAILER; // 72
constexpr int32 SIZED_OVERHEAD = 16; // the header of MemoryPool::AllocSized
MemDebugHeader* const UNLISTED = reinterpret_cast<MemDebugHeader*>(~uintptr_t(0));

// The class sizes: first 16, step 16, the step doubling after classes 4, 8, 16, 24, 32, 48 and 64
// (it applies from the second class after each of them).
constexpr std::array<int32, SizeClassHeap::CLASS_COUNT> BuildClassSizes()
{
  std::array<int32, SizeClassHeap::CLASS_COUNT> sizes{};
  int32 size = 16, step = 16;
  for (int32 i = 0; i < SizeClassHeap::CLASS_COUNT; ++i) {
    if (i >= 2) {
      const int32 k = i - 2;
      if (k == 4 || k == 8 || k == 16 || k == 24 || k == 32 || k == 48 || k == 64) step *= 2;
    }
    if (i > 0) size += step;
    sizes[i] = size;
  }
  return sizes;
}
constexpr auto CLASS_SIZES = BuildClassSizes();
static_assert(CLASS_SIZES[95] == SizeClassHeap::LARGEST_CLASS);

// Class lookup by (bytes + 15) / 16.
constexpr int32 LOOKUP_COUNT = SizeClassHeap::LARGEST_CLASS / 16 + 1;
constexpr std::array<uint8, LOOKUP_COUNT> BuildLookup()
{
  std::array<uint8, LOOKUP_COUNT> table{};
  int32 cls = 0;
  for (int32 i = 0; i < LOOKUP_COUNT; ++i) {
    while (CLASS_SIZES[cls] < i * 16) ++cls;
    table[i] = uint8(cls);
  }
  return table;
}
constexpr auto CLASS_LOOKUP = BuildLookup();

inline int32 LookupClass(std::size_t bytes) { return CLASS_LOOKUP[(bytes + 15) >> 4]; }

// Thread caches hold the classes up to 8 KB, a few dozen blocks each.
constexpr int32 CountCachedClasses()
{
  int32 count = 0;
  while (CLASS_SIZES[count] <= 8192) ++count;
  return count;
}
constexpr int32 CACHED_CLASSES = CountCachedClasses();
constexpr std::size_t CACHED_LIMIT = std::size_t(CLASS_SIZES[CACHED_CLASSES - 1]);
constexpr std::array<uint16, CACHED_CLASSES> BuildCacheLimits()
{
  std::array<uint16, CACHED_CLASSES> limits{};
  for (int32 cls = 0; cls < CACHED_CLASSES; ++cls) {
    const int32 limit = 32768 / CLASS_SIZES[cls];
    limits[cls] = uint16(limit < 4 ? 4 : (limit > 64 ? 64 : limit));
  }
  return limits;
}
constexpr auto CACHE_LIMITS = BuildCacheLimits();
inline int32 CacheLimit(int32 cls) { return CACHE_LIMITS[cls]; }

enum : int32
{
  STATE_NOT_STARTED = 0,
  STATE_RUNNING = 1,
  STATE_SHUT_DOWN = 2
};

// Never destroyed: static destructors running at exit still free through it.
union HeapHolder
{
  SizeClassHeap heap;
  constexpr HeapHolder() : heap() {}
  ~HeapHolder() {}
};

constinit HeapHolder g_holder;
SizeClassHeap& Heap() { return g_holder.heap; }

// Read by every request and written only at start, end and a switch of debug mode: a cache line of
// their own, so that the counters written under the lock never evict them from the other cores.
struct alignas(64) AllocatorSwitches
{
  std::atomic<int32> state{STATE_NOT_STARTED};
  std::atomic<bool> debug{false};
};
constinit AllocatorSwitches g_switches;
std::atomic<int32>& g_state = g_switches.state;
std::atomic<bool>& g_debug = g_switches.debug;
// Under the lock:
MemDebugHeader* g_blockList = nullptr;
int64 g_requested = 0;
int64 g_allocated = 0;
int64 g_systemBlocks = 0;

// Besides its free blocks a thread keeps, per class, a run of blocks that a chunk has never handed out
// (from next to end, in the chunk owner): they are counted as allocated, but their memory is left alone
// until each is handed out, so that a refill does not write a cold header into every one in advance.
struct ThreadCache
{
  BlockHeader* head[CACHED_CLASSES];
  uint16 count[CACHED_CLASSES];
  uchar* runNext[CACHED_CLASSES];
  uchar* runEnd[CACHED_CLASSES];
  HeapChunk* runOwner[CACHED_CLASSES];
  int32 state; // 0 not yet registered, 1 live, 2 the thread is ending
};
// The core is linked into the program itself, so the cache sits in the static TLS block.
constinit thread_local ThreadCache t_cache __attribute__((tls_model("initial-exec"))){};

bool Debug() { return g_debug.load(std::memory_order_relaxed); }
bool Running() { return g_state.load(std::memory_order_relaxed) == STATE_RUNNING; }

// Size rounding of guarded blocks and pools: 16 at least, else up to a multiple of 16.
int32 RoundSize(int64 size, int32 overhead)
{
  if (size <= 0) return 0;
  int64 n = size + overhead;
  n = n < 16 ? 16 : (n + 15) & ~int64(15);
  if (n > 0x7FFFFFFF) {
    GeDebugSink("SizeFehler in MemoryModul.....", __LINE__, MEMORY_SOURCE);
    return 0;
  }
  return int32(n);
}

// The size word: the size OR 5, with bit 31 mirroring bit 16, so that it carries its own check.
uint32 SizeWord(int32 size)
{
  uint32 word = uint32(size) | 5u;
  if (word & 0x10000u) word |= 0x80000000u;
  return word;
}
bool SizeWordValid(uint32 word) { return (word & 7u) == 5u && ((word >> 31) & 1u) == ((word >> 16) & 1u); }
int32 SizeFromWord(uint32 word) { return int32(word & 0x7FFFFFF8u); }

void ReleaseBlockLocked(BlockHeader* block)
{
  if (!block->owner)
    GeSysFree(block);
  else
    Heap().FreeBlock(block);
}

// A raw block whose data area holds bytes; large when bytes + header reach the largest class. A large
// block comes cleared unless the caller fills it itself.
BlockHeader* TakeBlockLocked(std::size_t bytes, bool clear = true)
{
  const std::size_t m = bytes + SizeClassHeap::HEADER_SIZE;
  if (m >= std::size_t(SizeClassHeap::LARGEST_CLASS)) {
    const auto request = [&] { return clear ? GeSysAlloc(int64(m)) : GeSysAllocUncleared(int64(m)); };
    auto* block = static_cast<BlockHeader*>(request());
    if (!block && Heap().ReleaseSpares()) block = static_cast<BlockHeader*>(request());
    if (!block) return nullptr;
    ++g_systemBlocks;
    g_requested += int64(m);
    g_allocated += int64(m);
    block->owner = nullptr;
    return block;
  }
  const int32 cls = LookupClass(m);
  auto* block = static_cast<BlockHeader*>(Heap().Alloc(int32(m)));
  if (!block) return nullptr;
  g_requested += int64(m);
  g_allocated += CLASS_SIZES[cls];
  return block;
}

void CopyFileName(char (&out)[16], const char* file)
{
  std::memset(out, 0, sizeof out);
  if (!file) return;
  const char* name = file;
  for (const char* c = file; *c; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  std::strncpy(out, name, 15);
}

void* AllocGuardedLocked(int32 total, std::size_t request, int32 line, const char* file)
{
  BlockHeader* block = TakeBlockLocked(std::size_t(total));
  if (!block) return nullptr;
  block->tag = TAG_PLAIN;
  auto* header = reinterpret_cast<MemDebugHeader*>(block + 1);
  auto* bytes = reinterpret_cast<uchar*>(header);
  std::memset(bytes, 0, std::size_t(total));
  header->startMarker = MARKER_START;
  header->secondMarker = MARKER_START;
  header->sizeWord = SizeWord(total);
  header->guardId = GUARD_ID;
  std::memset(header->reserved, SLACK_BYTE, sizeof header->reserved);
  if (file) {
    header->line = line;
    CopyFileName(header->file, file);
    header->previous = nullptr;
    header->next = g_blockList;
    if (g_blockList) g_blockList->previous = header;
    g_blockList = header;
  } else {
    header->line = -1;
    header->previous = UNLISTED;
    header->next = UNLISTED;
  }
  const int64 slack = int64(total) - DEBUG_OVERHEAD - int64(request);
  if (slack < 0 || slack > 15) GeDebugSink("MemAlloc: guard slack out of range", __LINE__, MEMORY_SOURCE);
  std::memset(bytes + sizeof(MemDebugHeader) + request, SLACK_BYTE, std::size_t(slack));
  const uint32 endMarker = MARKER_END;
  const int32 requested = int32(request);
  std::memcpy(bytes + total - 8, &endMarker, 4);
  std::memcpy(bytes + total - 4, &requested, 4);
  return bytes + sizeof(MemDebugHeader);
}

// Guarded blocks are always cleared: debug mode looks for the use of memory never written.
void* AllocLocked(std::size_t size, int32 line, const char* file, bool clear = true)
{
  if (Debug() && size <= std::size_t(0x7FFFFFFF - DEBUG_OVERHEAD - 15)) {
    const int32 total = RoundSize(int64(size), DEBUG_OVERHEAD);
    if (!total) return nullptr;
    return AllocGuardedLocked(total, size, line, file);
  }
  BlockHeader* block = TakeBlockLocked(size, clear);
  if (!block) return nullptr;
  void* data = block + 1;
  if (block->owner) {
    block->tag = PlainTag(block->owner->classIndex);
    if (clear) std::memset(data, 0, size);
  } else {
    block->tag = TAG_PLAIN; // a large block: the system has cleared it, if it was to be
  }
  return data;
}

void FreeGuardedLocked(BlockHeader* block)
{
  auto* header = reinterpret_cast<MemDebugHeader*>(block + 1);
  auto* bytes = reinterpret_cast<uchar*>(header);
  bool sound = true;
  if (header->startMarker != MARKER_START || header->secondMarker != MARKER_START) {
    GeConsolePrint("Memory Start Corrupt");
    sound = false;
  } else {
    header->startMarker = 0;
    header->secondMarker = 0;
    // The trailer can be located only through a plausible size word; one that points outside the
    // block is reported below instead of being followed.
    const int32 total = SizeFromWord(header->sizeWord);
    const int64 capacity =
      block->owner ? int64(CLASS_SIZES[block->owner->classIndex]) - SizeClassHeap::HEADER_SIZE : int64(total);
    if (SizeWordValid(header->sizeWord) && total >= DEBUG_OVERHEAD && total <= capacity) {
      uint32 endMarker;
      int32 requested;
      std::memcpy(&endMarker, bytes + total - 8, 4);
      std::memcpy(&requested, bytes + total - 4, 4);
      const int64 slack = int64(total) - DEBUG_OVERHEAD - requested;
      bool endSound = endMarker == MARKER_END && requested >= 0 && slack >= 0 && slack <= 15;
      for (int64 i = 0; endSound && i < slack; ++i)
        if (bytes[sizeof(MemDebugHeader) + requested + i] != SLACK_BYTE) endSound = false;
      if (!endSound) {
        GeConsolePrint("Memory End Corrupt");
        sound = false;
      }
    }
    if (header->previous != UNLISTED) {
      if (header->previous)
        header->previous->next = header->next;
      else
        g_blockList = header->next;
      if (header->next) header->next->previous = header->previous;
      header->previous = UNLISTED;
      header->next = UNLISTED;
    }
    if (!SizeWordValid(header->sizeWord) || SizeFromWord(header->sizeWord) > capacity) sound = false;
  }
  if (!sound) {
    GeConsolePrint("Memory Corrupt!");
    GeConsoleAlert(__LINE__, MEMORY_SOURCE);
    return;
  }
  ReleaseBlockLocked(block);
}

// --- thread caches ---

void FlushClassLocked(ThreadCache& cache, int32 cls, int32 keep)
{
  while (cache.count[cls] > keep) {
    BlockHeader* block = cache.head[cls];
    cache.head[cls] = block->nextFree;
    --cache.count[cls];
    Heap().FreeBlock(block);
  }
}

// The blocks of the thread's run of a class go back to their chunk.
void ReturnRunLocked(ThreadCache& cache, int32 cls)
{
  for (uchar* at = cache.runNext[cls]; at != cache.runEnd[cls]; at += CLASS_SIZES[cls]) {
    auto* block = reinterpret_cast<BlockHeader*>(at);
    block->owner = cache.runOwner[cls];
    Heap().FreeBlock(block);
  }
  cache.runNext[cls] = cache.runEnd[cls] = nullptr;
  cache.runOwner[cls] = nullptr;
}

struct CacheGuard
{
  ~CacheGuard()
  {
    ThreadCache& cache = t_cache;
    cache.state = 2;
    GeMemLock();
    for (int32 cls = 0; cls < CACHED_CLASSES; ++cls) {
      FlushClassLocked(cache, cls, 0);
      ReturnRunLocked(cache, cls);
    }
    GeMemUnlock();
  }
};

// A block handed out of the thread's run of a class (which holds one).
inline BlockHeader* TakeFromRun(ThreadCache& cache, int32 cls)
{
  auto* block = reinterpret_cast<BlockHeader*>(cache.runNext[cls]);
  cache.runNext[cls] += CLASS_SIZES[cls];
  block->owner = cache.runOwner[cls];
  return block;
}

// Reserves a run of up to count blocks that the chunk has never handed out, for the thread's cache;
// false when the chunk has none.
bool ReserveRunLocked(ThreadCache& cache, int32 cls, HeapChunk* chunk, int32 count)
{
  const int32 blockSize = CLASS_SIZES[cls];
  const int32 room = (chunk->totalBytes - chunk->carvedBytes) / blockSize;
  if (room <= 0) return false;
  const int32 n = count < room ? count : room;
  uchar* start = reinterpret_cast<uchar*>(chunk + 1) + chunk->carvedBytes;
  chunk->carvedBytes += n * blockSize;
  chunk->freeBytes -= n * blockSize;
  NoteTaken(Heap().classes[cls], chunk);
  cache.runNext[cls] = start;
  cache.runEnd[cls] = start + int64(n) * blockSize;
  cache.runOwner[cls] = chunk;
  return true;
}

void* RefillAndAlloc(ThreadCache& cache, int32 cls, std::size_t size, int32 line, const char* file,
                     bool clear)
{
  if (cache.state == 0) {
    static thread_local CacheGuard guard; // flushes this thread's cache when the thread ends
    (void)guard;
    cache.state = 1;
  }
  GeMemLock();
  if (cache.state != 1 || !Running() || Debug()) {
    void* data = AllocLocked(size, line, file, clear);
    GeMemUnlock();
    return data;
  }
  const int32 batch = CacheLimit(cls) / 2;
  // A chunk that has handed out blocks of its own only from its front gives the thread a run of the
  // blocks after them, untouched; the first is this request's.
  HeapChunk* chunk = Heap().ChunkWithRoom(cls);
  if (chunk != nullptr && chunk->firstFree == nullptr && ReserveRunLocked(cache, cls, chunk, batch + 1)) {
    const int64 reserved = cache.runEnd[cls] - cache.runNext[cls];
    g_requested += int64(size) + SizeClassHeap::HEADER_SIZE + reserved - CLASS_SIZES[cls];
    g_allocated += reserved;
    GeMemUnlock();
    BlockHeader* block = TakeFromRun(cache, cls);
    block->tag = PlainTag(cls);
    void* data = block + 1;
    if (clear) std::memset(data, 0, size);
    return data;
  }
  auto* block = static_cast<BlockHeader*>(Heap().Alloc(CLASS_SIZES[cls]));
  if (block) {
    g_requested += int64(size) + SizeClassHeap::HEADER_SIZE;
    g_allocated += CLASS_SIZES[cls];
    while (cache.count[cls] < batch) {
      auto* spare = static_cast<BlockHeader*>(Heap().Alloc(CLASS_SIZES[cls]));
      if (!spare) break;
      g_allocated += CLASS_SIZES[cls];
      g_requested += CLASS_SIZES[cls];
      spare->nextFree = cache.head[cls];
      cache.head[cls] = spare;
      ++cache.count[cls];
    }
  }
  GeMemUnlock();
  if (!block) return nullptr;
  block->tag = PlainTag(cls);
  void* data = block + 1;
  if (clear) std::memset(data, 0, size);
  return data;
}

// The next block of a class is written by the next request for it, usually while the caller is still
// filling this one. Scenes loaded in bulk make so many elements that their blocks are no longer in the
// cache: asking for the next block's lines now lets the fetch overlap the caller's work instead of each
// line of each new element stalling in turn. Beyond a kilobyte the caller's own streaming writes keep
// ahead well enough.
inline void PrefetchForWrite(const BlockHeader* block, int32 cls)
{
  if (block == nullptr) return;
  const auto* bytes = reinterpret_cast<const char*>(block);
  const int32 size = CLASS_SIZES[cls] < 1024 ? CLASS_SIZES[cls] : 1024;
  for (int32 offset = 0; offset < size; offset += 64) __builtin_prefetch(bytes + offset, 1);
}

// MemAllocSize, and with clear false MemAllocUncleared.
inline void* AllocateBlock(std::size_t size, int32 line, const char* file, bool clear)
{
  // Beyond 2^62 bytes no system serves the request, and adding the headers could wrap around.
  if (size == 0 || size > (std::size_t(1) << 62)) return nullptr;
  if (size <= CACHED_LIMIT - SizeClassHeap::HEADER_SIZE && Running() && !Debug()) {
    const int32 cls = LookupClass(size + SizeClassHeap::HEADER_SIZE);
    ThreadCache& cache = t_cache;
    if (cache.state == 1) {
      BlockHeader* block = cache.head[cls];
      if (block != nullptr) {
        cache.head[cls] = block->nextFree;
        --cache.count[cls];
        PrefetchForWrite(block->nextFree, cls);
      } else if (cache.runNext[cls] != cache.runEnd[cls]) {
        block = TakeFromRun(cache, cls);
        if (cache.runNext[cls] != cache.runEnd[cls])
          PrefetchForWrite(reinterpret_cast<const BlockHeader*>(cache.runNext[cls]), cls);
      }
      if (block != nullptr) {
        block->tag = PlainTag(cls);
        void* data = block + 1;
        if (clear) std::memset(data, 0, size);
        return data;
      }
    }
    return RefillAndAlloc(cache, cls, size, line, file, clear);
  }
  GeMemLock();
  void* data = AllocLocked(size, line, file, clear);
  GeMemUnlock();
  return data;
}

} // namespace

// --- SizeClassHeap ---

int32 SizeClassHeap::ClassSize(int32 index)
{
  return index >= 0 && index < CLASS_COUNT ? CLASS_SIZES[index] : 0;
}

int32 SizeClassHeap::ClassIndex(int32 bytes)
{
  if (bytes <= 0) return 0;
  if (bytes > LARGEST_CLASS) return -1;
  return LookupClass(std::size_t(bytes));
}

bool SizeClassHeap::Init(int32)
{
  // Chunks that hold live blocks are kept: forgetting them would let a later free unlink a chunk from
  // a list it is no longer in.
  for (int32 i = 0; i < CLASS_COUNT; ++i) classes[i].blockSize = CLASS_SIZES[i];
  return true;
}

void SizeClassHeap::FreeAll()
{
  for (ClassRecord& record : classes) {
    for (HeapChunk* chunk = record.first; chunk;) {
      HeapChunk* next = chunk->next;
      GeSysFree(chunk);
      chunk = next;
    }
    record.first = record.last = record.current = nullptr;
  }
  ReleaseSpares();
}

bool SizeClassHeap::ReleaseSpares()
{
  if (!spares) return false;
  for (HeapChunk* chunk = spares; chunk;) {
    HeapChunk* next = chunk->next;
    GeSysFree(chunk);
    chunk = next;
  }
  spares = nullptr;
  spareCount = 0;
  return true;
}

HeapChunk* SizeClassHeap::ChunkWithRoom(int32 cls)
{
  ClassRecord& record = classes[cls];
  const int32 blockSize = CLASS_SIZES[cls];
  HeapChunk* chunk = record.current;
  if (!chunk || !chunk->HasFree()) {
    chunk = record.first != nullptr && record.first->HasFree() ? record.first : nullptr;
    if (!chunk) {
      // Every block is cleared when it is handed out, so the chunk itself need not be.
      if (spares) {
        chunk = spares;
        spares = chunk->next;
        --spareCount;
      } else {
        chunk = static_cast<HeapChunk*>(GeSysAllocUncleared(int64(sizeof(HeapChunk)) + CHUNK_PAYLOAD));
        if (!chunk) return nullptr;
      }
      const int32 count = CHUNK_PAYLOAD / blockSize;
      chunk->classIndex = cls;
      chunk->totalBytes = chunk->freeBytes = count * blockSize;
      chunk->carvedBytes = 0;
      chunk->firstFree = nullptr;
      LinkChunkFirst(record, chunk);
    }
    record.current = chunk;
  }
  return chunk;
}

void* SizeClassHeap::Alloc(int32 size)
{
  const int32 cls = ClassIndex(size);
  if (cls < 0) return nullptr;
  const int32 blockSize = CLASS_SIZES[cls];
  HeapChunk* chunk = ChunkWithRoom(cls);
  if (chunk == nullptr) return nullptr;
  BlockHeader* block = chunk->firstFree;
  if (block) {
    chunk->firstFree = block->nextFree;
  } else {
    block = reinterpret_cast<BlockHeader*>(reinterpret_cast<uchar*>(chunk + 1) + chunk->carvedBytes);
    // Carved blocks are fresh memory, usually out of the cache: the headers of the next few are asked
    // for now, so that a run of carves (a thread cache filling up) waits for them together.
    __builtin_prefetch(
      reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(block) + 4u * uint32(blockSize)), 1);
    block->owner = chunk;
    chunk->carvedBytes += blockSize;
  }
  chunk->freeBytes -= blockSize;
  NoteTaken(classes[cls], chunk);
  return block;
}

void SizeClassHeap::Free(void* block, int32) { FreeBlock(block); }

void SizeClassHeap::FreeBlock(void* address)
{
  auto* block = static_cast<BlockHeader*>(address);
  HeapChunk* chunk = block->owner;
  ClassRecord& record = classes[chunk->classIndex];
  block->nextFree = chunk->firstFree;
  chunk->firstFree = block;
  // A full chunk that has room again goes to the front.
  if (chunk->freeBytes == 0 && chunk != record.first) {
    UnlinkChunk(record, chunk);
    LinkChunkFirst(record, chunk);
  }
  chunk->freeBytes += CLASS_SIZES[chunk->classIndex];
  // In debug mode empty chunks stay, so that a second free of a block reads its cleared markers
  // instead of memory returned to the system.
  if (chunk->freeBytes == chunk->totalBytes && !Debug()) {
    // The chunks with room come first: another one with room is the first or the second.
    HeapChunk* other = record.first != chunk ? record.first : chunk->next;
    if (other != nullptr && !other->HasFree()) other = nullptr;
    if (other) {
      UnlinkChunk(record, chunk);
      if (spareCount < SPARE_CHUNKS) {
        chunk->next = spares;
        spares = chunk;
        ++spareCount;
      } else {
        GeSysFree(chunk);
      }
      record.current = other;
      return;
    }
  }
  record.current = chunk;
}

void SizeClassHeap::Statistics()
{
  char text[64];
  std::snprintf(text, sizeof text, "%d KB requested", int(g_requested / 1024));
  GeDebugSink(text);
  std::snprintf(text, sizeof text, "%d KB allocated", int(g_allocated / 1024));
  GeDebugSink(text);
  const int64 hundredth = g_allocated / 100;
  std::snprintf(text, sizeof text, "%d%% Slack",
                hundredth ? int((g_allocated - g_requested) / hundredth) : 0);
  GeDebugSink(text);
  std::snprintf(text, sizeof text, "%d MAX_ALLOC", int(LARGEST_CLASS));
  GeDebugSink(text);
  std::snprintf(text, sizeof text, "%d SYS_ALLOC", int(g_systemBlocks));
  GeDebugSink(text);
  int64 unused = 0;
  for (const ClassRecord& record : classes)
    for (HeapChunk* c = record.first; c; c = c->next) unused += c->freeBytes;
  std::snprintf(text, sizeof text, "%f MB unused", double(unused) / 1024.0 / 1024.0);
  GeDebugSink(text);
}

// --- the public operations ---

void MemInit()
{
  GeMemLock();
  if (g_state.load(std::memory_order_relaxed) != STATE_RUNNING) {
    Heap().Init(0);
    g_debug.store(GeDebugTraceOn(), std::memory_order_relaxed);
    g_state.store(STATE_RUNNING, std::memory_order_relaxed);
  }
  GeMemUnlock();
}

void MemRefreshDebugMode()
{
  GeMemLock();
  g_debug.store(GeDebugTraceOn(), std::memory_order_relaxed);
  GeMemUnlock();
}

void MemShutdown()
{
  GeMemLock();
  g_state.store(STATE_SHUT_DOWN, std::memory_order_relaxed);
  GeMemUnlock();
  GeDebugEndOfRun();
}

void* MemAllocSize(std::size_t size, int32 line, const char* file)
{
  return AllocateBlock(size, line, file, true);
}

void* MemAllocUncleared(std::size_t size, int32 line, const char* file)
{
  return AllocateBlock(size, line, file, false);
}

void* MemAlloc(int32 size, int32 line, const char* file)
{
  if (size <= 0) return nullptr;
  return MemAllocSize(std::size_t(size), line, file);
}

void MemFree(void** address)
{
  if (!address || !*address) return;
  // After MemShutdown frees do nothing: static destructors of the ending process may still run.
  if (!Running()) return;
  auto* data = static_cast<uchar*>(*address);
  *address = nullptr;
  uint32 guardId;
  uint64 ownerWord;
  std::memcpy(&guardId, data - 8, 4);
  std::memcpy(&ownerWord, data - 16, 8);
  if (guardId == GUARD_ID || ownerWord == UNDERRUN_WORD) {
    GeMemLock();
    FreeGuardedLocked(reinterpret_cast<BlockHeader*>(data - sizeof(MemDebugHeader)) - 1);
    GeMemUnlock();
    return;
  }
  auto* block = reinterpret_cast<BlockHeader*>(data) - 1;
  if (block->owner) {
    const int32 cls = TaggedClass(block->tag);
    ThreadCache& cache = t_cache;
    if (cls >= 0 && cls < CACHED_CLASSES && cache.state == 1) {
      block->nextFree = cache.head[cls];
      cache.head[cls] = block;
      if (++cache.count[cls] > CacheLimit(cls)) {
        GeMemLock();
        FlushClassLocked(cache, cls, CacheLimit(cls) / 2);
        GeMemUnlock();
      }
      return;
    }
  }
  GeMemLock();
  ReleaseBlockLocked(block);
  GeMemUnlock();
}

void MemFreePtr(void* block) { MemFree(&block); }

void MemFill(void* start, int32 length, int32 value)
{
  if (!start || length <= 0) return;
  std::memset(start, value & 0xFF, std::size_t(length));
}

void MemCopy(const void* source, void* destination, int32 length)
{
  if (!source || !destination || length <= 0) return;
  std::memcpy(destination, source, std::size_t(length));
}

bool MemLeakReport()
{
  GeMemLock();
  if (!Debug()) {
    GeMemUnlock();
    return false;
  }
  int32 count = 0;
  // The walk consumes the list; each block is marked unlisted so that a later free leaves its former
  // neighbours alone.
  for (MemDebugHeader* header = g_blockList; header;) {
    MemDebugHeader* next = header->next;
    GeConsolePrint("%s,%ld -> %li Bytes!", header->file, long(header->line),
                   long(SizeFromWord(header->sizeWord) - DEBUG_OVERHEAD));
    header->previous = UNLISTED;
    header->next = UNLISTED;
    ++count;
    header = next;
  }
  g_blockList = nullptr;
  if (count) GeConsolePrint("%d Blocks", int(count));
  GeMemUnlock();
  return count > 0;
}

void MemStatistics()
{
  GeMemLock();
  Heap().Statistics();
  GeMemUnlock();
}

// --- MemoryPool ---

struct PoolFreeRun
{
  int32 size;
  PoolFreeRun* next;
};
static_assert(sizeof(PoolFreeRun) == 16);

struct alignas(16) PoolChunk
{
  uchar* data;
  int32 remaining; // not yet handed out, at the low end of the data
  int32 total;
  PoolChunk* next;
};
static_assert(sizeof(PoolChunk) == 32);

MemoryPool* MemoryPool::Create(int32 chunkSize)
{
  auto* pool = new (std::nothrow) MemoryPool;
  if (!pool) return nullptr;
  pool->Init(chunkSize);
  return pool;
}

void MemoryPool::Destroy(MemoryPool** pool)
{
  if (!pool || !*pool) return;
  delete *pool;
  *pool = nullptr;
}

MemoryPool::~MemoryPool()
{
  GeMemLock();
  FreeAll();
  GeMemUnlock();
}

bool MemoryPool::Init(int32 chunkSize)
{
  const int32 rounded = RoundSize(chunkSize, 0);
  if (!rounded) return false;
  chunkSize_ = rounded;
  return true;
}

void MemoryPool::FreeAll()
{
  for (PoolChunk* chunk = chunks_; chunk;) {
    PoolChunk* next = chunk->next;
    GeSysFree(chunk);
    chunk = next;
  }
  chunks_ = nullptr;
  runs_ = nullptr;
}

void* MemoryPool::Alloc(int32 size)
{
  if (++allocationsSinceCompact_ > 1000) {
    Compact();
    allocationsSinceCompact_ = 0;
  }
  // Best fit among the free runs, cut from the run's end.
  PoolFreeRun* best = nullptr;
  PoolFreeRun* bestPrevious = nullptr;
  for (PoolFreeRun *run = runs_, *previous = nullptr; run; previous = run, run = run->next) {
    if (run->size < size) continue;
    if (!best || run->size < best->size) {
      best = run;
      bestPrevious = previous;
      if (run->size == size) break;
    }
  }
  if (best) {
    if (best->size == size) {
      (bestPrevious ? bestPrevious->next : runs_) = best->next;
      return best;
    }
    best->size -= size;
    return reinterpret_cast<uchar*>(best) + best->size;
  }
  // Best fit among the chunks' remaining bytes, cut from the top of the remaining part.
  PoolChunk* fit = nullptr;
  for (PoolChunk* chunk = chunks_; chunk; chunk = chunk->next) {
    if (chunk->remaining < size) continue;
    if (!fit || chunk->remaining < fit->remaining) {
      fit = chunk;
      if (chunk->remaining == size) break;
    }
  }
  if (!fit) {
    Compact();
    const int32 total = size > chunkSize_ ? size : chunkSize_;
    fit = static_cast<PoolChunk*>(GeSysAlloc(int64(sizeof(PoolChunk)) + total));
    if (!fit) return nullptr;
    fit->data = reinterpret_cast<uchar*>(fit + 1);
    fit->remaining = fit->total = total;
    fit->next = chunks_;
    chunks_ = fit;
  }
  fit->remaining -= size;
  return fit->data + fit->remaining;
}

void MemoryPool::Free(void* address, int32 size)
{
  auto* block = static_cast<uchar*>(address);
  PoolFreeRun* previous = nullptr;
  PoolFreeRun* run = runs_;
  for (; run && reinterpret_cast<uchar*>(run) < block; previous = run, run = run->next) {
    if (reinterpret_cast<uchar*>(run) + run->size == block) {
      run->size += size;
      if (run->next && reinterpret_cast<uchar*>(run) + run->size == reinterpret_cast<uchar*>(run->next)) {
        run->size += run->next->size;
        run->next = run->next->next;
      }
      return;
    }
  }
  if (run && block + size == reinterpret_cast<uchar*>(run)) {
    auto* joined = reinterpret_cast<PoolFreeRun*>(block);
    joined->size = size + run->size;
    joined->next = run->next;
    (previous ? previous->next : runs_) = joined;
    return;
  }
  for (PoolChunk* chunk = chunks_; chunk; chunk = chunk->next)
    if (block == chunk->data + chunk->remaining) {
      chunk->remaining += size;
      return;
    }
  auto* fresh = reinterpret_cast<PoolFreeRun*>(block);
  fresh->size = size;
  fresh->next = run;
  (previous ? previous->next : runs_) = fresh;
}

void MemoryPool::Compact()
{
  for (PoolFreeRun* run = runs_; run && run->next;) {
    if (reinterpret_cast<uchar*>(run) + run->size == reinterpret_cast<uchar*>(run->next)) {
      run->size += run->next->size;
      run->next = run->next->next;
    } else {
      run = run->next;
    }
  }
  PoolFreeRun* previous = nullptr;
  for (PoolFreeRun* run = runs_; run;) {
    PoolFreeRun* next = run->next;
    bool handed = false;
    for (PoolChunk* chunk = chunks_; chunk; chunk = chunk->next)
      if (reinterpret_cast<uchar*>(run) == chunk->data + chunk->remaining) {
        chunk->remaining += run->size;
        handed = true;
        break;
      }
    if (handed)
      (previous ? previous->next : runs_) = next;
    else
      previous = run;
    run = next;
  }
  for (PoolChunk** link = &chunks_; *link;) {
    PoolChunk* chunk = *link;
    if (chunk->remaining == chunk->total) {
      *link = chunk->next;
      GeSysFree(chunk);
    } else {
      link = &chunk->next;
    }
  }
}

void MemoryPool::Statistics()
{
  char text[48];
  std::snprintf(text, sizeof text, "SBloecke %li", long(ChunkCount()));
  GeDebugSink(text);
  std::snprintf(text, sizeof text, "FBloecke %li", long(FreeRunCount()));
  GeDebugSink(text);
}

int32 MemoryPool::ChunkCount() const
{
  int32 count = 0;
  for (PoolChunk* chunk = chunks_; chunk; chunk = chunk->next) ++count;
  return count;
}

int32 MemoryPool::FreeRunCount() const
{
  int32 count = 0;
  for (PoolFreeRun* run = runs_; run; run = run->next) ++count;
  return count;
}

void* MemoryPool::AllocMem(int32 size, bool clear)
{
  const int32 rounded = RoundSize(size, 0);
  if (!rounded) return nullptr;
  GeMemLock();
  void* block = Alloc(rounded);
  GeMemUnlock();
  if (block && clear) std::memset(block, 0, std::size_t(rounded));
  return block;
}

void MemoryPool::FreeMem(void** address, int32 size)
{
  if (!address || !*address || !Running()) return;
  const int32 rounded = RoundSize(size, 0);
  if (!rounded) return;
  GeMemLock();
  Free(*address, rounded);
  GeMemUnlock();
  *address = nullptr;
}

void* MemoryPool::AllocSized(int32 size, bool clear)
{
  const int32 rounded = RoundSize(size, SIZED_OVERHEAD);
  if (!rounded) return nullptr;
  GeMemLock();
  auto* block = static_cast<uchar*>(Alloc(rounded));
  GeMemUnlock();
  if (!block) return nullptr;
  const uint32 word = SizeWord(rounded);
  std::memcpy(block, &word, 4);
  if (clear) std::memset(block + SIZED_OVERHEAD, 0, std::size_t(rounded - SIZED_OVERHEAD));
  return block + SIZED_OVERHEAD;
}

void MemoryPool::FreeSized(void** address)
{
  if (!address || !*address || !Running()) return;
  uchar* block = static_cast<uchar*>(*address) - SIZED_OVERHEAD;
  uint32 word;
  std::memcpy(&word, block, 4);
  if (!SizeWordValid(word) || SizeFromWord(word) < 16) {
    GeConsolePrint("Memory Corrupt!");
    GeConsoleAlert(__LINE__, MEMORY_SOURCE);
    return;
  }
  GeMemLock();
  Free(block, SizeFromWord(word));
  GeMemUnlock();
  *address = nullptr;
}
