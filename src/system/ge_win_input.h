// Keyboard and mouse input: SDL's key, text and mouse events become the program's input records,
// posted as WINEVENT_INPUT, and the GUI's questions about the current input state are answered here.
// Keys are reported in the program's own key codes: characters as their upper-case code, special
// keys from 0x8000 up; a key without a character keeps its virtual-key code.
#pragma once

#include "foundation/ge_types.h"

#include "foundation/ge_string.h"

class GeWinWindow;

constexpr int32 GE_DEVICE_MOUSE = 0x6D6F7573;    // 'mous'
constexpr int32 GE_DEVICE_KEYBOARD = 0x6B657962; // 'keyb'

enum : int32
{
  GE_QUALIFIER_SHIFT = 1,
  GE_QUALIFIER_CTRL = 2,
  GE_QUALIFIER_ALT = 4,
  GE_QUALIFIER_DOUBLECLICK = 0x20,
};

// Mouse channels; 3 to 6 come from the extended-mouse part of the window filter.
enum : int32
{
  GE_MOUSE_MOVE = 0,
  GE_MOUSE_LEFT = 1,
  GE_MOUSE_RIGHT = 2,
  GE_MOUSE_MIDDLE = 3,
  GE_MOUSE_WHEEL = 4,
  GE_MOUSE_X1 = 5,
  GE_MOUSE_X2 = 6,
};

// One wheel notch, in the units the wheel channel reports.
constexpr int32 GE_WHEEL_DELTA = 120;

enum : int32
{
  KEY_UP = 0x8000,
  KEY_DOWN = 0x8001,
  KEY_RIGHT = 0x8002,
  KEY_LEFT = 0x8003,
  KEY_PGUP = 0x8004,
  KEY_PGDOWN = 0x8005,
  KEY_HOME = 0x8006,
  KEY_END = 0x8007,
  KEY_INSERT = 0x8008,
  KEY_DELETE = 0x8009,
  KEY_BACKSPACE = 0x8010,
  KEY_ENTER = 0x8011,
  KEY_TAB = 0x8012,
  KEY_F1 = 0x8013, // F1 to F7: 0x8013 to 0x8019
  KEY_F8 = 0x8020, // F8 to F12: 0x8020 to 0x8024
  KEY_ESC = 0x8025,
  KEY_SPACE = 0x8026,
  KEY_MLEFT = 0xF000, // GeWinIsKeyDown only
  KEY_MRIGHT = 0xF001,
  KEY_SHIFT = 0xF010,
  KEY_CONTROL = 0xF011,
  KEY_ALT = 0xF012,
};

struct GeWinInput
{
  int32 device = 0;
  int32 channel = 0; // -1 from GeWinGetInputEvent when nothing was found
  int32 qualifiers = 0;
  float values[256] = {}; // 0: pressed (1.0) or the wheel delta; 1, 2: x and y in client coordinates
  String text;            // keyboard: the characters typed, empty for a key without one
};

int32 GeWinGetQualifiers();
bool GeWinIsKeyDown(int32 code);
int32 GeWinGetInputState(GeWinWindow* window, GeWinInput& input);
void GeWinGetInputEvent(GeWinWindow* window, GeWinInput& input);
void GeWinClearInputEvents(GeWinWindow* window);
void GeWinGetMousePos(int32* x, int32* y);
GeWinWindow* GeWinWindowFromPoint(int32 x, int32 y);

// The key code of an SDL key (keycode, modifiers) as a key-down reports it, keypad mapping included;
// 0 for the modifier keys themselves.
int32 GeWinKeyCodeOf(int32 sdlKey, int32 sdlModifiers);
