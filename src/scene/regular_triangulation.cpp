// The regular triangulation, in five stages over one working record that lives for one call:
// Prepare (lattice units and the lattice), Rasterize (which lattice edges lie inside the region, and
// heights, by one scanline pass along the rows and one along the columns), BuildSquares (accepted unit
// squares, their corners as grid vertices, quads), TraceBorders (the borders of the quad patches as
// chain-coded loops) and Stitch (the band between the outline and the borders, triangulated by the
// contour triangulation, and the merged result).
//
// Lattice point (i, j) stands for (i * cell size x, j * cell size y). x grows to the right and y
// upwards; "clockwise" below means as seen so.
#include "scene/regular_triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "foundation/ge_alloc_elements.h"
#include "foundation/ge_list_head.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_sort_search.h"
#include "foundation/ge_vector.h"
#include "geometry/contour_triangulation.h"
#include "geometry/cpolygon.h"

namespace {

constexpr LReal MAX_LATTICE_POINTS = 1000000.0;
constexpr int32 MAX_PREPARE_PASSES = 12; // the cells grow tenfold per pass: up to 10^11 times
// A lattice coordinate beyond 2^53 is no longer exact in a double; such a lattice counts as too large.
constexpr LReal MAX_LATTICE_COORDINATE = 9007199254740992.0;
constexpr LReal ON_LINE = 0.005; // a point this close to a lattice line lies on it
constexpr LReal MARGIN = 0.05;   // how far inside the region the ends of an inside lattice edge lie
constexpr int32 FIRST_CODE_CAPACITY = 100;
constexpr LReal FAR_AWAY = 9.0e18;
constexpr int64 MAX_COUNT = std::numeric_limits<int32>::max();

// Flags of a lattice edge.
enum : uchar
{
  EDGE_UNTOUCHED = 0,
  EDGE_CROSSED = 1, // the outline crosses the line here
  EDGE_INSIDE = 2,  // the edge lies inside the region
  EDGE_TRACED = 3,  // the edge is part of a traced border
};

// Chain codes: the steps of a border walk.
enum : uchar
{
  STEP_RIGHT = 0,
  STEP_DOWN = 1,
  STEP_LEFT = 2,
  STEP_UP = 3,
};

// Packed into 8 bytes: a lattice of a million points is touched whole several times.
struct GridPoint
{
  uint32 row : 2;     // the flag of the lattice edge to (i + 1, j)
  uint32 column : 2;  // the flag of the lattice edge to (i, j + 1)
  uint32 square : 1;  // 1: the unit square with this lower-left corner is accepted
  uint32 vertex : 27; // the 1-based number of the grid vertex here, 0 for none
  Real height;
};
static_assert(sizeof(GridPoint) == 8, "lattice points are packed");

// One outline edge crossing the current scan line. Kept in double: a crossing is advanced line by line
// up to a thousand times, and the margins it is compared with are small.
struct ScanCrossing
{
  LReal crossing;
  LReal step;
  LReal height;
  LReal heightStep;
  int32 edge; // the index k of the edge's start point; the edge runs from k to next(k)
};

// One traced border loop: its start and the chain codes of its steps.
class GridBorder : public ListNode
{
public:
  GridBorder(int64 i, int64 j) : startX(i), startY(j + 1), endX(i), endY(j) {}
  ~GridBorder() override { GeFree(codes_); }

  bool AppendCode(uchar code)
  {
    if (count_ == capacity_) {
      const int32 capacity = capacity_ ? capacity_ * 2 : FIRST_CODE_CAPACITY;
      uchar* grown = GeAllocElements<uchar>(capacity);
      if (!grown) return false;
      if (count_) std::memcpy(grown, codes_, std::size_t(count_));
      GeFree(codes_);
      codes_ = grown;
      capacity_ = capacity;
    }
    codes_[count_++] = code;
    return true;
  }
  int32 GetCount() const { return count_; }
  uchar GetCode(int32 k) const { return codes_[k]; }

