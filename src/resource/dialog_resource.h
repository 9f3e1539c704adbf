// Dialog resources: the layouts of the program's and the plug-ins' dialogs. A dialog "<name>" has a layout
// file res/dialogs/<name>.res below a resource folder and a text file dialogs/<name>.str below the
// language folder; the layout names its texts through symbols that the text file defines. Reading a
// dialog turns the layout into a tree of BaseContainers, one per element (group, gadget, custom GUI
// element), whose container id is the element's kind and whose texts are already resolved. The dialog
// builder creates the gadgets from that tree; this file only reads and keeps it.
//
// Text file:   DIALOGSTRINGS name { text-name "text"; ... }
// Layout file: DIALOG name { items }   where an item is a property ("NAME IDS_X;", "SIZE 10, 20;", ...)
//              or an element: keyword [number | identifier] { items }
// Keywords are case-sensitive; every item but an element, a CHILDS block and a WINRES block ends with
// ";". Only the first DIALOG (DIALOGSTRINGS) block of a file is read. A syntax error shows string 13846
// with the file's full path and line; what was read before it stays.
#pragma once

#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
#include "resource/resource_set.h"

class SymbolTable;

// Element kinds: the container id of an element's container.
enum : int32
{
  DIALOGKIND_DIALOG = int32(GeFourCC("rdlg")), // the root
  DIALOGKIND_WINRES = int32(GeFourCC("oldw")), // the block after WINRES
  DIALOGKIND_GROUP = int32(GeFourCC("grup")),
  DIALOGKIND_DLGGROUP = int32(GeFourCC("dlgg")),
  DIALOGKIND_RADIOGROUP = int32(GeFourCC("rgrp")),
  DIALOGKIND_WINDOWPIN = int32(GeFourCC("wpin")),
  DIALOGKIND_SEPARATOR = int32(GeFourCC("wsep")),
  DIALOGKIND_TAB = int32(GeFourCC("dtab")),
  DIALOGKIND_SCROLLGROUP = int32(GeFourCC("sgrp")),
  DIALOGKIND_EDITTEXT = int32(GeFourCC("edit")),
  DIALOGKIND_MULTILINEEDIT = int32(GeFourCC("edmt")),
  DIALOGKIND_EDITNUMBER = int32(GeFourCC("numb")),
  DIALOGKIND_EDITNUMBERARROWS = int32(GeFourCC("numa")),
  DIALOGKIND_COMBOBOX = int32(GeFourCC("cmbo")),
  DIALOGKIND_POPUPBUTTON = int32(GeFourCC("popb")),
  DIALOGKIND_CHECKBOX = int32(GeFourCC("chck")),
  DIALOGKIND_STATICTEXT = int32(GeFourCC("text")),
  DIALOGKIND_SLIDER = int32(GeFourCC("sldr")),
  DIALOGKIND_EDITSLIDER = int32(GeFourCC("slnm")),
  DIALOGKIND_BUTTON = int32(GeFourCC("bttn")),
  DIALOGKIND_USERAREA = int32(GeFourCC("ownr")),
  DIALOGKIND_COLORFIELD = int32(GeFourCC("cfld")),
  DIALOGKIND_RADIOGADGET = int32(GeFourCC("rgad")),
  DIALOGKIND_SPECIALRADIO = int32(GeFourCC("sbtn")),
  DIALOGKIND_ARROWBUTTON = int32(GeFourCC("arrg")),
  DIALOGKIND_LISTVIEW = int32(GeFourCC("list")),
  DIALOGKIND_SUBDIALOG = int32(GeFourCC("subd")),
  DIALOGKIND_CUSTOMGUI = int32(GeFourCC("sdk8")), // a registered custom GUI type, named by its symbol
};

