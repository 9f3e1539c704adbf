// Colour schemes: discovery, choice, the scheme file reader and colour resolution.
#include "resource/color_scheme.h"

#include <cstring>
#include <new>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_debug_sink.h"
#include "resource/command_tokens.h"
#include "resource/ge_load_string.h"
#include "resource/module_register.h"
#include "resource/string_table.h"
#include "resource/text_parser.h"
#include "system/ge_browse_files.h"
#include "system/ge_file_services.h"
#include "system/ge_message_box.h"

namespace {

// Position i holds the name of coordinate index i + 1, so inserting or reordering a name shifts
// the index of every later coordinate that callers use through GetIndexEntry.
constexpr const char* COORDINATE_NAMES[COLORSCHEME_COORDINATES] = {
  "BUTTON_L_W",
  "BUTTON_M_W",
  "BUTTON_R_W",
  "BUTTON_T_H",
  "BUTTON_M_H",
  "BUTTON_B_H",
  "BUTTON_TL_X",
  "BUTTON_TM_X",
  "BUTTON_TR_X",
  "BUTTON_TL_Y",
  "BUTTON_TM_Y",
  "BUTTON_TR_Y",
  "BUTTON_ML_X",
  "BUTTON_MM_X",
  "BUTTON_MR_X",
  "BUTTON_ML_Y",
  "BUTTON_MM_Y",
  "BUTTON_MR_Y",
  "BUTTON_BL_X",
  "BUTTON_BM_X",
  "BUTTON_BR_X",
  "BUTTON_BL_Y",
  "BUTTON_BM_Y",
  "BUTTON_BR_Y",
  "CHECKBOX1_X",
  "CHECKBOX1_Y",
  "CHECKBOX2_X",
  "CHECKBOX2_Y",
  "CHECKBOX3_X",
  "CHECKBOX3_Y",
  "CHECKBOX_W",
  "CHECKBOX_H",
  "POPUPBUTTON_L_W",
  "POPUPBUTTON_M_W",
  "POPUPBUTTON_R_W",
  "POPUPBUTTON_T_H",
  "POPUPBUTTON_M_H",
  "POPUPBUTTON_B_H",
  "POPUPBUTTON_TL_X",
  "POPUPBUTTON_TM_X",
  "POPUPBUTTON_TR_X",
  "POPUPBUTTON_TL_Y",
  "POPUPBUTTON_TM_Y",
  "POPUPBUTTON_TR_Y",
  "POPUPBUTTON_ML_X",
  "POPUPBUTTON_MM_X",
  "POPUPBUTTON_MR_X",
  "POPUPBUTTON_ML_Y",
  "POPUPBUTTON_MM_Y",
  "POPUPBUTTON_MR_Y",
  "POPUPBUTTON_BL_X",
  "POPUPBUTTON_BM_X",
  "POPUPBUTTON_BR_X",
  "POPUPBUTTON_BL_Y",
  "POPUPBUTTON_BM_Y",
  "POPUPBUTTON_BR_Y",
  "RADIO1_X",
  "RADIO1_Y",
  "RADIO2_X",
  "RADIO2_Y",
  "RADIO_W",
  "RADIO_H",
  "COMBO_L_W",
  "COMBO_M_W",
  "COMBO_R_W",
  "COMBO_T_H",
  "COMBO_M_H",
  "COMBO_B_H",
  "COMBO_TL_X",
  "COMBO_TM_X",
  "COMBO_TR_X",
  "COMBO_TL_Y",
  "COMBO_TM_Y",
  "COMBO_TR_Y",
  "COMBO_ML_X",
  "COMBO_MM_X",
  "COMBO_MR_X",
  "COMBO_ML_Y",
  "COMBO_MM_Y",
  "COMBO_MR_Y",
  "COMBO_BL_X",
  "COMBO_BM_X",
  "COMBO_BR_X",
  "COMBO_BL_Y",
  "COMBO_BM_Y",
  "COMBO_BR_Y",
  "SLIDER_L_X",
  "SLIDER_L_Y",
  "SLIDER_L_W",
  "SLIDER_H",
  "SLIDER_M_X",
  "SLIDER_M_Y",
  "SLIDER_M_W",
  "SLIDER_R_X",
  "SLIDER_R_Y",
  "SLIDER_R_W",
  "SLIDER_K_X",
  "SLIDER_K_Y",
  "SLIDER_K_W",
  "UPDOWN_W",
  "UPDOWN_T_X",
  "UPDOWN_T_Y",
  "UPDOWN_T_H",
  "UPDOWN_M_X",
  "UPDOWN_M_Y",
  "UPDOWN_M_H",
  "UPDOWN_B_X",
  "UPDOWN_B_Y",
  "UPDOWN_B_H",
  "UPDOWN_UP_X",
  "UPDOWN_UP_Y",
  "UPDOWN_UP_W",
  "UPDOWN_UP_H",
  "UPDOWN_DW_X",
  "UPDOWN_DW_Y",
  "UPDOWN_DW_W",
  "UPDOWN_DW_H",
  "SCROLLV_T_X",
  "SCROLLV_T_Y",
  "SCROLLV_W",
  "SCROLLV_T_H",
  "SCROLLV_M_X",
  "SCROLLV_M_Y",
  "SCROLLV_M_H",
  "SCROLLV_B_X",
  "SCROLLV_B_Y",
  "SCROLLV_B_H",
  "SCROLLVT_T_X",
  "SCROLLVT_T_Y",
  "SCROLLVT_T_H",
  "SCROLLVT_M_X",
  "SCROLLVT_M_Y",
  "SCROLLVT_M_H",
  "SCROLLVT_B_X",
  "SCROLLVT_B_Y",
  "SCROLLVT_B_H",
  "SCROLLH_T_X",
  "SCROLLH_T_Y",
  "SCROLLH_T_W",
  "SCROLLH_H",
  "SCROLLH_M_X",
  "SCROLLH_M_Y",
  "SCROLLH_M_W",
  "SCROLLH_B_X",
  "SCROLLH_B_Y",
  "SCROLLH_B_W",
  "SCROLLHT_T_X",
  "SCROLLHT_T_Y",
  "SCROLLHT_T_W",
  "SCROLLHT_M_X",
  "SCROLLHT_M_Y",
  "SCROLLHT_M_W",
  "SCROLLHT_B_X",
  "SCROLLHT_B_Y",
  "SCROLLHT_B_W",
  "ARROW_DOWN_X",
  "ARROW_DOWN_Y",
  "ARROW_DOWN_W",
  "ARROW_DOWN_H",
  "ARROW_UP_X",
  "ARROW_UP_Y",
  "ARROW_UP_W",
  "ARROW_UP_H",
  "ARROW_LEFT_X",
  "ARROW_LEFT_Y",
  "ARROW_LEFT_W",
  "ARROW_LEFT_H",
  "ARROW_RIGHT_X",
  "ARROW_RIGHT_Y",
  "ARROW_RIGHT_W",
  "ARROW_RIGHT_H",
  "TAB_T_L_X",
  "TAB_T_L_Y",
  "TAB_L_W",
  "TAB_T_H",
  "TAB_T_M_X",
  "TAB_T_M_Y",
  "TAB_M_W",
  "TAB_T_R_X",
  "TAB_T_R_Y",
  "TAB_R_W",
  "TAB_M_L_X",
  "TAB_M_L_Y",
  "TAB_M_H",
  "TAB_M_M_X",
  "TAB_M_M_Y",
  "TAB_M_R_X",
  "TAB_M_R_Y",
  "TAB_B_L_X",
  "TAB_B_L_Y",
  "TAB_B_H",
  "TAB_B_M_X",
  "TAB_B_M_Y",
  "TAB_B_R_X",
  "TAB_B_R_Y",
  "TAB_T_E_X",
  "TAB_T_E_Y",
  "TAB_E_W",
  "TAB_M_E_X",
  "TAB_M_E_Y",
  "TAB_B_E_X",
  "TAB_B_E_Y",
  "TIME_T1_X",
  "TIME_T1_Y",
  "TIME_T_W",
  "TIME_H1",
  "TIME_M1_X",
  "TIME_M1_Y",
  "TIME_M_W",
  "TIME_B1_X",
  "TIME_B1_Y",
  "TIME_B_W",
  "TIMET_T1_X",
  "TIMET_T1_Y",
  "TIMET_T_W",
  "TIMET_M1_X",
  "TIMET_M1_Y",
  "TIMET_M_W",
  "TIMET_B1_X",
  "TIMET_B1_Y",
  "TIMET_B_W",
  "TIME_T2_X",
  "TIME_T2_Y",
  "TIME_H2",
  "TIME_M2_X",
  "TIME_M2_Y",
  "TIME_B2_X",
  "TIME_B2_Y",
  "TIMET_T2_X",
  "TIMET_T2_Y",
  "TIMET_M2_X",
  "TIMET_M2_Y",
  "TIMET_B2_X",
  "TIMET_B2_Y",
  "TIME_T3_X",
  "TIME_T3_Y",
  "TIME_H3",
  "TIME_M3_X",
  "TIME_M3_Y",
  "TIME_B3_X",
  "TIME_B3_Y",
  "TIMET_T3_X",
  "TIMET_T3_Y",
  "TIMET_M3_X",
  "TIMET_M3_Y",
  "TIMET_B3_X",
  "TIMET_B3_Y",
  "TABBUTTON_L_W",
  "TABBUTTON_M_W",
  "TABBUTTON_R_W",
  "TABBUTTON_T_H",
  "TABBUTTON_M_H",
  "TABBUTTON_B_H",
  "TABBUTTON_TL_X",
  "TABBUTTON_TM_X",
  "TABBUTTON_TR_X",
  "TABBUTTON_TL_Y",
  "TABBUTTON_TM_Y",
  "TABBUTTON_TR_Y",
  "TABBUTTON_ML_X",
  "TABBUTTON_MM_X",
  "TABBUTTON_MR_X",
  "TABBUTTON_ML_Y",
  "TABBUTTON_MM_Y",
  "TABBUTTON_MR_Y",
  "TABBUTTON_BL_X",
  "TABBUTTON_BM_X",
  "TABBUTTON_BR_X",
  "TABBUTTON_BL_Y",
  "TABBUTTON_BM_Y",
  "TABBUTTON_BR_Y",
  "TABARROW_LX",
  "TABARROW_LY",
  "TABARROW_LW",
  "TABARROW_LH",
  "TABARROW_RX",
  "TABARROW_RY",
  "TABARROW_RW",
  "TABARROW_RH",
  "BAR_X",
  "BAR_Y",
  "BAR_W",
  "BAR_H",
  "BAR_CX",
  "BAR_CY",
  "BAR_CW",
  "BAR_CH",
  "MENU_BORDER_DISABLE",
  "MENU_BORDER_DISABLE_ON_OSX",
  "COMBO_TEXT_SHIFTX",
  "COMBO_TEXT_SHIFTY",
  "COMBO_SYMBOL_SHIFTX",
  "COMBO_SYMBOL_SHIFTY",
  "COMBO_SYMBOL_X",
  "COMBO_SYMBOL_Y",
  "COMBO_SYMBOL_W",
  "COMBO_SYMBOL_H",
  "BUTTON_TEXT_SHIFTX",
  "BUTTON_TEXT_SHIFTY",
  "UPDOWN_ARROW_SHIFTX",
  "UPDOWN_ARROW_SHIFTY",
  "BAR_CX2",
  "BAR_CY2",
  "BAR_CX_TEXTBG",
  "BAR_CY_TEXTBG",
  "BAR_CW_TEXTBG",
  "BAR_CENTERTEXT",
  "POPUPBUTTON_SYMBOL_X",
  "POPUPBUTTON_SYMBOL_Y",
  "POPUPBUTTON_SYMBOL_W",
  "POPUPBUTTON_SYMBOL_H",
  "POPUPBUTTON_SYMBOL_SHIFTX",
  "POPUPBUTTON_SYMBOL_SHIFTY",
};

// These default to 0: they are shifts and switches, not positions in an image.
constexpr const char* ZERO_COORDINATES[] = {
  "MENU_BORDER_DISABLE",
  "MENU_BORDER_DISABLE_ON_OSX",
  "COMBO_TEXT_SHIFTX",
  "COMBO_TEXT_SHIFTY",
  "COMBO_SYMBOL_SHIFTX",
  "COMBO_SYMBOL_SHIFTY",
  "BUTTON_TEXT_SHIFTX",
  "BUTTON_TEXT_SHIFTY",
  "UPDOWN_ARROW_SHIFTX",
  "UPDOWN_ARROW_SHIFTY",
  "BAR_CENTERTEXT",
  "POPUPBUTTON_SYMBOL_SHIFTX",
  "POPUPBUTTON_SYMBOL_SHIFTY",
};

// Discovery lists sub-folders of this folder below the resource path. It skips the folder named by
// SKIPPED_FOLDER (compared without case) and takes only files whose suffix passes CheckSuffix with
// SCHEME_SUFFIX.
constexpr const char* SCHEMES_FOLDER = "schemes";
constexpr const char* SKIPPED_FOLDER = "aqua";
constexpr const char* DEFAULT_SCHEME = "default";
constexpr const char* SCHEME_PREFERENCE = "hlv_scheme.prf";
constexpr const char* SCHEME_SUFFIX = "res";

// The answer for a colour the scheme does not have: black.
const ColorPair NO_COLOR = {COLORPAIR_RGB, 0, nullptr};

// Raised before each ColorTable is built, so the first scheme gets serial 1. FreeColorSchemes does
// not reset it, so serials keep rising across rediscoveries.
int32 next_serial = 0;
// Null before discovery and after FreeColorSchemes; deleting the vector destroys every ColorTable
// it holds.
std::vector<std::unique_ptr<ColorTable>>* schemes = nullptr;
// Points into schemes without owning; FreeColorSchemes clears it before the vector goes.
ColorTable* current_scheme = nullptr;

// Reports through the parser and answers false, so each reader step can end with return
// Fail(parser).
bool Fail(TextParser& parser)
{
  parser.ReportSyntaxError();
  return false;
}

} // namespace

