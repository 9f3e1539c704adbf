// The choosers the program opens for the user: files and folders, colours and fonts. Each goes through
// the current message-box service (system/ge_message_box.h), so tests answer them from a script.
#pragma once

#include "foundation/ge_types.h"
#include "system/ge_message_box.h"

class BaseContainer;
class Filename;
struct Vector;

// Flags of GeOsFileSelect.
enum : int32
{
  GE_FILESELECT_SAVE = 1,         // the save chooser
  GE_FILESELECT_FOLDER = 2,       // without GE_FILESELECT_SAVE: the folder chooser
  GE_FILESELECT_START_FOLDER = 4, // the given name is the folder to start in, not a file
};

// Resource strings of the file chooser: the filter list taken for filter id 0, and the titles taken
// when the caller gives none.
enum : int32
{
  GE_STRING_FILTER_DEFAULT = 11418,
  GE_STRING_TITLE_FOLDER = 11641,
  GE_STRING_TITLE_OPEN = 11642,
  GE_STRING_TITLE_SAVE = 11643,
};

// The ids of a font description container (LONG values as in a logical font).
enum : int32
{
  GE_FONT_FACENAME = 500,
  GE_FONT_HEIGHT = 501,
  GE_FONT_WEIGHT = 502,
  GE_FONT_ITALIC = 503,
  GE_FONT_CHARSET = 504,
};

// The file, save or folder chooser (flags) with the filter list of resource string filterId (the
// default list for 0) and title (the resource title of the mode when null or empty). A name that is
// not empty gives the start: with GE_FILESELECT_FOLDER or GE_FILESELECT_START_FOLDER the folder
// itself, else its folder and its last part as the suggested name. True when the user chose a path,
// which then replaces name; name is untouched otherwise. The second argument is not used.
bool GeOsFileSelect(Filename* name, int32 unused, int32 filterId, int32 flags, const String* title);

// The colour chooser on colour (components 0 to 1, each cut to a byte), with the 16 custom colours of
// the run. True and the chosen colour when confirmed; colour unchanged otherwise.
bool GeChooseColor(Vector* colour);

// The font chooser on the description font (GE_FONT_* ids), TrueType fonts only when asked. True and
// the chosen font stored into font when confirmed; font unchanged otherwise.
bool GeChooseFont(BaseContainer* font, bool trueTypeOnly);

// The logical font of a description: the system font with the description's face name (at most 31
// bytes of 8-bit text), height, weight, italic and character set and width 0, or, when the
// description has no face name, the system font as "Arial" with weight 0.
GeFontDescription GeFontFromDescription(const BaseContainer& font);
// The filters of a list "description,pattern,description,pattern..." as a resource string gives it,
// cut to the 510 bytes of 8-bit text the chooser takes; a description without a pattern is dropped.
std::vector<GeFileFilter> GeFileFilterList(const String& list);
// The components of a colour as the chooser takes them: times 255, cut towards zero, kept in 0-255.
GeChooserColor GeColorToChooser(const Vector& colour);
