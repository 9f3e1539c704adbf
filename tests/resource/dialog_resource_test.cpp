// Dialog resources: the element tree of a layout, its item rules and errors, the texts, loading on
// demand, the custom GUI elements of registered plug-ins and reading a whole folder.
#include "resource/dialog_resource.h"

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base_container.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_vector.h"
#include "plugin/plugin_entry.h"
#include "resource/commands.h"
#include "resource/resource_test_folder.h"
#include "resource/shipped_resource_fixture.h"
#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "resource/text_parser.h"
#include "system/ge_startup_path.h"

namespace {

int32 Code(const char (&code)[5]) { return int32(GeFourCC(code)); }

// The element tree as one line: each element's kind, its children in brackets, "*" for a CHILDS list.
std::string Describe(const BaseContainer& element)
{
  const int32 kind = element.GetId();
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += char((uint32(kind) >> shift) & 0xFF);
  std::string children;
  for (int32 i = 0; i < element.GetCount(); i++) {
    if (element.GetIndexId(i) != DIALOGPROP_CHILD) continue;
    const BaseContainer* child = const_cast<BaseContainer&>(element).GetIndexData(i)->GetContainer();
    if (!children.empty()) children += " ";
    children += child->GetId() == -1 ? "*" : Describe(*child);
  }
  return children.empty() ? text : text + "[" + children + "]";
}

// The n-th child element (or CHILDS list) of element.
BaseContainer* Child(BaseContainer* element, int32 n)
{
  for (int32 i = 0; element && i < element->GetCount(); i++)
    if (element->GetIndexId(i) == DIALOGPROP_CHILD && n-- == 0)
      return element->GetIndexData(i)->GetContainer();
  return nullptr;
}

class DialogResourceTest : public ResourceTestFolder
{
protected:
  void SetUp() override
  {
    ResourceTestFolder::SetUp();
    const char* names[] = {"X", "IDD_MISSING", "IDC_X", "IDS_A", "IDS_B", "IDS_EMPTY", "Y", "IDD_A", "IDD_B"};
    int32 value = 500;
    for (const char* name : names) ASSERT_TRUE(symbols_.Add(String(name), value++));
    set_ = DialogResourceSet::Create(&symbols_, Name(""), Name("strings_us"));
    ASSERT_NE(set_, nullptr);
    TextsX();
  }
  void TearDown() override
  {
    delete set_;
    ResourceTestFolder::TearDown();
  }

  void Layout(const std::string& name, const std::string& text) const
  {
    MakeFile("res/dialogs/" + name + ".res", text);
  }
  void Texts(const std::string& name, const std::string& text) const
  {
    MakeFile("strings_us/dialogs/" + name + ".str", text);
  }
  // The usual texts of dialog X.
  void TextsX() const { Texts("X", "DIALOGSTRINGS X { IDS_A \"Alpha\"; IDS_B \"Beta\"; IDS_EMPTY \"\"; }"); }
  // Loads the layout text as dialog X into a fresh set and answers its root.
  BaseContainer* Read(const std::string& text, bool expected = true)
  {
    Layout("X", text);
    set_->Flush();
    EXPECT_EQ(set_->LoadDialog(String("X")), expected) << text;
    CResourceObject* dialog = set_->CResource::FindByName(String("X"));
    return dialog ? dialog->GetData() : nullptr;
  }
  std::string LayoutPath(const std::string& name) const { return Path("res/dialogs/" + name + ".res"); }

  // Expects that the boxes shown from first on are one each with these parts in its text, in this order,
  // all with the exclamation icon.
  void ExpectBoxes(const std::vector<std::vector<std::string>>& parts, size_t first = 0)
  {
    const std::vector<ScriptedMessageBox::Shown> shown = boxes_.GetShown();
    ASSERT_EQ(shown.size(), first + parts.size()) << (shown.empty() ? "" : shown.back().text.GetUtf8());
    for (size_t i = 0; i < parts.size(); i++) {
      const std::string text = shown[first + i].text.GetUtf8();
      EXPECT_EQ(shown[first + i].flags & DLG_ICONEXCLAMATION, DLG_ICONEXCLAMATION);
      size_t at = 0;
      for (const std::string& part : parts[i]) {
        at = text.find(part, at);
        ASSERT_NE(at, std::string::npos) << text << " / " << part;
        at += part.size();
      }
    }
  }

