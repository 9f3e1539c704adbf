// The dialog resource set and the reader of dialog layout and text files.
#include "resource/dialog_resource.h"

#include <new>

#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_debug_sink.h"
#include "plugin/plugin_entry.h"
#include "resource/commands.h"
#include "resource/description_parser.h"
#include "resource/ge_load_string.h"
#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "resource/text_parser.h"
#include "system/ge_browse_files.h"
#include "system/ge_message_box.h"
#include "system/ge_win_shell.h"
#include "system/ge_win_system_services.h"

namespace {

// Pairs a keyword that may start an element inside a container block with the element kind it
// creates and the DIALOGPROP_ALIGN value the element starts with, before any alignment keyword in
// its own block changes it.
struct ElementKeyword
{
  const char* keyword;
  int32 kind;
  int32 align;
};

// The elements a container block may hold, with their default alignment.
constexpr ElementKeyword ELEMENT_KEYWORDS[] = {
  {"GROUP", DIALOGKIND_GROUP, 9},
  {"DLGGROUP", DIALOGKIND_DLGGROUP, 9},
  {"RADIOGROUP", DIALOGKIND_RADIOGROUP, 9},
  {"WINDOWPIN", DIALOGKIND_WINDOWPIN, 0},
  {"SEPARATOR", DIALOGKIND_SEPARATOR, 24},
  {"TAB", DIALOGKIND_TAB, 9},
  {"SCROLLGROUP", DIALOGKIND_SCROLLGROUP, 27},
  {"EDITTEXT", DIALOGKIND_EDITTEXT, 24},
  {"MULTILINEEDIT", DIALOGKIND_MULTILINEEDIT, 24},
  {"EDITNUMBER", DIALOGKIND_EDITNUMBER, 24},
  {"EDITNUMBERARROWS", DIALOGKIND_EDITNUMBERARROWS, 24},
  {"COMBOBOX", DIALOGKIND_COMBOBOX, 24},
  {"POPUPBUTTON", DIALOGKIND_POPUPBUTTON, 24},
  {"CHECKBOX", DIALOGKIND_CHECKBOX, 24},
  {"STATICTEXT", DIALOGKIND_STATICTEXT, 24},
  {"SLIDER", DIALOGKIND_SLIDER, 24},
  {"EDITSLIDER", DIALOGKIND_EDITSLIDER, 24},
  {"BUTTON", DIALOGKIND_BUTTON, 24},
  {"USERAREA", DIALOGKIND_USERAREA, 24},
  {"COLORFIELD", DIALOGKIND_COLORFIELD, 24},
  {"RADIOGADGET", DIALOGKIND_RADIOGADGET, 24},
  {"SPECIALRADIO", DIALOGKIND_SPECIALRADIO, 24},
  {"ARROWBUTTON", DIALOGKIND_ARROWBUTTON, 9},
  {"LISTVIEW", DIALOGKIND_LISTVIEW, 63},
  {"SUBDIALOG", DIALOGKIND_SUBDIALOG, 63},
};
// The starting DIALOGPROP_ALIGN value of an element named by a custom GUI plug-in rather than by a
// keyword of ELEMENT_KEYWORDS.
constexpr int32 CUSTOMGUI_ALIGN = 24;

// One keyword that writes the int32 value under the container id id when it appears alone in a
// block, followed by a semicolon.
struct Flag
{
  const char* keyword;
  int32 id;
  int32 value;
};

// Keywords that store one int32 each (a few store two, hence the repeated keyword).
constexpr Flag GROUP_FLAGS[] = {
  {"EQUAL_ROWS", DIALOGPROP_EQUAL_ROWS, 1},
  {"EQUAL_COLS", DIALOGPROP_EQUAL_COLS, 1},
  {"TITLECHECKBOX", DIALOGPROP_TITLECHECKBOX, 1},
};
constexpr Flag DLGGROUP_FLAGS[] = {
  {"OK", DIALOGPROP_DLGGROUP_OK, 1},
  {"CANCEL", DIALOGPROP_DLGGROUP_CANCEL, 1},
  {"HELP", DIALOGPROP_DLGGROUP_HELP, 1},
};
constexpr Flag TAB_FLAGS[] = {
  {"SELECTION_TABS", DIALOGPROP_TAB_SELECTION, 0},
  {"SELECTION_NONE", DIALOGPROP_TAB_SELECTION, 1},
  {"SELECTION_CYCLE", DIALOGPROP_TAB_SELECTION, 2},
  {"SELECTION_RADIO", DIALOGPROP_TAB_SELECTION, 3},
};
// SCROLL_AUTO_H and SCROLL_AUTO_V appear twice because MatchFlags applies every entry that
// matches: SCROLL_AUTO_H sets both DIALOGPROP_SCROLL_H and DIALOGPROP_SCROLL_AUTO_H to 1.
constexpr Flag SCROLL_FLAGS[] = {
  {"SCROLL_V", DIALOGPROP_SCROLL_V, 1},           {"SCROLL_H", DIALOGPROP_SCROLL_H, 1},
  {"SCROLL_BORDER", DIALOGPROP_SCROLL_BORDER, 1}, {"SCROLL_STATUSBAR", DIALOGPROP_SCROLL_STATUSBAR, 1},
  {"SCROLL_AUTO_H", DIALOGPROP_SCROLL_H, 1},      {"SCROLL_AUTO_H", DIALOGPROP_SCROLL_AUTO_H, 1},
  {"SCROLL_AUTO_V", DIALOGPROP_SCROLL_V, 1},      {"SCROLL_AUTO_V", DIALOGPROP_SCROLL_AUTO_V, 1},
  {"SCROLL_NOBLIT", DIALOGPROP_SCROLL_NOBLIT, 1}, {"SCROLL_LEFT", DIALOGPROP_SCROLL_LEFT, 1},
};
// All eight keywords write the same id, so when a block names several arrows, the one that comes
// last in the file decides DIALOGPROP_ARROW_TYPE.
constexpr Flag ARROW_FLAGS[] = {
  {"ARROW_LEFT", DIALOGPROP_ARROW_TYPE, 1},       {"ARROW_RIGHT", DIALOGPROP_ARROW_TYPE, 2},
  {"ARROW_UP", DIALOGPROP_ARROW_TYPE, 3},         {"ARROW_DOWN", DIALOGPROP_ARROW_TYPE, 4},
  {"ARROW_SMALL_LEFT", DIALOGPROP_ARROW_TYPE, 5}, {"ARROW_SMALL_RIGHT", DIALOGPROP_ARROW_TYPE, 6},
  {"ARROW_SMALL_UP", DIALOGPROP_ARROW_TYPE, 7},   {"ARROW_SMALL_DOWN", DIALOGPROP_ARROW_TYPE, 8},
};
constexpr Flag MULTILINE_FLAGS[] = {
  {"MONOSPACED", DIALOGPROP_MULTILINE_MONOSPACED, 1},
  {"SYNTAXCOLOR", DIALOGPROP_MULTILINE_SYNTAXCOLOR, 1},
  {"STATUSBAR", DIALOGPROP_MULTILINE_STATUSBAR, 1},
};
constexpr Flag COLORFIELD_FLAGS[] = {
  {"NOBRIGHTNESS", DIALOGPROP_COLORFIELD_NOBRIGHTNESS, 1},
  {"NOCOLOR", DIALOGPROP_COLORFIELD_NOCOLOR, 1},
  {"TEXLUME", DIALOGPROP_COLORFIELD_TEXLUME, 1},
};

// Maps the identifier after BORDERSTYLE to the value stored under DIALOGPROP_BORDERSTYLE.
struct BorderStyle
{
  const char* keyword;
  int32 value;
};

constexpr BorderStyle BORDER_STYLES[] = {
  {"BORDER_NONE", DIALOGBORDER_NONE},
  {"BORDER_THIN_IN", DIALOGBORDER_THIN_IN},
  {"BORDER_THIN_OUT", DIALOGBORDER_THIN_OUT},
  {"BORDER_IN", DIALOGBORDER_IN},
  {"BORDER_OUT", DIALOGBORDER_OUT},
  {"BORDER_GROUP_IN", DIALOGBORDER_GROUP_IN},
  {"BORDER_GROUP_OUT", DIALOGBORDER_GROUP_OUT},
  {"BORDER_OUT2", DIALOGBORDER_OUT2},
  {"BORDER_OUT3", DIALOGBORDER_OUT3},
  {"BORDER_BLACK", DIALOGBORDER_BLACK},
  {"BORDER_GROUP_TOP", DIALOGBORDER_GROUP_TOP},
};

// The forms of a custom GUI type's layout keywords, and the value kind each reads.
enum : int32
{
  // Ends the keyword table of a custom GUI type; CustomItem stops its search at the first entry
  // with this form.
  CUSTOMITEM_END = 0,
  CUSTOMITEM_FLAG = 1,
  // CUSTOMITEM_LONG to CUSTOMITEM_VECTOR must stay consecutive and in this order, because
  // CustomItem turns the form into an index into its value kinds by subtracting CUSTOMITEM_LONG.
  CUSTOMITEM_LONG = 2,
  CUSTOMITEM_REAL = 3,
  CUSTOMITEM_STRING = 4,
  CUSTOMITEM_VECTOR = 5,
};

// The kinds whose blocks accept SIZE and nested elements; ReadBlock treats any other identifier in
// such a block as the keyword of a child element.
bool IsContainerKind(int32 kind)
{
  switch (kind) {
    case DIALOGKIND_DIALOG:
    case DIALOGKIND_WINRES:
    case DIALOGKIND_SUBDIALOG:
    case DIALOGKIND_TAB:
    case DIALOGKIND_GROUP:
    case DIALOGKIND_RADIOGROUP:
    case DIALOGKIND_SCROLLGROUP: return true;
    default: return false;
  }
}

// The kinds that take POS and SIZE (and, for combo boxes and pop-up buttons, CHILDS).
bool IsGadgetKind(int32 kind)
{
  switch (kind) {
    case DIALOGKIND_WINDOWPIN:
    case DIALOGKIND_SEPARATOR:
    case DIALOGKIND_EDITTEXT:
    case DIALOGKIND_MULTILINEEDIT:
    case DIALOGKIND_EDITNUMBER:
    case DIALOGKIND_EDITNUMBERARROWS:
    case DIALOGKIND_COMBOBOX:
    case DIALOGKIND_POPUPBUTTON:
    case DIALOGKIND_CHECKBOX:
    case DIALOGKIND_STATICTEXT:
    case DIALOGKIND_SLIDER:
    case DIALOGKIND_EDITSLIDER:
    case DIALOGKIND_BUTTON:
    case DIALOGKIND_USERAREA:
    case DIALOGKIND_COLORFIELD:
    case DIALOGKIND_RADIOGADGET:
    case DIALOGKIND_SPECIALRADIO:
    case DIALOGKIND_ARROWBUTTON:
    case DIALOGKIND_LISTVIEW: return true;
    default: return false;
  }
}

// A message text, or the built-in one while the string tables do not have it.
String MessageText(const String& loaded, const String& fallback)
{
  // An empty text and the not-found marker of the string tables both count as missing, so a
  // message still reads sensibly before the tables are loaded.
  return loaded.IsEmpty() || loaded == String(GE_STRING_NOT_FOUND) ? fallback : loaded;
}

// SIZE: a negative number is a relative size, stored as its absolute value shifted into the builder's
// relative range; |n| << 14 can exceed 32 bits and saturates.
int32 SizeValue(int32 number)
{
  if (number >= 0) return number;
  // The sign is flipped in 64 bits, so even the most negative int32 is turned positive without
  // overflow. For example, -3 is stored as 3 << 14 = 49152, and -200000 would give 3276800000,
  // which is above the int32 maximum and saturates.
  return GeSaturateInt32(LReal(-int64(number)) * LReal(int64(1) << DIALOG_SIZE_RELATIVE_SHIFT));
}

// True when the name holds no slash, backslash or zero character, so that appending it to a folder
// path cannot reach a different folder.
bool IsPathSafeName(const String& name)
{
  for (int32 i = 0; i < name.GetLength(); i++) {
    const uint16 c = name.GetChar(i);
    if (c == '/' || c == '\\' || c == 0) return false;
  }
  return true;
}

// Reads one file of a dialog into the set. Every failure has been reported through the parser when a
// function answers false.
class DialogReader
{
public:
  // The parser must already have opened the file. The string set is where ReadTexts appends texts
  // and where FindText looks them up, so the texts of the same dialog must be read into it before
  // its layout.
  DialogReader(TextParser& parser, SymbolTable* symbols, CResource& strings)
      : parser_(parser), symbols_(symbols), strings_(strings)
  {}

