// Time, pointers and the alert over SDL and the C library.
#include "system/ge_win_system_services.h"

#include "foundation/ge_codepage.h"
#include "system/ge_message_box.h"
#include "system/ge_win_shell.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace {

// One cursor per pointer index; entries stay null when the video was not up at loading.
SDL_Cursor* g_cursors[GE_MOUSE_POINTER_COUNT] = {};
// Set before the video check, so loading is tried only on the first SetMousePointer.
bool g_cursorsLoaded = false;
int32 g_currentPointer = MOUSE_NORMAL;
int32 g_pointerChanges = 0;
std::atomic<int32> g_lastAlert{0};
std::atomic<bool> g_alerted{false};

// Both hand indices share the hand cursor. Indices without a case, such as MOUSE_QUESTION, get the
// arrow.
SDL_SystemCursor SystemCursorOf(int32 index)
{
  switch (index) {
    case MOUSE_BUSY: return SDL_SYSTEM_CURSOR_WAIT;
    case MOUSE_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case MOUSE_FORBIDDEN: return SDL_SYSTEM_CURSOR_NO;
    case MOUSE_ARROW_H: return SDL_SYSTEM_CURSOR_SIZEWE;
    case MOUSE_ARROW_V: return SDL_SYSTEM_CURSOR_SIZENS;
    case MOUSE_ARROW_HV: return SDL_SYSTEM_CURSOR_SIZEALL;
    case MOUSE_POINT_HAND: return SDL_SYSTEM_CURSOR_HAND;
    case MOUSE_MOVE_HAND: return SDL_SYSTEM_CURSOR_HAND;
    case MOUSE_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

void LoadCursors()
{
  g_cursorsLoaded = true;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  for (int32 i = MOUSE_NORMAL; i < GE_MOUSE_POINTER_COUNT; ++i)
    g_cursors[i] = SDL_CreateSystemCursor(SystemCursorOf(i));
}

constexpr uchar DEGREE_BYTE = 176;
constexpr uchar PERCENT_BYTE = '%';

// A replacement of 0 or less keeps the standard byte, 1 to 255 is one byte, and larger codes are
// two bytes, high first: 0x1234 gives 0x12, 0x34.
String UnitSign(int32 replacement, uchar standard)
{
  // Without the tables (before the start, after the end) every byte above 126 would read as '_', and
  // a replacement means nothing without the table it belongs to: the standard sign, as the built-in
  // page reads it.
  if (!GeGetCharacterTable()) {
    String sign;
    sign.Append(GeWindows1252Character(standard));
    return sign;
  }
  char bytes[2] = {char(standard), 0};
  int32 count = 1;
  if (replacement > 255) {
    bytes[0] = char(replacement >> 8);
    bytes[1] = char(replacement & 0xFF);
    count = 2;
  } else if (replacement >= 1) {
    bytes[0] = char(replacement);
  }
  return String(bytes, count, GE_XBIT);
}

} // namespace

void GeGetSysTime(GeSysTime* time)
{
  if (!time) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // On failure the record is left as the caller passed it.
  if (!localtime_r(&now, &local)) return;
  time->year = local.tm_year + 1900;
  time->month = local.tm_mon + 1;
  time->day = local.tm_mday;
  time->hour = local.tm_hour;
  time->minute = local.tm_min;
  time->second = local.tm_sec;
}

int32 GeGetTimer()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The millisecond count wraps as a 32-bit timer does; differences stay right across the wrap.
  const uint64 ms = static_cast<uint64>(now.tv_sec) * 1000u + static_cast<uint64>(now.tv_nsec / 1000000);
  return static_cast<int32>(static_cast<uint32>(ms));
}

int32 GeGetDisplayDepth()
{
  SDL_DisplayMode mode{};
  int32 bits = 32;
  // Without video, or when the mode cannot be read, the depth stays 32.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0)
    bits = static_cast<int32>(SDL_BITSPERPIXEL(mode.format));
  if (bits == 24) bits = 32; // 24-bit colour is kept in 32-bit pixels
  // Clamped to 8..32, so 16 stays 16 and 4 becomes 8.
  return bits < 8 ? 8 : (bits > 32 ? 32 : bits);
}

int32 GeGetDefaultGray(int32* red, int32* green, int32* blue)
{
  if (red) *red = 192;
  if (green) *green = 192;
  if (blue) *blue = 192;
  return 192;
}

void SetMousePointer(int32 index)
{
  if (index < 0 || index >= GE_MOUSE_POINTER_COUNT) return;
  if (!g_cursorsLoaded) LoadCursors();
  // Hiding and showing change neither the recorded pointer nor the change count.
  if (index == MOUSE_HIDE || index == MOUSE_SHOW) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(index == MOUSE_SHOW ? SDL_ENABLE : SDL_DISABLE);
    return;
  }
  // Setting the current pointer again is not counted and does not touch the system.
  if (index == g_currentPointer) return;
  g_currentPointer = index;
  ++g_pointerChanges;
  // The index is recorded even when its cursor could not be created.
  if (g_cursors[index]) SDL_SetCursor(g_cursors[index]);
}

int32 GeGetMousePointer() { return g_currentPointer; }
int32 GeGetMousePointerChanges() { return g_pointerChanges; }

void GeSetMousePosition(int32 x, int32 y)
{
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
}

String GeGetDegreeSign() { return UnitSign(GeGetCodePageDegreeCode(), DEGREE_BYTE); }
String GeGetPercentSign() { return UnitSign(GeGetCodePagePercentCode(), PERCENT_BYTE); }

bool GeOutOfMemoryAlertDue(int32 now, int32 previous, bool first)
{
  if (first) return true;
  // Computed in 64 bits so the subtraction cannot overflow. From 9000 to 12000 gives 3000, not
  // due; a gap of exactly 5000 is also not due.
  const int64 difference = static_cast<int64>(now) - static_cast<int64>(previous);
  return (difference < 0 ? -difference : difference) > 5000;
}

void GeOutOfMemoryAlert()
{
  const int32 now = GeGetTimer();
  // The time is stored on every call, due or not, so calls closer than 5000 ms apart keep the
  // alert quiet after the first one.
  const bool due = GeOutOfMemoryAlertDue(now, g_lastAlert.load(), !g_alerted.load());
  g_lastAlert.store(now);
  g_alerted.store(true);
  if (!due) return;
  GeGetMessageBoxService()->ShowMessage(String("Out of Memory"), String("Halvane"), DLG_OK | DLG_ICONSTOP);
}

bool GeExecuteFileByString(const String& name) { return GeExecuteFile(name.GetUtf8()); }