  SymbolTable symbols_;
  DialogResourceSet* set_ = nullptr;
};

TEST_F(DialogResourceTest, LayoutBecomesAnElementTree)
{
  BaseContainer* root = Read(
    "// a comment\nDIALOG X\n{\n  GROUP 5\n  {\n    STATICTEXT IDC_A { NAME IDS_A; SIZE -10, 0; }\n  }\n}\n");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(boxes_.GetShown().empty());
  EXPECT_EQ(Describe(*root), "rdlg[grup[text]]");
  const CResourceObject* dialog = set_->CResource::FindByName(String("X"));
  EXPECT_EQ(dialog->GetId(), 500);
  EXPECT_EQ(set_->GetType(), CRESOURCE_DIALOGS);

  BaseContainer* group = Child(root, 0);
  // The entries in the order they were made: id, alignment, then the kind's additions.
  const int32 order[] = {DIALOGPROP_ID, DIALOGPROP_ALIGN, DIALOGPROP_SPACE_X, DIALOGPROP_SPACE_Y,
                         DIALOGPROP_CHILD};
  ASSERT_EQ(group->GetCount(), 5);
  for (int32 i = 0; i < 5; i++) EXPECT_EQ(group->GetIndexId(i), order[i]) << i;
  EXPECT_EQ(group->GetInt(DIALOGPROP_ID), 5);
  EXPECT_EQ(group->GetInt(DIALOGPROP_ALIGN), 9);
  EXPECT_EQ(group->GetInt(DIALOGPROP_SPACE_X), 4);
  EXPECT_EQ(group->GetInt(DIALOGPROP_SPACE_Y), 4);

  BaseContainer* text = Child(group, 0);
  EXPECT_EQ(text->GetData(DIALOGPROP_ID)->GetType(), DA_STRING);
  EXPECT_EQ(text->GetString(DIALOGPROP_ID).GetUtf8(), "IDC_A");
  EXPECT_EQ(text->GetInt(DIALOGPROP_ALIGN), 24);
  EXPECT_EQ(text->GetString(DIALOGPROP_NAME).GetUtf8(), "Alpha");
  EXPECT_EQ(text->GetInt(DIALOGPROP_POS_W), 163840);
  EXPECT_EQ(text->GetInt(DIALOGPROP_POS_H, -1), 0);
  EXPECT_EQ(set_->GetDialogStrings()->GetCount(), 3);
}

struct AlignCase
{
  const char* element; // keyword of the element read
  const char* items;
  int32 expected;
};

TEST_F(DialogResourceTest, AlignmentKeywordsChangeTheBits)
{
  const AlignCase cases[] = {
    {"STATICTEXT", "ALIGN_LEFT;", 8},
    {"STATICTEXT", "ALIGN_LEFT; FIT_V;", 11},
    {"LISTVIEW", "CENTER_H;", 39},
    {"LISTVIEW", "CENTER_V;", 60},
    {"LISTVIEW", "ALIGN_TOP;", 61},
    {"LISTVIEW", "ALIGN_RIGHT;", 55},
    {"GROUP", "ALIGN_BOTTOM;", 10},
    {"GROUP", "SCALE_V;", 15},
    {"STATICTEXT", "SCALE_H; CENTER_H;", 32}, // the scale bit stays
    {"WINDOWPIN", "FIT_H; ALIGN_TOP;", 25},
    {"SCROLLGROUP", "", 27},
    {"ARROWBUTTON", "", 9},
    {"SUBDIALOG", "", 63},
    {"SEPARATOR", "", 24},
  };
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.items);
    BaseContainer* element =
      Child(Read(std::string("DIALOG X { ") + c.element + " { " + c.items + " } }"), 0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetInt(DIALOGPROP_ALIGN), c.expected);
  }
  // The dialog itself starts without an alignment: a missing one counts as 0.
  BaseContainer* root = Read("DIALOG X { FIT_H; }");
  EXPECT_EQ(root->GetInt(DIALOGPROP_ALIGN), 24);
  EXPECT_TRUE(boxes_.GetShown().empty());
}

