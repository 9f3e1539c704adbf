// The colour vocabulary of the program's own GUI, the ColorList that gives each colour id of a scheme
// its value (an RGB colour, a bitmap pattern or a reference to another id) and the ".col" colour files
// that a scheme ships and that the user's changes are saved in.
//
// Colour file format: COLORS { NAME { RGB r,g,b; } NAME { BMP "file"; } NAME { REF OTHER_NAME; } }
// Stray ";" between entries are allowed; "}" or the end of the data ends the block. The program writes
// one entry per line in vocabulary order, the name padded to 36 characters, with line feeds only.
#pragma once

#include <memory>
#include <vector>

#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

class TextParser;

// Colour ids. Below 1000 an id is the GUI toolkit's own; COLOR_3DTEXT can only be referenced.
enum : int32
{
  COLOR_3DTEXT = 997,
  COLOR_BG = 1000,
  COLOR_BGEDIT = 1001,
  COLOR_BGFOCUS = 1002,
  COLOR_TEXT = 1003,
  COLOR_TEXTFOCUS = 1004,
  COLOR_EDGELT = 1005,
  COLOR_EDGEWH = 1006,
  COLOR_EDGEDK = 1007,
  COLOR_EDGEBL = 1008,
  COLOR_DBARFG1 = 1009,
  COLOR_DBARBG1 = 1010,
  COLOR_DBARFG2 = 1011,
  COLOR_DBARBG2 = 1012,
  COLOR_BGGADGET = 1013,
  COLOR_BGSELECTEDTEXT = 1014,
  COLOR_FGSELECTEDTEXT = 1015,
  COLOR_TIMELINE = 1016,
  COLOR_BGTRISTATE = 1017,
  COLOR_BG_DARK1 = 1100,
  COLOR_BG_DARK2 = 1101,
  COLOR_EMBOSS_WH = 1102,
  COLOR_EMBOSS_DK = 1103,
  COLOR_TIMELINE_BG = 1104,
  COLOR_TIMELINE_BG_DARK = 1105,
  COLOR_TIMELINE_TEXT = 1106,
  COLOR_TIMELINE_TEXT_SELECTED = 1107,
  COLOR_TIMELINE_TEXT_SELECTED2 = 1108,
  COLOR_TIMELINE_LINES = 1109,
  COLOR_TIMELINE_LINES_SEL = 1110,
  COLOR_TIMELINE_LINES_SEPARATOR = 1111,
  COLOR_TIMELINE_LINES_SEPARATOR2 = 1112,
  COLOR_TIMELINE_TREE = 1113,
  COLOR_TIMELINE_LOOP = 1114,
  COLOR_TIMELINE_SELECTION = 1115,
  COLOR_TIMELINE_TICKS1 = 1116,
  COLOR_TIMELINE_TICKS2 = 1117,
  COLOR_TIMELINESCROLLER_MINMAX = 1118,
  COLOR_TIMELINESCROLLER_CURRENT = 1119,
  COLOR_BROWSER_LINES_SELECTED = 1120,
  COLOR_FCURVE_BG = 1121,
  COLOR_FCURVE_TEXT = 1122,
  COLOR_FCURVE_LINES = 1123,
  COLOR_FCURVE_MAINGRID = 1124,
  COLOR_FCURVE_SUBGRID = 1125,
  COLOR_FCURVE_LLTGRAY = 1126,
  COLOR_FCURVE_GRAY1 = 1127,
  COLOR_FCURVE_GRAY2 = 1128,
  COLOR_FCURVE_GRAY3 = 1129,
  COLOR_FCURVE_POINTSELECTED = 1130,
  COLOR_MATERIALMANAGER_BG = 1131,
  COLOR_MATERIALMANAGER_TEXT = 1132,
  COLOR_MATERIALMANAGER_TEXT_SELECTED = 1133,
  COLOR_MATERIALMANAGER_SELECTED = 1134,
  COLOR_OBJECTMANAGER_BG = 1135,
  COLOR_OBJECTMANAGER_ACTIVECAMERA = 1136,
  COLOR_OBJECTMANAGER_INACTIVECAMERA = 1137,
  COLOR_OBJECTMANAGER_TEXT = 1138,
  COLOR_OBJECTMANAGER_TEXT_ACTIVE = 1139,
  COLOR_OBJECTMANAGER_TEXT_ACTIVE2 = 1140,
  COLOR_OBJECTMANAGER_SELECTEDTAG = 1141,
  COLOR_OBJECTMANAGER_TREE = 1142,
  COLOR_SPREADSHEET_BG = 1143,
  COLOR_SPREADSHEET_TEXT = 1144,
  COLOR_SPREADSHEET_EDITBG = 1145,
  COLOR_SPREADSHEET_EDITTEXT = 1146,
  COLOR_SPREADSHEET_SELECTED = 1147,
  COLOR_CONSOLE_BG = 1148,
  COLOR_CONSOLE_TEXT = 1149,
  COLOR_PAINTER_SELECTED = 1150,
  COLOR_PAINTER_TREE = 1151,
  COLOR_SYNTAX_Zorbel = 1152,
  COLOR_SYNTAX_INLCUDE = 1153,
  COLOR_SYNTAX_COMMENT = 1154,
  COLOR_SYNTAX_COMMENTWRONG = 1155,
  COLOR_SYNTAX_STRING = 1156,
  COLOR_TEXT_SELECTED = 1157,
  COLOR_TEXT_SELECTED_DARK = 1158,
  COLOR_TEXT_DISABLED = 1159,
  COLOR_TEXT_EDIT = 1160,
  COLOR_TEXT_EDIT_DISABLED = 1161,
  COLOR_TEXT_MENU = 1162,
  COLOR_TEXT_MENU_DISABLED = 1163,
  COLOR_TEXT_TAB = 1164,
  COLOR_TEXT_TAB_DISABLED = 1165,
  COLOR_TEXT_BUTTON = 1166,
  COLOR_TEXT_BUTTON_DISABLED = 1167,
  COLOR_TEXT_COMBO = 1168,
  COLOR_TEXT_COMBO_DISABLED = 1169,
  COLOR_MENU_BG = 1170,
  COLOR_MENU_BG_SELECTED = 1171,
  COLOR_MENU_TEXT = 1172,
  COLOR_MENU_TEXT_DISABLED = 1173,
  COLOR_MENU_TEXT_SELECTED = 1174,
  COLOR_MENU_BORDER_WH = 1175,
  COLOR_MENU_BORDER_DK = 1176,
  COLOR_TIMELINE_LAYER0 = 1177,
  COLOR_TIMELINE_LAYER1 = 1178,
  COLOR_TIMELINE_LAYER2 = 1179,
  COLOR_TIMELINE_LAYER3 = 1180,
  COLOR_TIMELINE_LAYER4 = 1181,
  COLOR_TIMELINE_LAYER5 = 1182,
  COLOR_TIMELINE_LAYER6 = 1183,
  COLOR_TIMELINE_LAYER7 = 1184,
  COLOR_BG_MM_E_ACTIVE_TEXTURE = 1185,
  COLOR_FG_MM_E_ACTIVE_TEXTURE = 1186,
  COLOR_BG_MM_E_INACTIVE_TEXTURE = 1187,
  COLOR_FG_MM_E_INACTIVE_TEXTURE = 1188,
  COLOR_BG_MM_E_SELECTED_LAYER = 1189,
  COLOR_FG_MM_E_SELECTED_LAYER = 1190,
  COLOR_BG_MM_E_ACTIVE_LAYER = 1191,
  COLOR_FG_MM_E_ACTIVE_LAYER = 1192,
  COLOR_BG_MM_E_INACTIVE_LAYER = 1193,
  COLOR_FG_MM_E_INACTIVE_LAYER = 1194,
  COLOR_FG_MM_C_ACTIVE_LAYER_ACT_TEX = 1195,
  COLOR_FG_MM_C_ACTIVE_LAYER_INACT_TEX = 1196,
  COLOR_BG_TEXTUREVIEW = 1197,
};

