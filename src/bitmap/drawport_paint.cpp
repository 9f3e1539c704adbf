// The paint projection rasteriser: for every screen pixel that a polygon covers it records the texture
// coordinate and stamp of the nearest surface and two shaded colours in the painting renderer's
// projection buffer, then hands the polygon's triangles to that renderer's triangle list. Each pixel is
// computed exactly from the triangle's plane in camera space (perspective-correct depth and weights),
// not by incremental spans.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "bitmap/base_bitmap.h"
#include "bitmap/drawport.h"
#include "bitmap/drawport_work.h"
#include "foundation/ge_convert.h"
#include "geometry/cpolygon.h"
#include "painter/views/projection_buffer.h"

namespace {

// The surface depth scale: depths of the z-buffer are 256 x -5000000 / distance.
constexpr LReal DEPTH_SCALE = -1280000000.0;
// Barycentric weights are in 1/65536, so the three weights of a pixel add up to this.
constexpr int32 WEIGHT_ONE = 65536;

// One corner in both screen and camera space, with its texture coordinate and both colours already
// in the integer forms the rasteriser writes.
struct PaintVertex
{
  LReal sx, sy;     // screen
  LReal px, py, pz; // camera
  int32 u, v;       // texture coordinate in 1/32767
  // Colour bytes 0..255, as produced by ColourByte.
  int32 c[3], c2[3];
};

// Scales to 0..255 and clamps; e.g. 1.2 gives 306, stored as 255, and any negative value gives 0.
int32 ColourByte(Real c) { return std::clamp(GeRoundSaturate<int32>(255.0 * LReal(c)), 0, 255); }

// Clamped to [0, limit]; the caller limits wk to WEIGHT_ONE - wj, so the derived w0 is never
// negative.
int32 Weight(LReal value, int32 limit) { return std::clamp(GeRoundSaturate<int32>(value), 0, limit); }

// False when the whole operation must end (a tile that cannot be had, or a stop request).
bool RasteriseTriangle(DrawPort& port, const DrawPortViewState& s, const PaintVertex& a, const PaintVertex& b,
                       const PaintVertex& c, bool parallel, BreakCallback* brk)
{
  ProjectionBuffer& target = *port.paintTarget;
  const int64 ymin = GeRoundSaturate<int64>(std::min({a.sy, b.sy, c.sy}));
  const int64 ymax = GeRoundSaturate<int64>(std::max({a.sy, b.sy, c.sy}));
  // A triangle wholly above or below the port is not a failure, so it returns true.
  if (ymax < 0 || ymin >= port.height) return true;
  // n = (Pk - P0) x (Pj - P0), with a = P0, b = Pj, c = Pk.
  const LReal ex = c.px - a.px, ey = c.py - a.py, ez = c.pz - a.pz;
  const LReal fx = b.px - a.px, fy = b.py - a.py, fz = b.pz - a.pz;
  const LReal nx = ey * fz - ez * fy, ny = ez * fx - ex * fz, nz = ex * fy - ey * fx;
  // Scales the 2D cross products below into weights in 1/65536; when nz is 0 both weights are 0
  // and each pixel takes corner a's values.
  const LReal zw = nz != 0.0 ? 65536.0 / nz : 0.0;
  // The camera ray through (X, Y, 1), with depth shifted by 0.05, meets the plane at shifted depth
  // D / q, where q = n·(X, Y, 1). H = q F = DEPTH_SCALE / that depth, which matches the z-buffer's
  // scale.
  const LReal D = nx * a.px + ny * a.py + (a.pz + 0.05) * nz;
  const LReal F = D != 0.0 ? DEPTH_SCALE / D : 0.0;
  const LReal isx = s.inverseScale[0], isy = s.inverseScale[1];
  const LReal ox = s.offset.x, oy = s.offset.y;
  const LReal vdx = s.viewDirection.x, vdy = s.viewDirection.y, vdz = s.viewDirection.z;
  // In the parallel projection the rays run along the view direction; when sdot is 0 they never
  // meet the plane, and every row is skipped.
  const LReal sdot = nx * vdx + ny * vdy + nz * vdz;
  // Every row crosses these edges, and the crossings give the span [lo, hi].
  const PaintVertex* edges[3][2] = {{&a, &b}, {&a, &c}, {&c, &b}};
  // A pixel whose third uv word is 0 counts as unwritten by the test below.
  const UWORD stamp = port.paintWord1 ? static_cast<const PaintStamp*>(port.paintWord1)->stamp : 0;

  for (int64 y = std::max<int64>(ymin, 0), last = std::min<int64>(ymax, port.height - 1); y <= last; ++y) {
    // A stop request is polled every 16 rows.
    if (brk && (y & 15) == 0 && brk->TestBreak()) return false;
    LReal lo = 0.0, hi = 0.0;
    bool crossed = false;
    for (const auto& e : edges) {
      const PaintVertex& p = *e[0];
      const PaintVertex& q = *e[1];
      // A horizontal edge adds nothing, because its ends lie on the other two edges.
      if (p.sy == q.sy) continue;
      if (LReal(y) < std::min(p.sy, q.sy) || LReal(y) > std::max(p.sy, q.sy)) continue;
      const LReal x = p.sx + (q.sx - p.sx) * (LReal(y) - p.sy) / (q.sy - p.sy);
      lo = crossed ? std::min(lo, x) : x;
      hi = crossed ? std::max(hi, x) : x;
      crossed = true;
    }
    if (!crossed) continue;
    // Only whole pixel columns inside the span are drawn; e.g. lo 2.3 and hi 5.0 give columns 3 to
    // 5.
    int64 xs = GeSaturateInt64(std::ceil(lo)), xe = GeSaturateInt64(std::floor(hi));
    if (xe < 0 || xs >= port.width) continue;
    xs = std::max<int64>(xs, 0);
    xe = std::min<int64>(xe, port.width - 1);
    if (xe < xs) continue;
    const LReal Yc = (LReal(y) - oy) * isy;
    if (parallel && sdot == 0.0) continue;
    for (int64 x = xs; x <= xe; ++x) {
      const LReal X = (LReal(x) - ox) * isx;
      LReal dx, dy;
      int32 H;
      if (!parallel) {
        const LReal q = nx * X + ny * Yc + nz;
        if (q == 0.0) continue;
        H = GeRoundSaturate<int32>(q * F);
        dx = (D / q) * X - a.px;
        dy = (D / q) * Yc - a.py;
      } else {
        const LReal t =
          (nz * a.pz + nx * a.px + ny * (a.py - Yc)) / sdot - (nx * isx / sdot) * (LReal(x) - ox);
        H = GeRoundSaturate<int32>(t * 256.0);
        dx = X - a.px + t * vdx;
        dy = Yc - a.py + t * vdy;
      }
      // wj weights b and wk weights c. Each is a cross product of the pixel's offset from a with
      // an edge, divided by nz.
      const int32 wj = Weight((dx * (a.py - c.py) + dy * (c.px - a.px)) * zw, WEIGHT_ONE);
      const int32 wk = Weight((dx * (b.py - a.py) + dy * (a.px - b.px)) * zw, WEIGHT_ONE - wj);
      const int32 w0 = WEIGHT_ONE - wj - wk;
      // The buffer is tiled 16 x 16; e.g. x 37, y 20 fall in tile 2 + tilesPerRow.
      const int32 tile = int32((x >> 4) + (y >> 4) * target.tilesPerRow);
      if (!target.uvTiles[tile] || !target.shadeTiles[tile]) {
        // If a tile cannot be allocated, the whole operation ends.
        if (!target.AllocTile(tile)) return false;
      }
      const int32 pixel = int32((x & 15) + 16 * (y & 15));
      UWORD* uv = target.uvTiles[tile] + 3 * pixel;
      // Each pixel has 3 words (u, v, stamp) and 12 shade bytes: a 4-byte depth at 0, colour at
      // 4..6 and the second colour at 7..9.
      uchar* shade = target.shadeTiles[tile] + 12 * pixel;
      int32 stored;
      std::memcpy(&stored, shade, 4);
      // The smaller H is nearer. The texture coordinate is written when the pixel is empty or
      // strictly nearer, so on a tie the earlier surface stays.
      if (!(uv[2] != 0 && stored <= H)) {
        uv[0] = UWORD(((int64(wk) * c.u + int64(wj) * b.u + int64(w0) * a.u) >> 16) & 0x7FFF);
        uv[1] = UWORD(((int64(wk) * c.v + int64(wj) * b.v + int64(w0) * a.v) >> 16) & 0x7FFF);
        uv[2] = stamp;
        std::memcpy(shade, &H, 4);
      }
      int32& z = port.zBuffer[y * port.width + x];
      // The colours are tested against the port's z-buffer rather than the depth stored in the
      // tile, and that z-buffer is updated.
      if (H < z) {
        for (int32 k = 0; k < 3; ++k) {
          // The weights sum to 65536 and the bytes are at most 255, so the shifted sum fits a
          // byte.
          shade[4 + k] = uchar((int64(wk) * c.c[k] + int64(wj) * b.c[k] + int64(w0) * a.c[k]) >> 16);
          shade[7 + k] = uchar((int64(wk) * c.c2[k] + int64(wj) * b.c2[k] + int64(w0) * a.c2[k]) >> 16);
        }
        z = H;
      }
    }
  }
  return true;
}

} // namespace

