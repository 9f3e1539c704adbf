// Window drawing into framebuffers: begin and end under the GDI lock, clipping, off-screen passes,
// lines, rectangles, texts, bitmaps and scrolling; the font kinds, their measurement caches and the
// default colour table; the window geometry.
#include "system/ge_win_draw.h"

#include "bitmap/base_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_string.h"
#include "system/ge_win_display.h"
#include "system/ge_win_fonts.h"
#include "system/ge_win_framebuffer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

namespace {

// Read only through GeWinGetDefaultColor; the entries are packed as Rgb packs them, red in bits
// 16-23.
constexpr uint32 DefaultColorTable[GE_COLOR_TABLE_SIZE] = {
  0x000000, 0xFFFFFF, 0xC0C0C0, 0xFF8080, 0x80FF80, 0x8080FF, 0xFFFF80, 0x808080, 0xFF0000, 0x00FF00,
  0x0000FF, 0xFFFF00, 0x646464, 0x800000, 0x008000, 0x000080, 0x808000, 0xD8D8D8, 0xFF8000, 0x6C3600,
  0xFF00FF, 0x808080, 0xFFEE7D, 0xFFB579, 0xFF9090, 0x82B8C6, 0x6264B0, 0x80AF70, 0x8C4848,
};
// Indices into DefaultColorTable that SetDefaultColors gives a window; the pen and the background
// start from the same entry.
constexpr int32 DEFAULT_TEXT = 0, DEFAULT_BACKGROUND = 2, DEFAULT_PEN = 2;
constexpr int32 KIND_COUNT = 3;
constexpr int32 FONT_PIXEL_SIZE = 11;
// Answered by the width and height queries before the layer is ready, so layout code still gets a
// nonzero size.
constexpr int32 NOT_READY_MEASURE = 8;
// What the font height is measured on: capitals, descenders and digits.
const char* const HEIGHT_SAMPLE = "WYXqw129gy";

// One font per kind, indexed through KindSlot; GeWinGetFont falls back to slot 0 when a slot is
// null.
GeFont* g_fonts[KIND_COUNT] = {};
bool g_colorsReady = false;
// Measured height per kind; 0 means not yet measured, and ForgetMeasures clears every entry.
int32 g_heights[KIND_COUNT] = {};
// A cache holding only the last width measured, keyed by kind and text.
struct
{
  int32 kind = 0;
  String text;
  int32 width = 0;
} g_lastWidth;

void Note(const char* text) { GeDebugSink(text, 0, "ge_win_draw"); }

// The measurement caches; a font of a kind changed.
void ForgetMeasures()
{
  for (int32& height : g_heights) height = 0;
  g_lastWidth.kind = 0;
  g_lastWidth.text = String();
  g_lastWidth.width = 0;
}

// Kinds other than 1 and 2 share slot 0, so an unknown kind draws and measures with the first
// font.
int32 KindSlot(int32 kind) { return kind == 1 || kind == 2 ? kind : 0; }

uint32 Rgb(int32 red, int32 green, int32 blue)
{
  // Each channel keeps its low 8 bits, so red 256 becomes 0 and red -1 becomes 255.
  return uint32(red & 0xFF) << 16 | uint32(green & 0xFF) << 8 | uint32(blue & 0xFF);
}

GeWinRect Intersect(const GeWinRect& a, const GeWinRect& b)
{
  return GeWinRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

// Right and bottom are exclusive, so a rectangle with left equal to right is empty.
bool IsEmpty(const GeWinRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// pending tells whether into already holds an area: the first area replaces it, and later ones
// grow it to the bounding box; {0,0,5,5} then {10,10,12,12} gives {0,0,12,12}.
void Unite(GeWinRect& into, int32& pending, const GeWinRect& area)
{
  if (!pending) {
    into = area;
    pending = 1;
    return;
  }
  into.left = std::min(into.left, area.left);
  into.top = std::min(into.top, area.top);
  into.right = std::max(into.right, area.right);
  into.bottom = std::max(into.bottom, area.bottom);
}

void SetDefaultColors(GeWinWindow* window)
{
  window->textColor = DefaultColorTable[DEFAULT_TEXT];
  window->backgroundColor = DefaultColorTable[DEFAULT_BACKGROUND];
  window->penColor = DefaultColorTable[DEFAULT_PEN];
}

GeFont* WindowFont(GeWinWindow* window) { return GeWinGetFont(window->fontKind); }

void ShowDrawn(GeWinWindow* window)
{
  // Nothing is presented unless an area was marked; the flag is cleared before presenting.
  if (!window->drawnPending) return;
  window->drawnPending = 0;
  GeWinPresent(window, &window->drawnArea);
}

// Fills an area of window coordinates (right and bottom exclusive) with a colour, inside the clip.
void Fill(GeWinWindow* window, const GeWinDrawTarget& target, GeWinRect area, uint32 colour)
{
  // The area is shifted by the origin into target coordinates, then clipped; with origin (100,50),
  // the window area {110,60,120,70} fills target columns 10-19 and rows 10-19.
  area = Intersect(GeWinRect{area.left - target.originX, area.top - target.originY,
                             area.right - target.originX, area.bottom - target.originY},
                   target.clip);
  if (IsEmpty(area)) return;
  GeWinFramebuffer* fb = target.surface;
  for (int32 y = area.top; y < area.bottom; ++y)
    std::fill_n(fb->pixels + std::size_t(y) * fb->pitch + area.left, area.right - area.left, colour);
  // The marked area is in target coordinates; GeWinMarkDrawn ignores it while an off-screen pass
  // is on.
  GeWinMarkDrawn(window, area);
}

// A line much longer than any surface would take long to walk: its ends are moved onto the border of
// the clip area (widened a little, so that the pixels near the border stay those of the whole line).
void ClipLongLine(const GeWinRect& c, int64& x1, int64& y1, int64& x2, int64& y2)
{
  constexpr int64 LONG_LINE = 1 << 15;
  // Only lines spanning 32768 pixels or more in x or y are cut; shorter ones are walked whole and
  // tested pixel by pixel.
  if (std::abs(x2 - x1) < LONG_LINE && std::abs(y2 - y1) < LONG_LINE) return;
  const double left = c.left - 2.0, top = c.top - 2.0, right = c.right + 2.0, bottom = c.bottom + 2.0;
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  double t0 = 0, t1 = 1;
  // Each p, q pair stands for one side of the widened clip rectangle; q / p is where the line
  // crosses that side, t0 the latest entry and t1 the earliest exit on the segment from 0 to 1.
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  for (int32 i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      // Setting t0 to 2 makes it exceed any t1, which is at most 1, so the outside case below is
      // taken.
      if (q[i] < 0) t0 = 2; // parallel and outside
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) { // outside: a point off the surface draws nothing
    x1 = x2 = c.left - 1;
    y1 = y2 = c.top - 1;
    return;
  }
  // The new start is kept in locals, because the new end is still computed from the original x1
  // and y1.
  const int64 ax = std::llround(x1 + t0 * dx), ay = std::llround(y1 + t0 * dy);
  x2 = std::llround(x1 + t1 * dx);
  y2 = std::llround(y1 + t1 * dy);
  x1 = ax;
  y1 = ay;
}

// The pixels of a line from one point to the other, both included, in window coordinates; the
// visitor gets target coordinates inside the clip. Answers the area touched in target coordinates.
template <class Visit>
GeWinRect WalkLine(const GeWinDrawTarget& target, int32 fromX, int32 fromY, int32 toX, int32 toY,
                   bool withEnd, Visit visit)
{
  // 64-bit values, so that subtracting the origin and taking differences of the ends cannot
  // overflow.
  int64 x1 = int64(fromX) - target.originX, x2 = int64(toX) - target.originX;
  int64 y1 = int64(fromY) - target.originY, y2 = int64(toY) - target.originY;
  const GeWinRect& c = target.clip;
  if (IsEmpty(c)) return GeWinRect{};
  ClipLongLine(c, x1, y1, x2, y2); // afterwards every end lies near the clip area
  // Error-term stepping: dx is positive and dy negative, and each step moves in x, in y or in both
  // by comparing twice the error with them. Traced from (0,0) to (3,1), the pixels are (0,0),
  // (1,0), (2,1), (3,1).
  const int64 dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int32 sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int64 error = dx + dy;
  int32 x = int32(x1), y = int32(y1);
  // Starts inverted, so the first visited pixel sets every edge; when no pixel lies inside the
  // clip it stays inverted, and IsEmpty counts it as empty.
  GeWinRect touched{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (;;) {
    const bool last = x == x2 && y == y2;
    // Without the end, a line from a point to itself draws nothing.
    if (last && !withEnd) break;
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
      visit(x, y);
      touched.left = std::min(touched.left, x);
      touched.top = std::min(touched.top, y);
      touched.right = std::max(touched.right, x + 1);
      touched.bottom = std::max(touched.bottom, y + 1);
    }
    if (last) break;
    const int64 twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
  return touched;
}

// The drawing calls check the window through IsValid with true; DrawBegin and the geometry calls
// pass false.
bool Ready(GeWinWindow* window) { return GeWinWindow::IsValid(window, true); }

// Coordinates far beyond any surface are brought near it, so that no edge or size computed from them
// overflows; what they draw stays the same (nothing, or everything up to the border).
void Bound(std::initializer_list<int32*> values)
{
  // With every value within 2^28, sums and differences of two values, and the small offsets added
  // later, stay well inside int32.
  constexpr int32 FAR = 1 << 28;
  for (int32* v : values) *v = std::clamp(*v, -FAR, FAR);
}

} // namespace

uint32 GeWinGetDefaultColor(int32 index)
{
  // An index outside the table answers entry 0 instead of reading past the table.
  return DefaultColorTable[index >= 0 && index < GE_COLOR_TABLE_SIZE ? index : 0];
}

// Begin and end ---------------------------------------------------------------------------------------

GeWinWindow* GeWinWindow::DrawBegin(GeWinWindow* window)
{
  // The lock stays held until DrawEnd, so each DrawBegin needs a matching DrawEnd on the same
  // thread.
  if (!IsValid(window, false)) return nullptr;
  GeGdiLock();
  ++window->drawNesting;
  return window;
}

void GeWinWindow::DrawEnd(GeWinWindow* window)
{
  if (!Ready(window)) return;
  // Only the outermost DrawEnd presents, so everything drawn between nested begins reaches the
  // screen once.
  if (--window->drawNesting == 0) ShowDrawn(window);
  GeGdiUnlock();
}

// Targets ---------------------------------------------------------------------------------------------

bool GeWinGetDrawTarget(GeWinWindow* window, GeWinDrawTarget* target)
{
  if (!target || !GeWinWindow::IsValid(window, false)) return false;
  // During an off-screen pass, drawing goes to the window's buffer, whose pixel (0,0) stands for
  // window point offScreenRect.left, offScreenRect.top; the origin records that shift.
  GeWinFramebuffer* fb = window->offScreenActive ? window->offScreen : GeWinGetFramebuffer(window);
  if (!fb) return false;
  target->surface = fb;
  target->originX = window->offScreenActive ? window->offScreenRect.left : 0;
  target->originY = window->offScreenActive ? window->offScreenRect.top : 0;
  GeWinRect bounds{0, 0, fb->width, fb->height};
  if (window->offScreenActive) {
    // The buffer only grows, so it can be larger than the pass; the bounds are cut to the pass
    // size.
    bounds.right = std::min(bounds.right, window->offScreenRect.right - window->offScreenRect.left);
    bounds.bottom = std::min(bounds.bottom, window->offScreenRect.bottom - window->offScreenRect.top);
  }
  const GeWinRect& clip = window->clip;
  // An all-zero clip means no clip is set. A set clip has inclusive right and bottom, hence the +1
  // when turning it into the target's exclusive form: clip {0,0,99,99} allows 100 x 100 pixels.
  if (clip.left || clip.top || clip.right || clip.bottom)
    bounds =
      Intersect(bounds, GeWinRect{clip.left - target->originX, clip.top - target->originY,
                                  clip.right - target->originX + 1, clip.bottom - target->originY + 1});
  target->clip = bounds;
  return true;
}

void GeWinMarkDrawn(GeWinWindow* window, const GeWinRect& area)
{
  // Areas drawn off screen are not shown here; they reach the window in OffScreenOff, which marks
  // them then.
  if (window->offScreenActive || IsEmpty(area)) return;
  Unite(window->drawnArea, window->drawnPending, area);
  // Outside DrawBegin and DrawEnd the area is presented at once; inside, it builds up until the
  // outermost DrawEnd.
  if (window->drawNesting <= 0) ShowDrawn(window);
}

void GeWinFreeDrawState(GeWinWindow* window)
{
  // The window owns the buffer: its pixels were allocated with new[] and the record with new.
  if (window->offScreen) {
    delete[] window->offScreen->pixels;
    delete window->offScreen;
  }
  window->offScreen = nullptr;
  window->offScreenActive = 0;
  window->offScreenRect = GeWinRect{};
  window->drawnPending = 0;
  SetDefaultColors(window);
}

// Clipping and off-screen passes ----------------------------------------------------------------------

void GeWinWindow::SetClipping(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2)
{
  if (!Ready(window)) return;
  Bound({&x1, &y1, &x2, &y2});
  // Stored as given, in window coordinates: the target applies it wherever drawing lands.
  window->clip = GeWinRect{x1, y1, x2, y2};
}

void GeWinWindow::ClearClipping(GeWinWindow* window)
{
  if (Ready(window)) window->clip = GeWinRect{};
}

void GeWinWindow::OffScreenOn(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2, bool clear)
{
  if (!Ready(window)) return;
  // A minimized window gets no pass, so later drawing goes to the window framebuffer as usual.
  if (SDL_GetWindowFlags(window->window) & SDL_WINDOW_MINIMIZED) return;
  Bound({&x1, &y1, &x2, &y2});
  // The corners are inclusive and must be in order; x1 equal to x2 gives a pass one pixel wide.
  if (x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2) {
    Note("OffScreenOn: empty or negative rectangle");
    return;
  }
  if (window->offScreenActive) {
    Note("OffScreenOn: a pass is on already; it is ended first");
    OffScreenOff(window);
  }
  // 64-bit, so that the product w * h below cannot overflow.
  const int64 needW = int64(x2) - x1 + 1, needH = int64(y2) - y1 + 1;
  GeWinFramebuffer* buffer = window->offScreen;
  if (!buffer || buffer->width < needW || buffer->height < needH) {
    // The buffer only grows, so that passes of changing sizes stop reallocating soon.
    const int64 w = std::max<int64>(needW, buffer ? buffer->width : 0);
    const int64 h = std::max<int64>(needH, buffer ? buffer->height : 0);
    // The value-initialising new[] zeroes the pixels; above 2^28 pixels (1 GiB of uint32) nothing
    // is allocated and the failure path is taken.
    uint32* pixels = w * h <= int64(1) << 28 ? new (std::nothrow) uint32[std::size_t(w * h)]() : nullptr;
    GeWinFramebuffer* made = pixels ? new (std::nothrow) GeWinFramebuffer : nullptr;
    if (!made) {
      delete[] pixels;
      // Without a buffer the pass draws on the window itself, on a cleared area.
      Note("OffScreenOn: no memory for the buffer");
      SetDefaultColors(window);
      GeWinDrawTarget target;
      if (GeWinGetDrawTarget(window, &target))
        Fill(window, target, GeWinRect{x1 - 1, y1 - 1, x2 + 3, y2 + 3}, window->penColor);
      return;
    }
    // The old buffer is freed only once the new one exists, so a failed grow keeps it.
    if (buffer) {
      delete[] buffer->pixels;
      delete buffer;
    }
    made->pixels = pixels;
    made->width = int32(w);
    made->height = int32(h);
    made->pitch = int32(w);
    window->offScreen = buffer = made;
  }
  // Stored with exclusive right and bottom; GeWinGetDrawTarget takes its left and top as the
  // origin.
  window->offScreenRect = GeWinRect{x1, y1, x2 + 1, y2 + 1};
  window->offScreenActive = 1;
  SetDefaultColors(window);
  if (clear) {
    GeWinDrawTarget target;
    // Fill takes window coordinates; with the origin at the rectangle's corner, the fill starts at
    // buffer pixel (0,0).
    if (GeWinGetDrawTarget(window, &target)) Fill(window, target, window->offScreenRect, window->penColor);
  }
}

void GeWinWindow::OffScreenOff(GeWinWindow* window)
{
  if (!Ready(window) || !window->offScreenActive) return;
  // The pass is ended before copying, so GeWinMarkDrawn below records the area for presenting
  // instead of ignoring it.
  window->offScreenActive = 0;
  SetDefaultColors(window);
  GeWinFramebuffer* fb = GeWinGetFramebuffer(window);
  const GeWinRect r = window->offScreenRect;
  window->offScreenRect = GeWinRect{};
  if (!fb) return;
  // Only the part of the pass inside the window framebuffer is copied; source offsets are measured
  // from the pass's own corner r.
  const GeWinRect area = Intersect(r, GeWinRect{0, 0, fb->width, fb->height});
  if (IsEmpty(area)) return;
  // Taken here so that a call made outside DrawBegin still copies under the lock; being recursive,
  // it nests inside a DrawBegin.
  GeGdiLock();
  const GeWinFramebuffer* source = window->offScreen;
  for (int32 y = area.top; y < area.bottom; ++y)
    std::memcpy(fb->pixels + std::size_t(y) * fb->pitch + area.left,
                source->pixels + std::size_t(y - r.top) * source->pitch + (area.left - r.left),
                std::size_t(area.right - area.left) * 4);
  GeWinMarkDrawn(window, area);
  GeGdiUnlock();
}

// Selecting -------------------------------------------------------------------------------------------

void GeWinWindow::SetFont(GeWinWindow* window, int32 kind)
{
  // Any kind is stored; kinds without a slot fall back to slot 0 when the font is looked up.
  if (Ready(window)) window->fontKind = kind;
}

void GeWinWindow::SetColorIndex(GeWinWindow* window, int32 index)
{
  if (Ready(window)) window->penColor = GeWinGetDefaultColor(index);
}

void GeWinWindow::SetColor(GeWinWindow* window, int32 red, int32 green, int32 blue)
{
  if (Ready(window)) window->penColor = Rgb(red, green, blue);
}

void GeWinWindow::SetTextColorIndex(GeWinWindow* window, int32 index)
{
  if (Ready(window)) window->textColor = GeWinGetDefaultColor(index);
}

void GeWinWindow::SetTextColor(GeWinWindow* window, int32 red, int32 green, int32 blue)
{
  if (Ready(window)) window->textColor = Rgb(red, green, blue);
}

void GeWinWindow::SetBackgroundColorIndex(GeWinWindow* window, int32 index)
{
  if (Ready(window)) window->backgroundColor = GeWinGetDefaultColor(index);
}

void GeWinWindow::SetBackgroundColor(GeWinWindow* window, int32 red, int32 green, int32 blue)
{
  if (Ready(window)) window->backgroundColor = Rgb(red, green, blue);
}

// Primitives ------------------------------------------------------------------------------------------

void GeWinWindow::DrawLine(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2)
{
  GeWinDrawTarget target;
  if (!Ready(window) || !GeWinGetDrawTarget(window, &target)) return;
  GeWinFramebuffer* fb = target.surface;
  const uint32 colour = window->penColor;
  // WalkLine answers the touched area in target coordinates, the form GeWinMarkDrawn expects.
  GeWinMarkDrawn(window, WalkLine(target, x1, y1, x2, y2, true, [&](int32 x, int32 y) {
                   fb->pixels[std::size_t(y) * fb->pitch + x] = colour;
                 }));
}

void GeWinWindow::DrawXorLine(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2)
{
  GeWinDrawTarget target;
  if (!Ready(window) || !GeWinGetDrawTarget(window, &target)) return;
  GeWinFramebuffer* fb = target.surface;
  const uint32 colour = window->penColor;
  // The end point is left out, so that joined lines do not invert their common point twice.
  GeWinMarkDrawn(window, WalkLine(target, x1, y1, x2, y2, false, [&](int32 x, int32 y) {
                   // XOR with the same colour a second time restores each pixel, so drawing the
                   // same line again erases it.
                   fb->pixels[std::size_t(y) * fb->pitch + x] ^= colour;
                 }));
}

void GeWinWindow::FillRect(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2)
{
  GeWinDrawTarget target;
  if (!Ready(window) || !GeWinGetDrawTarget(window, &target)) return;
  // The rectangle's corners are taken in either order, its right and bottom edges left out.
  const int64 right = int64(x2) + 1, bottom = int64(y2) + 1;
  // 64-bit, so that adding 1 at INT32_MAX cannot overflow; corners (2,3) and (5,5) give {2,3,6,6},
  // a block 4 wide and 3 high.
  const GeWinRect area{int32(std::min<int64>(x1, right)), int32(std::min<int64>(y1, bottom)),
                       int32(std::min<int64>(std::max<int64>(x1, right), INT32_MAX)),
                       int32(std::min<int64>(std::max<int64>(y1, bottom), INT32_MAX))};
  Fill(window, target, area, window->penColor);
}

void GeWinWindow::DrawText(GeWinWindow* window, const String& text, int32 x, int32 y, bool transparent)
{
  GeWinDrawTarget target;
  if (!Ready(window) || !GeWinGetDrawTarget(window, &target)) return;
  Bound({&x, &y});
  GeFont* font = WindowFont(window);
  const int32 width = GeFontGetTextWidth(font, text), height = GeFontGetHeight(font);
  // The background covers the measured text width and the font's full height at x, y.
  if (!transparent) Fill(window, target, GeWinRect{x, y, x + width, y + height}, window->backgroundColor);
  // The target's clip is passed, so glyphs are cut at the clip area, not at the background box.
  GeFontDrawText(font, target.surface, x - target.originX, y - target.originY, text, window->textColor,
                 target.clip);
  GeWinMarkDrawn(window, Intersect(GeWinRect{x - target.originX, y - target.originY,
                                             x - target.originX + width, y - target.originY + height},
                                   target.clip));
}

void GeWinWindow::DrawTextBox(GeWinWindow* window, const String& text, int32 x1, int32 y1, int32 x2, int32 y2,
                              int32 flags)
{
  GeWinDrawTarget target;
  if (!Ready(window) || !GeWinGetDrawTarget(window, &target)) return;
  Bound({&x1, &y1});
  if (x2 != GE_TEXT_FIT) Bound({&x2});
  if (y2 != GE_TEXT_FIT) Bound({&y2});
  GeFont* font = WindowFont(window);
  // The text is cut to GE_TEXT_MAX_CHARS characters before any measuring or shortening.
  String shown = text.Left(std::min(text.GetLength(), GE_TEXT_MAX_CHARS));
  const int32 boxWidth = x2 - x1 + 1, boxHeight = y2 - y1 + 1;
  if ((flags & GE_TEXT_SHORTEN) && x2 != GE_TEXT_FIT)
    shown = GeWinShortenText(window->fontKind, shown, boxWidth);
  const int32 width = GeFontGetTextWidth(font, shown), height = GeWinGetFontHeight(window->fontKind);
  int32 x = x1, right = x2 + 1;
  // With GE_TEXT_FIT the box grows to the text and x stays at x1; otherwise the text is placed
  // right, left or centred. A box from 0 to 99 (width 100) with text 30 wide centres at x = 50 -
  // 15 = 35.
  if (x2 == GE_TEXT_FIT)
    right = x1 + width;
  else if (flags & GE_TEXT_RIGHT)
    x = x2 + 1 - width;
  else if (!(flags & GE_TEXT_LEFT))
    x = x1 + boxWidth / 2 - width / 2;
  int32 y = y1, bottom = y2 + 1;
  // Vertical centring rounds up: a box 20 high with text 11 high gives y = y1 + 5.
  if (y2 == GE_TEXT_FIT)
    bottom = y1 + height;
  else if (flags & GE_TEXT_BOTTOM)
    y = y2 + 1 - height;
  else if (!(flags & GE_TEXT_TOP))
    y = y1 + (boxHeight - height + 1) / 2;
  const GeWinRect box{x1, y1, right, bottom};
  if (!(flags & GE_TEXT_TRANSPARENT)) Fill(window, target, box, window->backgroundColor);
  // The text is clipped to the box as well as to the clip area, so overlong text stops at the box
  // edge.
  GeWinDrawTarget inBox = target;
  inBox.clip = Intersect(target.clip, GeWinRect{box.left - target.originX, box.top - target.originY,
                                                box.right - target.originX, box.bottom - target.originY});
  // A box wholly outside the clip draws no text; the background fill above already clipped itself.
  if (IsEmpty(inBox.clip)) return;
  GeFontDrawText(font, target.surface, x - target.originX, y - target.originY, shown, window->textColor,
                 inBox.clip);
  // The whole visible box is marked, covering the background and the text alike.
  GeWinMarkDrawn(window, inBox.clip);
}

void GeWinWindow::DrawBitmap(GeWinWindow* window, BaseBitmap* bitmap, int32 x1, int32 y1, int32 x2, int32 y2,
                             int32 sx1, int32 sy1, int32 sx2, int32 sy2)
{
  if (!Ready(window)) return;
  if (!bitmap) {
    Note("DrawBitmap: no bitmap");
    return;
  }
  // The bitmap blits on its own; no draw target is taken here.
  bitmap->Blit(window, x1, y1, x2, y2, sx1, sy1, sx2, sy2);
}

void GeWinWindow::Scroll(GeWinWindow* window, int32 dx, int32 dy, int32 x1, int32 y1, int32 x2, int32 y2)
{
  GeWinDrawTarget target;
  if (!Ready(window) || !GeWinGetDrawTarget(window, &target)) return;
  Bound({&dx, &dy, &x1, &y1, &x2, &y2});
  GeWinFramebuffer* fb = target.surface;
  const GeWinRect area = Intersect(
    GeWinRect{x1 - target.originX, y1 - target.originY, x2 + 1 - target.originX, y2 + 1 - target.originY},
    GeWinRect{0, 0, fb->width, fb->height});
  if (IsEmpty(area)) return;
  const int32 w = area.right - area.left, h = area.bottom - area.top;
  // A move of the full width or height or more uncovers the whole area; clamping keeps copyW and
  // the band sizes within it.
  const int32 moveX = std::clamp(dx, -w, w), moveY = std::clamp(dy, -h, h);
  // Rows move in the order that never reads a row already overwritten.
  const int32 copyW = w - std::abs(moveX);
  for (int32 i = 0; i < h - std::abs(moveY) && copyW > 0; ++i) {
    // When moving down, rows are copied from the bottom up, otherwise from the top down; memmove
    // handles the overlap within a row.
    const int32 row = moveY > 0 ? area.bottom - 1 - i : area.top + i;
    uint32* to = fb->pixels + std::size_t(row) * fb->pitch + area.left + std::max(moveX, 0);
    const uint32* from = fb->pixels + std::size_t(row - moveY) * fb->pitch + area.left + std::max(-moveX, 0);
    std::memmove(to, from, std::size_t(copyW) * 4);
  }
  // The whole area is marked, moved content and uncovered bands alike.
  GeWinMarkDrawn(window, area);

  // The uncovered bands, in window coordinates, are painted at once; then the area that waited for
  // painting before the scroll.
  const GeWinRect win{area.left + target.originX, area.top + target.originY, area.right + target.originX,
                      area.bottom + target.originY};
  GeWinRect bands[2];
  int32 bandCount = 0;
  if (moveX > 0) bands[bandCount++] = GeWinRect{win.left, win.top, win.left + moveX, win.bottom};
  if (moveX < 0) bands[bandCount++] = GeWinRect{win.right + moveX, win.top, win.right, win.bottom};
  if (moveY > 0) bands[bandCount++] = GeWinRect{win.left, win.top, win.right, win.top + moveY};
  if (moveY < 0) bands[bandCount++] = GeWinRect{win.left, win.bottom + moveY, win.right, win.bottom};
  const int32 waited = window->paintPending;
  const GeWinRect waitedArea = window->paintArea;
  // The pending paint is cleared, so each band's paint covers that band alone; the saved area is
  // invalidated again afterwards.
  window->paintPending = 0;
  for (int32 i = 0; i < bandCount; ++i) {
    Invalidate(window, &bands[i]);
    GeWinPaint(window);
  }
  // A paint handler may have closed the window, so it is checked again before the saved area is
  // repainted.
  if (waited && IsValid(window, false)) {
    Invalidate(window, &waitedArea);
    GeWinPaint(window);
  }
}

// Geometry --------------------------------------------------------------------------------------------

void GeWinWindow::SetPosition(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2, int32 state)
{
  if (!IsValid(window, false)) return;
  SDL_Window* os = window->window;
  // Maximizing happens only for a shown window; the state is recorded in either case.
  if (state == 1 && (SDL_GetWindowFlags(os) & SDL_WINDOW_SHOWN)) SDL_MaximizeWindow(os);
  window->maximized = state;
  int top = 0, left = 0, bottom = 0, right = 0;
  // x1..x2 and y1..y2 describe the outer frame, so the borders are taken off for SDL's inner
  // position and size; a frame from 0 to 800 with borders of 4 on each side gives width 792, and
  // never less than 1.
  SDL_GetWindowBordersSize(os, &top, &left, &bottom, &right);
  SDL_SetWindowPosition(os, x1 + left, y1 + top);
  SDL_SetWindowSize(os, std::max(x2 - x1 - left - right, 1), std::max(y2 - y1 - top - bottom, 1));
  Invalidate(window, nullptr);
}

void GeWinWindow::GetPosition(GeWinWindow* window, int32* x1, int32* y1, int32* x2, int32* y2, int32* state)
{
  if (!IsValid(window, false)) return;
  SDL_Window* os = window->window;
  int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(os, &x, &y);
  SDL_GetWindowSize(os, &w, &h);
  SDL_GetWindowBordersSize(os, &top, &left, &bottom, &right);
  // The outer frame is rebuilt from the inner window plus the borders, the inverse of SetPosition.
  if (x1) *x1 = x - left;
  if (y1) *y1 = y - top;
  if (x2) *x2 = x + w + right;
  if (y2) *y2 = y + h + bottom;
  if (state) {
    // Maximized is checked before minimized, so a window with both flags reports 1.
    const uint32 flags = SDL_GetWindowFlags(os);
    *state = (flags & SDL_WINDOW_MAXIMIZED) ? 1 : (flags & SDL_WINDOW_MINIMIZED) ? 2 : 0;
  }
}

void GeWinWindow::GetClientPosition(GeWinWindow* window, int32* x1, int32* y1, int32* x2, int32* y2)
{
  if (!IsValid(window, false)) return;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window->window, &x, &y);
  SDL_GetWindowSize(window->window, &w, &h);
  if (x1) *x1 = x;
  if (y1) *y1 = y;
  if (x2) *x2 = x + w;
  if (y2) *y2 = y + h;
}

void GeWinWindow::SetTitle(GeWinWindow* window, const String& title)
{
  if (!IsValid(window, false)) return;
  // The title is cut to GE_TEXT_MAX_CHARS characters before it goes to SDL as UTF-8.
  SDL_SetWindowTitle(window->window,
                     title.Left(std::min(title.GetLength(), GE_TEXT_MAX_CHARS)).GetUtf8().c_str());
}

bool GeWinGetWorkArea(int32 x, int32 y, int32* x1, int32* y1, int32* x2, int32* y2)
{
  if (!GeWinIsReady() || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const int count = SDL_GetNumVideoDisplays();
  int best = -1;
  int64 bestDistance = INT64_MAX;
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) != 0) continue;
    // The distance from the point to the display's nearest pixel, zero inside it; x = 2000 with a
    // display spanning 0-1919 gives ox = 81.
    const int64 ox = x < r.x ? r.x - x : x >= r.x + r.w ? x - (r.x + r.w - 1) : 0;
    const int64 oy = y < r.y ? r.y - y : y >= r.y + r.h ? y - (r.y + r.h - 1) : 0;
    // Strictly less keeps the first display on ties, so a point inside overlapping displays takes
    // the lowest index.
    if (ox * ox + oy * oy < bestDistance) {
      bestDistance = ox * ox + oy * oy;
      best = i;
    }
  }
  SDL_Rect area;
  // The usable bounds of the chosen display are answered with exclusive right and bottom.
  if (best < 0 || SDL_GetDisplayUsableBounds(best, &area) != 0) return false;
  if (x1) *x1 = area.x;
  if (y1) *y1 = area.y;
  if (x2) *x2 = area.x + area.w;
  if (y2) *y2 = area.y + area.h;
  return true;
}

