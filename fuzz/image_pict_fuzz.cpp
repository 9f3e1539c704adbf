// Fuzz target of the PICT reader: any bytes as a file, read into a bitmap.
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return FuzzImageLoader(FILTER_PICT, "fuzz.pct", data, size);
}
