// The base window's answers to the bitmap drawing operations, its message box and its status bar.
#include "gui/windows/emu_window.h"

#include "system/ge_message_box.h"
#include "system/ge_win_system_services.h"

namespace {
// Status updates closer together than these are dropped, so that a loader may report every step.
constexpr int32 STATUS_BAR_INTERVAL = 500;
constexpr int32 STATUS_BUSY_INTERVAL = 100;
} // namespace

void EmuWindow::DrawBitmap(BaseBitmap*, int32, int32, int32, int32, int32, int32, int32, int32, int32) {}

bool EmuWindow::GetDrawingTarget(void**, int32*, int32*, int32*, int32*) { return false; }

bool EmuWindow::GetElementRect(int32, int32*, int32*, int32*, int32*) { return true; }

int32 EmuWindow::MessageDialog(const String& text, int32 flags) { return TextDialog(text, flags); }

void EmuWindow::StatusClear()
{
  statusBusy_ = false;
  statusText_ = String();
  statusBar_ = 0.0f;
  barShown_ = false;
  busyShown_ = false;
}

void EmuWindow::StatusSetBar(int32 percent)
{
  if (percent == -1) {
    StatusClear();
    return;
  }
  const int32 now = GeGetTimer();
  if (barShown_ && now - lastBarTime_ < STATUS_BAR_INTERVAL) return;
  barShown_ = true;
  lastBarTime_ = now;
  statusBar_ = Real(percent) / 100.0f;
}

void EmuWindow::StatusSetBusy()
{
  const int32 now = GeGetTimer();
  if (busyShown_ && now - lastBusyTime_ < STATUS_BUSY_INTERVAL) return;
  busyShown_ = true;
  lastBusyTime_ = now;
  statusBusy_ = true;
}

void EmuWindow::StatusSetText(const String& text)
{
  if (text.IsEqual(statusText_)) return;
  statusText_ = text;
}
