// Window records, the hook protocol and the modal rules over SDL windows.
#include "system/ge_win_window.h"

#include "foundation/ge_debug_sink.h"
#include "system/ge_app_state.h"
#include "system/ge_win_draw.h"
#include "system/ge_win_framebuffer.h"
#include "system/ge_win_input.h"
#include "system/ge_win_main_loop.h"
#include "system/ge_win_sdl_events.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace {

// The one registered hook. Once it is set, the layer counts as ready, and every event goes through
// it. Nothing shown here clears it again, so GeWinEnd leaves it registered.
GeWinEventHook g_hook = nullptr;
// The hidden measuring window made by WindowEventHook. GeWinCountWindows and GeWinWindowFromPoint
// skip it, and GeWinEnd destroys it.
GeWinWindow* g_measuring = nullptr;
// The window that blocks the others. It is either the one run through RunModal or the
// last-activated window lent out by GeWinBeginSystemDialog. It is null when nothing is modal.
GeWinWindow* g_modal = nullptr;
GeWinWindow* g_active = nullptr;
GeWinWindow* g_lastActivated = nullptr;
// How many system dialogs are open. While it is above 0, an activation request does not pull the
// modal window forward, and a hand-over waits.
int32 g_systemDialogs = 0;
// Set only while the hook answers WINEVENT_CLOSE. A close that arrives in that time, for example
// one raised from inside the hook, is dropped.
bool g_closing = false;
std::vector<GeWinWindow*> g_records; // every record that exists, so a stale pointer is never used

// The key of the SDL window data that points back to its record. It is cleared before the SDL
// window is destroyed.
constexpr const char* kRecordKey = "GeWinWindow";

void Note(const char* text) { GeDebugSink(text, 0, "ge_win_window"); }

// A linear search of the registry. Pointers to freed records are never dereferenced here; they are
// only compared.
bool IsLive(const GeWinWindow* window)
{
  return window && std::find(g_records.begin(), g_records.end(), window) != g_records.end();
}

// Removes the record from the registry and clears every global pointer to it, so no later lookup
// or activation can reach the freed record.
void Forget(GeWinWindow* window)
{
  g_records.erase(std::remove(g_records.begin(), g_records.end(), window), g_records.end());
  if (g_active == window) g_active = nullptr;
  if (g_lastActivated == window) g_lastActivated = nullptr;
  if (g_modal == window) g_modal = nullptr;
  if (g_measuring == window) g_measuring = nullptr;
}

// Every kind starts hidden, and Show reveals it. MAIN is also resizable and SYSMENU keeps the
// default decoration. POPUP and any unknown kind become borderless utility windows left off the
// taskbar, and POPUP_FRAME adds resizing to that.
uint32 FlagsOfKind(int32 kind)
{
  const uint32 hidden = SDL_WINDOW_HIDDEN;
  switch (kind) {
    case GE_WINKIND_MAIN: return hidden | SDL_WINDOW_RESIZABLE;
    case GE_WINKIND_SYSMENU: return hidden;
    case GE_WINKIND_POPUP_FRAME:
      return hidden | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_UTILITY |
             SDL_WINDOW_SKIP_TASKBAR;
    default: return hidden | SDL_WINDOW_BORDERLESS | SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR;
  }
}

// Raises the window only while it still has an SDL window.
void Activate(GeWinWindow* window)
{
  if (window && window->window) SDL_RaiseWindow(window->window);
}

// Marks the record destroyed and returns its fields to their defaults, freeing the framebuffer and
// draw state. It keeps the record in the registry and leaves windowId set. Because window becomes
// null, GeWinWindowFromId no longer finds it.
void ResetRecord(GeWinWindow* window)
{
  window->fontKind = 3;
  window->destroyed = 1;
  window->kind = GE_WINKIND_POPUP;
  window->clip = GeWinRect{};
  window->owner = nullptr;
  window->frame = nullptr;
  window->modal = 0;
  window->drawNesting = 0;
  window->maximized = 0;
  window->tabletContext = nullptr;
  window->window = nullptr;
  GeWinFreeFramebuffer(window);
  GeWinFreeDrawState(window);
  window->paintPending = 0;
}

