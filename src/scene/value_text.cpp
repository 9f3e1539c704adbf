// Times and numbers as text, their range checks and range messages.
#include "scene/value_text.h"

#include <cmath>

#include "app/world.h"
#include "foundation/ge_convert.h"
#include "gui/windows/dialog_messages.h"
#include "gui/windows/ge_dialog.h"
#include "resource/ge_load_string.h"
#include "resource/module_register.h"
#include "scene/base_document.h"
#include "scene/unit_settings.h"
#include "system/ge_message_box.h"
#include "system/ge_win_system_services.h"

namespace {

// String resource ids of the time suffixes and of the range messages, one for each range mode.
enum : int32
{
  IDS_FRAMES_SUFFIX = 11494,
  IDS_SECONDS_SUFFIX = 11513,
  IDS_RANGE_GREATER = 11495,
  IDS_RANGE_GREATER_EQUAL = 11496,
  IDS_RANGE_LESS = 11497,
  IDS_RANGE_LESS_EQUAL = 11498,
  IDS_RANGE_BETWEEN_OPEN = 11499,
  IDS_RANGE_BETWEEN_OPEN_HIGH = 11500,
  IDS_RANGE_BETWEEN_OPEN_LOW = 11501,
  IDS_RANGE_BETWEEN = 11502,
  IDS_RANGE_NOT_EQUAL = 11503,
};

// The suffixes belong to the document module, which shares the start-up slot of the document globals.
constexpr int32 TIME_SUFFIX_MODULE_PRIORITY = 5000;
// Times are clamped to plus or minus this many seconds by ClampTime.
constexpr LReal TIME_LIMIT_SECONDS = 10000.0;
// Numbers from this magnitude on are written in the exponent form.
constexpr Real MESSAGE_EXPONENT_FROM = 100000.0f;

// These are empty until the module starts and again after it ends. An empty suffix never matches
// in EndsWithSuffix and is never appended.
String g_framesSuffix;
String g_secondsSuffix;

int32 TimeSuffixModuleStart()
{
  LoadTimeSuffixes();
  return 1;
}

ModuleRegister g_timeSuffixModule(TIME_SUFFIX_MODULE_PRIORITY, TimeSuffixModuleStart, FreeTimeSuffixes);

// The exact value of a time in seconds: the fraction's fields are whole numbers, so a time that is a
// whole number of frames or seconds comes out whole.
LReal Seconds(const BaseTime& time) { return LReal(time.GetNominator()) / LReal(time.GetDenominator()); }

// Only the space counts as a blank; tabs are kept.
bool IsBlank(uint16 c) { return c == ' '; }

// Matches any single character of any of the four signs, so StripUnitSigns blanks each such
// character wherever it appears in the text.
bool IsUnitSign(uint16 c, const String& degree, const String& percent)
{
  const String* signs[] = {&degree, &percent, &g_framesSuffix, &g_secondsSuffix};
  for (const String* sign : signs)
    for (int32 i = 0; i < sign->GetLength(); i++)
      if (c == sign->GetChar(i)) return true;
  return false;
}

// Steps 2 and 3 of ParseTime: the signs blanked, the rest a formula without a length unit. The suffix
// letter is compared without regard to case, so the sign itself is blanked in either case.
bool ParseSuffixedValue(String text, Real* value)
{
  // The last character is the suffix letter found by EndsWithSuffix. Unit 0 is passed, so no
  // length unit is applied to the number.
  text[text.GetLength() - 1] = uint16(' ');
  return ParseReal(StripUnitSigns(text), 0, value);
}

// The last character in upper case equals the first one of the suffix.
bool EndsWithSuffix(const String& text, const String& suffix)
{
  // With unloaded suffixes, every text takes the plain path.
  if (suffix.IsEmpty() || text.IsEmpty()) return false;
  const uint16 last = text.GetChar(text.GetLength() - 1);
  // Only ASCII lower-case letters are raised; the suffix's first character is compared as it is
  // stored.
  const uint16 upper = last >= 'a' && last <= 'z' ? uint16(last - 'a' + 'A') : last;
  return upper == suffix.GetChar(0);
}

// The whole of ParseTime but the clamp; false on an error.
bool ParseTimeText(const String& input, int32 fps, BaseTime* time)
{
  // The frame rate divides frame counts, so it must be positive.
  if (fps <= 0) return false;
  String text;
  for (int32 i = 0; i < input.GetLength(); i++) {
    const uint16 c = input.GetChar(i);
    if (IsBlank(c)) continue;
    // Blanks are dropped and commas become points, so "1, 5" is read as "1.5".
    if (!text.Append(c == ',' ? uint16('.') : c)) return false;
  }
  if (text.IsEmpty()) return false;

  Real value = 0.0f;
  if (EndsWithSuffix(text, g_framesSuffix)) {
    if (!ParseSuffixedValue(text, &value)) return false;
    *time = BaseTime(value * 100.0f, Real(fps) * 100.0f);
    return true;
  }
  if (EndsWithSuffix(text, g_secondsSuffix)) {
    if (!ParseSuffixedValue(text, &value)) return false;
    time->SetSecond(value);
    return true;
  }

  text = StripUnitSigns(text);
  // The leading minus is removed so each field parses unsigned, and it is applied to the whole
  // result at the end.
  const bool negative = text.GetChar(0) == '-';
  if (negative) text.Delete(0, 1);
  int32 first = -1, last = -1;
  text.FindFirstChar(':', &first);
  text.FindLastChar(':', &last);

  BaseTime result;
  if (first < 0) {
    const UnitSettings& units = GetWorldUnitSettings();
    // A bare number is read with the world's length unit, then taken as frames or as seconds
    // depending on the time format (seconds for SMPTE too). An unknown format leaves the result at
    // zero.
    if (!ParseReal(text, units.unit, &value)) return false;
    if (units.timeFormat == TIMEFORMAT_FRAMES)
      result = BaseTime(value * 100.0f, Real(fps) * 100.0f);
    else if (units.timeFormat == TIMEFORMAT_SECONDS || units.timeFormat == TIMEFORMAT_SMPTE)
      result.SetSecond(value);
  } else {
    // A single colon is an error, because this form needs minutes:seconds:frames.
    if (first == last) return false;
    int32 error = 0;
    const int32 minutes = text.SubStr(0, first).ParseToLong(&error);
    // Minutes and seconds must stay below 60 and frames below fps. "01:30:12" at 25 fps gives 90 s
    // plus 12/25 s, which is 90.48 s.
    if (error != 0 || minutes >= 60) return false;
    const int32 seconds = text.SubStr(first + 1, last - first - 1).ParseToLong(&error);
    if (error != 0 || seconds >= 60) return false;
    const Real frames = text.SubStr(last + 1, text.GetLength()).ParseToReal(&error);
    if (error != 0 || frames >= Real(fps)) return false;
    result =
      BaseTime(Real(minutes) * 60.0f + Real(seconds), 1.0f) + BaseTime(frames * 100.0f, Real(fps) * 100.0f);
  }
  *time = negative ? BaseTime() - result : result;
  return true;
}

int32 RangeMessageId(int32 mode)
{
  switch (mode) {
    case RANGE_GREATER: return IDS_RANGE_GREATER;
    case RANGE_GREATER_EQUAL: return IDS_RANGE_GREATER_EQUAL;
    case RANGE_LESS: return IDS_RANGE_LESS;
    case RANGE_LESS_EQUAL: return IDS_RANGE_LESS_EQUAL;
    case RANGE_BETWEEN_OPEN: return IDS_RANGE_BETWEEN_OPEN;
    case RANGE_BETWEEN: return IDS_RANGE_BETWEEN;
    case RANGE_BETWEEN_OPEN_HIGH: return IDS_RANGE_BETWEEN_OPEN_HIGH;
    case RANGE_BETWEEN_OPEN_LOW: return IDS_RANGE_BETWEEN_OPEN_LOW;
    // Unknown modes share the not-equal message, matching the default of CheckRange.
    default: return IDS_RANGE_NOT_EQUAL;
  }
}

// The two-bound modes are taken as the span of constant values from RANGE_BETWEEN_OPEN to
// RANGE_BETWEEN_OPEN_LOW.
bool HasSecondBound(int32 mode) { return mode >= RANGE_BETWEEN_OPEN && mode <= RANGE_BETWEEN_OPEN_LOW; }

// The message of the mode with the bound texts in place of its "#"s, as a warning.
void ShowRangeText(EmuWindow* window, int32 mode, const String& a, const String& b)
{
  const int32 id = RangeMessageId(mode);
  // One-bound messages receive only the first bound text.
  ShowDialogMessage(window, HasSecondBound(mode) ? GeLoadStringArg2(id, a, b) : GeLoadStringArg(id, a),
                    DLG_ICONEXCLAMATION);
}

String BoundText(LReal bound, int32 kind)
{
  // Whole-number bounds are saturated into the int32 range before being shown.
  if (kind == RANGEKIND_LONG) return String::FromLong(GeSaturateInt32(bound));
  String text = NumberToMessageText(Real(bound));
  // The blank keeps the sign off the number; a bare number needs none.
  if (kind == RANGEKIND_DEGREE) text += String(" ") + GeGetDegreeSign();
  if (kind == RANGEKIND_PERCENT) text += String(" ") + GeGetPercentSign();
  return text;
}

} // namespace

