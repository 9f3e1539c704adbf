// The software drawport frame: construction and serials, the z-buffer, the back buffer, whole-image
// copies, scaling and zooming, the pixel operations built on the abstract ones, the drawing parameters
// and every operation that only sets 3D view state.
#include "bitmap/drawport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "bitmap/base_bitmap.h"
#include "foundation/container_data.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_memory.h"
#include "painter/views/projection_buffer.h"
#include "system/win_drawport.h"

// Each level's 4x4 mask goes from all cells set at level 0 to none at level 5. SetParameter only
// produces transparency levels 0 to 4.
const uchar ScreenDoorPatterns[6][4][4] = {
  {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
  {{0, 1, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {1, 1, 1, 0}},
  {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}},
  {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}},
  {{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}},
  {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
};

namespace {

// Render threads make drawports too, so the counter is atomic. 0 means "never used": the first
// serial is 1 and no drawport is ever numbered 0, also after the counter wraps.
std::atomic<int32> g_nextSerial{0};

// Hands out serials from 1 to 0x7FFFFFFF and then wraps back to 1. For example, a stored 0 returns
// 1 and stores 2, and a stored 0x7FFFFFFF returns that value and stores 1.
int32 TakeSerial()
{
  int32 current = g_nextSerial.load();
  for (;;) {
    int32 serial = current == 0 ? 1 : current;
    int32 next = serial == 0x7FFFFFFF ? 1 : serial + 1;
    // When another thread moved the counter first, or the weak exchange fails spuriously, current
    // is reloaded and the serial is worked out again. Two threads therefore never get the same
    // serial from one counter value.
    if (g_nextSerial.compare_exchange_weak(current, next)) return serial;
  }
}

void ResetRect(BaseBitmap* owner)
{
  if (owner) owner->ResetDirtyRect();
}

} // namespace

// Every drawport takes its serial at construction, so serials follow the order in which drawports
// were made.
DrawPort::DrawPort() : serial(TakeSerial()) {}

DrawPort::~DrawPort()
{
  // The base release only: a derived drawport has released its own memory in its destructor.
  DrawPort::Free();
  kind = 0;
  depth = 0;
}

// Applies the same 0-to-1 mapping as TakeSerial without advancing the counter. If other threads
// create drawports at the same time, the result can be outdated by the time it is read.
int32 DrawPort::PeekNextSerial()
{
  int32 current = g_nextSerial.load();
  return current == 0 ? 1 : current;
}

// A fresh serial makes this drawport look new to anything that compares serials.
void DrawPort::Renumber() { serial = TakeSerial(); }

// The pixel pointer is only forgotten here, not released. The back buffer is deleted before the
// view state that holds it. Depth, kind and colour map are kept, so the drawport can be given new
// pixels with Init.
void DrawPort::Free()
{
  if (zBuffer) FreeZBuffer();
  zBuffer = nullptr;
  pixels = nullptr;
  bytesPerRow = 0;
  height = 0;
  width = 0;
  texture = nullptr;
  textureWrap = 0;
  transparencyLevel = 0;
  if (viewState) {
    delete viewState->backBuffer;
    delete viewState;
    viewState = nullptr;
  }
}

DrawPortViewState* DrawPort::GetViewState()
{
  // Uses nothrow new, so a failed allocation yields null instead of an exception, and every setter
  // below checks for it.
  if (!viewState) viewState = new (std::nothrow) DrawPortViewState;
  return viewState;
}

// Only 8-bit images can be grey. Without a colour map the image counts as grey, as alpha channels
// have none. With one, entry i must have blue, green and red all equal to i, and the fourth byte
// is not compared.
Bool DrawPort::IsGreyPalette()
{
  if (depth != 8) return 0;
  if (!colourMap) return 1;
  for (int32 i = 0; i < 256; ++i) {
    const uchar* entry = colourMap + 4 * i;
    if (entry[0] != i || entry[1] != i || entry[2] != i) return 0;
  }
  return 1;
}

// Z-buffer --------------------------------------------------------------------------------------------

int32* DrawPort::GetZBuffer() { return zBuffer; }

Bool DrawPort::InitZBuffer()
{
  // The old buffer goes first, so a failed allocation leaves the drawport with no z-buffer rather
  // than one of the wrong size. Without pixels the size is not yet set, so nothing is made.
  FreeZBuffer();
  if (!pixels) return 0;
  // The slack of 1024 bytes stays as the original layout had it; nothing reads it.
  std::size_t bytes = std::size_t(width) * std::size_t(height) * sizeof(int32) + 1024;
  zBuffer = static_cast<int32*>(MemAllocSize(bytes, __LINE__, __FILE__));
  return zBuffer != nullptr;
}

Bool DrawPort::FreeZBuffer()
{
  if (!zBuffer) return 0;
  MemFreePtr(zBuffer);
  zBuffer = nullptr;
  return 1;
}

void DrawPort::ClearZBuffer(int32 x, int32 y, int32 w, int32 h)
{
  if (!zBuffer) return;
  // Callers pass rectangles that reach past the image (a whole view, a dragged frame): clamp.
  int64 x1 = x < 0 ? 0 : x, y1 = y < 0 ? 0 : y;
  int64 x2 = std::min<int64>(int64(x) + w, width), y2 = std::min<int64>(int64(y) + h, height);
  if (x2 <= x1 || y2 <= y1) return;
  // Only the first row is filled entry by entry; each later row is a memcpy of it.
  int32* first = zBuffer + y1 * width + x1;
  int64 run = x2 - x1;
  for (int64 i = 0; i < run; ++i) first[i] = DRAWPORT_Z_FAR;
  for (int64 row = y1 + 1; row < y2; ++row)
    std::memcpy(zBuffer + row * width + x1, first, std::size_t(run) * sizeof(int32));
}

// Back buffer -----------------------------------------------------------------------------------------

Bool DrawPort::AllocBackBuffer()
{
  // Does not create the view state, so a back buffer exists only once view state has been made by
  // BeginDrawing or a setter. The back buffer has the same kind and depth as this drawport.
  if (!viewState) return 0;
  delete viewState->backBuffer;
  viewState->backBuffer = WinDrawPort::Alloc(kind, depth, nullptr);
  DrawPort* back = viewState->backBuffer;
  if (!back) return 0;
  if (back->Init(width, height) < 0) return 0;
  // The back buffer gets a z-buffer exactly when this drawport has one, which keeps
  // StoreBackBuffer's presence check satisfied.
  if (zBuffer && !back->InitZBuffer()) {
    delete back;
    viewState->backBuffer = nullptr;
    return 0;
  }
  return 1;
}

void DrawPort::FreeBackBuffer(Bool free)
{
  // With free set to 0 this does nothing.
  if (!free || !viewState) return;
  delete viewState->backBuffer;
  viewState->backBuffer = nullptr;
}

Bool DrawPort::HasBackBuffer() { return viewState && viewState->backBuffer; }

Bool DrawPort::IsAvailable() { return 1; }

namespace {

// The copy between a drawport and its back buffer, either way.
void CopyBack(DrawPort* from, DrawPort* to, BaseBitmap* owner, Bool copyPixels, Bool copyDepth,
              Bool dirtyOnly)
{
  // Only with an owner is the dirty rectangle used; without one, a dirty-only request falls back
  // to the whole-image copy. A rect[0] equal to DIRTY_EMPTY_MIN means nothing was drawn, so
  // nothing is copied.
  if (dirtyOnly && owner) {
    const int32* rect = owner->GetDirtyRect();
    if (rect[0] != DIRTY_EMPTY_MIN)
      from->CopyPartTo(to, 1, rect[0], rect[1], rect[2], rect[3], copyPixels, copyDepth);
  } else {
    // The raw block copy needs equal row size and height; otherwise the pixels are left as they
    // are.
    if (copyPixels && from->pixels && to->pixels && to->bytesPerRow == from->bytesPerRow &&
        to->height == from->height)
      std::memcpy(to->pixels, from->pixels, std::size_t(from->bytesPerRow) * std::size_t(from->height));
    if (copyDepth && from->zBuffer && to->zBuffer)
      std::memcpy(to->zBuffer, from->zBuffer, std::size_t(from->width) * std::size_t(from->height) * 4);
  }
  // The dirty rectangle is kept only after a full copy of both pixels and depth. For example,
  // Store(1, 1, 0) keeps it, while Store(1, 0, 0) or any dirty-only copy clears it.
  if (!(copyPixels && copyDepth && !dirtyOnly)) ResetRect(owner);
}

} // namespace

Bool DrawPort::StoreBackBuffer(Bool copyPixels, Bool copyDepth, Bool dirtyOnly)
{
  if (!viewState) return 0;
  DrawPort* back = viewState->backBuffer;
  // The back buffer is remade when its size differs or when only one of the two has a z-buffer;
  // the two negations compare presence, not addresses.
  if (!back || back->width != width || back->height != height || (!back->zBuffer) != (!zBuffer)) {
    FreeBackBuffer(1);
    if (!AllocBackBuffer()) return 0;
    back = viewState->backBuffer;
    if (!back) return 0;
  }
  CopyBack(this, back, owner, copyPixels, copyDepth, dirtyOnly);
  return 1;
}

Bool DrawPort::RestoreBackBuffer(Bool copyPixels, Bool copyDepth, Bool dirtyOnly)
{
  if (!viewState || !viewState->backBuffer) return 0;
  DrawPort* back = viewState->backBuffer;
  // Restoring never reallocates: a size mismatch fails and leaves this image untouched.
  if (back->width != width || back->height != height) return 0;
  CopyBack(back, this, owner, copyPixels, copyDepth, dirtyOnly);
  return 1;
}

// Whole-image copies ----------------------------------------------------------------------------------

Bool DrawPort::CopyTo(DrawPort* dst)
{
  if (!dst || !pixels || dst == this) return 0;
  // Only drawports of the same depth and kind are copied. The target is re-initialised only when
  // its size differs or it has no pixels.
  if (dst->depth != depth || dst->kind != kind) return 0;
  if (dst->width != width || dst->height != height || !dst->pixels) {
    if (dst->Init(width, height) <= 0) return 0;
  }
  // Entries are stored blue, green, red, so e[2], e[1], e[0] pass red, green, blue. An 8-bit map
  // has 1 << 8 = 256 entries.
  if (colourMap && dst->colourMap) {
    for (int32 i = 0; i < (1 << depth); ++i) {
      const uchar* e = colourMap + 4 * i;
      dst->SetPaletteEntry(i, e[2], e[1], e[0]);
    }
  }
  std::memcpy(dst->pixels, pixels, std::size_t(bytesPerRow) * std::size_t(height));
  return 1;
}

void DrawPort::CopyPartTo(DrawPort* dst, Bool part, int32 x1, int32 y1, int32 x2, int32 y2, Bool copyPixels,
                          Bool copyDepth)
{
  // Both drawports must agree in size and depth; otherwise nothing is copied. With part 0 the
  // rectangle is ignored and the whole buffers are copied.
  if (!dst || dst == this || dst->width != width || dst->height != height || dst->depth != depth) return;
  if (!part) {
    if (copyPixels && pixels && dst->pixels)
      std::memcpy(dst->pixels, pixels, std::size_t(bytesPerRow) * std::size_t(height));
    if (copyDepth && zBuffer && dst->zBuffer)
      std::memcpy(dst->zBuffer, zBuffer, std::size_t(width) * std::size_t(height) * 4);
    return;
  }
  // Dirty rectangles come from drawing that may have reached past the image: clamp.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width - 1);
  y2 = std::min(y2, height - 1);
  if (x1 > x2 || y1 > y2) return;
  // Pixels are copied only at 8 bits or more (depth / 8 bytes each); lower depths copy only the
  // depth entries. Row() accounts for the last-row-first storage.
  if (copyPixels && depth >= 8 && pixels && dst->pixels) {
    int32 bytes = depth / 8;
    for (int32 y = y1; y <= y2; ++y)
      std::memcpy(dst->Row(y) + int64(x1) * bytes, Row(y) + int64(x1) * bytes,
                  std::size_t(x2 - x1 + 1) * bytes);
  }
  if (copyDepth && zBuffer && dst->zBuffer) {
    for (int32 y = y1; y <= y2; ++y)
      std::memcpy(dst->zBuffer + int64(y) * width + x1, zBuffer + int64(y) * width + x1,
                  std::size_t(x2 - x1 + 1) * 4);
  }
}

// Source positions are 14-bit fixed point. Example: 800 wide into 200 gives rx = 4 and stepX =
// 65536, so destination x = 3 reads source x = (3 * 65536) >> 14 = 12.
Bool DrawPort::ScaleTo(DrawPort* dst, int32 intensity, Bool sample, Bool independent)
{
  if (!dst || dst == this || !pixels || dst->height < 1 || dst->width < 1) return 0;
  const LReal rx = LReal(width) / dst->width, ry = LReal(height) / dst->height;
  int64 stepX, stepY, borderX = 0, borderY = 0;
  LReal larger;
  if (independent) {
    stepX = GeSaturateInt64(16384.0 * rx);
    stepY = GeSaturateInt64(16384.0 * ry);
    larger = std::max(rx, ry);
  } else {
    // Without independent, both axes use the larger ratio and the picture is centred. Example:
    // 800x400 into 200x200 gives r = 4, borderX = 0 and borderY = (200 - 100) * 0.5 = 50, so rows
    // 0..49 and 150..199 stay black.
    LReal r = std::max(rx, ry);
    stepX = stepY = GeSaturateInt64(16384.0 * r);
    borderX = GeSaturateInt32((dst->width - width / r) * 0.5);
    borderY = GeSaturateInt32((dst->height - height / r) * 0.5);
    larger = r;
  }
  // Filter 0 samples one pixel, 1 averages a 2x2 block, and 2 averages eight pixels of a 3x3 block
  // (the corner at +2, +2 is left out), dividing by 8. The filter is the larger ratio capped at 2.
  const int32 filter = sample ? std::min(GeSaturateInt32(larger), 2) : 0;
  const int64 lastX = width - 1, lastY = height - 1;
  const int32 dw = dst->width, dh = dst->height;
  // Each source row is read once per destination row into a buffer of red, green, blue bytes.
  const std::size_t rowBytes = std::size_t(width) * 3;
  uchar* rows = static_cast<uchar*>(MemAllocSize(rowBytes * 3, __LINE__, __FILE__));
  uchar* out = static_cast<uchar*>(MemAllocSize(std::size_t(dw) * 3, __LINE__, __FILE__));
  if (!rows || !out) {
    MemFreePtr(rows);
    MemFreePtr(out);
    return 0;
  }
  // One cache slot per filter row: a slot rereads its source row only when the row number changes,
  // so destination rows that map to the same source row share one GetLine.
  int64 cached[3] = {-1, -1, -1};
  auto row = [&](int64 sy, int32 slot) -> const uchar* {
    if (cached[slot] != sy) {
      GetLine(int32(sy), rows + rowBytes * slot);
      cached[slot] = sy;
    }
    return rows + rowBytes * slot;
  };
  // 24- and 32-bit targets get whole rows of red, green, blue triples through SetPixelRun; other
  // depths are written pixel by pixel.
  const bool pass = dst->depth == 24 || dst->depth == 32;
  for (int32 y = 0; y < dh; ++y) {
    const int64 sy = ((y - borderY) * stepY) >> 14;
    const bool rowInside = y >= borderY && y < dh - borderY && sy >= 0 && sy <= lastY;
    const uchar* r0 = nullptr;
    const uchar* r1 = nullptr;
    const uchar* r2 = nullptr;
    if (rowInside) {
      r0 = row(sy, 0);
      // Neighbour rows and columns are clamped to the last one, so the image edge repeats instead
      // of reading past the buffers.
      if (filter > 0) r1 = row(std::min(sy + 1, lastY), 1);
      if (filter > 1) r2 = row(std::min(sy + 2, lastY), 2);
    }
    for (int32 x = 0; x < dw; ++x) {
      int32 c[3] = {0, 0, 0};
      const int64 sx = ((x - borderX) * stepX) >> 14;
      if (rowInside && x >= borderX && x < dw - borderX && sx >= 0 && sx <= lastX) {
        if (filter == 0) {
          for (int32 k = 0; k < 3; ++k) c[k] = r0[sx * 3 + k];
        } else {
          const int64 s1 = std::min(sx + 1, lastX) * 3, s0 = sx * 3;
          for (int32 k = 0; k < 3; ++k) c[k] = r0[s0 + k] + r0[s1 + k] + r1[s0 + k] + r1[s1 + k];
          if (filter == 1) {
            for (int32 k = 0; k < 3; ++k) c[k] >>= 2;
          } else {
            const int64 s2 = std::min(sx + 2, lastX) * 3;
            for (int32 k = 0; k < 3; ++k)
              c[k] = (c[k] + r0[s2 + k] + r1[s2 + k] + r2[s0 + k] + r2[s1 + k]) >> 3;
          }
        }
      }
      // An intensity of 256 leaves colours unchanged. 128 halves them (200 * 128 >> 8 = 100), and
      // larger values brighten, saturating at 255.
      for (int32 k = 0; k < 3; ++k) c[k] = int32(std::clamp<int64>((int64(c[k]) * intensity) >> 8, 0, 255));
      if (pass) {
        out[3 * x] = uchar(c[0]);
        out[3 * x + 1] = uchar(c[1]);
        out[3 * x + 2] = uchar(c[2]);
      } else {
        // The red component is the alpha too, so that 8-bit alpha channels keep their values.
        dst->SetPixel(x, y, c[0], c[1], c[2], c[0]);
      }
    }
    if (pass) dst->SetPixelRun(0, y, dw, out, 3);
  }
  MemFreePtr(rows);
  MemFreePtr(out);
  return 1;
}

void DrawPort::DrawZoomed(DrawPort* src, Real cx, Real cy, Real zx, Real zy)
{
  if (!pixels || !src || !src->pixels) return;
  // A zoom of 0 or one that is not finite has no meaningful picture.
  if (!(zx != 0.0f) || !(zy != 0.0f) || !std::isfinite(zx) || !std::isfinite(zy)) return;
  // A destination pixel maps back as (position - centre) / zoom + half the source size. Example:
  // cx = 100, zx = 2 and a source 64 wide send x = 100 to 32 and x = 102 to 33; positions outside
  // the source come out black.
  const Real ix = 1.0f / zx, iy = 1.0f / zy;
  const int32 hw = src->width / 2, hh = src->height / 2;
  for (int32 y = 0; y < height; ++y) {
    const int32 sy = GeSaturateInt32((Real(y) - cy) * iy + Real(hh));
    for (int32 x = 0; x < width; ++x) {
      const int32 sx = GeSaturateInt32((Real(x) - cx) * ix + Real(hw));
      UWORD r = 0, g = 0, b = 0;
      if (src->Contains(sx, sy)) src->GetPixel(sx, sy, &r, &g, &b);
      // An 8-bit image keeps the alpha argument: give it the red component, not 0.
      SetPixel(x, y, r, g, b, depth == 8 ? r : 0);
    }
  }
}

void DrawPort::DrawRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, int32 g, int32 b, DrawPort* src,
                        Real cx, Real cy, Real zx, Real zy)
{
  if (!pixels) return;
  // With a source, the zoomed image covers the whole drawport and the rectangle only limits the
  // z-buffer clear. Without one, the rectangle is filled.
  if (src)
    DrawZoomed(src, cx, cy, zx, zy);
  else
    FillRect(x1, y1, x2, y2, r, g, b);
  // Inclusive corners: width and height are x2 - x1 + 1, worked out in 64 bits before narrowing.
  if (zBuffer) ClearZBuffer(x1, y1, int32(int64(x2) - x1 + 1), int32(int64(y2) - y1 + 1));
}