// What the system does when a window goes: the destroy event, then the record is reset and, unless
// it runs modally (RunModal frees it) or is being freed by Free, freed.
void HandleDestroy(GeWinWindow* window)
{
  // Only windows with a frame hear of their end. The layer's own windows never produce events.
  if (window->frame) GeWinPostEvent(window, WINEVENT_DESTROY, nullptr);
  if (g_lastActivated == window) g_lastActivated = nullptr;
  if (g_active == window) g_active = nullptr;
  // Read before ResetRecord, which sets modal back to 0. Kept records stay registered, and
  // RunModal or Free deletes them.
  const bool keep = window->modal || window->keepRecord;
  ResetRecord(window);
  if (keep) return;
  Forget(window);
  delete window;
}

void HandleClose(GeWinWindow* window)
{
  // A frameless window is destroyed at once without asking. A framed one must pass the modal rule,
  // the reentrancy guard and the hook's answer.
  if (window->frame) {
    // While another window is modal, a close request for a framed, non-modal window is ignored.
    if (g_modal && g_modal != window && !window->modal) return;
    if (g_closing) return;
    g_closing = true;
    const int32 answer = GeWinPostEvent(window, WINEVENT_CLOSE, nullptr);
    g_closing = false;
    if (answer == 0) return;
    if (!IsLive(window) || window->destroyed) return; // the hook destroyed it already
  }
  GeWinWindow::DestroyOsWindow(window);
}

void HandleWindowEvent(GeWinWindow* window, const SDL_WindowEvent& event)
{
  // Close and expose are handled for every window. All other window events reach only windows with
  // a frame.
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: HandleClose(window); return;
    case SDL_WINDOWEVENT_EXPOSED: GeWinWindow::Invalidate(window, nullptr); return;
    default: break;
  }
  if (!window->frame) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_MOVED: GeWinPostEvent(window, WINEVENT_MOVE, nullptr); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MINIMIZED:
      // Updated only while the window is shown. MAXIMIZED gives 1, RESTORED and MINIMIZED give 0,
      // and SIZE_CHANGED copies SDL's maximized flag. A hidden window keeps its flag so Show can
      // maximize it again.
      if (window->window && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_SHOWN))
        window->maximized = event.event == SDL_WINDOWEVENT_MAXIMIZED ||
                            (event.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
                             (SDL_GetWindowFlags(window->window) & SDL_WINDOW_MAXIMIZED));
      GeWinPostEvent(window, WINEVENT_SIZE, nullptr);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      g_active = window;
      g_lastActivated = window;
      // While another window is modal, this queues a user event rather than raising the modal
      // window here. GeWinHandleEvent takes it later and hands the activation back.
      if (g_modal && g_modal != window)
        GeWinPushUserEvent(GE_USEREVENT_ACTIVATE, static_cast<int32>(window->windowId));
      GeWinPostEvent(window, WINEVENT_ACTIVATE, nullptr);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (g_active == window) g_active = nullptr;
      GeWinPostEvent(window, WINEVENT_DEACTIVATE, nullptr);
      break;
    default: break;
  }
}

void HandleDrop(GeWinWindow* window, const SDL_DropEvent& event)
{
  // The file name is posted only when nothing is modal and the drop has no window or a framed one.
  // SDL's string is freed in every case once it exists.
  if (!event.file) return;
  if (g_modal == nullptr && (!window || window->frame)) {
    GeWinOpenFile record;
    record.name = String::FromUtf8(event.file);
    GeWinPostEvent(window, WINEVENT_OPENFILE, &record);
  }
  SDL_free(event.file);
}

} // namespace

bool WindowEventHook(GeWinEventHook hook)
{
  // A second registration, or a null hook, is refused without changing anything.
  if (g_hook || !hook) return false;
  g_hook = hook;
  // The hook is stored first because Create refuses to run without it. Colours and fonts are ready
  // before the measuring window exists.
  GeWinInitColors();
  GeWinInitFonts();
  // The measuring window: hidden, no owner, no frame; the drawing layer measures text on it.
  g_measuring = GeWinWindow::Create(GE_WINKIND_MAIN, nullptr, nullptr);
  return g_measuring != nullptr;
}

bool GeWinIsReady() { return g_hook != nullptr; }

int32 GeWinPostEvent(GeWinWindow* window, int32 code, void* data)
{
  // With no hook the event is lost and the answer is 0. That reads as "no" to WINEVENT_INIT and
  // WINEVENT_CLOSE.
  if (!g_hook) {
    Note("GeWinPostEvent: no hook");
    return 0;
  }
  return g_hook(window, code, data);
}

