// GLDrawPort: the drawport of the views that display through OpenGL 1.1. It owns no pixels: it draws
// into the framebuffer object of a context made for its rectangle of a parent window (ge_gl_context),
// and the end of a pass copies the frame into the window. Points, lines and polygons collect in one
// process-wide vertex batch drawn with glDrawArrays; GL state changes only when the batching mode does.
// The 3D state (projection, object matrices, depth offset, lights, fog, material) is in
// gl_drawport_state.cpp, the texture cache in gl_texture_cache.cpp.
#pragma once

#include "bitmap/drawport.h"
#include "system/ge_gl_context.h"

struct ViewLight;

// Batching modes.
enum
{
  GLMODE_NONE = 0,
  GLMODE_STATE = 1,
  GLMODE_LINES = 2,
  GLMODE_POINTS = 3,
  GLMODE_TRIANGLES = 4,
  GLMODE_QUADS = 5,
  GLMODE_TRIANGLE_OUTLINES = 6,
  GLMODE_QUAD_OUTLINES = 7,
  GLMODE_LINE_STRIP = 8,
};

// Parameters of the GL drawport besides the base ones.
enum
{
  GLPARAM_LINE_SMOOTH = 4,
  GLPARAM_PLAIN_POINTS = 5,
  GLPARAM_LIGHTING = 6,
  GLPARAM_AMBIENT = 100,
  GLPARAM_FOG = 101,
  GLPARAM_FOG_COLOR = 102,
  GLPARAM_FOG_END = 103,
  GLPARAM_FOG_DENSITY = 104,
  GLPARAM_DIFFUSE = 201,
  GLPARAM_AMBIENT_MATERIAL = 202,
  GLPARAM_EMISSION = 203,
  GLPARAM_SPECULAR = 204,
  GLPARAM_SHININESS = 205,
};

// The marker of CopyPartTo that reads the whole window back.
constexpr int32 GL_READBACK_MARKER = int32(0xDEADBEEF);
constexpr int32 GL_BATCH_VERTICES = 1024;
constexpr int32 GL_TEXTURE_ENTRIES = 200;

struct GLTextureEntry
{
  uint32 name = 0;
  int32 image = 0;
  Bool keep = 0;
  Bool transparent = 0;
};

class GLDrawPort : public DrawPort
{
public:
  GLDrawPort();
  ~GLDrawPort() override;

