// The contour triangulation: planar regions bounded by closed contours are cut into y-monotone faces by
// diagonals from their reflex cusps (vertices that are local extrema in y and point into the region),
// and each face is triangulated with the two-chain stack method. No sweep structure is kept: the cusps
// find their neighbouring edges and partners by scanning, which is fast for the few cusps that real
// outlines have.
//
// Plane coordinates: the points are turned into a frame of the first contour whose in-plane axes are
// mirrored (so the outer contour runs clockwise there) and rotated by an odd angle, so that
// axis-aligned input (rectangles, grids) has no two vertices on one horizontal line.
#include "geometry/contour_triangulation.h"

#include <cmath>
#include <cstring>
#include <new>

#include "foundation/ge_alloc_elements.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_memory.h"
#include "geometry/cpolygon.h"
#include "scene/regular_triangulation.h"
#include "system/ge_thread.h"

namespace {

constexpr LReal FRAME_ROTATION = 22.43123542; // radians
constexpr int32 INITIAL_CUSP_CAPACITY = 50;
constexpr int32 MAX_CANDIDATES = 1000;
constexpr Real FAR_AWAY = 9.0e18f;

bool BreakRequested(WorkerThread* thread) { return thread != nullptr && thread->TestBreak() != 0; }

// cross(a - o, b - o) in plane coordinates, positive when o -> a -> b turns counter-clockwise.
LReal Turn(const Vector& o, const Vector& a, const Vector& b)
{
  return (LReal(a.x) - o.x) * (LReal(b.y) - o.y) - (LReal(a.y) - o.y) * (LReal(b.x) - o.x);
}

// Which side of the edge e0 -> e1 the point p lies on.
LReal EdgeSide(const Vector& p, const Vector& e0, const Vector& e1)
{
  return (LReal(p.x) - e0.x) * (LReal(e1.y) - e0.y) - (LReal(p.y) - e0.y) * (LReal(e1.x) - e0.x);
}

// Negative sizes, missing arrays or sizes that do not add up to the count: the contour neighbours would
// be read outside the points.
bool ContoursAreValid(const Vector* points, int32 count, const int32* sizes, int32 contourCount)
{
  if (count < 0 || contourCount < 0 || (count > 0 && points == nullptr)) return false;
  if (contourCount > 0 && sizes == nullptr) return false;
  int64 sum = 0;
  for (int32 c = 0; c < contourCount; ++c) {
    if (sizes[c] < 0) return false;
    sum += sizes[c];
  }
  return sum == count;
}

struct Cusp
{
  int32 vertex;
  int32 left;  // the edge (named by its start vertex) nearest on the left of the cusp's line
  int32 right; // likewise on the right
  int32 predecessor;
  int32 done;
  int32 partner; // the other end of the cusp's diagonal, -1 for none
  int32 up;      // 1 when the cusp's neighbours lie above it: it opens downwards
};

struct ContourSpan
{
  int32 first;
  int32 size;
};

class ContourTriangulator
{
public:
  ContourTriangulator(int32 count, const int32* sizes, int32 contourCount, WorkerThread* thread)
      : n_(count), contourCount_(contourCount), sizes_(sizes), thread_(thread)
  {}
  ~ContourTriangulator()
  {
    GeFree(points_);
    GeFree(spans_);
    GeFree(next_);
    GeFree(cusps_);
    GeFree(triangles_);
    GeFree(diagonalStart_);
    GeFree(diagonalEnd_);
  }
  ContourTriangulator(const ContourTriangulator&) = delete;
  ContourTriangulator& operator=(const ContourTriangulator&) = delete;

  bool Run(const Vector* input, CPolygon** triangles, int32* triangleCount);

private:
  int32 Next(int32 i) const { return next_[i]; }
  int32 Previous(int32 i) const
  {
    const ContourSpan& s = spans_[i];
    return i > s.first ? i - 1 : s.first + s.size - 1;
  }
  // Whether q lies strictly on the side of the cusp into which the region opens.
  bool OnOpenSide(const Cusp& cusp, int32 q) const
  {
    const Real y = points_[cusp.vertex].y;
    return cusp.up ? points_[q].y < y : points_[q].y > y;
  }

