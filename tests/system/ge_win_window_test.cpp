// The hook protocol, window kinds, paints and the modal rules of the window layer.
#include "win_test_fixture.h"

#include "system/ge_win_framebuffer.h"

namespace {

// WindowEventHook refuses a second hook with false. The fixture's hook stays installed, so Make
// still succeeds and INIT is recorded once.
TEST_F(WinLayerTest, SecondHookIsRefusedAndTheFirstStays)
{
  EXPECT_FALSE(WindowEventHook([](GeWinWindow*, int32, void*) { return 0; }));
  GeWinWindow* window = Make();
  ASSERT_NE(window, nullptr); // the first hook still answers INIT with 1
  ASSERT_EQ(Of(WINEVENT_INIT).size(), 1u);
}

// Kinds 0, 1, 2, 3 and 7 all start hidden, 100 by 100, with the title "NewWindow". Only kinds 0
// and 1 get a border.
TEST_F(WinLayerTest, EveryKindIsCreatedHiddenWithTheDefaultGeometry)
{
  for (int32 kind : {0, 1, 2, 3, 7}) {
    GeWinWindow* window = Make(kind);
    ASSERT_NE(window, nullptr) << kind;
    EXPECT_EQ(window->kind, kind);
    SDL_Window* os = GeWinGetWindowHandle(window);
    EXPECT_STREQ(SDL_GetWindowTitle(os), "NewWindow");
    int w = 0, h = 0;
    SDL_GetWindowSize(os, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    EXPECT_FALSE(SDL_GetWindowFlags(os) & SDL_WINDOW_SHOWN);
    const bool decorated = !(SDL_GetWindowFlags(os) & SDL_WINDOW_BORDERLESS);
    EXPECT_EQ(decorated, kind == 0 || kind == 1) << kind;
  }
}

// When the hook answers INIT with 0, Create returns nullptr and leaves no window behind, so the
// count is unchanged. frameTag only supplies a non-null frame pointer.
TEST_F(WinLayerTest, InitAnsweredZeroFailsTheCreation)
{
  answer = [](GeWinWindow*, int32 code, void*) { return code == WINEVENT_INIT ? 0 : 1; };
  const int32 before = GeWinCountWindows();
  EXPECT_EQ(GeWinWindow::Create(GE_WINKIND_MAIN, nullptr, reinterpret_cast<SystemFrame*>(&frameTag)),
            nullptr);
  EXPECT_EQ(GeWinCountWindows(), before);
}

// A window created with a null frame sends nothing to the hook, whether for moves, focus or
// exposures.
TEST_F(WinLayerTest, WindowWithoutFrameNeverProducesEvents)
{
  GeWinWindow* window = GeWinWindow::Create(GE_WINKIND_MAIN, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  made.push_back(window);
  PushWindowEvent(window, SDL_WINDOWEVENT_MOVED);
  PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
  Pump();
  EXPECT_TRUE(events.empty());
}

// Each system event maps in order to its window event on the same window. After focus is lost the
// active window is nullptr, while the last activated window stays set.
TEST_F(WinLayerTest, SystemEventsBecomeWindowEvents)
{
  GeWinWindow* window = Make();
  events.clear();
  PushWindowEvent(window, SDL_WINDOWEVENT_MOVED, 5, 6);
  PushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 100, 100);
  PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
  Pump();
  std::vector<int32> codes;
  for (const RecordedEvent& event : events) codes.push_back(event.code);
  EXPECT_EQ(codes,
            (std::vector<int32>{WINEVENT_MOVE, WINEVENT_SIZE, WINEVENT_ACTIVATE, WINEVENT_DEACTIVATE}));
  for (const RecordedEvent& event : events) EXPECT_EQ(event.window, window);
  EXPECT_EQ(GeWinGetLastActivatedWindow(), window);
  EXPECT_EQ(GeWinGetActiveWindow(), nullptr);
}

// Both exposures merge into one paint that is delivered after the move. It covers the whole 100 by
// 100 client area.
TEST_F(WinLayerTest, ExposuresBecomeOnePaintAfterTheOtherEvents)
{
  GeWinWindow* window = Make();
  events.clear();
  PushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
  PushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
  PushWindowEvent(window, SDL_WINDOWEVENT_MOVED);
  Pump();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, WINEVENT_MOVE);
  EXPECT_EQ(events[1].code, WINEVENT_PAINT);
  EXPECT_EQ(events[1].rect.left, 0);
  EXPECT_EQ(events[1].rect.top, 0);
  EXPECT_EQ(events[1].rect.right, 100);
  EXPECT_EQ(events[1].rect.bottom, 100);
}

// The paint covers the bounding box of both areas: left min(10,30)=10, top min(10,5)=5, right
// max(20,40)=40, bottom max(20,15)=20. GeFlushPaint delivers it without a Pump.
TEST_F(WinLayerTest, InvalidatedAreasJoinIntoOnePaint)
{
  GeWinWindow* window = Make();
  events.clear();
  const GeWinRect a{10, 10, 20, 20}, b{30, 5, 40, 15};
  GeWinWindow::Invalidate(window, &a);
  GeWinWindow::Invalidate(window, &b);
  GeFlushPaint(window);
  ASSERT_EQ(Of(WINEVENT_PAINT).size(), 1u);
  const GeWinRect r = Of(WINEVENT_PAINT)[0].rect;
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 20);
}

