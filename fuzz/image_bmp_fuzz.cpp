// Fuzz target of the BMP reader (seeded with the BMP test files).
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Run-length data may end a picture of any size at once: sizes past the budget are skipped.
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
    auto le32 = [&](size_t o) {
      return int32(data[o] | data[o + 1] << 8 | data[o + 2] << 16 | uint32(data[o + 3]) << 24);
    };
    const int64 w = le32(18), h = le32(22);
    if ((w < 0 ? -w : w) * (h < 0 ? -h : h) > FUZZ_PIXEL_BUDGET) return 0;
  }
  return FuzzImageLoader(FILTER_BMP, "fuzz.bmp", data, size);
}
