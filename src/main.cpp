// halvane: the program's entry over the system layer.
#include <cstdio>

#include "foundation/ge_codepage.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "plugin/plugin_registrations.h"
#include "resource/module_register.h"
#include "resource/string_table.h"
#include "scene/alias_link.h"
#include "system/ge_message_box.h"
#include "system/ge_sdl_message_box.h"
#include "system/ge_win_application.h"
#include "system/ge_win_placeholder.h"

namespace {

// The stand-in start-up of the system layer, until the program's own start-up exists.
GeAppHooks g_standIn;

// The modules of the first band (symbols, strings, commands) start before the rest of the start-up; the
// second band (descriptions, parameter types) follows at once, since the world and the GUI that it is
// meant to follow do not exist yet and its modules need neither.
bool StartUp()
{
  return ModuleRegister::StartBand(MODULEBAND_FIRST_LOW, MODULEBAND_FIRST_HIGH) == 1 &&
         ModuleRegister::StartBand(MODULEBAND_SECOND_LOW, MODULEBAND_SECOND_HIGH) == 1 &&
         (!g_standIn.mainStartUp || g_standIn.mainStartUp());
}

void ShutDown()
{
  if (g_standIn.mainShutDown) g_standIn.mainShutDown();
  ModuleRegister::EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_THIRD_HIGH);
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
  GeAppHooks hooks;
  GeWinInstallPlaceholderStartUp(hooks);
  g_standIn = hooks;
  hooks.loadStringTables = [] {
    if (SelectLanguage(nullptr)) return true;
    std::fprintf(stderr, "halvane: no language found in %s\n",
                 GeGetResourcePath().GetFullString().GetUtf8().c_str());
    return false;
  };
  hooks.mainStartUp = StartUp;
  hooks.mainShutDown = ShutDown;
  hooks.stringsEnd = GeStringKeepBuffers;
  // The code page tables go last but for the allocator, whose end runs the leak report.
  hooks.memoryShutDown = [] {
    GeFreeCodePage();
    MemShutdown();
  };
  GeSetAppHooks(hooks);
  return GeWinMain(argc, argv);
}
