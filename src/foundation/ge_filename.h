// Filename: the name of a file, a path held as a String, or, in memory mode, a block of memory that a
// BaseFile reads from or writes into under the same interface.
//
// Paths use '/' as the separator. A '\' in text given to a Filename (a path read from a file written
// on another platform, or typed by a caller) is taken as a separator too and stored as '/'. Names are
// compared without case, as the program always has; whether two paths name one file is the file
// system's answer (GeIsSameFile), not a comparison of names.
#pragma once

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

enum : int32
{
  FILENAME_DISK = 0,
  FILENAME_MEMORY_READ = 1,
  FILENAME_MEMORY_WRITE = 2,
};

// Receives what a BaseFile writes to memory. The caller that set the buffer owns the data afterwards
// and releases it with Free.
struct MemoryFileBuffer
{
  void* data = nullptr;
  int32 size = 0;

  void Free();
};

class Filename
{
public:
  Filename() = default;
  // The same as FilenameFromString.
  explicit Filename(const String& path) { SetString(path); }
  explicit Filename(const char* path) { SetString(String::FromUtf8(path)); }

  // The text as a path: '\' becomes '/', one trailing separator is dropped (the root "/" stays), then
  // trailing blanks are cut. The memory fields are cleared.
  static Filename FilenameFromString(const String& path);
  // FilenameFromString of the text after its last separator (the whole text when it has none).
  static Filename FilenameFromLastPart(const String& path);
  // As FilenameFromString, but the memory fields stay.
  void SetString(const String& path);
  void CopyTo(Filename* destination) const { *destination = *this; }

  const String& GetFullString() const { return path_; }
  bool Content() const { return path_.Content(); }
  // The part after the last separator, or the whole path.
  String GetLastString() const;
  // The part before the last separator; empty when there is none; the root for "/name".
  Filename GetDirectory() const;

  // The path joined with the last component of name (trailing blanks cut); for an empty path, the
  // last component of name alone.
  static Filename Add(const Filename& path, const Filename& name);
  friend Filename operator+(const Filename& path, const Filename& name) { return Add(path, name); }
  // Appends the text's last component (trailing blanks cut); an empty path becomes that component
  // with its blanks.
  void AppendString(const String& text);
  // Replaces the last component with the last component of name.
  void SetLastString(const Filename& name);
  // The directory becomes the given one, the last component stays.
  void SetDirectory(const String& directory);

  // A suffix starts at the last '.' when that dot lies within the last five characters and no
  // separator follows it: a suffix has at most four characters.
  void DelSuffix();
  void SetSuffix(const String& suffix);
  bool CheckSuffix(const String& suffix) const;

  // The paths compared without case; the memory fields do not count.
  bool IsEQ(const Filename& other) const;
  bool IsNE(const Filename& other) const { return !IsEQ(other); }

  // Memory mode 1: a BaseFile opened for reading reads these size bytes. The size must be the real
  // one: a negative size (an unknown one) or missing data for a positive size is refused, the answer
  // is false and the name then opens nowhere.
  bool SetMemoryRead(const void* data, int32 size);
  // Memory mode 2: a BaseFile opened for writing fills the buffer.
  void SetMemoryWrite(MemoryFileBuffer* buffer);
  // Back to a disk name; the path stays.
  void ClearMemory();

  int32 GetMemoryMode() const { return memory_mode_; }
  int32 GetMemorySize() const { return memory_size_; }
  const void* GetMemoryData() const { return memory_mode_ == FILENAME_MEMORY_READ ? memory_ : nullptr; }
  MemoryFileBuffer* GetMemoryBuffer() const
  {
    return memory_mode_ == FILENAME_MEMORY_WRITE ? static_cast<MemoryFileBuffer*>(memory_) : nullptr;
  }
  // False for a memory-read name whose size was refused.
  bool IsMemoryValid() const { return memory_mode_ != FILENAME_MEMORY_READ || memory_size_ >= 0; }

private:
  String path_;
  int32 memory_mode_ = FILENAME_DISK;
  int32 memory_size_ = 0;
  void* memory_ = nullptr;
};

// Searches the folder tree depth first, in the order the listings give, for a file whose name equals
// name without case; the result receives its full path. Folder links and symbolic links to folders
// are followed, each folder visited once, so a link to an ancestor cannot make the search loop.
bool GeFindFileInTree(const Filename& folder, const String& name, Filename* result);

// Renames a file or folder. Fails when to already exists: a rename never replaces a file.
// (Defined by the system layer.)
bool GeFileRename(const Filename& from, const Filename& to);
