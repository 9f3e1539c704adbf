// Scripted message boxes: answers from a queue, every box recorded.
#include "system/ge_scripted_message_box.h"

int32 ScriptedMessageBox::ShowMessage(const String& text, const String& caption, int32 flags)
{
  std::lock_guard<std::mutex> guard(lock_);
  int32 answer = GeDefaultButtonResult(flags);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  shown_.push_back({text, caption, flags, answer});
  return answer;
}

void ScriptedMessageBox::AddAnswer(int32 result)
{
  std::lock_guard<std::mutex> guard(lock_);
  answers_.push_back(result);
}

std::vector<ScriptedMessageBox::Shown> ScriptedMessageBox::GetShown() const
{
  std::lock_guard<std::mutex> guard(lock_);
  return shown_;
}

void ScriptedMessageBox::Clear()
{
  std::lock_guard<std::mutex> guard(lock_);
  answers_.clear();
  shown_.clear();
}
