// The program's built-in images by image resource number (2000 to 2032), loaded into a bitmap.
#pragma once

#include "foundation/ge_types.h"

class BaseBitmap;

// What the bitmap's Load answers for the image's file; 0 (and the bitmap untouched, the debug sink
// told) for a number outside the table.
int32 LoadImageResource(BaseBitmap* bitmap, int32 number);
