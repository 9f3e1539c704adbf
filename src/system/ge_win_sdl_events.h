// The layer's own SDL event types and the translation of one SDL event into window events. Only the
// system layer includes this header.
#pragma once

#include "foundation/ge_types.h"

#include <SDL.h>

enum GeWinUserEvent : int32
{
  GE_USEREVENT_TIMER = 0,    // the 40 ms tick
  GE_USEREVENT_HANDOVER = 1, // a second start's command line waits
  GE_USEREVENT_ASYNC = 2,    // an asynchronous message waits
  GE_USEREVENT_ACTIVATE = 3, // bring the modal window to the front; data1: the window id clicked
  GE_USEREVENT_SOUND = 4,    // refill a sound output (data1)
  GE_USEREVENT_COUNT = 5,
};

// The SDL event type of one of the layer's events (registered on first use).
uint32 GeWinUserEventType(GeWinUserEvent which);
// Which of the layer's events an SDL event type is, or -1.
int32 GeWinUserEventOf(uint32 type);
// Pushes one of the layer's events; safe from any thread.
bool GeWinPushUserEvent(GeWinUserEvent which, int32 data1 = 0);

// The window procedure: turns one SDL event that concerns windows into window events.
void GeWinHandleEvent(const SDL_Event& event);
// The window id of a window-related SDL event, 0 when it names none.
uint32 GeWinEventWindowId(const SDL_Event& event);

// Input translation (the keyboard and mouse part of the window procedure).
void GeWinHandleInputEvent(GeWinWindow* window, const SDL_Event& event);
bool GeWinIsInputEvent(const SDL_Event& event);
