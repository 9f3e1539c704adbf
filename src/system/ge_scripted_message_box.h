// The message boxes and choosers of a program run without a person: each box takes the next answer of
// a script (the default button when the script is used up) and is recorded with its text, caption and
// flags; each chooser takes the next answer of its own script (a cancel when it is used up) and is
// recorded with what it was opened on. Tests install one to give answers and to see what the program
// asked.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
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

  struct FontAsked
  {
    GeFontDescription font;
    bool trueTypeOnly = false;
  };

  int32 ShowMessage(const String& text, const String& caption, int32 flags) override;
  int32 ChooseFile(const GeFileChooserRequest& request, String& chosen) override;
  bool ChooseColor(GeChooserColor& colour, GeChooserColor* customColors) override;
  bool ChooseFont(GeFontDescription& font, bool trueTypeOnly) override;

  // The answer of the next box that is shown; answers are taken in the order they were given.
  void AddAnswer(int32 result);
  std::vector<Shown> GetShown() const;

  // The answers of the next choosers of each kind, in the order given.
  void AddFileAnswer(const String& path);
  void AddFileCancel();
  void AddFileInvalidName(); // the chooser refuses the suggested name
  void AddColorAnswer(const GeChooserColor& colour);
  void AddColorCancel();
  void AddFontAnswer(const GeFontDescription& font);
  void AddFontCancel();
  std::vector<GeFileChooserRequest> GetFileRequests() const;
  std::vector<GeChooserColor> GetColorRequests() const; // the colour each chooser opened on
  std::vector<FontAsked> GetFontRequests() const;

  // Forgets every answer and every record.
  void Clear();

private:
  struct FileAnswer
  {
    int32 result = GE_CHOOSER_CANCELLED;
    String path;
  };

  mutable std::mutex lock_;
  std::deque<int32> answers_;
  std::vector<Shown> shown_;
  std::deque<FileAnswer> fileAnswers_;
  std::deque<std::optional<GeChooserColor>> colorAnswers_;
  std::deque<std::optional<GeFontDescription>> fontAnswers_;
  std::vector<GeFileChooserRequest> fileRequests_;
  std::vector<GeChooserColor> colorRequests_;
  std::vector<FontAsked> fontRequests_;
};
