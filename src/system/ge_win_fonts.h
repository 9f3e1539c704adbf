// Fonts of the system layer: a logical font becomes a fontconfig pattern (family, pixel size, weight,
// slant), the best match is opened with FreeType, and the face serves two users. Screen fonts draw and
// measure text anti-aliased into 32-bit framebuffers through a glyph cache; outline fonts hand out
// glyph outlines and metrics in font units. Characters are 16-bit characters looked up through the
// face's Unicode map; widths are the sum of the advances, without kerning.
//
// FreeType objects are not safe for use by two threads at once: every call into it is serialised,
// and a cached glyph is drawn without calling it.
#pragma once

#include "foundation/ge_types.h"

#include <vector>

class BaseContainer;
class String;
struct GeFontDescription;
struct GeWinFramebuffer;
struct GeWinRect;

class GeFont;

// Texts are drawn and measured up to this many characters.
constexpr int32 GE_TEXT_MAX_CHARS = 1023;
// The size of the design grid when a font does not give one.
constexpr int32 GE_DEFAULT_EM_SIZE = 2048;

// A font from a logical font. plain: a screen font at the description's height (negative: the
// character height in pixels; positive: the cell height; 0: the default size of 11 pixels); else an
// outline font, whose metrics and outlines are in font units. A face name that no installed font has
// gets fontconfig's substitute. Null when no font file can be opened.
GeFont* GeCreateOutlineFont(const GeFontDescription& description, bool plain);
// The same from a font description container (face name, height, weight, italic, character set): the
// logical font of the description, with the face name whole.
GeFont* GeCreateFontFromDescription(const BaseContainer& description, bool plain);
// A screen font from a fontconfig pattern ("sans-serif:bold") at a pixel size.
GeFont* GeCreateFontFromPattern(const char* pattern, int32 pixelSize);
void GeFreeFont(GeFont* font);
// Makes a font file known to the matching for the rest of the run (fonts that come with the program).
bool GeAddFontFile(const char* path);

// The family and style of the face that was matched ("Liberation Sans", "Regular").
const char* GeFontFamilyName(const GeFont* font);
const char* GeFontStyleName(const GeFont* font);

// Screen fonts, in pixels. The height is the ascent plus the descent.
int32 GeFontGetHeight(GeFont* font);
int32 GeFontGetAscent(GeFont* font);
int32 GeFontGetTextWidth(GeFont* font, const String& text);
// Draws the text with its cell's top left corner at (x, y), blending the colour (0x00RRGGBB) over
// the pixels by the glyphs' coverage; only pixels inside clip (right and bottom exclusive, already
// within the target) change.
void GeFontDrawText(GeFont* font, GeWinFramebuffer* target, int32 x, int32 y, const String& text,
                    uint32 colour, const GeWinRect& clip);

// A glyph's outline as the font file holds it: points in font units, y up; per point its kind; the
// index of each contour's last point.
enum : uchar
{
  GE_GLYPH_OFF_QUADRATIC = 0,
  GE_GLYPH_ON = 1,
  GE_GLYPH_OFF_CUBIC = 2,
};

struct GeGlyphContours
{
  std::vector<float> x, y;
  std::vector<uchar> kinds;
  std::vector<int32> contourEnds;
};

// Outline fonts, in font units: the design grid (GE_DEFAULT_EM_SIZE when the font gives none), the
// ascender, a character's advance (0 without a glyph) and outline (false when the character has no
// glyph or the glyph no contour).
int32 GeFontGetUnitsPerEm(GeFont* font);
int32 GeFontGetAscender(GeFont* font);
int32 GeFontGetAdvance(GeFont* font, uint16 character);
bool GeFontGetGlyphContours(GeFont* font, uint16 character, GeGlyphContours* out);