  bool SetupPlane(const Vector* input);
  bool FindCusps();
  bool FindEdgesBeside(int32 i, int32 up, int32* left, int32* right) const;
  bool AppendCusp(const Cusp& cusp);
  bool ConnectCusps();
  bool BuildDiagonalLists();
  bool SplitAndTriangulate();
  void TriangulateMonotone(const int32* face, int32 m, int32* order, uchar* chainOf, int32* stack);
  void EmitClockwise(int32 p1, int32 p2, int32 p3, int32* faceCount, int32 faceBudget);

  const int32 n_;
  const int32 contourCount_;
  const int32* sizes_;
  WorkerThread* thread_;

  Vector* points_ = nullptr; // plane coordinates
  ContourSpan* spans_ = nullptr;
  int32* next_ = nullptr; // the successor of each point in its contour, looked up in every scan
  Cusp* cusps_ = nullptr;
  int32 cuspCount_ = 0;
  int32 cuspCapacity_ = 0;
  CPolygon* triangles_ = nullptr;
  int32 triangleCount_ = 0;
  int64 budget_ = 0;
  // The diagonals at each vertex, in cusp order: the other ends of vertex v are
  // diagonalEnd_[diagonalStart_[v] .. diagonalStart_[v + 1]).
  int32* diagonalStart_ = nullptr;
  int32* diagonalEnd_ = nullptr;
};

bool ContourTriangulator::Run(const Vector* input, CPolygon** triangles, int32* triangleCount)
{
  points_ = GeAllocElements<Vector>(n_);
  spans_ = GeAllocElements<ContourSpan>(n_);
  next_ = GeAllocElements<int32>(n_);
  cusps_ = GeAllocElements<Cusp>(INITIAL_CUSP_CAPACITY);
  if (!points_ || !spans_ || !next_ || !cusps_) return false;
  cuspCapacity_ = INITIAL_CUSP_CAPACITY;
  for (int32 c = 0, first = 0; c < contourCount_; first += sizes_[c], ++c)
    for (int32 k = first; k < first + sizes_[c]; ++k) {
      spans_[k] = {first, sizes_[c]};
      next_[k] = k + 1 < first + sizes_[c] ? k + 1 : first;
    }
  if (!SetupPlane(input)) return false;
  if (!FindCusps() || !ConnectCusps()) return false;

  budget_ = int64(n_) + 2 * int64(contourCount_) - 4;
  triangles_ = GeAllocElements<CPolygon>(budget_);
  if (!triangles_ || !BuildDiagonalLists() || !SplitAndTriangulate()) return false;
  if (triangleCount_ != budget_) GeDebugSink("TRIANG-ERROR 5");

  if (triangleCount_ > 0) {
    *triangles = triangles_;
    *triangleCount = triangleCount_;
    triangles_ = nullptr;
  }
  return true;
}

bool ContourTriangulator::SetupPlane(const Vector* input)
{
  const int32 firstSize = contourCount_ > 0 ? sizes_[0] : 0;
  const Vector z = CalcPolygonNormal(input, firstSize);
  Vector x, y;
  GetOrthoAxes(z, &x, &y);
  const Real c = Real(std::cos(FRAME_ROTATION)), s = Real(std::sin(FRAME_ROTATION));
  const Matrix frame(input[0], x * c + (-y) * s, -x * s + (-y) * c, z);
  Matrix toPlane;
  Matrix::Invert(toPlane, frame);
  for (int32 i = 0; i < n_; ++i) Vector::MulMatrix(points_[i], input[i], toPlane);
  return true;
}

bool ContourTriangulator::AppendCusp(const Cusp& cusp)
{
  if (cuspCount_ == cuspCapacity_) {
    Cusp* grown = GeAllocElements<Cusp>(int64(cuspCapacity_) * 2);
    if (!grown) return false;
    std::memcpy(grown, cusps_, std::size_t(cuspCount_) * sizeof(Cusp));
    GeFree(cusps_);
    cusps_ = grown;
    cuspCapacity_ *= 2;
  }
  cusps_[cuspCount_++] = cusp;
  return true;
}

bool ContourTriangulator::FindCusps()
{
  for (int32 i = 0; i < n_; ++i) {
    const Real y = points_[i].y;
    // The neighbours that decide, past those on the same line.
    const int32 steps = spans_[i].size - 1;
    int32 back = Previous(i), ahead = Next(i);
    for (int32 k = 0; k < steps && points_[back].y == y; ++k) back = Previous(back);
    for (int32 k = 0; k < steps && points_[ahead].y == y; ++k) ahead = Next(ahead);
    if (points_[back].y == y || points_[ahead].y == y) continue; // the whole contour on one line
    const int32 up = points_[back].y > y ? 1 : 0;
    if ((points_[ahead].y > y ? 1 : 0) != up) continue;
    if (Turn(points_[i], points_[Previous(i)], points_[Next(i)]) >= 0) continue; // convex: no diagonal needed
    if (BreakRequested(thread_)) return false;

    int32 left = -1, right = -1;
    if (!FindEdgesBeside(i, up, &left, &right)) {
      GeDebugSink("TRIANG-ERROR 3 (Ueberlappungen)");
      continue;
    }
    if (!AppendCusp({i, left, right, Previous(i), 0, -1, up})) return false;
  }
  return true;
}

// The edges that the horizontal line through cusp i meets nearest on its left and on its right.
bool ContourTriangulator::FindEdgesBeside(int32 i, int32 up, int32* left, int32* right) const
{
  const Vector& p = points_[i];
  Real leftX = -FAR_AWAY, rightX = FAR_AWAY;
  auto minX = [&](int32 k) { return std::fmin(points_[k].x, points_[Next(k)].x); };
  auto maxX = [&](int32 k) { return std::fmax(points_[k].x, points_[Next(k)].x); };
  auto side = [&](int32 k) { return EdgeSide(p, points_[k], points_[Next(k)]); };
  for (int32 k = 0; k < n_; ++k) {
    const int32 w = Next(k);
    if (k == i || w == i) continue;
    const Vector& a = points_[k];
    const Vector& b = points_[w];
    const bool aOn = a.y == p.y, bOn = b.y == p.y;
    Real x;
    if (aOn != bOn) {
      // An edge that only touches the line counts when it reaches into the cusp's opening, so that a
      // contour passing through the line at a vertex is met once.
      const Real other = aOn ? b.y : a.y;
      if (up ? !(other < p.y) : !(other > p.y)) continue;
      x = aOn ? a.x : b.x;
    } else if (!aOn && (a.y < p.y) != (b.y < p.y)) {
      x = Real(a.x + (LReal(b.x) - a.x) * (LReal(p.y) - a.y) * (1.0 / (LReal(b.y) - a.y)));
    } else {
      continue;
    }
    if (x > p.x) {
      if (x < rightX ||
          (x == rightX && *right >= 0 && (!(side(*right) > 0 || side(k) <= 0) || minX(k) < minX(*right)))) {
        rightX = x;
        *right = k;
      }
    } else if (x < p.x) {
      if (x > leftX ||
          (x == leftX && *left >= 0 && ((side(*left) <= 0 && side(k) > 0) || maxX(k) > maxX(*left)))) {
        leftX = x;
        *left = k;
      }
    }
  }
  return *left >= 0 && *right >= 0;
}

bool ContourTriangulator::ConnectCusps()
{
  for (int32 r = 0; r < cuspCount_; ++r) {
    Cusp& cusp = cusps_[r];
    if (cusp.done) continue;
    if (BreakRequested(thread_)) return false;
    const Vector& p = points_[cusp.vertex];
    // A cusp between the same two edges (or one whose own edges bound this one) that opens towards
    // this one sees it directly.
    int32 best = -1, candidates = 0;
    LReal bestDy = 0.0, bestDx = 0.0;
    for (int32 s = 0; s < cuspCount_ && candidates < MAX_CANDIDATES; ++s) {
      const Cusp& other = cusps_[s];
      if (s == r || other.up == cusp.up) continue;
      auto bounds = [&](int32 edge) {
        return edge == other.vertex || edge == other.predecessor || edge == other.left || edge == other.right;
      };
      if (!bounds(cusp.left) || !bounds(cusp.right)) continue;
      const int32 v = other.vertex;
      if (v == cusp.vertex || v == Next(cusp.vertex) || v == Previous(cusp.vertex)) continue;
      if (!OnOpenSide(other, cusp.vertex)) continue;
      ++candidates;
      const LReal dy = std::fabs(LReal(points_[v].y) - p.y), dx = std::fabs(LReal(points_[v].x) - p.x);
      if (best < 0 || dy < bestDy || (dy == bestDy && dx < bestDx)) {
        best = s;
        bestDy = dy;
        bestDx = dx;
      }
    }
    if (best >= 0) {
      cusp.partner = cusps_[best].vertex;
      cusps_[best].done = 1;
    } else {
      const int32 ends[4] = {cusp.left, Next(cusp.left), cusp.right, Next(cusp.right)};
      for (int32 e : ends) {
        if (!OnOpenSide(cusp, e)) continue;
        const LReal dy = std::fabs(LReal(points_[e].y) - p.y);
        if (cusp.partner < 0 || dy < bestDy) {
          cusp.partner = e;
          bestDy = dy;
        }
      }
      if (cusp.partner < 0) GeDebugSink("TRIANG-ERROR 4");
    }
    cusp.done = 1;
  }
  return true;
}

bool ContourTriangulator::BuildDiagonalLists()
{
  diagonalStart_ = GeAllocElements<int32>(int64(n_) + 1);
  diagonalEnd_ = GeAllocElements<int32>(2 * int64(cuspCount_) + 1);
  if (!diagonalStart_ || !diagonalEnd_) return false;
  for (int32 r = 0; r < cuspCount_; ++r)
    if (cusps_[r].partner >= 0) {
      ++diagonalStart_[cusps_[r].vertex + 1];
      ++diagonalStart_[cusps_[r].partner + 1];
    }
  for (int32 v = 0; v < n_; ++v) diagonalStart_[v + 1] += diagonalStart_[v];
  // Filling advances each start to the next vertex's; shifting them back restores the ranges.
  for (int32 r = 0; r < cuspCount_; ++r)
    if (cusps_[r].partner >= 0) {
      diagonalEnd_[diagonalStart_[cusps_[r].vertex]++] = cusps_[r].partner;
      diagonalEnd_[diagonalStart_[cusps_[r].partner]++] = cusps_[r].vertex;
    }
  for (int32 v = n_; v > 0; --v) diagonalStart_[v] = diagonalStart_[v - 1];
  diagonalStart_[0] = 0;
  return true;
}

bool ContourTriangulator::SplitAndTriangulate()
{
  uchar* used = GeAllocElements<uchar>(n_);
  int32* seenInFace = GeAllocElements<int32>(n_);
  int32* face = GeAllocElements<int32>(n_);
  int32* order = GeAllocElements<int32>(n_);
  uchar* chainOf = GeAllocElements<uchar>(n_);
  int32* stack = GeAllocElements<int32>(n_);
  bool ok = used && seenInFace && face && order && chainOf && stack;
  int64 remaining = budget_;
  for (int32 start = 0, faceNumber = 1; ok; ++faceNumber) {
    while (start < n_ && used[start]) ++start;
    if (start == n_) break;
    if (BreakRequested(thread_)) {
      ok = false;
      break;
    }
    used[start] = 1;
    int32 m = 0;
    face[m++] = start;
    seenInFace[start] = faceNumber;
    int32 e = Next(start);
    if (e != start) {
      face[m++] = e;
      seenInFace[e] = faceNumber;
    }
    // Walk with the region on the right, taking at every vertex the sharpest right turn among the
    // contour successor and the diagonals there.
    while (e != start) {
      const int32 q = face[m - 2];
      int32 l = Next(e);
      bool alongContour = true;
      for (int32 k = diagonalStart_[e]; k < diagonalStart_[e + 1]; ++k) {
        const int32 d = diagonalEnd_[k];
        if (d == q) continue;
        const bool toD = Turn(points_[e], points_[q], points_[d]) > 0;
        const bool toL = Turn(points_[e], points_[q], points_[l]) > 0;
        if ((toD && !toL) || (toD == toL && Turn(points_[l], points_[e], points_[d]) > 0)) {
          l = d;
          alongContour = false;
        }
      }
      if (alongContour) used[e] = 1;
      if (l == start) break;
      if (seenInFace[l] == faceNumber) {
        GeDebugSink("TRIANG-ERROR 7 (Falsche Konturfuehrung)");
        break;
      }
      face[m++] = l;
      seenInFace[l] = faceNumber;
      e = l;
    }
    if (m <= 2) continue;
    if (m - 2 > remaining) {
      GeDebugSink("TRIANG-ERROR 6 (Falsche Konturfuehrung)");
      continue;
    }
    remaining -= m - 2;
    TriangulateMonotone(face, m, order, chainOf, stack);
  }
  GeFree(used);
  GeFree(seenInFace);
  GeFree(face);
  GeFree(order);
  GeFree(chainOf);
  GeFree(stack);
  return ok;
}

// face holds point indices; order, chainOf and stack are work arrays of at least m entries, holding
// positions in the face.
void ContourTriangulator::TriangulateMonotone(const int32* face, int32 m, int32* order, uchar* chainOf,
                                              int32* stack)
{
  auto y = [&](int32 position) { return points_[face[position]].y; };
  int32 top = 0;
  Real topY = -FAR_AWAY;
  for (int32 k = 0; k < m; ++k)
    if (y(k) > topY) {
      topY = y(k);
      top = k;
    }
  // Merge the two chains running down from the top, the backward chain first on ties.
  order[0] = top;
  for (int32 k = 1, back = top, ahead = top; k < m; ++k) {
    const int32 nb = (back + m - 1) % m, na = (ahead + 1) % m;
    if (y(nb) >= y(na)) {
      order[k] = back = nb;
      chainOf[k] = 0;
    } else {
      order[k] = ahead = na;
      chainOf[k] = 1;
    }
  }

  const int32 faceBudget = m - 2;
  int32 faceCount = 0;
  auto adjacent = [m](int32 a, int32 b) {
    const int32 d = (a - b + m) % m;
    return d == 1 || d == m - 1;
  };
  auto joinAcross = [&](int32 v, int32 size) {
    for (int32 t = 0; t + 1 < size; ++t)
      EmitClockwise(face[stack[t]], face[stack[t + 1]], face[v], &faceCount, faceBudget);
  };
  int32 size = 0;
  stack[size++] = order[0];
  stack[size++] = order[1];
  uchar chain = chainOf[1];
  for (int32 k = 2; k < m - 1; ++k) {
    const int32 v = order[k];
    if (!adjacent(v, stack[size - 1])) {
      joinAcross(v, size);
      stack[0] = stack[size - 1];
      stack[1] = v;
      size = 2;
      chain ^= 1;
      continue;
    }
    while (size >= 2) {
      const Vector& b = points_[face[stack[size - 1]]];
      const Vector& c = points_[face[stack[size - 2]]];
      const Vector& p = points_[face[v]];
      const LReal cr = Turn(c, b, p);
      if (cr != 0.0 && (cr < 0.0 ? 1 : 0) != chain) break;
      EmitClockwise(face[stack[size - 2]], face[stack[size - 1]], face[v], &faceCount, faceBudget);
      --size;
    }
    if (size < m) {
      stack[size++] = v;
    } else {
      GeDebugSink("MIST");
    }
  }
  joinAcross(order[m - 1], size);
}

// Stores the triangle clockwise in plane coordinates: with the mirrored frame that is the winding of the
// outer contour.
void ContourTriangulator::EmitClockwise(int32 p1, int32 p2, int32 p3, int32* faceCount, int32 faceBudget)
{
  if (*faceCount >= faceBudget) {
    GeDebugSink("TRIANG-ERROR 2");
    return;
  }
  ++*faceCount;
  const bool turnsClockwise = Turn(points_[p2], points_[p1], points_[p3]) <= 0;
  triangles_[triangleCount_++] = turnsClockwise ? CPolygon(p1, p3, p2) : CPolygon(p1, p2, p3);
}

} // namespace

