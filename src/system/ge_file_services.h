// File and folder services of the system layer: existence, deletion, folder creation, copying,
// renaming, file identity, the platform line end and the conversion of a Filename into the path the
// operating system takes.
//
// Every service reports failure only through its result. A path reaches the system as UTF-8 of at
// most GE_MAX_PATH_BYTES bytes; a longer path is refused (the service fails), never cut, since a cut
// path names some other file.
#pragma once

#include <string>

#include "foundation/ge_filename.h"
#include "system/ge_byte_swap.h"

// The longest path the file system takes, without the terminator (Linux's PATH_MAX less one).
constexpr int32 GE_MAX_PATH_BYTES = 4095;

// The UTF-8 path of a name; false (and out empty) for an empty path, one holding a zero character,
// or one longer than GE_MAX_PATH_BYTES.
bool GeGetSystemPath(const Filename& name, std::string* out);

// True when the path exists and is a folder (folder true) or a file (folder false). A path with '*'
// or '?' is a pattern, not a name, and is reported missing.
bool GeFileExist(const Filename& name, bool folder = false);
// Removes a file (folder false) or an empty folder (folder true).
bool GeFileKill(const Filename& name, bool folder = false);
// Creates the last component only; a missing parent makes it fail.
bool GeFileCreateDir(const Filename& name);
// Copies a file. An existing destination is replaced only with overwrite; the destination appears
// whole or not at all. Copying a file onto itself (the same file on disk, however its paths are
// written) answers true and changes nothing.
bool GeFileCopy(const Filename& source, const Filename& destination, bool overwrite);

// A file's identity on disk: device and inode, after following symbolic links.
struct GeFileIdentity
{
  uint64 device = 0;
  uint64 inode = 0;

  friend bool operator==(const GeFileIdentity&, const GeFileIdentity&) = default;
};
bool GeGetFileIdentity(const Filename& name, GeFileIdentity* identity);
// True when both names exist and are the same file.
bool GeIsSameFile(const Filename& a, const Filename& b);

// The line end of text files the program writes through this service.
String GeGetLineEnd();
