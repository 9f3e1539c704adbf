// The ICONPOOL block reader and the table of fixed image resources.
#include "resource/icon_pool.h"

#include <cstdio>
#include <new>

#include "foundation/base_container.h"
#include "foundation/ge_debug_sink.h"
#include "resource/command_resource.h"
#include "resource/command_tokens.h"
#include "resource/commands.h"
#include "resource/resource_set.h"
#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "resource/text_parser.h"

namespace {

// Id of the next pool. It goes up by one for each pool added to the set and is never reset, so
// pools read later, even by another read of the file, get new ids.
int32 g_pool_counter = ICONPOOL_FIRST_NUMBER;

// Where automatic rectangles go.
struct IconLayout
{
  int32 start_x = 0, start_y = 0;
  int32 x = 0, y = 0;
  int32 width = 16, height = 16;
  int32 space_x = 0, space_y = 0;
  int32 columns = 10;
  int32 column = 0;

  // Called after each icon without a rectangle. With width 16, space_x 2 and 10 columns, x runs 0,
  // 18, … 162; the tenth call returns x to start_x and moves y down by height + space_y.
  void Advance()
  {
    if (++column < columns) {
      x += width + space_x;
    } else {
      x = start_x;
      y += height + space_y;
      column = 0;
    }
  }
};

// Fails unless the next token is a number that GetLong accepts.
bool ReadNumber(TextParser& parser, int32* value)
{
  return parser.Scan() == TOKEN_NUMBER && parser.GetLong(value);
}

// n numbers separated by "," and ended by ";".
bool ReadNumbers(TextParser& parser, int32* values, int32 n)
{
  for (int32 i = 0; i < n; i++) {
    if (!ReadNumber(parser, &values[i])) return false;
    // Every number but the last must be followed by ",", and the last by ";". For n = 2 the input
    // is "x, y;".
    if (parser.Scan() != (i + 1 < n ? TOKEN_COMMA : TOKEN_SEMICOLON)) return false;
  }
  return true;
}

// Indexed by number - IMAGE_RESOURCE_FIRST. Entry 13 is null because GetImageResourceFile returns
// number 2013 from the icons folder before it reads the table.
constexpr const char* IMAGE_FILES[] = {
  "alpha.jpg",    "back.bmp",     "demo.jpg",     "environment.jpg", "info.jpg",     "light1.jpg",
  "light2.jpg",   "light3.jpg",   "light4.jpg",   "light5.jpg",      "light6.jpg",   "light7.jpg",
  "light8.jpg",   nullptr,        "minus.tif",    "plus.tif",        "render0.jpg",  "render1.jpg",
  "render2.jpg",  "render3.jpg",  "render4.jpg",  "render5.jpg",     "render6.jpg",  "render7.jpg",
  "render8.jpg",  "render9.jpg",  "render10.jpg", "render11.jpg",    "render12.jpg", "render13.jpg",
  "render14.jpg", "render15.jpg", "render16.jpg",
};
// Keeps the table the same length as the number range, 33 entries.
static_assert(sizeof(IMAGE_FILES) / sizeof(IMAGE_FILES[0]) == IMAGE_RESOURCE_LAST - IMAGE_RESOURCE_FIRST + 1);

} // namespace

