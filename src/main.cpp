// halvane: the program's entry over the system layer.
#include "foundation/ge_memory.h"
#include "system/ge_message_box.h"
#include "system/ge_sdl_message_box.h"
#include "system/ge_win_application.h"
#include "system/ge_win_placeholder.h"

int main(int argc, char** argv)
{
  MemInit();
  GeSetMessageBoxService(GeGetSdlMessageBoxService());
  GeAppHooks hooks;
  GeWinInstallPlaceholderStartUp(hooks);
  hooks.memoryShutDown = MemShutdown;
  GeSetAppHooks(hooks);
  return GeWinMain(argc, argv);
}
