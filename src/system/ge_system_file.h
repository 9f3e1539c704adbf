// An open operating-system file with the three ways the program opens files: reading, saving and
// appending. Saving never touches the file that is already there: the bytes go into a temporary file in
// the same folder, which replaces the old file only when the save is committed; a save that is given up
// removes the temporary file and leaves the old one as it was. Reads and writes are positioned: the
// caller keeps the file position, so no call moves a shared offset behind its back.
#pragma once

#include <string>

#include "foundation/ge_types.h"

enum : int32
{
  SYSTEMFILE_CLOSED = 0,
  SYSTEMFILE_READ = 1,
  SYSTEMFILE_SAVE = 2,
  SYSTEMFILE_APPEND = 3,
};

class SystemFile
{
public:
  SystemFile() = default;
  ~SystemFile() { Discard(); }
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  // Paths are UTF-8 text as the file system takes it. Each Open first discards what was open.
  bool OpenRead(const char* path);
  // Creates the temporary file beside path (which need not exist yet); path itself is not touched.
  bool OpenSave(const char* path);
  // Opens an existing file for reading and writing, or creates it; nothing already in it is lost.
  bool OpenAppend(const char* path);

  bool IsOpen() const { return descriptor_ >= 0; }
  int32 Mode() const { return mode_; }

  // Sets the permission bits the file will have (a save keeps those of the file it replaces).
  bool SetPermissions(uint32 mode);

  // Reads up to n bytes at offset; answers the bytes read (fewer at the end of the file), -1 on error.
  int64 ReadAt(int64 offset, void* buffer, int64 n);
  // Writes all n bytes at offset, or answers false.
  bool WriteAt(int64 offset, const void* buffer, int64 n);
  // The file's current length in bytes, -1 on error.
  int64 Length() const;

  // Ends the file. A save is made durable and then put in place of the target in one step; when any
  // of that fails the temporary file is removed and the target keeps its old content. True on success.
  bool Close();
  // As Close, but a save fails when its target exists by then: it never replaces a file.
  bool CloseWithoutReplacing();
  // Ends the file without committing: a save's temporary file is removed. Safe to call when closed.
  void Discard();

private:
  bool Finish(bool replace);

  int descriptor_ = -1;
  int32 mode_ = SYSTEMFILE_CLOSED;
  std::string target_;    // the file a save replaces
  std::string temporary_; // the file a save writes into
};

// Renames from to to, failing when to exists: never replaces a file.
bool GeSystemRenameNoReplace(const char* from, const char* to);