Vector CalcPolygonNormal(const Vector* points, int32 count)
{
  if (points == nullptr || count <= 0) return Vector(1.0f, 0.0f, 0.0f);
  LReal nx = 0.0, ny = 0.0, nz = 0.0;
  for (int32 i = 0; i < count; ++i) {
    const Vector& a = points[i];
    const Vector& b = points[i + 1 < count ? i + 1 : 0];
    nx += (LReal(a.y) - b.y) * (LReal(a.z) + b.z);
    ny += (LReal(a.z) - b.z) * (LReal(a.x) + b.x);
    nz += (LReal(a.y) + b.y) * (LReal(a.x) - b.x);
  }
  const LReal length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length == 0.0) return Vector(1.0f, 0.0f, 0.0f);
  return Vector(Real(nx / length), Real(ny / length), Real(nz / length));
}

bool Vivizuvi::Triangulate(int32 count, const Vector* points, int32* triangleCount, CPolygon** triangles)
{
  const int32 sizes[1] = {count};
  return TriangulateContours(points, count, sizes, 1, triangles, triangleCount, nullptr);
}

bool Vivizuvi::TriangulateContours(const Vector* points, int32 count, const int32* contourSizes,
                                   int32 contourCount, CPolygon** triangles, int32* triangleCount,
                                   WorkerThread* thread)
{
  if (triangles == nullptr || triangleCount == nullptr) return false;
  *triangles = nullptr;
  *triangleCount = 0;
  if (!ContoursAreValid(points, count, contourSizes, contourCount)) return false;
  if (count < 3) return true;
  ContourTriangulator triangulator(count, contourSizes, contourCount, thread);
  return triangulator.Run(points, triangles, triangleCount);
}

