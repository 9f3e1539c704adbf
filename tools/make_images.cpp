// Draws the program's own images (icons, built-in pictures, the default scheme's gadget images) and saves
// them through the program's own savers, each in the format its name's suffix says. Run it from the
// build folder with the source tree's root as argument:
//   build/halvane_make_images .
// The pictures are plain shapes and letters drawn here; nothing comes from elsewhere.
#include <cstdio>
#include <cstring>
#include <string>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/ge_filename.h"

namespace {

// Colour components are passed unchanged to the bitmap's Clear and DrawPixel. Being int32, they
// let Picture and the material ball compute blends without narrowing.
struct Rgb
{
  int32 r, g, b;
};

constexpr Rgb INK = {40, 44, 52};
constexpr Rgb PAPER = {236, 236, 232};
constexpr Rgb BLUE = {58, 110, 196};
constexpr Rgb GREEN = {60, 160, 70};
constexpr Rgb RED = {200, 56, 48};
constexpr Rgb YELLOW = {232, 196, 64};
constexpr Rgb GREY = {150, 150, 150};
constexpr Rgb SHEET = {232, 232, 232}; // equal components: the rows pack well

// A picture with an optional alpha channel; drawing clips at the edges.
class Canvas
{
public:
  // The bitmap is cleared to the background before any alpha channel is added. alpha_ stays 0 when
  // no channel is requested, and Dot and Save test that value. Pixels never drawn keep whatever
  // alpha AddChannel gives them.
  Canvas(int32 w, int32 h, bool alpha, Rgb background) : w_(w), h_(h)
  {
    bmp_.Init(w, h, 24);
    bmp_.Clear(background.r, background.g, background.b);
    if (alpha) alpha_ = bmp_.AddChannel(1);
  }

  void Dot(int32 x, int32 y, Rgb c)
  {
    // Every drawing call ends here, so shapes may run past the edges. For example, the IDM_SAVEAS
    // slash reaches column x + 15, and Line or Circle points outside the picture are simply
    // dropped.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    bmp_.DrawPixel(x, y, c.r, c.g, c.b);
    // Each drawn pixel becomes fully opaque.
    if (alpha_ > 0) bmp_.SetChannelPixel(alpha_, x, y, 255);
  }
  // A zero or negative width or height draws nothing because the loops never run.
  void Fill(int32 x, int32 y, int32 w, int32 h, Rgb c)
  {
    for (int32 j = y; j < y + h; ++j)
      for (int32 i = x; i < x + w; ++i) Dot(i, j, c);
  }
  // The right and bottom edges sit at x + w - 1 and y + h - 1, so a frame covers exactly the
  // rectangle Fill paints with the same arguments. For example, Frame(0, 0, 9, 9) uses columns 0
  // to 8.
  void Frame(int32 x, int32 y, int32 w, int32 h, Rgb c)
  {
    Line(x, y, x + w - 1, y, c);
    Line(x, y + h - 1, x + w - 1, y + h - 1, c);
    Line(x, y, x, y + h - 1, c);
    Line(x + w - 1, y, x + w - 1, y + h - 1, c);
  }
  // Integer line stepping with both end points included. Example from (0,0) to (3,1): dx = 3, dy =
  // 1, err = 2. It plots (0,0), then steps x to (1,0), then steps both to (2,1), then steps x to
  // (3,1) and stops. The loop ends only when it lands exactly on (x2, y2).
  void Line(int32 x1, int32 y1, int32 x2, int32 y2, Rgb c)
  {
    const int32 dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y2 - y1 : y1 - y2;
    const int32 sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int32 err = dx - dy;
    for (;;) {
      Dot(x1, y1, c);
      if (x1 == x2 && y1 == y2) return;
      const int32 e2 = 2 * err;
      if (e2 > -dy) {
        err -= dy;
        x1 += sx;
      }
      if (e2 < dx) {
        err += dx;
        y1 += sy;
      }
    }
  }
  // A disc (filled) or ring of radius r around (cx, cy).
  void Circle(int32 cx, int32 cy, int32 r, Rgb c, bool filled)
  {
    for (int32 y = -r; y <= r; ++y)
      for (int32 x = -r; x <= r; ++x) {
        const int32 d = x * x + y * y;
        // The r*r + r bound rounds the edge outward. For r = 2, a disc keeps d <= 6, so the 5 x 5
        // square loses its four corners (d = 8). A ring keeps 2 <= d <= 6. With r = 0, either form
        // gives one pixel.
        if (filled ? d <= r * r + r : (d <= r * r + r && d >= r * r - r)) Dot(cx + x, cy + y, c);
      }
  }
  // Text in a 3 x 5 pixel font: capital letters, digits, '+' and '-'.
  void Text(int32 x, int32 y, const char* text, Rgb c)
  {
    // Each character advances 4 pixels: 3 columns and a 1-pixel gap. Characters without a glyph
    // draw nothing but still take their 4 pixels.
    for (; *text; ++text, x += 4) {
      const uint16 glyph = Glyph(*text);
      for (int32 row = 0; row < 5; ++row)
        for (int32 col = 0; col < 3; ++col)
          if (glyph >> (14 - row * 3 - col) & 1) Dot(x + col, y + row, c);
    }
  }