  // The walk starts at (i, j) with a step up, so it is stored as standing at (i, j + 1).
  int64 startX, startY;
  // Where the walk ended: back at (i, j) for a closed loop.
  int64 endX, endY;

private:
  uchar* codes_ = nullptr;
  int32 count_ = 0;
  int32 capacity_ = 0;
};

class RegularTriangulator
{
public:
  RegularTriangulator(const Vector* points, int32 count, const int32* contourCounts, int32 contourCount,
                      Real cellSize, WorkerThread* thread)
      : input_(points), n_(count), contourCounts_(contourCounts), contourCount_(contourCount),
        thread_(thread), cellX_(cellSize), cellY_(cellSize)
  {}
  ~RegularTriangulator()
  {
    Free();
    GeFree(outPolygons_);
    GeFree(outPoints_);
  }
  RegularTriangulator(const RegularTriangulator&) = delete;
  RegularTriangulator& operator=(const RegularTriangulator&) = delete;

  bool Run()
  {
    if (!Prepare() || !Rasterize() || !BuildSquares()) return false;
    // A border that lost its codes would put the band in the wrong place, so a failure here fails.
    if (!TraceBorders()) return false;
    return Stitch();
  }
  void Free();
  void TakeResults(CPolygon** polygons, int32* polygonCount, Vector** points, int32* pointCount)
  {
    *polygons = outPolygons_;
    *polygonCount = outPolygonCount_;
    *points = outPoints_;
    *pointCount = outPointCount_;
    outPolygons_ = nullptr;
    outPoints_ = nullptr;
  }

private:
  bool Prepare();
  bool Rasterize();
  void ScanPass(bool rows);
  void FillSpan(bool rows, int64 line, const ScanCrossing& first, const ScanCrossing& second);
  bool BuildSquares();
  void WriteQuads(CPolygon* quads) const;
  bool TraceBorders();
  bool WalkBorder(GridBorder* border, int64 i, int64 j);
  bool Stitch();

  int32 Previous(int32 k) const
  {
    return k > 0 && contourOf_[k - 1] == contourOf_[k] ? k - 1 : lastPoint_[contourOf_[k]];
  }
  int32 Next(int32 k) const
  {
    return k < n_ - 1 && contourOf_[k + 1] == contourOf_[k] ? k + 1 : firstPoint_[contourOf_[k]];
  }
  // Lattice points outside the bounds are read as untouched and without a square; they are never
  // written.
  GridPoint* At(int64 i, int64 j)
  {
    if (i < x0_ || i > x1_ || j < y0_ || j > y1_) return nullptr;
    return grid_ + ((j - y0_) * width_ + (i - x0_));
  }
  const GridPoint& Read(int64 i, int64 j) const
  {
    static const GridPoint untouched = {};
    if (i < x0_ || i > x1_ || j < y0_ || j > y1_) return untouched;
    return grid_[(j - y0_) * width_ + (i - x0_)];
  }
  bool HasSquare(int64 i, int64 j) const { return Read(i, j).square != 0; }

  const Vector* input_;
  const int32 n_;
  const int32* contourCounts_;
  const int32 contourCount_;
  WorkerThread* thread_;

  // The points in lattice units, in double: the lattice is decided there and the grid vertices are put
  // back with the same cell sizes, so both must agree finer than the margins.
  LVector* units_ = nullptr;
  Real cellX_, cellY_;
  int64 x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0, width_ = 0, height_ = 0;
  GridPoint* grid_ = nullptr;
  int32* contourOf_ = nullptr;
  int32* firstPoint_ = nullptr;
  int32* lastPoint_ = nullptr;
  int32* order_ = nullptr;
  ScanCrossing* crossings_ = nullptr;
  int32 activeCount_ = 0;

