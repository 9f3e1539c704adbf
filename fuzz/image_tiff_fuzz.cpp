// Fuzz target of the TIFF reader (seeded with the TIFF test files): nothing may crash, read outside the
// file, allocate more than the file can justify or loop without end.
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return FuzzImageLoader(FILTER_TIF, "fuzz.tif", data, size);
}
