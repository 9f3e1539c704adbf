// The program's entry over the system layer and the application thread. The application thread is
// the process's main thread (SDL wants windows and events there). What it starts of later subsystems
// (OpenGL, movies, the scripting engine, string tables, the main start-up and shut-down, plug-in
// unloading) are hooks; a hook left null does nothing and, where it answers, answers success.
#pragma once

#include "foundation/ge_types.h"

struct GeAppHooks
{
  void (*openGlStart)() = nullptr;
  void (*openGlEnd)() = nullptr;
  void (*movieStart)() = nullptr;
  void (*movieEnd)() = nullptr;
  void (*scriptStart)() = nullptr;
  void (*scriptEnd)() = nullptr;
  bool (*loadStringTables)() = nullptr; // false: neither start-up nor shut-down runs
  bool (*mainStartUp)() = nullptr;      // false: the shut-down runs at once
  void (*mainShutDown)() = nullptr;
  void (*unloadPlugins)() = nullptr;
  void (*stringsEnd)() = nullptr;     // String buffers stop being freed, code pages go
  void (*memoryShutDown)() = nullptr; // the allocator's end (with its end-of-run check)
};

void GeSetAppHooks(const GeAppHooks& hooks);
const GeAppHooks& GeGetAppHooks();

// The entry: arguments, single instance, SDL, the application thread; answers the exit code.
int GeWinMain(int argc, const char* const* argv);

// The application thread's sequence on the calling thread; answers when the state is 2.
int32 ApplicationThread();

// True when SDL's video could be started (a display, or a video driver named by SDL_VIDEODRIVER).
bool GeWinHasVideo();