  // DIALOGSTRINGS name { text-name "text"; ... }: appends the texts to the string set.
  bool ReadTexts(const String& requested);
  // DIALOG name { ... }: the dialog object is appended to set before its block is read.
  bool ReadLayout(const String& requested, CResource& set);

private:
  // Lets every check end with return Fail(): the error is reported through the parser at its
  // current position, then false is passed up to the caller.
  bool Fail()
  {
    parser_.ReportSyntaxError();
    return false;
  }
  // When the next token is not the expected one, the short-circuit calls Fail, which reports the
  // error and yields false.
  bool ExpectSemicolon() { return parser_.Scan() == TOKEN_SEMICOLON || Fail(); }
  bool ExpectComma() { return parser_.Scan() == TOKEN_COMMA || Fail(); }
  bool ReadNumber(int32* value)
  {
    // A number token that GetLong cannot turn into an int32 is a syntax error too.
    if (parser_.Scan() != TOKEN_NUMBER || !parser_.GetLong(value)) return Fail();
    return true;
  }
  // Numbers separated by ",".
  bool ReadNumbers(int32* values, int32 count);
  // The name after DIALOG or DIALOGSTRINGS; a name other than the file's is shown, not refused.
  bool ReadBlockName(const String& requested, String* name);

  // Reads "{ items }" into element. Which items are accepted depends on kind; the opening brace
  // must be the very next token.
  bool ReadBlock(BaseContainer& element, int32 kind);
  // Each answers whether the identifier was its item (handled says so); false only on an error.
  bool CommonItem(BaseContainer& element, bool* handled);
  bool KindItem(BaseContainer& element, int32 kind, bool* handled);
  bool SizeItem(BaseContainer& element, bool* handled);
  bool PosItem(BaseContainer& element, bool* handled);
  bool CustomItem(BaseContainer& element);
  // CHILDS { id, text-name; ... }: the entries of a combo box or pop-up button.
  bool Childs(BaseContainer& element);
  // WINRES { ... }: a nested block of kind DIALOGKIND_WINRES, stored as a child of the dialog.
  bool WinRes(BaseContainer& element);
  // Reads one child element, starting at its keyword, and adds it under DIALOGPROP_CHILD of
  // parent.
  bool Element(BaseContainer& parent);

