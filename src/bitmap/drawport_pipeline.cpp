// The 3D pipeline of the software drawport: points, lines, line strips and polygons (given directly or
// as indices into a point array) pass through the object-to-camera transform, the near clipping at
// camera depth 0, the projection, the clipping to the view's clip rectangle, the widening of the
// owner's dirty rectangle and the depth bias, and end in a 2D operation of the drawport.
#include <algorithm>
#include <cmath>

#include "bitmap/base_bitmap.h"
#include "bitmap/drawport.h"
#include "bitmap/drawport_work.h"
#include "foundation/ge_convert.h"
#include "geometry/cpolygon.h"

namespace {

constexpr int32 WORK_VERTICES = DRAWPORT_WORK_VERTICES;
using WorkPolygon = DrawPortWork;

bool NearClipped(const DrawPortViewState& s) { return s.projectionType == 0 || s.projectionType == 1; }

Vector Lerp(const Vector& a, const Vector& b, Real t) { return a + (b - a) * t; }

} // namespace

bool DrawPortClipNear(WorkPolygon& w)
{
  int32 behind = 0;
  for (int32 i = 0; i < w.n; ++i) behind += w.p[i].z < 0.0f ? 1 : 0;
  if (behind == 0) return true;
  if (behind == w.n) return false;
  WorkPolygon out;
  out.textured = w.textured;
  for (int32 j = 0; j < w.n; ++j) {
    const int32 k = (j + 1) % w.n;
    const Real zj = w.p[j].z, zk = w.p[k].z;
    if (zj >= 0.0f && out.n < WORK_VERTICES) {
      out.p[out.n] = w.p[j], out.c[out.n] = w.c[j], out.c2[out.n] = w.c2[j], out.t[out.n] = w.t[j];
      ++out.n;
    }
    if (zk - zj != 0.0f) {
      const Real t = -zj / (zk - zj);
      if (t > 0.0f && t < 1.0f && out.n < WORK_VERTICES) {
        out.p[out.n] = Lerp(w.p[j], w.p[k], t);
        out.c[out.n] = Lerp(w.c[j], w.c[k], t);
        out.c2[out.n] = Lerp(w.c2[j], w.c2[k], t);
        out.t[out.n] = Lerp(w.t[j], w.t[k], t);
        ++out.n;
      }
    }
  }
  w = out;
  return w.n > 0;
}