// Pixels built on the abstract operations -------------------------------------------------------------

void DrawPort::SetPen(const Vector& colour)
{
  // Components from 0 to 1 become 0 to 255; values outside that range are not clamped here.
  SetPenRGB(GeSaturateInt32(colour.x * 255.0f), GeSaturateInt32(colour.y * 255.0f),
            GeSaturateInt32(colour.z * 255.0f));
}

Vector* DrawPort::GetPixelVector(Vector* out, int32 x, int32 y)
{
  UWORD r = 0, g = 0, b = 0;
  GetPixel(x, y, &r, &g, &b);
  *out = Vector(Real(r), Real(g), Real(b));
  return out;
}

void DrawPort::SetPixelARGB(int32 x, int32 y, uint32 argb)
{
  // The top byte becomes the alpha argument.
  SetPixel(x, y, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255, argb >> 24);
}

uint32 DrawPort::GetPixelARGB(int32 x, int32 y)
{
  UWORD r = 0, g = 0, b = 0;
  GetPixel(x, y, &r, &g, &b);
  // GetPixel reports no alpha, so the result always has alpha 255.
  return 0xFF000000u | uint32(r) << 16 | uint32(g) << 8 | b;
}

// Parameters and texture ------------------------------------------------------------------------------

Bool DrawPort::SetParameter(int32 id, const ContainerData* value)
{
  if (!value) return 0;
  const int32 v = value->GetLong();
  switch (id) {
    case DRAWPORT_PARAM_TRANSPARENCY:
      // Maps 0 to 255 onto screen-door levels 0 to 4. Examples: 20 gives 0, 100 gives (132 >> 6) =
      // 2, and 230 gives 4.
      transparencyLevel = v < 32 ? 0 : v >= 224 ? 4 : std::min((v + 32) >> 6, 4);
      return 1;
    case DRAWPORT_PARAM_DEPTH_INVERT: depthInvert = v; return 1;
    case DRAWPORT_PARAM_SUBDIVIDE: subdivide = v; return 1;
    default: return 0;
  }
}