struct PropertyCase
{
  int32 child; // index of the element under the root
  int32 id;
  int32 expected;
};

TEST_F(DialogResourceTest, ItemsStoreTheirProperties)
{
  BaseContainer* root =
    Read("DIALOG X {\n"
         "  GROUP { COLUMNS 3; ROWS 2; EQUAL_ROWS; EQUAL_COLS; TITLECHECKBOX; BORDERSTYLE BORDER_GROUP_TOP;\n"
         "          BORDERSIZE 1, 2, 3, 4; SPACE 7, 8; OPEN; EDITH 12; SIZE 5, -2; }\n"
         "  RADIOGROUP 9 { BORDERSTYLE BORDER_BLACK; }\n"
         "  DLGGROUP { OK; CANCEL; HELP; }\n"
         "  TAB { SELECTION_RADIO; }\n"
         "  SCROLLGROUP { SCROLL_AUTO_H; SCROLL_LEFT; SCROLL_NOBLIT; }\n"
         "  ARROWBUTTON { ARROW_SMALL_DOWN; }\n"
         "  MULTILINEEDIT { MONOSPACED; STATUSBAR; }\n"
         "  COLORFIELD { NOCOLOR; TEXLUME; }\n"
         "  BUTTON { POS 1, -2, -3, 4; }\n"
         "  EDITTEXT { SIZE -131072, -1; }\n"
         "  USERAREA { POS 1, 2, 3, 4; SIZE 10, 20; }\n"
         "}\n");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(boxes_.GetShown().empty());
  EXPECT_EQ(Describe(*root), "rdlg[grup rgrp dlgg dtab sgrp arrg edmt cfld bttn edit ownr]");
  const PropertyCase cases[] = {
    {0, DIALOGPROP_COLUMNS, 3},
    {0, DIALOGPROP_ROWS, 2},
    {0, DIALOGPROP_EQUAL_ROWS, 1},
    {0, DIALOGPROP_EQUAL_COLS, 1},
    {0, DIALOGPROP_TITLECHECKBOX, 1},
    {0, 4096, 1},
    {0, DIALOGPROP_BORDERSTYLE, 12},
    {0, DIALOGPROP_BORDERSIZE_LEFT, 1},
    {0, DIALOGPROP_BORDERSIZE_BOTTOM, 4},
    {0, DIALOGPROP_SPACE_X, 7},
    {0, DIALOGPROP_SPACE_Y, 8},
    {0, DIALOGPROP_LAYOUT, 2},
    {0, DIALOGPROP_EDIT_HEIGHT, 12},
    {0, DIALOGPROP_POS_W, 5},
    {0, DIALOGPROP_POS_H, 32768},
    {1, DIALOGPROP_ID, 9},
    {1, DIALOGPROP_BORDERSTYLE, 9},
    {2, 1, 1},
    {2, 2, 1},
    {2, 4, 1},
    {3, DIALOGPROP_TAB_SELECTION, 3},
    {4, DIALOGPROP_SCROLL_H, 1},
    {4, DIALOGPROP_SCROLL_AUTO_H, 1},
    {4, DIALOGPROP_SCROLL_LEFT, 1},
    {4, DIALOGPROP_SCROLL_NOBLIT, 1},
    {5, DIALOGPROP_ARROW_TYPE, 8},
    {6, 1, 1},
    {6, 4, 1},
    {7, 2, 1},
    {7, 4, 1},
    {8, DIALOGPROP_POS_Y, -2}, // POS keeps its numbers
    {8, DIALOGPROP_POS_W, -3},
    {9, DIALOGPROP_POS_W, INT_MAX}, // |n| << 14 beyond 32 bits saturates
    {9, DIALOGPROP_POS_H, 16384},
    {10, DIALOGPROP_POS_X, 1},
    {10, DIALOGPROP_POS_W, 10}, // a later SIZE replaces the size of POS
    {10, DIALOGPROP_POS_H, 20},
  };
  for (const PropertyCase& c : cases) {
    BaseContainer* element = Child(root, c.child);
    ASSERT_NE(element, nullptr) << c.child;
    EXPECT_EQ(element->GetInt(c.id, -99), c.expected) << c.child << " " << c.id;
  }
  // Flags that the keywords did not name stay absent, and an element without a number or identifier
  // has no id.
  EXPECT_EQ(Child(root, 2)->FindIndex(DIALOGPROP_ID), -1);
  EXPECT_EQ(Child(root, 4)->FindIndex(DIALOGPROP_SCROLL_V), -1);
  EXPECT_EQ(Child(root, 6)->FindIndex(2), -1);
}