// Fonts, measurement and colours ----------------------------------------------------------------------

void GeWinInitFonts()
{
  // Slots 0, 1 and 2 take the patterns in this order; every font is FONT_PIXEL_SIZE pixels.
  static const char* const patterns[KIND_COUNT] = {"sans-serif", "sans-serif:bold", "monospace"};
  for (int32 kind = 0; kind < KIND_COUNT; ++kind) {
    // Calling this again replaces the font of every kind.
    GeFreeFont(g_fonts[kind]);
    g_fonts[kind] = GeCreateFontFromPattern(patterns[kind], FONT_PIXEL_SIZE);
    // The slot stays null, and GeWinGetFont hands out slot 0 in its place.
    if (!g_fonts[kind]) Note("GeWinInitFonts: a font kind has no font; it draws with kind 0");
  }
}

void GeWinInitColors() { g_colorsReady = true; }

void GeWinEndDrawing()
{
  for (GeFont*& font : g_fonts) {
    GeFreeFont(font);
    font = nullptr;
  }
  // The cached measures belong to the freed fonts, so they are cleared too.
  ForgetMeasures();
  g_colorsReady = false;
}

GeFont* GeWinGetFont(int32 kind)
{
  GeFont* font = g_fonts[KindSlot(kind)];
  // When slot 0 is null as well, null is answered.
  return font ? font : g_fonts[0];
}

