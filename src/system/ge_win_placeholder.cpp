// The placeholder main window and its window-event hook.
#include "system/ge_win_placeholder.h"

#include "foundation/ge_string.h"
#include "system/ge_win_application.h"
#include "system/ge_win_main_loop.h"
#include "system/ge_win_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Stands in for the GUI frame of the main window until the GUI exists.
class PlaceholderFrame
{
} g_frame;

// The main window opened here. It is cleared before the window is freed, and also when its destroy
// event arrives, so the hook can tell the user closing it apart from the program closing it.
GeWinWindow* g_mainWindow = nullptr;
GeWinOpenFileHandler g_openFile = nullptr;
String g_title;

// Answers 1 to every code. An open-file record is printed and flushed first. It is handed on only
// when its reserved field is 0 and a handler is set. Only the main window's destroy posts the
// quit.
int32 PlaceholderHook(GeWinWindow* window, int32 code, void* data)
{
  switch (code) {
    case WINEVENT_OPENFILE:
      if (data) {
        const GeWinOpenFile* record = static_cast<GeWinOpenFile*>(data);
        std::printf("halvane: open %s\n", record->name.GetUtf8().c_str());
        std::fflush(stdout);
        if (record->reserved == 0 && g_openFile) g_openFile(record->name);
      }
      return 1;
    case WINEVENT_DESTROY:
      if (window == g_mainWindow) {
        g_mainWindow = nullptr;
        GePostQuit();
      }
      return 1;
    default: return 1;
  }
}

bool KeepRunning()
{
  const char* exitAfter = std::getenv("HALVANE_EXIT_AFTER_STARTUP");
  // False only when the variable is set and its first character is neither the end nor '0'. Unset,
  // "" and "0" keep running, as does "01"; "1" or "yes" end the run.
  return !(exitAfter && *exitAfter && *exitAfter != '0');
}

} // namespace

void GeWinPlaceholderInstall() { WindowEventHook(PlaceholderHook); }

void GeWinPlaceholderSetOpenFileHandler(GeWinOpenFileHandler handler) { g_openFile = handler; }

bool GeWinPlaceholderOpenWindow()
{
  // True even when nothing opens: already open, not keeping running, or no video. In those last
  // two cases GeWinPlaceholderAfterStartUp posts the quit.
  if (g_mainWindow || !KeepRunning() || !GeWinHasVideo()) return true;
  g_mainWindow = GeWinWindow::Create(GE_WINKIND_MAIN, nullptr, reinterpret_cast<SystemFrame*>(&g_frame));
  if (g_mainWindow) {
    SDL_Window* os = GeWinGetWindowHandle(g_mainWindow);
    // A title set before the window existed is applied here; an empty one shows the default name.
    SDL_SetWindowTitle(os, g_title.GetLength() > 0 ? g_title.GetUtf8().c_str() : "Halvane");
    SDL_SetWindowSize(os, 1024, 700);
    SDL_SetWindowPosition(os, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    GeWinWindow::Show(g_mainWindow, true, true);
  }
  return true;
}

void GeWinPlaceholderCloseWindow()
{
  // Cleared first: the destroy event must not post a quit for a window the program closes itself.
  GeWinWindow* window = g_mainWindow;
  g_mainWindow = nullptr;
  if (window) GeWinWindow::Free(window);
}

bool GeWinPlaceholderHasWindow() { return g_mainWindow != nullptr; }

void GeWinPlaceholderAfterStartUp()
{
  if (!g_mainWindow) GePostQuit();
}

void GeWinPlaceholderEnd()
{
  GeWinPlaceholderCloseWindow();
  // The layer is ended only when it reports ready, so calling this without a start-up is harmless.
  if (GeWinIsReady()) GeWinEnd();
}

void GeWinPlaceholderSetTitle(const String& title)
{
  g_title = title;
  // The title is stored even with no window, so a window opened later shows it.
  if (g_mainWindow) SDL_SetWindowTitle(GeWinGetWindowHandle(g_mainWindow), title.GetUtf8().c_str());
}

const String& GeWinPlaceholderGetTitle() { return g_title; }