// A close answered 0 keeps the window valid. Once the answer is reset, the next close is accepted
// and WINEVENT_DESTROY follows.
TEST_F(WinLayerTest, CloseAnsweredZeroKeepsTheWindow)
{
  GeWinWindow* window = Make();
  answer = [](GeWinWindow*, int32 code, void*) { return code == WINEVENT_CLOSE ? 0 : 1; };
  PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
  Pump();
  EXPECT_EQ(Of(WINEVENT_CLOSE).size(), 1u);
  EXPECT_TRUE(GeWinWindow::IsValid(window, false));
  answer = nullptr;
  PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
  Pump();
  EXPECT_EQ(Of(WINEVENT_DESTROY).size(), 1u);
  EXPECT_FALSE(GeWinWindow::IsValid(window, false));
}

// The second close, pushed from inside the close handler, is never delivered, so only one
// WINEVENT_CLOSE is recorded. The outer answer of 0 keeps the window.
TEST_F(WinLayerTest, CloseArrivingDuringACloseIsRefused)
{
  GeWinWindow* window = Make();
  answer = [window](GeWinWindow*, int32 code, void*) {
    if (code == WINEVENT_CLOSE) {
      // A nested pump inside the close handler meets a second close request.
      PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
      Pump();
      return 0;
    }
    return 1;
  };
  PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
  Pump();
  EXPECT_EQ(Of(WINEVENT_CLOSE).size(), 1u);
  EXPECT_TRUE(GeWinWindow::IsValid(window, false));
}

// Focusing the popup makes it active. Destroy sends exactly one event, WINEVENT_DESTROY, and
// clears both the active and the last activated window. The owner stays valid.
TEST_F(WinLayerTest, DestroyingTheActiveWindowKeepsItsOwnerAndFreesTheRecord)
{
  GeWinWindow* owner = Make();
  GeWinWindow* child = Make(GE_WINKIND_POPUP, owner);
  ASSERT_EQ(child->owner, owner);
  PushWindowEvent(child, SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  events.clear();
  GeWinWindow::Destroy(child);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, WINEVENT_DESTROY);
  EXPECT_EQ(GeWinGetActiveWindow(), nullptr);
  EXPECT_EQ(GeWinGetLastActivatedWindow(), nullptr);
  EXPECT_FALSE(GeWinWindow::IsValid(child, false));
  EXPECT_TRUE(GeWinWindow::IsValid(owner, false));
}

// A destroyed record answers false or nullptr, and Show and Free on it do nothing. A live window
// still fails IsValid when drawing is required but has not begun.
TEST_F(WinLayerTest, StaleAndNullRecordsAnswerNeutrally)
{
  GeWinWindow* window = Make();
  GeWinWindow::Destroy(window);
  EXPECT_FALSE(GeWinWindow::IsValid(window, false));
  EXPECT_EQ(GeWinWindow::GetFrame(window), nullptr);
  EXPECT_EQ(GeWinGetWindowHandle(nullptr), nullptr);
  GeWinWindow::Show(window, true, true); // nothing happens
  GeWinWindow::Free(window);             // nor here: the record is gone
  GeWinWindow* live = Make();
  EXPECT_FALSE(GeWinWindow::IsValid(live, true)); // drawing not begun
}

// Dropped files open in dropping order, each with the window it was dropped on. While a system
// dialog is open, the dropped file is not opened by the pump.
TEST_F(WinLayerTest, DroppedFilesOpenInOrderUnlessAWindowIsModal)
{
  GeWinWindow* window = Make();
  events.clear();
  for (const char* name : {"/a/one.hlv", "/a/two.hlv", "/a/three.hlv"}) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(name);
    event.drop.windowID = window->windowId;
    Push(event);
  }
  Pump();
  const auto opened = Of(WINEVENT_OPENFILE);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].name, "/a/one.hlv");
  EXPECT_EQ(opened[1].name, "/a/two.hlv");
  EXPECT_EQ(opened[2].name, "/a/three.hlv");
  EXPECT_EQ(opened[0].window, window);

  int32 flag = 0;
  PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  GeWinBeginSystemDialog(flag);
  events.clear();
  SDL_Event event{};
  event.type = SDL_DROPFILE;
  event.drop.file = SDL_strdup("/a/four.hlv");
  event.drop.windowID = window->windowId;
  Push(event);
  Pump();
  GeWinEndSystemDialog(flag);
  EXPECT_TRUE(Of(WINEVENT_OPENFILE).empty());
}

