// Keys and mouse buttons as input records: key codes, texts, qualifiers and the extra mouse channels.
#include "win_test_fixture.h"

namespace {

// Each test gets one fresh window from Make, and the events from its creation are cleared, so
// Inputs() sees only what the test pushes. The helpers below only queue SDL events addressed to
// window->windowId. Nothing reaches the hook until Pump, GeWinGetInputEvent or
// GeWinClearInputEvents runs.
class WinInputTest : public WinLayerTest
{
protected:
  void SetUp() override
  {
    WinLayerTest::SetUp();
    window = Make();
    events.clear();
  }

  // The scancode comes from the keycode, so both fields agree. mod sets only the event's own
  // modifier field. The Shift and Control tests also call SDL_SetModState first, so the global
  // modifier state matches the event.
  void Key(SDL_Keycode key, uint16 mod = KMOD_NONE)
  {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = window->windowId;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = mod;
    Push(event);
  }

  // SDL_strlcpy cuts a long text to the fixed event buffer and always ends it with a terminator,
  // so no text can run past the buffer.
  void Text(const char* text)
  {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window->windowId;
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    Push(event);
  }

  // The default position of 7,9 is what MouseButtonsAndChannels expects in values[1] and values[2]
  // for every button record.
  void Button(uint8 button, uint8 clicks, int32 x = 7, int32 y = 9)
  {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = window->windowId;
    event.button.button = button;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    Push(event);
  }

  // The list is rebuilt from the recorded log on each call, in delivery order, so repeated
  // Inputs()[0] calls reread the same first record.
  std::vector<GeWinInput> Inputs() const
  {
    std::vector<GeWinInput> inputs;
    for (const RecordedEvent& event : Of(WINEVENT_INPUT)) inputs.push_back(event.input);
    return inputs;
  }