const char* const* GetSchemeCoordinateNames() { return COORDINATE_NAMES; }

// Linear strcmp search answering a 1-based index so that 0 can mean unknown: "BUTTON_L_W" gives 1,
// "BUTTON_M_W" gives 2.
int32 FindSchemeCoordinate(const char* name)
{
  for (int32 i = 0; i < COLORSCHEME_COORDINATES; i++)
    if (std::strcmp(COORDINATE_NAMES[i], name) == 0) return i + 1;
  return 0;
}

// --- ColorTable ----------------------------------------------------------------------------------

ColorTable::ColorTable(const Filename& scheme_file)
    : folder_(scheme_file.GetDirectory()), scheme_file_(scheme_file), serial_(++next_serial)
{
  // Takes the last path part and drops its suffix: "default.res" becomes "default", then "Default"
  // below.
  Filename base = Filename::FilenameFromLastPart(scheme_file.GetFullString());
  base.DelSuffix();
  name_ = base.GetFullString();
  // An empty name is left as it is.
  if (name_.Content()) name_ = name_.Left(1).ToUpper() + name_.SubStr(1, name_.GetLength() - 1);

  // Defaults go in first, so any coordinate the file omits stays -1, or 0 for the shift and switch
  // names.
  SetCoordinateDefaults();
  colors_.reset(new (std::nothrow) ColorList(scheme_file));
  // Without a colour list the scheme file is not read: coordinates keep their defaults and
  // GetColor answers black for every id.
  if (!colors_) return;
  // A missing scheme file is not an error; the scheme keeps its defaults.
  if (GeFileExist(scheme_file_)) LoadSchemeFile(scheme_file_);
}

