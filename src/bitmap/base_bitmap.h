// BaseBitmap: the bitmap of the whole program, the exchange format of the image loaders and savers and
// the target that views, the renderer and the painting module draw into. It is a thin owner: the pixels
// live in a DrawPort made by the image factory, to which the operations forward after checking their
// arguments against the bitmap's size. The bitmap adds up to four 8-bit alpha channels (numbered 1 to 4
// by their place), the rectangle of pixels changed by drawing, and copying and scaling of the image
// together with its channels.
#pragma once

#include "bitmap/drawport.h"

class BaseContainer;
class Filename;

class BaseBitmap
{
public:
  BaseBitmap();
  virtual ~BaseBitmap();
  BaseBitmap(const BaseBitmap&) = delete;
  BaseBitmap& operator=(const BaseBitmap&) = delete;

  // 1 on success, -3 when out of memory (the bitmap is then empty). A depth outside 1..32 and other
  // than 96 becomes 16; sizes below 1 become 1.
  virtual int32 Init(int32 w, int32 h, int32 depth, int32 kind = DRAWPORT_KIND_PLAIN, void* extra = nullptr);
  // Loader results: 1 success, -1 cannot open, -2 no loader, -3 memory, -4 read error, -5 invalid.
  virtual int32 Load(const Filename& name, int32 frame = 0, Bool* isMovie = nullptr);
  virtual int32 LoadResourceImage(int32 id);
  virtual int32 FreeImage();
  // The saver registered under the format saves the bitmap; -2 when there is none.
  virtual int32 Save(const Filename& name, int32 format, const BaseContainer* settings, int32 saveFlags);

  virtual void GetChannelLine(int32 y, uchar* buffer, int32 channel);
  virtual void SetChannelLine(int32 y, const uchar* buffer, int32 channel);
  virtual void Blit(GeWinWindow* window, int32 dx1, int32 dy1, int32 dx2, int32 dy2, int32 sx1, int32 sy1,
                    int32 sx2, int32 sy2);
  virtual void SetPen(const Vector& colour);
  virtual void SetPenRGB(int32 r, int32 g, int32 b);
  virtual int32 AddChannel(Bool primary, int32 reserved = 0);
  virtual void RemoveChannel(int32 channel);
  virtual void GetChannelPixel(int32 channel, int32 x, int32 y, UWORD* value);
  virtual void SetChannelPixel(int32 channel, int32 x, int32 y, int32 value);
  virtual int32 SaveChannel(int32 channel, const Filename& name);
  virtual int32 GetPrimaryChannel();
  virtual int32 GetChannelCount();
  virtual int32 GetChannelNumber(int32 i);
  virtual BaseBitmap* GetChannel(int32 channel);
  virtual void SetChannelPixelRun(int32 x, int32 y, int32 count, const uchar* data, int32 step,
                                  int32 channel);
  virtual void GetChannelPixelRun(int32 x, int32 y, int32 count, uchar* data, int32 step, int32 channel);
  virtual Bool SetParameter(int32 id, const ContainerData* value);
  virtual ContainerData* GetParameter(ContainerData* out, int32 id);
  virtual void CopyToClipboard();
  // Draws the whole bitmap into the rectangle of a window's element.
  virtual void DrawToWindow(EmuWindow* window, int32 elementId);

  // Forwarded to the image; nothing and 0 without one.
  virtual Bool IsAvailable();
  virtual Bool StoreBackBuffer(Bool copyPixels, Bool copyDepth, Bool dirtyOnly);
  virtual Bool RestoreBackBuffer(Bool copyPixels, Bool copyDepth, Bool dirtyOnly);
  virtual Bool HasBackBuffer();
  virtual Bool AllocBackBuffer();
  virtual void FreeBackBuffer(Bool free);
  virtual DrawPortViewState* SetPointSize(Real size);
  virtual void DrawPoint3D(const Vector& p, int32 flags);
  virtual void DrawLine3D(const Vector& a, const Vector& b, int32 flags);
  virtual void SetDepthOffset(int32 offset);
  virtual DrawPortViewState* LineStripBegin();
  virtual void LineStrip(const Vector& p, const Vector& colour, int32 flags);
  virtual DrawPortViewState* LineStripEnd();
  virtual void DrawPolygon3D(const Vector* points, const Vector* colours, const Vector* normals, int32 count,
                             int32 flags);
  virtual void DrawPolygon3DTextured(const Vector* points, const Vector* colours, const Vector* normals,
                                     const Vector* uvs, int32 count, int32 flags);
  virtual void DrawPolygonOutline3D(const Vector* points, const CPolygon* poly, int32 flags);
  virtual Bool SetPointArray(const Vector* points, int32 colourMode, void* paint, int32 flags);
  virtual DrawPortViewState* ClearPointArray();
  virtual void DrawPointIndexed(int32 i);
  virtual void DrawLineIndexed(int32 i, int32 j);
  virtual void DrawPolygonIndexed(const CPolygon* poly, const Vector* colours, const Vector* normals);
  virtual void DrawPolygonIndexedTextured(const CPolygon* poly, const Vector* colours, const Vector* normals,
                                          const Vector* uvs);
  virtual int32 DrawPolygonOutlineIndexed(const CPolygon* poly);
  virtual void PaintPolygonIndexed(const CPolygon* poly, const Vector* colours, const Vector* colours2,
                                   const Vector* uvs, BreakCallback* brk);
  virtual DrawPortViewState* SetZBufferUse(Bool on);
  virtual DrawPortViewState* SetScreenMode();
  virtual void SetObjectMatrix(const Matrix& m, Matrix* out);
  virtual void SetTransform(const Matrix& m);
  virtual void SetProjection(int32 type, const Matrix& cameraMatrix, Real angle, const Vector& offset,
                             const Vector& scale, const Vector& skew, Real xmin, Real xmax, Real ymin,
                             Real ymax, Matrix* out);
  virtual int32 SetLights(const void* lights, int32 count, Bool backLights);