// Entry kinds.
enum : int32
{
  COLOR_ENTRY_RGB = 1,
  COLOR_ENTRY_BITMAP = 2,
  COLOR_ENTRY_REF = 3,
};

// The first word of a resolved pair: an RGB value, a bitmap canvas; any other value is a colour id to
// follow. COLORPAIR_UNRESOLVED marks an entry whose pair is not computed yet.
constexpr int32 COLORPAIR_RGB = -3;
constexpr int32 COLORPAIR_BITMAP = -2;
constexpr int32 COLORPAIR_UNRESOLVED = -4;

// References to targets up to this id name the GUI's fixed base colours, not entries.
constexpr int32 COLOR_BASE_LAST = 29;
// The entry array grows by this many slots.
constexpr int32 COLORLIST_GROWTH = 200;
// Written names are padded to this width.
constexpr int32 COLORFILE_NAME_WIDTH = 36;
// Records in the vocabulary, COLOR_3DTEXT included.
constexpr int32 COLOR_VOCABULARY_SIZE = 117;

class GeCanvas2D;

struct ColorVocabularyRecord
{
  int32 id;
  int32 name_string; // the resource string the preferences page shows
  const char* name;  // the keyword of the colour files
};

// The vocabulary in its order of writing and listing; record 0 is COLOR_3DTEXT.
const ColorVocabularyRecord* GetColorVocabulary();
// The record of a name or an id; null when the vocabulary has none.
const ColorVocabularyRecord* FindColorName(const char* name);
const ColorVocabularyRecord* FindColorId(int32 id);

