// The registration record of a bitmap loader plug-in (plug-in type 22): the image layer asks it
// whether a file is its format and has it load the file into a bitmap.
#pragma once

#include <cstddef>

#include "hlv_plugin.h"

// 48 pointer-sized words. The callbacks are methods of the user object (head.user), which head.free
// destroys when the registration goes.
struct BitmapLoaderRecord
{
  PluginRecordHead head;
  void* reserved[3];
  // True when the file is this format; fileHead holds the first count bytes of the file.
  bool (*identify)(void* user, const Filename* name, const uint8* fileHead, int32 count);
  // An image result: 1 loaded, -1 not opened, -2 not this format, -3 out of memory, -4 read error,
  // -5 damaged.
  int32 (*load)(void* user, const Filename* name, BaseBitmap* bitmap, int32 frame);
  void* further[30];
};
static_assert(offsetof(BitmapLoaderRecord, identify) == 16 * sizeof(void*));
static_assert(offsetof(BitmapLoaderRecord, load) == 17 * sizeof(void*));
static_assert(sizeof(BitmapLoaderRecord) == 48 * sizeof(void*));
