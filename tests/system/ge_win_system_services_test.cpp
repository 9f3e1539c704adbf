// Pointers, the out-of-memory alert's rate, the message-box buttons and the clipboard's precondition.
#include <gtest/gtest.h>

#include "system/ge_message_box.h"
#include "system/ge_sdl_message_box.h"
#include "system/ge_win_clipboard.h"
#include "system/ge_win_system_services.h"

namespace {

// The change counter moves only on a real change. A repeated MOUSE_BUSY, the values 48 and -1, and
// MOUSE_HIDE leave both the counter and the current pointer as they are. MOUSE_NORMAL counts as
// the second change.
TEST(WinSystemServices, SettingThePointerTwiceChangesItOnce)
{
  const int32 before = GeGetMousePointerChanges();
  SetMousePointer(MOUSE_BUSY);
  SetMousePointer(MOUSE_BUSY);
  EXPECT_EQ(GeGetMousePointerChanges(), before + 1);
  EXPECT_EQ(GeGetMousePointer(), MOUSE_BUSY);
  SetMousePointer(48); // outside the table: ignored
  SetMousePointer(-1);
  SetMousePointer(MOUSE_HIDE); // hiding is no pointer of its own
  EXPECT_EQ(GeGetMousePointer(), MOUSE_BUSY);
  SetMousePointer(MOUSE_NORMAL);
  EXPECT_EQ(GeGetMousePointerChanges(), before + 2);
}

// The alert is due on the first call or when now and previous differ by more than 5000 in either
// direction: 5000 is not due and 5001 is. In the last case the difference, about 4.29e9, does not
// fit in int32, yet it is still expected to be due.
TEST(WinSystemServices, OutOfMemoryAlertAtMostEveryFiveSeconds)
{
  struct Case
  {
    int32 now, previous;
    bool first, due;
  } cases[] = {
    {0, 0, true, true},
    {1000, 0, false, false},
    {5000, 0, false, false},
    {5001, 0, false, true},
    {0, 5001, false, true}, // the difference counts either way
    {-2147483000, 2147483000, false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(GeOutOfMemoryAlertDue(c.now, c.previous, c.first), c.due) << c.now;
}

// Only the sum of the three gray components is checked, 576 for 192 each. The display depth must
// lie from 8 to 32, and a null GeSysTime pointer is accepted.
TEST(WinSystemServices, SmallServices)
{
  int32 r = 0, g = 0, b = 0;
  EXPECT_EQ(GeGetDefaultGray(&r, &g, &b), 192);
  EXPECT_EQ(r + g + b, 3 * 192);
  const int32 depth = GeGetDisplayDepth();
  EXPECT_GE(depth, 8);
  EXPECT_LE(depth, 32);
  const int32 t0 = GeGetTimer();
  EXPECT_GE(GeGetTimer() - t0, 0);
  GeGetSysTime(nullptr); // nothing happens
  GeSysTime now;
  GeGetSysTime(&now);
  EXPECT_GE(now.year, 2000);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}

// The button set decides the count and the order of the results. DLG_DEFBUTTON2 and DLG_DEFBUTTON3
// pick the second or third button, and the icon flag changes no buttons.
TEST(WinSystemServices, MessageBoxButtons)
{
  struct Case
  {
    int32 flags;
    int32 count;
    int32 results[3];
    int32 defaultResult;
  } cases[] = {
    {DLG_OK, 1, {DLG_R_OK}, DLG_R_OK},
    {DLG_OKCANCEL, 2, {DLG_R_OK, DLG_R_CANCEL}, DLG_R_OK},
    {DLG_ABORTRETRYIGNORE | DLG_DEFBUTTON3, 3, {DLG_R_ABORT, DLG_R_RETRY, DLG_R_IGNORE}, DLG_R_IGNORE},
    {DLG_YESNOCANCEL | DLG_DEFBUTTON2, 3, {DLG_R_YES, DLG_R_NO, DLG_R_CANCEL}, DLG_R_NO},
    {DLG_YESNO | DLG_ICONQUESTION, 2, {DLG_R_YES, DLG_R_NO}, DLG_R_YES},
    {DLG_RETRYCANCEL, 2, {DLG_R_RETRY, DLG_R_CANCEL}, DLG_R_RETRY},
    {DLG_OK | DLG_DEFBUTTON3, 1, {DLG_R_OK}, DLG_R_OK}, // no third button: the first is default
  };
  for (const Case& c : cases) {
    int32 results[3] = {};
    int32 defaultResult = 0;
    ASSERT_EQ(GeSdlMessageBoxButtons(c.flags, results, defaultResult), c.count) << c.flags;
    for (int32 i = 0; i < c.count; ++i) EXPECT_EQ(results[i], c.results[i]) << c.flags;
    EXPECT_EQ(defaultResult, c.defaultResult) << c.flags;
  }
}

// This test makes no window. Every clipboard call fails, and GeGetClipboardText leaves its
// argument as it was.
TEST(WinSystemServices, ClipboardNeedsAWindowOfTheProgram)
{
  String text("unchanged");
  EXPECT_FALSE(GeSetClipboardText(String("x")));
  EXPECT_FALSE(GeGetClipboardText(text));
  EXPECT_EQ(text.GetUtf8(), "unchanged");
  EXPECT_FALSE(GeClipboardHasText());
}

} // namespace