ColorTable::~ColorTable()
{
  // The images go before the colour list is reset.
  FreeImages();
  // The colour list saves the user's changes as it goes.
  colors_.reset();
}

// Deletes each of the three images; the canvases are only set to null here, not deleted.
void ColorTable::FreeImages()
{
  // The canvases come with the 2D canvas library; until then they stay null.
  for (int32 i = 0; i < 3; i++) {
    delete images_[i];
    images_[i] = nullptr;
    canvases_[i] = nullptr;
  }
}

void ColorTable::SetCoordinateDefaults()
{
  // Slot 0 of coordinates_ is never addressed by a found name, since FindSchemeCoordinate answers
  // from 1.
  for (int32& coordinate : coordinates_) coordinate = COLORSCHEME_COORDINATE_UNSET;
  for (const char* name : ZERO_COORDINATES) coordinates_[FindSchemeCoordinate(name)] = 0;
}

int32 ColorTable::GetIndexEntry(int32 index) const
{
  // Index 0 and anything above 313 answer -1 like an unset coordinate.
  return index >= 1 && index <= COLORSCHEME_COORDINATES ? coordinates_[index] : COLORSCHEME_COORDINATE_UNSET;
}

void ColorTable::SetIndexEntry(int32 index, int32 value)
{
  // Out-of-range indexes are ignored without notice.
  if (index >= 1 && index <= COLORSCHEME_COORDINATES) coordinates_[index] = value;
}