struct ErrorCase
{
  const char* text;
  int32 line;
  const char* kept; // Describe of what was read, null when no dialog was made
};

TEST_F(DialogResourceTest, SyntaxErrorsReportFileAndLineAndKeepWhatWasRead)
{
  const ErrorCase cases[] = {
    {"DIALOG X {\n  STATICTEXT { SIZE 10, 20 }\n}", 2, "rdlg[text]"}, // SIZE needs its ";"
    {"DIALOG X {\n  STATICTEXT { SIZE 10 20; }\n}", 2, "rdlg[text]"},
    {"DIALOG X {\n  GROUP {\n BORDERSTYLE BORDER_WIDE; } }", 3, "rdlg[grup]"},
    {"DIALOG X {\n  GROUP { }\n  GROUP { OK; }\n}", 3, "rdlg[grup grup]"},
    {"DIALOG X {\n  DLGGROUP { OK; COLUMNS 2; }\n}", 2, "rdlg[dlgg]"},
    {"DIALOG X {\n  DLGGROUP { BUTTON { } }\n}", 2, "rdlg[dlgg]"},
    {"DIALOG X {\n  BUTTON {\n    CHILDS { 1, IDS_A; }\n  }\n}", 3, "rdlg[bttn]"},
    {"DIALOG X {\n  GROUP { WINRES { } }\n}", 2, "rdlg[grup]"},
    {"DIALOG X {\n  FANCYGADGET { }\n}", 2, "rdlg"},
    {"DIALOG X {\n  STATICTEXT \"a\" { }\n}", 2, "rdlg"},
    {"DIALOG X {\n  STATICTEXT 3 ;\n}", 2, "rdlg[text]"},
    {"DIALOG X {\n  NAME 12;\n}", 2, "rdlg"},
    {"DIALOG X {\n  GROUP {\n    STATICTEXT { }\n", 4, "rdlg[grup[text]]"}, // the data ends in a block
    {"DIALOG X\nGROUP { }", 2, "rdlg"},                                     // no "{" after the name
    {"DIALOG 12 { }", 1, nullptr},
    {"\n\nDIALOGS X { }", 3, nullptr},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    boxes_.Clear();
    BaseContainer* root = Read(c.text, false);
    ExpectBoxes({{LayoutPath("X"), std::to_string(c.line)}});
    if (!c.kept) {
      EXPECT_EQ(root, nullptr);
      continue;
    }
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Describe(*root), c.kept);
  }
}

TEST_F(DialogResourceTest, TextsOfNamesAndChildEntries)
{
  BaseContainer* root = Read("DIALOG X {\n"
                             "  NAME IDS_B;\n"
                             "  COMBOBOX {\n"
                             "    NAME IDS_EMPTY;\n"
                             "    CHILDS { 1, IDS_A; 1, IDS_B; ; IDC_X, IDS_A;\n"
                             "      2, IDS_NONE; }\n"
                             "    CHILDS { 3, IDS_A; }\n"
                             "  }\n"
                             "  POPUPBUTTON { NAME IDS_NONE; }\n"
                             "}\n");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetString(DIALOGPROP_NAME).GetUtf8(), "Beta");
  EXPECT_EQ(Describe(*root), "rdlg[cmbo[* *] popb]");
  BaseContainer* combo = Child(root, 0);
  EXPECT_EQ(combo->FindIndex(DIALOGPROP_NAME), -1); // an empty text sets nothing

  // Every entry is kept, ids repeated, in file order; a missing text leaves it empty.
  BaseContainer* entries = Child(combo, 0);
  const std::pair<int32, const char*> expected[] = {{1, "Alpha"}, {1, "Beta"}, {502, "Alpha"}, {2, ""}};
  ASSERT_EQ(entries->GetCount(), 4);
  for (int32 i = 0; i < 4; i++) {
    EXPECT_EQ(entries->GetIndexId(i), expected[i].first) << i;
    EXPECT_EQ(entries->GetIndexData(i)->GetString().GetUtf8(), expected[i].second) << i;
  }
  EXPECT_EQ(Child(combo, 1)->GetString(3).GetUtf8(), "Alpha");
  EXPECT_EQ(Child(root, 1)->FindIndex(DIALOGPROP_NAME), -1);
  // The texts the set lacks, each with the file and line where it is named; reading went on.
  ExpectBoxes({{"IDS_NONE", LayoutPath("X"), "6"}, {"IDS_NONE", LayoutPath("X"), "9"}});
}

