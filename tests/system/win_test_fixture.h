// A fixture for the window layer on SDL's dummy video driver: one hook for the whole test process
// (the layer takes only one) that records every window event and answers as the test says.
#pragma once

#include <gtest/gtest.h>

#include "system/ge_app_state.h"
#include "system/ge_thread_layer.h"
#include "system/ge_win_input.h"
#include "system/ge_win_main_loop.h"
#include "system/ge_win_sdl_events.h"
#include "system/ge_win_window.h"

#include <functional>
#include <string>
#include <vector>

struct RecordedEvent
{
  GeWinWindow* window = nullptr;
  int32 code = -1;
  GeWinRect rect;   // paint
  GeWinInput input; // input
  std::string name; // open file
};

class WinLayerTest : public testing::Test
{
protected:
  static inline std::vector<RecordedEvent> events;
  static inline std::function<int32(GeWinWindow*, int32, void*)> answer;

  static int32 Hook(GeWinWindow* window, int32 code, void* data)
  {
    RecordedEvent event;
    event.window = window;
    event.code = code;
    if (code == WINEVENT_PAINT && data) event.rect = *static_cast<GeWinRect*>(data);
    if (code == WINEVENT_INPUT && data) event.input = *static_cast<GeWinInput*>(data);
    if (code == WINEVENT_OPENFILE && data) event.name = static_cast<GeWinOpenFile*>(data)->name.GetUtf8();
    events.push_back(event);
    return answer ? answer(window, code, data) : 1;
  }

  void SetUp() override
  {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    SDL_StartTextInput();
    GeThreadsInit();
    if (!GeWinIsReady()) {
      ASSERT_TRUE(WindowEventHook(Hook));
    }
    GeSetAppState(GE_APPSTATE_RUNNING);
    GeAnimationLoopOff();
    SDL_SetModState(KMOD_NONE);
    answer = nullptr;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    events.clear();
  }

  void TearDown() override
  {
    // A test's answer may refer to its own locals, which are gone by now; the windows freed here
    // still send their last events.
    answer = nullptr;
    for (GeWinWindow* window : made)
      if (GeWinWindow::IsValid(window, false)) GeWinWindow::Free(window);
    made.clear();
    GeSetAppState(GE_APPSTATE_RUNNING);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // A framed window; frames are only compared, never called.
  GeWinWindow* Make(int32 kind = GE_WINKIND_MAIN, GeWinWindow* owner = nullptr)
  {
    GeWinWindow* window = GeWinWindow::Create(kind, owner, reinterpret_cast<SystemFrame*>(&frameTag));
    if (window) made.push_back(window);
    return window;
  }

  static void Push(SDL_Event event) { SDL_PushEvent(&event); }

  static void PushWindowEvent(GeWinWindow* window, uint8 what, int32 data1 = 0, int32 data2 = 0)
  {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window->windowId;
    event.window.event = what;
    event.window.data1 = data1;
    event.window.data2 = data2;
    Push(event);
  }

  // Dispatches everything that waits, without ever blocking.
  static void Pump()
  {
    GeAnimationLoopOn();
    GeProcessOneMessage();
    GeAnimationLoopOff();
  }

  std::vector<RecordedEvent> Of(int32 code) const
  {
    std::vector<RecordedEvent> found;
    for (const RecordedEvent& event : events)
      if (event.code == code) found.push_back(event);
    return found;
  }

  int frameTag = 0;
  std::vector<GeWinWindow*> made;
};