// Properties any element (the dialog too) can carry.
enum : int32
{
  DIALOGPROP_ID = int32(GeFourCC("rsid")),     // int32, or the identifier's text as a String
  DIALOGPROP_ALIGN = int32(GeFourCC("algn")),  // DIALOGALIGN_* bits
  DIALOGPROP_NAME = int32(GeFourCC("name")),   // the element's text
  DIALOGPROP_LAYOUT = int32(GeFourCC("laym")), // DIALOGLAYOUT_OPEN after OPEN
  DIALOGPROP_EDIT_HEIGHT = int32(GeFourCC("defh")),
  // A child element, appended in file order (the id repeats); for combo boxes and pop-up buttons
  // also the container of CHILDS entries (id = entry id, value = its text).
  DIALOGPROP_CHILD = int32(GeFourCC("chld")),
  DIALOGPROP_POS_X = int32(GeFourCC("posx")),
  DIALOGPROP_POS_Y = int32(GeFourCC("posy")),
  DIALOGPROP_POS_W = int32(GeFourCC("posw")),
  DIALOGPROP_POS_H = int32(GeFourCC("posh")),
  DIALOGPROP_CUSTOMGUI = int32(GeFourCC("sdk8")), // the custom GUI type's plug-in id
};

// Kind properties.
enum : int32
{
  // Groups and radio groups.
  DIALOGPROP_COLUMNS = int32(GeFourCC("cols")),
  DIALOGPROP_ROWS = int32(GeFourCC("rows")),
  DIALOGPROP_EQUAL_ROWS = int32(GeFourCC("eqrw")),
  DIALOGPROP_EQUAL_COLS = int32(GeFourCC("eqcl")),
  DIALOGPROP_TITLECHECKBOX = 4096, // a plain number, not a four-character code
  DIALOGPROP_BORDERSTYLE = int32(GeFourCC("bdst")),
  DIALOGPROP_BORDERSIZE_LEFT = int32(GeFourCC("bszl")),
  DIALOGPROP_BORDERSIZE_TOP = int32(GeFourCC("bszt")),
  DIALOGPROP_BORDERSIZE_RIGHT = int32(GeFourCC("bszr")),
  DIALOGPROP_BORDERSIZE_BOTTOM = int32(GeFourCC("bszb")),
  DIALOGPROP_SPACE_X = int32(GeFourCC("spcx")),
  DIALOGPROP_SPACE_Y = int32(GeFourCC("spcy")),
  // Tabs: 0 tabs, 1 none, 2 cycle, 3 radio.
  DIALOGPROP_TAB_SELECTION = int32(GeFourCC("tbsl")),
  // Scroll groups.
  DIALOGPROP_SCROLL_V = int32(GeFourCC("scrv")),
  DIALOGPROP_SCROLL_H = int32(GeFourCC("scrh")),
  DIALOGPROP_SCROLL_BORDER = int32(GeFourCC("scrb")),
  DIALOGPROP_SCROLL_STATUSBAR = int32(GeFourCC("scrs")),
  DIALOGPROP_SCROLL_AUTO_H = int32(GeFourCC("scah")),
  DIALOGPROP_SCROLL_AUTO_V = int32(GeFourCC("scav")),
  DIALOGPROP_SCROLL_NOBLIT = int32(GeFourCC("scnb")),
  DIALOGPROP_SCROLL_LEFT = int32(GeFourCC("scle")),
  // Arrow buttons: 1 left, right, up, down, then the small ones, 8 small down.
  DIALOGPROP_ARROW_TYPE = int32(GeFourCC("arrt")),
};

// Flags stored under small numbers, by kind.
enum : int32
{
  DIALOGPROP_DLGGROUP_OK = 1,
  DIALOGPROP_DLGGROUP_CANCEL = 2,
  DIALOGPROP_DLGGROUP_HELP = 4,
  DIALOGPROP_MULTILINE_MONOSPACED = 1,
  DIALOGPROP_MULTILINE_SYNTAXCOLOR = 2,
  DIALOGPROP_MULTILINE_STATUSBAR = 4,
  DIALOGPROP_COLORFIELD_NOBRIGHTNESS = 1,
  DIALOGPROP_COLORFIELD_NOCOLOR = 2,
  DIALOGPROP_COLORFIELD_TEXLUME = 4,
};

// Alignment bits: vertical in bits 0-2, horizontal in bits 3-5; both sides set is "fit".
enum : int32
{
  DIALOGALIGN_TOP = 1,
  DIALOGALIGN_BOTTOM = 2,
  DIALOGALIGN_SCALE_V = 4,
  DIALOGALIGN_LEFT = 8,
  DIALOGALIGN_RIGHT = 16,
  DIALOGALIGN_SCALE_H = 32,
  DIALOGALIGN_FIT_V = DIALOGALIGN_TOP | DIALOGALIGN_BOTTOM,
  DIALOGALIGN_FIT_H = DIALOGALIGN_LEFT | DIALOGALIGN_RIGHT,
};

