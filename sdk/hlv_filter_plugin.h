// The registration records of bitmap loader and saver plug-ins (plug-in types 22 and 23): the image
// layer asks a loader whether a file is its format and has it load the file into a bitmap, and has a
// saver write a bitmap in its format. The class objects below and their fill functions make such a
// record from an object whose operations do the work.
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

// 48 pointer-sized words, the callbacks methods of head.user as for the loader. The info flags
// 0x10000000 (the suffix is forced on render output names) and 0x08000000 (a movie format) become the
// saver's flags. A null callback keeps the image layer's default.
struct BitmapSaverRecord
{
  PluginRecordHead head;
  void* reserved[3];
  // The file-name suffix without the point; null keeps the image layer's default.
  const String* suffix;
  int32 (*save)(void* user, const Filename* name, BaseBitmap* bitmap, BaseContainer* settings, int32 flags);
  int32 (*editSettings)(void* user, BaseContainer* settings);
  int32 (*supportsAlpha)(void* user, BaseContainer* renderSettings);
  void* further[28];
};
static_assert(offsetof(BitmapSaverRecord, suffix) == 16 * sizeof(void*));
static_assert(offsetof(BitmapSaverRecord, save) == 17 * sizeof(void*));
static_assert(offsetof(BitmapSaverRecord, editSettings) == 18 * sizeof(void*));
static_assert(offsetof(BitmapSaverRecord, supportsAlpha) == 19 * sizeof(void*));
static_assert(sizeof(BitmapSaverRecord) == 48 * sizeof(void*));

// Info bits of a saver registration that become its flag words.
constexpr int32 BITMAPSAVER_INFO_FORCESUFFIX = 0x10000000;
constexpr int32 BITMAPSAVER_INFO_MOVIE = 0x08000000;

// The class object of a loader. Identify sees the first count bytes of the file (at most 256) and must
// not open it; Load answers an image result (see BitmapLoaderRecord).
class BitmapLoaderPlugin
{
public:
  virtual ~BitmapLoaderPlugin() = default;
  virtual bool Identify(const Filename& name, const uint8* head, int32 count) = 0;
  virtual int32 Load(const Filename& name, BaseBitmap* bitmap, int32 frame) = 0;
};

// The class object of a saver; the defaults are the image layer's (no settings dialog, no alpha).
class BitmapSaverPlugin
{
public:
  virtual ~BitmapSaverPlugin() = default;
  virtual int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer* settings, int32 flags) = 0;
  // The settings dialog of the saver; true when the settings were changed.
  virtual int32 EditSettings(BaseContainer* /*settings*/) { return 0; }
  virtual int32 SupportsAlpha(BaseContainer* /*renderSettings*/) { return 0; }
};

// Clear the record and fill it for the object: the info word, the object as user data with the
// object-freeing function, and the forwarders to its operations; a saver's suffix (kept by the caller
// until the registration, null for the image layer's default) too. Null for a null record or object.
BitmapLoaderRecord* FillBitmapLoaderPluginCallbacks(BitmapLoaderRecord* record, int32 info,
                                                    BitmapLoaderPlugin* loader);
BitmapSaverRecord* FillBitmapSaverPluginCallbacks(BitmapSaverRecord* record, int32 info,
                                                  BitmapSaverPlugin* saver, const String* suffix);