String GeWinShortenText(int32 kind, const String& text, int32 width)
{
  GeFont* font = GeWinGetFont(kind);
  const String dots("...");
  // available is negative when the box is narrower than "..." itself.
  const int32 available = width - GeFontGetTextWidth(font, dots);
  // A text that fits the box whole keeps every character; "..." needs room only once it is cut.
  if (GeFontGetTextWidth(font, text) <= width && text.GetLength() <= GE_TEXT_MAX_CHARS) return text;
  int32 length = std::min(text.GetLength(), GE_TEXT_MAX_CHARS);
  while (length > 0 && GeFontGetTextWidth(font, text.Left(length)) > available) --length;
  return length < text.GetLength() ? text.Left(length) + dots : text;
}

int32 GeWinGetTextWidth(int32 kind, const String& text)
{
  if (!GeWinIsReady()) return NOT_READY_MEASURE;
  // Only the last call is remembered, so alternating texts are measured every time.
  if (kind == g_lastWidth.kind && text == g_lastWidth.text) return g_lastWidth.width;
  g_lastWidth.kind = kind;
  g_lastWidth.text = text;
  g_lastWidth.width = GeFontGetTextWidth(GeWinGetFont(kind), text);
  return g_lastWidth.width;
}

int32 GeWinGetFontHeight(int32 kind)
{
  if (!GeWinIsReady()) return NOT_READY_MEASURE;
  // Only kinds 0 to 2 have a cache entry; other kinds are measured with the slot-0 font on every
  // call.
  const bool cached = kind >= 0 && kind < KIND_COUNT;
  if (cached && g_heights[kind] != 0) return g_heights[kind];
  GeFont* font = GeWinGetFont(kind);
  // The sample is laid out to load its glyphs; the height is the font's cell.
  GeFontGetTextWidth(font, String(HEIGHT_SAMPLE));
  const int32 height = GeFontGetHeight(font);
  if (cached) g_heights[kind] = height;
  return height;
}

void GeWinDefineFont(const BaseContainer& description, int32 kind)
{
  GeFont* font = GeCreateFontFromDescription(description, true);
  // When the description gives no font, the slot keeps its current font.
  if (!font) {
    Note("GeWinDefineFont: no font for the description");
    return;
  }
  // No window holds a font of its own (a window keeps its kind), so the replaced one can go now.
  GeFont*& slot = g_fonts[KindSlot(kind)];
  GeFreeFont(slot);
  slot = font;
  // The cached heights and last width were measured with the replaced font.
  ForgetMeasures();
}
