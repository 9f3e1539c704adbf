// The colour vocabulary with its defaults, and the reader and writer of the ".col" colour files.
#include "resource/color_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "foundation/ge_base_file.h"
#include "foundation/ge_debug_sink.h"
#include "resource/command_tokens.h"
#include "resource/string_table.h"
#include "resource/text_parser.h"
#include "system/ge_file_services.h"

namespace {

// The vocabulary record order is the order WriteFile writes entries in, which is not id order.
// Record 0 (COLOR_3DTEXT) is skipped when writing and rejected as an entry name when reading.
// FindColorName and FindColorId scan this table linearly.
constexpr ColorVocabularyRecord VOCABULARY[COLOR_VOCABULARY_SIZE] = {
  {997, 16653, "COLOR_3DTEXT"},
  {1000, 16565, "COLOR_BG"},
  {1100, 16585, "COLOR_BG_DARK1"},
  {1101, 16586, "COLOR_BG_DARK2"},
  {1001, 16566, "COLOR_BGEDIT"},
  {1002, 16567, "COLOR_BGFOCUS"},
  {1013, 16580, "COLOR_BGGADGET"},
  {1003, 16568, "COLOR_TEXT"},
  {1157, 16640, "COLOR_TEXT_SELECTED"},
  {1158, 16641, "COLOR_TEXT_SELECTED_DARK"},
  {1159, 16642, "COLOR_TEXT_DISABLED"},
  {1160, 16643, "COLOR_TEXT_EDIT"},
  {1161, 16644, "COLOR_TEXT_EDIT_DISABLED"},
  {1162, 16645, "COLOR_TEXT_MENU"},
  {1163, 16646, "COLOR_TEXT_MENU_DISABLED"},
  {1164, 16647, "COLOR_TEXT_TAB"},
  {1165, 16648, "COLOR_TEXT_TAB_DISABLED"},
  {1166, 16649, "COLOR_TEXT_BUTTON"},
  {1167, 16650, "COLOR_TEXT_BUTTON_DISABLED"},
  {1168, 16651, "COLOR_TEXT_COMBO"},
  {1169, 16652, "COLOR_TEXT_COMBO_DISABLED"},
  {1004, 16569, "COLOR_TEXTFOCUS"},
  {1014, 16581, "COLOR_BGSELECTEDTEXT"},
  {1015, 16582, "COLOR_FGSELECTEDTEXT"},
  {1017, 16584, "COLOR_BGTRISTATE"},
  {1005, 16570, "COLOR_EDGELT"},
  {1006, 16571, "COLOR_EDGEWH"},
  {1007, 16572, "COLOR_EDGEDK"},
  {1008, 16573, "COLOR_EDGEBL"},
  {1102, 16574, "COLOR_EMBOSS_WH"},
  {1103, 16575, "COLOR_EMBOSS_DK"},
  {1170, 16654, "COLOR_MENU_BG"},
  {1171, 16655, "COLOR_MENU_BG_SELECTED"},
  {1172, 16656, "COLOR_MENU_TEXT"},
  {1174, 16657, "COLOR_MENU_TEXT_SELECTED"},
  {1173, 16658, "COLOR_MENU_TEXT_DISABLED"},
  {1175, 16659, "COLOR_MENU_BORDER_WH"},
  {1176, 16660, "COLOR_MENU_BORDER_DK"},
  {1009, 16576, "COLOR_DBARFG1"},
  {1010, 16577, "COLOR_DBARBG1"},
  {1011, 16578, "COLOR_DBARFG2"},
  {1012, 16579, "COLOR_DBARBG2"},
  {1104, 16587, "COLOR_TIMELINE_BG"},
  {1105, 16588, "COLOR_TIMELINE_BG_DARK"},
  {1106, 16589, "COLOR_TIMELINE_TEXT"},
  {1107, 16590, "COLOR_TIMELINE_TEXT_SELECTED"},
  {1108, 16591, "COLOR_TIMELINE_TEXT_SELECTED2"},
  {1109, 16592, "COLOR_TIMELINE_LINES"},
  {1110, 16593, "COLOR_TIMELINE_LINES_SEL"},
  {1111, 16594, "COLOR_TIMELINE_LINES_SEPARATOR"},
  {1112, 16595, "COLOR_TIMELINE_LINES_SEPARATOR2"},
  {1113, 16596, "COLOR_TIMELINE_TREE"},
  {1114, 16597, "COLOR_TIMELINE_LOOP"},
  {1115, 16598, "COLOR_TIMELINE_SELECTION"},
  {1116, 16599, "COLOR_TIMELINE_TICKS1"},
  {1117, 16600, "COLOR_TIMELINE_TICKS2"},
  {1177, 16686, "COLOR_TIMELINE_LAYER0"},
  {1178, 16687, "COLOR_TIMELINE_LAYER1"},
  {1179, 16688, "COLOR_TIMELINE_LAYER2"},
  {1180, 16689, "COLOR_TIMELINE_LAYER3"},
  {1181, 16690, "COLOR_TIMELINE_LAYER4"},
  {1182, 16691, "COLOR_TIMELINE_LAYER5"},
  {1183, 16692, "COLOR_TIMELINE_LAYER6"},
  {1184, 16693, "COLOR_TIMELINE_LAYER7"},
  {1016, 16583, "COLOR_TIMELINE"},
  {1118, 16601, "COLOR_TIMELINESCROLLER_MINMAX"},
  {1119, 16602, "COLOR_TIMELINESCROLLER_CURRENT"},
  {1120, 16603, "COLOR_BROWSER_LINES_SELECTED"},
  {1121, 16604, "COLOR_FCURVE_BG"},
  {1122, 16605, "COLOR_FCURVE_TEXT"},
  {1123, 16606, "COLOR_FCURVE_LINES"},
  {1124, 16607, "COLOR_FCURVE_MAINGRID"},
  {1125, 16608, "COLOR_FCURVE_SUBGRID"},
  {1126, 16609, "COLOR_FCURVE_LLTGRAY"},
  {1127, 16610, "COLOR_FCURVE_GRAY1"},
  {1128, 16611, "COLOR_FCURVE_GRAY2"},
  {1129, 16612, "COLOR_FCURVE_GRAY3"},
  {1130, 16613, "COLOR_FCURVE_POINTSELECTED"},
  {1131, 16614, "COLOR_MATERIALMANAGER_BG"},
  {1132, 16615, "COLOR_MATERIALMANAGER_TEXT"},
  {1133, 16616, "COLOR_MATERIALMANAGER_TEXT_SELECTED"},
  {1134, 16617, "COLOR_MATERIALMANAGER_SELECTED"},
  {1185, 17025, "COLOR_BG_MM_E_ACTIVE_TEXTURE"},
  {1186, 17026, "COLOR_FG_MM_E_ACTIVE_TEXTURE"},
  {1187, 17027, "COLOR_BG_MM_E_INACTIVE_TEXTURE"},
  {1188, 17028, "COLOR_FG_MM_E_INACTIVE_TEXTURE"},
  {1189, 17029, "COLOR_BG_MM_E_SELECTED_LAYER"},
  {1190, 17030, "COLOR_FG_MM_E_SELECTED_LAYER"},
  {1191, 17031, "COLOR_BG_MM_E_ACTIVE_LAYER"},
  {1192, 17032, "COLOR_FG_MM_E_ACTIVE_LAYER"},
  {1193, 17033, "COLOR_BG_MM_E_INACTIVE_LAYER"},
  {1194, 17034, "COLOR_FG_MM_E_INACTIVE_LAYER"},
  {1195, 17035, "COLOR_FG_MM_C_ACTIVE_LAYER_ACT_TEX"},
  {1196, 17036, "COLOR_FG_MM_C_ACTIVE_LAYER_INACT_TEX"},
  {1197, 17037, "COLOR_BG_TEXTUREVIEW"},
  {1135, 16618, "COLOR_OBJECTMANAGER_BG"},
  {1138, 16621, "COLOR_OBJECTMANAGER_TEXT"},
  {1139, 16622, "COLOR_OBJECTMANAGER_TEXT_ACTIVE"},
  {1140, 16623, "COLOR_OBJECTMANAGER_TEXT_ACTIVE2"},
  {1136, 16619, "COLOR_OBJECTMANAGER_ACTIVECAMERA"},
  {1137, 16620, "COLOR_OBJECTMANAGER_INACTIVECAMERA"},
  {1141, 16624, "COLOR_OBJECTMANAGER_SELECTEDTAG"},
  {1142, 16625, "COLOR_OBJECTMANAGER_TREE"},
  {1143, 16626, "COLOR_SPREADSHEET_BG"},
  {1144, 16627, "COLOR_SPREADSHEET_TEXT"},
  {1145, 16628, "COLOR_SPREADSHEET_EDITBG"},
  {1146, 16629, "COLOR_SPREADSHEET_EDITTEXT"},
  {1147, 16630, "COLOR_SPREADSHEET_SELECTED"},
  {1148, 16631, "COLOR_CONSOLE_BG"},
  {1149, 16632, "COLOR_CONSOLE_TEXT"},
  {1150, 16633, "COLOR_PAINTER_SELECTED"},
  {1151, 16634, "COLOR_PAINTER_TREE"},
  {1152, 16635, "COLOR_SYNTAX_Zorbel"},
  {1153, 16636, "COLOR_SYNTAX_INLCUDE"},
  {1154, 16637, "COLOR_SYNTAX_COMMENT"},
  {1155, 16638, "COLOR_SYNTAX_COMMENTWRONG"},
  {1156, 16639, "COLOR_SYNTAX_STRING"},
};

// One default entry; SetDefaults copies each field into a ColorListEntry and passes it to
// SetEntry.
struct ColorDefault
{
  // The colour id that this default gives a value to.
  int32 id;
  // Either COLOR_ENTRY_RGB or COLOR_ENTRY_REF; no default in the table is a bitmap.
  int32 kind;
  // Used for RGB defaults only; reference defaults leave them 0.
  uchar r, g, b;
  // For a reference, the id it points to. Every reference target in the table is an id of 997 or
  // above, so SetEntry keeps them as references instead of turning them into RGB.
  int32 target;
};

// Defaults that reference a base colour are given as the RGB value they are stored as.
constexpr ColorDefault DEFAULTS[] = {
  {COLOR_BG, COLOR_ENTRY_RGB, 192, 192, 192, 0},
  {COLOR_BG_DARK1, COLOR_ENTRY_RGB, 210, 210, 210, 0},
  {COLOR_BG_DARK2, COLOR_ENTRY_RGB, 160, 160, 160, 0},
  {COLOR_BGEDIT, COLOR_ENTRY_RGB, 255, 255, 255, 0},
  {COLOR_BGFOCUS, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG_DARK1},
  {COLOR_BGGADGET, COLOR_ENTRY_RGB, 192, 192, 192, 0},
  {COLOR_TEXT, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_TEXT_SELECTED, COLOR_ENTRY_RGB, 255, 0, 0, 0},
  {COLOR_TEXT_SELECTED_DARK, COLOR_ENTRY_RGB, 128, 0, 0, 0},
  {COLOR_TEXT_DISABLED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_3DTEXT},
  {COLOR_TEXT_EDIT, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_TEXT_EDIT_DISABLED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_DISABLED},
  {COLOR_TEXT_MENU, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_TEXT_MENU_DISABLED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_DISABLED},
  {COLOR_TEXT_TAB, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_TEXT_TAB_DISABLED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_DISABLED},
  {COLOR_TEXT_BUTTON, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_TEXT_BUTTON_DISABLED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_DISABLED},
  {COLOR_TEXT_COMBO, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_TEXT_COMBO_DISABLED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_DISABLED},
  {COLOR_TEXTFOCUS, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_BGSELECTEDTEXT, COLOR_ENTRY_RGB, 192, 192, 192, 0},
  {COLOR_FGSELECTEDTEXT, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_BGTRISTATE, COLOR_ENTRY_RGB, 200, 200, 255, 0},
  {COLOR_EDGELT, COLOR_ENTRY_RGB, 210, 210, 210, 0},
  {COLOR_EDGEWH, COLOR_ENTRY_RGB, 255, 255, 255, 0},
  {COLOR_EDGEDK, COLOR_ENTRY_RGB, 100, 100, 100, 0},
  {COLOR_EDGEBL, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_EMBOSS_WH, COLOR_ENTRY_REF, 0, 0, 0, COLOR_EDGEWH},
  {COLOR_EMBOSS_DK, COLOR_ENTRY_REF, 0, 0, 0, COLOR_EDGEDK},
  {COLOR_MENU_BG, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG},
  {COLOR_MENU_BG_SELECTED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG_DARK1},
  {COLOR_MENU_TEXT, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_MENU_TEXT_SELECTED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_MENU_TEXT_DISABLED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_DISABLED},
  {COLOR_MENU_BORDER_WH, COLOR_ENTRY_REF, 0, 0, 0, COLOR_EDGEWH},
  {COLOR_MENU_BORDER_DK, COLOR_ENTRY_REF, 0, 0, 0, COLOR_EDGEDK},
  {COLOR_DBARFG1, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_DBARBG1, COLOR_ENTRY_RGB, 120, 120, 120, 0},
  {COLOR_DBARFG2, COLOR_ENTRY_RGB, 192, 192, 192, 0},
  {COLOR_DBARBG2, COLOR_ENTRY_RGB, 96, 96, 96, 0},
  {COLOR_TIMELINE_BG, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG},
  {COLOR_TIMELINE_BG_DARK, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG_DARK2},
  {COLOR_TIMELINE_TEXT, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_TIMELINE_TEXT_SELECTED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_SELECTED},
  {COLOR_TIMELINE_TEXT_SELECTED2, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_SELECTED_DARK},
  {COLOR_TIMELINE_LINES, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_TIMELINE_LINES_SEL, COLOR_ENTRY_RGB, 230, 128, 0, 0},
  {COLOR_TIMELINE_LINES_SEPARATOR, COLOR_ENTRY_RGB, 210, 210, 210, 0},
  {COLOR_TIMELINE_LINES_SEPARATOR2, COLOR_ENTRY_RGB, 230, 230, 230, 0},
  {COLOR_TIMELINE_TREE, COLOR_ENTRY_RGB, 128, 128, 128, 0},
  {COLOR_TIMELINE_LOOP, COLOR_ENTRY_RGB, 0, 128, 0, 0},
  {COLOR_TIMELINE_SELECTION, COLOR_ENTRY_RGB, 255, 0, 0, 0},
  {COLOR_TIMELINE_TICKS1, COLOR_ENTRY_RGB, 128, 128, 128, 0},
  {COLOR_TIMELINE_TICKS2, COLOR_ENTRY_RGB, 100, 100, 100, 0},
  {COLOR_TIMELINE_LAYER0, COLOR_ENTRY_RGB, 128, 128, 128, 0},
  {COLOR_TIMELINE_LAYER1, COLOR_ENTRY_RGB, 255, 238, 125, 0},
  {COLOR_TIMELINE_LAYER2, COLOR_ENTRY_RGB, 255, 181, 121, 0},
  {COLOR_TIMELINE_LAYER3, COLOR_ENTRY_RGB, 255, 144, 144, 0},
  {COLOR_TIMELINE_LAYER4, COLOR_ENTRY_RGB, 130, 184, 198, 0},
  {COLOR_TIMELINE_LAYER5, COLOR_ENTRY_RGB, 98, 100, 176, 0},
  {COLOR_TIMELINE_LAYER6, COLOR_ENTRY_RGB, 128, 175, 112, 0},
  {COLOR_TIMELINE_LAYER7, COLOR_ENTRY_RGB, 140, 72, 72, 0},
  {COLOR_TIMELINE, COLOR_ENTRY_RGB, 0, 77, 155, 0},
  {COLOR_TIMELINESCROLLER_MINMAX, COLOR_ENTRY_RGB, 100, 100, 100, 0},
  {COLOR_TIMELINESCROLLER_CURRENT, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_BROWSER_LINES_SELECTED, COLOR_ENTRY_RGB, 255, 0, 0, 0},
  {COLOR_FCURVE_BG, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG},
  {COLOR_FCURVE_TEXT, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_FCURVE_LINES, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_FCURVE_MAINGRID, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_FCURVE_SUBGRID, COLOR_ENTRY_RGB, 100, 100, 100, 0},
  {COLOR_FCURVE_LLTGRAY, COLOR_ENTRY_RGB, 160, 160, 160, 0},
  {COLOR_FCURVE_GRAY1, COLOR_ENTRY_RGB, 180, 180, 180, 0},
  {COLOR_FCURVE_GRAY2, COLOR_ENTRY_RGB, 170, 170, 170, 0},
  {COLOR_FCURVE_GRAY3, COLOR_ENTRY_RGB, 160, 160, 160, 0},
  {COLOR_FCURVE_POINTSELECTED, COLOR_ENTRY_RGB, 255, 0, 0, 0},
  {COLOR_MATERIALMANAGER_BG, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG},
  {COLOR_MATERIALMANAGER_TEXT, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_MATERIALMANAGER_TEXT_SELECTED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_SELECTED},
  {COLOR_MATERIALMANAGER_SELECTED, COLOR_ENTRY_RGB, 255, 0, 0, 0},
  {COLOR_BG_MM_E_ACTIVE_TEXTURE, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_FG_MM_E_ACTIVE_TEXTURE, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_BG_MM_E_INACTIVE_TEXTURE, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_FG_MM_E_INACTIVE_TEXTURE, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_BG_MM_E_SELECTED_LAYER, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_FG_MM_E_SELECTED_LAYER, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_BG_MM_E_ACTIVE_LAYER, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_FG_MM_E_ACTIVE_LAYER, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_BG_MM_E_INACTIVE_LAYER, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_FG_MM_E_INACTIVE_LAYER, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_FG_MM_C_ACTIVE_LAYER_ACT_TEX, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_FG_MM_C_ACTIVE_LAYER_INACT_TEX, COLOR_ENTRY_RGB, 0, 0, 0, 0},
  {COLOR_BG_TEXTUREVIEW, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG},
  {COLOR_OBJECTMANAGER_BG, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG},
  {COLOR_OBJECTMANAGER_TEXT, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_OBJECTMANAGER_TEXT_ACTIVE, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_SELECTED},
  {COLOR_OBJECTMANAGER_TEXT_ACTIVE2, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_SELECTED_DARK},
  {COLOR_OBJECTMANAGER_ACTIVECAMERA, COLOR_ENTRY_RGB, 255, 255, 0, 0},
  {COLOR_OBJECTMANAGER_INACTIVECAMERA, COLOR_ENTRY_RGB, 0, 255, 0, 0},
  {COLOR_OBJECTMANAGER_SELECTEDTAG, COLOR_ENTRY_RGB, 255, 0, 0, 0},
  {COLOR_OBJECTMANAGER_TREE, COLOR_ENTRY_RGB, 128, 128, 128, 0},
  {COLOR_SPREADSHEET_BG, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG},
  {COLOR_SPREADSHEET_TEXT, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_SPREADSHEET_EDITBG, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BGEDIT},
  {COLOR_SPREADSHEET_EDITTEXT, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_SPREADSHEET_SELECTED, COLOR_ENTRY_RGB, 255, 0, 0, 0},
  {COLOR_CONSOLE_BG, COLOR_ENTRY_REF, 0, 0, 0, COLOR_BG},
  {COLOR_CONSOLE_TEXT, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT},
  {COLOR_PAINTER_SELECTED, COLOR_ENTRY_REF, 0, 0, 0, COLOR_TEXT_SELECTED},
  {COLOR_PAINTER_TREE, COLOR_ENTRY_RGB, 100, 100, 100, 0},
  {COLOR_SYNTAX_Zorbel, COLOR_ENTRY_RGB, 0, 0, 255, 0},
  {COLOR_SYNTAX_INLCUDE, COLOR_ENTRY_RGB, 0, 0, 128, 0},
  {COLOR_SYNTAX_COMMENT, COLOR_ENTRY_RGB, 0, 128, 0, 0},
  {COLOR_SYNTAX_COMMENTWRONG, COLOR_ENTRY_RGB, 255, 0, 0, 0},
  {COLOR_SYNTAX_STRING, COLOR_ENTRY_RGB, 0, 0, 128, 0},
};
// Checks only the count, one default for each record except COLOR_3DTEXT, not that the ids match
// the vocabulary's.
static_assert(sizeof(DEFAULTS) / sizeof(DEFAULTS[0]) == COLOR_VOCABULARY_SIZE - 1);

// The fixed GUI base colours 0..20 that a new reference is turned into; 21..29 keep the entry's RGB.
constexpr uchar BASE_COLORS[21][3] = {
  {0, 0, 0},       {255, 255, 255}, {192, 192, 192}, {255, 128, 128}, {128, 255, 128}, {128, 128, 255},
  {255, 255, 128}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {255, 255, 0},
  {100, 100, 100}, {128, 0, 0},     {0, 128, 0},     {0, 0, 128},     {128, 128, 0},   {216, 216, 216},
  {255, 128, 0},   {108, 54, 0},    {255, 0, 255},
};

// Given without the dot; the constructor passes it to SetSuffix, giving "<name>.col".
constexpr const char* COLOR_FILE_SUFFIX = "col";

// The RGB value of base colours 0..20; any other target leaves rgb as it is.
void BaseColorOf(int32 target, uchar rgb[3])
{
  // The bound is the row count of BASE_COLORS, so only 0..20 are replaced; for example target 8
  // yields 255,0,0, while target 25 or any negative id returns with rgb untouched.
  if (target < 0 || target >= int32(sizeof(BASE_COLORS) / sizeof(BASE_COLORS[0]))) return;
  for (int32 i = 0; i < 3; i++) rgb[i] = BASE_COLORS[target][i];
}

std::string RgbText(uchar r, uchar g, uchar b)
{
  // std::to_string promotes the uchar to an integer, so the digits are printed rather than a
  // character; RgbText(230,128,0) gives "RGB 230,128,0;", the text ReadEntry parses back.
  return "RGB " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ";";
}

bool ReadNumber(TextParser& parser, int32* value)
{
  // The && short-circuits, so GetLong is called only after Scan has made a number the current
  // token.
  return parser.Scan() == TOKEN_NUMBER && parser.GetLong(value);
}

bool Fail(TextParser& parser)
{
  // Returning false lets every parse step end with "return Fail(parser)", reporting and aborting
  // in one expression.
  parser.ReportSyntaxError();
  return false;
}

} // namespace

