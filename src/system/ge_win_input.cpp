// Translation of SDL keyboard and mouse events into input records, and the input-state queries.
#include "system/ge_win_input.h"

#include "foundation/ge_debug_sink.h"
#include "system/ge_win_main_loop.h"
#include "system/ge_win_sdl_events.h"
#include "system/ge_win_window.h"

#include <cctype>
#include <vector>

namespace {

// The key code of the last key-down whose character is still to come as text.
int32 g_lastKey = 0;

// Example: merged text of 1020 bytes followed by a 4-byte event gives 1024, over the limit, so
// that event stays queued.
constexpr int32 kTextLimit = 1023; // bytes of one text event

// Virtual-key codes kept by keys that type no character.
constexpr int32 VK_CLEAR = 0x0C;
constexpr int32 VK_PAUSE = 0x13;
constexpr int32 VK_CAPITAL = 0x14;
constexpr int32 VK_SNAPSHOT = 0x2C;
constexpr int32 VK_LWIN = 0x5B;
constexpr int32 VK_RWIN = 0x5C;
constexpr int32 VK_APPS = 0x5D;
// F13 to F24 count up from this code in kVirtualKeys, so F24 reports 0x7C + 11 = 0x87.
constexpr int32 VK_F13 = 0x7C;
constexpr int32 VK_NUMLOCK = 0x90;
constexpr int32 VK_SCROLL = 0x91;

// One SDL keycode and the program's code for it; the tables are searched front to back and the
// first match wins.
struct KeyPair
{
  SDL_Keycode key;
  int32 code;
};

// Return and keypad Enter both give KEY_ENTER. Because GeWinKeyCodeOf searches this table before
// CharacterOf, space reports KEY_SPACE and never ' '.
constexpr KeyPair kSpecialKeys[] = {
  {SDLK_UP, KEY_UP},
  {SDLK_DOWN, KEY_DOWN},
  {SDLK_RIGHT, KEY_RIGHT},
  {SDLK_LEFT, KEY_LEFT},
  {SDLK_PAGEUP, KEY_PGUP},
  {SDLK_PAGEDOWN, KEY_PGDOWN},
  {SDLK_HOME, KEY_HOME},
  {SDLK_END, KEY_END},
  {SDLK_INSERT, KEY_INSERT},
  {SDLK_DELETE, KEY_DELETE},
  {SDLK_BACKSPACE, KEY_BACKSPACE},
  {SDLK_RETURN, KEY_ENTER},
  {SDLK_KP_ENTER, KEY_ENTER},
  {SDLK_TAB, KEY_TAB},
  {SDLK_F1, KEY_F1},
  {SDLK_F2, KEY_F1 + 1},
  {SDLK_F3, KEY_F1 + 2},
  {SDLK_F4, KEY_F1 + 3},
  {SDLK_F5, KEY_F1 + 4},
  {SDLK_F6, KEY_F1 + 5},
  {SDLK_F7, KEY_F1 + 6},
  {SDLK_F8, KEY_F8},
  {SDLK_F9, KEY_F8 + 1},
  {SDLK_F10, KEY_F8 + 2},
  {SDLK_F11, KEY_F8 + 3},
  {SDLK_F12, KEY_F8 + 4},
  {SDLK_ESCAPE, KEY_ESC},
  {SDLK_SPACE, KEY_SPACE},
};

// With NumLock off the keypad keys are the navigation keys they are labelled with.
constexpr KeyPair kKeypadNavigation[] = {
  {SDLK_KP_8, KEY_UP},     {SDLK_KP_2, KEY_DOWN},        {SDLK_KP_6, KEY_RIGHT}, {SDLK_KP_4, KEY_LEFT},
  {SDLK_KP_9, KEY_PGUP},   {SDLK_KP_3, KEY_PGDOWN},      {SDLK_KP_7, KEY_HOME},  {SDLK_KP_1, KEY_END},
  {SDLK_KP_0, KEY_INSERT}, {SDLK_KP_PERIOD, KEY_DELETE}, {SDLK_KP_5, VK_CLEAR},
};

// Searched last by GeWinKeyCodeOf, only for keys that have neither a special code nor a character.
constexpr KeyPair kVirtualKeys[] = {
  {SDLK_PAUSE, VK_PAUSE},
  {SDLK_CAPSLOCK, VK_CAPITAL},
  {SDLK_PRINTSCREEN, VK_SNAPSHOT},
  {SDLK_LGUI, VK_LWIN},
  {SDLK_RGUI, VK_RWIN},
  {SDLK_APPLICATION, VK_APPS},
  {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
  {SDLK_SCROLLLOCK, VK_SCROLL},
  {SDLK_F13, VK_F13},
  {SDLK_F14, VK_F13 + 1},
  {SDLK_F15, VK_F13 + 2},
  {SDLK_F16, VK_F13 + 3},
  {SDLK_F17, VK_F13 + 4},
  {SDLK_F18, VK_F13 + 5},
  {SDLK_F19, VK_F13 + 6},
  {SDLK_F20, VK_F13 + 7},
  {SDLK_F21, VK_F13 + 8},
  {SDLK_F22, VK_F13 + 9},
  {SDLK_F23, VK_F13 + 10},
  {SDLK_F24, VK_F13 + 11},
};

// 0 means "not in the table", so no entry may map to 0.
template <size_t N>
int32 Find(const KeyPair (&table)[N], SDL_Keycode key)
{
  for (const KeyPair& pair : table)
    if (pair.key == key) return pair.code;
  return 0;
}

// Shift, control, Alt and SDLK_MODE report nothing themselves; they reach input records only as
// qualifiers.
bool IsModifierKey(SDL_Keycode key)
{
  return key == SDLK_LSHIFT || key == SDLK_RSHIFT || key == SDLK_LCTRL || key == SDLK_RCTRL ||
         key == SDLK_LALT || key == SDLK_RALT || key == SDLK_MODE;
}

// The main keyboard's key that types c, as its unshifted character: the keypad's plus and minus
// report the same code as that key, so a shortcut on one works on both.
int32 MainKeyTyping(char c, SDL_Scancode fallback)
{
  // Asks the current layout which scancode types c, uses the fallback scancode when none does,
  // then returns that key's character. Example: on a layout where '+' is the shifted '=', no key
  // types '+' unshifted, so the fallback gives '='.
  SDL_Scancode scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(c));
  if (scancode == SDL_SCANCODE_UNKNOWN) scancode = fallback;
  const SDL_Keycode key = SDL_GetKeyFromScancode(scancode);
  // A key outside ASCII (or none at all) reports c itself.
  return key > 0 && key < 128 ? std::toupper(static_cast<int>(key)) : static_cast<int32>(c);
}

// The unshifted character a key types (keypad included, after NumLock), or 0.
int32 CharacterOf(SDL_Keycode key, bool numLock)
{
  // SDLK_KP_1 to SDLK_KP_9 are contiguous: KP_7 with NumLock on gives '1' + 6 = '7'; with NumLock
  // off it gives 0, and GeWinKeyCodeOf has already made it KEY_HOME.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return numLock ? '1' + (key - SDLK_KP_1) : 0;
  switch (key) {
    case SDLK_KP_0: return numLock ? '0' : 0;
    case SDLK_KP_PERIOD: return numLock ? '.' : 0;
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_PLUS: return MainKeyTyping('+', SDL_SCANCODE_EQUALS);
    case SDLK_KP_MINUS: return MainKeyTyping('-', SDL_SCANCODE_MINUS);
    default: break;
  }
  if (key & SDLK_SCANCODE_MASK) return 0; // keys that SDL names by position type nothing
  // Control characters and 127 type nothing; ASCII letters become upper case ('a' gives 'A');
  // characters beyond ASCII keep their code.
  if (key >= 32 && key != 127) return key < 128 ? std::toupper(static_cast<int>(key)) : key;
  return 0;
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "é" is two bytes and counts
// 1.
int32 Utf8Length(const std::string& text)
{
  int32 count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// The global pointer position minus the window's position; without an SDL window it stays in
// screen coordinates.
void ClientPosition(GeWinWindow* window, int32& x, int32& y)
{
  int gx = 0, gy = 0, wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  if (window && window->window) SDL_GetWindowPosition(window->window, &wx, &wy);
  x = gx - wx;
  y = gy - wy;
}

// Global state, so a button held while the pointer is outside the window still counts.
bool ButtonDown(uint32 sdlButton)
{
  return (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON(sdlButton)) != 0;
}

bool ScancodeDown(SDL_Scancode scancode)
{
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  // Scancode 0 (unknown) and any scancode beyond the state array read as up.
  return state && scancode > 0 && scancode < count && state[scancode];
}

// The keycode goes through the current layout to its scancode; a key the layout lacks reads as up.
bool KeyDown(SDL_Keycode key)
{
  const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
  return scancode != SDL_SCANCODE_UNKNOWN && ScancodeDown(scancode);
}

// Drops the record while another window is modal; HandleText and HandleButton make this check
// themselves.
void Post(GeWinWindow* window, GeWinInput& input)
{
  if (GeWinIsOtherModal(window)) return;
  GeWinPostEvent(window, WINEVENT_INPUT, &input);
}

GeWinInput MouseRecord(int32 channel, float value, int32 x, int32 y, int32 qualifiers)
{
  GeWinInput input;
  input.device = GE_DEVICE_MOUSE;
  input.channel = channel;
  input.qualifiers = qualifiers;
  input.values[0] = value;
  input.values[1] = static_cast<float>(x);
  input.values[2] = static_cast<float>(y);
  return input;
}

// Every non-modifier key-down clears g_lastKey, so a key that types nothing leaves no stale code
// for later text. Example: 'a' with text input active stores 'A' and posts nothing, and the text
// event "a" that follows posts channel 'A'; Ctrl+A posts channel 'A' at once.
void HandleKeyDown(GeWinWindow* window, const SDL_KeyboardEvent& event)
{
  const SDL_Keycode key = event.keysym.sym;
  if (IsModifierKey(key)) return;
  g_lastKey = 0;
  const int32 code = GeWinKeyCodeOf(key, event.keysym.mod);
  if (code == 0) return;
  // A key that types a character (and is not held with control, which types none) reports through
  // the text that follows it; every other key reports at once.
  const bool numLock = (event.keysym.mod & KMOD_NUM) != 0;
  // Without active text input no text event follows, so such a key reports at once.
  const bool types = (CharacterOf(key, numLock) != 0 || key == SDLK_SPACE) &&
                     !(event.keysym.mod & KMOD_CTRL) && SDL_IsTextInputActive();
  if (types) {
    g_lastKey = code;
    return;
  }
  GeWinInput input;
  input.device = GE_DEVICE_KEYBOARD;
  input.channel = code;
  input.values[0] = 1.0f;
  input.qualifiers = GeWinGetQualifiers();
  Post(window, input);
}

void HandleText(GeWinWindow* window, const SDL_TextInputEvent& event)
{
  if (GeWinIsOtherModal(window)) return;
  // Text starting with a control character is dropped.
  if (static_cast<unsigned char>(event.text[0]) < 32) return;
  GeWinInput input;
  input.device = GE_DEVICE_KEYBOARD;
  input.channel = g_lastKey;
  input.values[0] = 1.0f;
  input.qualifiers = GeWinGetQualifiers();
  std::string text = event.text;
  // Characters typed faster than they are served come as one text; what does not fit stays queued
  // for the next event.
  SDL_Event next;
  // Only directly following text events of the same window are merged; any other event at the
  // queue's head ends the merge.
  while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
         next.type == SDL_TEXTINPUT && next.text.windowID == event.windowID &&
         text.size() + SDL_strlen(next.text.text) <= static_cast<size_t>(kTextLimit)) {
    // The peeked head is a text event, so this takes exactly that event.
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    text += next.text.text;
  }
  // One key code cannot name several characters: merged "ab" posts channel 0 with text "ab".
  if (Utf8Length(text) > 1) input.channel = 0;
  input.text = String::FromUtf8(text.c_str());
  GeWinPostEvent(window, WINEVENT_INPUT, &input);
}

void HandleButton(GeWinWindow* window, const SDL_MouseButtonEvent& event)
{
  // SDL counts successive clicks; even counts are double clicks. Example: 2 and 4 carry the
  // qualifier, 3 is a plain press.
  const int32 doubleClick = event.clicks >= 2 && event.clicks % 2 == 0 ? GE_QUALIFIER_DOUBLECLICK : 0;
  int32 channel = 0;
  switch (event.button) {
    case SDL_BUTTON_LEFT: channel = GE_MOUSE_LEFT; break;
    case SDL_BUTTON_RIGHT: channel = GE_MOUSE_RIGHT; break;
    case SDL_BUTTON_MIDDLE: channel = GE_MOUSE_MIDDLE; break;
    case SDL_BUTTON_X1: channel = GE_MOUSE_X1; break;
    case SDL_BUTTON_X2: channel = GE_MOUSE_X2; break;
    // Other buttons post nothing.
    default: return;
  }
  if (GeWinIsOtherModal(window)) return;
  if (channel == GE_MOUSE_LEFT || channel == GE_MOUSE_RIGHT) {
    // Pending paints are drawn before the press is posted; a paint handler can close the window,
    // so validity is checked again.
    GeFlushPaint(nullptr);
    if (!GeWinWindow::IsValid(window, false)) return; // a paint handler closed it
    GeWinInput input = MouseRecord(channel, 1.0f, event.x, event.y, GeWinGetQualifiers() | doubleClick);
    // The GUI runs a drag inside its handling of the press: the mouse is captured meanwhile.
    SDL_CaptureMouse(SDL_TRUE);
    GeWinPostEvent(window, WINEVENT_INPUT, &input);
    SDL_CaptureMouse(SDL_FALSE);
    return;
  }
  // The middle and extra buttons carry the double click only for the middle one.
  const int32 qualifiers = GeWinGetQualifiers() | (channel == GE_MOUSE_MIDDLE ? doubleClick : 0);
  GeWinInput input = MouseRecord(channel, 1.0f, event.x, event.y, qualifiers);
  GeWinPostEvent(window, WINEVENT_INPUT, &input);
}

// One notch is GE_WHEEL_DELTA; flipped wheels negate. Example: y = -2 unflipped gives -240.
float WheelDelta(const SDL_MouseWheelEvent& event)
{
  const int32 sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  return static_cast<float>(sign * event.y * GE_WHEEL_DELTA);
}

} // namespace

// Resolution order: keypad navigation (NumLock off only), special keys, characters, virtual keys;
// a key in none of them gives 0. Example: KP_8 gives KEY_UP with NumLock off and '8' with it on.
int32 GeWinKeyCodeOf(int32 sdlKey, int32 sdlModifiers)
{
  const SDL_Keycode key = static_cast<SDL_Keycode>(sdlKey);
  if (IsModifierKey(key)) return 0;
  const bool numLock = (sdlModifiers & KMOD_NUM) != 0;
  if (!numLock)
    if (const int32 code = Find(kKeypadNavigation, key)) return code;
  if (const int32 code = Find(kSpecialKeys, key)) return code;
  if (const int32 c = CharacterOf(key, numLock)) return c;
  return Find(kVirtualKeys, key);
}

// Key-ups and button releases are not input events here.
bool GeWinIsInputEvent(const SDL_Event& event)
{
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL: return true;
    default: return false;
  }
}