void GeWinEnd()
{
  if (!g_hook) {
    Note("GeWinEnd: layer not ready");
    return;
  }
  // The measuring window has no frame and is not modal, so DestroyOsWindow ends in HandleDestroy
  // deleting it. Forget has already cleared g_measuring; the assignment repeats that.
  if (g_measuring) {
    GeWinWindow* measuring = g_measuring;
    GeWinWindow::DestroyOsWindow(measuring);
    g_measuring = nullptr;
  }
  GeWinEndDrawing();
}

GeWinWindow* GeWinWindow::Create(int32 kind, GeWinWindow* owner, SystemFrame* frame)
{
  if (!g_hook) {
    Note("Create: layer not ready");
    return nullptr;
  }
  // SDL would start its video on its own here; without a display that start is never wanted.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
  // A stale owner is dropped rather than stored, so destroy never activates a freed record.
  if (owner && !IsLive(owner)) owner = nullptr;
  GeWinWindow* record = new (std::nothrow) GeWinWindow;
  if (!record) return nullptr;
  record->owner = owner;
  record->frame = frame;
  record->kind = kind;
  // The position, size and title are placeholders. The window stays hidden until Show.
  SDL_Window* os = SDL_CreateWindow("NewWindow", 10, 10, 100, 100, FlagsOfKind(kind));
  if (!os) {
    delete record;
    return nullptr;
  }
  record->window = os;
  record->windowId = SDL_GetWindowID(os);
  SDL_SetWindowData(os, kRecordKey, record);
  // The record is registered before WINEVENT_INIT so the hook can already pass it to IsValid and
  // the drawing calls.
  g_records.push_back(record);
  // If the hook refuses: HandleDestroy posts DESTROY, resets the record and deletes it, since it
  // is not modal or kept. The SDL window is then destroyed through the local copy, because the
  // reset nulled window->window.
  if (frame && GeWinPostEvent(record, WINEVENT_INIT, nullptr) == 0) {
    Note("GE_WM_INIT returned FALSE!");
    HandleDestroy(record);
    SDL_DestroyWindow(os);
    return nullptr;
  }
  return record;
}

bool GeWinWindow::IsValid(GeWinWindow* window, bool needsDrawing)
{
  // The checks run in order, and only the first failure is noted. For example, a destroyed record
  // reports "destroyed record", never "no window".
  const char* failed = nullptr;
  if (!g_hook)
    failed = "layer not ready";
  else if (!window)
    failed = "null record";
  else if (!IsLive(window))
    failed = "unknown record";
  else if (window->destroyed)
    failed = "destroyed record";
  else if (!window->window)
    failed = "no window";
  else if (needsDrawing && window->drawNesting <= 0)
    failed = "drawing not begun";
  if (failed) Note(failed);
  return failed == nullptr;
}

void GeWinWindow::DestroyOsWindow(GeWinWindow* window)
{
  // Does nothing for unknown records or ones already destroyed, so calling it twice is harmless.
  if (!IsLive(window) || !window->window) return;
  if (window->drawNesting != 0) Note("DestroyOsWindow: drawing not ended");
  // If the window being destroyed holds the focus, its live owner is raised so the focus does not
  // fall elsewhere.
  if (window->owner && IsLive(window->owner) && window->owner->window && g_active == window)
    Activate(window->owner);
  // The SDL handle is saved and the back pointer cleared first. HandleDestroy may delete the
  // record before SDL_DestroyWindow runs.
  SDL_Window* os = window->window;
  SDL_SetWindowData(os, kRecordKey, nullptr);
  HandleDestroy(window);
  SDL_DestroyWindow(os);
}

void GeWinWindow::Destroy(GeWinWindow* window)
{
  if (IsValid(window, false)) DestroyOsWindow(window);
}

void GeWinWindow::Free(GeWinWindow* window)
{
  if (!IsLive(window)) {
    if (window) Note("Free: unknown record");
    return;
  }
  // A window that still exists is destroyed first. keepRecord makes HandleDestroy only reset it,
  // so the deletion below happens exactly once.
  if (window->window || !window->destroyed) {
    Note("Free: window still exists");
    window->keepRecord = 1;
    DestroyOsWindow(window);
  }
  ResetRecord(window);
  Forget(window);
  delete window;
}

