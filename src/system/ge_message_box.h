// Message boxes and the file, folder, colour and font choosers, behind one interface, so that the
// program shows them through the system layer while tests answer them from a script and see what was
// asked.
//
// Until an implementation is installed, the scripted one without answers serves: it shows nobody
// anything, answers the default button and cancels every chooser, so no code path ever waits for a
// person.
#pragma once

#include <vector>

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

// Flags and results of TextDialog, the values of the system's message boxes.
enum : int32
{
  DLG_OK = 0,
  DLG_OKCANCEL = 1,
  DLG_ABORTRETRYIGNORE = 2,
  DLG_YESNOCANCEL = 3,
  DLG_YESNO = 4,
  DLG_RETRYCANCEL = 5,
  DLG_ICONSTOP = 16,
  DLG_ICONQUESTION = 32,
  DLG_ICONEXCLAMATION = 48,
  DLG_ICONASTERISK = 64,
  DLG_DEFBUTTON2 = 0x100,
  DLG_DEFBUTTON3 = 0x200,
};

enum : int32
{
  DLG_R_OK = 1,
  DLG_R_CANCEL = 2,
  DLG_R_ABORT = 3,
  DLG_R_RETRY = 4,
  DLG_R_IGNORE = 5,
  DLG_R_YES = 6,
  DLG_R_NO = 7,
};

// The mask of the button set in the flags.
constexpr int32 DLG_BUTTON_MASK = 0xF;

// What a file chooser is opened for.
enum : int32
{
  GE_FILECHOOSER_OPEN = 0,   // an existing file
  GE_FILECHOOSER_SAVE = 1,   // a file in an existing folder; asks before replacing one
  GE_FILECHOOSER_FOLDER = 2, // a file-system folder
};

// How a file chooser ended.
enum : int32
{
  GE_CHOOSER_CANCELLED = 0,
  GE_CHOOSER_CHOSEN = 1,
  GE_CHOOSER_INVALID_NAME = 2, // the suggested name was refused before the user could choose
};

struct GeFileFilter
{
  String description; // what the user reads, "Images"
  String pattern;     // the names it lets through, "*.tif;*.jpg"
};

struct GeFileChooserRequest
{
  int32 mode = GE_FILECHOOSER_OPEN;
  String title;
  String startFolder;   // empty: wherever the chooser likes
  String suggestedName; // files only; empty: none
  std::vector<GeFileFilter> filters;
};

// A colour as the choosers hold it: one byte per component.
struct GeChooserColor
{
  uchar red = 0;
  uchar green = 0;
  uchar blue = 0;
  friend bool operator==(const GeChooserColor&, const GeChooserColor&) = default;
};

// The colour chooser keeps this many colours of the user's own for the whole run.
constexpr int32 GE_CUSTOM_COLOR_COUNT = 16;

// A logical font: the values a font chooser starts from and answers.
struct GeFontDescription
{
  String faceName;
  int32 height = 0;
  int32 width = 0;
  int32 weight = 0;
  int32 italic = 0;  // 0 or 1
  int32 charSet = 0; // 0 is the Western set
  friend bool operator==(const GeFontDescription&, const GeFontDescription&) = default;
};

// Every operation is modal and runs on the calling thread. An implementation that shows a dialog
// takes its owner from GeWinBeginSystemDialog and ends with GeWinEndSystemDialog, so that the dialog
// counts as a system dialog while it is open.
class MessageBoxService
{
public:
  virtual ~MessageBoxService() = default;
  // Shows text (lines separated by CR) with a caption; flags as TextDialog takes them. Answers the
  // DLG_R_* value of the button pressed.
  virtual int32 ShowMessage(const String& text, const String& caption, int32 flags) = 0;
  // Answers a GE_CHOOSER_* value; chosen receives the full path only with GE_CHOOSER_CHOSEN.
  virtual int32 ChooseFile(const GeFileChooserRequest& request, String& chosen) = 0;
  // Opens on colour with the custom colours (GE_CUSTOM_COLOR_COUNT of them), which the user may
  // change either way. True and colour replaced when confirmed; colour untouched otherwise.
  virtual bool ChooseColor(GeChooserColor& colour, GeChooserColor* customColors) = 0;
  // Opens on font, offering TrueType fonts only when asked. True and font replaced when confirmed;
  // font untouched otherwise.
  virtual bool ChooseFont(GeFontDescription& font, bool trueTypeOnly) = 0;
};

// The implementation in use; never null.
MessageBoxService* GeGetMessageBoxService();
// Installs an implementation (the caller keeps ownership); null restores the scripted default.
void GeSetMessageBoxService(MessageBoxService* service);

// The result of the button a box with these flags has as its default (the first one unless the
// flags choose the second or third).
int32 GeDefaultButtonResult(int32 flags);

// The program's modal message box: every '|' of the text is a line break; the caption is "Halvane".
// Answers the button pressed.
int32 TextDialog(const String& text, int32 flags);
