// The hook records of the start-up and their defaults.
#include "app/startup_hooks.h"

#include <new>

#include "editor/editor.h"
#include "system/ge_win_placeholder.h"

namespace {

Editor* NewHeadlessEditor() { return new (std::nothrow) Editor; }
bool OpenPlaceholderWindow(int32) { return GeWinPlaceholderOpenWindow(); }

SplashHooks DefaultSplash() { return {}; }
// Only two GUI hooks have a default: loading the layout opens the placeholder window, and ending
// the frames closes it. Every other GUI hook stays null.
GuiHooks DefaultGui()
{
  GuiHooks hooks{};
  hooks.loadLayout = OpenPlaceholderWindow;
  hooks.endFrames = GeWinPlaceholderCloseWindow;
  return hooks;
}
ManagerHooks DefaultManagers()
{
  ManagerHooks hooks{};
  hooks.newEditor = NewHeadlessEditor;
  return hooks;
}

// Each record holds its default from static initialisation. ResetStartUpHooks writes the same
// values back, so a test can fill records and then restore them.
SplashHooks g_splash = DefaultSplash();
GuiHooks g_gui = DefaultGui();
RenderHooks g_render{};
ManagerHooks g_managers = DefaultManagers();
MaterialHooks g_material{};
PaintHooks g_paint{};
StartUpTrace g_trace{};

} // namespace

SplashHooks& GetSplashHooks() { return g_splash; }
GuiHooks& GetGuiHooks() { return g_gui; }
RenderHooks& GetRenderHooks() { return g_render; }
ManagerHooks& GetManagerHooks() { return g_managers; }
MaterialHooks& GetMaterialHooks() { return g_material; }
PaintHooks& GetPaintHooks() { return g_paint; }
StartUpTrace& GetStartUpTrace() { return g_trace; }

void ResetStartUpHooks()
{
  g_splash = DefaultSplash();
  g_gui = DefaultGui();
  g_render = {};
  g_managers = DefaultManagers();
  g_material = {};
  g_paint = {};
  g_trace = {};
}

// A missing hook counts as success, so a start without a GUI goes on. Only a filled hook can make
// these calls fail.
bool GeGuiRunLayoutScript() { return !g_gui.runLayoutScript || g_gui.runLayoutScript(); }

bool GeLoadLayout(int32 flag) { return !g_gui.loadLayout || g_gui.loadLayout(flag); }

void ShowProgressBitmap(const String& text)
{
  if (g_splash.showText) g_splash.showText(text);
}
