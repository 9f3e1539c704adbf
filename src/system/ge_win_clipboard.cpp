// The clipboard: text through SDL, bitmaps in the program.
#include "system/ge_win_clipboard.h"

#include "system/ge_win_window.h"
#include "system/win_drawport.h"

#include <SDL.h>

#include <mutex>

namespace {
// Guards g_bitmap, since images may be set and read from different threads; GeGetClipboardBitmap
// holds it through the whole import, so the bytes cannot be replaced while they are read.
std::mutex g_bitmapLock; // images may be copied from any thread
std::vector<uchar> g_bitmap;

// Every text operation passes through this gate: SDL video must be started, the system layer
// ready, and at least one window open.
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
  // An empty clipboard string counts as no text: text is left unchanged and false is answered.
  const bool got = data[0] != 0;
  if (got) text = String::FromUtf8(data);
  SDL_free(data);
  return got;
}

bool GeClipboardHasBitmap()
{
  std::lock_guard lock(g_bitmapLock);
  return !g_bitmap.empty();
}

void GeSetClipboardBitmap(std::vector<uchar>&& packed)
{
  std::lock_guard lock(g_bitmapLock);
  g_bitmap = std::move(packed);
}

bool GeGetClipboardBitmap(BaseBitmap* bitmap)
{
  std::lock_guard lock(g_bitmapLock);
  return !g_bitmap.empty() &&
         WinDrawPort::ImportPackedBitmap(bitmap, g_bitmap.data(), int64(g_bitmap.size()));
}
