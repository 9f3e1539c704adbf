// Plain text on the system clipboard (UTF-8 at the boundary). Each operation needs a window of the
// program to exist, as the clipboard belongs to one; without one it fails and changes nothing.
//
// Bitmaps stay inside the program: the bitmap clipboard is the program's own, a copy of the last image
// put there, kept as a packed 24-bit device-independent bitmap (header, rows last row first).
#pragma once

#include "foundation/ge_string.h"

#include <vector>

class BaseBitmap;

bool GeClipboardHasText();
bool GeSetClipboardText(const String& text);
bool GeGetClipboardText(String& text);

bool GeClipboardHasBitmap();
// Takes the packed bitmap over as the clipboard's image.
void GeSetClipboardBitmap(std::vector<uchar>&& packed);
// Fills the bitmap from the clipboard's image; false (the bitmap untouched) without one.
bool GeGetClipboardBitmap(BaseBitmap* bitmap);