const Filename& ColorTable::GetImageFile(int32 which) const
{
  // A static empty name, so an out-of-range request still gets a reference that stays valid.
  static const Filename none;
  return which >= 0 && which < 3 ? image_files_[which] : none;
}

// The first call for an id resolves the entry and stores the result in its cache; later calls
// return the cached pair until it is marked unresolved again. The pointer refers into the colour
// list's entry.
const ColorPair* ColorTable::GetColor(int32 id)
{
  ColorListEntry* entry = colors_ ? colors_->FindEntry(id) : nullptr;
  if (!entry) return &NO_COLOR;
  ColorPair& pair = entry->cache;
  if (pair.first != COLORPAIR_UNRESOLVED) return &pair;
  switch (entry->kind) {
    case COLOR_ENTRY_RGB:
      // Packs 8-bit channels as 0xRRGGBB: r 255, g 128, b 0 gives 0xFF8000.
      pair = {COLORPAIR_RGB, int32(entry->r) << 16 | int32(entry->g) << 8 | int32(entry->b), nullptr};
      break;
    case COLOR_ENTRY_BITMAP: {
      ColorBitmapNode* node = nullptr;
      // Names match without case and the last matching node wins.
      for (ColorBitmapNode& existing : bitmap_nodes_)
        if (existing.file.CompareNoCase(entry->bitmap) == 0) node = &existing;
      // Bitmap canvases cannot be loaded yet: an image that is not there draws black.
      pair = node && node->canvas ? ColorPair{COLORPAIR_BITMAP, 0, node->canvas} : NO_COLOR;
      break;
    }
    // Any other kind caches the entry's target as the pair's first value, with no colour and no
    // canvas.
    default: pair = {entry->target, 0, nullptr}; break;
  }
  return &pair;
}

