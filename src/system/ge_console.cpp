// The console stand-in over standard output.
#include "system/ge_console.h"

#include <cstdio>

#include "foundation/ge_string.h"

namespace {

GeConsoleSink g_sink = nullptr;

} // namespace

void GeConsoleOut(const char* text)
{
  if (text == nullptr) return;
  // An installed sink takes every text in place of standard output.
  if (g_sink != nullptr) {
    g_sink(text);
    return;
  }
  std::fputs(text, stdout);
  // Flushed at once so text reaches a pipe or file without waiting for the buffer to fill.
  std::fflush(stdout);
}

void GeConsoleOut(const String& text) { GeConsoleOut(text.GetUtf8().c_str()); }

void GeSetConsoleSink(GeConsoleSink sink) { g_sink = sink; }
