// The main loop, the pumps, the 40 ms timer and the single-instance hand-over on the application
// thread. Messages are SDL events, and the paints of windows whose area was invalidated; like the
// system's paint messages, a paint is taken only when no other event waits.
#include "system/ge_win_main_loop.h"

#include "foundation/ge_debug_sink.h"
#include "system/ge_app_state.h"
#include "system/ge_win_async.h"
#include "system/ge_win_command_line.h"
#include "system/ge_win_sdl_events.h"
#include "system/ge_win_window.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

struct Message
{
  bool isPaint = false;
  GeWinWindow* paintWindow = nullptr;
  SDL_Event event{};
};

std::atomic<bool> g_animation{false};
bool g_inTick = false;
std::atomic<bool> g_tickPending{false};
SDL_TimerID g_timer = 0;
GeWinVoidHook g_eventDispatch = nullptr;
GeWinVoidHook g_animationStep = nullptr;
GeWinSoundHook g_soundRefill = nullptr;

std::mutex g_handOverLock;
std::deque<std::string> g_handOvers;

constexpr const char* kPluginMessagePrefix = "PLUGIN_MESSAGE_";

bool Quitting() { return GeGetAppState() != GE_APPSTATE_RUNNING; }

void DeliverEvents()
{
  if (g_eventDispatch) g_eventDispatch();
}

void SeeQuit()
{
  GeSetAppState(GE_APPSTATE_QUITTING);
  GePostQuit();
}

bool PeekMessage(Message& message)
{
  // SDL stops a poll at a sentinel set when events are pumped; a nested pump must see what its caller
  // posted (a quit above all), so the sentinel is off.
  static const bool hinted = SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
  (void)hinted;
  if (SDL_PollEvent(&message.event)) {
    message.isPaint = false;
    return true;
  }
  message.paintWindow = GeWinNextPaintWindow(nullptr);
  message.isPaint = message.paintWindow != nullptr;
  return message.isPaint;
}

void WaitMessage(Message& message)
{
  if (PeekMessage(message)) return;
  message.isPaint = false;
  if (!SDL_WaitEvent(&message.event)) {
    // Without an event system there is nothing to wait for; a quit keeps the loop from spinning.
    message.event.type = SDL_QUIT;
  }
}

void RunHandOver(const std::string& text)
{
  const std::vector<std::string> arguments = GeSplitCommandLine(text.c_str());
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  GeWinPostOpenFiles(pointers.data(), static_cast<int32>(pointers.size()));
}

void ServeHandOvers()
{
  // A second start brings minimized main windows back, even when it must wait for a dialog.
  GeWinRestoreMinimizedMainWindows();
  for (;;) {
    if (GeWinSystemDialogCount() != 0) return; // waits: GeWinEndSystemDialog resumes it
    std::string text;
    {
      std::lock_guard<std::mutex> lock(g_handOverLock);
      if (g_handOvers.empty()) return;
      text = std::move(g_handOvers.front());
      g_handOvers.pop_front();
    }
    RunHandOver(text);
  }
}

void Dispatch(const Message& message)
{
  GeWinDeliverAsyncMessages();
  if (message.isPaint) {
    GeWinPaint(message.paintWindow);
    return;
  }
  const SDL_Event& event = message.event;
  switch (GeWinUserEventOf(event.type)) {
    case GE_USEREVENT_TIMER:
      g_tickPending.store(false);
      GeTimerTick();
      return;
    case GE_USEREVENT_HANDOVER: ServeHandOvers(); return;
    case GE_USEREVENT_ASYNC: return; // delivered above
    case GE_USEREVENT_SOUND:
      if (g_soundRefill) g_soundRefill(event.user.code);
      return;
    default: break;
  }
  GeWinHandleEvent(event);
}

uint32 TimerCallback(uint32 interval, void*)
{
  // One tick waits at most: a slow tick never piles up further ones in the queue.
  if (!g_tickPending.exchange(true)) GeWinPushUserEvent(GE_USEREVENT_TIMER);
  return interval;
}

} // namespace

