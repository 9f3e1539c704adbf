// Desktop entry and MIME type of the scene files.
#include "system/ge_win_desktop_association.h"

#include "system/ge_win_shell.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kMimeType = "application/x-halvane-document";

// Each prefix ending before a '/' is made, and then the whole path; starting at 1 skips the root
// of an absolute path. EEXIST is accepted at every level, so the final stat decides: a plain file
// where the last folder should be makes the answer false.
bool MakeFolders(const std::string& path)
{
  // Each level is made when missing; an existing level must be a folder.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string level = path.substr(0, at);
    if (mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat info
  {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReadWhole(const std::string& path, std::string& text)
{
  // O_NOFOLLOW makes a symbolic link fail to open, so a link counts as unreadable and is replaced
  // by the rename instead of being read.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  text.clear();
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return n == 0;
    }
    text.append(buffer, static_cast<size_t>(n));
    // Past 64 KiB the read stops and answers true with partial text, which cannot equal the short
    // entry, so the file gets rewritten.
    if (text.size() > 65536) break; // not ours: it will be replaced
  }
  close(fd);
  return true;
}

// Writes text to path when it holds something else; changed tells whether it did.
bool WriteIfDifferent(const std::string& folder, const std::string& name, const std::string& text,
                      bool& changed)
{
  const std::string path = folder + "/" + name;
  std::string existing;
  // A file that is unreadable or different falls through to a rewrite; an identical one returns at
  // once and leaves changed untouched.
  if (ReadWhole(path, existing) && existing == text) return true;
  // The process id keeps two runs from sharing a temporary name; a stale one left by an earlier
  // process with the same id is removed first, and O_EXCL then refuses anything created in
  // between.
  const std::string temporary = path + ".tmp-" + std::to_string(getpid());
  unlink(temporary.c_str());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A write interrupted by a signal is retried; zero or any other error ends the loop as a
    // failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ok = close(fd) == 0 && ok;
  // rename replaces the target in one step, so a reader sees either the old file or the new one;
  // on any failure the temporary is removed and the old file stays.
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  changed = true;
  return true;
}

std::string MimeText()
{
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                     "  <mime-type type=\"") +
         kMimeType +
         "\">\n"
         "    <comment>Halvane Document</comment>\n"
         "    <glob pattern=\"*.hlv\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string ThisProgram()
{
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // readlink adds no terminator and gives no sign of truncation, so a result that fills the buffer
  // is refused rather than trusted.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size() - 1) return {};
  return std::string(buffer.data(), static_cast<size_t>(n));
}

} // namespace

bool GeUserDataFolder(std::string& folder)
{
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME counts; a relative or empty one falls back to HOME.
  if (data && data[0] == '/') {
    folder = data;
    return true;
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return false;
  folder = std::string(home) + "/.local/share";
  return true;
}

bool GeDesktopExecValue(const std::string& program, std::string& value)
{
  // Inside the quotes '"', '`', '$' and '\' are escaped; the value as a whole then escapes '\' again.
  std::string quoted = "\"";
  for (char c : program) {
    // Characters below 32 and 127 cannot be written into the entry, so such a path is refused and
    // value is left unchanged.
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += "\" %f";
  value.clear();
  // Second pass, example: the path /a$b becomes "/a\$b" %f after the first loop and "/a\\$b" %f
  // here.
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return true;
}

bool GeWriteFileAssociation(const std::string& dataFolder, const std::string& program, bool* changed)
{
  if (changed) *changed = false;
  std::string exec;
  if (dataFolder.empty() || program.empty() || !GeDesktopExecValue(program, exec)) return false;
  const std::string entry = std::string("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Halvane\n"
                                        "Comment=3D modelling, animation and rendering\n"
                                        "Exec=") +
                            exec +
                            "\n"
                            "MimeType=" +
                            kMimeType +
                            ";\n"
                            "Terminal=false\n"
                            "Categories=Graphics;3DGraphics;\n";
  const std::string applications = dataFolder + "/applications";
  const std::string packages = dataFolder + "/mime/packages";
  bool entryChanged = false, mimeChanged = false;
  // The folders come first; the entry is then written before the MIME file, so if the second write
  // fails, a newly written entry stays in place.
  if (!MakeFolders(applications) || !MakeFolders(packages)) return false;
  if (!WriteIfDifferent(applications, "halvane.desktop", entry, entryChanged)) return false;
  if (!WriteIfDifferent(packages, "halvane.xml", MimeText(), mimeChanged)) return false;
  // changed reports a write of either file; every earlier return leaves it false, as it was set at
  // the start.
  if (changed) *changed = entryChanged || mimeChanged;
  return true;
}

bool GeRegisterFileAssociation()
{
  std::string folder;
  const std::string program = ThisProgram();
  if (!GeUserDataFolder(folder) || program.empty()) return false;
  bool changed = false;
  if (!GeWriteFileAssociation(folder, program, &changed)) return false;
  // The desktop reads MIME types from its compiled database; it is brought up to date only when the
  // type was (re)written, and a system without the tool keeps the source file for later.
  if (changed) GeSpawnProgram({"update-mime-database", folder + "/mime"}, true);
  return true;
}
