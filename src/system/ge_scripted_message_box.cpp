// Scripted message boxes and choosers: answers from queues, everything asked recorded.
#include "system/ge_scripted_message_box.h"

int32 ScriptedMessageBox::ShowMessage(const String& text, const String& caption, int32 flags)
{
  std::lock_guard<std::mutex> guard(lock_);
  // With the script used up, the box answers what its flags make the default button.
  int32 answer = GeDefaultButtonResult(flags);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  // The record is made after the answer is chosen, so each entry carries the answer that was
  // returned.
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

int32 ScriptedMessageBox::ChooseFile(const GeFileChooserRequest& request, String& chosen)
{
  std::lock_guard<std::mutex> guard(lock_);
  // The request is recorded before the script is checked, so a chooser cancelled by an empty
  // script is still on record.
  fileRequests_.push_back(request);
  if (fileAnswers_.empty()) return GE_CHOOSER_CANCELLED;
  const FileAnswer answer = fileAnswers_.front();
  fileAnswers_.pop_front();
  // Only a chosen answer writes chosen; a cancel or an invalid name leaves the caller's string
  // untouched.
  if (answer.result == GE_CHOOSER_CHOSEN) chosen = answer.path;
  return answer.result;
}

bool ScriptedMessageBox::ChooseColor(GeChooserColor& colour, GeChooserColor* /*customColors*/)
{
  std::lock_guard<std::mutex> guard(lock_);
  // The colour is recorded before an answer overwrites it; the custom colours are neither read nor
  // changed.
  colorRequests_.push_back(colour);
  if (colorAnswers_.empty()) return false;
  const std::optional<GeChooserColor> answer = colorAnswers_.front();
  colorAnswers_.pop_front();
  // A queued cancel (nullopt) answers false and leaves the colour as it was.
  if (!answer) return false;
  colour = *answer;
  return true;
}

bool ScriptedMessageBox::ChooseFont(GeFontDescription& font, bool trueTypeOnly)
{
  std::lock_guard<std::mutex> guard(lock_);
  // The font is recorded together with the TrueType flag before an answer overwrites it.
  fontRequests_.push_back({font, trueTypeOnly});
  if (fontAnswers_.empty()) return false;
  const std::optional<GeFontDescription> answer = fontAnswers_.front();
  fontAnswers_.pop_front();
  if (!answer) return false;
  font = *answer;
  return true;
}

void ScriptedMessageBox::AddFileAnswer(const String& path)
{
  std::lock_guard<std::mutex> guard(lock_);
  // Answers are pushed at the back and taken from the front, so choosers consume them in the order
  // given.
  fileAnswers_.push_back({GE_CHOOSER_CHOSEN, path});
}

void ScriptedMessageBox::AddFileCancel()
{
  std::lock_guard<std::mutex> guard(lock_);
  fileAnswers_.push_back({GE_CHOOSER_CANCELLED, String()});
}

void ScriptedMessageBox::AddFileInvalidName()
{
  std::lock_guard<std::mutex> guard(lock_);
  fileAnswers_.push_back({GE_CHOOSER_INVALID_NAME, String()});
}

void ScriptedMessageBox::AddColorAnswer(const GeChooserColor& colour)
{
  std::lock_guard<std::mutex> guard(lock_);
  colorAnswers_.push_back(colour);
}

void ScriptedMessageBox::AddColorCancel()
{
  std::lock_guard<std::mutex> guard(lock_);
  colorAnswers_.push_back(std::nullopt);
}

void ScriptedMessageBox::AddFontAnswer(const GeFontDescription& font)
{
  std::lock_guard<std::mutex> guard(lock_);
  fontAnswers_.push_back(font);
}

void ScriptedMessageBox::AddFontCancel()
{
  std::lock_guard<std::mutex> guard(lock_);
  fontAnswers_.push_back(std::nullopt);
}

std::vector<GeFileChooserRequest> ScriptedMessageBox::GetFileRequests() const
{
  std::lock_guard<std::mutex> guard(lock_);
  return fileRequests_;
}

std::vector<GeChooserColor> ScriptedMessageBox::GetColorRequests() const
{
  std::lock_guard<std::mutex> guard(lock_);
  return colorRequests_;
}

std::vector<ScriptedMessageBox::FontAsked> ScriptedMessageBox::GetFontRequests() const
{
  std::lock_guard<std::mutex> guard(lock_);
  return fontRequests_;
}

void ScriptedMessageBox::Clear()
{
  // All queues and records are emptied under one lock, so no chooser or box call can fall between
  // two of the clears.
  std::lock_guard<std::mutex> guard(lock_);
  answers_.clear();
  shown_.clear();
  fileAnswers_.clear();
  colorAnswers_.clear();
  fontAnswers_.clear();
  fileRequests_.clear();
  colorRequests_.clear();
  fontRequests_.clear();
}