ContainerData* DrawPort::GetParameter(ContainerData* out, int32 id)
{
  // The output is cleared first, so an unknown id returns it empty.
  out->Free();
  switch (id) {
    case DRAWPORT_PARAM_TRANSPARENCY: out->InitLong(transparencyLevel); break;
    case DRAWPORT_PARAM_DEPTH_INVERT: out->InitLong(depthInvert); break;
    case DRAWPORT_PARAM_SUBDIVIDE: out->InitLong(subdivide); break;
    default: break;
  }
  return out;
}

void DrawPort::SetTexture(DrawPort* textureImage, int32 wrap, int32 opaque)
{
  texture = textureImage;
  textureWrap = wrap;
  textureOpaque = opaque;
}

int32 DrawPort::ResetTexture()
{
  // textureOpaque is left as it was; BeginDrawing resets it.
  texture = nullptr;
  textureWrap = 0;
  return 0;
}

int32 DrawPort::ResetTexture2() { return ResetTexture(); }

// In the software drawport these hooks do nothing and SetLights reports 0.
void DrawPort::EndDrawing(Bool) {}

void DrawPort::PrepareBitmaps(BaseBitmap**, int32, Bool) {}

int32 DrawPort::SetLights(const void*, int32, Bool) { return 0; }

// Resets the per-pass drawing state and returns the view state, or null when it cannot be made.
// The arguments are not read, and subdivide and the projection stay as they were.
DrawPortViewState* DrawPort::BeginDrawing(void*, int32, int32, int32, int32, int32, Bool)
{
  DrawPortViewState* state = GetViewState();
  if (!state) return nullptr;
  depthInvert = 0;
  texture = nullptr;
  textureWrap = 0;
  textureOpaque = 0;
  transparencyLevel = 0;
  state->depthOffset = 0.0f;
  return state;
}

