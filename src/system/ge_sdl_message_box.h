// The message boxes a person sees: SDL message boxes behind the message-box interface. The program
// installs it at start; tests never do (they answer from a script). Its choosers answer "cancelled":
// there is no system chooser to show.
#pragma once

#include "foundation/ge_types.h"

class MessageBoxService;

// The one SDL implementation (process lifetime).
MessageBoxService* GeGetSdlMessageBoxService();

// The SDL buttons of a box with these TextDialog flags: their results in order, and the default.
// Answers the number of buttons (1 to 3).
int32 GeSdlMessageBoxButtons(int32 flags, int32 results[3], int32& defaultResult);