void GeWinHandleInputEvent(GeWinWindow* window, const SDL_Event& event)
{
  switch (event.type) {
    case SDL_KEYDOWN: HandleKeyDown(window, event.key); break;
    case SDL_TEXTINPUT: HandleText(window, event.text); break;
    case SDL_MOUSEMOTION: {
      // Motion records carry no qualifiers and a value of 0.
      GeWinInput input = MouseRecord(GE_MOUSE_MOVE, 0.0f, event.motion.x, event.motion.y, 0);
      Post(window, input);
      break;
    }
    case SDL_MOUSEBUTTONDOWN: HandleButton(window, event.button); break;
    case SDL_MOUSEWHEEL: {
      GeWinInput input = MouseRecord(GE_MOUSE_WHEEL, WheelDelta(event.wheel), event.wheel.mouseX,
                                     event.wheel.mouseY, GeWinGetQualifiers());
      Post(window, input);
      break;
    }
    default: break;
  }
}

// Left and right keys fold into one qualifier each.
int32 GeWinGetQualifiers()
{
  const SDL_Keymod mod = SDL_GetModState();
  int32 qualifiers = 0;
  if (mod & KMOD_SHIFT) qualifiers |= GE_QUALIFIER_SHIFT;
  if (mod & KMOD_CTRL) qualifiers |= GE_QUALIFIER_CTRL;
  if (mod & KMOD_ALT) qualifiers |= GE_QUALIFIER_ALT;
  return qualifiers;
}

