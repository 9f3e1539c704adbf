// Values and times as text: how times are written in the world's time format and read back, how typed
// numbers are read as formulas in the world's length unit, the range checks that settings dialogs
// apply to typed values, and the messages that report a value out of range.
//
// Every text follows the world's UnitSettings (the defaults while there is no world). The frames and
// seconds suffixes come from the string tables and are loaded when the document module starts.
#pragma once

#include "foundation/base_time.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

class EmuWindow;
class GeDialog;
class UnitSettings;

// Range modes of CheckRange: the value against the first bound a and the second bound b.
enum : int32
{
  RANGE_GREATER = 0,           // value > a
  RANGE_GREATER_EQUAL = 1,     // value >= a
  RANGE_LESS = 2,              // value < a
  RANGE_LESS_EQUAL = 3,        // value <= a
  RANGE_BETWEEN_OPEN = 4,      // a < value < b
  RANGE_BETWEEN = 5,           // a <= value <= b
  RANGE_BETWEEN_OPEN_HIGH = 6, // a <= value < b
  RANGE_BETWEEN_OPEN_LOW = 7,  // a < value <= b
  RANGE_NOT_EQUAL = 8,         // value != a (so is every other mode)
};

// How RangeMessage writes the bounds.
enum : int32
{
  RANGEKIND_REAL = 0,    // a number
  RANGEKIND_DEGREE = 1,  // a number and the degree sign
  RANGEKIND_PERCENT = 2, // a number and the percent sign
  RANGEKIND_NUMBER = 3,  // a number
  RANGEKIND_LONG = 5,    // a whole number, the bound truncated
};

// Time formats of UnitSettings.
enum : int32
{
  TIMEFORMAT_FRAMES = 0,
  TIMEFORMAT_SECONDS = 1,
  TIMEFORMAT_SMPTE = 2, // minutes:seconds:frames
};

// The world's unit settings, or the defaults while there is no world.
const UnitSettings& GetWorldUnitSettings();

// The string-table suffixes of times; empty until the document module has started.
const String& GetFramesSuffix();
const String& GetSecondsSuffix();
// Loads and empties the two suffixes (the document module's start and end).
void LoadTimeSuffixes();
void FreeTimeSuffixes();

// The time limited to -10000 ... +10000 seconds.
BaseTime ClampTime(const BaseTime& time);
// The clamped time in the world's time format; withUnit adds the frames or seconds suffix while the
// world shows units.
String TimeToString(int32 fps, const BaseTime& time, bool withUnit);
// Reads frames ("12", "12 F"), seconds ("2.5 S") or minutes:seconds:frames ("1:02:03", "-0:01:00");
// a text without a suffix or colons is read in the world's time format. The result is clamped. On
// an error (also a frame rate of 0 or less) the result is time 0 and *error is set.
BaseTime ParseTime(const String& text, int32 fps, bool* error);

// The text as a formula (',' read as '.') in the length unit; false with *value 0 when it does not
// evaluate.
bool ParseReal(const String& text, int32 unit, Real* value);
// The text with every degree sign, percent sign, frames suffix and seconds suffix made a blank.
String StripUnitSigns(const String& text);
// A number for a message: the exponent form from 100000 on, else the fixed form, three decimals at
// most with trailing zeros removed.
String NumberToMessageText(Real value);

bool CheckRange(int32 mode, LReal value, LReal a, LReal b);
// Shows that a value is out of the range of the mode, with the bounds written by kind, as a warning
// through the window's message box (the system's without one).
void RangeMessage(EmuWindow* window, int32 mode, LReal a, LReal b, int32 kind);
// The same for times, written with units at the active document's frame rate; the gadget then takes
// the focus. Nothing happens without an active document.
void TimeRangeMessage(GeDialog* dialog, int32 gadget, int32 mode, const BaseTime& a, const BaseTime& b);
