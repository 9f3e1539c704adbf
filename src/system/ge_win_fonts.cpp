// Fonts over fontconfig and FreeType: matching, the glyph cache of screen fonts and anti-aliased text.
#include "system/ge_win_fonts.h"

#include "foundation/base_container.h"
#include "foundation/ge_string.h"
#include "system/ge_choosers.h"
#include "system/ge_message_box.h"
#include "system/ge_win_framebuffer.h"
#include "system/ge_win_window.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace {

constexpr int32 DEFAULT_PIXEL_SIZE = 11;
constexpr int32 WEIGHT_NORMAL = 400;
// Symbol fonts map their characters into the private area at 0xF000 instead of a Unicode map.
constexpr uint32 SYMBOL_BASE = 0xF000;

std::mutex g_freetype;
FT_Library g_library = nullptr;
bool g_fontconfigReady = false;

// Caller holds g_freetype.
bool LibraryReady()
{
  // Runs on each call until both succeed; a failed FreeType start leaves the library null and a
  // failed FcInit leaves the flag false, so the next caller tries again.
  if (!g_library && FT_Init_FreeType(&g_library) != 0) g_library = nullptr;
  if (!g_fontconfigReady) g_fontconfigReady = FcInit() == FcTrue;
  return g_library && g_fontconfigReady;
}

// One entry of a font's glyph cache; a glyph with no usable bitmap keeps its advance but has zero
// width and height.
struct CachedGlyph
{
  bool loaded = false;
  int32 advance = 0; // pixels
  int32 left = 0, top = 0;
  int32 width = 0, height = 0;
  // An offset rather than a pointer, so it stays valid when GeFont::coverage grows and
  // reallocates.
  std::size_t offset = 0; // into the coverage store, width x height bytes
};

} // namespace

class GeFont
{
public:
  ~GeFont()
  {
    std::lock_guard lock(g_freetype);
    if (face) FT_Done_Face(face);
  }

  // Symbol fonts are looked up shifted into their private area, so 'A' (0x41) asks for 0xF041;
  // FreeType answers index 0 for a character the face lacks.
  uint32 CodeOf(uint16 character) const
  {
    const uint32 code = symbolMap ? SYMBOL_BASE + character : character;
    return FT_Get_Char_Index(face, code);
  }

  // Characters below 256 live in the fixed array; others get a map entry made on first request,
  // which then loads once.
  const CachedGlyph& Glyph(uint16 character)
  {
    CachedGlyph& glyph = character < 256 ? latin[character] : others[character];
    if (!glyph.loaded) Load(character, glyph);
    return glyph;
  }

