// The bitmap services that the chunked file needs for image values: the width of a bitmap, and saving
// into and loading from a (memory) file name through the registered image savers and loaders. The
// bitmap subsystem installs the real implementation; until it does, image values hold no image.
#pragma once

#include "foundation/ge_types.h"

class BaseBitmap;
class BaseContainer;
class Filename;

class GeBitmapIo
{
public:
  virtual ~GeBitmapIo() = default;
  // 0 for an empty bitmap.
  virtual int32 GetWidth(const BaseBitmap* bitmap) = 0;
  // Image results: 1 success, -2 unsupported, -3 no memory, -4 disk or codec error.
  virtual int32 Save(BaseBitmap* bitmap, const Filename& name, int32 format,
                     const BaseContainer& settings) = 0;
  // Frees the bitmap's old image and loads the file; 1 on success.
  virtual int32 Load(BaseBitmap* bitmap, const Filename& name) = 0;
};

// The installed implementation, or null. Installing null removes it.
void GeSetBitmapIo(GeBitmapIo* io);
GeBitmapIo* GeGetBitmapIo();
// Loads the bitmap from an image file held in memory through the installed implementation; false
// without one, without a bitmap, or when the image cannot be decoded.
bool GeLoadBitmapFromMemory(BaseBitmap* bitmap, const void* data, int32 size);
