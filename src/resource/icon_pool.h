// Icon pools: ICONPOOL blocks of the command resource format (normally resource/icons/hlv_icons.res).
// A pool names one bitmap file inside resource/icons and the rectangle of every icon in it; each pool
// is a CResourceObject of the icon pool set, numbered from 8000 in the order pools are read. Also the
// table of the program's fixed image resources, 2000 to 2032.
//
// ICONPOOL name "{" { ";" | FILENAME "file" ";" | POS x, y; | SIZE w, h; | SPACE dx, dy; | COLS n; |
//   [~] icon [x, y, w, h;] separator } "}"
// Icons without a rectangle are laid out row by row: each moves the current point right by its width
// plus the spacing, and after COLS icons back to the row start and down; "|" after an icon gives the
// next icon the same rectangle.
#pragma once

#include "foundation/ge_filename.h"
#include "foundation/ge_types.h"

class TextParser;

// Data ids of a pool description (the container under data id 0) and of its icons.
enum : int32
{
  ICONPOOL_DESCRIPTION = 0,
  ICONPOOL_FILE = int32(GeFourCC("name")),
  ICONPOOL_ICON = int32(GeFourCC("icon")),
  ICON_ID = int32(GeFourCC("idid")),
  ICON_X = int32(GeFourCC("xpos")),
  ICON_Y = int32(GeFourCC("ypos")),
  ICON_WIDTH = int32(GeFourCC("wdth")),
  ICON_HEIGHT = int32(GeFourCC("heig")),
};

// The number of the first pool read in the process; it only grows.
constexpr int32 ICONPOOL_FIRST_NUMBER = 8000;

// Reads an ICONPOOL block into the icon pool set; the parser stands on the keyword.
bool ReadIconPoolBlock(TextParser& parser);

// The fixed image resources.
constexpr int32 IMAGE_RESOURCE_FIRST = 2000;
constexpr int32 IMAGE_RESOURCE_LAST = 2032;
// The file of an image resource: resource/bmp/<file>, for 2013 resource/icons/objectmanager.tif. An
// empty name (and a debug message) for a number outside the table. The loading into a bitmap builds
// on this.
Filename GetImageResourceFile(int32 number);