TEST_F(DialogResourceTest, TextFileProblems)
{
  // No text file: the dialog is read without texts (the file layer reports the file), and every NAME
  // reports its text.
  std::filesystem::remove(Path("strings_us/dialogs/X.str"));
  BaseContainer* root = Read("DIALOG X {\n  NAME IDS_A;\n}");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->FindIndex(DIALOGPROP_NAME), -1);
  ExpectBoxes({{"IDS_A", LayoutPath("X"), "2"}}, 1);
  EXPECT_NE(boxes_.GetShown()[0].text.GetUtf8().find("X.str"), std::string::npos);

  // A faulty text file is reported; the texts before the error and the dialog are still read.
  boxes_.Clear();
  Texts("X", "DIALOGSTRINGS X {\n  IDS_A \"Alpha\";\n  IDS_B Beta;\n}");
  root = Read("DIALOG X {\n  NAME IDS_A;\n}", false);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetString(DIALOGPROP_NAME).GetUtf8(), "Alpha");
  ExpectBoxes({{Path("strings_us/dialogs/X.str"), "3"}});

  // The end of the text file inside the block ends it without an error; the id is the symbol's.
  boxes_.Clear();
  Texts("X", "DIALOGSTRINGS X {\n  IDS_A \"Al$\"pha\";");
  root = Read("DIALOG X { NAME IDS_A; }");
  EXPECT_EQ(root->GetString(DIALOGPROP_NAME).GetUtf8(), "Al\"pha");
  ASSERT_EQ(set_->GetDialogStrings()->GetCount(), 1);
  EXPECT_EQ(set_->GetDialogStrings()->GetByIndex(0)->GetId(), 503);
  EXPECT_TRUE(boxes_.GetShown().empty());
}

TEST_F(DialogResourceTest, NamesThatDifferFromTheFile)
{
  // The case of the name does not matter.
  Layout("x", "DIALOG X { }");
  Texts("x", "DIALOGSTRINGS x { }");
  EXPECT_TRUE(set_->LoadDialog(String("x")));
  EXPECT_TRUE(boxes_.GetShown().empty());

  // Another name is shown (for the text file too) and the dialog is kept under the file's name; asking
  // by the file's name reads the file again but does not add the dialog twice.
  Layout("Z", "DIALOG Y { BUTTON { } }");
  Texts("Z", "DIALOGSTRINGS Q { }");
  EXPECT_TRUE(set_->LoadDialog(String("Z")));
  ExpectBoxes({{}, {}});
  EXPECT_EQ(set_->CResource::FindByName(String("Z")), nullptr);
  const CResourceObject* dialog = set_->FindByName(String("Y"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetId(), 506);
  EXPECT_EQ(set_->FindByName(String("Z")), nullptr);
  EXPECT_EQ(boxes_.GetShown().size(), 4u);
  EXPECT_EQ(set_->GetCount(), 2);
}

TEST_F(DialogResourceTest, LoadingOnDemand)
{
  Layout("X", "DIALOG X { BUTTON { } }");
  CResourceObject* dialog = set_->FindByName(String("X"));
  ASSERT_NE(dialog, nullptr);
  // A dialog in the set is not read again, even when its file changed or went away.
  std::filesystem::remove(LayoutPath("X"));
  EXPECT_TRUE(set_->LoadDialog(String("X")));
  EXPECT_EQ(set_->FindById(500), dialog);
  EXPECT_EQ(set_->GetCount(), 1);

  // A missing layout gives null, and each request tries the file again.
  EXPECT_EQ(set_->FindById(501), nullptr);
  EXPECT_EQ(set_->FindByName(String("IDD_MISSING")), nullptr);
  Layout("IDD_MISSING", "DIALOG IDD_MISSING { }");
  dialog = set_->FindById(501);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetName().GetUtf8(), "IDD_MISSING");
  // An id that no symbol names loads nothing.
  EXPECT_EQ(set_->FindById(12345), nullptr);

  // Names that cannot be dialogs of the folder read nothing: a path separator would leave it.
  MakeFile("outside.res", "DIALOG outside { }");
  EXPECT_FALSE(set_->LoadDialog(String("../outside")));
  EXPECT_FALSE(set_->LoadDialog(String("..\\outside")));
  EXPECT_FALSE(set_->LoadDialog(String()));
  EXPECT_EQ(set_->GetCount(), 2);

  // An unbound set reads nothing; a null set has no symbols.
  DialogResourceSet unbound;
  EXPECT_EQ(unbound.FindByName(String("X")), nullptr);
  EXPECT_EQ(DialogResourceSet::GetSymbolTable(nullptr), nullptr);
  EXPECT_EQ(DialogResourceSet::GetSymbolTable(set_), &symbols_);
}

