// The question and warning boxes of dialogs: a resource string shown through the message box of the
// dialog (or of any window) that asks, or through the program's message box when none is at hand.
#pragma once

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

class EmuWindow;

// The text with the flags through the window's message box, or TextDialog without a window; the
// button pressed.
int32 ShowDialogMessage(EmuWindow* window, const String& text, int32 flags);

// The resource string as a yes/no question; true when the answer is yes.
bool QuestionDialog(EmuWindow* window, int32 stringId);
// The resource string as a warning.
void ShowWarning(EmuWindow* window, int32 stringId);
// The resource string with its first "#" (its first two) replaced by the texts, as a warning.
void ShowWarningText(EmuWindow* window, int32 stringId, const String& text);
void ShowWarningText2(EmuWindow* window, int32 stringId, const String& first, const String& second);
