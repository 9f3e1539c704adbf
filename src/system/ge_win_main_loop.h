// The main loop of the application thread and the message pumps that long operations and modal runs
// use. The application state is the one quit signal: a quit seen by any pump sets it to quitting and
// is posted again, so that every nested pump and the main loop see it as well.
#pragma once

#include "foundation/ge_types.h"

#include <string>

class GeWinWindow;

// One round of the main loop; true when the application is quitting.
bool GeProcessOneMessage();
// Empties the queue during a long operation: paints are served, input is dropped; true when quitting.
bool GePeekPaintMessages();
// Dispatches the waiting paints of one window (null: of all windows), with (Flush) or without (Drain)
// delivering the queued events around them.
void GeFlushPaint(GeWinWindow* window);
void GeDrainPaint(GeWinWindow* window);

void GeAnimationLoopOn();
void GeAnimationLoopOff();
bool GeAnimationLoopIsOn();

// Asks every pump to quit (as a quit message of the system would).
void GePostQuit();

// The 40 ms tick: WINEVENT_TIMER to the hook, never nested inside another tick.
void GeTimerTick();
bool GeWinStartTimer(); // false when no timer could be had
void GeWinStopTimer();

// A second start's command line; any thread. It is served on the application thread, and waits
// while a system dialog is open.
void GeWinPostHandOver(std::string text);
void GeWinResumeHandOver(); // after the last system dialog ended
// Posts WINEVENT_OPENFILE (no window) for every argument after the first, as the command line and the
// hand-over do: "PLUGIN_MESSAGE_..." texts unchanged, names resolved with GeResolveLongFileName.
void GeWinPostOpenFiles(const char* const* arguments, int32 count);

// The name as the system knows it. There are no short names here, so every non-empty name resolves
// to itself; false only for an empty name.
bool GeResolveLongFileName(const std::string& name, std::string& out);

// Hooks the main loop calls; null hooks do nothing. The event-queue delivery and the editor's
// animation step are installed by the start-up once those subsystems exist.
using GeWinVoidHook = void (*)();
void GeWinSetEventDispatchHook(GeWinVoidHook hook);
void GeWinSetAnimationStepHook(GeWinVoidHook hook);
using GeWinSoundHook = void (*)(int32 output);
void GeWinSetSoundRefillHook(GeWinSoundHook hook);
