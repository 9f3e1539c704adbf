// Question and warning boxes from the string tables.
#include "gui/windows/dialog_messages.h"

#include "gui/windows/emu_window.h"
#include "resource/ge_load_string.h"
#include "system/ge_message_box.h"

int32 ShowDialogMessage(EmuWindow* window, const String& text, int32 flags)
{
  // Without a window the text goes straight to TextDialog; the base window's MessageDialog ends
  // there too.
  return window != nullptr ? window->MessageDialog(text, flags) : TextDialog(text, flags);
}

bool QuestionDialog(EmuWindow* window, int32 stringId)
{
  // Any button result other than DLG_R_YES counts as no.
  return ShowDialogMessage(window, GeLoadString(stringId), DLG_YESNO | DLG_ICONQUESTION) == DLG_R_YES;
}

void ShowWarning(EmuWindow* window, int32 stringId)
{
  ShowDialogMessage(window, GeLoadString(stringId), DLG_ICONEXCLAMATION);
}

void ShowWarningText(EmuWindow* window, int32 stringId, const String& text)
{
  // The loaded string is filled with the text before it is shown.
  ShowDialogMessage(window, GeLoadStringArg(stringId, text), DLG_ICONEXCLAMATION);
}

void ShowWarningText2(EmuWindow* window, int32 stringId, const String& first, const String& second)
{
  // Same as the single-text form, with two texts filled into the string.
  ShowDialogMessage(window, GeLoadStringArg2(stringId, first, second), DLG_ICONEXCLAMATION);
}
