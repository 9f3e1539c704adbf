// BrowseFiles, the iterator over the entries of one folder under every folder scan of the program,
// and FolderVisitSet, which lets a scan of a whole tree visit each folder once.
//
// A listing never delivers ".", ".." or entries that are neither files nor folders (devices, pipes,
// sockets, dangling links); hidden entries are delivered. A folder link, a file whose name has the
// suffix "link" and whose content is the path of another folder, is delivered under its own name as a
// folder whose full path is that folder; a link to anything else is not delivered at all.
#pragma once

#include <set>
#include <utility>

#include "foundation/ge_filename.h"

// Attribute bits of an entry.
enum : uint32
{
  BROWSEFILES_ATTRIBUTE_SYSTEM = 0x4,
  BROWSEFILES_ATTRIBUTE_FOLDER = 0x10,
};

class BrowseFiles
{
public:
  BrowseFiles() = default;
  ~BrowseFiles() { Close(); }
  BrowseFiles(const BrowseFiles&) = delete;
  BrowseFiles& operator=(const BrowseFiles&) = delete;

  // Starts listing folder. On an iterator whose listing is still open it only closes that listing,
  // as scripts expect: the next GetNext then answers false.
  void Init(const Filename& folder, bool sizes);
  // True when a further entry is current; at the end the listing closes and stays closed.
  bool GetNext();

  Filename GetName() const { return Filename::FilenameFromString(entry_name_); }
  Filename GetFullFilename() const { return full_path_; }
  // The low 32 bits of the entry's size when sizes were asked for, else 0.
  uint32 GetSize() const { return sizes_ ? entry_size_ : 0; }
  bool IsDir() const { return (entry_attributes_ & BROWSEFILES_ATTRIBUTE_FOLDER) != 0; }

private:
  void Close();
  bool FetchEntry(); // makes the next acceptable entry current; false at the end

  void* listing_ = nullptr; // the open folder stream
  String entry_name_;
  uint32 entry_size_ = 0;
  uint32 entry_attributes_ = 0;
  bool sizes_ = false;
  Filename folder_;
  Filename full_path_;
};

// The folders a tree scan has entered, by identity on disk, so that links cannot make it loop.
class FolderVisitSet
{
public:
  // True the first time a folder is given; false when it was visited before or does not exist.
  bool Visit(const Filename& folder);

private:
  std::set<std::pair<uint64, uint64>> visited_;
};

// Reads a folder link: true and the folder it names when the file holds the path of an existing
// folder (without '*' or '?').
bool GeReadFolderLink(const Filename& link, Filename* target);
