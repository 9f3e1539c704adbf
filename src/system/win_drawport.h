// WinDrawPort: the system layer's drawports, whose pixels are a device-independent bitmap in memory (a
// 40-byte header, the colour table, the rows stored last row first), one variant per depth 1, 4, 8, 16,
// 24, 32 and 96 bits per pixel. They supply the pixel-format-specific operations that DrawPort leaves
// open: allocation, rows, pixels, runs, the palette, fills, lines, depth-tested pixels and lines and the
// spans of the software rasteriser. Every operation that takes coordinates clips them once at its
// entry, so nothing reads or writes outside the image whatever a caller passes.
//
// Pixel formats: 1 bit (leftmost pixel in bit 7; set reads white), 4 bits (left pixel in the high
// nibble; the colour table, or the nibble x 17 as grey), 8 bits (the colour table, or the byte as
// grey), 16 bits (bit 15 alpha flag, red 10-14, green 5-9, blue 0-4; each field x 8 when read), 24 bits
// (blue, green, red), 32 bits (the word 0x00RRGGBB), 96 bits (three 32-bit reals red, green, blue).
#pragma once

#include "bitmap/drawport.h"

class BaseBitmap;

// The 8 x 8 Bayer matrix indexed [x mod 8][y mod 8]; its entry / 8 is added before a component is cut
// to 5 bits.
extern const uchar OrderedDither[8][8];

class WinDrawPort : public DrawPort
{
public:
  static constexpr int32 HEADER_SIZE = 40;
  static constexpr int32 SECTION_BLOCK_SIZE = 1244;

  // The image factory: kind 4 makes the OpenGL drawport, kind 6 (painting adaptor) answers null until
  // that drawport exists; every other kind makes a drawport of depth 1, 4, 8, 16, 24, 32 or 96 (any other depth
  // becomes 16; kind 3 makes at least 16 bits). Kind 5 is stored as 2. Null when out of memory.
  static DrawPort* Alloc(int32 kind, int32 depth, void* extra);

  // Fills a bitmap from an uncompressed device-independent bitmap in memory (40-byte header, colour
  // table, rows). False for a header other than 40 bytes, a side below 1, a depth other than 1, 4, 8,
  // 16, 24 or 32, compression, more colours than the depth holds, or a table and rows that do not fit
  // into size bytes; the bitmap is then left as it was.
  static bool ImportPackedBitmap(BaseBitmap* bitmap, const void* data, int64 size);

  WinDrawPort();
  ~WinDrawPort() override;

  void Free() override;
  int32 Init(int32 w, int32 h) override;
  // Kind 3: a memory image of at least 16 bits; 1, 0 for a size below 1, -3 when out of memory.
  virtual int32 InitDibSection(int32 w, int32 h);
  // The bitmap header block (header, then the colour table in kinds other than 3).
  const uchar* GetBitmapInfo() const { return dibBlock; }
  // The 32-bit drawports walk triangles eight pixels at a time where the processor can; off draws every
  // span pixel by pixel (for comparing the two). Answers whether the vector walk is in use.
  static bool UseVectorSpans(bool on);

  // A drawport without a depth: its pixel operations do nothing and its pixels read black.
  void GetLine(int32 y, uchar* buffer) override;
  void SetLine(int32, const uchar*, int32) override {}
  void SetPaletteEntry(int32 index, int32 r, int32 g, int32 b) override;
  // Copies the source rectangle sx1..sx2 x sy1..sy2 into the window rectangle x1..x2 x y1..y2 (all
  // inclusive): plainly for equal sizes, else scaled to the nearest pixel; kind 3 copies the source's
  // size at (x1, y1). Clipped to the window's clip rectangle and drawing surface; nothing when the
  // source rectangle leaves the image. Under the GDI lock (win_drawport_blit.cpp).
  void Blit(GeWinWindow* window, int32 x1, int32 y1, int32 x2, int32 y2, int32 sx1, int32 sy1, int32 sx2,
            int32 sy2) override;
  // Keeps a copy of the image as the program's bitmap clipboard (system/ge_win_clipboard.h).
  void CopyToClipboard() override;
  void SetPenRGB(int32 r, int32 g, int32 b) override;
  void FillRect(int32, int32, int32, int32, int32, int32, int32) override {}
  void DrawLine(int32, int32, int32, int32) override {}
  void DrawLineXor(int32, int32, int32, int32, Bool) override {}
  void DrawPoint(int32, int32) override {}
  void SetPixel(int32, int32, int32, int32, int32, int32) override {}
  void GetPixel(int32 x, int32 y, UWORD* r, UWORD* g, UWORD* b) override;
  void SetPixelRun(int32, int32, int32, const uchar*, int32) override {}
  void GetPixelRun(int32 x, int32 y, int32 count, uchar* buffer, int32 step) override;
  void DrawPointZ(int32, int32, int32) override {}
  void DrawLineZ(int32, int32, int32, int32, int32, int32) override {}
  void DrawSpanGouraud(int32, int32, int32, int32, int32, int32, int32, int32, int32, int32, int32) override
  {}
  void DrawSpanTextured(int32, int32, int32, int32, int32, int32, int32, int32, int32, int32, int32, int32,
                        int32, int32, int32) override
  {}

  uchar* dibBlock = nullptr;
  int32 penRed = 0, penGreen = 0, penBlue = 0;

protected:
  // Reads one pixel as red, green, blue; the caller has checked the coordinates.
  virtual void ReadPixel(int32 x, int32 y, int32* r, int32* g, int32* b);
  void FillHeader(int32 imageBytes);
  uchar* sectionPixels_ = nullptr; // kind 3 keeps its pixels apart from the header block
};