// Callers may index it from 0 to COLOR_VOCABULARY_SIZE - 1.
const ColorVocabularyRecord* GetColorVocabulary() { return VOCABULARY; }

const ColorVocabularyRecord* FindColorName(const char* name)
{
  // Exact, case-sensitive comparison; name must not be null because it is passed to strcmp.
  for (const ColorVocabularyRecord& record : VOCABULARY)
    if (std::strcmp(record.name, name) == 0) return &record;
  return nullptr;
}

const ColorVocabularyRecord* FindColorId(int32 id)
{
  // Returns the first record with this id, or null for ids outside the vocabulary, such as base
  // colours 0..29.
  for (const ColorVocabularyRecord& record : VOCABULARY)
    if (record.id == id) return &record;
  return nullptr;
}

ColorListEntry ColorListEntry::Rgb(int32 id, uchar r, uchar g, uchar b)
{
  // Starts from the struct defaults, so target stays 0, bitmap stays empty and cache stays
  // unresolved.
  ColorListEntry entry;
  entry.id = id;
  entry.kind = COLOR_ENTRY_RGB;
  entry.r = r;
  entry.g = g;
  entry.b = b;
  return entry;
}

// r, g and b stay 0 here. So Ref(id, 25) passed to SetEntry as a new entry becomes RGB 0,0,0,
// since base colour 25 keeps the entry's own RGB.
ColorListEntry ColorListEntry::Ref(int32 id, int32 target)
{
  ColorListEntry entry;
  entry.id = id;
  entry.kind = COLOR_ENTRY_REF;
  entry.target = target;
  return entry;
}

