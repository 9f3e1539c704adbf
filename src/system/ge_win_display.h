// The display state of the system layer: the 256-entry logical palette of 8-bit displays and the
// GDI lock, held around every blit into a window and all window drawing.
#pragma once

#include "foundation/ge_types.h"

constexpr int32 GE_PALETTE_ENTRIES = 256;
constexpr int32 GE_PALETTE_VERSION = 0x300;

struct GePaletteEntry
{
  uchar red, green, blue, flags;
};

struct GeLogicalPalette
{
  int32 version;
  int32 count;
  GePaletteEntry entries[GE_PALETTE_ENTRIES];
};

// Entries 0-9 and 246-255 are the system's static colours, 10-225 a 6 x 6 x 6 colour cube (0, 51, ...
// 255; red fastest, then green, then blue), 226-245 black; every flag 0.
void GeBuildPalette(GeLogicalPalette* palette);

// Builds the palette and makes the GDI lock usable; GeEndDisplay ends both.
void GeInitDisplay();
void GeEndDisplay();
const GeLogicalPalette* GeGetPalette(); // null outside GeInitDisplay .. GeEndDisplay

// Re-entrant for the thread that holds it.
void GeGdiLock();
void GeGdiUnlock();
