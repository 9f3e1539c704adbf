// DrawPort: the image object of the program. Every BaseBitmap keeps its pixels in one, and views,
// windows and the painting module draw through it. The class itself is the software frame: the common
// fields, the z-buffer, the back buffer, whole-image copies and scaling, the drawing parameters, the 3D
// view state, the 3D pipeline and the triangle set-up. The operations that touch pixel memory of a
// particular layout (rows, pixels, runs, lines, spans, fills, palette, blits) are left to the concrete
// drawports (the system layer's WinDrawPort of each depth).
//
// Conventions: integer pixels, (0, 0) the upper-left pixel, y downwards, rectangles inclusive. Pixel
// rows are stored last row first: row y starts at pixels + (height - 1 - y) * bytesPerRow. The z-buffer
// is in row order (entry y * width + x); smaller is nearer and 0x7FFFFFFF is the cleared far value.
// A pixel passes the depth test when the stored value is >= its depth (with depthInvert set: <).
#pragma once

#include "foundation/ge_matrix.h"
#include "foundation/ge_types.h"
#include "foundation/ge_vector.h"

class BaseBitmap;
class ContainerData;
class EmuWindow;
class GeWinWindow;
class ProjectionBuffer;
struct GBufferState;
struct CPolygon;

using Bool = int32;

// The far value of the z-buffer.
constexpr int32 DRAWPORT_Z_FAR = 0x7FFFFFFF;
// Corners of an empty dirty rectangle: the first point added sets all four.
constexpr int32 DIRTY_EMPTY_MIN = 0x40000000;
constexpr int32 DIRTY_EMPTY_MAX = int32(0xC0000000);

// Image kinds of the image factory.
enum
{
  DRAWPORT_KIND_CHANNEL = 1, // 8 bits without colour map: alpha channels
  DRAWPORT_KIND_PLAIN = 2,
  DRAWPORT_KIND_SECTION = 3, // pixels in a device section (here: a memory image of 16 bits or more)
  DRAWPORT_KIND_OPENGL = 4,
  DRAWPORT_KIND_PLAIN_FLAGGED = 5, // created exactly as kind 2
  DRAWPORT_KIND_PAINT = 6,
};

// Drawing parameters of SetParameter and GetParameter.
enum
{
  DRAWPORT_PARAM_TRANSPARENCY = 1,
  DRAWPORT_PARAM_DEPTH_INVERT = 2,
  DRAWPORT_PARAM_SUBDIVIDE = 3,
};

// Flags of the direct 3D operations.
enum
{
  DRAW3D_NO_CLIP_2D = 1,   // skip the clipping to the clip rectangle
  DRAW3D_NO_CLIP_NEAR = 2, // skip the near clipping
};

// Fixed-point records of the triangle rasteriser.
struct FixVertex
{
  int32 x; // 1/256 pixel
  int32 y; // whole pixels
  int32 z; // depth x 256
};
struct FixColour
{
  int32 r, g, b; // 65536 = full intensity
};
struct FixUV
{
  int32 u, v, w; // 65536 = 1.0; w is not read
};

// The user's stop request during long projection passes.
class BreakCallback
{
public:
  virtual ~BreakCallback() = default;
  virtual Bool TestBreak() = 0;
};

// The 4x4 screen-door masks of the transparency levels 0..5: [level][x mod 4][y mod 4], 1 = draw.
extern const uchar ScreenDoorPatterns[6][4][4];

class DrawPort;

// The 3D state of one drawport, made on first use.
struct DrawPortViewState
{
  int32 mode = 0; // 0 screen coordinates, 1 camera coordinates
  int32 projectionType = 0;
  int32 perspectiveDepth = 0;
  Matrix camera;
  Matrix worldToCamera;
  Matrix objectToCamera;
  int32 clipXMin = 0, clipXMax = 0, clipYMin = 0, clipYMax = 0;
  Vector scale;
  Real inverseScale[3] = {0.0f, 0.0f, 0.0f};
  Vector offset;
  Vector skew;
  Vector viewDirection;
  int32 useZBuffer = 1;
  int32 stripNew = 0;
  int32 colourMode = 0;
  int32 nearClip = 0;
  int32 clip2D = 0;
  void* paint = nullptr; // the projection renderer of PaintPolygonIndexed
  DrawPort* backBuffer = nullptr;
  Real depthOffset = 0.0f;
  Real pointHalfSize = 0.0f;
  Vector stripPoint;
  Vector stripColour;
  const Vector* points = nullptr;
};

