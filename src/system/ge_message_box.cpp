// The current message-box implementation, the default button of a box, and TextDialog.
#include "system/ge_message_box.h"

#include <atomic>

#include "system/ge_scripted_message_box.h"

namespace {

MessageBoxService* DefaultService()
{
  static ScriptedMessageBox unattended;
  return &unattended;
}

// Atomic, with a release store paired with an acquire load, so a service installed on one thread
// is seen fully built on another.
std::atomic<MessageBoxService*> g_service{nullptr};

// Bit 0x8000 of the flags belongs to the program, not to the box.
constexpr int32 DLG_PROGRAM_FLAG = 0x8000;

} // namespace

MessageBoxService* GeGetMessageBoxService()
{
  MessageBoxService* service = g_service.load(std::memory_order_acquire);
  return service ? service : DefaultService();
}

void GeSetMessageBoxService(MessageBoxService* service)
{
  g_service.store(service, std::memory_order_release);
}

int32 GeDefaultButtonResult(int32 flags)
{
  // Rows are the button sets DLG_OK to DLG_RETRYCANCEL and columns the first to third button; sets
  // with fewer buttons repeat their last. For example DLG_YESNO|DLG_DEFBUTTON2 is set 4, column 1,
  // which gives DLG_R_NO.
  static const int32 buttons[][3] = {
    {DLG_R_OK, DLG_R_OK, DLG_R_OK},           {DLG_R_OK, DLG_R_CANCEL, DLG_R_CANCEL},
    {DLG_R_ABORT, DLG_R_RETRY, DLG_R_IGNORE}, {DLG_R_YES, DLG_R_NO, DLG_R_CANCEL},
    {DLG_R_YES, DLG_R_NO, DLG_R_NO},          {DLG_R_RETRY, DLG_R_CANCEL, DLG_R_CANCEL},
  };
  const int32 set = flags & DLG_BUTTON_MASK;
  if (set > DLG_RETRYCANCEL) return DLG_R_OK;
  // DLG_DEFBUTTON3 wins when both default bits are set.
  const int32 which = (flags & DLG_DEFBUTTON3) ? 2 : (flags & DLG_DEFBUTTON2) ? 1 : 0;
  return buttons[set][which];
}

int32 TextDialog(const String& text, int32 flags)
{
  String lines = text;
  // Works on a copy, so the caller's text keeps its '|'.
  for (int32 i = 0; i < lines.GetLength(); ++i)
    if (lines.GetChar(i) == '|') lines[i] = uint16(13);
  return GeGetMessageBoxService()->ShowMessage(lines, String("Halvane"), flags & ~DLG_PROGRAM_FLAG);
}
