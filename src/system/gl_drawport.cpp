// The GL drawport: object, drawing pass, vertex batch and its modes, 2D operations, background,
// read-back and back buffer.
#include "system/gl_drawport.h"

#include "bitmap/base_bitmap.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_debug_sink.h"
#include "geometry/cpolygon.h"
#include "system/gl_drawport_work.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

GLSharedState& GlShared()
{
  // One state shared by every GLDrawPort: the vertex batch, point size, depth offset, point array
  // and counters. It is built on first use.
  static GLSharedState state;
  return state;
}

void GlMatrixOf(const Matrix& m, float out[16])
{
  // Writes column-major order for GL: v1, v2 and v3 fill the first three columns and off the last.
  // The bottom row is 0,0,0,1, so the translation lands in out[12..14].
  const Vector* columns[4] = {&m.v1, &m.v2, &m.v3, &m.off};
  for (int32 c = 0; c < 4; ++c) {
    out[c * 4 + 0] = columns[c]->x;
    out[c * 4 + 1] = columns[c]->y;
    out[c * 4 + 2] = columns[c]->z;
    out[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
  }
}

namespace {

bool IsLineMode(int32 mode)
{
  return mode == GLMODE_LINES || mode == GLMODE_TRIANGLE_OUTLINES || mode == GLMODE_QUAD_OUTLINES ||
         mode == GLMODE_LINE_STRIP;
}

bool IsFillMode(int32 mode) { return mode == GLMODE_TRIANGLES || mode == GLMODE_QUADS; }

GLenum PrimitiveOf(int32 mode)
{
  // Outline modes map to their fill primitive. EnterMode sets the polygon mode to lines for them,
  // so only the edges are drawn. Triangles, triangle outlines and unknown modes all become
  // GL_TRIANGLES.
  switch (mode) {
    case GLMODE_LINES: return GL_LINES;
    case GLMODE_POINTS: return GL_POINTS;
    case GLMODE_QUADS:
    case GLMODE_QUAD_OUTLINES: return GL_QUADS;
    case GLMODE_LINE_STRIP: return GL_LINE_STRIP;
    default: return GL_TRIANGLES;
  }
}

} // namespace

GLDrawPort::GLDrawPort() { kind = DRAWPORT_KIND_OPENGL; }

GLDrawPort::~GLDrawPort() { Free(); }

void GLDrawPort::Free()
{
  // GL frees go to the current context, so it is made current before the back-buffer region is
  // released.
  if (gl_.context) {
    GeGlMakeCurrent(&gl_);
    FreeRegion();
    GeGlFreeWindowContext(&gl_);
  }
  delete[] background_;
  background_ = nullptr;
  mode_ = GLMODE_NONE;
  DrawPort::Free();
  ForgetTextures();
}

int32 GLDrawPort::Init(int32 w, int32 h)
{
  if (mode_ != GLMODE_NONE) GeDebugSink("GLDrawPort: size changed during a pass", __LINE__, __FILE__);
  // Sizes are clamped to at least 1: Init(0, 480) gives width 1 and height 480.
  width = std::max(w, 1);
  height = std::max(h, 1);
  return 1;
}

int32 GLDrawPort::GetUploadCount() { return GlShared().uploads; }
int32 GLDrawPort::GetBatchDrawCount() { return GlShared().batchDraws; }

// Modes ----------------------------------------------------------------------------------------------

void GLDrawPort::LeaveMode(int32 mode)
{
  // Every drawing mode flushes the batch first, so queued vertices are drawn under the state they
  // were queued with. The enables of that mode are then switched off.
  if (IsLineMode(mode)) {
    FlushBatch(-1, 0);
    if (lineSmooth_) {
      glDisable(GL_LINE_SMOOTH);
      glDisable(GL_BLEND);
    }
  } else if (mode == GLMODE_POINTS) {
    FlushBatch(-1, 0);
  } else if (IsFillMode(mode)) {
    FlushBatch(-1, 0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_DONT_CARE);
    if (lighting_) {
      glDisable(GL_NORMALIZE);
      glDisable(GL_LIGHTING);
      glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    }
  }
}

void GLDrawPort::EnterMode(int32 mode)
{
  if (IsLineMode(mode) || mode == GLMODE_POINTS) {
    glDisable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    if (mode != GLMODE_POINTS && lineSmooth_) {
      glEnable(GL_LINE_SMOOTH);
      glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
      glEnable(GL_BLEND);
    }
    if (mode == GLMODE_TRIANGLE_OUTLINES || mode == GLMODE_QUAD_OUTLINES)
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  } else if (IsFillMode(mode)) {
    // A fill mode always starts untextured. Reserve flushes and switches this flag when a textured
    // polygon arrives.
    GlShared().batch.textured = 0;
    // Lighting is on only when lights are in use. Two-sided lighting and normalizing go with it,
    // and LeaveMode turns them off again.
    if (lighting_ && lightsInUse_ != 0) {
      glEnable(GL_LIGHTING);
      glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
      glEnable(GL_NORMALIZE);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
  } else if (mode != GLMODE_STATE) {
    // An unknown mode leaves mode_ at GLMODE_STATE, where SetMode put it.
    GeDebugSink("GLDrawPort: unknown mode", __LINE__, __FILE__);
    return;
  }
  mode_ = mode;
}

void GLDrawPort::SetMode(int32 mode)
{
  // mode_ is GLMODE_NONE outside BeginDrawing and EndDrawing, so every switch there is refused
  // with a note. Passing through GLMODE_STATE means a failed EnterMode still leaves a defined
  // state.
  if (!gl_.context || mode == mode_) return;
  if (mode_ == GLMODE_NONE) {
    GeDebugSink("GLDrawPort: drawing outside a pass", __LINE__, __FILE__);
    return;
  }
  LeaveMode(mode_);
  mode_ = GLMODE_STATE;
  EnterMode(mode);
}

void GLDrawPort::Flush()
{
  // Keeps the current textured flag, so the next batch continues the same way.
  if (gl_.context && mode_ != GLMODE_NONE) FlushBatch(-1, GlShared().batch.textured);
}

void GLDrawPort::FlushBatch(int32 countHint, Bool textured)
{
  GLVertexBatch& batch = GlShared().batch;
  // countHint is -1 for mode changes and explicit flushes. It is the pending vertex count when
  // Reserve flushes because the batch is full or the texturing changes.
  const int32 count = batch.count;
  const Real pointSize = GlShared().pointSize;
  if (count > 0) {
    // With a point size above 1, and plain points not requested, each point is drawn as a
    // screen-aligned quad.
    if (mode_ == GLMODE_POINTS && !plainPoints_ && pointSize > 1.0f) {
      DrawPointQuads();
    } else if (mode_ != GLMODE_LINE_STRIP || count >= 2) {
      const bool fill = IsFillMode(mode_);
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, batch.position);
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(3, GL_FLOAT, 0, batch.colour);
      const bool normals = fill && lighting_;
      const bool uvs = fill && batch.textured;
      if (normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, batch.normal);
      }
      if (uvs) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, batch.uv);
      }
      glDrawArrays(PrimitiveOf(mode_), 0, count);
      ++GlShared().batchDraws;
      if (uvs) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      if (normals) glDisableClientState(GL_NORMAL_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
    }
  }
  batch.count = 0;
  // A strip that goes on starts its next batch at the last vertex drawn.
  if (mode_ == GLMODE_LINE_STRIP && countHint >= 0 && count == GL_BATCH_VERTICES) {
    std::memcpy(batch.position[0], batch.position[count - 1], sizeof batch.position[0]);
    std::memcpy(batch.colour[0], batch.colour[count - 1], sizeof batch.colour[0]);
    batch.count = 1;
  }
  batch.textured = textured;
}