// RunModal returns once the dialog is closed and destroyed, which is the only WINEVENT_DESTROY.
// During the run, the close and the click aimed at the other window never reach the hook.
TEST_F(WinLayerTest, ModalWindowRules)
{
  GeWinWindow* other = Make();
  GeWinWindow* dialog = Make(GE_WINKIND_SYSMENU, other);
  events.clear();
  answer = [&](GeWinWindow* window, int32 code, void*) {
    if (window == dialog && code == WINEVENT_ACTIVATE) {
      // Inside the modal run: the other window can be neither closed nor clicked, and activating it
      // hands the activation back to the dialog.
      PushWindowEvent(other, SDL_WINDOWEVENT_CLOSE);
      SDL_Event click{};
      click.type = SDL_MOUSEBUTTONDOWN;
      click.button.windowID = other->windowId;
      click.button.button = SDL_BUTTON_LEFT;
      click.button.clicks = 1;
      Push(click);
      PushWindowEvent(other, SDL_WINDOWEVENT_FOCUS_GAINED);
      PushWindowEvent(dialog, SDL_WINDOWEVENT_CLOSE);
    }
    return 1;
  };
  PushWindowEvent(dialog, SDL_WINDOWEVENT_FOCUS_GAINED);
  GeWinWindow::RunModal(dialog);
  // The dialog is already destroyed, so it is taken out of made.
  made.erase(std::remove(made.begin(), made.end(), dialog), made.end());
  EXPECT_FALSE(GeWinWindow::IsValid(dialog, false));
  EXPECT_TRUE(GeNoModalWindow());
  for (const RecordedEvent& event : events) {
    EXPECT_FALSE(event.window == other && event.code == WINEVENT_CLOSE);
    EXPECT_FALSE(event.window == other && event.code == WINEVENT_INPUT);
  }
  EXPECT_EQ(Of(WINEVENT_DESTROY).size(), 1u);
  EXPECT_TRUE(GeWinWindow::IsValid(other, false));
}

// The outer GeWinBeginSystemDialog sets its flag to 1 and makes the last activated window modal.
// The inner one sets 0 and raises the count to 2. Only ending the outer dialog clears the modal
// window.
TEST_F(WinLayerTest, SystemDialogTakesTheLastActiveWindowAsModal)
{
  GeWinWindow* window = Make();
  PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  int32 outer = 0, inner = 0;
  EXPECT_EQ(GeWinBeginSystemDialog(outer), window);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(GeWinGetModalWindow(), window);
  EXPECT_EQ(GeWinBeginSystemDialog(inner), window);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(GeWinSystemDialogCount(), 2);
  GeWinEndSystemDialog(inner);
  EXPECT_EQ(GeWinGetModalWindow(), window);
  GeWinEndSystemDialog(outer);
  EXPECT_TRUE(GeNoModalWindow());
  EXPECT_EQ(GeWinSystemDialogCount(), 0);
}

} // namespace

namespace {

// The framebuffer is reused while the client size is unchanged and follows a resize to 160 by 40.
// Pixels are indexed as row * pitch + column, and the pixel at row 5, column 7 lies inside both
// sizes, so it survives. Presenting an area outside the window, or a null area, is accepted, and
// freeing clears deviceContext.
TEST_F(WinLayerTest, FramebufferFollowsTheClientSizeAndKeepsItsPixels)
{
  GeWinWindow* window = Make();
  ASSERT_NE(window, nullptr);
  GeWinFramebuffer* fb = GeWinGetFramebuffer(window);
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(fb->width, 100);
  EXPECT_EQ(fb->height, 100);
  EXPECT_EQ(fb->pixels[0], 0u);
  fb->pixels[5 * fb->pitch + 7] = 0x123456;
  EXPECT_EQ(GeWinGetFramebuffer(window), fb); // same size: reused
  SDL_SetWindowSize(GeWinGetWindowHandle(window), 160, 40);
  fb = GeWinGetFramebuffer(window);
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(fb->width, 160);
  EXPECT_EQ(fb->height, 40);
  EXPECT_EQ(fb->pixels[5 * fb->pitch + 7], 0x123456u);
  const GeWinRect outside{500, 500, 600, 600};
  GeWinPresent(window, &outside); // nothing to show, nothing touched
  GeWinPresent(window, nullptr);
  GeWinFreeFramebuffer(window);
  EXPECT_EQ(window->deviceContext, nullptr);
}

} // namespace
