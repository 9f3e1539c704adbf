// The modal dialog's closing protocol and its run.
#include "gui/windows/ge_modal_dialog.h"

#include "app/world.h"

namespace {

// The default loop closes the dialog with cancel as soon as Open hands it over, so Open answers 0
// without waiting for anyone.
void CancelAtOnce(GeModalDialog* dialog, EmuWindow*) { dialog->Close(DIALOG_CANCEL); }

GeModalDialogLoop g_loop = CancelAtOnce;

} // namespace

void GeSetModalDialogLoop(GeModalDialogLoop loop) { g_loop = loop != nullptr ? loop : CancelAtOnce; }

bool GeModalDialog::Close(int32 result)
{
  SetState(result);
  CloseStep(result);
  // When the close step refused a value and the result is not cancel, the state stays as the close
  // step left it; in every other case the result overwrites it again.
  if (!(IsRefused() && result != DIALOG_CANCEL)) SetState(result);
  const int32 state = GetState();
  if (state != DIALOG_OK && state != DIALOG_CANCEL) return false;
  // Any state other than OK or cancel keeps the dialog open and answers false; OK stores 1 and
  // cancel stores 0.
  result_ = state == DIALOG_OK ? 1 : 0;
  SetOpen(false);
  return true;
}

int32 GeModalDialog::Open(EmuWindow* parent, bool stopThreads)
{
  result_ = 0;
  SetState(0);
  if (!InitValues()) return 0;
  SetOpen(true);
  g_loop(this, parent);
  // A loop that returned while the dialog is still open ends it as cancel.
  if (IsOpen()) Close(DIALOG_CANCEL);
  if (stopThreads) StopAllThreads(true, true, true);
  return result_;
}

int32 GeModalDialog::SetData(void* pointer, int32 value)
{
  dataPointer_ = pointer;
  dataValue_ = value;
  return 1;
}