void GeWinWindow::Show(GeWinWindow* window, bool show, bool activate)
{
  if (!IsValid(window, false)) return;
  if (!show) {
    SDL_HideWindow(window->window);
    return;
  }
  SDL_ShowWindow(window->window);
  // Re-applies a maximize remembered while the window was hidden.
  if (window->maximized) SDL_MaximizeWindow(window->window);
  if (activate) SDL_RaiseWindow(window->window);
  // Queues the whole client area, so the shown window is painted from the next idle pass.
  Invalidate(window, nullptr);
}

void GeWinWindow::BringToFront(GeWinWindow* window)
{
  if (!IsValid(window, false)) return;
  Show(window, true, true);
}

SystemFrame* GeWinWindow::GetFrame(GeWinWindow* window)
{
  return IsValid(window, false) ? window->frame : nullptr;
}

void GeWinWindow::RunModal(GeWinWindow* window)
{
  if (!IsValid(window, false)) return;
  // modal=1 makes HandleDestroy keep the record, so this function is the one that deletes it after
  // the loop. The previous modal window is saved so nested modal runs unwind in order.
  SDL_CaptureMouse(SDL_FALSE);
  GeWinWindow* previous = g_modal;
  window->modal = 1;
  g_modal = window;
  Show(window, true, true);
  // Runs the message loop until GeProcessOneMessage answers non-zero or the window has been
  // destroyed.
  while (!GeProcessOneMessage() && !window->destroyed) {}
  // The record may already be gone if Free ran from inside the loop. Otherwise any remaining SDL
  // window is destroyed and the record freed here.
  if (IsLive(window)) {
    if (window->window) {
      window->keepRecord = 1;
      DestroyOsWindow(window);
    }
    ResetRecord(window);
    Forget(window);
    delete window;
  }
  // The outer modal window returns only if it still lives; it is then raised again.
  g_modal = IsLive(previous) ? previous : nullptr;
  if (g_modal) Activate(g_modal);
  Note("OutaHere");
}

void GeWinWindow::Invalidate(GeWinWindow* window, const GeWinRect* area)
{
  // With no area, the whole client size is queued. An empty or inverted rectangle is ignored.
  if (!window || !IsLive(window) || !window->window) return;
  GeWinRect rect;
  if (area) {
    rect = *area;
  } else {
    int w = 0, h = 0;
    SDL_GetWindowSize(window->window, &w, &h);
    rect = GeWinRect{0, 0, w, h};
  }
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  if (!window->paintPending) {
    window->paintArea = rect;
    window->paintPending = 1;
    return;
  }
  // Pending areas merge into their bounding box. For example, {0,0,10,10} and then {5,5,20,30}
  // leave {0,0,20,30}.
  GeWinRect& u = window->paintArea;
  u.left = std::min(u.left, rect.left);
  u.top = std::min(u.top, rect.top);
  u.right = std::max(u.right, rect.right);
  u.bottom = std::max(u.bottom, rect.bottom);
}

GeWinWindow* GeWinNextPaintWindow(GeWinWindow* filter)
{
  // Takes the first pending window in registry order, that is, creation order.
  for (GeWinWindow* window : g_records)
    if (window->paintPending && window->window && (!filter || filter == window)) return window;
  return nullptr;
}

void GeWinPaint(GeWinWindow* window)
{
  if (!IsLive(window) || !window->paintPending) return;
  GeWinRect area = window->paintArea;
  // Cleared before the hook paints, so an Invalidate during the paint queues a fresh pass instead
  // of being lost.
  window->paintPending = 0;
  if (window->frame && window->window) GeWinPostEvent(window, WINEVENT_PAINT, &area);
}

GeWinWindow* GeWinWindowFromId(uint32 windowId)
{
  // Id 0, used for events without a window, never matches. Reset records are skipped because their
  // window is null.
  if (windowId == 0) return nullptr;
  for (GeWinWindow* window : g_records)
    if (window->windowId == windowId && window->window) return window;
  return nullptr;
}

SDL_Window* GeWinGetWindowHandle(GeWinWindow* window) { return IsLive(window) ? window->window : nullptr; }
GeWinWindow* GeWinGetMeasuringWindow() { return g_measuring; }
GeWinWindow* GeWinGetActiveWindow() { return g_active; }
GeWinWindow* GeWinGetLastActivatedWindow() { return g_lastActivated; }
GeWinWindow* GeWinGetModalWindow() { return g_modal; }
bool GeNoModalWindow() { return g_modal == nullptr; }
bool GeWinIsOtherModal(GeWinWindow* window) { return g_modal != nullptr && g_modal != window; }

