// The base window's status bar and message box: texts stored only when they change, bar and busy
// updates dropped when they come too close together, -1 clearing the bar; the window's message box is
// the program's, and the window is of the window class only.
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

TEST(EmuWindowTest, TheWindowsMessageBoxIsTheProgramsAndItsClassIsWindowOnly)
{
  ScriptedMessageBox boxes;
  GeSetMessageBoxService(&boxes);
  boxes.AddAnswer(DLG_R_CANCEL);
  EmuWindow window;
  EXPECT_EQ(window.MessageDialog(String("one"), DLG_OKCANCEL), DLG_R_CANCEL);
  const auto shown = boxes.GetShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, String("one"));
  EXPECT_EQ(shown[0].flags, DLG_OKCANCEL);
  GeSetMessageBoxService(nullptr);
  EXPECT_TRUE(window.IsInstanceOf(WINDOWKIND_WINDOW));
  EXPECT_FALSE(window.IsInstanceOf(WINDOWKIND_DIALOG));
}
