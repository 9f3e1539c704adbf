// The body of the image readers' fuzz targets: the input is handed, as a memory file under the given
// name, straight to the loader of one format (its Identify is not asked, so every input reaches the
// reader). Whatever loads is checked to be whole, every row and channel row read, and saved again into
// memory in the same format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/file_loader.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"

// Pictures above this many pixels are skipped: a header may announce them legitimately (a run-length or
// JPEG stream can be tiny), but the fuzzer's time is better spent on small ones.
constexpr int64 FUZZ_PIXEL_BUDGET = int64(1) << 22;

inline BitmapLoader* FuzzedLoader(int32 saverId)
{
  static bool registered = RegisterImageFormats() != 0;
  if (!registered) return nullptr;
  RegistryEntry* cursor = nullptr;
  for (RegistryEntry* e = RegistryGetFirst(REGISTRYTYPE_BITMAP_LOADER, &cursor); e;
       e = RegistryGetNext(&cursor)) {
    auto* loader = static_cast<BitmapLoader*>(static_cast<FileLoader*>(e->GetData()));
    if (loader && loader->GetSaverId() == saverId) return loader;
  }
  return nullptr;
}

inline int FuzzImageLoader(int32 saverId, const char* leaf, const uint8_t* data, size_t size)
{
  BitmapLoader* loader = FuzzedLoader(saverId);
  if (!loader || size > (size_t(1) << 24)) return 0;
  Filename name(leaf);
  name.SetMemoryRead(data, int32(size));
  loader->Identify(name, data, int32(size < 256 ? size : 256));
  BaseBitmap bmp;
  if (loader->Load(name, &bmp, 0) != IMAGE_RESULT_OK) {
    if (bmp.GetWidth() != 0) __builtin_trap(); // a failed load leaves the bitmap empty
    return 0;
  }
  std::vector<uchar> row(size_t(bmp.GetWidth()) * 3);
  for (int32 y = 0; y < bmp.GetHeight(); ++y) {
    bmp.GetLine(y, row.data());
    for (int32 i = 0; i < bmp.GetChannelCount(); ++i)
      bmp.GetChannelLine(y, row.data(), bmp.GetChannelNumber(i));
  }
  MemoryFileBuffer buffer;
  Filename target;
  target.SetMemoryWrite(&buffer);
  SaveImageFile(target, &bmp, saverId, nullptr, SAVEBIT_ALPHA);
  buffer.Free();
  return 0;
}