bool Vivizuvi::PointInContour(const Vector* contour, int32 count, const Vector& point, int32 /*unused*/,
                              const Matrix& m)
{
  if (contour == nullptr || count <= 0) return false;
  Vector p;
  Vector::MulMatrix(p, point, m);
  auto at = [&](int32 i) {
    Vector t;
    return Vector::MulMatrix(t, contour[i], m);
  };
  auto spans = [&](const Vector& a, const Vector& b) {
    return a.y == p.y && b.y == p.y && p.x >= std::fmin(a.x, b.x) && p.x <= std::fmax(a.x, b.x);
  };
  int32 start = 0;
  while (start < count && at(start).y == p.y) ++start;
  if (start == count) {
    // Every vertex on the line: only the edges themselves can hold the point.
    for (int32 i = 0; i < count; ++i)
      if (spans(at(i), at(i + 1 < count ? i + 1 : 0))) return true;
    return false;
  }
  // Walking from a vertex off the line, every run of vertices on it is seen whole: it counts once, when
  // the contour really crosses the line there.
  int32 crossings = 0;
  bool belowBeforeRun = false;
  Real runX = 0.0f;
  Vector a = at(start);
  for (int32 step = 0; step < count; ++step) {
    const int32 j = (start + step + 1) % count;
    const Vector b = at(j);
    if (a == p || spans(a, b)) return true;
    if (b.y == p.y) {
      if (a.y != p.y) {
        belowBeforeRun = a.y < p.y;
        runX = b.x;
      }
    } else if (a.y == p.y) {
      if (runX <= p.x && belowBeforeRun != (b.y < p.y)) ++crossings;
    } else if ((a.y < p.y) != (b.y < p.y)) {
      const LReal x = a.x + (LReal(b.x) - a.x) * (LReal(p.y) - a.y) * (1.0 / (LReal(b.y) - a.y));
      if (x <= p.x) ++crossings;
    }
    a = b;
  }
  return (crossings & 1) != 0;
}

