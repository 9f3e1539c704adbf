// Fuzz target of the JPEG reader (seeded with JPEG files of the tests): the library's fatal errors must
// come back as results, with no C++ object skipped by its jump.
#include "image_fuzz.h"

namespace {
// The size of the first frame header, 0 when none is found.
int64 FramePixels(const uint8_t* data, size_t size)
{
  size_t at = 2;
  while (at + 9 < size && data[at] == 0xFF) {
    const uint8_t marker = data[at + 1];
    const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return int64(data[at + 5] << 8 | data[at + 6]) * int64(data[at + 7] << 8 | data[at + 8]);
    at += 2 + length;
  }
  return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // A frame may announce 65535 x 65535 pixels in a few bytes and the reader decodes what it can.
  if (FramePixels(data, size) > FUZZ_PIXEL_BUDGET) return 0;
  return FuzzImageLoader(FILTER_JPG, "fuzz.jpg", data, size);
}