TEST_F(DialogResourceTest, WinResBlock)
{
  BaseContainer* root = Read("DIALOG X { WINRES { SIZE 100, 50; NAME IDS_A; GROUP { } } BUTTON { } }");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Describe(*root), "rdlg[oldw[grup] bttn]");
  BaseContainer* winres = Child(root, 0);
  EXPECT_EQ(winres->GetInt(DIALOGPROP_POS_W), 100);
  EXPECT_EQ(winres->FindIndex(DIALOGPROP_ALIGN), -1);
}

TEST_F(DialogResourceTest, ReloadReadsTheWholeFolder)
{
  Layout("IDD_A", "DIALOG IDD_A { }");
  Layout("IDD_B", "DIALOG IDD_B { BUTTON { } }");
  MakeFile("res/dialogs/notes.txt", "DIALOG notes { }");
  MakeFile("res/dialogs/IDD_C.RES", "DIALOG IDD_C { }");
  std::filesystem::create_directories(Path("res/dialogs/folder.res"));
  Layout("X", "DIALOG X { }");
  ASSERT_NE(set_->FindByName(String("X")), nullptr);
  std::filesystem::remove(LayoutPath("X"));

  static std::vector<std::string> reports;
  reports.clear();
  GeSetDebugObserver([](const char* text, int32, const char*) { reports.push_back(text); });
  EXPECT_EQ(set_->Reload(), 1);
  GeSetDebugObserver(nullptr);
  // Loaded dialogs are gone; every lower-case ".res" file of the folder is read.
  EXPECT_EQ(set_->GetCount(), 2);
  EXPECT_EQ(set_->CResource::FindByName(String("X")), nullptr);
  EXPECT_NE(set_->CResource::FindById(507), nullptr);
  EXPECT_NE(set_->CResource::FindById(508), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("ms"), std::string::npos);
  // Editing a dialog that does not exist opens nothing.
  EXPECT_EQ(set_->ExtEdit(12345, 0), 1);
}

TEST_F(DialogResourceTest, FilesOfADialog)
{
  EXPECT_EQ(set_->GetLayoutFile(String("X")).GetFullString().GetUtf8(), LayoutPath("X"));
  EXPECT_EQ(set_->GetTextFile(String("X")).GetFullString().GetUtf8(), Path("strings_us/dialogs/X.str"));
  // Without a strings folder the texts lie in the resource folder's language folder.
  DialogResourceSet* program = static_cast<DialogResourceSet*>(NewProgramDialogResourceSet());
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->GetType(), CRESOURCE_DIALOGS);
  EXPECT_TRUE(BindProgramDialogResourceSet(program));
  EXPECT_EQ(program->GetTextFile(String("X")).GetFullString().GetUtf8(),
            (GeGetResourcePath() + Filename(GetStringsFolderName()) + Filename("dialogs") + Filename("X.str"))
              .GetFullString()
              .GetUtf8());
  EXPECT_EQ(program->GetResourceFolder().GetFullString().GetUtf8(),
            GeGetResourcePath().GetFullString().GetUtf8());
  delete program;
  CResource other;
  EXPECT_FALSE(BindProgramDialogResourceSet(&other));
}

