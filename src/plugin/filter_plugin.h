// Bitmap loader and saver plug-ins (plug-in types 22 and 23): their entries in the plug-in tree, which
// are the image layer's loader and saver objects that the registry holds (types 12 and 19 under the
// plug-in id) and that call the registered record; and the registration wrappers through which the
// program's own formats take the same path as a library's.
#pragma once

#include "bitmap/image_filter.h"
#include "hlv_filter_plugin.h"

// Registers the class object under the id through RegisterPlugin; the registration takes the object
// over. False, with nothing registered and the object not taken, for id 0, a null object or a taken id.
// A saver's suffix is the given one, else the image layer's default (none); the info bits
// BITMAPSAVER_INFO_* become its flags.
bool RegisterBitmapLoaderPlugin(int32 id, const String& name, int32 info, BitmapLoaderPlugin* loader);
bool RegisterBitmapSaverPlugin(int32 id, const String& name, int32 info, BitmapSaverPlugin* saver,
                               const String* suffix);

// The program's own formats: the image layer's loader under a fresh id (answered in id) and its saver
// under the format id, with the saver's name, suffix and flags. The objects stay the program's; their
// further operations (the saver id of a loader, a saver's capabilities, movie operations and option
// flag) are answered by them.
bool RegisterImageLoader(BitmapLoader* loader, const String& name, int32* id);
bool RegisterImageSaver(int32 id, BitmapSaver* saver);
// Whether the saver registered under the id is one of the program's own formats.
bool IsImageSaverRegistered(int32 id);

// The saver registered under the id, the program's or a library's; null when none.
BitmapSaver* FindBitmapSaverPlugin(int32 id);
// Deletes every loader and saver entry (the shut-down, and tests).
void FreeBitmapFilterPlugins();