  // The text of text-name from the string set; empty, after the 13844 message, when the set lacks it.
  String FindText(const String& textName);

  // The current token is shared by every item function: each one tests the identifier that
  // ReadBlock has just scanned, and only scans further once it has claimed that identifier.
  TextParser& parser_;
  SymbolTable* symbols_;
  CResource& strings_;
};

bool DialogReader::ReadNumbers(int32* values, int32 count)
{
  for (int32 i = 0; i < count; i++)
    if ((i > 0 && !ExpectComma()) || !ReadNumber(&values[i])) return false;
  return true;
}

bool DialogReader::ReadBlockName(const String& requested, String* name)
{
  if (parser_.Scan() != TOKEN_IDENT) return Fail();
  *name = String(parser_.GetText());
  // The names are compared without regard to case, so "Prefs" in the file matches a request for
  // "prefs" and shows no message.
  if (name->CompareNoCase(requested) != 0) {
    const String fallback = String("The name ") + *name + String(" differs from the file name (") +
                            parser_.GetFilename().GetFullString() + String(")");
    TextDialog(MessageText(GeLoadString(IDS_DIALOG_WRONG_NAME), fallback), DLG_ICONEXCLAMATION);
  }
  return true;
}

bool DialogReader::ReadTexts(const String& requested)
{
  while (parser_.GetKind() == TOKEN_SEMICOLON) parser_.Scan();
  if (parser_.GetKind() == TOKEN_END) return parser_.EndedCleanly() || Fail();
  if (!parser_.IsIdent("DIALOGSTRINGS")) return Fail();
  String name;
  if (!ReadBlockName(requested, &name)) return false;
  if (parser_.Scan() != TOKEN_LBRACE) return Fail();
  while (true) {
    const int32 token = parser_.Scan();
    if (token == TOKEN_END) return parser_.EndedCleanly() || Fail(); // the end of the data ends the block
    if (token == TOKEN_SEMICOLON) continue;
    if (token == TOKEN_RBRACE) return true;
    if (token != TOKEN_IDENT) return Fail();
    const String textName(parser_.GetText());
    if (parser_.Scan() != TOKEN_STRING) return Fail();
    const String text(parser_.GetText(), parser_.GetTextLength(), GE_XBIT);
    if (!ExpectSemicolon()) return false;
    // An entry that memory does not hold is dropped; the others are still wanted.
    auto* object = new (std::nothrow) CResourceObject;
    if (!object) continue;
    object->SetName(textName);
    // The id is what the symbol table gives for the text name, so the text can also be found by
    // id.
    object->SetId(SymbolTable::FindValue(symbols_, textName));
    // Only an object the set did not take is deleted here. An entry whose text cannot be stored is
    // dropped in the same way as one that memory could not hold.
    if (!object->GetData()->SetString(0, text) || !strings_.AddObject(object)) delete object;
  }
}

bool DialogReader::ReadLayout(const String& requested, CResource& set)
{
  while (parser_.GetKind() == TOKEN_SEMICOLON) parser_.Scan();
  // Unlike ReadTexts, an empty layout file is an error: it must hold a DIALOG block.
  if (!parser_.IsIdent("DIALOG")) return Fail();
  String name;
  if (!ReadBlockName(requested, &name)) return false;
  // A dialog whose file names it differently is stored under the file's name, so asking by the file
  // name reads the file again; it then must not add the same dialog a second time.
  if (set.CResource::FindByName(name)) return true;
  auto* dialog = new (std::nothrow) CResourceObject;
  if (!dialog) return false;
  dialog->SetName(name);
  dialog->SetId(SymbolTable::FindValue(symbols_, name));
  // The container id of the root marks its kind, just as the container id does for every element
  // below it.
  dialog->GetData()->SetId(DIALOGKIND_DIALOG);
  if (!set.AddObject(dialog)) {
    delete dialog;
    return false;
  }
  // From here on, an error in the block returns false while the partly read dialog stays in the
  // set.
  return ReadBlock(*dialog->GetData(), DIALOGKIND_DIALOG);
}

// Every item is tried in turn against common items, then items of the kind, then SIZE, and then
// either a child element, a custom GUI keyword, POS or CHILDS, depending on what kind allows. An
// identifier that nothing claims is a syntax error.
bool DialogReader::ReadBlock(BaseContainer& element, int32 kind)
{
  if (parser_.Scan() != TOKEN_LBRACE) return Fail();
  while (true) {
    const int32 token = parser_.Scan();
    if (token == TOKEN_SEMICOLON) continue;
    if (token == TOKEN_RBRACE) return true;
    if (token != TOKEN_IDENT) return Fail(); // also the end of the data inside the block
    bool handled = false;
    if (!CommonItem(element, &handled)) return false;
    if (!handled && !KindItem(element, kind, &handled)) return false;
    if (handled) continue;
    // Because CommonItem and KindItem run first, NAME, OPEN, EDITH and the alignment keywords act
    // on every kind, containers included.
    if (IsContainerKind(kind)) {
      if (!SizeItem(element, &handled)) return false;
      if (!handled && !Element(element)) return false;
    } else if (kind == DIALOGKIND_CUSTOMGUI) {
      if (!SizeItem(element, &handled)) return false;
      if (!handled && !CustomItem(element)) return false;
    } else if (IsGadgetKind(kind)) {
      if (!SizeItem(element, &handled) || (!handled && !PosItem(element, &handled))) return false;
      if (handled) continue;
      if ((kind == DIALOGKIND_COMBOBOX || kind == DIALOGKIND_POPUPBUTTON) && parser_.IsIdent("CHILDS")) {
        if (!Childs(element)) return false;
        continue;
      }
      return Fail();
    } else {
      return Fail();
    }
  }
}

// Handles the alignment keywords, NAME, OPEN and EDITH, which are accepted in the block of every
// kind.
bool DialogReader::CommonItem(BaseContainer& element, bool* handled)
{
  struct AlignRule
  {
    const char* keyword;
    int32 clear;
    int32 set;
  };
  // The scale bits are only ever set, never cleared.
  static constexpr AlignRule ALIGN_RULES[] = {
    {"FIT_V", 0, DIALOGALIGN_FIT_V},
    {"FIT_H", 0, DIALOGALIGN_FIT_H},
    {"SCALE_V", 0, DIALOGALIGN_FIT_V | DIALOGALIGN_SCALE_V},
    {"SCALE_H", 0, DIALOGALIGN_FIT_H | DIALOGALIGN_SCALE_H},
    {"ALIGN_TOP", DIALOGALIGN_FIT_V, DIALOGALIGN_TOP},
    {"ALIGN_BOTTOM", DIALOGALIGN_FIT_V, DIALOGALIGN_BOTTOM},
    {"ALIGN_LEFT", DIALOGALIGN_FIT_H, DIALOGALIGN_LEFT},
    {"ALIGN_RIGHT", DIALOGALIGN_FIT_H, DIALOGALIGN_RIGHT},
    {"CENTER_V", DIALOGALIGN_FIT_V, 0},
    {"CENTER_H", DIALOGALIGN_FIT_H, 0},
  };
  *handled = true;
  // Each rule first clears its bits and then sets its own. For example, "FIT_V; ALIGN_TOP;" sets
  // FIT_V, then clears it and sets TOP. CENTER_V only clears FIT_V.
  for (const AlignRule& rule : ALIGN_RULES) {
    if (!parser_.IsIdent(rule.keyword)) continue;
    element.SetInt(DIALOGPROP_ALIGN, (element.GetInt(DIALOGPROP_ALIGN) & ~rule.clear) | rule.set);
    return ExpectSemicolon();
  }
  if (parser_.IsIdent("NAME")) {
    if (parser_.Scan() != TOKEN_IDENT) return Fail();
    const String text = FindText(String(parser_.GetText()));
    // A missing text has already been reported by FindText; the element then keeps whatever name
    // it had.
    if (text.Content()) element.SetString(DIALOGPROP_NAME, text);
    return ExpectSemicolon();
  }
  if (parser_.IsIdent("OPEN")) {
    element.SetInt(DIALOGPROP_LAYOUT, DIALOGLAYOUT_OPEN);
    return ExpectSemicolon();
  }
  if (parser_.IsIdent("EDITH")) {
    int32 height = 0;
    if (!ReadNumber(&height)) return false;
    element.SetInt(DIALOGPROP_EDIT_HEIGHT, height);
    return ExpectSemicolon();
  }
  *handled = false;
  return true;
}

// Every entry whose keyword equals the current identifier is applied, so a keyword listed twice
// writes both of its ids. The result is true when at least one entry matched.
template <size_t N>
bool MatchFlags(TextParser& parser, const Flag (&flags)[N], BaseContainer& element)
{
  bool matched = false;
  for (const Flag& flag : flags) {
    if (!parser.IsIdent(flag.keyword)) continue;
    element.SetInt(flag.id, flag.value);
    matched = true;
  }
  return matched;
}

bool DialogReader::KindItem(BaseContainer& element, int32 kind, bool* handled)
{
  *handled = true;
  switch (kind) {
    case DIALOGKIND_GROUP:
    case DIALOGKIND_RADIOGROUP: {
      if (MatchFlags(parser_, GROUP_FLAGS, element)) return ExpectSemicolon();
      int32 values[4] = {};
      if (parser_.IsIdent("COLUMNS") || parser_.IsIdent("ROWS")) {
        // IsIdent still tests the keyword itself; ReadNumber only then scans the number after it.
        // For example, "ROWS 3;" stores 3 under DIALOGPROP_ROWS.
        const int32 id = parser_.IsIdent("ROWS") ? DIALOGPROP_ROWS : DIALOGPROP_COLUMNS;
        if (!ReadNumber(&values[0])) return false;
        element.SetInt(id, values[0]);
        return ExpectSemicolon();
      }
      if (parser_.IsIdent("BORDERSTYLE")) {
        // The identifier after BORDERSTYLE must be one of BORDER_STYLES; any other word is a
        // syntax error.
        if (parser_.Scan() != TOKEN_IDENT) return Fail();
        const BorderStyle* style = nullptr;
        for (const BorderStyle& candidate : BORDER_STYLES)
          if (parser_.IsIdent(candidate.keyword)) style = &candidate;
        if (!style) return Fail();
        element.SetInt(DIALOGPROP_BORDERSTYLE, style->value);
        return ExpectSemicolon();
      }
      if (parser_.IsIdent("BORDERSIZE")) {
        // The four numbers go in the order left, top, right, bottom: "BORDERSIZE 2, 4, 2, 4;"
        // gives 2 to left and right and 4 to top and bottom.
        if (!ReadNumbers(values, 4)) return false;
        element.SetInt(DIALOGPROP_BORDERSIZE_LEFT, values[0]);
        element.SetInt(DIALOGPROP_BORDERSIZE_TOP, values[1]);
        element.SetInt(DIALOGPROP_BORDERSIZE_RIGHT, values[2]);
        element.SetInt(DIALOGPROP_BORDERSIZE_BOTTOM, values[3]);
        return ExpectSemicolon();
      }
      if (parser_.IsIdent("SPACE")) {
        if (!ReadNumbers(values, 2)) return false;
        element.SetInt(DIALOGPROP_SPACE_X, values[0]);
        element.SetInt(DIALOGPROP_SPACE_Y, values[1]);
        return ExpectSemicolon();
      }
      break;
    }
    case DIALOGKIND_DLGGROUP:
      if (MatchFlags(parser_, DLGGROUP_FLAGS, element)) return ExpectSemicolon();
      break;
    case DIALOGKIND_TAB:
      if (MatchFlags(parser_, TAB_FLAGS, element)) return ExpectSemicolon();
      break;
    case DIALOGKIND_SCROLLGROUP:
      if (MatchFlags(parser_, SCROLL_FLAGS, element)) return ExpectSemicolon();
      break;
    case DIALOGKIND_ARROWBUTTON:
      if (MatchFlags(parser_, ARROW_FLAGS, element)) return ExpectSemicolon();
      break;
    case DIALOGKIND_MULTILINEEDIT:
      if (MatchFlags(parser_, MULTILINE_FLAGS, element)) return ExpectSemicolon();
      break;
    case DIALOGKIND_COLORFIELD:
      if (MatchFlags(parser_, COLORFIELD_FLAGS, element)) return ExpectSemicolon();
      break;
    case DIALOGKIND_DIALOG:
      // WinRes reads up to and including the closing brace of its own block and expects no
      // semicolon after it.
      if (parser_.IsIdent("WINRES")) return WinRes(element);
      break;
    default: break;
  }
  *handled = false;
  return true;
}

// Sets handled only for SIZE. The two numbers become width and height, and a negative one goes
// through SizeValue.
bool DialogReader::SizeItem(BaseContainer& element, bool* handled)
{
  *handled = parser_.IsIdent("SIZE");
  if (!*handled) return true;
  int32 size[2] = {};
  if (!ReadNumbers(size, 2)) return false;
  element.SetInt(DIALOGPROP_POS_W, SizeValue(size[0]));
  element.SetInt(DIALOGPROP_POS_H, SizeValue(size[1]));
  return ExpectSemicolon();
}

// POS x, y, w, h; the width and height are stored as written, without the relative conversion that
// SIZE applies, and they overwrite any earlier SIZE.
bool DialogReader::PosItem(BaseContainer& element, bool* handled)
{
  *handled = parser_.IsIdent("POS");
  if (!*handled) return true;
  int32 position[4] = {};
  if (!ReadNumbers(position, 4)) return false;
  element.SetInt(DIALOGPROP_POS_X, position[0]);
  element.SetInt(DIALOGPROP_POS_Y, position[1]);
  element.SetInt(DIALOGPROP_POS_W, position[2]);
  element.SetInt(DIALOGPROP_POS_H, position[3]);
  return ExpectSemicolon();
}

// The keywords accepted here come from the plug-in whose id Element stored under
// DIALOGPROP_CUSTOMGUI. When no such plug-in is registered, every keyword fails.
bool DialogReader::CustomItem(BaseContainer& element)
{
  auto* gui = dynamic_cast<CustomGuiRegistration*>(
    FindPluginEntry(element.GetInt(DIALOGPROP_CUSTOMGUI), PLUGINTYPE_CUSTOMGUI));
  const ResourceDataTypeKeyword* table = gui ? gui->GetProperties() : nullptr;
  const ResourceDataTypeKeyword* item = nullptr;
  for (; table && table->form != CUSTOMITEM_END; table++) {
    if (table->keyword && parser_.IsIdent(table->keyword)) {
      item = table;
      break;
    }
  }
  if (!item) return Fail();
  ContainerData value;
  switch (item->form) {
    // A flag keyword takes no value and stores 1.
    case CUSTOMITEM_FLAG: value.InitLong(1); break;
    case CUSTOMITEM_LONG:
    case CUSTOMITEM_REAL:
    case CUSTOMITEM_STRING:
    case CUSTOMITEM_VECTOR: {
      static constexpr int32 VALUE_KINDS[] = {DA_LONG, DA_REAL, DA_STRING, DA_VECTOR};
      // For example, a form of CUSTOMITEM_REAL (3) gives index 3 - 2 = 1 and so reads a DA_REAL
      // value. A string value can name a text, which is why the string set is passed along.
      if (!ParseDescriptionValue(parser_, &strings_, VALUE_KINDS[item->form - CUSTOMITEM_LONG], &value))
        return Fail();
      break;
    }
    default: return Fail();
  }
  // The value is stored under the id that the plug-in's keyword table gives.
  element.SetData(item->id, value);
  return ExpectSemicolon();
}

bool DialogReader::Childs(BaseContainer& element)
{
  if (parser_.Scan() != TOKEN_LBRACE) return Fail();
  BaseContainer entries;
  while (true) {
    const int32 token = parser_.Scan();
    if (token == TOKEN_SEMICOLON) continue;
    if (token == TOKEN_RBRACE) break;
    int32 id = 0;
    // The id of an entry is either a symbol, looked up in the symbol table, or a literal number.
    if (token == TOKEN_IDENT)
      id = SymbolTable::FindValue(symbols_, String(parser_.GetText()));
    else if (token != TOKEN_NUMBER || !parser_.GetLong(&id))
      return Fail();
    if (!ExpectComma()) return false;
    if (parser_.Scan() != TOKEN_IDENT) return Fail();
    const String text = FindText(String(parser_.GetText()));
    // Entries may share an id: each is appended, in file order.
    if (!entries.InsData(id, ContainerData(text))) return false;
    if (!ExpectSemicolon()) return false;
  }
  // The entries are only added once the whole list has been read, so an error inside the braces
  // leaves the element without any CHILDS container.
  return element.InsContainer(DIALOGPROP_CHILD, entries) != nullptr;
}

bool DialogReader::WinRes(BaseContainer& element)
{
  // The block is read into the stored child container, which is why the pointer returned by
  // InsContainer is used rather than a local copy.
  BaseContainer* block = element.InsContainer(DIALOGPROP_CHILD, BaseContainer(DIALOGKIND_WINRES));
  return block && ReadBlock(*block, DIALOGKIND_WINRES);
}

bool DialogReader::Element(BaseContainer& parent)
{
  int32 kind = 0;
  int32 align = 0;
  // The built-in keywords are tried first, so a custom GUI plug-in whose name is one of these
  // keywords is never matched here.
  for (const ElementKeyword& keyword : ELEMENT_KEYWORDS) {
    if (!parser_.IsIdent(keyword.keyword)) continue;
    kind = keyword.kind;
    align = keyword.align;
    break;
  }
  int32 customGui = 0;
  if (kind == 0) {
    // Depth first over the plug-in tree, an entry's children before its next sibling.
    auto* gui =
      dynamic_cast<CustomGuiRegistration*>(FindCustomGuiPlugin(GetFirstPluginEntry(), parser_.GetText()));
    if (!gui) return Fail();
    kind = DIALOGKIND_CUSTOMGUI;
    align = CUSTOMGUI_ALIGN;
    customGui = gui->GetPluginId();
  }

  BaseContainer element(kind);
  const int32 token = parser_.Scan();
  int32 number = 0;
  // An element needs no id: when a "{" follows at once, it is put back so that ReadBlock can read
  // it.
  if (token == TOKEN_LBRACE)
    parser_.UngetToken();
  else if (token == TOKEN_NUMBER && parser_.GetLong(&number))
    element.SetInt(DIALOGPROP_ID, number);
  else if (token == TOKEN_IDENT)
    element.SetString(DIALOGPROP_ID, String(parser_.GetText()));
  else
    return Fail();
  element.SetInt(DIALOGPROP_ALIGN, align);

  // The defaults and the block are written through the returned pointer, into the container held
  // by parent.
  BaseContainer* child = parent.InsContainer(DIALOGPROP_CHILD, element);
  if (!child) return false;
  if (kind == DIALOGKIND_GROUP || kind == DIALOGKIND_RADIOGROUP) {
    // The spacing defaults to 4 by 4 before the block is read, so a SPACE item in the block
    // replaces it.
    child->SetInt(DIALOGPROP_SPACE_X, 4);
    child->SetInt(DIALOGPROP_SPACE_Y, 4);
  } else if (kind == DIALOGKIND_CUSTOMGUI) {
    // CustomItem reads this id to find the plug-in's keywords, so it must be stored before
    // ReadBlock runs.
    child->SetInt(DIALOGPROP_CUSTOMGUI, customGui);
  }
  return ReadBlock(*child, kind);
}

String DialogReader::FindText(const String& textName)
{
  // Only the texts already in the string set are searched: for a dialog, these are the texts of
  // its own text file.
  if (const CResourceObject* entry = strings_.FindByName(textName)) return entry->GetData()->GetString(0);
  const String path = parser_.GetFilename().GetFullString();
  const String line = String::FromLong(parser_.GetLine());
  const String fallback =
    String("Missing text ") + textName + String(" (") + path + String(", line ") + line + String(")");
  // The message shows the text name, the file and the parser's current line, and reading then goes
  // on with an empty text.
  TextDialog(MessageText(GeLoadStringArg3(IDS_DIALOG_MISSING_TEXT, textName, path, line), fallback),
             DLG_ICONEXCLAMATION);
  return String();
}

} // namespace