ColorListEntry ColorListEntry::Bitmap(int32 id, const String& file)
{
  ColorListEntry entry;
  entry.id = id;
  entry.kind = COLOR_ENTRY_BITMAP;
  entry.bitmap = file;
  return entry;
}

// --- ColorList -----------------------------------------------------------------------------------

ColorList::ColorList(const Filename& scheme_file)
{
  // The folder of the scheme file is kept so that Load can fall back to the copy shipped beside
  // it.
  folder_ = scheme_file.GetDirectory();
  // The name is the last path part without its suffix, and the colour file name is that name plus
  // ".col".
  Filename name = Filename::FilenameFromLastPart(scheme_file.GetFullString());
  name.DelSuffix();
  name_ = name.GetFullString();
  file_name_ = name;
  file_name_.SetSuffix(String(COLOR_FILE_SUFFIX));
  // Defaults come first so that a file replaces only the ids it names, and every other id keeps
  // its default. SetEntry never sets changed_, so neither step marks the list as changed.
  SetDefaults();
  Load();
}

ColorList::~ColorList()
{
  // Save's result is ignored. A list without a file name, or one whose save fails, loses its
  // changes here.
  if (changed_) Save();
}

bool ColorList::SetEntry(const ColorListEntry& entry)
{
  // Replacing does not convert a reference to a base colour into RGB, so an existing entry can
  // hold such a reference. WriteFile has a branch for that case.
  if (ColorListEntry* existing = FindEntry(entry.id)) {
    *existing = entry;
    existing->cache = ColorPair();
    return true;
  }
  // Allocation failure is reported through the return value, not an exception.
  ColorListEntry* added = new (std::nothrow) ColorListEntry(entry);
  if (!added) return false;
  added->cache = ColorPair();
  // The rgb array starts with the entry's own values, so targets 21..29, which BaseColorOf leaves
  // alone, keep them, while 0..20 take the fixed base colour.
  if (added->kind == COLOR_ENTRY_REF && added->target >= 0 && added->target <= COLOR_BASE_LAST) {
    added->kind = COLOR_ENTRY_RGB;
    uchar rgb[3] = {added->r, added->g, added->b};
    BaseColorOf(added->target, rgb);
    added->r = rgb[0], added->g = rgb[1], added->b = rgb[2];
  }
  // Growing ahead of time, in steps of COLORLIST_GROWTH, means emplace_back below never
  // reallocates. An allocation failure is then caught here, where the raw pointer can still be
  // deleted, rather than leaking inside emplace_back.
  if (entries_.size() == entries_.capacity()) {
    try {
      entries_.reserve(entries_.size() + COLORLIST_GROWTH);
    } catch (const std::bad_alloc&) {
      delete added;
      return false;
    }
  }
  entries_.emplace_back(added);
  // Appending breaks id order; the next FindEntry sorts again. Ids stay unique because an existing
  // id is replaced above instead of appended.
  sorted_ = false;
  return true;
}