  // The image's size and layout; 0 without an image.
  int32 GetWidth() const;
  int32 GetHeight() const;
  int32 GetDepth() const;
  int32 GetBytesPerLine() const;
  void SetKindFlag(int32 flag) { kindFlag_ = flag; }
  int32 GetKindFlag() const { return kindFlag_; }

  void GetLine(int32 y, uchar* buffer);
  void SetLine(int32 y, const uchar* buffer, int32 depth);
  int32 SetPaletteEntry(int32 index, int32 r, int32 g, int32 b);
  // The pixel's components divided by 255; black outside.
  Vector GetPixel(int32 x, int32 y);
  void GetPixelRGB(int32 x, int32 y, UWORD* r, UWORD* g, UWORD* b);
  int32 DrawPixel(int32 x, int32 y, int32 r, int32 g, int32 b, int32 a = 0);
  void DrawPoint(int32 x, int32 y);
  void DrawLine(int32 x1, int32 y1, int32 x2, int32 y2);
  void DrawLineXor(int32 x1, int32 y1, int32 x2, int32 y2, Bool first);
  void DrawRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, int32 g, int32 b,
                BaseBitmap* source = nullptr, Real cx = 0.0f, Real cy = 0.0f, Real zx = 1.0f, Real zy = 1.0f);
  void Clear(int32 r, int32 g, int32 b);
  void SetPixelRun(int32 x, int32 y, int32 count, const uchar* data, int32 step);
  void GetPixelRun(int32 x, int32 y, int32 count, uchar* data, int32 step);
  Bool CopyTo(BaseBitmap* dst);
  int32 ScaleTo(BaseBitmap* dst, int32 intensity, Bool sample, Bool independent);
  Bool CopyPartTo(BaseBitmap* dst, int32 x, int32 y, int32 w, int32 h);
  Bool HasZBuffer() const;
  Bool InitZBuffer();
  Bool FreeZBuffer();
  int32 BeginDrawing(EmuWindow* window, int32 a, Bool backBuffer);
  void EndDrawing(int32 swap);
  void PrepareBitmaps(BaseBitmap** list, int32 count, int32 filter);
  void SetTexture(BaseBitmap* textureBitmap, int32 wrap, int32 opaque);
  void SetPaintTarget(ProjectionBuffer* target);
  void SetPaintWords(void* word1, int32 word2);

  // The image itself (null while empty), for the drawing operations that go straight to it: the back
  // buffer, the 3D pipeline and the parameters.
  DrawPort* GetImage() const { return image_; }

  // The dirty rectangle: xmin, ymin, xmax, ymax; empty is (0x40000000, 0x40000000, 0xC0000000,
  // 0xC0000000) so that the first point added sets all four.
  const int32* GetDirtyRect() const { return dirtyRect_; }
  const int32* GetLoadRect() const { return loadRect_; }
  void ResetDirtyRect();
  void WidenDirtyRect(int32 x, int32 y);

  // Width and height given to the last successful Init: what the argument checks use.
  int32 InitWidth() const { return width_; }
  int32 InitHeight() const { return height_; }

private:
  bool Inside(int32 x, int32 y) const { return image_ && x >= 0 && y >= 0 && x < width_ && y < height_; }
  BaseBitmap* Channel(int32 channel) const;
  void SetWholeRects();

  struct ChannelPlace
  {
    BaseBitmap* channel = nullptr;
    int32 primary = 0;
  };

  DrawPort* image_ = nullptr;
  ChannelPlace channels_[4];
  int32 width_ = 0;
  int32 height_ = 0;
  int32 kindFlag_ = 0;
  int32 dirtyRect_[4];
  int32 loadRect_[4];
};

// The chunked file's bitmap services are installed by the bitmap layer at start (width, Save, Load).
