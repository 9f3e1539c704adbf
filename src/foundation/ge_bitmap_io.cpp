// The bitmap services hook of the chunked file.
#include "foundation/ge_bitmap_io.h"

#include <atomic>

#include "foundation/ge_filename.h"

namespace {
// Starts null, so every lookup reports no implementation until one is installed; being atomic,
// installing and looking up may happen on different threads.
std::atomic<GeBitmapIo*> g_bitmapIo{nullptr};
}

void GeSetBitmapIo(GeBitmapIo* io) { g_bitmapIo.store(io); }

GeBitmapIo* GeGetBitmapIo() { return g_bitmapIo.load(); }

bool GeLoadBitmapFromMemory(BaseBitmap* bitmap, const void* data, int32 size)
{
  GeBitmapIo* io = GeGetBitmapIo();
  if (!io || !bitmap) return false;
  Filename memory;
  memory.SetMemoryRead(data, size);
  // Only the result 1 counts as success; any other result code from Load becomes false.
  return io->Load(bitmap, memory) == 1;
}
