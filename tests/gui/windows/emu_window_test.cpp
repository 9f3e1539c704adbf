// The base window's status bar and message box: texts stored only when they change, bar and busy
// updates dropped when they come too close together, -1 clearing the bar, and warnings through the
// window or, without one, through the program's message box.
#include <gtest/gtest.h>

#include "gui/windows/emu_window.h"
#include "system/ge_scripted_message_box.h"

TEST(EmuWindowTest, StatusBarKeepsItsStateAndDropsHastyUpdates)
{
  EmuWindow window;
  window.StatusSetText(String("loading"));
  EXPECT_EQ(window.GetStatusText(), String("loading"));
  window.StatusSetBusy();
  EXPECT_TRUE(window.IsStatusBusy());
  window.StatusSetBar(40);
  EXPECT_FLOAT_EQ(window.GetStatusBar(), 0.4f);
  window.StatusSetBar(90);
  EXPECT_FLOAT_EQ(window.GetStatusBar(), 0.4f) << "within 500 ms of the previous bar";
  window.StatusSetBar(-1);
  EXPECT_FALSE(window.IsStatusBusy());
  EXPECT_EQ(window.GetStatusText().GetLength(), 0);
  EXPECT_FLOAT_EQ(window.GetStatusBar(), 0.0f);
  window.StatusSetBar(70);
  EXPECT_FLOAT_EQ(window.GetStatusBar(), 0.7f) << "a cleared bar takes the next value at once";
}

TEST(EmuWindowTest, WarningsGoThroughTheWindowOrTheMessageBox)
{
  ScriptedMessageBox boxes;
  GeSetMessageBoxService(&boxes);
  EmuWindow window;
  EXPECT_EQ(window.MessageDialog(String("one"), 48), 1);
  ShowWarningText(nullptr, 11968, String("/x/y.hlv"));
  const auto shown = boxes.GetShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, String("one"));
  EXPECT_EQ(shown[1].text.GetUtf8(), "The file '/x/y.hlv' could not be opened.");
  EXPECT_EQ(shown[1].flags, 48);
  GeSetMessageBoxService(nullptr);
}