bool ColorTable::BuildImages()
{
  // Work is skipped only when all three images are loaded and no reload is pending.
  if (!reload_ && images_[0] && images_[1] && images_[2]) return true;
  FreeImages();
  // A reload resets coordinates and rereads the scheme file before the images. image_files_ is not
  // cleared, so an image the new file no longer names keeps its earlier path.
  if (reload_) {
    SetCoordinateDefaults();
    if (GeFileExist(scheme_file_)) LoadSchemeFile(scheme_file_);
    reload_ = false;
  }
  // In this order; the first that fails is reported and leaves no images.
  const struct
  {
    int32 which, message;
  } loads[] = {{SCHEME_IMAGE_NORMAL, IDS_SCHEME_NORMAL_IMAGE_FAILED},
               {SCHEME_IMAGE_DISABLED, IDS_SCHEME_DISABLED_IMAGE_FAILED},
               {SCHEME_IMAGE_FOCUS, IDS_SCHEME_FOCUS_IMAGE_FAILED}};
  // Images load in the order normal, disabled, focus. A failure deletes the partial image, frees
  // those already loaded and shows that image's own message.
  for (const auto& load : loads) {
    auto* image = new (std::nothrow) BaseBitmap;
    if (!image || image->Load(image_files_[load.which], 0, nullptr) != IMAGE_RESULT_OK) {
      delete image;
      FreeImages();
      TextDialog(GeLoadString(load.message), 0);
      return false;
    }
    images_[load.which] = image;
  }
  // The canvases over the images come with the 2D canvas library: until then the answer stays false.
  return canvases_[0] && canvases_[1] && canvases_[2];
}