void DrawPort::SetPaintTarget(ProjectionBuffer* target)
{
  // A target whose size differs from this image is ignored and the previous target is kept; null
  // clears it. The words are reset so that none carry over to a new target.
  if (target && (target->width != width || target->height != height)) return;
  paintTarget = target;
  paintWord1 = nullptr;
  paintWord2 = 0;
}

void DrawPort::SetPaintWords(void* word1, int32 word2)
{
  // Without a target the words are not stored.
  if (!paintTarget) return;
  paintWord1 = word1;
  paintWord2 = word2;
}

// View-state setters ----------------------------------------------------------------------------------

DrawPortViewState* DrawPort::SetPointSize(Real size)
{
  DrawPortViewState* state = GetViewState();
  if (state) state->pointHalfSize = size * 0.5f;
  return state;
}

void DrawPort::SetDepthOffset(int32 offset)
{
  DrawPortViewState* state = GetViewState();
  if (!state) return;
  const LReal n = offset;
  LReal bias = 0.0;
  // Example: with projection type 0, an offset of 3 gives 1.0023 and -3 gives 0.9977. With other
  // types, 3 gives -2.6 and -3 gives 2.6. An offset of 0 always gives 0.
  if (state->projectionType == 0) {
    if (n > 0.0001)
      bias = 1.002 + 0.0001 * n;
    else if (n < -0.0001)
      bias = 0.998 + 0.0001 * n;
  } else {
    if (n > 0.0001)
      bias = -2.0 - 0.2 * n;
    else if (n < -0.0001)
      bias = 2.0 - 0.2 * n;
  }
  state->depthOffset = Real(bias);
}

