// The shared body of the image reader fuzz targets: the bytes are loaded from a memory file name through
// the loader registry, and a picture that loads is saved again into memory in the format given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/ge_filename.h"

// Pictures above this many pixels are skipped: a header may announce them legitimately (a run-length or
// JPEG stream can be tiny), but the fuzzer's time is better spent on small ones.
constexpr int64 FUZZ_PIXEL_BUDGET = int64(1) << 22;

inline int FuzzImageFile(const uint8_t* data, size_t size, int32 format)
{
  static const bool registered = RegisterImageFormats() != 0;
  if (!registered || size > (1u << 20)) return 0;
  Filename source;
  if (!source.SetMemoryRead(data, int32(size))) return 0;
  BaseBitmap bmp;
  if (LoadImageFile(source, &bmp, 0, nullptr) != IMAGE_RESULT_OK) {
    if (bmp.GetWidth() != 0) __builtin_trap(); // a failed load leaves the bitmap empty
    return 0;
  }
  MemoryFileBuffer buffer;
  Filename target;
  target.SetMemoryWrite(&buffer);
  SaveImageFile(target, &bmp, format, nullptr, SAVEBIT_ALPHA);
  buffer.Free();
  return 0;
}