void ColorList::Sort()
{
  // Sorting is lazy, so loading many entries costs one sort at the first lookup. std::sort is not
  // stable, but that is harmless because ids are unique.
  if (sorted_) return;
  std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
  sorted_ = true;
}

ColorListEntry* ColorList::FindEntry(int32 id, bool change)
{
  Sort();
  // A binary search, valid only because Sort has just ordered entries_ by id.
  auto found = std::lower_bound(entries_.begin(), entries_.end(), id,
                                [](const auto& entry, int32 wanted) { return entry->id < wanted; });
  if (found == entries_.end() || (*found)->id != id) return nullptr;
  // The list is marked changed only when the id exists; a miss with change set leaves changed_ as
  // it is.
  if (change) changed_ = true;
  // The pointer stays valid across later sorts and growth, because those move only the
  // unique_ptrs, not the entries they own.
  return found->get();
}

void ColorList::SetDefaults()
{
  // Calling this on a loaded list resets every default id to its default value without marking the
  // list changed; ids outside the table, if any, are left untouched.
  for (const ColorDefault& d : DEFAULTS) {
    ColorListEntry entry;
    entry.id = d.id;
    entry.kind = d.kind;
    entry.r = d.r;
    entry.g = d.g;
    entry.b = d.b;
    entry.target = d.target;
    SetEntry(entry);
  }
}

