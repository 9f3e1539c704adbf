// halvane: the program's entry over the system layer.
#include <cstdio>

#include "app/calcmain.h"
#include "app/documents.h"
#include "app/gl_start.h"
#include "app/world.h"
#include "foundation/ge_codepage.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_string.h"
#include "plugin/plugin_host.h"
#include "resource/string_table.h"
#include "scene/alias_link.h"
#include "system/ge_gl_context.h"
#include "system/ge_message_box.h"
#include "system/ge_plugin_library.h"
#include "system/ge_quicktime.h"
#include "system/ge_sdl_message_box.h"
#include "system/ge_sys_memory.h"
#include "system/ge_win_application.h"
#include "system/ge_win_placeholder.h"

namespace {

bool StartUp()
{
  GeWinPlaceholderInstall();
  GeWinPlaceholderSetOpenFileHandler(OpenFileArgument);
  const bool started = Calcmain();
  GeWinPlaceholderAfterStartUp();
  return started;
}

void ShutDown()
{
  MainShutDown();
  GeWinPlaceholderEnd();
}

} // namespace

int main(int argc, char** argv)
{
  MemInit();
  GeInitCodePage();
  // Links read from files become alias links of the scene core.
  InstallAliasLinks();
  GeSetMessageBoxService(GeGetSdlMessageBoxService());
  // A failed system allocation first frees the textures nothing uses, then tries again.
  GeSetTextureFlushHook(World::FreeUnusedMemory);
  GeSetPluginTableSource([]() -> void* { return GetPluginApiTable(); });
  GeAppHooks hooks;
  hooks.loadStringTables = [] {
    if (SelectLanguage(nullptr)) return true;
    std::fprintf(stderr, "halvane: no language found in %s\n",
                 GeGetResourcePath().GetFullString().GetUtf8().c_str());
    return false;
  };
  hooks.openGlStart = [] { GeGlInit(); };
  hooks.openGlEnd = GeGlFreeShared;
  hooks.movieStart = [] { QuickTimeInit(); };
  hooks.movieEnd = QuickTimeExit;
  hooks.mainStartUp = StartUp;
  hooks.mainShutDown = ShutDown;
  hooks.unloadPlugins = GePluginUnloadAll;
  hooks.stringsEnd = GeStringKeepBuffers;
  // The code page tables go last but for the allocator, whose end runs the leak report.
  hooks.memoryShutDown = [] {
    GeFreeCodePage();
    MemShutdown();
  };
  GeSetAppHooks(hooks);
  return GeWinMain(argc, argv);
}
