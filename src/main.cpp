// halvane: the program's entry over the system layer.
#include <cstdio>

#include "app/gl_start.h"
#include "app/world.h"
#include "foundation/ge_codepage.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "plugin/plugin_host.h"
#include "plugin/plugin_registrations.h"
#include "resource/module_register.h"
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

// The stand-in start-up of the system layer, until the program's own start-up exists.
GeAppHooks g_standIn;

// The modules of the first band (symbols, strings, commands, the built-in classes) start before the
// world, which then reads the preferences; the second band (descriptions, parameter types) follows at
// once, since the GUI that it is meant to follow does not exist yet and its modules do not need it.
bool StartUp()
{
  return ModuleRegister::StartBand(MODULEBAND_FIRST_LOW, MODULEBAND_FIRST_HIGH) == 1 && CreateWorld() &&
         ModuleRegister::StartBand(MODULEBAND_SECOND_LOW, MODULEBAND_SECOND_HIGH) == 1 &&
         ScanPluginFolders() != -2 && (!g_standIn.mainStartUp || g_standIn.mainStartUp());
}

void ShutDown()
{
  // The libraries hear of the end while the program still works.
  SendPluginEndMessages(0);
  if (g_standIn.mainShutDown) g_standIn.mainShutDown();
  StopAllThreads(true, true, true);
  if (World* world = GetWorld()) world->StopRendering(false);
  // The world goes before the modules end: their services outlive every document and manager.
  ModuleRegister::EndBand(MODULEBAND_THIRD_LOW, MODULEBAND_THIRD_HIGH);
  SendPluginEndMessages(1);
  GePluginUnloadAll();
  DeleteWorld();
  ModuleRegister::EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH);
  // The registrations of the modules go last: nothing that holds values of their types is left.
  FreeTypeRegistrations();
  RegistryFreeAll();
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
  GeWinInstallPlaceholderStartUp(hooks);
  g_standIn = hooks;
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