// What ColorTable::GetColor answers: {COLORPAIR_RGB, 0xRRGGBB}, {COLORPAIR_BITMAP, canvas} or
// {target id, 0}. The canvas is pointer-sized, so it has its own field.
struct ColorPair
{
  int32 first = COLORPAIR_UNRESOLVED;
  int32 value = 0;
  GeCanvas2D* canvas = nullptr;
};

struct ColorListEntry
{
  int32 id = 0;
  int32 kind = COLOR_ENTRY_RGB;
  uchar r = 0, g = 0, b = 0;
  int32 target = 0;
  String bitmap;   // relative to the scheme's folder
  ColorPair cache; // reset whenever the entry is edited

  static ColorListEntry Rgb(int32 id, uchar r, uchar g, uchar b);
  static ColorListEntry Ref(int32 id, int32 target);
  static ColorListEntry Bitmap(int32 id, const String& file);
};

class ColorList
{
public:
  // An empty list of no scheme: no defaults, nothing read, and Save has no file to write.
  ColorList() = default;
  // The list of a scheme: folder and name from its ".res" file, the defaults, then Load.
  explicit ColorList(const Filename& scheme_file);
  // A changed list is saved first.
  ~ColorList();
  ColorList(const ColorList&) = delete;
  ColorList& operator=(const ColorList&) = delete;

  // Replaces every field of the entry with the same id, or appends a copy; a new reference to a base
  // colour 0..29 is stored as RGB. False when memory runs out.
  bool SetEntry(const ColorListEntry& entry);
  // The entry of id or null; with change set, finding it marks the list as changed (the caller edits
  // it: call EntryEdited after editing so that the cached pair is computed again).
  ColorListEntry* FindEntry(int32 id, bool change = false);
  static void EntryEdited(ColorListEntry* entry) { entry->cache = ColorPair(); }
  void SetDefaults();

  // The user's copy "<name>.col" in the preferences folder, else the scheme's own; false (defaults
  // kept) when neither exists or the file read fails.
  bool Load();
  // Reads one colour file into the list; false after a syntax error (reported), entries read before
  // stay.
  bool ReadFile(const Filename& file);
  // Writes "<name>.col" into the preferences folder.
  bool Save();
  // Writes the list to any file (a memory Filename included).
  bool WriteFile(const Filename& file);

  int32 GetCount() const { return int32(entries_.size()); }
  const Filename& GetFolder() const { return folder_; }
  const Filename& GetFileName() const { return file_name_; }
  const String& GetName() const { return name_; }
  bool IsChanged() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }

private:
  bool ReadBlock(TextParser& parser);
  bool ReadEntry(TextParser& parser, const ColorVocabularyRecord& record);
  void Sort();

  std::vector<std::unique_ptr<ColorListEntry>> entries_;
  Filename folder_;
  Filename file_name_;
  String name_;
  bool sorted_ = true;
  bool changed_ = false;
};