DialogResourceSet::DialogResourceSet() : CResource(CRESOURCE_DIALOGS) {}

// Returns null when memory runs out; otherwise the set is bound to the given folders right away.
DialogResourceSet* DialogResourceSet::Create(SymbolTable* symbols, const Filename& resourceFolder,
                                             const Filename& stringsFolder)
{
  auto* set = new (std::nothrow) DialogResourceSet;
  if (set) set->Bind(symbols, resourceFolder, stringsFolder);
  return set;
}

void DialogResourceSet::Bind(SymbolTable* symbols, const Filename& resourceFolder,
                             const Filename& stringsFolder)
{
  symbols_ = symbols;
  resource_folder_ = resourceFolder;
  strings_folder_ = stringsFolder;
}

Filename DialogResourceSet::GetLayoutFile(const String& name) const
{
  // For example, the name "prefs" gives <resource folder>/res/dialogs/prefs.res.
  return resource_folder_ + Filename("res") + Filename("dialogs") + Filename(name + String(".res"));
}

Filename DialogResourceSet::GetTextFile(const String& name) const
{
  // An empty strings folder falls back to the resource folder followed by the name that
  // GetStringsFolderName gives.
  const Filename folder =
    strings_folder_.Content() ? strings_folder_ : resource_folder_ + Filename(GetStringsFolderName());
  return folder + Filename("dialogs") + Filename(name + String(".str"));
}