void GLDrawPort::DrawPointQuads()
{
  GLVertexBatch& batch = GlShared().batch;
  GLdouble model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Stipple and polygon mode are saved and restored around the quads, so outline or stipple state
  // of the caller survives.
  const GLboolean stipple = glIsEnabled(GL_POLYGON_STIPPLE);
  GLint polygonModes[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, polygonModes);
  glDisable(GL_POLYGON_STIPPLE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Each point is projected to window space, and its four corners at ±half pixels are unprojected
  // at the same depth. Point size 4 gives a 4 by 4 pixel square. A point that fails to project is
  // skipped.
  const GLdouble half = GlShared().pointSize * 0.5;
  static constexpr GLdouble corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  glBegin(GL_QUADS);
  for (int32 i = 0; i < batch.count; ++i) {
    GLdouble wx, wy, wz;
    const float* p = batch.position[i];
    if (gluProject(p[0], p[1], p[2], model, projection, viewport, &wx, &wy, &wz) != GL_TRUE) continue;
    glColor3fv(batch.colour[i]);
    for (const auto& corner : corners) {
      GLdouble x, y, z;
      if (gluUnProject(wx + corner[0] * half, wy + corner[1] * half, wz, model, projection, viewport, &x, &y,
                       &z) == GL_TRUE)
        glVertex3d(x, y, z);
    }
  }
  glEnd();
  glPolygonMode(GL_FRONT, GLenum(polygonModes[0]));
  glPolygonMode(GL_BACK, GLenum(polygonModes[1]));
  if (stipple) glEnable(GL_POLYGON_STIPPLE);
}

bool GLDrawPort::Reserve(int32 mode, int32 n, Bool textured)
{
  if (!gl_.context) return false;
  // Reserve fails without a context or when the mode cannot be entered, which happens outside a
  // pass. It flushes when count plus n would pass GL_BATCH_VERTICES or the texturing differs, so
  // AddVertex never needs its own bounds check.
  if (mode_ != mode) SetMode(mode);
  if (mode_ != mode) return false;
  const GLVertexBatch& batch = GlShared().batch;
  if (batch.count + n > GL_BATCH_VERTICES || batch.textured != textured) FlushBatch(n, textured);
  return true;
}

void GLDrawPort::AddVertex(const Vector& point, const Vector& colour, const Vector* normal, const Vector* uv)
{
  GLSharedState& s = GlShared();
  GLVertexBatch& batch = s.batch;
  Vector p = point;
  // With a depth offset, parallel views add offsetVector. Otherwise the point is scaled by
  // offsetScale and then moved by offsetVector.
  if (s.depthOffset != 0) p = s.parallel ? p + s.offsetVector : s.offsetVector + p * s.offsetScale;
  const int32 i = batch.count++;
  batch.position[i][0] = p.x;
  batch.position[i][1] = p.y;
  batch.position[i][2] = p.z;
  batch.colour[i][0] = colour.x;
  batch.colour[i][1] = colour.y;
  batch.colour[i][2] = colour.z;
  const Vector n = normal ? *normal : Vector();
  batch.normal[i][0] = n.x;
  batch.normal[i][1] = n.y;
  batch.normal[i][2] = n.z;
  batch.uv[i][0] = uv ? uv->x : 0.0f;
  batch.uv[i][1] = uv ? uv->y : 0.0f;
}

void GLDrawPort::AddPolygon(const Vector* points, const Vector* colours, const Vector* normals,
                            const Vector* uvs, const int32* index, int32 count)
{
  // Any count other than 4 is drawn as a triangle: a count of 5 takes only the first three
  // vertices.
  const int32 n = count == 4 ? 4 : 3;
  if (!points || !Reserve(n == 4 ? GLMODE_QUADS : GLMODE_TRIANGLES, n, uvs ? 1 : 0)) return;
  // Normals are stored only when lighting is on. Without colours, every vertex takes the pen.
  const bool useNormals = normals && lighting_;
  for (int32 k = 0; k < n; ++k) {
    // Only points go through index. Colours, normals and uvs are taken in corner order k.
    const int32 i = index ? index[k] : k;
    AddVertex(points[i], colours ? colours[k] : pen_, useNormals ? &normals[k] : nullptr,
              uvs ? &uvs[k] : nullptr);
  }
}

// Pens and 2D ----------------------------------------------------------------------------------------

void GLDrawPort::SetPen(const Vector& colour)
{
  // Setting the current colour again does nothing. Outside a pass, or in a fill mode, the port
  // drops to GLMODE_STATE, flushing a fill batch. In line modes the batch stays, since every
  // vertex carries its own colour.
  if (colour == pen_) return;
  if (mode_ == GLMODE_NONE) GeDebugSink("GLDrawPort: pen set outside a pass", __LINE__, __FILE__);
  if (mode_ == GLMODE_NONE || IsFillMode(mode_)) SetMode(GLMODE_STATE);
  pen_ = colour;
}

void GLDrawPort::SetPenRGB(int32 r, int32 g, int32 b)
{
  // Channels map 0–255 to 0–1: 255 gives 1.0 and 128 about 0.502.
  SetPen(Vector(Real(r) * (1.0f / 255.0f), Real(g) * (1.0f / 255.0f), Real(b) * (1.0f / 255.0f)));
}

void GLDrawPort::GetPixel(int32, int32, UWORD* r, UWORD* g, UWORD* b)
{
  // Every channel reads 0, whatever the position.
  if (r) *r = 0;
  if (g) *g = 0;
  if (b) *b = 0;
}

void GLDrawPort::DrawLine(int32 x1, int32 y1, int32 x2, int32 y2)
{
  if (!Reserve(GLMODE_LINES, 2, 0)) return;
  // Integer window coordinates name pixels: the line runs through their centres.
  AddVertex(Vector(Real(x1) + 0.5f, Real(y1) + 0.5f, 0.0f), pen_, nullptr, nullptr);
  AddVertex(Vector(Real(x2) + 0.5f, Real(y2) + 0.5f, 0.0f), pen_, nullptr, nullptr);
}

// Background -------------------------------------------------------------------------------------------

bool GLDrawPort::MakeBackground(DrawPort* src, Real cx, Real cy, Real zx, Real zy)
{
  // Builds an RGBA picture of this port's size from src, zoomed by zx and zy around cx and cy. The
  // old picture always goes first. On failure the caller only clears.
  delete[] background_;
  background_ = nullptr;
  // A zoom of 0 or one that is not finite makes no picture: the window is only cleared.
  if (!src || !(zx != 0.0f) || !(zy != 0.0f) || !std::isfinite(zx) || !std::isfinite(zy)) return false;
  if (src->width < 1 || src->height < 1) return false;
  const std::size_t w = std::size_t(width), h = std::size_t(height);
  background_ = new (std::nothrow) uint32[w * h];
  std::unique_ptr<uchar[]> row(new (std::nothrow) uchar[std::size_t(src->width) * 4]);
  if (!background_ || !row) {
    delete[] background_;
    background_ = nullptr;
    return false;
  }
  const Real ix = 1.0f / zx, iy = 1.0f / zy;
  const int32 hw = src->width / 2, hh = src->height / 2;
  // Rows are filled from the bottom because glDrawPixels starts at the lower left: output row 0
  // takes n = height-1. With cy 0, zy 2 and src height 100, n = 10 reads source row 10/2 + 50 =
  // 55.
  for (int32 n = height - 1; n >= 0; --n) {
    uchar* out = reinterpret_cast<uchar*>(background_ + std::size_t(height - 1 - n) * w);
    const int32 sy = GeSaturateInt32((Real(n) - cy) * iy + Real(hh));
    const bool rowInside = sy >= 0 && sy < src->height;
    if (rowInside) src->GetPixelRun(0, sy, src->width, row.get(), 4);
    for (int32 x = 0; x < width; ++x) {
      const int32 sx = GeSaturateInt32((Real(x) - cx) * ix + Real(hw));
      uchar* p = out + std::size_t(x) * 4;
      if (rowInside && sx >= 0 && sx < src->width) {
        std::memcpy(p, row.get() + std::size_t(sx) * 4, 3);
      } else {
        // Pixels that fall outside src are black. Every pixel gets alpha 255.
        p[0] = p[1] = p[2] = 0;
      }
      p[3] = 255;
    }
  }
  return true;
}

void GLDrawPort::DrawZoomed(DrawPort* src, Real cx, Real cy, Real zx, Real zy)
{
  MakeBackground(src, cx, cy, zx, zy);
}

void GLDrawPort::DrawRect(int32, int32, int32, int32, int32 r, int32 g, int32 b, DrawPort* src, Real cx,
                          Real cy, Real zx, Real zy)
{
  if (!gl_.context) return;
  SetMode(GLMODE_STATE);
  // The colour arrives as 0–255 per channel and is stored as 0–1.
  clear_ = Vector(Real(r), Real(g), Real(b)) * (1.0f / 255.0f);
  glClearColor(clear_.x, clear_.y, clear_.z, 1.0f);
  glClearDepth(1.0);
  if (src) {
    // With a source picture, only depth is cleared and the picture covers the colour buffer.
    // Without one, or if building it fails, both buffers are cleared.
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawZoomed(src, cx, cy, zx, zy);
    if (background_) {
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      // A temporary bottom-up projection places the picture's first row at the window's bottom
      // edge. Both matrices are popped afterwards, so the pass projection returns.
      glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
      // The pixels go in as they are: no texture, fog or test may touch them.
      glPushAttrib(GL_ENABLE_BIT);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_FOG);
      glDisable(GL_ALPHA_TEST);
      glDisable(GL_BLEND);
      glRasterPos2i(0, 0);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, background_);
      glPopAttrib();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
      // The picture is dropped after each draw and rebuilt on the next call.
      delete[] background_;
      background_ = nullptr;
      return;
    }
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLDrawPort::CopyPartTo(DrawPort* dst, Bool, int32 x1, int32, int32, int32, Bool, Bool)
{
  // Acts only for the read-back marker, and only with a context.
  if (x1 != GL_READBACK_MARKER || !dst || !gl_.context) return;
  SetMode(GLMODE_STATE);
  // The destination's SetLine reads a row of its own width: the row buffer is at least that wide.
  const std::size_t rowBytes = std::size_t(std::max(width, dst->width)) * 3;
  std::unique_ptr<uchar[]> row(new (std::nothrow) uchar[rowBytes]());
  if (!row) return;
  // RGB rows of 3 bytes per pixel need byte alignment, or GL would pad them.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const int32 rows = std::min(height, dst->height);
  for (int32 i = 0; i < rows; ++i) {
    // GL counts rows from the bottom, so window row i is read from height-1-i and the picture
    // arrives upright. Only rows both ports have are copied.
    glReadPixels(0, height - 1 - i, width, 1, GL_RGB, GL_UNSIGNED_BYTE, row.get());
    dst->SetLine(i, row.get(), 24);
  }
}

// Drawing pass --------------------------------------------------------------------------------------

DrawPortViewState* GLDrawPort::BeginDrawing(void* parent, int32 x1, int32 y1, int32 x2, int32 y2, int32 a,
                                            Bool backBuffer)
{
  DrawPortViewState* state = DrawPort::BeginDrawing(parent, x1, y1, x2, y2, a, backBuffer);
  auto* window = static_cast<GeWinWindow*>(parent);
  // The context is reused while parent and rectangle stay the same. Any change frees the region,
  // context and textures and builds them again.
  if (!GeGlHasWindowContext(&gl_) || gl_.parent != window || gl_.x1 != x1 || gl_.y1 != y1 || gl_.x2 != x2 ||
      gl_.y2 != y2) {
    if (gl_.context) {
      GeGlMakeCurrent(&gl_);
      FreeRegion();
    }
    GeGlFreeWindowContext(&gl_);
    ForgetTextures();
    gl_.parent = window;
    gl_.x1 = x1;
    gl_.y1 = y1;
    gl_.x2 = x2;
    gl_.y2 = y2;
    if (GeGlCreateWindowContext(&gl_)) {
      glViewport(0, 0, gl_.width, gl_.height);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      // The projection is top-down, so y grows downward like window coordinates. The wide depth
      // range with reversed near and far sets which depth values pass the LEQUAL test.
      glOrtho(0.0, gl_.width, gl_.height, 0.0, 1000000.0, -1000000.0);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      if (backBuffer) AllocBackBuffer();
    }
  }
  if (gl_.context) {
    GeGlMakeCurrent(&gl_);
    // Each pass starts in GLMODE_STATE with an empty batch, no depth offset, point size 1,
    // blending off and depth testing on, so nothing is carried over from the previous pass.
    mode_ = GLMODE_STATE;
    glLineWidth(1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    GlShared().pointSize = 1.0f;
    glPointSize(1.0f);
    GlShared().batch.count = 0;
    GlShared().depthOffset = 0;
  }
  return state;
}

void GLDrawPort::EndDrawing(Bool swap)
{
  if (!gl_.context) return;
  // Flushes the batch before the context ends the pass. GLMODE_NONE afterwards makes later drawing
  // calls note that they are outside a pass.
  SetMode(GLMODE_STATE);
  GeGlEndDrawing(&gl_, swap);
  mode_ = GLMODE_NONE;
}

// Back buffer ---------------------------------------------------------------------------------------

Bool GLDrawPort::IsAvailable() { return GeGlHasBufferRegions() ? 1 : 0; }

void GLDrawPort::FreeRegion()
{
  GeGlFreeRegion(backBuffer_);
  backBuffer_ = nullptr;
}

Bool GLDrawPort::AllocBackBuffer()
{
  if (width < 1 || height < 1 || !gl_.context) return 0;
  FreeRegion();
  backBuffer_ = GeGlNewRegion(&gl_);
  return backBuffer_ ? 1 : 0;
}

void GLDrawPort::FreeBackBuffer(Bool free)
{
  // The region is kept unless asked to free it.
  if (free) FreeRegion();
}

Bool GLDrawPort::StoreBackBuffer(Bool, Bool, Bool)
{
  if (!gl_.context) return 0;
  SetMode(GLMODE_STATE);
  // glFinish makes sure every queued command has reached the buffer before it is saved. The region
  // is created on first use.
  glFinish();
  if (!backBuffer_) backBuffer_ = GeGlNewRegion(&gl_);
  if (!backBuffer_) return 0;
  return GeGlSaveRegion(backBuffer_, 0, 0, width, height) ? 1 : 0;
}

Bool GLDrawPort::RestoreBackBuffer(Bool, Bool, Bool)
{
  if (!backBuffer_ || !gl_.context) return 0;
  SetMode(GLMODE_STATE);
  // Restore fails when nothing was ever stored.
  glFinish();
  return GeGlRestoreRegion(backBuffer_, 0, 0, width, height, 0, 0) ? 1 : 0;
}

// Points, lines and polygons --------------------------------------------------------------------------

DrawPortViewState* GLDrawPort::SetPointSize(Real size)
{
  // A size change flushes first, because the size applies to the whole pending batch of points.
  if (size != GlShared().pointSize && gl_.context) {
    SetMode(GLMODE_STATE);
    glPointSize(size);
    GlShared().pointSize = size;
  }
  return nullptr;
}

void GLDrawPort::DrawPoint3D(const Vector& p, int32)
{
  if (!Reserve(GLMODE_POINTS, 1, 0)) return;
  AddVertex(p, pen_, nullptr, nullptr);
}

void GLDrawPort::DrawLine3D(const Vector& a, const Vector& b, int32)
{
  if (!Reserve(GLMODE_LINES, 2, 0)) return;
  AddVertex(a, pen_, nullptr, nullptr);
  AddVertex(b, pen_, nullptr, nullptr);
}

DrawPortViewState* GLDrawPort::LineStripBegin()
{
  // Passing through GLMODE_STATE ends a strip already running, since SetMode ignores a switch to
  // the current mode. The new strip therefore does not join the old one.
  SetMode(GLMODE_STATE);
  SetMode(GLMODE_LINE_STRIP);
  return nullptr;
}

void GLDrawPort::LineStrip(const Vector& p, const Vector& colour, int32)
{
  // Each vertex carries its own colour rather than the pen.
  if (!Reserve(GLMODE_LINE_STRIP, 1, 0)) return;
  AddVertex(p, colour, nullptr, nullptr);
}

DrawPortViewState* GLDrawPort::LineStripEnd()
{
  SetMode(GLMODE_STATE);
  return nullptr;
}

int32 GLDrawPort::DrawPolygonZ(const Vector* points, const Vector* colours, int32 count)
{
  DrawPolygon3D(points, colours, nullptr, count, 0);
  // Always answers 1, and the same holds for the textured and outline variants below.
  return 1;
}

int32 GLDrawPort::DrawPolygonTextured(const Vector* points, const Vector* colours, const Vector* uvs,
                                      int32 count)
{
  DrawPolygon3DTextured(points, colours, nullptr, uvs, count, 0);
  return 1;
}

void GLDrawPort::DrawPolygon3D(const Vector* points, const Vector* colours, const Vector* normals,
                               int32 count, int32)
{
  AddPolygon(points, colours, normals, nullptr, nullptr, count);
}

void GLDrawPort::DrawPolygon3DTextured(const Vector* points, const Vector* colours, const Vector* normals,
                                       const Vector* uvs, int32 count, int32)
{
  static const Vector zero[4];
  // A missing uv set becomes zeros. The polygon still goes into a textured batch.
  AddPolygon(points, colours, normals, uvs ? uvs : zero, nullptr, count);
}

Bool GLDrawPort::SetPointArray(const Vector* points, int32, void*, int32)
{
  SetMode(GLMODE_STATE);
  // Only the pointer is kept, and ClearPointArray leaves it in place. The indexed calls read from
  // it.
  GlShared().points = points;
  return 1;
}

DrawPortViewState* GLDrawPort::ClearPointArray()
{
  SetMode(GLMODE_STATE);
  return nullptr;
}

void GLDrawPort::DrawPointIndexed(int32 i)
{
  // Draws nothing when no point array was set.
  if (const Vector* points = GlShared().points) DrawPoint3D(points[i], 0);
}

void GLDrawPort::DrawLineIndexed(int32 i, int32 j)
{
  if (const Vector* points = GlShared().points) DrawLine3D(points[i], points[j], 0);
}

void GLDrawPort::DrawPolygonIndexed(const CPolygon* poly, const Vector* colours, const Vector* normals)
{
  if (!poly) return;
  const int32 index[4] = {poly->a, poly->b, poly->c, poly->d};
  // c equal to d marks a triangle: {a,b,c,c} draws a, b and c.
  AddPolygon(GlShared().points, colours, normals, nullptr, index, poly->c == poly->d ? 3 : 4);
}

void GLDrawPort::DrawPolygonIndexedTextured(const CPolygon* poly, const Vector* colours,
                                            const Vector* normals, const Vector* uvs)
{
  if (!poly) return;
  static const Vector zero[4];
  const int32 index[4] = {poly->a, poly->b, poly->c, poly->d};
  AddPolygon(GlShared().points, colours, normals, uvs ? uvs : zero, index, poly->c == poly->d ? 3 : 4);
}

void GLDrawPort::DrawPolygonOutline(const Vector* points, const CPolygon* poly)
{
  if (!points || !poly) return;
  const bool triangle = poly->c == poly->d;
  const int32 n = triangle ? 3 : 4;
  if (!Reserve(triangle ? GLMODE_TRIANGLE_OUTLINES : GLMODE_QUAD_OUTLINES, n, 0)) return;
  const int32 index[4] = {poly->a, poly->b, poly->c, poly->d};
  // Every corner takes the pen colour. The outline mode makes GL draw only the polygon's edges.
  for (int32 k = 0; k < n; ++k) AddVertex(points[index[k]], pen_, nullptr, nullptr);
}

int32 GLDrawPort::DrawPolygonOutlineIndexed(const CPolygon* poly)
{
  DrawPolygonOutline(GlShared().points, poly);
  return 1;
}

DrawPortViewState* GLDrawPort::SetZBufferUse(Bool on)
{
  if (!gl_.context) return nullptr;
  // Flushes before switching, so queued primitives keep the depth test they were queued under.
  SetMode(GLMODE_STATE);
  if (on)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  return nullptr;
}