bool ColorList::Load()
{
  // A list built without a scheme has no file name and reads nothing.
  if (!file_name_.Content()) return false;
  // The user's copy wins outright; the shipped file is not read under it, so ids missing from the
  // user's copy keep their defaults, not the shipped values.
  const Filename user = GeGetPrefsPath() + file_name_;
  if (GeFileExist(user)) return ReadFile(user);
  const Filename shipped = folder_ + file_name_;
  if (GeFileExist(shipped)) return ReadFile(shipped);
  // Not an error for the caller: the defaults set by the constructor remain in effect.
  GeDebugSink("Colour file not found, using the default colours", __LINE__, __FILE__);
  return false;
}

bool ColorList::ReadFile(const Filename& file)
{
  TextParser parser;
  // An unopenable file returns false before any entry changes.
  if (parser.Open(file, FILE_DIALOG) != TEXTPARSER_OPEN_OK) return false;
  const bool ok = ReadBlock(parser);
  // Sorted even after a syntax error, since entries read before the error stay in the list.
  Sort();
  return ok;
}

bool ColorList::ReadBlock(TextParser& parser)
{
  // Tests the token the parser already holds, without scanning first; the block must start with
  // "COLORS {".
  if (!parser.IsIdent("COLORS")) return Fail(parser);
  if (parser.Scan() != TOKEN_LBRACE) return Fail(parser);
  for (;;) {
    const int32 kind = parser.Scan();
    // Stray semicolons between entries are skipped.
    if (kind == TOKEN_SEMICOLON) continue;
    if (kind == TOKEN_RBRACE) return true;
    // Data that ends without the closing brace is accepted or rejected by EndedCleanly.
    if (kind == TOKEN_END) return parser.EndedCleanly();
    if (kind != TOKEN_IDENT) return Fail(parser);
    // Any name outside the vocabulary stops the whole read with a syntax error, not just that
    // entry.
    const ColorVocabularyRecord* record = FindColorName(parser.GetText());
    // COLOR_3DTEXT belongs to the GUI toolkit: it can be referenced but never given a value.
    if (!record || record == &VOCABULARY[0]) return Fail(parser);
    // ReadEntry reports its own errors, so its false is passed up without another report.
    if (!ReadEntry(parser, *record)) return false;
  }
}