bool DialogResourceSet::LoadDialog(const String& name)
{
  if (name.IsEmpty()) return false;
  // A dialog already in the set is never read again; Reload has to flush the set first.
  if (CResource::FindByName(name)) return true;
  // Names reach here from scripts too: one with a separator would read a file outside the folder. An
  // unbound set has no folder to read from.
  if (!IsPathSafeName(name) || !resource_folder_.Content()) return false;
  // The texts of the previously loaded dialog are dropped first, so that FindText can only find
  // texts from this dialog's own file.
  strings_.Flush();

  bool result = true;
  {
    TextParser texts;
    // The text file is optional: when it cannot be opened, result stays true and each NAME lookup
    // reports its text as missing.
    if (texts.Open(GetTextFile(name), FILE_DIALOG) == TEXTPARSER_OPEN_OK) {
      DialogReader reader(texts, symbols_, strings_);
      // A faulty text file still leaves the dialog to read, with the texts before the error.
      result = reader.ReadTexts(name);
    }
  }
  TextParser layout;
  if (layout.Open(GetLayoutFile(name), FILE_DIALOG) != TEXTPARSER_OPEN_OK) return false;
  DialogReader reader(layout, symbols_, strings_);
  // True only when both the layout and the text file were read without error, but the dialog can
  // be in the set even when this is false.
  return reader.ReadLayout(name, *this) && result;
}

