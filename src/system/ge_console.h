// The program's console: the texts that plug-ins and scripts print, and the host's own reports to
// plug-in developers. Until the console window exists the texts go to standard output; tests install a
// sink of their own to read them.
#pragma once

class String;

// Prints the text as it stands (no format characters are interpreted, no line break is added).
void GeConsoleOut(const String& text);
void GeConsoleOut(const char* text);

// Receives every console text in place of standard output; null restores it.
using GeConsoleSink = void (*)(const char* utf8);
void GeSetConsoleSink(GeConsoleSink sink);
