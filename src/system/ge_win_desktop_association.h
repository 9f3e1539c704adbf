// The scene-file association: a desktop entry for the program and a MIME type for its scene files
// ("*.hlv"), in the user's data folder ($XDG_DATA_HOME, else ~/.local/share). The files are written
// only when missing or different, each replaced whole (written beside and renamed), so that a
// reader never sees half a file and a link put in their place is replaced, never followed.
#pragma once

#include <string>

// The user's data folder; false when neither $XDG_DATA_HOME (absolute) nor $HOME is set.
bool GeUserDataFolder(std::string& folder);

// Writes the association for this program into the user's data folder; run at every start.
bool GeRegisterFileAssociation();

// Writes the association for program into dataFolder. changed (when given) tells whether a file was
// written. False when a file cannot be written or the program path cannot be put in an entry.
bool GeWriteFileAssociation(const std::string& dataFolder, const std::string& program,
                            bool* changed = nullptr);

// The desktop entry's Exec value for program with a file argument: the path quoted by the rules of
// desktop entries; false for a path that such an entry cannot hold (control characters).
bool GeDesktopExecValue(const std::string& program, std::string& value);
