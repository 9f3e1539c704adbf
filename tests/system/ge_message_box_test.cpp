// Message boxes: the default answers without a person, TextDialog's line breaks and caption, and the
// scripted answers tests give.
#include <gtest/gtest.h>

#include "system/ge_message_box.h"
#include "system/ge_scripted_message_box.h"

TEST(MessageBoxTest, DefaultButtons)
{
  struct Case
  {
    int32 flags;
    int32 result;
  };
  const Case cases[] = {
    {DLG_OK, DLG_R_OK},
    {DLG_OKCANCEL | DLG_ICONQUESTION, DLG_R_OK},
    {DLG_OKCANCEL | DLG_DEFBUTTON2, DLG_R_CANCEL},
    {DLG_ABORTRETRYIGNORE | DLG_DEFBUTTON3, DLG_R_IGNORE},
    {DLG_YESNOCANCEL, DLG_R_YES},
    {DLG_YESNO | DLG_DEFBUTTON2, DLG_R_NO},
    {DLG_RETRYCANCEL, DLG_R_RETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(GeDefaultButtonResult(c.flags), c.result);
  }
  // Nobody is asked before an implementation is installed: the default button answers.
  EXPECT_EQ(TextDialog(String("Save changes?"), DLG_YESNO | DLG_DEFBUTTON2), DLG_R_NO);
}

TEST(MessageBoxTest, ScriptedAnswersAndRecord)
{
  ScriptedMessageBox boxes;
  GeSetMessageBoxService(&boxes);
  boxes.AddAnswer(DLG_R_CANCEL);
  EXPECT_EQ(TextDialog(String("first|second"), DLG_OKCANCEL | 0x8000), DLG_R_CANCEL);
  EXPECT_EQ(TextDialog(String("again"), DLG_YESNO), DLG_R_YES); // script used up: the default
  GeSetMessageBoxService(nullptr);

  const auto shown = boxes.GetShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text.GetUtf8(), "first\rsecond");
  EXPECT_EQ(shown[0].caption.GetUtf8(), "Halvane");
  EXPECT_EQ(shown[0].flags, DLG_OKCANCEL); // the program's own bit is not passed on
  EXPECT_EQ(shown[1].answer, DLG_R_YES);
}
