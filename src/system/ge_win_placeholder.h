// The start-up that serves until the GUI and the main start-up exist: it opens one main window (when
// there is a display), reports on standard output the files it is asked to open, and ends the program
// when that window is closed. Without a display, or with HALVANE_EXIT_AFTER_STARTUP set (not "0"),
// the program ends right after its start-up.
#pragma once

struct GeAppHooks;

void GeWinInstallPlaceholderStartUp(GeAppHooks& hooks);