const UnitSettings& GetWorldUnitSettings()
{
  static const UnitSettings defaults;
  World* world = GetWorld();
  // Without a world, the defaults apply: metres, frames, units shown.
  return world != nullptr ? world->GetUnitSettings() : defaults;
}

const String& GetFramesSuffix() { return g_framesSuffix; }
const String& GetSecondsSuffix() { return g_secondsSuffix; }

void LoadTimeSuffixes()
{
  g_framesSuffix = GeLoadString(IDS_FRAMES_SUFFIX);
  g_secondsSuffix = GeLoadString(IDS_SECONDS_SUFFIX);
}

void FreeTimeSuffixes()
{
  g_framesSuffix = String();
  g_secondsSuffix = String();
}

// Used by both TimeToString and ParseTime, so shown and parsed times stay within plus or minus
// 10000 s.
BaseTime ClampTime(const BaseTime& time)
{
  const BaseTime high(Real(TIME_LIMIT_SECONDS), 1.0f);
  const BaseTime low(-Real(TIME_LIMIT_SECONDS), 1.0f);
  if (time > high) return high;
  if (time < low) return low;
  return time;
}

String TimeToString(int32 fps, const BaseTime& input, bool withUnit)
{
  const BaseTime time = ClampTime(input);
  const UnitSettings& units = GetWorldUnitSettings();
  const bool showUnit = withUnit && units.showUnit;
  const LReal rate = LReal(fps);
  LReal seconds = Seconds(time);

  switch (units.timeFormat) {
    // Minutes and whole seconds are truncated and frames are the remainder. For 90.48 s at 25 fps:
    // 1 minute, 30 seconds, 2262 − 2250 = 12 frames, giving "01:30:12". This format never carries
    // a unit sign.
    case TIMEFORMAT_SMPTE: {
      String text;
      if (seconds < 0.0) {
        text = String("-");
        seconds = -seconds;
      }
      const LReal minutes = std::trunc(seconds / 60.0);
      const LReal wholeSeconds = std::trunc(seconds - 60.0 * minutes);
      const LReal frames = seconds * rate - (rate * wholeSeconds + rate * 60.0 * minutes);
      for (const LReal field : {minutes, wholeSeconds})
        text += String::FromReal(Real(field), 2, 0, false, '0') + String(":");
      return text + String::FromReal(Real(frames), 2, 0, false, '0');
    }
    case TIMEFORMAT_SECONDS: {
      String text = String::FromReal(Real(seconds));
      if (showUnit && g_secondsSuffix.Content()) text += String(" ") + g_secondsSuffix;
      return text;
    }
    case TIMEFORMAT_FRAMES: {
      // Rounded down to thousandths of a frame; the division keeps whole frames whole.
      const LReal frames = std::floor(seconds * rate * 1000.0) / 1000.0;
      // Whole frame counts are shown without decimals and others with two. For example, 0.5 s at
      // 25 fps gives 12.5 frames.
      const bool whole = 100.0 * std::trunc(frames) == 100.0 * frames;
      String text = String::FromReal(Real(frames), 0, whole ? 0 : 2);
      if (showUnit && g_framesSuffix.Content()) text += String(" ") + g_framesSuffix;
      return text;
    }
    // An unknown time format yields empty text.
    default: return String();
  }
}

