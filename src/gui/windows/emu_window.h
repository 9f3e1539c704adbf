// EmuWindow: the base class of the program's windows, as far as bitmaps draw into them and loaders
// report to them: the drawing target a drawport's drawing pass starts on, the rectangle of one of the
// window's elements, the drawing of a bitmap scaled into a rectangle, the window's modal message box
// and its status bar (busy indicator, text, progress bar). The GUI windows implement these; the base
// answers as a window without elements or drawing surface, shows its boxes through TextDialog and
// keeps its status bar's state without drawing it.
#pragma once

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

class BaseBitmap;

// Kinds of the windows' class test.
enum : int32
{
  WINDOWKIND_WINDOW = 0, // every window
  WINDOWKIND_DIALOG = 1, // dialogs (GeDialog and what derives from it)
};

class EmuWindow
{
public:
  virtual ~EmuWindow() = default;

  // The class test of the GUI's windows; the root window class is of kind 0 only.
  virtual bool IsInstanceOf(int32 kind) const { return kind == WINDOWKIND_WINDOW; }

  // Draws the source rectangle of the bitmap scaled into the rectangle x, y, width, height. The base
  // window has no surface and draws nothing.
  virtual void DrawBitmap(BaseBitmap* bitmap, int32 x, int32 y, int32 width, int32 height, int32 sourceX,
                          int32 sourceY, int32 sourceWidth, int32 sourceHeight, int32 mode);
  // The parent window and the rectangle x1, y1, x2, y2 that a drawing pass draws into; false when the
  // window has none.
  virtual bool GetDrawingTarget(void** parent, int32* x1, int32* y1, int32* x2, int32* y2);
  // The rectangle of an element; the base window answers true without filling the rectangle.
  virtual bool GetElementRect(int32 elementId, int32* x, int32* y, int32* width, int32* height);

  // A modal message box owned by the window (flags and answers as TextDialog's; "|" breaks the line).
  virtual int32 MessageDialog(const String& text, int32 flags);
  // Busy indicator off, empty text, bar at 0, and the stored text forgotten.
  virtual void StatusClear();
  // The bar at percent / 100; ignored within 500 ms of the previous call; -1 clears as StatusClear.
  virtual void StatusSetBar(int32 percent);
  // Ignored within 100 ms of the previous call.
  virtual void StatusSetBusy();
  // Shown and stored only when it differs from the stored text.
  virtual void StatusSetText(const String& text);

  bool IsStatusBusy() const { return statusBusy_; }
  const String& GetStatusText() const { return statusText_; }
  Real GetStatusBar() const { return statusBar_; }

private:
  bool statusBusy_ = false;
  String statusText_;
  Real statusBar_ = 0.0f;
  int32 lastBarTime_ = 0;
  int32 lastBusyTime_ = 0;
  bool barShown_ = false;
  bool busyShown_ = false;
};
