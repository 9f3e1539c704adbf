/*
 * Checks the 256-entry logical palette that GeBuildPalette fills, and that the global palette
 * exists only between GeInitDisplay and GeEndDisplay, with the GDI lock taken twice by one thread.
 */
#include <gtest/gtest.h>

#include "system/ge_win_display.h"

TEST(WinDisplayTest, PaletteHoldsStaticColoursCubeAndBlack)
{
  GeLogicalPalette palette;
  GeBuildPalette(&palette);
  EXPECT_EQ(palette.version, 0x300);
  EXPECT_EQ(palette.count, 256);
  struct Case
  {
    int32 index;
    uchar r, g, b;
  };
  // The samples show a colour cube from index 10 to 225, at 10 + r + 6g + 36b with steps of 51 per
  // level: 11 is red 51, 16 is green 51, 46 is blue 51, and 225 is white.
  const Case cases[] = {
    {0, 0, 0, 0},   {7, 192, 192, 192},   {10, 0, 0, 0},  {11, 51, 0, 0}, {16, 0, 51, 0},
    {46, 0, 0, 51}, {225, 255, 255, 255}, {226, 0, 0, 0}, {245, 0, 0, 0}, {255, 255, 255, 255},
  };
  for (const Case& c : cases) {
    const GePaletteEntry& e = palette.entries[c.index];
    EXPECT_EQ(e.red, c.r) << c.index;
    EXPECT_EQ(e.green, c.g) << c.index;
    EXPECT_EQ(e.blue, c.b) << c.index;
  }
  for (const GePaletteEntry& e : palette.entries) EXPECT_EQ(e.flags, 0);
}

TEST(WinDisplayTest, PaletteExistsBetweenInitAndEnd)
{
  EXPECT_EQ(GeGetPalette(), nullptr);
  GeInitDisplay();
  ASSERT_NE(GeGetPalette(), nullptr);
  EXPECT_EQ(GeGetPalette()->entries[225].blue, 255);
  GeGdiLock();
  GeGdiLock(); // re-entrant
  GeGdiUnlock();
  GeGdiUnlock();
  GeEndDisplay();
  EXPECT_EQ(GeGetPalette(), nullptr);
}