bool ColorList::ReadEntry(TextParser& parser, const ColorVocabularyRecord& record)
{
  // The second Scan runs only after "{" was found; the identifier it scans is the value keyword
  // tested below.
  if (parser.Scan() != TOKEN_LBRACE || parser.Scan() != TOKEN_IDENT) return Fail(parser);
  ColorListEntry entry;
  entry.id = record.id;
  if (parser.IsIdent("RGB")) {
    // Numbers are read as int32, so values above 255 still parse: 300 is stored as 44 and 256 as
    // 0.
    int32 rgb[3];
    for (int32 i = 0; i < 3; i++) {
      // The three numbers are separated by commas, as in "RGB 10,20,30".
      if (i > 0 && parser.Scan() != TOKEN_COMMA) return Fail(parser);
      if (!ReadNumber(parser, &rgb[i])) return Fail(parser);
    }
    // Only the low 8 bits count: the files were never clamped.
    entry = ColorListEntry::Rgb(record.id, uchar(rgb[0] & 0xFF), uchar(rgb[1] & 0xFF), uchar(rgb[2] & 0xFF));
  } else if (parser.IsIdent("BMP")) {
    if (parser.Scan() != TOKEN_STRING) return Fail(parser);
    entry = ColorListEntry::Bitmap(record.id, CommandTokenString(parser));
  } else if (parser.IsIdent("REF")) {
    // The target must be a vocabulary name, and COLOR_3DTEXT is accepted here. Because every
    // vocabulary id is 997 or above, a file can never express a reference to a base colour 0..29.
    if (parser.Scan() != TOKEN_IDENT) return Fail(parser);
    const ColorVocabularyRecord* target = FindColorName(parser.GetText());
    if (!target) return Fail(parser);
    // The target is stored by id, so REF COLOR_TEXT stores target 1003.
    entry = ColorListEntry::Ref(record.id, target->id);
  } else {
    return Fail(parser);
  }
  // Each entry must close with ";" and then "}", as in "COLOR_BG { RGB 192,192,192; }".
  if (parser.Scan() != TOKEN_SEMICOLON || parser.Scan() != TOKEN_RBRACE) return Fail(parser);
  // A dropped entry keeps its earlier value and the read goes on. SetEntry leaves changed_ alone,
  // so a freshly read list is not saved back.
  if (!SetEntry(entry)) GeDebugSink("Out of memory: colour entry dropped", __LINE__, __FILE__);
  return true;
}

