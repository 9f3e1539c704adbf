// Polygons to regions: an edge table of Bresenham-stepped edges, an active edge list kept sorted by x,
// a winding list for the non-zero rule, span points gathered in blocks of 200, and the spans merged
// into a banded list of rectangles. Several polygons are converted in one pass.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bitmap/ng_region.h"

namespace {

constexpr int32 SPAN_BLOCK = 200;    // span points per block
constexpr int32 SCANLINE_BLOCK = 25; // scan-line entries per block

struct Edge
{
  int32 lastRow; // the lower end's row does not belong to the edge
  int32 x;
  int32 m, m1;
  int64 d, incr1, incr2; // 64-bit: the terms grow with the product of the extents
  Edge* next;
  Edge* prev;
  Edge* nextWinding;
  int32 orientation; // 1 when the edge runs downwards from the earlier point to the later one
};

struct ScanLine
{
  int32 y;
  Edge* edges;
  ScanLine* next;
};

struct ScanBlock
{
  ScanLine lines[SCANLINE_BLOCK];
  ScanBlock* next;
};

// Everything one conversion allocates; released in one place whatever the outcome.
struct Conversion
{
  Edge* edges = nullptr;
  ScanBlock firstBlock;
  ScanBlock* lastBlock = &firstBlock;
  int32 linesUsed = 0;
  ScanLine* lines = nullptr; // by increasing y
  int32 ymin = 0x7FFFFFFF;
  int32 ymax = int32(0x80000000);
  NgPoint firstPoints[SPAN_BLOCK];
  NgPoint* points = firstPoints;
  int32 pointCount = 0;
  int32 pointCapacity = SPAN_BLOCK;

