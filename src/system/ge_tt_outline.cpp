// Glyph outlines from the font files' contours, and the font file functions of the Type 1 reader.
#include "system/ge_tt_outline.h"

#include "foundation/base_container.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_memory.h"
#include "system/ge_win_fonts.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The outline being converted, before it goes into the caller's arrays.
struct Conversion
{
  std::vector<OutlinePoint> points;
  std::vector<OutlineSegment> segments;
  std::vector<OutlineContour> contours;

  void Point(float x, float y) { points.push_back(OutlinePoint{x, y, 0}); }

  void Contour(const GeGlyphContours& glyph, int32 first, int32 last);
};

// One contour. Its points are taken from the start point on (the first on-curve point; halfway
// between the last and the first point when none is on the curve), and the walk ends on the start
// point again: a closing curve ends there, a closing line is left implicit.
void Conversion::Contour(const GeGlyphContours& glyph, int32 first, int32 last)
{
  const int32 n = last - first + 1;
  int32 on = -1;
  for (int32 i = first; i <= last && on < 0; ++i)
    if (glyph.kinds[i] == GE_GLYPH_ON) on = i;
  float startX = 0, startY = 0;
  int32 begin = first, count = n;
  if (on >= 0) {
    startX = glyph.x[on];
    startY = glyph.y[on];
    begin = on + 1;
    count = n - 1;
  } else {
    startX = (glyph.x[last] + glyph.x[first]) / 2;
    startY = (glyph.y[last] + glyph.y[first]) / 2;
  }
  // The k-th point after the start; k == count is the start point itself.
  const auto at = [&](int32 k) { return first + (begin - first + k) % n; };
  const auto kind = [&](int32 k) { return k == count ? uchar(GE_GLYPH_ON) : glyph.kinds[at(k)]; };
  const auto take = [&](int32 k) {
    if (k == count)
      Point(startX, startY);
    else
      Point(glyph.x[at(k)], glyph.y[at(k)]);
  };

  const int32 startIndex = int32(points.size());
  const int32 firstSegment = int32(segments.size());
  Point(startX, startY);
  int32 k = 0;
  while (k < count) {
    OutlineSegment segment;
    segment.firstPoint = int32(points.size()) - 1;
    if (kind(k) == GE_GLYPH_ON) {
      segment.kind = OUTLINE_LINE;
      for (; k < count && kind(k) == GE_GLYPH_ON; ++k) take(k);
    } else if (kind(k) == GE_GLYPH_OFF_CUBIC) {
      // Two controls and the end point; a lone control stands for both.
      segment.kind = OUTLINE_CUBIC;
      take(k);
      if (k + 1 < count && kind(k + 1) == GE_GLYPH_OFF_CUBIC) ++k;
      take(k);
      take(++k);
      ++k;
    } else {
      segment.kind = OUTLINE_QUADRATIC;
      for (; k < count && kind(k) == GE_GLYPH_OFF_QUADRATIC; ++k) take(k);
      take(k); // the on-curve end, or the start point
      ++k;
    }
    segment.lastPoint = int32(points.size()) - 1;
    segments.push_back(segment);
  }
  if (int32(segments.size()) == firstSegment) {
    points.resize(startIndex); // a lone point outlines nothing
    return;
  }
  contours.push_back(OutlineContour{firstSegment, int32(segments.size()) - 1});
}

// The array grows to the count when it is missing or too small; its contents are not kept.
template <class T>
bool Reserve(T*& array, int32& capacity, int32 count)
{
  if (array && count <= capacity) return true;
  GeFree(array);
  if (count > capacity) capacity = count;
  array = static_cast<T*>(GeAlloc(std::size_t(capacity) * sizeof(T)));
  return array != nullptr;
}

} // namespace

TtOutline::TtOutline() = default;

TtOutline::~TtOutline()
{
  GeFree(points);
  GeFree(segments);
  GeFree(contours);
  GeFreeFont(font);
}

bool TtOutline::SetFont(const BaseContainer* description)
{
  const BaseContainer empty;
  GeFont* made = GeCreateFontFromDescription(description ? *description : empty, false);
  if (!made) return false;
  GeFreeFont(font);
  font = made;
  size = GeFontGetUnitsPerEm(font);
  return true;
}

bool TtOutline::GetOutline(UWORD character)
{
  if (!font) return false;
  GeGlyphContours glyph;
  return GeFontGetGlyphContours(font, character, &glyph) && SetOutline(glyph);
}

bool TtOutline::SetOutline(const GeGlyphContours& glyph)
{
  const int32 pointCount = int32(glyph.x.size());
  if (glyph.y.size() != glyph.x.size() || glyph.kinds.size() != glyph.x.size()) return false;
  Conversion out;
  int32 first = 0;
  for (const int32 end : glyph.contourEnds) {
    if (end < first || end >= pointCount) return false; // a damaged glyph
    out.Contour(glyph, first, end);
    first = end + 1;
  }
  if (out.contours.empty()) return false;
  if (!Reserve(points, pointCapacity, int32(out.points.size())) ||
      !Reserve(segments, segmentCapacity, int32(out.segments.size())) ||
      !Reserve(contours, contourCapacity, int32(out.contours.size()))) {
    contourCount = 0;
    return false;
  }
  std::memcpy(points, out.points.data(), out.points.size() * sizeof(OutlinePoint));
  std::memcpy(segments, out.segments.data(), out.segments.size() * sizeof(OutlineSegment));
  std::memcpy(contours, out.contours.data(), out.contours.size() * sizeof(OutlineContour));
  contourCount = int32(out.contours.size());
  return true;
}

int32 TtOutline::GetCharWidth(UWORD character) { return GeFontGetAdvance(font, character); }

int32 TtOutline::GetAscent() { return GeFontGetAscender(font); }

BaseFile* GeFontFileOpen(const Filename& name)
{
  BaseFile* file = new (std::nothrow) BaseFile;
  if (!file) return nullptr;
  if (!file->Open(name, GE_READ, FILE_NODIALOG, GE_MOTOROLA, GeFourCC("RIRO"), GeFourCC("HLV1"))) {
    delete file;
    return nullptr;
  }
  return file;
}

bool GeFontFileClose(BaseFile* file)
{
  delete file;
  return true;
}

int32 GeFontFileRead(BaseFile* file, void* buffer, int32 count)
{
  return file ? file->TryReadBytes(buffer, count) : 0;
}

int32 GeFontFileGetLength(BaseFile* file) { return file ? file->GetLength() : 0; }
