// Message boxes for the user, behind an interface, so that the program shows them through the system
// layer while tests answer them from a script and see what was shown. The file and folder choosers
// come behind the same interface.
//
// Until an implementation is installed, the scripted one without answers serves: it shows nobody
// anything and answers the default button, so no code path ever waits for a person.
#pragma once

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

class MessageBoxService
{
public:
  virtual ~MessageBoxService() = default;
  // Shows text (lines separated by CR) with a caption; flags as TextDialog takes them. Answers the
  // DLG_R_* value of the button pressed.
  virtual int32 ShowMessage(const String& text, const String& caption, int32 flags) = 0;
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
