// Editor: the main editor window as the world and the document operations use it: it carries the main
// window's title, shows warnings and asks questions by string id, refreshes the selection cache and
// runs one animation step. This base is the headless editor that serves until the GUI's editor window
// exists: its boxes go through the message-box service, its title to the system layer's main window.
#pragma once

#include "foundation/ge_types.h"
#include "gui/windows/emu_window.h"

struct SelectionCache;

class Editor : public EmuWindow
{
public:
  // The main window's title.
  virtual void SetTitle(const String& title);
  // String id as a warning (exclamation icon, one button).
  virtual void Warning(int32 stringId);
  // String id as a question with the message-box flags; the DLG_R_* answer.
  virtual int32 Question(int32 stringId, int32 flags);
  // The editor's part of a selection refresh; false when it refuses the cache.
  virtual bool RefreshSelection(SelectionCache* cache);
  // Advances playback by one step; nothing plays without views.
  virtual void AnimationStep() {}
};
