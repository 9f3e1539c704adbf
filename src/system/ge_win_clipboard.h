// Plain text on the system clipboard (UTF-8 at the boundary). Each operation needs a window of the
// program to exist, as the clipboard belongs to one; without one it fails and changes nothing.
#pragma once

#include "foundation/ge_string.h"

bool GeClipboardHasText();
bool GeSetClipboardText(const String& text);
bool GeGetClipboardText(String& text);