// Sections may repeat in any order, and later values overwrite earlier ones. The closing brace of
// SCHEME ends the read, so nothing after it is parsed. End of input before that answers whatever
// EndedCleanly says.
bool ColorTable::LoadSchemeFile(const Filename& file)
{
  TextParser parser;
  // An open failure answers false without calling Fail.
  if (parser.Open(file, FILE_DIALOG) != TEXTPARSER_OPEN_OK) return false;
  if (!parser.IsIdent("SCHEME")) return Fail(parser);
  if (parser.Scan() != TOKEN_LBRACE) return Fail(parser);
  for (;;) {
    const int32 kind = parser.Scan();
    if (kind == TOKEN_RBRACE) return true;
    if (kind == TOKEN_END) return parser.EndedCleanly();
    if (kind != TOKEN_IDENT) return Fail(parser);
    if (parser.IsIdent("BITMAPS")) {
      if (!ReadBitmaps(parser)) return false;
    } else if (parser.IsIdent("COORDINATES")) {
      if (!ReadCoordinates(parser)) return false;
    } else {
      return Fail(parser);
    }
  }
}

// Each entry is KEY "file";. An unknown key is accepted only when a semicolon follows it directly,
// so "OTHER;" is skipped while "OTHER "x";" fails.
bool ColorTable::ReadBitmaps(TextParser& parser)
{
  if (parser.Scan() != TOKEN_LBRACE) return Fail(parser);
  for (;;) {
    const int32 kind = parser.Scan();
    if (kind == TOKEN_RBRACE) return true;
    if (kind == TOKEN_END) return parser.EndedCleanly();
    if (kind != TOKEN_IDENT) return Fail(parser);
    int32 which = -1;
    if (parser.IsIdent("NORMAL"))
      which = SCHEME_IMAGE_NORMAL;
    else if (parser.IsIdent("FOCUS"))
      which = SCHEME_IMAGE_FOCUS;
    else if (parser.IsIdent("DISABLED"))
      which = SCHEME_IMAGE_DISABLED;
    if (which < 0) {
      // Keys of other versions are skipped when nothing follows them.
      if (parser.Scan() != TOKEN_SEMICOLON) return Fail(parser);
      continue;
    }
    if (parser.Scan() != TOKEN_STRING) return Fail(parser);
    const String name = CommandTokenString(parser);
    if (parser.Scan() != TOKEN_SEMICOLON) return Fail(parser);
    // The path is taken relative to the scheme's folder. An empty string leaves the earlier file
    // for that image unchanged.
    if (name.Content()) image_files_[which] = folder_ + Filename(name);
  }
}

bool ColorTable::ReadCoordinates(TextParser& parser)
{
  if (parser.Scan() != TOKEN_LBRACE) return Fail(parser);
  for (;;) {
    const int32 kind = parser.Scan();
    if (kind == TOKEN_RBRACE) return true;
    if (kind == TOKEN_END) return parser.EndedCleanly();
    if (kind != TOKEN_IDENT) return Fail(parser);
    // Unlike bitmap keys, an unknown coordinate name is a syntax error.
    const int32 index = FindSchemeCoordinate(parser.GetText());
    if (index == 0) return Fail(parser);
    int32 value = 0;
    // The value must be a number token that GetLong accepts, then a semicolon; a repeated name
    // overwrites the earlier value.
    if (parser.Scan() != TOKEN_NUMBER || !parser.GetLong(&value)) return Fail(parser);
    if (parser.Scan() != TOKEN_SEMICOLON) return Fail(parser);
    SetIndexEntry(index, value);
  }
}

