// The TIFF writer's entries for the painting module: a TIFF that carries a texture's painting file in
// its private tag 50681 beside the flattened picture, and the way back to that file.
#pragma once

#include "foundation/ge_types.h"

class BaseBitmap;
class BaseContainer;
class Filename;
class TLtexture;
using Bool = int32;

constexpr uint32 TIFFTAG_PAINTINGFILE = 50681;

// Strips of one row each, PackBits unless raw: 8-bit grey, 24 bits, 32 bits with alpha, and for painting
// bitmaps with SAVEBIT_16BIT 16 bits per sample; painting (null for none) rides in tag 50681. 1, -2, -3
// or -4.
int32 WriteTiff(const Filename& name, BaseBitmap* bitmap, int32 flags, int32 dpi, const void* painting,
                int32 paintingSize, bool raw = false);
// The texture's flattened picture, with its painting file when it has layers; -3 without a texture,
// -4 when the painting file cannot be written (and then no TIFF is written either).
int32 SaveTiffWithPaintingFile(const Filename& name, const BaseContainer* settings, int32 flags,
                               TLtexture* texture);
// Where the painting file of tag 50681 lies in the first directory; 0 (both outputs 0) when there is none
// or it does not lie inside the file.
Bool FindTiffPaintingData(const Filename& name, int32* offset, int32* size);