void GePostQuit()
{
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

bool GeProcessOneMessage()
{
  DeliverEvents();
  if (Quitting()) return true;
  Message message;
  bool lastWasPaint = false;
  if (g_animation.load()) {
    while (PeekMessage(message)) {
      if (!message.isPaint && message.event.type == SDL_QUIT) {
        SeeQuit();
        break;
      }
      lastWasPaint = message.isPaint;
      Dispatch(message);
      if (Quitting()) break;
    }
  } else {
    WaitMessage(message);
    if (!message.isPaint && message.event.type == SDL_QUIT) {
      SeeQuit();
    } else {
      lastWasPaint = message.isPaint;
      Dispatch(message);
    }
  }
  if (Quitting()) return true;
  if (lastWasPaint) {
    while (!Quitting()) {
      GeWinWindow* window = GeWinNextPaintWindow(nullptr);
      if (!window) break;
      Message paint;
      paint.isPaint = true;
      paint.paintWindow = window;
      Dispatch(paint);
    }
  }
  if (Quitting()) return true;
  DeliverEvents();
  if (!Quitting() && g_animation.load() && g_animationStep) g_animationStep();
  return Quitting();
}

bool GePeekPaintMessages()
{
  if (Quitting()) return true;
  // Events that must not be lost (hand-overs, sound refills, asynchronous wake-ups) are kept and put
  // back afterwards; putting them back at once would meet them again in this very loop.
  std::vector<SDL_Event> kept;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      SeeQuit();
      break;
    }
    const int32 own = GeWinUserEventOf(event.type);
    if (own == GE_USEREVENT_HANDOVER || own == GE_USEREVENT_SOUND || own == GE_USEREVENT_ASYNC) {
      kept.push_back(event);
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      GeWinWindow::Invalidate(GeWinWindowFromId(event.window.windowID), nullptr);
    } else if (own == GE_USEREVENT_TIMER) {
      g_tickPending.store(false);
    }
    // everything else (clicks, keys made meanwhile) is dropped
  }
  while (!Quitting()) {
    GeWinWindow* window = GeWinNextPaintWindow(nullptr);
    if (!window) break;
    Message paint;
    paint.isPaint = true;
    paint.paintWindow = window;
    DeliverEvents();
    Dispatch(paint);
    DeliverEvents();
  }
  for (SDL_Event& again : kept) SDL_PushEvent(&again);
  return Quitting();
}

void GeFlushPaint(GeWinWindow* window)
{
  DeliverEvents();
  GeDrainPaint(window);
  DeliverEvents();
}

void GeDrainPaint(GeWinWindow* window)
{
  while (!Quitting()) {
    GeWinWindow* next = GeWinNextPaintWindow(window);
    if (!next) break;
    Message paint;
    paint.isPaint = true;
    paint.paintWindow = next;
    Dispatch(paint);
  }
}

void GeAnimationLoopOn() { g_animation.store(true); }
void GeAnimationLoopOff() { g_animation.store(false); }
bool GeAnimationLoopIsOn() { return g_animation.load(); }

void GeTimerTick()
{
  if (Quitting() || g_inTick) return;
  g_inTick = true;
  GeWinPostEvent(nullptr, WINEVENT_TIMER, nullptr);
  g_inTick = false;
}

bool GeWinStartTimer()
{
  if (g_timer) return true;
  if (!SDL_WasInit(SDL_INIT_TIMER) && SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return false;
  g_timer = SDL_AddTimer(40, TimerCallback, nullptr);
  return g_timer != 0;
}

void GeWinStopTimer()
{
  if (g_timer) SDL_RemoveTimer(g_timer);
  g_timer = 0;
}

void GeWinPostHandOver(std::string text)
{
  {
    std::lock_guard<std::mutex> lock(g_handOverLock);
    g_handOvers.push_back(std::move(text));
  }
  GeWinPushUserEvent(GE_USEREVENT_HANDOVER);
}

void GeWinResumeHandOver()
{
  bool waiting = false;
  {
    std::lock_guard<std::mutex> lock(g_handOverLock);
    waiting = !g_handOvers.empty();
  }
  if (waiting) GeWinPushUserEvent(GE_USEREVENT_HANDOVER);
}

void GeWinPostOpenFiles(const char* const* arguments, int32 count)
{
  for (int32 i = 1; i < count; ++i) {
    const char* argument = arguments[i];
    if (!argument) continue;
    std::string name;
    if (std::strncmp(argument, kPluginMessagePrefix, std::strlen(kPluginMessagePrefix)) == 0) {
      name = argument;
    } else if (!GeResolveLongFileName(argument, name) || name.empty()) {
      continue;
    }
    GeWinOpenFile record;
    record.name = String::FromUtf8(name.c_str());
    GeWinPostEvent(nullptr, WINEVENT_OPENFILE, &record);
  }
}

bool GeResolveLongFileName(const std::string& name, std::string& out)
{
  if (name.empty()) return false;
  out = name;
  return true;
}

void GeWinSetEventDispatchHook(GeWinVoidHook hook) { g_eventDispatch = hook; }
void GeWinSetAnimationStepHook(GeWinVoidHook hook) { g_animationStep = hook; }
void GeWinSetSoundRefillHook(GeWinSoundHook hook) { g_soundRefill = hook; }

// The layer's SDL event types.
namespace {
std::atomic<uint32> g_userBase{0};
}

uint32 GeWinUserEventType(GeWinUserEvent which)
{
  uint32 base = g_userBase.load();
  if (base == 0) {
    static std::once_flag once;
    std::call_once(once, [] {
      const uint32 first = SDL_RegisterEvents(GE_USEREVENT_COUNT);
      g_userBase.store(first == static_cast<uint32>(-1) ? static_cast<uint32>(SDL_USEREVENT) : first);
    });
    base = g_userBase.load();
  }
  return base + static_cast<uint32>(which);
}

int32 GeWinUserEventOf(uint32 type)
{
  const uint32 base = GeWinUserEventType(GE_USEREVENT_TIMER);
  if (type < base || type >= base + GE_USEREVENT_COUNT) return -1;
  return static_cast<int32>(type - base);
}

bool GeWinPushUserEvent(GeWinUserEvent which, int32 data1)
{
  SDL_Event event{};
  event.type = GeWinUserEventType(which);
  event.user.code = data1;
  return SDL_PushEvent(&event) == 1;
}