namespace {

// Which side of one border a screen point lies on: border 0 left, 1 top, 2 right, 3 bottom.
bool InsideBorder(const DrawPortViewState& s, const Vector& p, int32 border)
{
  switch (border) {
    case 0: return p.x >= Real(s.clipXMin);
    case 1: return p.y >= Real(s.clipYMin);
    case 2: return p.x <= Real(s.clipXMax);
    default: return p.y <= Real(s.clipYMax);
  }
}

// Clips the projected polygon to the clip rectangle; texture coordinates are interpolated
// perspective-correctly where the depths allow it.
bool ClipRect(const DrawPortViewState& s, WorkPolygon& w)
{
  int32 outside[4] = {0, 0, 0, 0};
  bool any = false;
  for (int32 i = 0; i < w.n; ++i)
    for (int32 b = 0; b < 4; ++b)
      if (!InsideBorder(s, w.p[i], b)) {
        ++outside[b];
        any = true;
      }
  if (!any) return true;
  for (int32 b = 0; b < 4; ++b)
    if (outside[b] == w.n) return false;
  for (int32 border = 0; border < 4 && w.n > 0; ++border) {
    if (outside[border] == 0) continue;
    WorkPolygon out;
    out.textured = w.textured;
    const Real line = border == 0   ? Real(s.clipXMin)
                      : border == 1 ? Real(s.clipYMin)
                      : border == 2 ? Real(s.clipXMax)
                                    : Real(s.clipYMax);
    const bool alongX = border == 0 || border == 2;
    for (int32 j = 0; j < w.n; ++j) {
      const int32 k = (j + 1) % w.n;
      const bool inJ = InsideBorder(s, w.p[j], border), inK = InsideBorder(s, w.p[k], border);
      if (inJ && out.n < WORK_VERTICES) {
        out.p[out.n] = w.p[j], out.c[out.n] = w.c[j], out.t[out.n] = w.t[j];
        ++out.n;
      }
      if (inJ == inK || out.n >= WORK_VERTICES) continue;
      const Real a = alongX ? w.p[j].x : w.p[j].y, b = alongX ? w.p[k].x : w.p[k].y;
      if (b - a == 0.0f) continue;
      const Real t = (line - a) / (b - a);
      Vector p = Lerp(w.p[j], w.p[k], t);
      if (alongX)
        p.x = line;
      else
        p.y = line;
      out.p[out.n] = p;
      out.c[out.n] = Lerp(w.c[j], w.c[k], t);
      if (w.textured && p.z != 0.0f && s.perspectiveDepth) {
        const Real fj = (1.0f - t) * w.p[j].z / p.z, fk = t * w.p[k].z / p.z;
        out.t[out.n] = w.t[j] * fj + w.t[k] * fk;
      } else {
        out.t[out.n] = Lerp(w.t[j], w.t[k], t);
      }
      ++out.n;
    }
    w = out;
  }
  return w.n >= 3;
}

Real ApplyBias(const DrawPortViewState& s, Real z)
{
  if (s.projectionType != 0) return z + s.depthOffset;
  return s.depthOffset != 0.0f ? z * s.depthOffset : z;
}

int32 Trunc(Real v) { return GeSaturateInt32(v); }

inline void Project(const DrawPortViewState& s, Vector& p)
{
  if (s.projectionType == 0) {
    const Real w = p.z > 0.0f ? 1.0f / (p.z + 0.05f) : 20.0f;
    const Real z = s.perspectiveDepth ? w * -5000000.0f : p.z;
    p = Vector(s.offset.x + w * p.x * s.scale.x, s.offset.y + w * p.y * s.scale.y, z);
    return;
  }
  Vector q(s.offset.x + p.x * s.scale.x, s.offset.y + p.y * s.scale.y, p.z);
  if (s.projectionType >= 8 && s.projectionType <= 11) {
    q.x += p.z * s.scale.x * s.skew.x;
    q.y -= p.z * s.scale.y * s.skew.y;
  }
  p = q;
}

} // namespace

void DrawPortProject(const DrawPortViewState& s, Vector& p) { Project(s, p); }

void DrawPortTransform(const DrawPortViewState& s, Vector& p)
{
  Vector q;
  Vector::MulMatrix(q, p, s.objectToCamera);
  p = q;
}

namespace {

void Transform(const DrawPortViewState& s, Vector& p) { DrawPortTransform(s, p); }

// Clips a projected line to the clip rectangle; false when it misses.
bool ClipLine(const DrawPortViewState& s, Vector& a, Vector& b)
{
  const Real xmin = Real(s.clipXMin), xmax = Real(s.clipXMax), ymin = Real(s.clipYMin),
             ymax = Real(s.clipYMax);
  auto code = [&](const Vector& p) {
    return (p.x < xmin ? 1 : 0) | (p.x > xmax ? 2 : 0) | (p.y < ymin ? 4 : 0) | (p.y > ymax ? 8 : 0);
  };
  const int32 ca = code(a), cb = code(b);
  if ((ca & cb) != 0) return false;
  if ((ca | cb) == 0) return true;
  auto move = [&](Vector& p, const Vector& other) {
    if (p.x < xmin || p.x > xmax) {
      const Real edge = p.x < xmin ? xmin : xmax;
      const Real t = (edge - p.x) / (other.x - p.x);
      p = Lerp(p, other, t);
      p.x = edge;
    }
    if (p.y < ymin || p.y > ymax) {
      const Real edge = p.y < ymin ? ymin : ymax;
      const Real t = (edge - p.y) / (other.y - p.y);
      p = Lerp(p, other, t);
      p.y = edge;
    }
  };
  const Vector oa = a, ob = b;
  move(a, ob);
  move(b, oa);
  if (code(a) & 3) return false; // the segment passes beside the rectangle
  b.x = std::clamp(b.x, xmin, xmax);
  return !(code(b) & 12);
}

} // namespace