  FT_Face face = nullptr;
  bool screen = false;
  bool symbolMap = false;
  int32 ascent = 0, descent = 0;
  std::string family, style;

private:
  void Load(uint16 character, CachedGlyph& glyph)
  {
    // Marked before loading so that a glyph whose load fails stays cached as an empty glyph and is
    // not retried on every draw.
    glyph.loaded = true;
    std::lock_guard lock(g_freetype);
    if (FT_Load_Glyph(face, CodeOf(character), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Advances are 26.6 fixed point; adding 32 rounds to the nearest pixel, so 416 (6.5 px) gives
    // 7 and 440 (6.875 px) gives 7.
    glyph.advance = int32((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY, mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    // Pixel modes other than grey and one-bit, such as LCD, keep their advance and bearings but
    // get no coverage.
    if (!grey && !mono) return;
    glyph.width = int32(bitmap.width);
    glyph.height = int32(bitmap.rows);
    glyph.offset = coverage.size();
    coverage.resize(coverage.size() + std::size_t(glyph.width) * glyph.height);
    for (int32 y = 0; y < glyph.height; ++y) {
      // The pitch is kept signed through ptrdiff_t because FreeType may store rows bottom-up with
      // a negative pitch.
      const uchar* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
      uchar* out = coverage.data() + glyph.offset + std::size_t(y) * glyph.width;
      // One-bit rows pack eight pixels per byte, most significant bit first, so x = 10 reads byte
      // 1, bit 5; a set bit becomes full coverage 255.
      for (int32 x = 0; x < glyph.width; ++x)
        out[x] = grey ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
    }
  }

  CachedGlyph latin[256];
  std::unordered_map<uint16, CachedGlyph> others;

public:
  // Public because GeFontDrawText reads glyph coverage straight from it through each glyph's
  // offset.
  std::vector<uchar> coverage;
};

namespace {

// Opens the best match of a pattern; takes the pattern. Caller holds g_freetype.
FT_Face OpenMatch(FcPattern* pattern)
{
  // Configuration and default substitutions must come before FcFontMatch so aliases such as
  // generic families and default values take part in the match.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  // The pattern is destroyed here whether or not a match was found, which is why callers hand it
  // over.
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  FT_Face face = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // A match without an index keeps 0, the first face in the file.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (FT_New_Face(g_library, reinterpret_cast<const char*>(file), index, &face) != 0) face = nullptr;
  }
  FcPatternDestroy(match);
  return face;
}

// Caller holds g_freetype.
GeFont* MakeFont(FT_Face face, int32 height)
{
  // Takes ownership of the face: it is released here if the GeFont cannot be allocated, otherwise
  // by ~GeFont.
  if (!face) return nullptr;
  GeFont* font = new (std::nothrow) GeFont;
  if (!font) {
    FT_Done_Face(face);
    return nullptr;
  }
  font->face = face;
  if (face->family_name) font->family = face->family_name;
  if (face->style_name) font->style = face->style_name;
  // Unicode is preferred; the symbol map is tried only when the face has no Unicode map.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
    font->symbolMap = FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
  if (height == 0) return font; // an outline font: no size, everything in font units
  font->screen = true;
  // A negative height is taken directly as the pixel size.
  int32 pixels = height < 0 ? -height : height;
  // A positive height is the cell's, ascent plus descent, as a logical font gives it.
  const int32 cell = face->ascender - face->descender;
  if (height > 0 && FT_IS_SCALABLE(face) && cell > 0)
    pixels = int32(std::lround(double(height) * face->units_per_EM / cell));
  pixels = std::clamp(pixels, 1, 4096);
  // Bitmap-only faces that reject the requested size fall back to their first fixed strike.
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0 && face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
  // Size metrics are 26.6 fixed point rounded up, so an ascender of 650 (10.16 px) becomes 11 and
  // text never overflows the cell.
  font->ascent = int32((face->size->metrics.ascender + 63) >> 6);
  font->descent = int32((-face->size->metrics.descender + 63) >> 6);
  return font;
}

} // namespace

GeFont* GeCreateOutlineFont(const GeFontDescription& description, bool plain)
{
  std::lock_guard lock(g_freetype);
  if (!LibraryReady()) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  const std::string family = description.faceName.GetUtf8();
  if (!family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // A weight of zero or below means normal (400); larger weights are capped at 1000 before
  // conversion to fontconfig's scale.
  const int32 weight = description.weight > 0 ? std::min(description.weight, 1000) : WEIGHT_NORMAL;
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, description.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  int32 height = 0;
  if (plain) {
    // Plain fonts with no height get an 11-pixel size; the sign of the height decides how MakeFont
    // reads it.
    height = description.height != 0 ? description.height : -DEFAULT_PIXEL_SIZE;
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, std::abs(double(height)));
  } else {
    // Non-plain requests want a scalable face and pass height 0, so MakeFont returns an outline
    // font measured in font units.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  }
  return MakeFont(OpenMatch(pattern), height);
}

GeFont* GeCreateFontFromDescription(const BaseContainer& description, bool plain)
{
  GeFontDescription font = GeFontFromDescription(description);
  // The logical font's face field holds 31 bytes; fontconfig takes the name whole.
  const String face = description.GetString(GE_FONT_FACENAME);
  if (face.Content()) font.faceName = face;
  return GeCreateOutlineFont(font, plain);
}

GeFont* GeCreateFontFromPattern(const char* text, int32 pixelSize)
{
  std::lock_guard lock(g_freetype);
  if (!text || !LibraryReady()) return nullptr;
  // The text is a fontconfig font name; the pixel size is at least 1 and is passed negated so
  // MakeFont uses it unchanged.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(text));
  if (!pattern) return nullptr;
  pixelSize = std::max(pixelSize, 1);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
  return MakeFont(OpenMatch(pattern), -pixelSize);
}

void GeFreeFont(GeFont* font) { delete font; }

bool GeAddFontFile(const char* path)
{
  std::lock_guard lock(g_freetype);
  return path && LibraryReady() && FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path));
}

// A null font reads as an empty name rather than a null pointer.
const char* GeFontFamilyName(const GeFont* font) { return font ? font->family.c_str() : ""; }
const char* GeFontStyleName(const GeFont* font) { return font ? font->style.c_str() : ""; }

// Outline fonts have no pixel metrics and report 0, like a null font.
int32 GeFontGetHeight(GeFont* font) { return font && font->screen ? font->ascent + font->descent : 0; }
int32 GeFontGetAscent(GeFont* font) { return font && font->screen ? font->ascent : 0; }

int32 GeFontGetTextWidth(GeFont* font, const String& text)
{
  if (!font || !font->screen) return 0;
  // The width is the plain sum of rounded advances of at most GE_TEXT_MAX_CHARS characters, with
  // no kerning, matching what GeFontDrawText advances by.
  const int32 count = std::min(text.GetLength(), GE_TEXT_MAX_CHARS);
  const uint16* characters = text.GetCharacters();
  int32 width = 0;
  for (int32 i = 0; i < count; ++i) width += font->Glyph(characters[i]).advance;
  return width;
}

void GeFontDrawText(GeFont* font, GeWinFramebuffer* target, int32 x, int32 y, const String& text,
                    uint32 colour, const GeWinRect& clip)
{
  if (!font || !font->screen || !target || !target->pixels) return;
  const int32 count = std::min(text.GetLength(), GE_TEXT_MAX_CHARS);
  const uint16* characters = text.GetCharacters();
  // y is the top of the text cell; glyphs are placed relative to the baseline one ascent below it.
  const int32 baseline = y + font->ascent;
  const int32 red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
  int32 pen = x;
  // Drawing stops once the pen passes the clip's right edge; glyphs left of the clip still move
  // the pen.
  for (int32 i = 0; i < count && pen < clip.right; ++i) {
    const CachedGlyph& glyph = font->Glyph(characters[i]);
    const int32 gx = pen + glyph.left, gy = baseline - glyph.top;
    pen += glyph.advance;
    const int32 x0 = std::max(gx, clip.left), x1 = std::min(gx + glyph.width, clip.right);
    const int32 y0 = std::max(gy, clip.top), y1 = std::min(gy + glyph.height, clip.bottom);
    for (int32 py = y0; py < y1; ++py) {
      // The pointer is shifted back by gx so it can be indexed by the framebuffer x; px starts at
      // x0, which is never left of gx.
      const uchar* cover = font->coverage.data() + glyph.offset + std::size_t(py - gy) * glyph.width - gx;
      uint32* out = target->pixels + std::size_t(py) * target->pitch;
      for (int32 px = x0; px < x1; ++px) {
        const int32 a = cover[px];
        // Empty coverage leaves the pixel alone and full coverage writes the colour outright,
        // skipping the blend and clearing the top byte.
        if (a == 0) continue;
        if (a == 255) {
          out[px] = colour & 0xFFFFFF;
          continue;
        }
        const uint32 d = out[px];
        const int32 dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        // Each channel moves towards the text colour by the coverage, rounded: a destination 0,
        // colour 255 and coverage 128 give (255 * 128 + 127) / 255 = 128.
        const int32 r = dr + ((red - dr) * a + 127) / 255, g = dg + ((green - dg) * a + 127) / 255,
                    b = db + ((blue - db) * a + 127) / 255;
        out[px] = uint32(r) << 16 | uint32(g) << 8 | uint32(b);
      }
    }
  }
}

int32 GeFontGetUnitsPerEm(GeFont* font)
{
  // Faces that report no em size, such as bitmap-only ones, answer the layer's default em size.
  if (!font || font->face->units_per_EM == 0) return GE_DEFAULT_EM_SIZE;
  return font->face->units_per_EM;
}

int32 GeFontGetAscender(GeFont* font) { return font ? font->face->ascender : 0; }

int32 GeFontGetAdvance(GeFont* font, uint16 character)
{
  if (!font) return 0;
  std::lock_guard lock(g_freetype);
  const uint32 index = font->CodeOf(character);
  FT_Fixed advance = 0;
  // FT_LOAD_NO_SCALE gives the advance in font units; a character the face lacks answers 0.
  if (index == 0 || FT_Get_Advance(font->face, index, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
  return int32(advance);
}

bool GeFontGetGlyphContours(GeFont* font, uint16 character, GeGlyphContours* out)
{
  if (!font || !out) return false;
  std::lock_guard lock(g_freetype);
  const uint32 index = font->CodeOf(character);
  if (index == 0) return false;
  // Outlines are loaded unscaled and unhinted so the points are exact font units, and embedded
  // bitmaps are refused.
  if (FT_Load_Glyph(font->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return false;
  const FT_GlyphSlot slot = font->face->glyph;
  // Bitmap glyphs and glyphs without contours, such as a space, have no outline to return.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours <= 0) return false;
  const FT_Outline& outline = slot->outline;
  out->x.resize(outline.n_points);
  out->y.resize(outline.n_points);
  out->kinds.resize(outline.n_points);
  for (int32 i = 0; i < outline.n_points; ++i) {
    out->x[i] = float(outline.points[i].x);
    out->y[i] = float(outline.points[i].y);
    const int tag = FT_CURVE_TAG(outline.tags[i]);
    // FreeType's conic off-points are the quadratic control points; every other off-point tag is
    // cubic.
    out->kinds[i] = tag == FT_CURVE_TAG_ON      ? GE_GLYPH_ON
                    : tag == FT_CURVE_TAG_CUBIC ? GE_GLYPH_OFF_CUBIC
                                                : GE_GLYPH_OFF_QUADRATIC;
  }
  // Each contour end is the index of that contour's last point in x, y and kinds.
  out->contourEnds.assign(outline.contours, outline.contours + outline.n_contours);
  return true;
}