// --- Custom GUI elements ----------------------------------------------------------------------------

class TestLibrary : public PluginEntry
{
public:
  using PluginEntry::PluginEntry;
  int32 GetPluginType() const override { return 1; }
};

const ResourceDataTypeKeyword GUI_KEYWORDS[] = {
  {1, int32(GeFourCC("flag")), "SHOWFLAG"},
  {2, int32(GeFourCC("long")), "COUNT"},
  {3, int32(GeFourCC("real")), "RATIO"},
  {4, int32(GeFourCC("text")), "LABEL"},
  {5, int32(GeFourCC("vect")), "OFFSET"},
  {9, int32(GeFourCC("bad ")), "ODDFORM"},
  {1, int32(GeFourCC("twic")), "SHOWFLAG"}, // only the first equal keyword counts
  {0, 0, nullptr},
};

class TestGui : public CustomGuiRegistration
{
public:
  TestGui(int32 id, const char* symbol) : CustomGuiRegistration(id, String("gui")), symbol_(symbol) {}
  const char* GetResourceSymbol() const override { return symbol_; }
  const ResourceDataTypeKeyword* GetProperties() const override { return GUI_KEYWORDS; }
  int32 GetResourceDataTypes(const int32** types) const override
  {
    *types = nullptr;
    return 0;
  }

private:
  const char* symbol_;
};

class DialogCustomGuiTest : public DialogResourceTest
{
protected:
  void SetUp() override
  {
    DialogResourceTest::SetUp();
    // first: a library holding another GUI and a sub-library with MYGUI; its sibling: a second MYGUI
    // that the depth-first walk must not reach first.
    previous_ = GetFirstPluginEntry();
    (new TestGui(1000200, "OTHERGUI"))->InsertUnderLast(&first_);
    auto* inner = new TestLibrary(1000001, String("inner"));
    inner->InsertUnderLast(&first_);
    (new TestGui(1000100, "MYGUI"))->InsertUnderLast(inner);
    first_.AppendSibling(&sibling_);
    SetFirstPluginEntry(&first_);
  }
  void TearDown() override
  {
    SetFirstPluginEntry(previous_);
    sibling_.Remove();
    DialogResourceTest::TearDown();
  }

  PluginEntry* previous_ = nullptr;
  TestLibrary first_{1000000, String("library")};
  TestGui sibling_{1000300, "MYGUI"};
};

TEST_F(DialogCustomGuiTest, ElementsOfRegisteredGuis)
{
  BaseContainer* root =
    Read("DIALOG X {\n  MYGUI 7 { SIZE -1, 2; SHOWFLAG; NAME IDS_A; FIT_V; }\n  OTHERGUI { }\n}");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(boxes_.GetShown().empty());
  EXPECT_EQ(Describe(*root), "rdlg[sdk8 sdk8]");
  BaseContainer* gui = Child(root, 0);
  EXPECT_EQ(gui->GetInt(DIALOGPROP_ID), 7);
  EXPECT_EQ(gui->GetInt(DIALOGPROP_CUSTOMGUI), 1000100);
  EXPECT_EQ(gui->GetInt(DIALOGPROP_ALIGN), 27);
  EXPECT_EQ(gui->GetInt(DIALOGPROP_POS_W), 16384);
  EXPECT_EQ(gui->GetInt(Code("flag")), 1);
  EXPECT_EQ(gui->FindIndex(Code("twic")), -1);
  EXPECT_EQ(gui->GetString(DIALOGPROP_NAME).GetUtf8(), "Alpha");
  EXPECT_EQ(Child(root, 1)->GetInt(DIALOGPROP_CUSTOMGUI), 1000200);
}

