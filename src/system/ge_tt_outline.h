// TtOutline: glyph outlines of a font in font units, y up, for the text spline. A font description
// names the font; each character's outline is handed out as arrays of points, segments and contours
// that the caller reads directly. The Type 1 reader derives from it and fills the same arrays. Also the
// four small file functions with which that reader reads its font files.
//
// A contour is closed: its last point joins its first. It starts at an on-curve point (halfway between
// the first and the last point when every point is off the curve), and each segment starts at the end
// point of the segment before it, or at the start point: a line runs through its points in order; a
// quadratic segment has its points as B-spline control points (the on-curve points halfway between
// two controls) up to its last point, which is on the curve; a cubic segment has two controls and its
// end point.
#pragma once

#include "foundation/ge_filename.h"
#include "foundation/ge_types.h"

class BaseContainer;
class BaseFile;
class GeFont;
struct GeGlyphContours;

struct OutlinePoint
{
  Real x = 0, y = 0, z = 0;
};

enum : int32
{
  OUTLINE_QUADRATIC = 1,
  OUTLINE_LINE = 2,
  OUTLINE_CUBIC = 3,
};

struct OutlineSegment
{
  int32 firstPoint = 0, lastPoint = 0, kind = 0;
};

struct OutlineContour
{
  int32 firstSegment = 0, lastSegment = 0;
};

class TtOutline
{
public:
  TtOutline();
  virtual ~TtOutline();
  TtOutline(const TtOutline&) = delete;
  TtOutline& operator=(const TtOutline&) = delete;

  // The font of a description (face name, height, weight, italic, character set); false keeps the
  // previous font. Without a face name the font is "Arial", which the system substitutes.
  virtual bool SetFont(const BaseContainer* description);
  // The character's outline into the arrays; false (the arrays keep the previous outline) without a
  // font, for a character the font has no glyph for, for a glyph without contours, or out of memory.
  virtual bool GetOutline(UWORD character);
  // The advance in font units; 0 without a font or glyph.
  virtual int32 GetCharWidth(UWORD character);
  virtual int32 GetSize() { return size; }
  virtual int32 GetAscent();

  // Takes an outline as the font file holds it into the arrays; the same conversion as GetOutline.
  bool SetOutline(const GeGlyphContours& glyph);

  GeFont* font = nullptr;
  Filename fileName; // the Type 1 reader's font file
  int32 size = 0;    // the design grid (EM square) in font units
  OutlinePoint* points = nullptr;
  OutlineSegment* segments = nullptr;
  OutlineContour* contours = nullptr;
  int32 contourCount = 0;
  int32 pointCapacity = 250, segmentCapacity = 250, contourCapacity = 100;
};

// A font file opened for reading, big-endian, without dialogs; null when it cannot be opened.
BaseFile* GeFontFileOpen(const Filename& name);
bool GeFontFileClose(BaseFile* file); // deletes the file; null is ignored; always true
int32 GeFontFileRead(BaseFile* file, void* buffer, int32 count);
int32 GeFontFileGetLength(BaseFile* file);
