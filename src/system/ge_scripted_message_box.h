// The message boxes of a program run without a person: each box takes the next answer of a script
// (the default button when the script is used up) and is recorded with its text, caption and flags.
// Tests install one to give answers and to see what the program showed.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "system/ge_message_box.h"

class ScriptedMessageBox : public MessageBoxService
{
public:
  struct Shown
  {
    String text;
    String caption;
    int32 flags = 0;
    int32 answer = 0;
  };

  int32 ShowMessage(const String& text, const String& caption, int32 flags) override;

  // The answer of the next box that is shown; answers are taken in the order they were given.
  void AddAnswer(int32 result);
  std::vector<Shown> GetShown() const;
  void Clear();

private:
  mutable std::mutex lock_;
  std::deque<int32> answers_;
  std::vector<Shown> shown_;
};
