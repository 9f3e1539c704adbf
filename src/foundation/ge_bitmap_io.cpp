// The bitmap services hook of the chunked file.
#include "foundation/ge_bitmap_io.h"

#include <atomic>

namespace {
std::atomic<GeBitmapIo*> g_bitmapIo{nullptr};
}

void GeSetBitmapIo(GeBitmapIo* io) { g_bitmapIo.store(io); }

GeBitmapIo* GeGetBitmapIo() { return g_bitmapIo.load(); }
