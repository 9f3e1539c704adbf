// WinMain and the application thread over SDL.
#include "system/ge_win_application.h"
#include "system/ge_win_display.h"

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_event_queue.h"
#include "system/ge_app_state.h"
#include "system/ge_thread_layer.h"
#include "system/ge_win_command_line.h"
#include "system/ge_win_desktop_association.h"
#include "system/ge_win_main_loop.h"
#include "system/ge_win_sdl_events.h"
#include "system/ge_win_single_instance.h"
#include "system/ge_win_window.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Copied in by GeSetAppHooks; any hook may be null, and Call skips a null one.
GeAppHooks g_hooks;
// Whether SDL started with video; set once in GeWinMain before the application thread runs.
bool g_video = false;

void Call(void (*hook)())
{
  if (hook) hook();
}

void DrainAllPaints() { GeDrainPaint(nullptr); }

// The absolute form of a file argument, made without touching the file system: a second start's
// working folder is not the first's, so relative names must travel absolute.
std::string Absolute(const std::string& argument)
{
  // Absolute names and plug-in messages travel unchanged; a failing getcwd, for example for a
  // folder path over 4096 bytes, also leaves the argument as given.
  if (argument.empty() || argument[0] == '/' || argument.rfind("PLUGIN_MESSAGE_", 0) == 0) return argument;
  std::vector<char> buffer(4096);
  if (!getcwd(buffer.data(), buffer.size())) return argument;
  std::string folder = buffer.data();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + argument;
}

bool DisplayNamed()
{
  // Any of these set and non-empty counts as a display; SDL_Init with video is tried only then.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// A second start: hands its arguments over and ends. Without a first instance to take them (it has
// gone meanwhile, or answers nothing), it ends all the same, with nothing opened.
int HandOver(GeSingleInstance& instance)
{
  std::vector<std::string> arguments;
  for (int32 i = 0; i < GeGetArgumentCount(); ++i) {
    const std::string argument = Absolute(GeGetArgument(i));
    // An argument that is too long or holds a quote is dropped with a message, and the rest are
    // still handed over.
    if (argument.size() > static_cast<size_t>(GE_MAX_ARGUMENT_LENGTH) ||
        argument.find('"') != std::string::npos) {
      std::fprintf(stderr, "halvane: %s cannot be handed over\n", argument.c_str());
      continue;
    }
    arguments.push_back(argument);
  }
  std::string text;
  GeJoinCommandLine(arguments, text);
  if (!instance.SendHandOver(text)) std::fprintf(stderr, "halvane: the running instance did not answer\n");
  // Answers 0 even when nothing was handed over.
  return 0;
}

} // namespace

void GeSetAppHooks(const GeAppHooks& hooks) { g_hooks = hooks; }
const GeAppHooks& GeGetAppHooks() { return g_hooks; }
bool GeWinHasVideo() { return g_video; }

int32 ApplicationThread()
{
  GeThreadsInit();
  GeInitDisplay();
  // From here, GeSleepWithPaint on this thread drains every pending paint.
  GeSetPaintDispatchHook(DrainAllPaints);
  GeWinSetEventDispatchHook(GeEventDispatch);
  Call(g_hooks.openGlStart);
  Call(g_hooks.movieStart);
  Call(g_hooks.scriptStart);
  // Without string tables the start-up and the message loop are skipped, but the shutdown below
  // still runs.
  const bool strings = g_hooks.loadStringTables ? g_hooks.loadStringTables() : true;
  if (strings) {
    const bool timer = GeWinStartTimer();
    GeRegisterFileAssociation();
    if (!g_hooks.mainStartUp || g_hooks.mainStartUp()) {
      std::vector<const char*> arguments;
      for (int32 i = 0; i < GeGetArgumentCount(); ++i) arguments.push_back(GeGetArgument(i));
      GeWinPostOpenFiles(arguments.data(), static_cast<int32>(arguments.size()));
      // Runs until GeProcessOneMessage answers true.
      while (!GeProcessOneMessage()) {}
    }
    GeSetAppState(GE_APPSTATE_QUITTING);
    GeAnimationLoopOff();
    if (timer) GeWinStopTimer();
    Call(g_hooks.mainShutDown);
  }
  // Repeated after the loop so that the path which skipped start-up ends in the same state.
  GeAnimationLoopOff();
  GeSetAppState(GE_APPSTATE_QUITTING);
  Call(g_hooks.scriptEnd);
  GeEndDisplay();
  Call(g_hooks.unloadPlugins);
  Call(g_hooks.openGlEnd);
  Call(g_hooks.movieEnd);
  // Removed before GeThreadsEnd, so a later GeSleepWithPaint dispatches nothing.
  GeSetPaintDispatchHook(nullptr);
  GeWinSetEventDispatchHook(nullptr);
  Call(g_hooks.stringsEnd);
  GeThreadsEnd();
  Call(g_hooks.memoryShutDown);
  GeSetAppState(GE_APPSTATE_FINISHED);
  return 0;
}

int GeWinMain(int argc, const char* const* argv)
{
  GeSetArguments(argc, argv);
  std::unique_ptr<GeSingleInstance> instance;
  std::string folder;
  if (GeSingleInstance::DefaultFolder(folder)) {
    instance = std::make_unique<GeSingleInstance>(folder);
    // A second start hands its arguments to the first and ends without starting SDL; ALONE runs on
    // without serving hand-overs.
    switch (instance->Acquire()) {
      case GE_INSTANCE_SECOND: return HandOver(*instance);
      case GE_INSTANCE_ALONE: instance.reset(); break;
      case GE_INSTANCE_FIRST: break;
    }
  }
  // Closing the last window is the program's decision (its close event), never SDL's.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Without a named display video is not tried; SDL then starts with timer and events only, and
  // only a failure of that ends the program.
  g_video = DisplayNamed() && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0;
  if (!g_video && SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "halvane: %s\n", SDL_GetError());
    return 1;
  }
  if (g_video) SDL_StartTextInput();
  // Only the first instance serves; the hand-overs it receives go to GeWinPostHandOver.
  if (instance) instance->StartServing(GeWinPostHandOver);
  ApplicationThread();
  // The instance is released before SDL_Quit.
  instance.reset();
  SDL_Quit();
  return 0;
}