  GeWinWindow* window = nullptr;
};

// A printable key posts only once its text arrives. The record then joins the key's channel with
// the typed text. 0x41 is 'A', matching the upper-case letter codes in KeyCodes.
TEST_F(WinInputTest, CharacterKeysReportThroughTheirText)
{
  Key(SDLK_a);
  Pump();
  EXPECT_TRUE(Inputs().empty()); // the key-down alone posts nothing
  Text("a");
  Pump();
  ASSERT_EQ(Inputs().size(), 1u);
  const GeWinInput input = Inputs()[0];
  EXPECT_EQ(input.device, GE_DEVICE_KEYBOARD);
  EXPECT_EQ(input.channel, 0x41);
  EXPECT_EQ(input.text.GetUtf8(), "a");
  EXPECT_EQ(input.values[0], 1.0f);
  EXPECT_EQ(input.qualifiers, 0);
}

TEST_F(WinInputTest, ShiftKeepsTheChannelAndChangesTheText)
{
  // The global modifier state is set as well as the event's, so the record's qualifiers read
  // GE_QUALIFIER_SHIFT while the channel stays that of the unshifted key.
  SDL_SetModState(KMOD_LSHIFT);
  Key(SDLK_a, KMOD_LSHIFT);
  Text("A");
  Pump();
  ASSERT_EQ(Inputs().size(), 1u);
  EXPECT_EQ(Inputs()[0].channel, 0x41);
  EXPECT_EQ(Inputs()[0].text.GetUtf8(), "A");
  EXPECT_EQ(Inputs()[0].qualifiers, GE_QUALIFIER_SHIFT);
}

// One key-down followed by three waiting text events gives a single record. Because the text no
// longer belongs to one key, the channel drops to 0.
TEST_F(WinInputTest, WaitingCharactersComeAsOneTextOnChannelZero)
{
  Key(SDLK_a);
  Text("a");
  Text("b");
  Text("c");
  Pump();
  ASSERT_EQ(Inputs().size(), 1u);
  EXPECT_EQ(Inputs()[0].channel, 0);
  EXPECT_EQ(Inputs()[0].text.GetUtf8(), "abc");
}

// GeWinKeyCodeOf depends only on key and mod. The table shows that keypad 5 gives '5' with
// KMOD_NUM and 0x0C without it. Keypad 8 without num lock shares 0x8000 with Up, Return and keypad
// Enter share 0x8011, and modifier keys map to 0.
TEST_F(WinInputTest, KeyCodes)
{
  struct Case
  {
    SDL_Keycode key;
    uint16 mod;
    int32 code;
  } cases[] = {
    {SDLK_F7, 0, 0x8019},
    {SDLK_F8, 0, 0x8020},
    {SDLK_F12, 0, 0x8024},
    {SDLK_ESCAPE, 0, 0x8025},
    {SDLK_UP, 0, 0x8000},
    {SDLK_DELETE, 0, 0x8009},
    {SDLK_BACKSPACE, 0, 0x8010},
    {SDLK_RETURN, 0, 0x8011},
    {SDLK_KP_ENTER, 0, 0x8011},
    {SDLK_TAB, 0, 0x8012},
    {SDLK_SPACE, 0, 0x8026},
    {SDLK_z, 0, 'Z'},
    {SDLK_7, 0, '7'},
    {SDLK_KP_5, KMOD_NUM, '5'},
    {SDLK_KP_8, 0, 0x8000},
    {SDLK_KP_5, 0, 0x0C},
    {SDLK_KP_MINUS, 0, '-'},
    {SDLK_KP_MULTIPLY, 0, '*'},
    {SDLK_PAUSE, 0, 0x13},
    {SDLK_LSHIFT, 0, 0},
    {SDLK_RCTRL, 0, 0},
    {SDLK_LALT, 0, 0},
  };
  // The key name is streamed with each failure so the failing case can be identified.
  for (const Case& c : cases) EXPECT_EQ(GeWinKeyCodeOf(c.key, c.mod), c.code) << SDL_GetKeyName(c.key);
  // The keypad plus reports the main keyboard's key that types '+'.
  EXPECT_EQ(GeWinKeyCodeOf(SDLK_KP_PLUS, KMOD_NUM),
            GeWinKeyCodeOf(SDL_GetKeyFromScancode(SDL_SCANCODE_EQUALS), 0));
}

// Six key-downs give three records. Escape and F8 post at once with empty text, and the Shift, Alt
// and Control keys post nothing. With Control held, c types no text, so it posts at once as 'C'
// with the Control qualifier.
TEST_F(WinInputTest, KeysWithoutCharacterPostAtOnce)
{
  Key(SDLK_ESCAPE);
  Key(SDLK_F8);
  Key(SDLK_LSHIFT);
  Key(SDLK_LALT);
  Key(SDLK_LCTRL);
  SDL_SetModState(KMOD_LCTRL);
  Key(SDLK_c, KMOD_LCTRL); // control types no character
  Pump();
  const auto inputs = Inputs();
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0].channel, 0x8025);
  EXPECT_TRUE(inputs[0].text.GetUtf8().empty());
  EXPECT_EQ(inputs[1].channel, 0x8020);
  EXPECT_EQ(inputs[2].channel, 'C');
  EXPECT_EQ(inputs[2].qualifiers, GE_QUALIFIER_CTRL);
}

// With num lock on, the keypad digit reports channel 0x35, which is '5', as in the KeyCodes table,
// rather than 0x0C.
TEST_F(WinInputTest, KeypadDigitWithNumLockReportsTheDigit)
{
  Key(SDLK_KP_5, KMOD_NUM);
  Text("5");
  Pump();
  ASSERT_EQ(Inputs().size(), 1u);
  EXPECT_EQ(Inputs()[0].channel, 0x35);
  EXPECT_EQ(Inputs()[0].text.GetUtf8(), "5");
}

