// System blocks: big ones as mappings of their own in huge pages, a few of them kept for reuse once
// freed, the others over the C runtime heap (calloc zero-fills); and the allocator's lock as a
// statically initialised recursive pthread mutex, so that it works before any constructor has run.
#include "system/ge_sys_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_memory.h"

namespace {

pthread_mutex_t g_memLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
bool g_lockUsed = false; // read and written only under g_memLock
std::atomic<int32> g_failures{0};
std::atomic<GeMemoryHook> g_textureFlush{nullptr};
std::atomic<GeMemoryHook> g_outOfMemory{nullptr};
std::atomic<GeSysRequest> g_request{nullptr};

// Blocks from here on (images, whole files read at once) are mappings of their own, aligned to and
// asking for 2 MB pages: the first touch of a fresh 4 KB page is a fault, and filling a 200 MB picture
// page by page costs far more than decoding it. Each mapping is listed, so that GeSysFree knows what it
// unmaps; when the list is full, blocks come from the heap again.
constexpr int64 MAPPED_BLOCK = int64(2) << 20;
constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t(2) << 20;
constexpr int32 MAPPED_CAPACITY = 1024;

struct Mapping
{
  void* start;
  std::size_t length;
};
pthread_mutex_t g_mappingLock = PTHREAD_MUTEX_INITIALIZER;
Mapping g_mappings[MAPPED_CAPACITY]; // the first g_mappingCount are in use
int32 g_mappingCount = 0;

// Freed mappings kept for the next big request of about their size: a scene loaded again, or the
// next picture of a sequence, then finds its memory mapped and faulted in instead of taking fresh pages
// one fault and one clearing at a time. Newest last; the oldest go back first when the budget is full.
constexpr int32 SPARE_CAPACITY = 8;
constexpr std::size_t SPARE_BUDGET = std::size_t(256) << 20;
Mapping g_spares[SPARE_CAPACITY]; // the first g_spareCount, under g_mappingLock
int32 g_spareCount = 0;
std::size_t g_spareBytes = 0;

// Under g_mappingLock.
bool ListMappingLocked(void* start, std::size_t length)
{
  if (g_mappingCount == MAPPED_CAPACITY) return false;
  g_mappings[g_mappingCount++] = Mapping{start, length};
  return true;
}

bool ListMapping(void* start, std::size_t length)
{
  pthread_mutex_lock(&g_mappingLock);
  const bool room = ListMappingLocked(start, length);
  pthread_mutex_unlock(&g_mappingLock);
  return room;
}

// Under g_mappingLock: the spare at index leaves the list, the order of the others kept.
Mapping TakeSpareLocked(int32 index)
{
  const Mapping spare = g_spares[index];
  for (int32 i = index + 1; i < g_spareCount; ++i) g_spares[i - 1] = g_spares[i];
  --g_spareCount;
  g_spareBytes -= spare.length;
  return spare;
}

// A kept mapping of at least length bytes that wastes little of itself, listed again as in use; null
// when none fits.
void* ReuseSpare(std::size_t length)
{
  const std::size_t slack = length / 4 > std::size_t(MAPPED_BLOCK) ? length / 4 : std::size_t(MAPPED_BLOCK);
  void* block = nullptr;
  pthread_mutex_lock(&g_mappingLock);
  int32 best = -1;
  for (int32 i = 0; i < g_spareCount; ++i)
    if (g_spares[i].length >= length && g_spares[i].length - length <= slack &&
        (best < 0 || g_spares[i].length < g_spares[best].length))
      best = i;
  if (best >= 0 && g_mappingCount < MAPPED_CAPACITY) {
    const Mapping spare = TakeSpareLocked(best);
    ListMappingLocked(spare.start, spare.length);
    block = spare.start;
  }
  pthread_mutex_unlock(&g_mappingLock);
  return block;
}

// Takes the listed mapping at start off the list and keeps it as a spare, giving back to the system
// what the budget has no room for. False when start is no mapping.
bool ReleaseMapping(void* start)
{
  Mapping unmapped[SPARE_CAPACITY + 1];
  int32 unmappedCount = 0;
  bool found = false;
  pthread_mutex_lock(&g_mappingLock);
  for (int32 i = 0; i < g_mappingCount; ++i) {
    if (g_mappings[i].start != start) continue;
    const Mapping mapping = g_mappings[i];
    g_mappings[i] = g_mappings[--g_mappingCount];
    found = true;
    if (mapping.length > SPARE_BUDGET) {
      unmapped[unmappedCount++] = mapping;
      break;
    }
    while (g_spareCount == SPARE_CAPACITY || g_spareBytes + mapping.length > SPARE_BUDGET)
      unmapped[unmappedCount++] = TakeSpareLocked(0);
    g_spares[g_spareCount++] = mapping;
    g_spareBytes += mapping.length;
    break;
  }
  pthread_mutex_unlock(&g_mappingLock);
  for (int32 i = 0; i < unmappedCount; ++i) munmap(unmapped[i].start, unmapped[i].length);
  return found;
}

// A fresh mapping of count bytes (cleared by the system) starting on a huge page; null when the system
// refuses or the list is full.
void* MapBlock(int64 count)
{
  const std::size_t length = (std::size_t(count) + 4095) & ~std::size_t(4095);
  const std::size_t reserve = length + HUGE_PAGE;
  void* area = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  // Only the aligned part is kept: the slack before and after it goes back at once.
  const auto first = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t start = (first + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  if (start > first) munmap(area, start - first);
  const std::uintptr_t end = start + length;
  if (first + reserve > end) munmap(reinterpret_cast<void*>(end), first + reserve - end);
  void* block = reinterpret_cast<void*>(start);
  madvise(block, length, MADV_HUGEPAGE); // a hint: without huge pages the block works all the same
  if (!ListMapping(block, length)) {
    munmap(block, length);
    return nullptr;
  }
  return block;
}

// The blocks that reach the C runtime heap are below MAPPED_BLOCK: the allocator's chunks and the
// arrays that grow with a document. Left to itself the runtime gives the top of its heap back whenever
// a block there is freed and maps mid-sized blocks on their own, so a set of some thousand elements
// built and freed again faults all its memory in anew each time. Blocks from MAPPED_BLOCK on are ours
// to map, so the runtime keeps everything below that in its heap, and keeps up to 32 MB free at the
// top of it.
bool TuneRuntimeHeap()
{
  mallopt(M_MMAP_THRESHOLD, int(MAPPED_BLOCK));
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  return true;
}

// A test's request promises nothing: its block is cleared here when the caller wants it clear. Kept
// mappings serve only the system's own requests, so that a test's request sees every big block.
void* Request(int64 count, bool clear)
{
  if (GeSysRequest request = g_request.load(std::memory_order_acquire)) {
    void* block = request(count);
    if (block && clear) std::memset(block, 0, std::size_t(count));
    return block;
  }
  if (count >= MAPPED_BLOCK) {
    if (void* block = ReuseSpare((std::size_t(count) + 4095) & ~std::size_t(4095))) {
      if (clear) std::memset(block, 0, std::size_t(count));
      return block;
    }
    if (void* block = MapBlock(count)) return block;
  }
  static const bool tuned = TuneRuntimeHeap();
  (void)tuned;
  return clear ? std::calloc(1, std::size_t(count)) : std::malloc(std::size_t(count));
}

void* Allocate(int64 count, bool clear)
{
  if (count <= 0) return nullptr;
  if (void* block = Request(count, clear)) return block;
  GeSysReleaseSpares();
  if (GeMemoryHook flush = g_textureFlush.load(std::memory_order_acquire)) flush();
  GeDebugSink("GeSysAlloc: system heap refused a block, retrying after texture flush", __LINE__, __FILE__);
  if (void* block = Request(count, clear)) return block;
  g_failures.fetch_add(1, std::memory_order_relaxed);
  if (GeMemoryHook alert = g_outOfMemory.load(std::memory_order_acquire)) alert();
  return Request(count, clear);
}

} // namespace

void* GeSysAlloc(int64 count) { return Allocate(count, true); }

void* GeSysAllocUncleared(int64 count) { return Allocate(count, false); }

void GeSysFree(void* block)
{
  if (block != nullptr && !ReleaseMapping(block)) std::free(block);
}

void GeSysReleaseSpares()
{
  Mapping unmapped[SPARE_CAPACITY];
  pthread_mutex_lock(&g_mappingLock);
  const int32 count = g_spareCount;
  for (int32 i = 0; i < count; ++i) unmapped[i] = g_spares[i];
  g_spareCount = 0;
  g_spareBytes = 0;
  pthread_mutex_unlock(&g_mappingLock);
  for (int32 i = 0; i < count; ++i) munmap(unmapped[i].start, unmapped[i].length);
}

void GeMemLock()
{
  pthread_mutex_lock(&g_memLock);
  if (!g_lockUsed) {
    g_lockUsed = true;
    MemInit();
  }
}

void GeMemUnlock() { pthread_mutex_unlock(&g_memLock); }

int32 GeGetSysAllocFailures() { return g_failures.load(std::memory_order_relaxed); }

void GeSetTextureFlushHook(GeMemoryHook hook) { g_textureFlush.store(hook, std::memory_order_release); }
void GeSetOutOfMemoryAlertHook(GeMemoryHook hook) { g_outOfMemory.store(hook, std::memory_order_release); }
void GeSetSysRequestForTest(GeSysRequest request) { g_request.store(request, std::memory_order_release); }
