// GeModalDialog: a dialog that runs modally until the user confirms or cancels. An OK with a value
// that the close step refused leaves it open with the focus on that value's gadget; cancel always
// closes it.
#pragma once

#include "gui/windows/ge_dialog.h"

class GeModalDialog : public GeDialog
{
public:
  // The closing protocol: the state takes the result, the close step reads the values; unless a
  // value was refused and the result is not cancel, the state takes the result again. The dialog
  // closes when the state is then DIALOG_OK or DIALOG_CANCEL.
  bool Close(int32 result) override;

  // Fills the gadgets and runs the dialog over the parent window until it closes; with stopThreads
  // the worker threads are stopped afterwards. Answers the result word: non-zero only when the user
  // confirmed.
  int32 Open(EmuWindow* parent, bool stopThreads);
  int32 GetResult() const { return result_; }

  // A word and a pointer that the dialog's owner hands it; both 0 until set. Answers 1.
  int32 SetData(void* pointer, int32 value);
  void* GetDataPointer() const { return dataPointer_; }
  int32 GetDataValue() const { return dataValue_; }

private:
  int32 result_ = 0;
  int32 dataValue_ = 0;
  void* dataPointer_ = nullptr;
};

// Runs an open modal dialog until it closes: the GUI pumps the window's events; tests play the user.
// A loop that returns while the dialog is still open cancels it. Without one installed the dialog is
// cancelled at once, so that no code path waits for a person where there is no GUI.
using GeModalDialogLoop = void (*)(GeModalDialog* dialog, EmuWindow* parent);
// Null restores the default.
void GeSetModalDialogLoop(GeModalDialogLoop loop);
