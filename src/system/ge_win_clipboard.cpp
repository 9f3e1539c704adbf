// The clipboard through SDL.
#include "system/ge_win_clipboard.h"

#include "system/ge_win_window.h"

#include <SDL.h>

namespace {
bool Ready() { return SDL_WasInit(SDL_INIT_VIDEO) && GeWinIsReady() && GeWinCountWindows() > 0; }
} // namespace

bool GeClipboardHasText() { return Ready() && SDL_HasClipboardText(); }

bool GeSetClipboardText(const String& text)
{
  if (!Ready()) return false;
  return SDL_SetClipboardText(text.GetUtf8().c_str()) == 0;
}

bool GeGetClipboardText(String& text)
{
  if (!Ready() || !SDL_HasClipboardText()) return false;
  char* data = SDL_GetClipboardText();
  if (!data) return false;
  const bool got = data[0] != 0;
  if (got) text = String::FromUtf8(data);
  SDL_free(data);
  return got;
}