void DrawPort::DrawPoint3D(const Vector& point, int32 flags)
{
  DrawPortViewState* s = GetViewState();
  if (!s || !pixels || !owner) return;
  Vector p = point;
  if (s->mode == 1) {
    Transform(*s, p);
    if (NearClipped(*s) && p.z < 0.0f) return;
    DrawPortProject(*s, p);
  }
  if (!(flags & DRAW3D_NO_CLIP_2D) && (p.x < Real(s->clipXMin) || p.x > Real(s->clipXMax) ||
                                       p.y < Real(s->clipYMin) || p.y > Real(s->clipYMax)))
    return;
  p.z = ApplyBias(*s, p.z);
  const int32 h = std::max(Trunc(s->pointHalfSize), 0);
  const int32 cx = Trunc(p.x), cy = Trunc(p.y);
  const int32 x1 = int32(std::max<int64>(int64(cx) - h, s->clipXMin)),
              x2 = int32(std::min<int64>(int64(cx) + h, s->clipXMax));
  const int32 y1 = int32(std::max<int64>(int64(cy) - h, s->clipYMin)),
              y2 = int32(std::min<int64>(int64(cy) + h, s->clipYMax));
  if (x1 > x2 || y1 > y2) return;
  owner->WidenDirtyRect(x1, y1);
  owner->WidenDirtyRect(x2, y2);
  const bool useZ = zBuffer && s->useZBuffer;
  const int32 z = GeSaturateInt32(LReal(p.z) * 256.0);
  // Points are always opaque.
  const int32 level = transparencyLevel;
  transparencyLevel = 0;
  for (int32 y = y1; y <= y2; ++y) {
    int32 a = x1, b = x2;
    // A point of size 4 is a 5 x 5 dot with cut corners.
    if (h == 2 && (y == cy - 2 || y == cy + 2)) {
      if (a == cx - 2) ++a;
      if (b == cx + 2) --b;
      if (a > b) continue;
    }
    if (useZ)
      DrawLineZ(a, y, z, b, y, z);
    else
      DrawLine(a, y, b, y);
  }
  transparencyLevel = level;
}

void DrawPort::DrawLine3D(const Vector& from, const Vector& to, int32 flags)
{
  DrawPortViewState* s = GetViewState();
  if (!s || !pixels || !owner) return;
  Vector a = from, b = to;
  if (s->mode == 1) {
    Transform(*s, a);
    Transform(*s, b);
    if (!(flags & DRAW3D_NO_CLIP_NEAR) && NearClipped(*s)) {
      if (a.z < 0.0f && b.z < 0.0f) return;
      if (a.z < 0.0f || b.z < 0.0f) {
        Vector& behind = a.z < 0.0f ? a : b;
        const Real t = -a.z / (b.z - a.z);
        behind = Lerp(a, b, t);
        behind.z = 0.0f;
      }
    }
    DrawPortProject(*s, a);
    DrawPortProject(*s, b);
  }
  if (!(flags & DRAW3D_NO_CLIP_2D) && !ClipLine(*s, a, b)) return;
  owner->WidenDirtyRect(Trunc(a.x), Trunc(a.y));
  owner->WidenDirtyRect(Trunc(b.x), Trunc(b.y));
  a.z = ApplyBias(*s, a.z);
  b.z = ApplyBias(*s, b.z);
  // The end with the smaller screen y goes first; at equal y the second end.
  const Vector& first = a.y < b.y ? a : b;
  const Vector& second = a.y < b.y ? b : a;
  if (zBuffer && s->useZBuffer)
    DrawLineZ(Trunc(first.x), Trunc(first.y), GeSaturateInt32(LReal(first.z) * 256.0), Trunc(second.x),
              Trunc(second.y), GeSaturateInt32(LReal(second.z) * 256.0));
  else
    DrawLine(Trunc(first.x), Trunc(first.y), Trunc(second.x), Trunc(second.y));
}

void DrawPort::LineStrip(const Vector& p, const Vector& colour, int32 flags)
{
  DrawPortViewState* s = GetViewState();
  if (!s) return;
  if (!s->stripNew) {
    SetPen(s->stripColour);
    DrawLine3D(s->stripPoint, p, flags);
  }
  s->stripPoint = p;
  s->stripColour = colour;
  s->stripNew = 0;
}

