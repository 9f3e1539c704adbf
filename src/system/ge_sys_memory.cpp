// System blocks over the C runtime heap (calloc zero-fills), and the allocator's lock as a
// statically initialised recursive pthread mutex, so that it works before any constructor has run.
#include "system/ge_sys_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_memory.h"

namespace {

pthread_mutex_t g_memLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
bool g_lockUsed = false; // read and written only under g_memLock
std::atomic<int32> g_failures{0};
std::atomic<GeMemoryHook> g_textureFlush{nullptr};
std::atomic<GeMemoryHook> g_outOfMemory{nullptr};
std::atomic<GeSysRequest> g_request{nullptr};

// calloc takes large blocks as fresh pages that the system has cleared already, so that a big image
// costs no pass over its memory before it is filled. A test's request promises nothing: its block is
// cleared here.
void* Request(int64 count)
{
  if (GeSysRequest request = g_request.load(std::memory_order_acquire)) {
    void* block = request(count);
    if (block) std::memset(block, 0, std::size_t(count));
    return block;
  }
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
  if (block) std::free(block);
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
