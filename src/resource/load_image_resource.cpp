// Loading of the built-in images through the bitmap's own loader.
#include "resource/load_image_resource.h"

#include "bitmap/base_bitmap.h"
#include "foundation/ge_filename.h"
#include "resource/icon_pool.h"

int32 LoadImageResource(BaseBitmap* bitmap, int32 number)
{
  // The file name service reports a number outside the table to the debug sink itself.
  Filename file = GetImageResourceFile(number);
  if (!file.Content()) return 0;
  if (!bitmap) return 0;
  return bitmap->Load(file, 0, nullptr);
}
