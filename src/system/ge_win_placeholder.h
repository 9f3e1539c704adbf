// The main window that stands in for the GUI until the GUI exists: the layout opens it (when there is a
// display and HALVANE_EXIT_AFTER_STARTUP is not set to anything but "0"), the shut-down closes it, it
// shows the title the editor hands it, and the window-event hook it registers reports each file it is
// asked to open on standard output before handing the name on. Without that window the program ends
// right after its start-up.
#pragma once

#include "foundation/ge_types.h"

class String;

// Registers the placeholder's window-event hook (once per process).
void GeWinPlaceholderInstall();
// Where WINEVENT_OPENFILE names go after they were reported (null: reported only).
using GeWinOpenFileHandler = bool (*)(const String& name);
void GeWinPlaceholderSetOpenFileHandler(GeWinOpenFileHandler handler);

// Opens the window when the program is to keep running with a display; true in any case.
bool GeWinPlaceholderOpenWindow();
void GeWinPlaceholderCloseWindow();
bool GeWinPlaceholderHasWindow();
// Posts the quit when no window was opened: nothing is left to serve once the start-up is done.
void GeWinPlaceholderAfterStartUp();
// Closes the window and ends the window layer.
void GeWinPlaceholderEnd();

// The title shown (kept also while there is no window).
void GeWinPlaceholderSetTitle(const String& title);
const String& GeWinPlaceholderGetTitle();