class DrawPort
{
public:
  DrawPort();
  virtual ~DrawPort();
  DrawPort(const DrawPort&) = delete;
  DrawPort& operator=(const DrawPort&) = delete;

  // Releases z-buffer, view state (with its back buffer) and the image; the drawport stays usable.
  virtual void Free();
  // Pixel memory for width x height (sizes below 1 become 1); 1, or -3 when memory runs out.
  virtual int32 Init(int32 w, int32 h) = 0;

  // Rows: GetLine delivers width pixels of red, green, blue bytes; SetLine takes a row of a stated
  // depth (the image's own layout below 24 bits, else red, green, blue triples).
  virtual void GetLine(int32 y, uchar* buffer) = 0;
  virtual void SetLine(int32 y, const uchar* data, int32 dataDepth) = 0;
  virtual void SetPaletteEntry(int32 index, int32 r, int32 g, int32 b) = 0;
  virtual Bool IsGreyPalette();

  virtual Bool CopyTo(DrawPort* dst);
  virtual Bool ScaleTo(DrawPort* dst, int32 intensity, Bool sample, Bool independent);
  virtual void DrawZoomed(DrawPort* src, Real cx, Real cy, Real zx, Real zy);
  virtual void Blit(GeWinWindow* window, int32 dx1, int32 dy1, int32 dx2, int32 dy2, int32 sx1, int32 sy1,
                    int32 sx2, int32 sy2) = 0;
  virtual void CopyPartTo(DrawPort* dst, Bool part, int32 x1, int32 y1, int32 x2, int32 y2, Bool copyPixels,
                          Bool copyDepth);

