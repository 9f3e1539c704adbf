// Operating-system files over POSIX descriptors: positioned reads and writes, and saves through a
// temporary file that is renamed over the target when the save succeeds.
#include "system/ge_system_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<uint32> g_temporary_serial{0};

// The folder part of a path ("." when it has none), for the directory sync after a rename.
std::string FolderOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The temporary file lies in the target's folder, so that the final rename stays on one file system
// and is atomic. It is hidden and carries the process id and a serial number; a long name is
// shortened so that the temporary name still fits the file system's limit on one component.
std::string TemporaryNameFor(const std::string& target)
{
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.size() > 160) name.resize(160);
  char tail[48];
  std::snprintf(tail, sizeof tail, ".%ld-%u.hlvsave", long(getpid()),
                unsigned(g_temporary_serial.fetch_add(1)));
  return folder + "." + name + tail;
}

int OpenRetrying(const char* path, int flags, mode_t mode)
{
  int descriptor;
  do {
    descriptor = ::open(path, flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

bool CloseDescriptor(int descriptor)
{
  // Linux releases the descriptor even when close reports EINTR: never retry.
  return ::close(descriptor) == 0 || errno == EINTR;
}

void SyncFolder(const std::string& path)
{
  const int folder = OpenRetrying(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (folder < 0) return;
  ::fsync(folder);
  ::close(folder);
}

} // namespace

bool SystemFile::OpenRead(const char* path)
{
  Discard();
  if (!path || !*path) return false;
  const int descriptor = OpenRetrying(path, O_RDONLY, 0);
  if (descriptor < 0) return false;
  struct stat info;
  if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  mode_ = SYSTEMFILE_READ;
  return true;
}

bool SystemFile::OpenSave(const char* path)
{
  Discard();
  if (!path || !*path) return false;
  std::string target = path;
  mode_t mode = 0666; // narrowed by the umask for a new file
  struct stat info;
  if (::lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
    // Saving through a symbolic link writes the file it points to and keeps the link.
    if (char* resolved = ::realpath(path, nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return false;
  // A file the user may not write stays as it is, although its folder would let a rename replace it.
  if (exists && ::access(target.c_str(), W_OK) != 0) return false;
  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
    temporary = TemporaryNameFor(target);
    descriptor = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (descriptor < 0 && errno != EEXIST) return false;
  }
  if (descriptor < 0) return false;
  // The new file keeps the permissions of the one it replaces.
  if (exists) ::fchmod(descriptor, info.st_mode & 07777);
  descriptor_ = descriptor;
  mode_ = SYSTEMFILE_SAVE;
  target_ = std::move(target);
  temporary_ = std::move(temporary);
  return true;
}

bool SystemFile::OpenAppend(const char* path)
{
  Discard();
  if (!path || !*path) return false;
  const int descriptor = OpenRetrying(path, O_RDWR | O_CREAT, 0666);
  if (descriptor < 0) return false;
  struct stat info;
  if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  mode_ = SYSTEMFILE_APPEND;
  return true;
}

bool SystemFile::SetPermissions(uint32 mode)
{
  return descriptor_ >= 0 && ::fchmod(descriptor_, mode_t(mode & 07777)) == 0;
}

int64 SystemFile::ReadAt(int64 offset, void* buffer, int64 n)
{
  if (descriptor_ < 0 || offset < 0 || n < 0) return -1;
  auto* bytes = static_cast<char*>(buffer);
  int64 done = 0;
  while (done < n) {
    const ssize_t got = ::pread(descriptor_, bytes + done, size_t(n - done), off_t(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool SystemFile::WriteAt(int64 offset, const void* buffer, int64 n)
{
  if (descriptor_ < 0 || mode_ == SYSTEMFILE_READ || offset < 0 || n < 0) return false;
  const auto* bytes = static_cast<const char*>(buffer);
  int64 done = 0;
  while (done < n) {
    const ssize_t put = ::pwrite(descriptor_, bytes + done, size_t(n - done), off_t(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (put == 0) return false;
    done += put;
  }
  return true;
}

int64 SystemFile::Length() const
{
  struct stat info;
  if (descriptor_ < 0 || ::fstat(descriptor_, &info) != 0) return -1;
  return int64(info.st_size);
}

bool SystemFile::Close() { return Finish(true); }

bool SystemFile::CloseWithoutReplacing() { return Finish(false); }

bool GeSystemRenameNoReplace(const char* from, const char* to)
{
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails on an existing name just as well.
  if (::link(from, to) != 0) return false;
  ::unlink(from);
  return true;
}

bool SystemFile::Finish(bool replace)
{
  if (descriptor_ < 0) return true;
  const int descriptor = descriptor_;
  const int32 mode = mode_;
  descriptor_ = -1;
  mode_ = SYSTEMFILE_CLOSED;
  if (mode != SYSTEMFILE_SAVE) return CloseDescriptor(descriptor);

  // The data reaches the disk before the rename, so that a crash leaves either the old file or the
  // whole new one, never an empty file under the old name.
  bool ok = ::fsync(descriptor) == 0;
  ok = CloseDescriptor(descriptor) && ok;
  if (ok)
    ok = replace ? ::rename(temporary_.c_str(), target_.c_str()) == 0
                 : GeSystemRenameNoReplace(temporary_.c_str(), target_.c_str());
  if (ok)
    SyncFolder(target_);
  else
    ::unlink(temporary_.c_str());
  target_.clear();
  temporary_.clear();
  return ok;
}

void SystemFile::Discard()
{
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  if (mode_ == SYSTEMFILE_SAVE) ::unlink(temporary_.c_str());
  descriptor_ = -1;
  mode_ = SYSTEMFILE_CLOSED;
  target_.clear();
  temporary_.clear();
}
