// Bitmap loader and saver plug-ins: the image layer's loader and saver objects that forward to what a
// plug-in registered, so that its formats load and save like the program's own (registry types 12 and
// 19 under the plug-in id).
#pragma once

#include "bitmap/image_filter.h"
#include "hlv_filter_plugin.h"

// A plug-in's image format reader.
class BitmapLoaderPlugin
{
public:
  virtual ~BitmapLoaderPlugin() = default;
  virtual bool Identify(const Filename& name, const uchar* head, int32 count) = 0;
  virtual int32 Load(const Filename& name, BaseBitmap* bitmap, int32 frame) = 0;
};

// A plug-in's image format writer; the defaults are the image layer's.
class BitmapSaverPlugin
{
public:
  virtual ~BitmapSaverPlugin() = default;
  virtual int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer* settings, int32 flags) = 0;
  virtual Bool EditSettings(BaseContainer* settings)
  {
    (void)settings;
    return 0;
  }
  virtual Bool SupportsAlpha(BaseContainer* renderSettings)
  {
    (void)renderSettings;
    return 0;
  }
};

// Register the plug-in's object under the id; the registration takes it over. False, with nothing
// registered and the object not taken, for id 0, a null object or a taken id. A saver's suffix is the
// given one, else the image layer's default (none).
bool RegisterBitmapLoaderPlugin(int32 id, const String& name, int32 info, BitmapLoaderPlugin* loader);
bool RegisterBitmapSaverPlugin(int32 id, const String& name, int32 info, BitmapSaverPlugin* saver,
                               const String* suffix);
// The registered saver object of the id (for its names and flags); null when none.
BitmapSaver* FindBitmapSaverPlugin(int32 id);
void FreeBitmapFilterPlugins();
