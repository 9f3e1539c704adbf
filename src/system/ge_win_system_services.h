// Small system services: local date and time, the millisecond timer, display depth, the default
// gray, mouse pointers, the unit signs, the out-of-memory alert and opening a file or address with
// the desktop.
#pragma once

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

enum : int32
{
  MOUSE_HIDE = 0,
  MOUSE_SHOW = 1,
  MOUSE_NORMAL = 2,
  MOUSE_BUSY = 3,
  MOUSE_CROSS = 4,
  MOUSE_QUESTION = 5,
  MOUSE_ZOOM_IN = 6,
  MOUSE_ZOOM_OUT = 7,
  MOUSE_FORBIDDEN = 8,
  MOUSE_DELETE = 9,
  MOUSE_COPY = 10,
  MOUSE_INSERTCOPY = 11,
  MOUSE_INSERTCOPYDOWN = 12,
  MOUSE_MOVE = 13,
  MOUSE_INSERTMOVE = 14,
  MOUSE_INSERTMOVEDOWN = 15,
  MOUSE_ARROW_H = 16,
  MOUSE_ARROW_V = 17,
  MOUSE_ARROW_HV = 18,
  MOUSE_POINT_HAND = 19,
  MOUSE_MOVE_HAND = 20,
  MOUSE_IBEAM = 21,
  GE_MOUSE_POINTER_COUNT = 48,
};

struct GeSysTime
{
  int32 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

void GeGetSysTime(GeSysTime* time);                            // nothing for null
int32 GeGetTimer();                                            // milliseconds on a monotonic clock
int32 GeGetDisplayDepth();                                     // bits per pixel, 8 to 32
int32 GeGetDefaultGray(int32* red, int32* green, int32* blue); // 192

// Sets the mouse pointer by index (0 hides, 1 shows); an index outside 0-47 is ignored. The
// program's own pointer images are not loaded yet: those indices show the arrow until they are.
void SetMousePointer(int32 index);
int32 GeGetMousePointer(); // the one last set (2 before any)
// Counts the changes of the system pointer, so that a repeated set can be seen to do nothing.
int32 GeGetMousePointerChanges();
void GeSetMousePosition(int32 x, int32 y);

// The unit signs of angles and percentages: the replacement code of the language's code page (a code
// above 255 is two bytes, high byte first), else byte 176 and '%', read through the code page.
String GeGetDegreeSign();
String GeGetPercentSign();

// Shows "Out of Memory" at most once in 5000 ms, however often it is called.
void GeOutOfMemoryAlert();
// Whether an alert is due now at time now (ms), given the previous call; the rule of the alert.
bool GeOutOfMemoryAlertDue(int32 now, int32 previous, bool first);

bool GeExecuteFileByString(const String& name);
