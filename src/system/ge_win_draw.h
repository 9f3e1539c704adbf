// Window drawing, the layer's font kinds with their text measurement, and the default colour table.
// The drawing operations themselves are GeWinWindow's (system/ge_win_window.h); they draw into the
// window's framebuffer, or into its off-screen buffer while off-screen drawing is on, and what reached
// the framebuffer is shown when the outermost DrawEnd is reached.
#pragma once

#include "foundation/ge_types.h"
#include "system/ge_win_window.h"

class BaseContainer;
class GeFont;
class String;
struct GeWinFramebuffer;

// Flags of GeWinWindow::DrawTextBox; neither left nor right centres, neither top nor bottom too.
enum : int32
{
  GE_TEXT_TRANSPARENT = 0x1,
  GE_TEXT_LEFT = 0x2,
  GE_TEXT_RIGHT = 0x4, // wins over left
  GE_TEXT_TOP = 0x8,
  GE_TEXT_BOTTOM = 0x10, // wins over top
  GE_TEXT_SHORTEN = 0x20,
};
// A box's x2 or y2 of this value: as wide as the text, as high as the font.
constexpr int32 GE_TEXT_FIT = 0x40000000;

constexpr int32 GE_COLOR_TABLE_SIZE = 29;
// The default colour table, 0x00RRGGBB; an index outside it selects entry 0.
uint32 GeWinGetDefaultColor(int32 index);

// Text measurement on the layer's font kinds 0 (sans-serif), 1 (bold) and 2 (monospace); any other
// kind measures as 0. Both answer 8 before the layer is ready.
int32 GeWinGetTextWidth(int32 kind, const String& text);
int32 GeWinGetFontHeight(int32 kind);
GeFont* GeWinGetFont(int32 kind);
// The text as a box of the width shows it when shortening: cut at its end until it fits with "..."
// appended; "..." alone when nothing of it fits; the text itself when it fits whole.
String GeWinShortenText(int32 kind, const String& text, int32 width);
// Makes a font description the font of kind 1, 2 or, for any other kind, 0; the measurements are
// taken anew. A description whose font cannot be made leaves the kind as it was.
void GeWinDefineFont(const BaseContainer& description, int32 kind);
// The usable area of the display nearest to the point, right and bottom exclusive; false before the
// layer is ready or without a display.
bool GeWinGetWorkArea(int32 x, int32 y, int32* x1, int32* y1, int32* x2, int32* y2);

// Called by WindowEventHook; GeWinEnd frees what they made through GeWinEndDrawing.
void GeWinInitFonts();
void GeWinInitColors();
void GeWinEndDrawing();

// Where a window's drawing lands now: the framebuffer or the off-screen buffer (surface), the window
// point of its pixel (0, 0), and the area of its pixels that drawing may change (the clip rectangle
// and the surface's bounds; right and bottom exclusive). False for an invalid window or no memory.
struct GeWinDrawTarget
{
  GeWinFramebuffer* surface = nullptr;
  int32 originX = 0, originY = 0;
  GeWinRect clip;
};
bool GeWinGetDrawTarget(GeWinWindow* window, GeWinDrawTarget* target);
// Tells the layer that an area of the target's pixels changed: a framebuffer area is shown at the
// outermost DrawEnd, or at once when drawing was not begun.
void GeWinMarkDrawn(GeWinWindow* window, const GeWinRect& area);

// The window's reset frees its off-screen buffer.
void GeWinFreeDrawState(GeWinWindow* window);