constexpr int32 DIALOGLAYOUT_OPEN = 2;
// A negative SIZE number n is stored as |n| << 14: sizes of 16384 and more are the builder's relative
// units, not pixels.
constexpr int32 DIALOG_SIZE_RELATIVE_SHIFT = 14;

// Border styles of BORDERSTYLE; there is no 10 or 11.
enum : int32
{
  DIALOGBORDER_NONE = 0,
  DIALOGBORDER_THIN_IN = 1,
  DIALOGBORDER_THIN_OUT = 2,
  DIALOGBORDER_IN = 3,
  DIALOGBORDER_OUT = 4,
  DIALOGBORDER_GROUP_IN = 5,
  DIALOGBORDER_GROUP_OUT = 6,
  DIALOGBORDER_OUT2 = 7,
  DIALOGBORDER_OUT3 = 8,
  DIALOGBORDER_BLACK = 9,
  DIALOGBORDER_GROUP_TOP = 12,
};

// The messages of the reader; the description reader shows the same two.
constexpr int32 IDS_DIALOG_MISSING_TEXT = 13844; // text-name, full path, line
constexpr int32 IDS_DIALOG_WRONG_NAME = 13845;

// A set of dialogs ('rdlg'): each object is one dialog (name = the name after DIALOG in the layout,
// id = that name's symbol value, data = the root element container, id DIALOGKIND_DIALOG). Dialogs are
// read on demand by FindByName and FindById, or all at once by Reload, and stay until the next Reload
// or the set's deletion.
class DialogResourceSet : public CResource
{
public:
  // An unbound set: it reads nothing until Bind gives it its folders.
  DialogResourceSet();
  ~DialogResourceSet() override = default;

  // A new set bound to the folders; null when memory runs out. resourceFolder holds res/dialogs;
  // an empty stringsFolder means resourceFolder/strings_<language>. The symbol table is not owned.
  static DialogResourceSet* Create(SymbolTable* symbols, const Filename& resourceFolder,
                                   const Filename& stringsFolder);
  void Bind(SymbolTable* symbols, const Filename& resourceFolder, const Filename& stringsFolder);
  // The set's symbol table; null for a null set.
  static SymbolTable* GetSymbolTable(const DialogResourceSet* set) { return set ? set->symbols_ : nullptr; }

  // Reads the dialog of that name unless the set holds it already. False for an empty name, a name
  // with a path separator, a layout file that does not open, or a syntax error in either file (the
  // dialog then stays with what was read before the error).
  bool LoadDialog(const String& name);

  // Search, and when nothing is found load the dialog (by the id's symbol name) and search again.
  CResourceObject* FindByName(const String& name) override;
  CResourceObject* FindById(int32 id) override;
  // Deletes every dialog and reads every layout file of the folder again; the time taken goes to the
  // debug sink. Answers 1.
  int32 Reload() override;
  // Opens the text file (flag not 0) or the layout file of the dialog with that id with the desktop's
  // "open". Answers 1, also when no dialog has the id.
  int32 ExtEdit(int32 id, int32 flag) override;

  // The texts of the dialog read last: one object per text, name = its symbol name, id = the symbol's
  // value, data entry 0 = the text.
  CResource* GetDialogStrings() { return &strings_; }
  const Filename& GetResourceFolder() const { return resource_folder_; }
  const Filename& GetStringsFolder() const { return strings_folder_; }
  // The files a dialog of that name is read from.
  Filename GetLayoutFile(const String& name) const;
  Filename GetTextFile(const String& name) const;

private:
  SymbolTable* symbols_ = nullptr;
  Filename resource_folder_;
  Filename strings_folder_;
  CResource strings_;
};

// The program's set, created empty by the command resource module and bound once the program's symbols
// are loaded; null when memory runs out.
CResource* NewProgramDialogResourceSet();
// Binds a set made by NewProgramDialogResourceSet to the program's symbols and resource folder (texts
// from resource/strings_<language>). False when set is not a dialog resource set.
bool BindProgramDialogResourceSet(CResource* set);