  bool Save(const std::string& path)
  {
    // The suffix is whatever follows the last '.' in the whole path. A dotless path gives an empty
    // suffix.
    const size_t dot = path.rfind('.');
    const std::string suffix = dot == std::string::npos ? "" : path.substr(dot + 1);
    // "jpg" and "bmp" pick those savers, and any other suffix (including none) saves as TIFF.
    const int32 format = suffix == "jpg" ? FILTER_JPG : suffix == "bmp" ? FILTER_BMP : FILTER_TIF;
    // The alpha flag is passed only when the constructor added a channel.
    const int32 result = bmp_.Save(Filename(path.c_str()), format, nullptr, alpha_ > 0 ? SAVEBIT_ALPHA : 0);
    if (result != IMAGE_RESULT_OK) std::fprintf(stderr, "make_images: %s: error %d\n", path.c_str(), result);
    return result == IMAGE_RESULT_OK;
  }

private:
  // A linear search of the table. A character not in it returns 0, which Text draws as a blank
  // cell.
  static uint16 Glyph(char ch)
  {
    // Five rows of three bits, top row in the high bits.
    static const struct
    {
      char ch;
      uint16 bits;
    } font[] = {
      {'A', 0x2BED}, {'B', 0x6BAE}, {'C', 0x3923}, {'D', 0x6B6E}, {'E', 0x79A7}, {'F', 0x79A4}, {'G', 0x396B},
      {'H', 0x5BED}, {'I', 0x7497}, {'J', 0x126A}, {'K', 0x5BAD}, {'L', 0x4927}, {'M', 0x5FED}, {'N', 0x6B6D},
      {'O', 0x2B6A}, {'P', 0x6BA4}, {'Q', 0x2B73}, {'R', 0x6BAD}, {'S', 0x388E}, {'T', 0x7492}, {'U', 0x5B6F},
      {'V', 0x5B6A}, {'W', 0x5BFD}, {'X', 0x5AAD}, {'Y', 0x5A92}, {'Z', 0x72A7}, {'0', 0x7B6F}, {'1', 0x2C97},
      {'2', 0x62A7}, {'3', 0x628E}, {'4', 0x5BC9}, {'5', 0x798E}, {'6', 0x39EF}, {'7', 0x7292}, {'8', 0x7BEF},
      {'9', 0x7BCE}, {'+', 0x05D0}, {'-', 0x01C0},
    };
    for (const auto& g : font)
      if (g.ch == ch) return g.bits;
    return 0;
  }