// The pool is added and numbered before its body is read, so a syntax error leaves a partial pool
// in the set. Every error goes through CommandSyntaxError.
bool ReadIconPoolBlock(TextParser& parser)
{
  CResource* pools = GetCResource(CRESOURCE_ICONS);
  if (parser.Scan() != TOKEN_IDENT || !pools) return CommandSyntaxError(parser);
  CResourceObject* pool = new (std::nothrow) CResourceObject;
  if (!pool) return CommandSyntaxError(parser);
  pool->SetName(CommandTokenString(parser));
  // The set owns the pool only once AddObject succeeds; otherwise the pool is deleted here.
  if (!pools->AddObject(pool)) {
    delete pool;
    return CommandSyntaxError(parser);
  }
  pool->SetId(g_pool_counter++);
  pools->Changed();
  // The description under data id 0 holds the file name and one ICONPOOL_ICON container per icon,
  // in file order.
  BaseContainer* description = pool->GetData()->InsContainer(ICONPOOL_DESCRIPTION, BaseContainer(0));
  if (!description) return CommandSyntaxError(parser);
  if (parser.Scan() != TOKEN_LBRACE) return CommandSyntaxError(parser);

  IconLayout layout;
  bool negate = false;
  for (;;) {
    const int32 kind = parser.Scan();
    // When the parser stops reading, for example at the end of the file, the block ends without an
    // error.
    if (parser.GetState() != TEXTPARSER_READING) return true;
    if (kind == TOKEN_SEMICOLON) continue;
    if (kind == TOKEN_RBRACE) return true;
    // "~" negates the id of the next icon only and is cleared at that icon. Keywords in between
    // leave it pending.
    if (kind == TOKEN_TILDE) {
      negate = true;
      continue;
    }
    if (kind != TOKEN_IDENT) return CommandSyntaxError(parser);
    int32 values[2];
    if (parser.IsIdent("FILENAME")) {
      if (parser.Scan() != TOKEN_STRING) return CommandSyntaxError(parser);
      description->SetString(ICONPOOL_FILE, CommandTokenString(parser));
      if (parser.Scan() != TOKEN_SEMICOLON) return CommandSyntaxError(parser);
    } else if (parser.IsIdent("POS")) {
      if (!ReadNumbers(parser, values, 2)) return CommandSyntaxError(parser);
      // POS moves both the current point and the row start that Advance returns to.
      layout.start_x = layout.x = values[0];
      layout.start_y = layout.y = values[1];
    } else if (parser.IsIdent("SIZE")) {
      if (!ReadNumbers(parser, values, 2)) return CommandSyntaxError(parser);
      layout.width = values[0];
      layout.height = values[1];
    } else if (parser.IsIdent("SPACE")) {
      if (!ReadNumbers(parser, values, 2)) return CommandSyntaxError(parser);
      layout.space_x = values[0];
      layout.space_y = values[1];
    } else if (parser.IsIdent("COLS")) {
      if (!ReadNumbers(parser, values, 1)) return CommandSyntaxError(parser);
      layout.columns = values[0];
      // COLS restarts the column count but leaves x where it is.
      layout.column = 0;
    } else {
      // Any other identifier is an icon, and its id is the symbol's value.
      BaseContainer icon(0);
      const int32 id = ResourceFindSymbol(CommandTokenString(parser));
      icon.SetInt(ICON_ID, negate ? -id : id);
      negate = false;
      const int32 next = parser.Scan();
      // An explicit rectangle is "x, y, w, h;". The first number is already scanned. Such icons
      // leave the automatic layout unchanged.
      if (next == TOKEN_NUMBER) {
        int32 rectangle[4];
        if (!parser.GetLong(&rectangle[0]) || parser.Scan() != TOKEN_COMMA ||
            !ReadNumbers(parser, rectangle + 1, 3))
          return CommandSyntaxError(parser);
        icon.SetInt(ICON_X, rectangle[0]);
        icon.SetInt(ICON_Y, rectangle[1]);
        icon.SetInt(ICON_WIDTH, rectangle[2]);
        icon.SetInt(ICON_HEIGHT, rectangle[3]);
        if (!description->InsContainer(ICONPOOL_ICON, icon)) return CommandSyntaxError(parser);
        continue;
      }
      icon.SetInt(ICON_X, layout.x);
      icon.SetInt(ICON_Y, layout.y);
      icon.SetInt(ICON_WIDTH, layout.width);
      icon.SetInt(ICON_HEIGHT, layout.height);
      if (!description->InsContainer(ICONPOOL_ICON, icon)) return CommandSyntaxError(parser);
      // "|" after an icon skips Advance, so the next automatic icon gets the same rectangle.
      if (next != TOKEN_OTHER || parser.GetText()[0] != '|') layout.Advance();
      // Whatever else follows the icon is its separator; only "}" also ends the block.
      if (next == TOKEN_RBRACE) return true;
    }
  }
}

Filename GetImageResourceFile(int32 number)
{
  // Numbers outside 2000–2032 give an empty Filename and a message to the debug sink.
  if (number < IMAGE_RESOURCE_FIRST || number > IMAGE_RESOURCE_LAST) {
    char text[64];
    std::snprintf(text, sizeof(text), "ImageResource ID %d is missing", int(number));
    GeDebugSink(text);
    return Filename();
  }
  if (number == 2013)
    return Filename::Add(Filename::Add(GeGetResourcePath(), Filename("icons")),
                         Filename("objectmanager.tif"));
  return Filename::Add(Filename::Add(GeGetResourcePath(), Filename("bmp")),
                       Filename(IMAGE_FILES[number - IMAGE_RESOURCE_FIRST]));
}