bool GeWinIsKeyDown(int32 code)
{
  if (!GeWinIsReady()) {
    GeDebugSink("GeWinIsKeyDown: layer not ready", __LINE__, __FILE__);
    return false;
  }
  switch (code) {
    case KEY_MLEFT: return ButtonDown(SDL_BUTTON_LEFT);
    case KEY_MRIGHT: return ButtonDown(SDL_BUTTON_RIGHT);
    case KEY_SHIFT: return ScancodeDown(SDL_SCANCODE_LSHIFT) || ScancodeDown(SDL_SCANCODE_RSHIFT);
    case KEY_CONTROL: return ScancodeDown(SDL_SCANCODE_LCTRL) || ScancodeDown(SDL_SCANCODE_RCTRL);
    case KEY_ALT: return ScancodeDown(SDL_SCANCODE_LALT) || ScancodeDown(SDL_SCANCODE_RALT);
    default: break;
  }
  // The first table key with the code answers, and keypad Enter is skipped, so KEY_ENTER asks only
  // for Return.
  for (const KeyPair& pair : kSpecialKeys)
    if (pair.code == code && pair.key != SDLK_KP_ENTER) return KeyDown(pair.key);
  // Codes must be positive and within Unicode's range to name a character key.
  if (code <= 0 || code > 0x10FFFF) return false;
  // SDL's keycodes for letters are lower case, so the upper-case code 'A' is asked as 'a'.
  const SDL_Keycode key = code < 128 ? std::tolower(code) : code;
  if (KeyDown(key)) return true;
  // The keypad types these characters too; ',' has no keypad key.
  switch (code) {
    case '*': return ScancodeDown(SDL_SCANCODE_KP_MULTIPLY);
    case '+': return ScancodeDown(SDL_SCANCODE_KP_PLUS);
    case '-': return ScancodeDown(SDL_SCANCODE_KP_MINUS);
    case '.': return ScancodeDown(SDL_SCANCODE_KP_PERIOD);
    case '/': return ScancodeDown(SDL_SCANCODE_KP_DIVIDE);
    case '0': return ScancodeDown(SDL_SCANCODE_KP_0);
    default: break;
  }
  // The keypad digits answer whatever NumLock's state: '5' asks for KP_5.
  if (code >= '1' && code <= '9')
    return ScancodeDown(static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (code - '1')));
  return false;
}

