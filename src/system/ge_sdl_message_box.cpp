// SDL message boxes for TextDialog and the alerts. The box is a system dialog: its owner is the
// modal window (or the last active one, which counts as modal meanwhile), and while it is open a
// second start's hand-over waits. SDL has no file, colour or font chooser, so the choosers here
// answer "cancelled".
#include "system/ge_sdl_message_box.h"

#include "system/ge_message_box.h"
#include "system/ge_win_window.h"

#include <SDL.h>

#include <string>

namespace {

const char* ButtonText(int32 result)
{
  switch (result) {
    case DLG_R_OK: return "OK";
    case DLG_R_CANCEL: return "Cancel";
    case DLG_R_ABORT: return "Abort";
    case DLG_R_RETRY: return "Retry";
    case DLG_R_IGNORE: return "Ignore";
    case DLG_R_YES: return "Yes";
    case DLG_R_NO: return "No";
    default: return "OK";
  }
}

class SdlMessageBoxService final : public MessageBoxService
{
public:
  int32 ShowMessage(const String& text, const String& caption, int32 flags) override
  {
    int32 results[3] = {};
    int32 defaultResult = DLG_R_OK;
    const int32 count = GeSdlMessageBoxButtons(flags, results, defaultResult);
    SDL_MessageBoxButtonData buttons[3] = {};
    for (int32 i = 0; i < count; ++i) {
      buttons[i].buttonid = results[i];
      buttons[i].text = ButtonText(results[i]);
      if (results[i] == defaultResult) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    }
    // Escape answers cancel (or no) where the box has it, else the default.
    int32 escape = defaultResult;
    for (int32 i = 0; i < count; ++i)
      if (results[i] == DLG_R_CANCEL || (results[i] == DLG_R_NO && escape != DLG_R_CANCEL))
        escape = results[i];
    for (int32 i = 0; i < count; ++i)
      if (results[i] == escape) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

    std::string body = text.GetUtf8();
    for (char& c : body)
      if (c == '\r') c = '\n';
    const std::string title = caption.GetUtf8();
    const int32 icon = flags & 0xF0;
    uint32 boxFlags = SDL_MESSAGEBOX_INFORMATION;
    if (icon == DLG_ICONSTOP) boxFlags = SDL_MESSAGEBOX_ERROR;
    if (icon == DLG_ICONEXCLAMATION) boxFlags = SDL_MESSAGEBOX_WARNING;

    int32 setFlag = 0;
    GeWinWindow* owner = GeWinBeginSystemDialog(setFlag);
    SDL_MessageBoxData data{};
    data.flags = boxFlags;
    data.window = GeWinGetWindowHandle(owner);
    data.title = title.c_str();
    data.message = body.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    const bool shown = SDL_ShowMessageBox(&data, &pressed) == 0;
    GeWinEndSystemDialog(setFlag);
    if (!shown || pressed < 0) return escape;
    return pressed;
  }

  // There is no system chooser beneath this layer; the program's own chooser dialogs, built with
  // its GUI toolkit, take these over. Until then every chooser is cancelled at once, shows nothing
  // and leaves its input as it was, which every caller handles as the user's cancel.
  int32 ChooseFile(const GeFileChooserRequest& /*request*/, String& /*chosen*/) override
  {
    return GE_CHOOSER_CANCELLED;
  }
  bool ChooseColor(GeChooserColor& /*colour*/, GeChooserColor* /*customColors*/) override { return false; }
  bool ChooseFont(GeFontDescription& /*font*/, bool /*trueTypeOnly*/) override { return false; }
};

} // namespace

int32 GeSdlMessageBoxButtons(int32 flags, int32 results[3], int32& defaultResult)
{
  int32 count = 0;
  switch (flags & DLG_BUTTON_MASK) {
    case DLG_OKCANCEL:
      results[0] = DLG_R_OK;
      results[1] = DLG_R_CANCEL;
      count = 2;
      break;
    case DLG_ABORTRETRYIGNORE:
      results[0] = DLG_R_ABORT;
      results[1] = DLG_R_RETRY;
      results[2] = DLG_R_IGNORE;
      count = 3;
      break;
    case DLG_YESNOCANCEL:
      results[0] = DLG_R_YES;
      results[1] = DLG_R_NO;
      results[2] = DLG_R_CANCEL;
      count = 3;
      break;
    case DLG_YESNO:
      results[0] = DLG_R_YES;
      results[1] = DLG_R_NO;
      count = 2;
      break;
    case DLG_RETRYCANCEL:
      results[0] = DLG_R_RETRY;
      results[1] = DLG_R_CANCEL;
      count = 2;
      break;
    default:
      results[0] = DLG_R_OK;
      count = 1;
      break;
  }
  int32 index = 0;
  if (flags & DLG_DEFBUTTON2) index = 1;
  if (flags & DLG_DEFBUTTON3) index = 2;
  if (index >= count) index = 0;
  defaultResult = results[index];
  return count;
}

MessageBoxService* GeGetSdlMessageBoxService()
{
  static SdlMessageBoxService service;
  return &service;
}
