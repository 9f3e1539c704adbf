// System blocks: big ones as mappings of their own in huge pages, the others over the C runtime heap
// (calloc zero-fills); and the allocator's lock as a statically initialised recursive pthread mutex, so
// that it works before any constructor has run.
#include "system/ge_sys_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

bool ListMapping(void* start, std::size_t length)
{
  pthread_mutex_lock(&g_mappingLock);
  const bool room = g_mappingCount < MAPPED_CAPACITY;
  if (room) g_mappings[g_mappingCount++] = Mapping{start, length};
  pthread_mutex_unlock(&g_mappingLock);
  return room;
}

// The length of the listed mapping at start, taken off the list; 0 when start is no mapping.
std::size_t UnlistMapping(void* start)
{
  std::size_t length = 0;
  pthread_mutex_lock(&g_mappingLock);
  for (int32 i = 0; i < g_mappingCount; ++i) {
    if (g_mappings[i].start != start) continue;
    length = g_mappings[i].length;
    g_mappings[i] = g_mappings[--g_mappingCount];
    break;
  }
  pthread_mutex_unlock(&g_mappingLock);
  return length;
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

// A test's request promises nothing: its block is cleared here.
void* Request(int64 count)
{
  if (GeSysRequest request = g_request.load(std::memory_order_acquire)) {
    void* block = request(count);
    if (block) std::memset(block, 0, std::size_t(count));
    return block;
  }
  if (count >= MAPPED_BLOCK)
    if (void* block = MapBlock(count)) return block;
  return std::calloc(1, std::size_t(count));
}

} // namespace

void* GeSysAlloc(int64 count)
{
  if (count <= 0) return nullptr;
  if (void* block = Request(count)) return block;
  if (GeMemoryHook flush = g_textureFlush.load(std::memory_order_acquire)) flush();
  GeDebugSink("GeSysAlloc: system heap refused a block, retrying after texture flush", __LINE__, __FILE__);
  if (void* block = Request(count)) return block;
  g_failures.fetch_add(1, std::memory_order_relaxed);
  if (GeMemoryHook alert = g_outOfMemory.load(std::memory_order_acquire)) alert();
  return Request(count);
}

void GeSysFree(void* block)
{
  if (!block) return;
  if (const std::size_t length = UnlistMapping(block))
    munmap(block, length);
  else
    std::free(block);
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