bool ColorList::Save()
{
  // As with Load, a list without a file name has nothing to write.
  if (!file_name_.Content()) return false;
  const Filename prefs = GeGetPrefsPath();
  // Creates the preferences folder when it is missing; failing to create it ends the save.
  if (!GeFileExist(prefs, true) && !GeFileCreateDir(prefs)) return false;
  if (!WriteFile(prefs + file_name_)) return false;
  // changed_ is cleared only after a full write, so a failed save is attempted again by the
  // destructor.
  changed_ = false;
  return true;
}

bool ColorList::WriteFile(const Filename& file)
{
  BaseFile out;
  // Nothing is written and false is returned if the file cannot be opened for writing.
  if (!out.Open(file, GE_WRITE, FILE_IGNOREOPEN)) return false;
  bool ok = CommandWriteText(out, "COLORS\n{\n");
  // Starts at 1 to skip COLOR_3DTEXT. Ids without an entry are left out, and the loop stops at the
  // first failed write.
  for (int32 i = 1; ok && i < COLOR_VOCABULARY_SIZE; i++) {
    const ColorListEntry* entry = FindEntry(VOCABULARY[i].id);
    if (!entry) continue;
    std::string line = "\t" + std::string(VOCABULARY[i].name);
    // The tab plus name is padded to 37 characters, so "\tCOLOR_BG" (9 characters) gains 28
    // spaces. Longer names are kept whole, never cut.
    if (line.size() < size_t(COLORFILE_NAME_WIDTH) + 1) line.resize(size_t(COLORFILE_NAME_WIDTH) + 1, ' ');
    line += " { ";
    switch (entry->kind) {
      case COLOR_ENTRY_RGB: line += RgbText(entry->r, entry->g, entry->b); break;
      case COLOR_ENTRY_BITMAP: line += "BMP " + CommandQuoteText(entry->bitmap) + ";"; break;
      // Handles COLOR_ENTRY_REF as well as any other kind value an edited entry may carry.
      default: {
        // A reference to a colour without a name (a base colour set by replacing an entry) cannot
        // be read back as one: it is written as the RGB value a new entry of it is stored as.
        if (const ColorVocabularyRecord* target = FindColorId(entry->target)) {
          // A reference to a vocabulary id is written by name, which ReadEntry turns back into the
          // same target id.
          line += "REF " + std::string(target->name) + ";";
        } else {
          // For example, target 8 is written as "RGB 255,0,0;". Target 25, or any id found neither
          // among the base colours nor in the vocabulary, writes the entry's own r, g and b.
          uchar rgb[3] = {entry->r, entry->g, entry->b};
          BaseColorOf(entry->target, rgb);
          line += RgbText(rgb[0], rgb[1], rgb[2]);
        }
        break;
      }
    }
    // Each line ends with " }" and a line feed only; ok from each write decides whether the loop
    // continues.
    ok = CommandWriteText(out, line + " }\n");
  }
  // The closing brace is written only if every line before it succeeded.
  ok = ok && CommandWriteText(out, "}\n");
  // Close runs even after a failed write, and the result is true only if both the writes and the
  // close succeeded.
  return out.Close() && ok;
}