// --- Discovery and choice ------------------------------------------------------------------------

bool DiscoverColorSchemesFrom(const Filename& resource, const Filename& prefs)
{
  // A new discovery replaces the list; the old schemes save their colour changes as they go.
  FreeColorSchemes();
  // If allocation fails here, the old list is already gone and the answer is false with no
  // schemes.
  schemes = new (std::nothrow) std::vector<std::unique_ptr<ColorTable>>();
  if (!schemes) return false;

  BrowseFiles folders;
  folders.Init(resource + Filename(SCHEMES_FOLDER), false);
  while (folders.GetNext()) {
    if (!folders.IsDir()) continue;
    if (folders.GetName().GetFullString().CompareNoCase(String(SKIPPED_FOLDER)) == 0) continue;
    BrowseFiles files;
    files.Init(folders.GetFullFilename(), false);
    // Only files one level down are read; files lying directly in the schemes folder are not.
    while (files.GetNext()) {
      if (files.IsDir() || !files.GetName().CheckSuffix(String(SCHEME_SUFFIX))) continue;
      ColorTable* scheme = new (std::nothrow) ColorTable(files.GetFullFilename());
      // A failed allocation ends only this folder's loop; the next folder is still listed.
      if (!scheme) break;
      // emplace_back can throw before the unique_ptr owns the scheme, so the scheme is deleted
      // here by hand.
      try {
        schemes->emplace_back(scheme);
      } catch (const std::bad_alloc&) {
        delete scheme;
        break;
      }
    }
  }
  // The empty vector stays allocated and current_scheme stays null, since FreeColorSchemes cleared
  // it above.
  if (schemes->empty()) return false;

  const Filename preference = prefs + Filename(SCHEME_PREFERENCE);
  String chosen;
  std::string bytes;
  // The bytes are turned into a String with GE_XBIT; a missing or unreadable file leaves chosen
  // empty, so no name matches.
  if (GeFileExist(preference) && ReadNameFile(preference, &bytes))
    chosen = String(bytes.data(), int32(bytes.size()), GE_XBIT);
  // The last match wins, so a scheme added later overrides one of the same name.
  for (const auto& scheme : *schemes)
    if (chosen.Content() && scheme->GetName().CompareNoCase(chosen) == 0) current_scheme = scheme.get();
  // The "default" match is also without case and also last-wins, so a scheme named "Default"
  // qualifies.
  if (!current_scheme)
    for (const auto& scheme : *schemes)
      if (scheme->GetName().CompareNoCase(String(DEFAULT_SCHEME)) == 0) current_scheme = scheme.get();
  // The first scheme in listing order is the last fallback.
  if (!current_scheme) current_scheme = schemes->front().get();
  return true;
}

bool DiscoverColorSchemes() { return DiscoverColorSchemesFrom(GeGetResourcePath(), GeGetPrefsPath()); }

// Only the file is written; the current scheme changes at the next discovery.
bool SetSchemePreference(const String& name) { return WriteNamePreference(SCHEME_PREFERENCE, name); }

ColorTable* GetCurrentColorScheme() { return current_scheme; }

ColorTable* GetColorScheme(int32 n)
{
  // Also null before discovery, when schemes is null.
  if (!schemes || n < 0 || n >= int32(schemes->size())) return nullptr;
  return (*schemes)[size_t(n)].get();
}

int32 GetColorSchemeCount() { return schemes ? int32(schemes->size()) : 0; }

// Calling this again with nothing loaded does nothing, since schemes is already null.
void FreeColorSchemes()
{
  current_scheme = nullptr;
  delete schemes;
  schemes = nullptr;
}

// The module start takes 1 for success and 0 for failure.
int32 ColorSchemeModuleInit() { return DiscoverColorSchemes() ? 1 : 0; }

void ColorSchemeModuleFree() { FreeColorSchemes(); }

// Registered with start order 2010 and the paired free function.
static ModuleRegister color_scheme_module(2010, ColorSchemeModuleInit, ColorSchemeModuleFree);
