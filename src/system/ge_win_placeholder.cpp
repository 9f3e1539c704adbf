// The placeholder start-up of the program.
#include "system/ge_win_placeholder.h"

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

GeWinWindow* g_mainWindow = nullptr;

int32 PlaceholderHook(GeWinWindow* window, int32 code, void* data)
{
  switch (code) {
    case WINEVENT_OPENFILE:
      if (data) {
        std::printf("halvane: open %s\n", static_cast<GeWinOpenFile*>(data)->name.GetUtf8().c_str());
        std::fflush(stdout);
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

bool PlaceholderStartUp()
{
  const char* exitAfter = std::getenv("HALVANE_EXIT_AFTER_STARTUP");
  const bool keepRunning = !(exitAfter && *exitAfter && *exitAfter != '0');
  WindowEventHook(PlaceholderHook);
  if (keepRunning && GeWinHasVideo()) {
    g_mainWindow = GeWinWindow::Create(GE_WINKIND_MAIN, nullptr, reinterpret_cast<SystemFrame*>(&g_frame));
    if (g_mainWindow) {
      SDL_Window* os = GeWinGetWindowHandle(g_mainWindow);
      SDL_SetWindowTitle(os, "Halvane");
      SDL_SetWindowSize(os, 1024, 700);
      SDL_SetWindowPosition(os, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      GeWinWindow::Show(g_mainWindow, true, true);
    }
  }
  if (!g_mainWindow) GePostQuit(); // nothing to serve: the program ends after its start-up
  return true;
}

void PlaceholderShutDown()
{
  if (g_mainWindow) GeWinWindow::Free(g_mainWindow);
  g_mainWindow = nullptr;
  if (GeWinIsReady()) GeWinEnd();
}

} // namespace

void GeWinInstallPlaceholderStartUp(GeAppHooks& hooks)
{
  hooks.mainStartUp = PlaceholderStartUp;
  hooks.mainShutDown = PlaceholderShutDown;
}