  // The quads are written straight into the output polygons by Stitch, from the accepted squares, and
  // the grid vertices straight into the output points: at a million lattice points these arrays are
  // megabytes, and copying them would cost as much as building them.
  int32 quadCount_ = 0;
  int32 gridVertexCount_ = 0;
  GeListHead borders_;
  int32 borderCount_ = 0;

  CPolygon* outPolygons_ = nullptr;
  int32 outPolygonCount_ = 0;
  Vector* outPoints_ = nullptr;
  int32 outPointCount_ = 0;
};

void RegularTriangulator::Free()
{
  GeFree(units_);
  GeFree(grid_);
  GeFree(contourOf_);
  GeFree(firstPoint_);
  GeFree(lastPoint_);
  GeFree(order_);
  GeFree(crossings_);
  borders_.FlushAll();
  borderCount_ = 0;
}

bool RegularTriangulator::Prepare()
{
  units_ = GeAllocElements<LVector>(n_);
  if (!units_) return false;
  for (int32 pass = 0;; ++pass) {
    if (pass == MAX_PREPARE_PASSES || !std::isfinite(cellX_) || !std::isfinite(cellY_)) return false;
    LReal minU = FAR_AWAY, minV = FAR_AWAY, maxU = -FAR_AWAY, maxV = -FAR_AWAY;
    for (int32 k = 0; k < n_; ++k) {
      const LVector u(input_[k].x / LReal(cellX_), input_[k].y / LReal(cellY_), input_[k].z);
      units_[k] = u;
      minU = std::fmin(minU, u.x);
      maxU = std::fmax(maxU, u.x);
      minV = std::fmin(minV, u.y);
      maxV = std::fmax(maxV, u.y);
    }
    // 64-bit bounds: large coordinates or tiny cells would overflow 32 bits into a wrong lattice.
    const LReal bounds[4] = {std::floor(minU), std::ceil(maxU), std::floor(minV), std::ceil(maxV)};
    bool exact = true;
    for (LReal b : bounds) exact = exact && std::fabs(b) <= MAX_LATTICE_COORDINATE;
    if (exact && (bounds[1] - bounds[0] + 1.0) * (bounds[3] - bounds[2] + 1.0) <= MAX_LATTICE_POINTS) {
      x0_ = int64(bounds[0]);
      x1_ = int64(bounds[1]);
      y0_ = int64(bounds[2]);
      y1_ = int64(bounds[3]);
      break;
    }
    cellX_ *= 10.0f;
    cellY_ *= 10.0f;
  }
  width_ = x1_ - x0_ + 1;
  height_ = y1_ - y0_ + 1;
  grid_ = GeAllocElements<GridPoint>(width_ * height_);
  contourOf_ = GeAllocElements<int32>(n_);
  firstPoint_ = GeAllocElements<int32>(contourCount_);
  lastPoint_ = GeAllocElements<int32>(contourCount_);
  if (!grid_ || !contourOf_ || !firstPoint_ || !lastPoint_) return false;
  for (int32 c = 0, first = 0; c < contourCount_; first += contourCounts_[c], ++c) {
    firstPoint_[c] = first;
    lastPoint_[c] = first + contourCounts_[c] - 1;
    for (int32 k = first; k <= lastPoint_[c]; ++k) contourOf_[k] = c;
  }
  return true;
}

bool RegularTriangulator::Rasterize()
{
  order_ = GeAllocElements<int32>(n_);
  crossings_ = GeAllocElements<ScanCrossing>(n_);
  if (!order_ || !crossings_) return false;
  ScanPass(true);
  ScanPass(false);
  return true;
}

// One scanline pass: along the rows (lines of constant v, crossings in u) or along the columns.
void RegularTriangulator::ScanPass(bool rows)
{
  auto along = [&](int32 k) { return rows ? units_[k].x : units_[k].y; };
  auto across = [&](int32 k) { return rows ? units_[k].y : units_[k].x; };
  for (int32 k = 0; k < n_; ++k) order_[k] = k;
  HeapSortElements(
    n_,
    [&](int32 a, int32 b) {
      const LReal va = across(order_[a]), vb = across(order_[b]);
      return va < vb ? -1 : va > vb ? 1 : 0;
    },
    [&](int32 a, int32 b) { std::swap(order_[a], order_[b]); });

  const int64 firstLine = std::max(rows ? y0_ : x0_, int64(std::floor(across(order_[0]))));
  const int64 lastLine = std::min(rows ? y1_ : x1_, int64(std::ceil(across(order_[n_ - 1]))));
  activeCount_ = 0;
  int32 taken = 0;
  for (int64 line = firstLine; line <= lastLine; ++line) {
    const LReal l = LReal(line);
    auto visit = [&](int32 edge, int32 k, int32 other) {
      const LReal o = across(other);
      if (o <= l - ON_LINE) {
        for (int32 c = 0; c < activeCount_; ++c)
          if (crossings_[c].edge == edge) {
            crossings_[c] = crossings_[--activeCount_];
            break;
          }
      } else if (o > l + ON_LINE && activeCount_ < n_) {
        // k is the lower end: it was taken at this line, the other end lies above it.
        const LReal dv = o - across(k);
        ScanCrossing& c = crossings_[activeCount_++];
        c.step = (along(other) - along(k)) / dv;
        c.crossing = (l - across(k)) * c.step + along(k);
        c.heightStep = (units_[other].z - units_[k].z) / dv;
        c.height = (l - across(k)) * c.heightStep + units_[k].z;
        c.edge = edge;
      }
      // An edge whose other end lies on this line is neither added nor removed.
    };
    while (taken < n_ && across(order_[taken]) <= l + ON_LINE) {
      const int32 k = order_[taken++];
      visit(Previous(k), k, Previous(k));
      visit(k, k, Next(k));
    }
    HeapSortElements(
      activeCount_,
      [&](int32 a, int32 b) {
        const LReal ca = crossings_[a].crossing, cb = crossings_[b].crossing;
        return ca < cb ? -1 : ca > cb ? 1 : 0;
      },
      [&](int32 a, int32 b) { std::swap(crossings_[a], crossings_[b]); });
    for (int32 c = 0; c + 1 < activeCount_; c += 2) FillSpan(rows, line, crossings_[c], crossings_[c + 1]);
    for (int32 c = 0; c < activeCount_; ++c) {
      crossings_[c].crossing += crossings_[c].step;
      crossings_[c].height += crossings_[c].heightStep;
    }
  }
}

// The lattice points of one line between a pair of crossings: the ends are crossed, the points
// between lie inside with a margin.
void RegularTriangulator::FillSpan(bool rows, int64 line, const ScanCrossing& first,
                                   const ScanCrossing& second)
{
  const int64 lo = rows ? x0_ : y0_, hi = rows ? x1_ : y1_;
  const LReal left = std::fmax(LReal(lo), first.crossing);
  const LReal right = second.crossing > LReal(hi) ? LReal(hi + 1) : second.crossing;
  if (!(left <= right)) return;
  const int64 s = int64(std::floor(left + MARGIN)), e = int64(std::floor(right - MARGIN));
  // The column pass replaces the heights at the ends and averages its own with the row pass's between.
  auto mark = [&](GridPoint* g, uchar flag, LReal height, bool average) {
    if (rows) {
      g->row = flag;
    } else {
      g->column = flag;
    }
    g->height = Real(average ? (g->height + height) * 0.5 : height);
  };
  auto markEnd = [&](int64 i, LReal height) {
    if (GridPoint* g = rows ? At(i, line) : At(line, i)) mark(g, EDGE_CROSSED, height, false);
  };
  if (s < e) {
    markEnd(s, first.height);
    markEnd(e, second.height);
    const LReal slope = (second.height - first.height) / (second.crossing - first.crossing);
    const int64 from = std::max(s + 1, lo), to = std::min(e - 1, hi);
    if (from > to || (line < (rows ? y0_ : x0_)) || line > (rows ? y1_ : x1_)) return;
    // The points between lie on the line inside the lattice: step through them directly.
    GridPoint* g = rows ? At(from, line) : At(line, from);
    const int64 stride = rows ? 1 : width_;
    for (int64 i = from; i <= to; ++i, g += stride)
      mark(g, EDGE_INSIDE, first.height + LReal(i - s) * slope, !rows);
  } else {
    markEnd(s, (first.height + second.height) * 0.5);
  }
}

bool RegularTriangulator::BuildSquares()
{
  const int64 w = width_;
  // A square is accepted when all four of its edges lie inside.
  for (int64 j = 0; j + 1 < height_; ++j) {
    GridPoint* row = grid_ + j * w;
    for (int64 i = 0; i + 1 < w; ++i)
      row[i].square = row[i].row == EDGE_INSIDE && row[i].column == EDGE_INSIDE &&
                      row[i + 1].column == EDGE_INSIDE && row[i + w].row == EDGE_INSIDE;
  }
  // No grid vertex may end up in a square that holds an outline point.
  for (int32 k = 0; k < n_; ++k)
    if (GridPoint* g = At(int64(std::floor(units_[k].x)), int64(std::floor(units_[k].y)))) g->square = 0;

  int64 vertices = 0, squares = 0;
  for (int64 j = 0; j + 1 < height_; ++j) {
    GridPoint* row = grid_ + j * w;
    for (int64 i = 0; i + 1 < w; ++i) {
      if (!row[i].square) continue;
      ++squares;
      for (GridPoint* corner : {&row[i], &row[i + 1], &row[i + w], &row[i + w + 1]})
        if (!corner->vertex) corner->vertex = int32(++vertices);
    }
  }
  if (n_ + vertices > MAX_COUNT) return false;
  // The output points: the input points, then grid vertex k as point n - 1 + k.
  outPoints_ = GeAllocElements<Vector>(n_ + vertices);
  if (!outPoints_) return false;
  outPointCount_ = int32(n_ + vertices);
  std::memcpy(outPoints_, input_, std::size_t(n_) * sizeof(Vector));
  quadCount_ = int32(squares);
  gridVertexCount_ = int32(vertices);
  if (squares == 0) return true;
  Vector* gridVertices = outPoints_ + (n_ - 1);
  for (int64 j = 0; j < height_; ++j) {
    const GridPoint* row = grid_ + j * w;
    for (int64 i = 0; i < w; ++i)
      if (row[i].vertex)
        gridVertices[row[i].vertex] =
          Vector(Real(LReal(x0_ + i) * cellX_), Real(LReal(y0_ + j) * cellY_), row[i].height);
  }
  return true;
}

// The quads in the order of their squares, from the upper left corner clockwise.
void RegularTriangulator::WriteQuads(CPolygon* quads) const
{
  const int64 w = width_;
  const int32 base = n_ - 1;
  for (int64 j = 0; j + 1 < height_; ++j) {
    const GridPoint* row = grid_ + j * w;
    for (int64 i = 0; i + 1 < w; ++i)
      if (row[i].square)
        *quads++ = CPolygon(base + row[i + w].vertex, base + row[i + w + 1].vertex, base + row[i + 1].vertex,
                            base + row[i].vertex);
  }
}

bool RegularTriangulator::TraceBorders()
{
  if (quadCount_ == 0) return true;
  for (int64 j = y0_; j < y1_; ++j)
    for (int64 i = x0_; i < x1_; ++i) {
      const GridPoint& g = Read(i, j);
      if (g.column != EDGE_INSIDE || !g.square || HasSquare(i - 1, j)) continue;
      auto* border = new (std::nothrow) GridBorder(i, j);
      if (!border) return false;
      borders_.InsertLast(border);
      ++borderCount_;
      // The first step, up the left side of square (i, j), keeps its edge flag: the walk ends at
      // (i, j) without taking it again.
      if (!border->AppendCode(STEP_UP) || !WalkBorder(border, i, j)) return false;
    }
  return true;
}

// Left turns first, so the accepted squares lie on the walk's right: the outer border of a patch runs
// clockwise, the border of a hole in it counter-clockwise.
bool RegularTriangulator::WalkBorder(GridBorder* border, int64 i, int64 j)
{
  int64 x = i, y = j + 1;
  int32 search = STEP_LEFT;
  while (x != i || y != j) {
    int32 taken = -1;
    for (int32 t = 0; t < 4 && taken < 0; ++t) {
      switch ((search + t) & 3) {
        case STEP_RIGHT:
          if (Read(x, y).row == EDGE_INSIDE && (HasSquare(x, y) || HasSquare(x, y - 1))) {
            At(x, y)->row = EDGE_TRACED;
            ++x;
            taken = STEP_RIGHT;
          }
          break;
        case STEP_DOWN:
          if (Read(x, y - 1).column == EDGE_INSIDE && (HasSquare(x, y - 1) || HasSquare(x - 1, y - 1))) {
            At(x, y - 1)->column = EDGE_TRACED;
            --y;
            taken = STEP_DOWN;
          }
          break;
        case STEP_LEFT:
          if (Read(x - 1, y).row == EDGE_INSIDE && (HasSquare(x - 1, y) || HasSquare(x - 1, y - 1))) {
            At(x - 1, y)->row = EDGE_TRACED;
            --x;
            taken = STEP_LEFT;
          }
          break;
        default:
          if (Read(x, y).column == EDGE_INSIDE && (HasSquare(x, y) || HasSquare(x - 1, y))) {
            At(x, y)->column = EDGE_TRACED;
            ++y;
            taken = STEP_UP;
          }
          break;
      }
    }
    if (taken < 0) break; // nowhere to go: the border ends where it stands
    search = (taken + 3) & 3;
    if (!border->AppendCode(uchar(taken))) return false;
  }
  border->endX = x;
  border->endY = y;
  return true;
}

bool RegularTriangulator::Stitch()
{
  int64 total = n_;
  for (ListNode* node = borders_.GetFirst(); node; node = node->GetNext())
    total += static_cast<GridBorder*>(node)->GetCount();
  const int64 contours = int64(contourCount_) + borderCount_;
  if (total > MAX_COUNT || contours > MAX_COUNT) return false;
  int32* sizes = GeAllocElements<int32>(contours);
  Vector* points = GeAllocElements<Vector>(total);
  int32* vertexOf = GeAllocElements<int32>(total - n_ + 1);
  CPolygon* triangles = nullptr;
  int32 triangleCount = 0;
  auto release = [&] {
    GeFree(sizes);
    GeFree(points);
    GeFree(vertexOf);
    GeFree(triangles);
  };
  if (!sizes || !points || !vertexOf) {
    release();
    return false;
  }
  std::memcpy(sizes, contourCounts_, std::size_t(contourCount_) * sizeof(int32));
  std::memcpy(points, input_, std::size_t(n_) * sizeof(Vector));

  // The band lies between the outline and the borders, so the borders must run against the outline.
  // They run counter-clockwise when entered against their walk, which suits a clockwise outline; for
  // a counter-clockwise one they are entered as walked and the triangles turned afterwards, so that
  // every polygon runs clockwise like the quads.
  LReal area = 0.0;
  for (int32 k = 0; k < contourCounts_[0]; ++k) {
    const Vector& a = input_[k];
    const Vector& b = input_[Next(k)];
    area += LReal(a.x) * b.y - LReal(b.x) * a.y;
  }
  const bool outlineClockwise = !(area > 0.0);

  int32 at = n_, contour = contourCount_;
  auto add = [&](int64 x, int64 y) {
    points[at] = Vector(Real(LReal(x) * cellX_), Real(LReal(y) * cellY_), 0.0f);
    vertexOf[at - n_] = Read(x, y).vertex;
    ++at;
  };
  for (ListNode* node = borders_.GetFirst(); node; node = node->GetNext()) {
    const auto* border = static_cast<GridBorder*>(node);
    const int32 codes = border->GetCount();
    sizes[contour++] = codes;
    if (outlineClockwise) {
      int64 x = border->endX, y = border->endY;
      add(x, y);
      for (int32 k = codes - 1; k >= 1; --k) {
        switch (border->GetCode(k)) {
          case STEP_RIGHT: --x; break;
          case STEP_DOWN: ++y; break;
          case STEP_LEFT: ++x; break;
          default: --y; break;
        }
        add(x, y);
      }
    } else {
      int64 x = border->startX, y = border->startY - 1;
      add(x, y);
      for (int32 k = 0; k + 1 < codes; ++k) {
        switch (border->GetCode(k)) {
          case STEP_RIGHT: ++x; break;
          case STEP_DOWN: --y; break;
          case STEP_LEFT: --x; break;
          default: ++y; break;
        }
        add(x, y);
      }
    }
  }

  if (!Vivizuvi::TriangulateContours(points, int32(total), sizes, int32(contours), &triangles, &triangleCount,
                                     thread_)) {
    release();
    return false;
  }
  const int64 polygonTotal = int64(quadCount_) + triangleCount;
  outPolygons_ = GeAllocElements<CPolygon>(polygonTotal);
  if (polygonTotal > MAX_COUNT || (polygonTotal > 0 && !outPolygons_)) {
    release();
    return false;
  }
  WriteQuads(outPolygons_);
  // An input point keeps its index; a border point becomes its grid vertex.
  auto map = [&](int32 index) { return index < n_ ? index : n_ - 1 + vertexOf[index - n_]; };
  for (int32 t = 0; t < triangleCount; ++t) {
    const CPolygon& tri = triangles[t];
    const int32 a = map(tri.a), b = map(tri.b), c = map(tri.c);
    outPolygons_[quadCount_ + t] = outlineClockwise ? CPolygon(a, b, c) : CPolygon(a, c, b);
  }
  outPolygonCount_ = int32(polygonTotal);
  release();
  return true;
}

bool ArgumentsAreValid(const Vector* points, int32 count, const int32* contourCounts, int32 contourCount,
                       Real cellSize)
{
  if (count < 0 || (count > 0 && !points) || contourCount < 1 || !contourCounts) return false;
  int64 sum = 0;
  for (int32 c = 0; c < contourCount; ++c) {
    if (contourCounts[c] < 1) return false;
    sum += contourCounts[c];
  }
  if (sum != count) return false;
  if (!(cellSize > 0.0f) || !std::isfinite(cellSize)) return false;
  for (int32 k = 0; k < count; ++k)
    if (!std::isfinite(points[k].x) || !std::isfinite(points[k].y) || !std::isfinite(points[k].z))
      return false;
  return true;
}

} // namespace

bool TriangulateRegular(const Vector* points, int32 count, const int32* contourCounts, int32 contourCount,
                        CPolygon** polygons, int32* polygonCount, Vector** outPoints, int32* outPointCount,
                        Real cellSize, WorkerThread* thread)
{
  if (!polygons || !polygonCount || !outPoints || !outPointCount) return false;
  *polygons = nullptr;
  *polygonCount = 0;
  *outPoints = nullptr;
  *outPointCount = 0;
  if (!ArgumentsAreValid(points, count, contourCounts, contourCount, cellSize)) return false;
  if (count < 3) return true;
  RegularTriangulator triangulator(points, count, contourCounts, contourCount, cellSize, thread);
  if (!triangulator.Run()) return false;
  triangulator.TakeResults(polygons, polygonCount, outPoints, outPointCount);
  return true;
}
