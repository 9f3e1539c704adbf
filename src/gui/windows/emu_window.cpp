// The base window's answers to the bitmap drawing operations.
#include "gui/windows/emu_window.h"

void EmuWindow::DrawBitmap(BaseBitmap*, int32, int32, int32, int32, int32, int32, int32, int32, int32) {}

bool EmuWindow::GetDrawingTarget(void**, int32*, int32*, int32*, int32*) { return false; }

bool EmuWindow::GetElementRect(int32, int32*, int32*, int32*, int32*) { return true; }
