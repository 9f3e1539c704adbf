// File and folder services over POSIX.
#include "system/ge_file_services.h"

#include <sys/stat.h>
#include <unistd.h>

#include "system/ge_system_file.h"

bool GeGetSystemPath(const Filename& name, std::string* out)
{
  out->clear();
  const String& path = name.GetFullString();
  if (!path.Content()) return false;
  for (int32 i = 0; i < path.GetLength(); ++i)
    if (path.GetChar(i) == 0) return false;
  std::string text = path.GetUtf8();
  if (text.size() > size_t(GE_MAX_PATH_BYTES)) return false;
  // Names given by hand may still carry the other platform's separator.
  for (char& c : text)
    if (c == '\\') c = '/';
  *out = std::move(text);
  return true;
}

namespace {

bool IsPattern(const String& path)
{
  int32 position;
  return path.FindFirstChar('*', &position) || path.FindFirstChar('?', &position);
}

bool StatPath(const Filename& name, struct stat* info)
{
  std::string path;
  return GeGetSystemPath(name, &path) && ::stat(path.c_str(), info) == 0;
}

} // namespace

bool GeFileExist(const Filename& name, bool folder)
{
  if (IsPattern(name.GetFullString())) return false;
  struct stat info;
  if (!StatPath(name, &info)) return false;
  return bool(S_ISDIR(info.st_mode)) == folder;
}

bool GeFileKill(const Filename& name, bool folder)
{
  std::string path;
  if (!GeGetSystemPath(name, &path)) return false;
  return (folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) == 0;
}

bool GeFileCreateDir(const Filename& name)
{
  std::string path;
  return GeGetSystemPath(name, &path) && ::mkdir(path.c_str(), 0777) == 0;
}

bool GeGetFileIdentity(const Filename& name, GeFileIdentity* identity)
{
  struct stat info;
  if (!StatPath(name, &info)) return false;
  identity->device = uint64(info.st_dev);
  identity->inode = uint64(info.st_ino);
  return true;
}

bool GeIsSameFile(const Filename& a, const Filename& b)
{
  GeFileIdentity first, second;
  return GeGetFileIdentity(a, &first) && GeGetFileIdentity(b, &second) && first == second;
}

bool GeFileRename(const Filename& from, const Filename& to)
{
  std::string source, destination;
  if (!GeGetSystemPath(from, &source) || !GeGetSystemPath(to, &destination)) return false;
  return GeSystemRenameNoReplace(source.c_str(), destination.c_str());
}

bool GeFileCopy(const Filename& source, const Filename& destination, bool overwrite)
{
  std::string from, to;
  if (!GeGetSystemPath(source, &from) || !GeGetSystemPath(destination, &to)) return false;
  struct stat info;
  if (::stat(from.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  // Copying a file onto itself would empty it: the file system decides whether it is the same one.
  if (GeIsSameFile(source, destination)) return true;
  if (!overwrite && ::access(to.c_str(), F_OK) == 0) return false;

  SystemFile input, output;
  if (!input.OpenRead(from.c_str()) || !output.OpenSave(to.c_str())) return false;
  // The copy has the permissions of its source, as a copy of a program stays a program.
  output.SetPermissions(uint32(info.st_mode));
  constexpr int64 CHUNK = 1 << 20;
  std::string buffer(size_t(CHUNK), '\0');
  for (int64 offset = 0;;) {
    const int64 got = input.ReadAt(offset, buffer.data(), CHUNK);
    if (got < 0) return false; // the destructor removes the temporary copy
    if (got == 0) break;
    if (!output.WriteAt(offset, buffer.data(), got)) return false;
    offset += got;
  }
  input.Close();
  // Without overwrite the copy must not replace a destination that appeared meanwhile either.
  return overwrite ? output.Close() : output.CloseWithoutReplacing();
}

String GeGetLineEnd() { return String("\r\n"); }