DrawPortViewState* DrawPort::LineStripBegin()
{
  DrawPortViewState* state = GetViewState();
  // Marks the strip as new; LineStripEnd does the same, so the next strip does not join the
  // previous one.
  if (state) state->stripNew = 1;
  return state;
}

DrawPortViewState* DrawPort::LineStripEnd() { return LineStripBegin(); }

Bool DrawPort::SetPointArray(const Vector* points, int32 colourMode, void* paint, int32 flags)
{
  DrawPortViewState* state = GetViewState();
  if (!state) return 0;
  state->points = points;
  state->colourMode = colourMode;
  state->paint = paint;
  // Flag 2 (DRAW3D_NO_CLIP_NEAR) turns near clipping off and flag 1 (DRAW3D_NO_CLIP_2D) turns
  // clipping to the rectangle off; both are on by default.
  state->nearClip = (flags & 2) ? 0 : 1;
  state->clip2D = (flags & 1) ? 0 : 1;
  return 1;
}

DrawPortViewState* DrawPort::ClearPointArray()
{
  DrawPortViewState* state = GetViewState();
  if (!state) return nullptr;
  state->points = nullptr;
  state->colourMode = 0;
  state->paint = nullptr;
  return state;
}

DrawPortViewState* DrawPort::SetZBufferUse(Bool on)
{
  DrawPortViewState* state = GetViewState();
  if (state) state->useZBuffer = on;
  return state;
}