BaseTime ParseTime(const String& text, int32 fps, bool* error)
{
  BaseTime time;
  const bool ok = ParseTimeText(text, fps, &time);
  // The error flag is optional; on failure the result is a zero time.
  if (error != nullptr) *error = !ok;
  return ok ? ClampTime(time) : BaseTime();
}

bool ParseReal(const String& input, int32 unit, Real* value)
{
  String text(input);
  for (int32 i = 0; i < text.GetLength(); i++)
    if (text.GetChar(i) == ',') text[i] = uint16('.');
  int32 error = 0;
  const Real result = text.ParseToReal(&error, unit, 0, 10);
  // On failure the value is set to 0 and false is returned.
  if (value != nullptr) *value = error == 0 ? result : 0.0f;
  return error == 0;
}

String StripUnitSigns(const String& input)
{
  const String degree = GeGetDegreeSign();
  const String percent = GeGetPercentSign();
  String text(input);
  for (int32 i = 0; i < text.GetLength(); i++)
    if (IsUnitSign(text.GetChar(i), degree, percent)) text[i] = uint16(' ');
  return text;
}

String NumberToMessageText(Real value)
{
  // From magnitude 100000 on, the number is written in exponent form.
  return String::FromReal(value, 0, -1, std::fabs(value) >= MESSAGE_EXPONENT_FROM, ' ');
}

