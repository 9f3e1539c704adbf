// What the image savers ask of the painting module: its nodes and textures, and the bitmaps whose image
// is the painting module's bitmap adaptor (image kind 6). The painting module implements these classes
// and installs its bitmap services at start; until it does, no bitmap is a painting bitmap.
#pragma once

#include "foundation/ge_types.h"

class BaseBitmap;
struct GBufferState;
class HyperFile;

constexpr int32 PAINT_TYPE_TEXTURE = 502; // TLtexture
// The painting save flags of a painting file carried inside a TIFF.
constexpr int32 PAINT_SAVEFLAGS_EMBEDDED = 0x80;
// The texture's render mode that flattens every layer.
constexpr int32 PAINT_RENDER_FLATTENED = 3;

// A node of the painting module's tree.
class PaintNode
{
public:
  virtual ~PaintNode() = default;
  virtual int32 GetPaintType() = 0;
  // The painting nodes' owner link: the node above, null at the top.
  virtual PaintNode* GetPaintOwner() = 0;
};

// A painting texture: a picture of layers.
class TLtexture : public PaintNode
{
public:
  int32 GetPaintType() override { return PAINT_TYPE_TEXTURE; }
  // The pixel format code: bit 0 with alpha; 2 and 3 grey without and with alpha.
  virtual int32 GetFormat() = 0;
  virtual int32 GetLayerCount() = 0;
  virtual bool FirstLayerHasNext() = 0;
  // The texture's own write operation into an open chunked file, under the painting save flags that the
  // painting classes read as they write themselves; false on failure.
  virtual bool Write(HyperFile* file, int32 saveFlags) = 0;
  // Fills out with the picture of the area (x1, y1)-(x2, y2) in the given render mode; false on failure.
  virtual bool Render(BaseBitmap* out, int32 x1, int32 y1, int32 x2, int32 y2, int32 mode) = 0;
  virtual int32 GetWidth() = 0;
  virtual int32 GetHeight() = 0;

  // Two or more layers, or a first layer with a successor.
  bool HasLayers() { return GetLayerCount() >= 2 || FirstLayerHasNext(); }
};

// Formats of PaintBaseBitmap::GetPixelLine.
enum : int32
{
  PAINT_PIXELS_GREY16 = 1, // one 16-bit sample per pixel
  PAINT_PIXELS_RGB16 = 2,  // red, green, blue 16-bit samples
};

// The painting module's services for its bitmaps.
class PaintBitmapServices
{
public:
  virtual ~PaintBitmapServices() = default;
  // The painting node that holds a painting bitmap.
  virtual PaintNode* GetBitmapNode(BaseBitmap* bitmap) = 0;
  // Reads count pixels of row y from x, converted to format, bytesPerPixel each, into buffer.
  virtual bool GetPixelLine(BaseBitmap* bitmap, int32 x, int32 y, int32 count, void* buffer,
                            int32 bytesPerPixel, int32 format, int32 flag) = 0;
};

// Installs the painting module's services (null removes them).
void SetPaintBitmapServices(PaintBitmapServices* services);

class PaintBaseBitmap
{
public:
  // Whether the bitmap's image is the painting module's bitmap adaptor.
  static bool IsPaintBitmap(BaseBitmap* bitmap);
  // The painting node that holds a painting bitmap; null for any other bitmap.
  static PaintNode* GetNode(BaseBitmap* bitmap);
  static bool GetPixelLine(BaseBitmap* bitmap, int32 x, int32 y, int32 count, void* buffer,
                           int32 bytesPerPixel, int32 format, int32 flag);
  // The render data hung on a painting bitmap (null removes it); false for any other bitmap. The
  // bitmap does not own the state.
  static bool SetGBufferState(BaseBitmap* bitmap, GBufferState* state);
  // The render data of a painting bitmap; null when it has none or is no painting bitmap.
  static GBufferState* GetGBufferState(BaseBitmap* bitmap);
};

// The bitmap a saver writes: for a painting bitmap the composed picture, made by the painting module in
// temp (24 bits with copies of the alpha channels); any other bitmap itself. Null when flattening fails.
BaseBitmap* FlattenForSaver(BaseBitmap* bitmap, BaseBitmap* temp);
// The painting module's flattening (null restores the default, which answers the bitmap itself).
using FlattenForSaverHook = BaseBitmap* (*)(BaseBitmap* bitmap, BaseBitmap* temp);
void SetFlattenForSaverHook(FlattenForSaverHook hook);

// The first texture among the node and the nodes above it; null when none.
TLtexture* GetOwnerTexture(PaintNode* node);