  BaseBitmap bmp_;
  int32 w_, h_;
  // The channel handle from AddChannel. 0 means the picture has no alpha.
  int32 alpha_ = 0;
};

// One command icon of 16 x 16 at (x, y), drawn by its name.
void CommandIcon(Canvas& c, int32 x, int32 y, const char* name)
{
  const std::string n = name;
  // The lambdas capture x, y and c by reference. page takes absolute coordinates, while disk,
  // arrow and checker place themselves from the icon's x and y.
  auto page = [&](int32 px, int32 py) {
    c.Fill(px, py, 9, 12, PAPER);
    c.Frame(px, py, 9, 12, INK);
  };
  auto disk = [&](Rgb colour) {
    c.Fill(x + 2, y + 2, 12, 12, colour);
    c.Fill(x + 5, y + 2, 6, 4, PAPER);
    c.Fill(x + 4, y + 9, 8, 5, INK);
  };
  auto arrow = [&](bool left) {
    // The tip is the end the arrow points to. dir sends both head strokes 4 pixels back toward the
    // shaft, so left = true gives a left-pointing arrow.
    const int32 tip = left ? x + 3 : x + 12;
    const int32 dir = left ? 1 : -1;
    c.Line(x + 3, y + 8, x + 12, y + 8, BLUE);
    c.Line(x + 3, y + 9, x + 12, y + 9, BLUE);
    c.Line(tip, y + 8, tip + 4 * dir, y + 4, BLUE);
    c.Line(tip, y + 9, tip + 4 * dir, y + 13, BLUE);
  };
  auto checker = [&]() {
    // A 4 x 4 grid of 3 x 3 squares covering x + 1 to x + 12, with colours alternating on the
    // parity of i + j.
    for (int32 j = 0; j < 4; ++j)
      for (int32 i = 0; i < 4; ++i) c.Fill(x + 1 + 3 * i, y + 1 + 3 * j, 3, 3, (i + j) & 1 ? YELLOW : RED);
  };
  if (n == "IDM_NEW") {
    page(x + 3, y + 2);
  } else if (n == "IDM_OPEN") {
    c.Fill(x + 1, y + 5, 14, 9, YELLOW);
    c.Frame(x + 1, y + 5, 14, 9, INK);
    c.Fill(x + 1, y + 3, 6, 2, YELLOW);
  } else if (n == "IDM_CLOSE") {
    page(x + 3, y + 2);
    c.Line(x + 5, y + 5, x + 10, y + 10, RED);
    c.Line(x + 10, y + 5, x + 5, y + 10, RED);
  } else if (n == "IDM_SAVE") {
    disk(BLUE);
  } else if (n == "IDM_SAVEAS") {
    disk(BLUE);
    c.Line(x + 15, y + 0, x + 9, y + 6, RED);
  } else if (n == "IDM_QUIT") {
    c.Frame(x + 2, y + 1, 8, 14, INK);
    c.Line(x + 7, y + 8, x + 14, y + 8, RED);
    c.Line(x + 14, y + 8, x + 11, y + 5, RED);
    c.Line(x + 14, y + 8, x + 11, y + 11, RED);
  } else if (n == "IDM_UNDO" || n == "IDM_REDO") {
    // IDM_UNDO points left and IDM_REDO points right.
    arrow(n == "IDM_UNDO");
  } else if (n == "IDM_CUT") {
    c.Circle(x + 4, y + 12, 2, INK, false);
    c.Circle(x + 11, y + 12, 2, INK, false);
    c.Line(x + 5, y + 10, x + 11, y + 1, INK);
    c.Line(x + 10, y + 10, x + 4, y + 1, INK);
  } else if (n == "IDM_COPY") {
    page(x + 1, y + 1);
    page(x + 6, y + 4);
  } else if (n == "IDM_PASTE") {
    c.Fill(x + 2, y + 2, 12, 13, YELLOW);
    c.Frame(x + 2, y + 2, 12, 13, INK);
    c.Fill(x + 5, y + 1, 6, 3, GREY);
    page(x + 6, y + 6);
  } else if (n == "IDM_DELETE") {
    c.Line(x + 2, y + 2, x + 13, y + 13, RED);
    c.Line(x + 3, y + 2, x + 14, y + 13, RED);
    c.Line(x + 13, y + 2, x + 2, y + 13, RED);
    c.Line(x + 14, y + 2, x + 3, y + 13, RED);
  } else if (n == "IDM_SELECTALL") {
    // Odd offsets 1 to 13 give a dotted border one pixel inside the cell on all four sides.
    for (int32 i = 1; i < 15; i += 2) {
      c.Dot(x + i, y + 1, INK);
      c.Dot(x + i, y + 14, INK);
      c.Dot(x + 1, y + i, INK);
      c.Dot(x + 14, y + i, INK);
    }
    c.Fill(x + 4, y + 4, 8, 8, BLUE);
  } else if (n == "IDM_VIEW_FRAMESCENE") {
    c.Circle(x + 8, y + 8, 3, BLUE, true);
    for (int32 s : {0, 1}) {
      // s = 0 draws the left corner brackets from column x + 1 rightward, and s = 1 mirrors them
      // from column x + 14 leftward.
      const int32 sx = s ? x + 14 : x + 1, dx = s ? -1 : 1;
      c.Line(sx, y + 1, sx + 4 * dx, y + 1, INK);
      c.Line(sx, y + 1, sx, y + 5, INK);
      c.Line(sx, y + 14, sx + 4 * dx, y + 14, INK);
      c.Line(sx, y + 14, sx, y + 10, INK);
    }
  } else if (n == "IDM_VIEW_REDRAW") {
    c.Circle(x + 8, y + 8, 5, GREEN, false);
    c.Fill(x + 11, y + 2, 4, 4, GREEN);
  } else if (n == "IDM_PAINT_NEWTEXTURE") {
    checker();
    c.Text(x + 11, y + 10, "+", INK);
  } else if (n == "IDM_PAINT_SAVETEXTURE") {
    checker();
    c.Fill(x + 8, y + 8, 7, 7, BLUE);
    c.Fill(x + 10, y + 8, 3, 2, PAPER);
  } else {
    // A name without its own branch still gets a grey framed tile, so it keeps its place in the
    // sheet.
    c.Frame(x + 1, y + 1, 14, 14, GREY);
  }
}

// The command icons, in the order and layout of the icon pool (16 x 16, eight to a row).
bool CommandIcons(const std::string& root)
{
  const char* names[] = {"IDM_NEW",
                         "IDM_OPEN",
                         "IDM_CLOSE",
                         "IDM_SAVE",
                         "IDM_SAVEAS",
                         "IDM_QUIT",
                         "IDM_UNDO",
                         "IDM_REDO",
                         "IDM_CUT",
                         "IDM_COPY",
                         "IDM_PASTE",
                         "IDM_DELETE",
                         "IDM_SELECTALL",
                         "IDM_VIEW_FRAMESCENE",
                         "IDM_VIEW_REDRAW",
                         "IDM_PAINT_NEWTEXTURE",
                         "IDM_PAINT_SAVETEXTURE"};
  constexpr int32 count = int32(sizeof names / sizeof names[0]);
  // With 17 names, the height is (17 + 7) / 8 * 16 = 48, giving a 128 x 48 sheet. Icon i sits at
  // column i % 8 and row i / 8; for example, the 17th name lands at (0, 32). Reordering names
  // moves icons.
  Canvas c(8 * 16, (count + 7) / 8 * 16, true, PAPER);
  for (int32 i = 0; i < count; ++i) CommandIcon(c, 16 * (i % 8), 16 * (i / 8), names[i]);
  return c.Save(root + "/resource/icons/hlv_command_icons.tif");
}

// The element icon sheet: 24 x 24 cells; cells that elements name get their mark, every other cell a
// framed tile with its grid place.
bool ElementIcons(const std::string& path)
{
  constexpr int32 COLS = 20, ROWS = 12, CELL = 24;
  // 20 cells of 24 give 480 pixels wide, and 12 rows give 288 high.
  Canvas c(COLS * CELL, ROWS * CELL, false, SHEET);
  struct Mark
  {
    int32 x, y;
    const char* label;
    Rgb colour;
  };
  // Each mark's x and y are the pixel origin of its cell, not grid indices. Repeated labels are
  // each drawn at their own place.
  const Mark marks[] = {
    {48, 0, "SPL", BLUE},    {96, 0, "KEY", YELLOW},   {120, 0, "SEQ", GREEN},    {144, 0, "TRK", BLUE},
    {120, 96, "VTX", GREEN}, {144, 96, "WGT", GREEN},  {168, 96, "OBJ", GREY},    {192, 96, "STP", RED},
    {216, 96, "RST", GREY},  {0, 168, "ANC", BLUE},    {24, 168, "PRT", RED},     {72, 168, "PHG", BLUE},
    {96, 168, "MBL", GREY},  {120, 168, "WWW", GREEN}, {144, 168, "CMP", YELLOW}, {168, 168, "DSP", BLUE},
    {192, 168, "TAG", GREY}, {216, 168, "IK", RED},    {264, 168, "PSL", YELLOW}, {312, 168, "TAG", GREEN},
    {256, 192, "TAG", BLUE},
  };
  for (int32 row = 0; row < ROWS; ++row)
    for (int32 col = 0; col < COLS; ++col) {
      const int32 x = col * CELL, y = row * CELL;
      // Every cell gets its inset grey frame first, and the marks and the first cell are painted
      // over it afterwards.
      c.Frame(x + 2, y + 2, CELL - 4, CELL - 4, GREY);
    }
  // The frame behind a texture tag's preview.
  c.Fill(0, 0, CELL, CELL, GREY);
  c.Frame(0, 0, CELL, CELL, INK);
  // Drawn after the grid loop, this overwrites cell (0,0) and leaves a 1-pixel ink border round a
  // paper inside.
  c.Fill(1, 1, 22, 22, PAPER);
  for (const Mark& m : marks) {
    c.Fill(m.x + 2, m.y + 2, CELL - 4, CELL - 4, m.colour);
    c.Frame(m.x + 2, m.y + 2, CELL - 4, CELL - 4, INK);
    c.Fill(m.x + 4, m.y + 9, 16, 7, PAPER);
    // Text is 4 * len - 1 pixels wide, so starting at 12 - 2 * len roughly centres it. A
    // three-letter label spans offsets 6 to 16, and "IK" spans 8 to 14. Rows 10 to 14 fall inside
    // the paper band at rows 9 to 15.
    c.Text(m.x + 12 - 2 * int32(std::strlen(m.label)), m.y + 10, m.label, INK);
  }
  return c.Save(path);
}

// The object manager's state strip: editor and render dots (5 x 5 at x 119, one per mode) and enable
// marks (12 x 12 at y 45, one per mode).
bool ObjectManagerStrip(const std::string& root)
{
  Canvas c(136, 60, true, PAPER);
  const Rgb modes[3] = {GREY, GREEN, RED};
  for (int32 mode = 0; mode < 3; ++mode) {
    // Discs of radius 2 at x 121 span columns 119 to 123. Their centres at y 2, 7 and 12 put the
    // three modes in rows 0 to 4, 5 to 9 and 10 to 14.
    c.Circle(121, 5 * mode + 2, 2, modes[mode], true);
    // Mark frames start at x 91, 106 and 121. Mode 0 stays an empty frame, mode 1 gets a tick and
    // mode 2 a cross.
    const int32 x = 91 + 15 * mode;
    c.Frame(x, 45, 12, 12, INK);
    if (mode == 1) {
      c.Line(x + 2, 51, x + 5, 54, GREEN);
      c.Line(x + 5, 54, x + 10, 47, GREEN);
    } else if (mode == 2) {
      c.Line(x + 2, 47, x + 9, 54, RED);
      c.Line(x + 9, 47, x + 2, 54, RED);
    }
  }
  return c.Save(root + "/resource/icons/objectmanager.tif");
}

// A built-in picture: a soft gradient with a framed title.
bool Picture(const std::string& path, int32 w, int32 h, const char* title, Rgb tint)
{
  Canvas c(w, h, false, PAPER);
  for (int32 y = 0; y < h; ++y)
    for (int32 x = 0; x < w; ++x) {
      // t runs from 0 at the top-left corner and never reaches 255, since (w + h - 2) * 255 / (w +
      // h) < 255. Red and green blend toward 255 and blue toward 0. Example: 64 x 64 with BLUE at
      // (32,32) gives t = 127 and the colour (156, 182, 98).
      const int32 t = (x + y) * 255 / (w + h);
      c.Dot(x, y,
            {tint.r + (255 - tint.r) * t / 255, tint.g + (255 - tint.g) * t / 255, tint.b * (255 - t) / 255});
    }
  // The text width 4 * len - 1 plus 3 pixels of padding on each side. "ALPHA" gives 25, so in a
  // 64-wide picture the box starts at column 19 and the text at 22. With h = 64, the box spans
  // rows 27 to 37 and the text rows 30 to 34.
  const int32 tw = 4 * int32(std::strlen(title)) + 5;
  c.Fill((w - tw) / 2, h / 2 - 5, tw, 11, PAPER);
  c.Frame((w - tw) / 2, h / 2 - 5, tw, 11, INK);
  c.Text((w - tw) / 2 + 3, h / 2 - 2, title, INK);
  return c.Save(path);
}

bool BuiltInPictures(const std::string& root)
{
  const std::string bmp = root + "/resource/bmp/";
  // && stops at the first failed save, so no later file is written.
  bool ok =
    Picture(bmp + "alpha.jpg", 64, 64, "ALPHA", GREY) && Picture(bmp + "back.bmp", 64, 64, "BACK", BLUE) &&
    Picture(bmp + "demo.jpg", 128, 64, "DEMO", BLUE) &&
    Picture(bmp + "environment.jpg", 64, 64, "ENV", GREEN) && Picture(bmp + "info.jpg", 64, 64, "INFO", BLUE);
  // These loops write light1 to light8 and render0 to render16, and they stop as soon as one save
  // fails.
  for (int32 i = 1; i <= 8 && ok; ++i)
    ok =
      Picture(bmp + "light" + std::to_string(i) + ".jpg", 64, 64, ("L" + std::to_string(i)).c_str(), YELLOW);
  for (int32 i = 0; i <= 16 && ok; ++i)
    ok =
      Picture(bmp + "render" + std::to_string(i) + ".jpg", 96, 64, ("R" + std::to_string(i)).c_str(), GREEN);
  if (!ok) return false;
  // The fold marks.
  for (bool plus : {true, false}) {
    Canvas c(9, 9, true, PAPER);
    c.Frame(0, 0, 9, 9, INK);
    // Both marks share the horizontal bar in row 4. The plus adds the vertical bar in column 4.
    c.Line(2, 4, 6, 4, INK);
    if (plus) c.Line(4, 2, 4, 6, INK);
    if (!c.Save(bmp + (plus ? "plus.tif" : "minus.tif"))) return false;
  }
  // The material tag's default icon: 22 x 24-bit, a shaded ball.
  Canvas m(22, 22, false, PAPER);
  // Discs are drawn largest first, each smaller one brighter and shifted toward the top-left by
  // (10 - r) / 3. r = 10 gives l = 95 and colour (95, 71, 47) centred at 11. r = 1 gives l = 239
  // centred at 8.
  for (int32 r = 10; r > 0; --r) {
    const int32 l = 255 - r * 16;
    m.Circle(11 - (10 - r) / 3, 11 - (10 - r) / 3, r, {l, l * 3 / 4, l / 2}, true);
  }
  return m.Save(bmp + "material.tif");
}

// The default scheme's gadget images: one panel, the gadget parts drawn as bevelled tiles; normal,
// focus (bluish) and disabled (faded). Grey faces keep the rows packing well.
bool SchemeImages(const std::string& root)
{
  const std::string folder = root + "/resource/schemes/default/";
  struct Look
  {
    const char* file;
    Rgb face, light, dark;
  };
  const Look looks[] = {{"default_normal.tif", {200, 200, 200}, {245, 245, 245}, {110, 110, 110}},
                        {"default_focus.tif", {180, 196, 224}, {232, 240, 255}, {70, 96, 150}},
                        {"default_disabled.tif", {214, 214, 214}, {232, 232, 232}, {170, 170, 170}}};
  for (const Look& look : looks) {
    Canvas c(256, 256, false, look.face);
    // Sixteen tiles of 16 pixels fill each 256 side. Light lines go along the top and left edges.
    // The dark right and bottom lines start one pixel in, so the top-right and bottom-left corners
    // stay light and only the bottom-right corner is dark.
    for (int32 y = 0; y < 256; y += 16)
      for (int32 x = 0; x < 256; x += 16) {
        c.Line(x, y, x + 15, y, look.light);
        c.Line(x, y, x, y + 15, look.light);
        c.Line(x + 15, y + 1, x + 15, y + 15, look.dark);
        c.Line(x + 1, y + 15, x + 15, y + 15, look.dark);
      }
    if (!c.Save(folder + look.file)) return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  // A wrong argument count exits with 2, and a failure to register formats or save exits with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: halvane_make_images <source tree>\n");
    return 2;
  }
  // The savers are registered before any Canvas::Save runs.
  if (!RegisterImageFormats()) return 1;
  const std::string root = argv[1];
  // ElementIcons takes a full file path, while the others take the root. && stops at the first
  // generator that fails.
  const bool ok = CommandIcons(root) && ElementIcons(root + "/icons/IconsB.tif") &&
                  ObjectManagerStrip(root) && BuiltInPictures(root) && SchemeImages(root);
  return ok ? 0 : 1;
}