bool Vivizuvi::TriangulateRegular(Vector* points, int32 count, const int32* contourSizes, int32 contourCount,
                                  Vector** outPoints, int32* outPointCount, CPolygon** outTriangles,
                                  int32* outTriangleCount, Real spacing, WorkerThread* thread)
{
  // The grid lies in the plane frame of the contours (no rotation here, so that the grid stays aligned
  // with the frame's axes); the mirrored second axis makes the outline run clockwise in it.
  Matrix frame;
  if (points != nullptr && count >= 3) {
    const Vector z = CalcPolygonNormal(points, count);
    Vector x, y;
    GetOrthoAxes(z, &x, &y);
    frame = Matrix(Vector(), x, -y, z);
    Matrix toPlane;
    Matrix::Invert(toPlane, frame);
    for (int32 i = 0; i < count; ++i) {
      const Vector p = points[i];
      Vector::MulMatrix(points[i], p, toPlane);
    }
  }
  if (!::TriangulateRegular(points, count, contourSizes, contourCount, outTriangles, outTriangleCount,
                            outPoints, outPointCount, spacing, thread))
    return false;
  for (int32 i = 0; i < *outPointCount; ++i) {
    const Vector p = (*outPoints)[i];
    Vector::MulMatrix((*outPoints)[i], p, frame);
  }
  return true;
}
