// The display palette and the GDI lock.
#include "system/ge_win_display.h"

#include <mutex>

namespace {

// There is no system palette here: the static colours are the twenty that 8-bit displays reserve.
constexpr GePaletteEntry kStaticLow[10] = {
  {0, 0, 0, 0},     {128, 0, 0, 0},   {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
  {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
};
constexpr GePaletteEntry kStaticHigh[10] = {
  {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},
  {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0}, {255, 255, 255, 0},
};

// Recursive, so code that already holds the lock through DrawBegin can take it again, as
// OffScreenOff does.
std::recursive_mutex g_gdi_lock;
GeLogicalPalette g_palette;
bool g_display = false;

} // namespace

void GeBuildPalette(GeLogicalPalette* palette)
{
  if (!palette) return;
  palette->version = GE_PALETTE_VERSION;
  palette->count = GE_PALETTE_ENTRIES;
  // Both ends are filled in the same loop: entry i and entry 246 + i, for i from 0 to 9.
  for (int32 i = 0; i < 10; i++) {
    palette->entries[i] = kStaticLow[i];
    palette->entries[246 + i] = kStaticHigh[i];
  }
  int32 n = 10;
  // The cube fills 216 entries from 10, so n ends at 226; for example, red 1, green 0, blue 0
  // lands at entry 11 as (51, 0, 0).
  for (int32 blue = 0; blue < 6; blue++)
    for (int32 green = 0; green < 6; green++)
      for (int32 red = 0; red < 6; red++)
        palette->entries[n++] = {uchar(red * 51), uchar(green * 51), uchar(blue * 51), 0};
  // The entries left before the high static colours are set to black, so no entry keeps an unset
  // value.
  for (; n < 246; n++) palette->entries[n] = {0, 0, 0, 0};
}

void GeInitDisplay()
{
  GeBuildPalette(&g_palette);
  g_display = true;
}

void GeEndDisplay() { g_display = false; }

// GeEndDisplay only clears the flag; the built palette stays in g_palette but is no longer handed
// out.
const GeLogicalPalette* GeGetPalette() { return g_display ? &g_palette : nullptr; }

void GeGdiLock() { g_gdi_lock.lock(); }
void GeGdiUnlock() { g_gdi_lock.unlock(); }