bool CheckRange(int32 mode, LReal value, LReal a, LReal b)
{
  switch (mode) {
    case RANGE_GREATER: return value > a;
    case RANGE_GREATER_EQUAL: return value >= a;
    case RANGE_LESS: return value < a;
    case RANGE_LESS_EQUAL: return value <= a;
    case RANGE_BETWEEN_OPEN: return a < value && value < b;
    case RANGE_BETWEEN: return a <= value && value <= b;
    case RANGE_BETWEEN_OPEN_HIGH: return a <= value && value < b;
    case RANGE_BETWEEN_OPEN_LOW: return a < value && value <= b;
    // The second bound is read only by the between modes; any unknown mode tests for inequality
    // with a.
    default: return value != a;
  }
}

void RangeMessage(EmuWindow* window, int32 mode, LReal a, LReal b, int32 kind)
{
  // Both bounds are always formatted; ShowRangeText drops the second for one-bound modes.
  ShowRangeText(window, mode, BoundText(a, kind), BoundText(b, kind));
}

void TimeRangeMessage(GeDialog* dialog, int32 gadget, int32 mode, const BaseTime& a, const BaseTime& b)
{
  World* world = GetWorld();
  BaseDocument* document = world != nullptr ? world->GetActiveDocument() : nullptr;
  // With no active document there is no frame rate, so no message is shown.
  if (document == nullptr) return;
  const int32 fps = document->GetFps();
  ShowRangeText(dialog, mode, TimeToString(fps, a, true), TimeToString(fps, b, true));
  // The gadget is activated after the message so that input returns to the field that failed.
  if (dialog != nullptr) dialog->Activate(gadget);
}
