// Colour schemes: a folder below resource/schemes with a scheme file (".res", a SCHEME block naming
// the three gadget images and the pixel coordinates of every gadget part in them), a colour file
// (".col") and the images. At start-up every scheme is found and one is chosen; the GUI toolkit asks
// the current scheme for colours, coordinates and images. The class of a scheme is ColorTable.
//
// Scheme file format:
//   SCHEME { BITMAPS { NORMAL "file"; FOCUS "file"; DISABLED "file"; }  COORDINATES { NAME number; ... } }
// The choice of scheme is the bare name in prefs/"hlv_scheme.prf", read up to its first control
// character; it takes effect at the next start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
#include "resource/color_table.h"

class BaseBitmap;
class GeCanvas2D;
class TextParser;

// Coordinates are indexed 1..COLORSCHEME_COORDINATES; -1 means not given.
constexpr int32 COLORSCHEME_COORDINATES = 313;
constexpr int32 COLORSCHEME_COORDINATE_UNSET = -1;

// The names of the coordinates; index i + 1 is the coordinate of name i.
const char* const* GetSchemeCoordinateNames();
// The index 1..313 of a coordinate name; 0 when the table has none.
int32 FindSchemeCoordinate(const char* name);

// Images of a scheme.
enum : int32
{
  SCHEME_IMAGE_NORMAL = 0,
  SCHEME_IMAGE_DISABLED = 1,
  SCHEME_IMAGE_FOCUS = 2,
};

// The texts of an image that cannot be loaded.
constexpr int32 IDS_SCHEME_NORMAL_IMAGE_FAILED = 16683;
constexpr int32 IDS_SCHEME_DISABLED_IMAGE_FAILED = 16684;
constexpr int32 IDS_SCHEME_FOCUS_IMAGE_FAILED = 16685;
// The GUI command that applies a new choice of scheme.
constexpr int32 SCHEME_APPLY_COMMAND = 200000010;

// A bitmap colour's image, shared by every entry that names the same file.
struct ColorBitmapNode
{
  String file; // as written in the colour file
  GeCanvas2D* canvas = nullptr;
};

class ColorTable
{
public:
  // Makes the scheme of a ".res" file: the next serial number, its name (the file name without
  // suffix, first character in upper case), its colour list and its coordinates.
  explicit ColorTable(const Filename& scheme_file);
  ~ColorTable();
  ColorTable(const ColorTable&) = delete;
  ColorTable& operator=(const ColorTable&) = delete;

  // The resolved pair of a colour id, cached in its entry; the fixed pair {-3, 0} when the scheme
  // has no colour list or no entry for the id.
  const ColorPair* GetColor(int32 id);
  int32 GetIndexEntry(int32 index) const;
  void SetIndexEntry(int32 index, int32 value);
  const String& GetName() const { return name_; }
  int32 GetSerial() const { return serial_; }
  ColorList* GetColorList() const { return colors_.get(); }

  // Reads a scheme file; false after a syntax error (reported), what was read before stays.
  bool LoadSchemeFile(const Filename& file);
  void SetCoordinateDefaults();
  // The image file of SCHEME_IMAGE_NORMAL, _DISABLED or _FOCUS; empty when the scheme gives none.
  const Filename& GetImageFile(int32 which) const;
  const Filename& GetFolder() const { return folder_; }
  const Filename& GetSchemeFile() const { return scheme_file_; }

  // The gadget images and their canvases; null until BuildImages has succeeded.
  BaseBitmap* GetNormalImage() const { return images_[SCHEME_IMAGE_NORMAL]; }
  BaseBitmap* GetDisabledImage() const { return images_[SCHEME_IMAGE_DISABLED]; }
  BaseBitmap* GetFocusImage() const { return images_[SCHEME_IMAGE_FOCUS]; }
  GeCanvas2D* GetNormalCanvas() const { return canvases_[SCHEME_IMAGE_NORMAL]; }
  GeCanvas2D* GetDisabledCanvas() const { return canvases_[SCHEME_IMAGE_DISABLED]; }
  GeCanvas2D* GetFocusCanvas() const { return canvases_[SCHEME_IMAGE_FOCUS]; }
  // Rereads the scheme file on request (the preferences dialog's reload) and makes the images.
  // The canvases come with the 2D canvas library: until then this answers false, the images loaded.
  bool BuildImages();
  void RequestReload() { reload_ = true; }
  bool IsReloadRequested() const { return reload_; }

private:
  bool ReadBitmaps(TextParser& parser);
  bool ReadCoordinates(TextParser& parser);
  void FreeImages();

  Filename image_files_[3];
  Filename folder_;
  Filename scheme_file_;
  String name_;
  std::unique_ptr<ColorList> colors_;
  int32 serial_ = 0;
  bool reload_ = false;
  int32 coordinates_[COLORSCHEME_COORDINATES + 1];
  std::vector<ColorBitmapNode> bitmap_nodes_;
  BaseBitmap* images_[3] = {};
  GeCanvas2D* canvases_[3] = {};
};

// Lists resource/schemes, makes a scheme of every ".res" file in every sub-folder except "aqua" and
// chooses the current one (the preferred name, else "default", else the first). False when there is
// no scheme at all.
bool DiscoverColorSchemes();
// The same below the given folders (the program passes GeGetResourcePath and GeGetPrefsPath).
bool DiscoverColorSchemesFrom(const Filename& resource, const Filename& prefs);
// Stores name in prefs/"hlv_scheme.prf" for the next start. (Applying the choice at once, through the
// GUI command SCHEME_APPLY_COMMAND, waits for the GUI toolkit.)
bool SetSchemePreference(const String& name);
// The current scheme; null before discovery.
ColorTable* GetCurrentColorScheme();
// The n-th scheme from 0 in listing order; null when n is out of range.
ColorTable* GetColorScheme(int32 n);
int32 GetColorSchemeCount();
// Deletes every scheme; each saves its colour changes.
void FreeColorSchemes();

// Module entries (start order 2010).
int32 ColorSchemeModuleInit();
void ColorSchemeModuleFree();