// Clears the record's values and qualifiers, then returns 1 with values[0] = 1.0 when the
// channel's button or key is held now, else 0. The middle and extra buttons are checked first; for
// them, and for left and right, the pointer position is filled in whether pressed or not.
int32 GeWinGetInputState(GeWinWindow* window, GeWinInput& input)
{
  if (!GeWinWindow::IsValid(window, false)) return 0;
  for (float& value : input.values) value = 0.0f;
  input.qualifiers = 0;
  int32 x = 0, y = 0;
  ClientPosition(window, x, y);
  if (input.device == GE_DEVICE_MOUSE) {
    uint32 extra = 0;
    if (input.channel == GE_MOUSE_MIDDLE) extra = SDL_BUTTON_MIDDLE;
    if (input.channel == GE_MOUSE_X1) extra = SDL_BUTTON_X1;
    if (input.channel == GE_MOUSE_X2) extra = SDL_BUTTON_X2;
    // When that button is up, the code below still fills the qualifiers and position, and returns
    // 0 because only left and right get a key code.
    if (extra && ButtonDown(extra)) {
      input.qualifiers = GeWinGetQualifiers();
      input.values[0] = 1.0f;
      input.values[1] = static_cast<float>(x);
      input.values[2] = static_cast<float>(y);
      return 1;
    }
  }
  input.qualifiers = GeWinGetQualifiers();
  if (input.device == GE_DEVICE_MOUSE) {
    input.values[1] = static_cast<float>(x);
    input.values[2] = static_cast<float>(y);
    int32 code = 0;
    if (input.channel == GE_MOUSE_LEFT) code = KEY_MLEFT;
    if (input.channel == GE_MOUSE_RIGHT) code = KEY_MRIGHT;
    if (code && GeWinIsKeyDown(code)) {
      input.values[0] = 1.0f;
      return 1;
    }
    return 0;
  }
  if (input.device == GE_DEVICE_KEYBOARD && GeWinIsKeyDown(input.channel)) {
    input.values[0] = 1.0f;
    return 1;
  }
  return 0;
}

