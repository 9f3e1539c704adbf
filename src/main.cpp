// halvane: the program's entry over the system layer.
#include "foundation/ge_codepage.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_string.h"
#include "system/ge_message_box.h"
#include "system/ge_sdl_message_box.h"
#include "system/ge_win_application.h"
#include "system/ge_win_placeholder.h"

int main(int argc, char** argv)
{
  MemInit();
  GeInitCodePage();
  GeSetMessageBoxService(GeGetSdlMessageBoxService());
  GeAppHooks hooks;
  GeWinInstallPlaceholderStartUp(hooks);
  hooks.stringsEnd = GeStringKeepBuffers;
  // The code page tables go last but for the allocator, whose end runs the leak report.
  hooks.memoryShutDown = [] {
    GeFreeCodePage();
    MemShutdown();
  };
  GeSetAppHooks(hooks);
  return GeWinMain(argc, argv);
}