// The motion event posts as channel 0 with value 0 at its own position 3,4. The buttons map left
// 1, right 2, middle 3, X1 5 and X2 6. A click count of 2 shows as qualifier 0x20.
TEST_F(WinInputTest, MouseButtonsAndChannels)
{
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = window->windowId;
  motion.motion.x = 3;
  motion.motion.y = 4;
  Push(motion);
  Button(SDL_BUTTON_LEFT, 1);
  Button(SDL_BUTTON_LEFT, 2);
  Button(SDL_BUTTON_RIGHT, 1);
  Button(SDL_BUTTON_MIDDLE, 2);
  Button(SDL_BUTTON_X1, 1);
  Button(SDL_BUTTON_X2, 1);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = window->windowId;
  wheel.wheel.y = -2;
  wheel.wheel.mouseX = 11;
  wheel.wheel.mouseY = 12;
  Push(wheel);
  Pump();
  // The wheel's y of -2 is expected as -240, 120 per step, on channel 4 at the wheel's own mouseX
  // and mouseY.
  struct Expected
  {
    int32 channel, qualifiers;
    float value, x, y;
  } expected[] = {
    {0, 0, 0.0f, 3, 4},    {1, 0, 1.0f, 7, 9}, {1, 0x20, 1.0f, 7, 9}, {2, 0, 1.0f, 7, 9},
    {3, 0x20, 1.0f, 7, 9}, {5, 0, 1.0f, 7, 9}, {6, 0, 1.0f, 7, 9},    {4, 0, -240.0f, 11, 12},
  };
  const auto inputs = Inputs();
  ASSERT_EQ(inputs.size(), std::size(expected));
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(inputs[i].device, GE_DEVICE_MOUSE) << i;
    EXPECT_EQ(inputs[i].channel, expected[i].channel) << i;
    EXPECT_EQ(inputs[i].qualifiers, expected[i].qualifiers) << i;
    EXPECT_EQ(inputs[i].values[0], expected[i].value) << i;
    EXPECT_EQ(inputs[i].values[1], expected[i].x) << i;
    EXPECT_EQ(inputs[i].values[2], expected[i].y) << i;
  }
}

// Focusing the other window makes it the last activated one, so GeWinBeginSystemDialog makes it
// modal. Input addressed to window is then dropped, not posted. flag must be handed back to
// GeWinEndSystemDialog.
TEST_F(WinInputTest, InputOfOtherWindowsIsNotPostedWhileOneIsModal)
{
  GeWinWindow* other = Make();
  PushWindowEvent(other, SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  int32 flag = 0;
  GeWinBeginSystemDialog(flag); // other is now modal
  events.clear();
  Button(SDL_BUTTON_LEFT, 1);
  Key(SDLK_ESCAPE);
  Pump();
  EXPECT_TRUE(Inputs().empty());
  GeWinEndSystemDialog(flag);
}

// GeWinGetInputEvent reads the waiting SDL queue directly, without Pump, for the device set in
// input.device. It answers channel -1 when nothing is waiting. GeWinClearInputEvents then drops
// the waiting key and button events, so the later Pump posts no input.
TEST_F(WinInputTest, PollingForEvents)
{
  GeWinInput input;
  input.device = GE_DEVICE_KEYBOARD;
  GeWinGetInputEvent(window, input);
  EXPECT_EQ(input.channel, -1); // nothing waits

  Key(SDLK_F8);
  GeWinGetInputEvent(window, input);
  EXPECT_EQ(input.channel, 0x8020);
  EXPECT_EQ(input.values[0], 1.0f);

  input.device = GE_DEVICE_MOUSE;
  Button(SDL_BUTTON_RIGHT, 1, 20, 30);
  GeWinGetInputEvent(window, input);
  EXPECT_EQ(input.channel, GE_MOUSE_RIGHT);
  EXPECT_EQ(input.values[1], 20.0f);
  EXPECT_EQ(input.values[2], 30.0f);

  Key(SDLK_a);
  Button(SDL_BUTTON_LEFT, 1);
  GeWinClearInputEvents(window);
  Pump();
  EXPECT_TRUE(Inputs().empty());
}

} // namespace