namespace {

// Widens the owner's dirty rectangle by the projected vertices, biases their depths and draws them.
// numbers: no coordinate is NaN (the vertices passed the clip rectangle's test).
void FinishPolygon(DrawPort& port, const DrawPortViewState& s, Vector* p, const Vector* c, const Vector* t,
                   int32 n, bool textured, bool numbers)
{
  int32 xmin, xmax, ymin, ymax;
  if (numbers) {
    // Truncation keeps the order of numbers: the bounds of the reals truncate to those of the vertices.
    Real x0 = p[0].x, x1 = x0, y0 = p[0].y, y1 = y0;
    for (int32 i = 1; i < n; ++i)
      x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x), y0 = std::min(y0, p[i].y),
      y1 = std::max(y1, p[i].y);
    xmin = Trunc(x0), xmax = Trunc(x1), ymin = Trunc(y0), ymax = Trunc(y1);
  } else {
    xmin = xmax = Trunc(p[0].x), ymin = ymax = Trunc(p[0].y);
    for (int32 i = 1; i < n; ++i) {
      const int32 x = Trunc(p[i].x), y = Trunc(p[i].y);
      xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
  }
  for (int32 i = 0; i < n; ++i) p[i].z = ApplyBias(s, p[i].z);
  // Most polygons lie within what is already dirty: only read the rectangle then.
  const int32* dirty = port.owner->GetDirtyRect();
  if (xmin < dirty[0] || ymin < dirty[1] || xmax > dirty[2] || ymax > dirty[3]) {
    port.owner->WidenDirtyRect(xmin, ymin);
    port.owner->WidenDirtyRect(xmax, ymax);
  }
  if (textured)
    port.DrawPolygonTextured(p, c, t, n);
  else
    port.DrawPolygonZ(p, c, n);
}

// The whole pipeline on the work buffers, for polygons that need clipping.
void DrawWorkPolygon(DrawPort& port, DrawPortViewState& s, WorkPolygon& w, bool clipNear, bool clip2D)
{
  if (s.mode == 1) {
    for (int32 i = 0; i < w.n; ++i) Transform(s, w.p[i]);
    if (clipNear && NearClipped(s) && !DrawPortClipNear(w)) return;
  }
  for (int32 i = 0; i < w.n; ++i) DrawPortProject(s, w.p[i]);
  if (clip2D && !ClipRect(s, w)) return;
  if (w.n < 3) return;
  // A vertex that is not a number can survive the clipping as a new vertex on a border.
  FinishPolygon(port, s, w.p, w.c, w.t, w.n, w.textured, false);
}

bool FillWork(WorkPolygon& w, const Vector* points, const Vector* colours, const Vector* uvs, int32 count)
{
  if (!points || count < 3) return false;
  w.n = std::min(count, 4);
  w.textured = uvs != nullptr;
  for (int32 i = 0; i < w.n; ++i) {
    w.p[i] = points[i];
    w.c[i] = colours ? colours[i] : Vector(1.0f, 1.0f, 1.0f);
    if (uvs) w.t[i] = uvs[i];
  }
  return true;
}

const Vector WHITE[4] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};

// A triangle or quadrangle: drawn from a four-point buffer when it needs no clipping (the common case),
// else through the work buffers.
void DrawPolygon(DrawPort& port, DrawPortViewState& s, const Vector* points, const Vector* colours,
                 const Vector* uvs, int32 count, int32 flags)
{
  if (!points || count < 3) return;
  const int32 n = std::min(count, 4);
  const bool clipNear = !(flags & DRAW3D_NO_CLIP_NEAR), clip2D = !(flags & DRAW3D_NO_CLIP_2D);
  // Copied point by point: a copy of n points would become a string move, slow to start.
  Vector p[4] = {points[0], points[1], points[2], n == 4 ? points[3] : Vector()};
  bool inside = true;
  if (s.mode == 1) {
    const bool near = clipNear && NearClipped(s);
    for (int32 i = 0; i < n; ++i) {
      Transform(s, p[i]);
      if (near && p[i].z < 0.0f) inside = false;
    }
  }
  if (inside) {
    const Real xmin = Real(s.clipXMin), xmax = Real(s.clipXMax), ymin = Real(s.clipYMin),
               ymax = Real(s.clipYMax);
    for (int32 i = 0; i < n; ++i) {
      Project(s, p[i]);
      // Written so that a coordinate that is not a number counts as outside.
      if (clip2D) inside = inside && p[i].x >= xmin && p[i].y >= ymin && p[i].x <= xmax && p[i].y <= ymax;
    }
  }
  if (!inside) {
    WorkPolygon w;
    if (FillWork(w, points, colours, uvs, count)) DrawWorkPolygon(port, s, w, clipNear, clip2D);
    return;
  }
  FinishPolygon(port, s, p, colours ? colours : WHITE, uvs, n, uvs != nullptr, clip2D);
}

} // namespace