  void Free() override;
  int32 Init(int32 w, int32 h) override;
  void GetLine(int32, uchar*) override {}
  void SetLine(int32, const uchar*, int32) override {}
  void SetPaletteEntry(int32, int32, int32, int32) override {}
  Bool CopyTo(DrawPort*) override { return 0; }
  Bool ScaleTo(DrawPort*, int32, Bool, Bool) override { return 0; }
  void DrawZoomed(DrawPort* src, Real cx, Real cy, Real zx, Real zy) override;
  void Blit(GeWinWindow*, int32, int32, int32, int32, int32, int32, int32, int32) override {}
  void CopyPartTo(DrawPort* dst, Bool part, int32 x1, int32 y1, int32 x2, int32 y2, Bool copyPixels,
                  Bool copyDepth) override;
  void SetPen(const Vector& colour) override;
  void SetPenRGB(int32 r, int32 g, int32 b) override;
  void FillRect(int32, int32, int32, int32, int32, int32, int32) override {}
  void DrawRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, int32 g, int32 b, DrawPort* src, Real cx,
                Real cy, Real zx, Real zy) override;
  void DrawLine(int32 x1, int32 y1, int32 x2, int32 y2) override;
  void DrawLineXor(int32 x1, int32 y1, int32 x2, int32 y2, Bool) override { DrawLine(x1, y1, x2, y2); }
  void DrawPoint(int32, int32) override {}
  void SetPixel(int32, int32, int32, int32, int32, int32) override {}
  void GetPixel(int32, int32, UWORD* r, UWORD* g, UWORD* b) override;
  void SetPixelRun(int32, int32, int32, const uchar*, int32) override {}
  void GetPixelRun(int32, int32, int32, uchar*, int32) override {}
  // The window's depth buffer is used: there is no memory to hand out, but the buffer exists.
  int32* GetZBuffer() override { return nullptr; }
  Bool InitZBuffer() override { return 1; }
  Bool FreeZBuffer() override { return 1; }
  void ClearZBuffer(int32, int32, int32, int32) override {}
  int32 DrawPolygonZ(const Vector* points, const Vector* colours, int32 count) override;
  int32 DrawTriangleGouraud(const FixVertex*, const FixColour*) override { return 0; }
  int32 DrawTriangleTextured(const FixVertex*, const FixColour*, const FixUV*) override { return 0; }
  void DrawPointZ(int32, int32, int32) override {}
  void DrawLineZ(int32, int32, int32, int32, int32, int32) override {}
  void DrawSpanGouraud(int32, int32, int32, int32, int32, int32, int32, int32, int32, int32, int32) override
  {}
  int32 DrawPolygonTextured(const Vector* points, const Vector* colours, const Vector* uvs,
                            int32 count) override;
  void DrawSpanTextured(int32, int32, int32, int32, int32, int32, int32, int32, int32, int32, int32, int32,
                        int32, int32, int32) override
  {}
  int32 ResetTexture() override { return 0; }
  int32 ResetTexture2() override { return 0; }
  void EndDrawing(Bool swap) override;
  DrawPortViewState* BeginDrawing(void* parent, int32 x1, int32 y1, int32 x2, int32 y2, int32 a,
                                  Bool backBuffer) override;
  void PrepareBitmaps(BaseBitmap** list, int32 count, Bool linear) override;
  void SetTexture(DrawPort* image, int32 repeat, int32 noAlphaTest) override;
  Bool SetParameter(int32 id, const ContainerData* value) override;
  ContainerData* GetParameter(ContainerData* out, int32 id) override;
  void CopyToClipboard() override {}

  Bool IsAvailable() override;
  Bool StoreBackBuffer(Bool copyPixels, Bool copyDepth, Bool dirtyOnly) override;
  Bool RestoreBackBuffer(Bool copyPixels, Bool copyDepth, Bool dirtyOnly) override;
  Bool HasBackBuffer() override { return backBuffer_ != nullptr; }
  Bool AllocBackBuffer() override;
  // Deletes the back buffer when free is set.
  void FreeBackBuffer(Bool free) override;

  DrawPortViewState* SetPointSize(Real size) override;
  void DrawPoint3D(const Vector& p, int32 flags) override;
  void DrawLine3D(const Vector& a, const Vector& b, int32 flags) override;
  void SetDepthOffset(int32 offset) override;
  DrawPortViewState* LineStripBegin() override;
  void LineStrip(const Vector& p, const Vector& colour, int32 flags) override;
  DrawPortViewState* LineStripEnd() override;
  void DrawPolygon3D(const Vector* points, const Vector* colours, const Vector* normals, int32 count,
                     int32 flags) override;
  void DrawPolygon3DTextured(const Vector* points, const Vector* colours, const Vector* normals,
                             const Vector* uvs, int32 count, int32 flags) override;
  Bool SetPointArray(const Vector* points, int32 colourMode, void* paint, int32 flags) override;
  DrawPortViewState* ClearPointArray() override;
  void DrawPointIndexed(int32 i) override;
  void DrawLineIndexed(int32 i, int32 j) override;
  void DrawPolygonIndexed(const CPolygon* poly, const Vector* colours, const Vector* normals) override;
  void DrawPolygonIndexedTextured(const CPolygon* poly, const Vector* colours, const Vector* normals,
                                  const Vector* uvs) override;
  int32 DrawPolygonOutlineIndexed(const CPolygon* poly) override;
  void PaintPolygonIndexed(const CPolygon*, const Vector*, const Vector*, const Vector*,
                           BreakCallback*) override
  {}
  DrawPortViewState* SetZBufferUse(Bool on) override;
  DrawPortViewState* SetScreenMode() override;
  // The matrix out and the one SetTransform takes are the object-to-camera transform of the GL view.
  void SetObjectMatrix(const Matrix& m, Matrix* out) override;
  void SetTransform(const Matrix& m) override;
  void SetProjection(int32 type, const Matrix& cameraMatrix, Real angle, const Vector& offset,
                     const Vector& scale, const Vector& skew, Real xmin, Real xmax, Real ymin, Real ymax,
                     Matrix* out) override;
  // lights: an array of count pointers to ViewLight (null entries skipped).
  int32 SetLights(const void* lights, int32 count, Bool backLights) override;

  void DrawPolygonOutline(const Vector* points, const CPolygon* poly);

  // Draws the batch now (the mode stays); for callers that measure the drawing.
  void Flush();
  int32 GetMode() const { return mode_; }
  bool HasContext() const { return gl_.context != nullptr; }
  const GeGlWindowContext& GetContextFields() const { return gl_; }
  int32 GetLightCount() const { return lightsInUse_; }
  int32 GetTextureCount() const { return textureCount_; }
  const GLTextureEntry* GetTextures() const { return textures_[currentTable_]; }

  // Frees the process-wide texture work buffer; at shut-down.
  static void FreeShared();
  // Uploads made by PrepareBitmaps since the start; for tests of the cache.
  static int32 GetUploadCount();
  // glDrawArrays calls of the batch since the start; for tests of the batching.
  static int32 GetBatchDrawCount();

private:
  friend struct GlDrawPortAccess;
  void SetMode(int32 mode);
  void EnterMode(int32 mode);
  void LeaveMode(int32 mode);
  void FlushBatch(int32 countHint, Bool textured);
  void DrawPointQuads();
  // Makes room for n vertices of the mode and texture state; false without a context.
  bool Reserve(int32 mode, int32 n, Bool textured);
  void AddVertex(const Vector& p, const Vector& colour, const Vector* normal, const Vector* uv);
  void AddPolygon(const Vector* points, const Vector* colours, const Vector* normals, const Vector* uvs,
                  const int32* index, int32 count);
  void ForgetTextures();
  void FreeRegion();
  void UpdateObjectState(const Matrix& objectToCamera);
  bool MakeBackground(DrawPort* src, Real cx, Real cy, Real zx, Real zy);

  GeGlWindowContext gl_;
  int32 mode_ = GLMODE_NONE;
  Vector pen_;
  Vector clear_{0.6f, 0.6f, 0.6f};
  Bool lineSmooth_ = 0;
  Bool plainPoints_ = 0;
  Bool lighting_ = 0;
  int32 lightsInUse_ = 0;
  GlBufferRegion* backBuffer_ = nullptr;
  uint32* background_ = nullptr; // width x height RGBA bytes, lowest window row first

  GLTextureEntry textures_[2][GL_TEXTURE_ENTRIES];
  int32 currentTable_ = 0;
  int32 textureCount_ = 0;
  Bool textureLinear_ = 0;
};