CResourceObject* DialogResourceSet::FindByName(const String& name)
{
  if (CResourceObject* dialog = CResource::FindByName(name)) return dialog;
  // The result of LoadDialog is not used: the second search decides the answer, and gives null
  // when the name still does not match any dialog.
  LoadDialog(name);
  return CResource::FindByName(name);
}

CResourceObject* DialogResourceSet::FindById(int32 id)
{
  if (CResourceObject* dialog = CResource::FindById(id)) return dialog;
  // A missing id is loaded through its symbol name. When the symbol table has no name for the id,
  // nothing is read.
  const String name = SymbolTable::FindName(symbols_, id);
  if (name.IsEmpty()) return nullptr;
  LoadDialog(name);
  return CResource::FindById(id);
}

int32 DialogResourceSet::Reload()
{
  const int32 start = GeGetTimer();
  // Empties the set first, so every dialog is read again from its file.
  Flush();
  BrowseFiles files;
  files.Init(resource_folder_ + Filename("res") + Filename("dialogs"), false);
  const String suffix(".res");
  while (files.GetNext()) {
    if (files.IsDir()) continue;
    const String file = files.GetName().GetFullString();
    int32 at = 0;
    // The dialog name is the file name up to the last ".res" it contains: "prefs.res" loads
    // "prefs". Failures of single files are not counted, and the method answers 1 in every case.
    if (file.FindLast(suffix, &at)) LoadDialog(file.Left(at));
  }
  const std::string report = "Dialog resources loaded in " + std::to_string(GeGetTimer() - start) + " ms";
  GeDebugSink(report.c_str(), __LINE__, __FILE__);
  return 1;
}

int32 DialogResourceSet::ExtEdit(int32 id, int32 flag)
{
  // FindById can load the dialog from its files first. An unknown id still answers 1, without
  // opening anything.
  const CResourceObject* dialog = FindById(id);
  if (!dialog) return 1;
  // The text file opened is the one the dialog's texts are read from.
  const Filename file = flag != 0 ? GetTextFile(dialog->GetName()) : GetLayoutFile(dialog->GetName());
  GeExecuteFile(file.GetFullString().GetUtf8());
  return 1;
}

// The set starts unbound: LoadDialog refuses every name until BindProgramDialogResourceSet has
// given it a resource folder.
CResource* NewProgramDialogResourceSet() { return new (std::nothrow) DialogResourceSet; }

bool BindProgramDialogResourceSet(CResource* set)
{
  auto* dialogs = dynamic_cast<DialogResourceSet*>(set);
  if (!dialogs) return false;
  // Binding to an empty strings folder makes GetTextFile look for the texts below the program's
  // resource path.
  dialogs->Bind(GeGetProgramSymbols(), GeGetResourcePath(), Filename());
  return true;
}