int32 GeWinCountWindows()
{
  int32 count = 0;
  for (GeWinWindow* window : g_records)
    if (window != g_measuring && window->window) ++count;
  return count;
}

void GeWinRestoreMinimizedMainWindows()
{
  for (GeWinWindow* window : g_records)
    if (window->kind == GE_WINKIND_MAIN && window->frame && window->window &&
        (SDL_GetWindowFlags(window->window) & SDL_WINDOW_MINIMIZED))
      SDL_RestoreWindow(window->window);
}

GeWinWindow* GeWinBeginSystemDialog(int32& setFlag)
{
  // The count rises on every call. If a window is already modal, setFlag becomes 0 and the caller
  // must hand it back unchanged. Only the outermost call lends out g_lastActivated, which may be
  // null, and clears it again at its end.
  ++g_systemDialogs;
  if (g_modal) {
    setFlag = 0;
    return g_modal;
  }
  g_modal = g_lastActivated;
  setFlag = 1;
  return g_modal;
}

void GeWinEndSystemDialog(int32 setFlag)
{
  if (setFlag) g_modal = nullptr;
  if (g_systemDialogs > 0) --g_systemDialogs;
  // A hand-over that arrived meanwhile waited; now it may run.
  if (g_systemDialogs == 0) GeWinResumeHandOver();
}

int32 GeWinSystemDialogCount() { return g_systemDialogs; }

uint32 GeWinEventWindowId(const SDL_Event& event)
{
  switch (event.type) {
    // Event types not listed give 0, which GeWinWindowFromId turns into no window.
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_DROPFILE: return event.drop.windowID;
    default: return 0;
  }
}

void GeWinHandleEvent(const SDL_Event& event)
{
  // Activation requests are handled before any window lookup because they carry no SDL window id
  // here.
  if (GeWinUserEventOf(event.type) == GE_USEREVENT_ACTIVATE) {
    // Another window was activated while this one is modal: it takes the activation back. While a
    // system dialog is open the dialog stays in front instead.
    if (g_modal && g_modal->window && g_systemDialogs == 0) Activate(g_modal);
    return;
  }
  if (event.type == SDL_DROPFILE) {
    // Drops are handled before the null check because a drop without a window still opens its
    // file.
    HandleDrop(GeWinWindowFromId(event.drop.windowID), event.drop);
    return;
  }
  GeWinWindow* window = GeWinWindowFromId(GeWinEventWindowId(event));
  if (!window) return;
  if (event.type == SDL_WINDOWEVENT) {
    HandleWindowEvent(window, event.window);
    return;
  }
  // Frameless windows receive no input at all.
  if (!window->frame) return;
  if (event.type == SDL_MOUSEBUTTONDOWN && GeWinIsOtherModal(window)) {
    // A click on another window while one is modal is eaten; the modal window comes forward.
    if (!g_active) Activate(g_modal);
    return;
  }
  if (GeWinIsInputEvent(event)) GeWinHandleInputEvent(window, event);
}

GeWinWindow* GeWinWindowFromPoint(int32 x, int32 y)
{
  if (!g_hook) {
    Note("GeWinWindowFromPoint: layer not ready");
    return nullptr;
  }
  // SDL does not tell the stacking order: the window with the input focus wins where windows overlap.
  GeWinWindow* found = nullptr;
  // Candidates are records that are shown, not minimized and not the measuring window. Right and
  // bottom edges are exclusive: a window at x 100 and 50 wide covers 100 to 149. The first hit
  // with input focus wins, and otherwise the first hit in registry order.
  for (GeWinWindow* window : g_records) {
    if (!window->window || window == g_measuring) continue;
    const uint32 flags = SDL_GetWindowFlags(window->window);
    if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_MINIMIZED)) continue;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(window->window, &wx, &wy);
    SDL_GetWindowSize(window->window, &ww, &wh);
    if (x < wx || y < wy || x >= wx + ww || y >= wy + wh) continue;
    if (flags & SDL_WINDOW_INPUT_FOCUS) return window;
    if (!found) found = window;
  }
  return found;
}