  virtual void SetPen(const Vector& colour);
  virtual void SetPenRGB(int32 r, int32 g, int32 b) = 0;
  virtual void FillRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, int32 g, int32 b) = 0;
  virtual void DrawRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, int32 g, int32 b, DrawPort* src,
                        Real cx, Real cy, Real zx, Real zy);
  virtual void DrawLine(int32 x1, int32 y1, int32 x2, int32 y2) = 0;
  virtual void DrawLineXor(int32 x1, int32 y1, int32 x2, int32 y2, Bool first) = 0;
  virtual void DrawPoint(int32 x, int32 y) = 0;
  virtual void SetPixel(int32 x, int32 y, int32 r, int32 g, int32 b, int32 a) = 0;
  virtual void GetPixel(int32 x, int32 y, UWORD* r, UWORD* g, UWORD* b) = 0;
  virtual Vector* GetPixelVector(Vector* out, int32 x, int32 y);
  virtual void SetPixelARGB(int32 x, int32 y, uint32 argb);
  virtual uint32 GetPixelARGB(int32 x, int32 y);
  virtual void SetPixelRun(int32 x, int32 y, int32 count, const uchar* buffer, int32 step) = 0;
  virtual void GetPixelRun(int32 x, int32 y, int32 count, uchar* buffer, int32 step) = 0;

  virtual int32* GetZBuffer();
  virtual Bool InitZBuffer();
  virtual Bool FreeZBuffer();
  virtual void ClearZBuffer(int32 x, int32 y, int32 w, int32 h);

  virtual int32 DrawPolygonZ(const Vector* points, const Vector* colours, int32 count);
  virtual int32 DrawTriangleGouraud(const FixVertex* v, const FixColour* c);
  virtual int32 DrawTriangleTextured(const FixVertex* v, const FixColour* c, const FixUV* uv);
  virtual void DrawPointZ(int32 x, int32 y, int32 z) = 0;
  virtual void DrawLineZ(int32 x1, int32 y1, int32 z1, int32 x2, int32 y2, int32 z2) = 0;
  // x1, x2 in 1/256 pixel; the values are those of the first pixel, the steps per pixel towards x2.
  virtual void DrawSpanGouraud(int32 y, int32 x1, int32 x2, int32 z, int32 dz, int32 r, int32 dr, int32 g,
                               int32 dg, int32 b, int32 db) = 0;
  virtual int32 DrawPolygonTextured(const Vector* points, const Vector* colours, const Vector* uvs,
                                    int32 count);
  virtual void DrawSpanTextured(int32 y, int32 x1, int32 x2, int32 z, int32 dz, int32 r, int32 dr, int32 g,
                                int32 dg, int32 b, int32 db, int32 u, int32 du, int32 v, int32 dv) = 0;
  virtual int32 ResetTexture();
  virtual void EndDrawing(Bool swap);
  virtual int32 ResetTexture2();
  virtual DrawPortViewState* BeginDrawing(void* parent, int32 x1, int32 y1, int32 x2, int32 y2, int32 a,
                                          Bool backBuffer);
  virtual void PrepareBitmaps(BaseBitmap** list, int32 count, Bool filter);
  virtual void SetTexture(DrawPort* textureImage, int32 wrap, int32 opaque);
  virtual Bool SetParameter(int32 id, const ContainerData* value);
  virtual ContainerData* GetParameter(ContainerData* out, int32 id);
  virtual void CopyToClipboard() = 0;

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
  // angle: the perspective field of view in radians (the OpenGL drawport's; the software one does not
  // read it).
  virtual void SetProjection(int32 type, const Matrix& cameraMatrix, Real angle, const Vector& offset,
                             const Vector& scale, const Vector& skew, Real xmin, Real xmax, Real ymin,
                             Real ymax, Matrix* out);
  virtual int32 SetLights(const void* lights, int32 count, Bool backLights);

  // Not virtual.
  void Renumber();
  void SetPaintTarget(ProjectionBuffer* target);
  void SetPaintWords(void* word1, int32 word2);
  // The view state, made on first use; null when it cannot be made.
  DrawPortViewState* GetViewState();
  // Where row y of the pixel memory starts (rows are stored last row first).
  uchar* Row(int32 y) const { return pixels + int64(height - 1 - y) * bytesPerRow; }
  bool Contains(int32 x, int32 y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Passes the depth test at (x, y) with depth z and stores z when it does.
  bool DepthPass(int32 x, int32 y, int32 z)
  {
    int32& stored = zBuffer[int64(y) * width + x];
    if (depthInvert ? stored < z : stored >= z) {
      stored = z;
      return true;
    }
    return false;
  }

  // The serial that the next drawport gets (for tests of the numbering).
  static int32 PeekNextSerial();

  // Fields, in the order of every drawport.
  int32 width = 0;
  int32 height = 0;
  int32 depth = 0;
  int32 bytesPerRow = 0;
  uchar* pixels = nullptr;
  int32 kind = 0;
  uchar* colourMap = nullptr; // 2^depth entries blue, green, red, 0 for depths up to 8
  int32* zBuffer = nullptr;
  int32 depthInvert = 0;
  DrawPort* texture = nullptr;
  int32 subdivide = 1;
  int32 textureWrap = 0;
  int32 textureOpaque = 0;
  int32 transparencyLevel = 0;
  ProjectionBuffer* paintTarget = nullptr;
  void* paintWord1 = nullptr; // the painting object whose stamp marks projected pixels
  int32 paintWord2 = 0;
  BaseBitmap* owner = nullptr;
  // The render data a render to RLA or RPF collects for this picture (painting bitmaps only); not owned.
  GBufferState* gbuffer = nullptr;
  DrawPortViewState* viewState = nullptr;
  int32 serial = 0;

protected:
  // The subdividing path of textured triangles: pieces of 64 x 64 pixels or more are halved, at most
  // eight times.
  int32 DrawTexturedSubdivided(const FixVertex* v, const FixColour* c, const FixUV* uv, int32 level);
  // DrawPolygonZ and DrawPolygonTextured on a drawport of type Port (bitmap/drawport_triangle.h): a final
  // Port's own triangle operations are called directly, without the virtual call per triangle.
  template <class Port>
  static int32 PolygonZ(Port& port, const Vector* points, const Vector* colours, int32 count);
  template <class Port>
  static int32 PolygonTextured(Port& port, const Vector* points, const Vector* colours, const Vector* uvs,
                               int32 count);
};
