// Folder listings over POSIX directory streams, with folder links resolved.
#include "system/ge_browse_files.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "foundation/ge_base_file.h"
#include "system/ge_file_services.h"

namespace {

// A folder link holds one path; more than this is not a path.
constexpr int32 FOLDER_LINK_MAX_BYTES = 1024;

} // namespace

bool GeReadFolderLink(const Filename& link, Filename* target)
{
  char text[FOLDER_LINK_MAX_BYTES + 1];
  BaseFile file;
  if (!file.Open(link, GE_READ, FILE_IGNOREOPEN, GE_MOTOROLA, GeFourCC("RIRO"), GeFourCC("HLV1")))
    return false;
  const int32 got = file.TryReadBytes(text, FOLDER_LINK_MAX_BYTES);
  const bool read = file.GetError() == FILEERROR_NONE;
  file.Close();
  if (!read || got <= 0) return false;
  // The path ends at the first control character: an editor's line end is not part of it.
  int32 length = 0;
  while (length < got && uchar(text[length]) >= 32) ++length;
  Filename path = Filename::FilenameFromString(String::FromUtf8(text, length));
  if (!path.Content()) return false;
  int32 position;
  const String& full = path.GetFullString();
  if (full.FindFirstChar('*', &position) || full.FindFirstChar('?', &position)) return false;
  // A relative target is taken from the folder that holds the link, not from the working folder.
  if (full.GetChar(0) != '/')
    path = Filename::FilenameFromString(link.GetDirectory().GetFullString() + String("/") + full);
  if (!GeFileExist(path, true)) return false;
  *target = path;
  return true;
}

void BrowseFiles::Init(const Filename& folder, bool sizes)
{
  if (listing_) {
    Close();
    return;
  }
  folder_ = folder;
  sizes_ = sizes;
  entry_name_ = String();
  full_path_ = Filename();
  entry_size_ = 0;
  entry_attributes_ = 0;
  std::string path;
  if (!GeGetSystemPath(folder, &path)) return;
  listing_ = ::opendir(path.c_str());
}

void BrowseFiles::Close()
{
  if (listing_) ::closedir(static_cast<DIR*>(listing_));
  listing_ = nullptr;
}

bool BrowseFiles::GetNext()
{
  if (!listing_) return false;
  if (FetchEntry()) return true;
  Close();
  return false;
}

bool BrowseFiles::FetchEntry()
{
  DIR* listing = static_cast<DIR*>(listing_);
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const String name = String::FromUtf8(entry->d_name);
    const Filename full = Filename::Add(folder_, Filename::FilenameFromString(name));
    std::string path;
    struct stat info;
    // Entries that are neither files nor folders, dangling links among them, are the system's own.
    if (!GeGetSystemPath(full, &path) || ::stat(path.c_str(), &info) != 0) continue;
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) continue;
    entry_name_ = name;
    entry_size_ = uint32(uint64(info.st_size));
    entry_attributes_ = S_ISDIR(info.st_mode) ? uint32(BROWSEFILES_ATTRIBUTE_FOLDER) : 0u;
    full_path_ = full;
    if (S_ISREG(info.st_mode) && full.CheckSuffix(String("link"))) {
      Filename target;
      if (!GeReadFolderLink(full, &target)) continue;
      full_path_ = target;
      entry_attributes_ |= BROWSEFILES_ATTRIBUTE_FOLDER;
    }
    return true;
  }
  return false;
}

bool FolderVisitSet::Visit(const Filename& folder)
{
  GeFileIdentity identity;
  if (!GeGetFileIdentity(folder, &identity)) return false;
  return visited_.insert({identity.device, identity.inode}).second;
}