TEST_F(DialogCustomGuiTest, ItemsThatAreNotTheGuis)
{
  const ErrorCase cases[] = {
    {"DIALOG X {\n  MYGUI { UNKNOWN; }\n}", 2, "rdlg[sdk8]"},
    {"DIALOG X {\n  MYGUI { ODDFORM; }\n}", 2, "rdlg[sdk8]"},
    {"DIALOG X {\n  MYGUI { POS 1, 2, 3, 4; }\n}", 2, "rdlg[sdk8]"},
    {"DIALOG X {\n  MYGUI { SHOWFLAG }\n}", 2, "rdlg[sdk8]"},
    {"DIALOG X {\n  MYGUI { BUTTON { } }\n}", 2, "rdlg[sdk8]"},
    {"DIALOG X {\n  mygui { }\n}", 2, "rdlg"}, // symbols are case-sensitive
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    boxes_.Clear();
    BaseContainer* root = Read(c.text, false);
    ExpectBoxes({{LayoutPath("X"), std::to_string(c.line)}});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Describe(*root), c.kept);
  }
  // Without the plug-in the keyword names nothing.
  SetFirstPluginEntry(nullptr);
  boxes_.Clear();
  EXPECT_EQ(Describe(*Read("DIALOG X { MYGUI { } }", false)), "rdlg");
}

// The values of custom items are read by the description value parser.
TEST_F(DialogCustomGuiTest, ValueItems)
{
  BaseContainer* root = Read("DIALOG X {\n  MYGUI { COUNT 5; RATIO 0.5; LABEL IDS_B; OFFSET 2; }\n"
                             "  MYGUI { OFFSET 1 2 3; LABEL IDS_NONE; }\n}");
  ASSERT_NE(root, nullptr);
  BaseContainer* gui = Child(root, 0);
  EXPECT_EQ(gui->GetData(Code("long"))->GetType(), DA_LONG);
  EXPECT_EQ(gui->GetInt(Code("long")), 5);
  EXPECT_EQ(gui->GetData(Code("real"))->GetType(), DA_REAL);
  EXPECT_FLOAT_EQ(gui->GetFloat(Code("real")), 0.5f);
  EXPECT_EQ(gui->GetString(Code("text")).GetUtf8(), "Beta");
  const Vector same = gui->GetVector(Code("vect"));
  EXPECT_EQ(same.x, 2.0f);
  EXPECT_EQ(same.y, 2.0f);
  EXPECT_EQ(same.z, 2.0f);
  const Vector three = Child(root, 1)->GetVector(Code("vect"));
  EXPECT_EQ(three.y, 2.0f);
  EXPECT_EQ(three.z, 3.0f);
  // A text the set lacks is reported and reading goes on.
  ASSERT_EQ(boxes_.GetShown().size(), 1u);
  EXPECT_NE(boxes_.GetShown()[0].text.GetUtf8().find("IDS_NONE"), std::string::npos);
}

// With the program's string tables loaded the messages are theirs, with the text name, the file and the
// line in place.
TEST_F(ShippedResourceTest, DialogMessagesUseTheStringTables)
{
  ASSERT_EQ(started_, 1);
  const std::filesystem::path folder = GeGetStartupPath().GetFullString().GetUtf8() + "/dialog-fixture";
  std::filesystem::create_directories(folder / "res" / "dialogs");
  std::filesystem::create_directories(folder / "strings_us" / "dialogs");
  std::ofstream(folder / "res" / "dialogs" / "A.res") << "DIALOG B {\n  NAME IDS_NONE;\n  SIZE 1 2;\n}";
  std::ofstream(folder / "strings_us" / "dialogs" / "A.str") << "DIALOGSTRINGS A { }";
  DialogResourceSet* set = DialogResourceSet::Create(nullptr, Filename(folder.string().c_str()),
                                                     Filename((folder / "strings_us").string().c_str()));
  ASSERT_NE(set, nullptr);
  EXPECT_FALSE(set->LoadDialog(String("A")));
  const std::string path = (folder / "res" / "dialogs" / "A.res").string();
  const std::vector<std::string> expected = {
    GeLoadString(IDS_DIALOG_WRONG_NAME).GetUtf8(),
    GeLoadStringArg3(IDS_DIALOG_MISSING_TEXT, String("IDS_NONE"), String(path.c_str()), String("2"))
      .GetUtf8(),
    GeLoadStringArg2(IDS_RESOURCE_SYNTAX_ERROR, String(path.c_str()), String("3")).GetUtf8(),
  };
  EXPECT_EQ(ShownTexts(), expected);
  EXPECT_NE(expected[1].find("'IDS_NONE'"), std::string::npos);
  EXPECT_EQ(expected[1].find("StrNotFound"), std::string::npos);
  delete set;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

} // namespace
