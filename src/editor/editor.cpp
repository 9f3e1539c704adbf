// The headless editor.
#include "editor/editor.h"

#include "resource/ge_load_string.h"
#include "system/ge_message_box.h"
#include "system/ge_win_placeholder.h"

void Editor::SetTitle(const String& title) { GeWinPlaceholderSetTitle(title); }

// Always a single OK button with the exclamation icon; the dialog's answer is dropped.
void Editor::Warning(int32 stringId) { MessageDialog(GeLoadString(stringId), DLG_OK | DLG_ICONEXCLAMATION); }

int32 Editor::Question(int32 stringId, int32 flags) { return MessageDialog(GeLoadString(stringId), flags); }

// Accepts every cache without touching it.
bool Editor::RefreshSelection(SelectionCache*) { return true; }