void DrawPort::PaintPolygonIndexed(const CPolygon* poly, const Vector* colours, const Vector* colours2,
                                   const Vector* uvs, BreakCallback* brk)
{
  DrawPortViewState* s = GetViewState();
  if (!s || !s->paint || !s->points || !poly || !colours || !colours2 || !uvs) return;
  DrawPortWork w;
  // The polygon is a quadrangle unless c equals d. The colour, second colour and uv arrays are
  // indexed by corner, not by point index.
  w.n = poly->c != poly->d ? 4 : 3;
  const int32 index[4] = {poly->a, poly->b, poly->c, poly->d};
  for (int32 i = 0; i < w.n; ++i) {
    w.p[i] = s->points[index[i]];
    if (s->mode == 1) DrawPortTransform(*s, w.p[i]);
    w.c[i] = colours[i];
    w.c2[i] = colours2[i];
    w.t[i] = uvs[i];
  }
  // Near clipping can change the number of corners.
  if (s->mode == 1 && s->nearClip && !DrawPortClipNear(w)) return;
  Vector screen[DRAWPORT_WORK_VERTICES];
  for (int32 i = 0; i < w.n; ++i) {
    screen[i] = w.p[i];
    DrawPortProject(*s, screen[i]);
  }
  if (!owner) return;
  // The dirty rectangle grows by every projected corner, clamped to the owner's size.
  for (int32 i = 0; i < w.n; ++i)
    owner->WidenDirtyRect(std::clamp(GeSaturateInt32(screen[i].x), 0, std::max(owner->GetWidth() - 1, 0)),
                          std::clamp(GeSaturateInt32(screen[i].y), 0, std::max(owner->GetHeight() - 1, 0)));
  if (w.n < 3) return;
  // Pixels are rasterised only when the projection buffer has the port's exact size.
  if (paintTarget && pixels && zBuffer && paintTarget->width == width && paintTarget->height == height) {
    PaintVertex v[DRAWPORT_WORK_VERTICES];
    for (int32 i = 0; i < w.n; ++i) {
      v[i] = {screen[i].x,
              screen[i].y,
              w.p[i].x,
              w.p[i].y,
              w.p[i].z,
              GeRoundSaturate<int32>(32767.0 * LReal(w.t[i].x)),
              GeRoundSaturate<int32>(32767.0 * LReal(w.t[i].y)),
              {ColourByte(w.c[i].x), ColourByte(w.c[i].y), ColourByte(w.c[i].z)},
              {ColourByte(w.c2[i].x), ColourByte(w.c2[i].y), ColourByte(w.c2[i].z)}};
    }
    const bool parallel = s->projectionType != 0;
    // A fan from corner 0; e.g. five corners give the triangles 012, 023 and 034.
    for (int32 j = 1; j + 1 < w.n; ++j)
      if (!RasteriseTriangle(*this, *s, v[0], v[j], v[j + 1], parallel, brk)) return;
  }
  // This is reached even when rasterising was skipped, but not after a stop request or a failed
  // tile.
  AddProjectionTriangles(static_cast<ProjectionRenderer*>(s->paint), screen, w.t, w.n, paintWord1,
                         paintWord2);
}