void DrawPort::DrawPolygon3D(const Vector* points, const Vector* colours, const Vector*, int32 count,
                             int32 flags)
{
  DrawPortViewState* s = GetViewState();
  if (s && pixels && owner) DrawPolygon(*this, *s, points, colours, nullptr, count, flags);
}

void DrawPort::DrawPolygon3DTextured(const Vector* points, const Vector* colours, const Vector*,
                                     const Vector* uvs, int32 count, int32 flags)
{
  DrawPortViewState* s = GetViewState();
  if (s && pixels && owner) DrawPolygon(*this, *s, points, colours, uvs, count, flags);
}

void DrawPort::DrawPolygonOutline3D(const Vector* points, const CPolygon* poly, int32 flags)
{
  if (!points || !poly) return;
  DrawLine3D(points[poly->a], points[poly->b], flags);
  DrawLine3D(points[poly->b], points[poly->c], flags);
  if (poly->c != poly->d) DrawLine3D(points[poly->c], points[poly->d], flags);
  DrawLine3D(points[poly->d], points[poly->a], flags);
}

namespace {

// The flags of the direct operations that the point array's clipping decisions stand for.
int32 IndexedFlags(const DrawPortViewState& s)
{
  return (s.clip2D ? 0 : DRAW3D_NO_CLIP_2D) | (s.nearClip ? 0 : DRAW3D_NO_CLIP_NEAR);
}

} // namespace

void DrawPort::DrawPointIndexed(int32 i)
{
  DrawPortViewState* s = GetViewState();
  if (s && s->points) DrawPoint3D(s->points[i], IndexedFlags(*s));
}

void DrawPort::DrawLineIndexed(int32 i, int32 j)
{
  DrawPortViewState* s = GetViewState();
  if (s && s->points) DrawLine3D(s->points[i], s->points[j], IndexedFlags(*s));
}

void DrawPort::DrawPolygonIndexed(const CPolygon* poly, const Vector* colours, const Vector* normals)
{
  DrawPortViewState* s = GetViewState();
  if (!s || !s->points || !poly) return;
  const Vector p[4] = {s->points[poly->a], s->points[poly->b], s->points[poly->c], s->points[poly->d]};
  DrawPolygon3D(p, colours, normals, poly->c != poly->d ? 4 : 3, IndexedFlags(*s));
}

void DrawPort::DrawPolygonIndexedTextured(const CPolygon* poly, const Vector* colours, const Vector* normals,
                                          const Vector* uvs)
{
  DrawPortViewState* s = GetViewState();
  if (!s || !s->points || !poly) return;
  const Vector p[4] = {s->points[poly->a], s->points[poly->b], s->points[poly->c], s->points[poly->d]};
  DrawPolygon3DTextured(p, colours, normals, uvs, poly->c != poly->d ? 4 : 3, IndexedFlags(*s));
}

int32 DrawPort::DrawPolygonOutlineIndexed(const CPolygon* poly)
{
  DrawPortViewState* s = GetViewState();
  if (!s || !s->points || !poly) return 0;
  DrawLineIndexed(poly->a, poly->b);
  DrawLineIndexed(poly->b, poly->c);
  if (poly->c != poly->d) DrawLineIndexed(poly->c, poly->d);
  DrawLineIndexed(poly->d, poly->a);
  return 1;
}