  Conversion() { firstBlock.next = nullptr; }
  ~Conversion()
  {
    std::free(edges);
    for (ScanBlock* b = firstBlock.next; b;) {
      ScanBlock* next = b->next;
      std::free(b);
      b = next;
    }
    if (points != firstPoints) std::free(points);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  ScanLine* NewLine()
  {
    if (linesUsed == SCANLINE_BLOCK) {
      ScanBlock* block = static_cast<ScanBlock*>(std::calloc(1, sizeof(ScanBlock)));
      if (!block) return nullptr;
      lastBlock->next = block;
      lastBlock = block;
      linesUsed = 0;
    }
    return &lastBlock->lines[linesUsed++];
  }

  bool AddPoint(int32 x, int32 y)
  {
    if (pointCount == pointCapacity) {
      const int64 grown = int64(pointCapacity) + SPAN_BLOCK;
      if (grown > 0x7FFFFFFF / int64(sizeof(NgPoint))) return false;
      NgPoint* more = static_cast<NgPoint*>(points == firstPoints
                                              ? std::malloc(std::size_t(grown) * sizeof(NgPoint))
                                              : std::realloc(points, std::size_t(grown) * sizeof(NgPoint)));
      if (!more) return false;
      if (points == firstPoints) std::memcpy(more, firstPoints, sizeof(firstPoints));
      points = more;
      pointCapacity = int32(grown);
    }
    points[pointCount++] = NgPoint{x, y};
    return true;
  }

  // Places an edge on the scan line of its upper end, before the first edge there whose x is not
  // smaller than its own.
  bool Insert(Edge* edge, int32 y)
  {
    ScanLine** link = &lines;
    while (*link && (*link)->y < y) link = &(*link)->next;
    if (!*link || (*link)->y != y) {
      ScanLine* line = NewLine();
      if (!line) return false;
      *line = ScanLine{y, nullptr, *link};
      *link = line;
    }
    Edge** at = &(*link)->edges;
    while (*at && (*at)->x < edge->x) at = &(*at)->next;
    edge->next = *at;
    *at = edge;
    return true;
  }
};

bool BuildEdgeTable(Conversion& c, const NgPoint* points, const int32* counts, int32 polygonCount)
{
  int64 total = 0;
  for (int32 i = 0; i < polygonCount; ++i) total += std::max(counts[i], 0);
  if (total == 0) return true;
  c.edges = static_cast<Edge*>(std::calloc(std::size_t(total), sizeof(Edge)));
  if (!c.edges) return false;
  Edge* next = c.edges;
  const NgPoint* polygon = points;
  for (int32 i = 0; i < polygonCount; ++i) {
    const int32 n = std::max(counts[i], 0);
    for (int32 k = 0; n >= 2 && k < n; ++k) {
      const NgPoint& p = polygon[k];
      const NgPoint& q = polygon[k == 0 ? n - 1 : k - 1];
      if (q.y == p.y) continue;
      const NgPoint& upper = q.y < p.y ? q : p;
      const NgPoint& lower = q.y < p.y ? p : q;
      Edge* e = next++;
      e->orientation = q.y < p.y ? 1 : 0;
      e->lastRow = lower.y - 1;
      const int64 dy = int64(lower.y) - upper.y, dx = int64(lower.x) - upper.x;
      const int64 m = dx / dy;
      e->x = upper.x;
      e->m = int32(m);
      if (dx < 0) {
        e->m1 = int32(m - 1);
        e->incr1 = -2 * dx + 2 * dy * (m - 1);
        e->incr2 = -2 * dx + 2 * dy * m;
        e->d = 2 * dy * m - 2 * dx - 2 * dy;
      } else {
        e->m1 = int32(m + 1);
        e->incr1 = 2 * dx - 2 * dy * (m + 1);
        e->incr2 = 2 * dx - 2 * dy * m;
        e->d = 2 * dx - 2 * dy * m;
      }
      if (!c.Insert(e, upper.y)) return false;
      c.ymin = std::min(c.ymin, q.y);
      c.ymax = std::max(c.ymax, q.y);
    }
    polygon += n;
  }
  return true;
}

// The edges that alternate between entering and leaving the area of non-zero winding number.
void BuildWindingList(Edge* head)
{
  int32 count = 0;
  bool inside = true;
  Edge* last = nullptr;
  Edge* first = nullptr;
  for (Edge* e = head->next; e; e = e->next) {
    e->nextWinding = nullptr;
    count += e->orientation ? 1 : -1;
    if ((inside && count != 0) || (!inside && count == 0)) {
      if (last)
        last->nextWinding = e;
      else
        first = e;
      last = e;
      inside = !inside;
    }
  }
  head->nextWinding = first;
}

void Step(Edge* e)
{
  if (e->m1 > 0 ? e->d > 0 : e->d >= 0) {
    e->x += e->m1;
    e->d += e->incr1;
  } else {
    e->x += e->m;
    e->d += e->incr2;
  }
}

bool Scan(Conversion& c, bool winding)
{
  Edge head{};
  ScanLine* line = c.lines;
  for (int64 y = c.ymin; y < c.ymax; ++y) {
    // Rows without active edges add nothing: jump to the next scan line.
    if (!head.next) {
      if (!line) break;
      y = std::max<int64>(y, line->y);
      if (y >= c.ymax) break;
    }
    if (line && line->y == y) {
      Edge* insertAfter = &head;
      for (Edge* e = line->edges; e;) {
        Edge* following = e->next;
        Edge* at = insertAfter;
        while (at->next && at->next->x < e->x) at = at->next;
        e->next = at->next;
        e->prev = at;
        if (at->next) at->next->prev = e;
        at->next = e;
        insertAfter = e;
        e = following;
      }
      if (winding) BuildWindingList(&head);
      line = line->next;
    }
    bool left = false;
    Edge* nextWinding = head.nextWinding;
    for (Edge* e = head.next; e;) {
      Edge* following = e->next;
      if (!winding || e == nextWinding) {
        if (!c.AddPoint(e->x, int32(y))) return false;
        if (winding) nextWinding = e->nextWinding;
      }
      if (e->lastRow == y) {
        e->prev->next = e->next;
        if (e->next) e->next->prev = e->prev;
        left = true;
      } else {
        Step(e);
      }
      e = following;
    }
    bool moved = false;
    for (Edge* e = head.next ? head.next->next : nullptr; e;) {
      Edge* following = e->next;
      Edge* at = e->prev;
      while (at != &head && at->x > e->x) at = at->prev;
      if (at != e->prev) {
        e->prev->next = e->next;
        if (e->next) e->next->prev = e->prev;
        e->next = at->next;
        e->prev = at;
        at->next->prev = e;
        at->next = e;
        moved = true;
      }
      e = following;
    }
    if (winding && (moved || left)) BuildWindingList(&head);
  }
  return true;
}

bool SpansToRects(Conversion& c, NgRegion* region)
{
  const int32 wanted = std::max(c.pointCount / 2, 1);
  NgRect* rects = static_cast<NgRect*>(std::realloc(region->rects, std::size_t(wanted) * sizeof(NgRect)));
  if (!rects) return false;
  region->rects = rects;
  region->capacity = wanted;
  int32 count = 0;
  int32 left = 0x7FFFFFFF, right = int32(0x80000000);
  for (int32 p = 0; p + 1 < c.pointCount; p += 2) {
    const int32 x1 = c.points[p].x, x2 = c.points[p + 1].x, y = c.points[p].y;
    if (x1 == x2) continue;
    if (count > 0) {
      NgRect& last = rects[count - 1];
      // Rows of one span under a band of one rectangle with the same interval grow that rectangle, as
      // long as the next pair of the same block of points starts a later row.
      const bool nextInBlock = p + 2 < c.pointCount && (p + 2) / SPAN_BLOCK == p / SPAN_BLOCK;
      if (last.x1 == x1 && last.x2 == x2 && last.y2 == y && (count == 1 || rects[count - 2].y1 != last.y1) &&
          nextInBlock && c.points[p + 2].y > y) {
        last.y2 = y + 1;
        continue;
      }
    }
    rects[count++] = NgRect{x1, y, x2, y + 1};
    left = std::min(left, x1);
    right = std::max(right, x2);
  }
  region->count = count;
  region->kind = count > 0 ? NG_REGION_COMPLEX : NG_REGION_EMPTY;
  region->extents = count > 0 ? NgRect{left, rects[0].y1, right, rects[count - 1].y2} : NgRect{0, 0, 0, 0};
  return true;
}

// The rectangle shortcut: one polygon of four corners (or five, the last repeating the first) going
// round an axis-aligned rectangle.
bool IsRectangle(const NgPoint* p, int32 count)
{
  if (count != 4 && !(count == 5 && p[4].x == p[0].x && p[4].y == p[0].y)) return false;
  return (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x) ||
         (p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y);
}

} // namespace

NgRegion* NgRegionFromPolygons(const NgPoint* points, const int32* counts, int32 polygonCount, int32 fillRule)
{
  NgRegion* region = NgRegionCreate();
  if (!region) return nullptr;
  if (!points || !counts || polygonCount < 1) return region;
  if (polygonCount == 1 && IsRectangle(points, counts[0])) {
    NgRegionSetRect(region, std::min(points[0].x, points[2].x), std::min(points[0].y, points[2].y),
                    std::max(points[0].x, points[2].x), std::max(points[0].y, points[2].y));
    return region;
  }
  Conversion c;
  if (!BuildEdgeTable(c, points, counts, polygonCount) || !Scan(c, fillRule == NG_FILL_WINDING) ||
      !SpansToRects(c, region)) {
    NgRegionDelete(region);
    return nullptr;
  }
  return region;
}

NgRegion* NgRegionFromPolygon(const NgPoint* points, int32 count, int32 fillRule)
{
  return NgRegionFromPolygons(points, &count, 1, fillRule);
}