DrawPortViewState* DrawPort::SetScreenMode()
{
  DrawPortViewState* state = GetViewState();
  if (state) state->mode = 0;
  return state;
}

void DrawPort::SetObjectMatrix(const Matrix& m, Matrix* out)
{
  DrawPortViewState* state = GetViewState();
  if (!state) return;
  state->mode = 1;
  // Combines the worldToCamera from SetProjection with m, so SetProjection must come first. Also
  // switches to camera coordinates.
  Matrix::Mul(state->objectToCamera, state->worldToCamera, m);
  if (out) *out = state->objectToCamera;
}

void DrawPort::SetTransform(const Matrix& m)
{
  DrawPortViewState* state = GetViewState();
  if (!state) return;
  state->mode = 1;
  // Replaces objectToCamera directly, without the camera's worldToCamera.
  state->objectToCamera = m;
}

void DrawPort::SetProjection(int32 type, const Matrix& cameraMatrix, Real, const Vector& offset,
                             const Vector& scale, const Vector& skew, Real xmin, Real xmax, Real ymin,
                             Real ymax, Matrix* out)
{
  DrawPortViewState* state = GetViewState();
  if (!state) return;
  state->projectionType = type;
  state->camera = cameraMatrix;
  state->clipXMin = GeSaturateInt32(xmin);
  state->clipXMax = GeSaturateInt32(xmax);
  state->clipYMin = GeSaturateInt32(ymin);
  state->clipYMax = GeSaturateInt32(ymax);
  state->scale = scale;
  // When a scale component is 0, the previous inverse scale is kept instead of dividing by zero.
  if (scale.x != 0.0f && scale.y != 0.0f) {
    state->inverseScale[0] = 1.0f / scale.x;
    state->inverseScale[1] = 1.0f / scale.y;
    state->inverseScale[2] = 0.0f;
  }
  state->skew = skew;
  const Vector dir(-skew.x, skew.y, 1.0f);
  // The z component is 1, so the length is at least 1 and the division is defined.
  const Real length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  state->viewDirection = dir * (1.0f / length);
  state->offset = offset;
  Matrix::Invert(state->worldToCamera, cameraMatrix);
  // Each new projection starts from a default object matrix; only types 0 and 1 set perspective
  // depth.
  state->objectToCamera = Matrix();
  state->perspectiveDepth = (type == 0 || type == 1) ? 1 : 0;
  if (out) *out = state->objectToCamera;
}