// Takes the first matching event of this window out of SDL's queue; channel -1 means none was
// found. Mouse looks for a wheel event, then a left or right press; keyboard looks for a key-down
// with a key code.
void GeWinGetInputEvent(GeWinWindow* window, GeWinInput& input)
{
  if (!GeWinWindow::IsValid(window, false)) return;
  for (float& value : input.values) value = 0.0f;
  input.qualifiers = 0;
  input.channel = -1;
  SDL_PumpEvents();
  // Events of other windows met on the way are put back afterwards.
  std::vector<SDL_Event> others;
  SDL_Event event;
  if (input.device == GE_DEVICE_MOUSE) {
    // The wheel first, as the window filter answers it.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEWHEEL, SDL_MOUSEWHEEL) == 1) {
      if (event.wheel.windowID != window->windowId) {
        others.push_back(event);
        continue;
      }
      input.channel = GE_MOUSE_WHEEL;
      input.values[0] = WheelDelta(event.wheel);
      input.values[1] = static_cast<float>(event.wheel.mouseX);
      input.values[2] = static_cast<float>(event.wheel.mouseY);
      input.qualifiers = GeWinGetQualifiers();
      break;
    }
  }
  if (input.channel == -1) {
    // Qualifiers come from the current modifier state, not from the time of the event.
    input.qualifiers = GeWinGetQualifiers();
    if (input.device == GE_DEVICE_KEYBOARD) {
      while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) == 1) {
        if (event.type == SDL_KEYDOWN && event.key.windowID != window->windowId) {
          others.push_back(event);
          continue;
        }
        // Key-ups and text events taken in this range are consumed without a record.
        if (event.type != SDL_KEYDOWN) continue;
        const int32 code = GeWinKeyCodeOf(event.key.keysym.sym, event.key.keysym.mod);
        if (code == 0) continue;
        input.channel = code;
        input.values[0] = 1.0f;
        break;
      }
    } else if (input.device == GE_DEVICE_MOUSE) {
      int32 x = 0, y = 0;
      ClientPosition(window, x, y);
      input.values[1] = static_cast<float>(x);
      input.values[2] = static_cast<float>(y);
      // Without a press, the record keeps the pointer's current position; motion and button-ups of
      // this window are consumed on the way.
      while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP) == 1) {
        const uint32 id = event.type == SDL_MOUSEMOTION ? event.motion.windowID : event.button.windowID;
        if (id != window->windowId) {
          others.push_back(event);
          continue;
        }
        if (event.type != SDL_MOUSEBUTTONDOWN) continue;
        if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) continue;
        input.channel = event.button.button == SDL_BUTTON_LEFT ? GE_MOUSE_LEFT : GE_MOUSE_RIGHT;
        input.values[0] = 1.0f;
        input.values[1] = static_cast<float>(event.button.x);
        input.values[2] = static_cast<float>(event.button.y);
        break;
      }
    }
  }
  // SDL_PushEvent appends, so the events kept aside land behind anything queued since.
  for (SDL_Event& other : others) SDL_PushEvent(&other);
}

// The flush covers the key and mouse events of every window; the window is only checked for
// validity.
void GeWinClearInputEvents(GeWinWindow* window)
{
  if (!GeWinWindow::IsValid(window, false)) return;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP);
}

// Screen coordinates; (0, 0) before the layer is ready; a null pointer skips its coordinate.
void GeWinGetMousePos(int32* x, int32* y)
{
  int gx = 0, gy = 0;
  if (GeWinIsReady()) SDL_GetGlobalMouseState(&gx, &gy);
  if (x) *x = gx;
  if (y) *y = gy;
}
