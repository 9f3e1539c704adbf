// Lock file and socket of the single instance, and the hand-over between two starts.
#include "system/ge_win_single_instance.h"

#include "foundation/ge_debug_sink.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The one byte the server answers after reading a hand-over; the sender succeeds only when exactly
// this byte comes back.
constexpr char kAcknowledge = '1';
// How long the server waits for each further chunk before it takes the text as complete.
constexpr int kReadTimeoutMs = 2000;

bool MakePrivateFolder(const std::string& folder)
{
  // An existing folder is accepted only when GeIsPrivateFolder confirms it, so a folder another
  // user made in its place is refused.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return GeIsPrivateFolder(folder);
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  // The terminating zero needs a byte too, so a path as long as sun_path is refused. With Linux's
  // 108 bytes, 107 characters is the most.
  if (path.size() >= sizeof(address.sun_path)) return false; // refused, never cut
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerIsThisUser(int fd)
{
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  // SO_PEERCRED reports the process at the other end; failing to read it counts as another user.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == getuid();
}

// Waits until fd is readable; false on timeout or error.
bool WaitReadable(int fd, int timeoutMs)
{
  pollfd entry{fd, POLLIN, 0};
  for (;;) {
    // After EINTR the wait starts again with the full timeout.
    const int n = poll(&entry, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

bool WriteAll(int fd, const char* data, size_t size)
{
  while (size > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. Partial sends advance the
    // pointer, and a zero-byte send counts as failure.
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

} // namespace

bool GeIsPrivateFolder(const std::string& folder)
{
  struct stat info
  {};
  if (lstat(folder.c_str(), &info) != 0) return false;
  // lstat does not follow a link, so a link to a folder fails S_ISDIR. Mode 0700 passes; 0750
  // fails the 077 mask.
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

bool GeSingleInstance::DefaultFolder(std::string& folder)
{
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base;
  // The runtime folder is used only when it is absolute and private; otherwise a folder below /tmp
  // named with the uid.
  if (runtime && runtime[0] == '/' && GeIsPrivateFolder(runtime)) {
    base = std::string(runtime) + "/halvane";
  } else {
    base = "/tmp/halvane-" + std::to_string(static_cast<unsigned long>(getuid()));
  }
  if (!MakePrivateFolder(base)) return false;
  folder = base;
  return true;
}

GeSingleInstance::GeSingleInstance(std::string folder) : folder_(std::move(folder)) {}

GeSingleInstance::~GeSingleInstance()
{
  // The server blocks in poll without a timeout; one byte on the wake pipe is what makes Serve
  // return so the join can finish.
  if (server_.joinable()) {
    const char byte = 0;
    if (write(wakeFds_[1], &byte, 1) < 0) GeDebugSink("instance wake failed", __LINE__, __FILE__);
    server_.join();
  }
  for (int fd : wakeFds_)
    if (fd >= 0) close(fd);
  // Only the instance that bound the socket removes its file.
  if (listenFd_ >= 0) {
    close(listenFd_);
    unlink(SocketPath().c_str());
  }
  if (lockFd_ >= 0) close(lockFd_); // releases the lock
}

GeInstanceRole GeSingleInstance::Acquire()
{
  if (!MakePrivateFolder(folder_)) return GE_INSTANCE_ALONE;
  const std::string lockPath = folder_ + "/instance.lock";
  // O_NOFOLLOW refuses a link put in place of the lock file.
  lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lockFd_ < 0) return GE_INSTANCE_ALONE;
  // EWOULDBLOCK means another process holds the lock, giving SECOND; any other failure gives
  // ALONE.
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    close(lockFd_);
    lockFd_ = -1;
    return taken ? GE_INSTANCE_SECOND : GE_INSTANCE_ALONE;
  }
  // The lock is ours, so a socket file left there belongs to a start that ended without cleaning up.
  sockaddr_un address{};
  if (!FillAddress(SocketPath(), address)) return GE_INSTANCE_ALONE;
  // bind fails on an existing path, so the stale file is removed first.
  unlink(SocketPath().c_str());
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return GE_INSTANCE_ALONE;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listenFd_, 8) != 0) {
    close(listenFd_);
    listenFd_ = -1;
    return GE_INSTANCE_ALONE;
  }
  return GE_INSTANCE_FIRST;
}

bool GeSingleInstance::SendHandOver(const std::string& text, int32 timeoutMs)
{
  sockaddr_un address{};
  if (!FillAddress(SocketPath(), address)) return false;
  if (text.size() > static_cast<size_t>(GE_HANDOVER_LIMIT)) return false;
  // The deadline limits only the connection attempts. Once connected, the wait for the answer has
  // its own timeoutMs, so a send can take about twice as long.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
      bool done = PeerIsThisUser(fd) && WriteAll(fd, text.data(), text.size()) &&
                  shutdown(fd, SHUT_WR) == 0 && WaitReadable(fd, timeoutMs);
      char answer = 0;
      done = done && recv(fd, &answer, 1, 0) == 1 && answer == kAcknowledge;
      close(fd);
      return done;
    }
    close(fd);
    // Attempts repeat every 50 ms, so the default 5000 ms gives about 100 tries.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(50 * 1000);
  }
}

bool GeSingleInstance::StartServing(std::function<void(std::string)> receiver)
{
  // Serving starts only after Acquire returned FIRST, and only once.
  if (listenFd_ < 0 || server_.joinable()) return false;
  if (pipe2(wakeFds_, O_CLOEXEC) != 0) return false;
  receiver_ = std::move(receiver);
  // The thread uses this object; the destructor wakes and joins it before closing the descriptors.
  server_ = std::thread([this] { Serve(); });
  return true;
}

void GeSingleInstance::Serve()
{
  for (;;) {
    pollfd entries[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    const int n = poll(entries, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    // A wake byte or a poll failure ends the thread, even when a connection is waiting too.
    if (n < 0 || (entries[1].revents & POLLIN)) return;
    if (!(entries[0].revents & POLLIN)) continue;
    const int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Connections are served one at a time on this thread, so a slow sender delays the next.
    ServeOne(connection);
    close(connection);
  }
}

void GeSingleInstance::ServeOne(int connection)
{
  if (!PeerIsThisUser(connection)) {
    GeDebugSink("hand-over from another user refused", __LINE__, __FILE__);
    return;
  }
  std::string text;
  char buffer[4096];
  // Reads to the end of the sender's text; what lies beyond the limit is read and dropped, so that a
  // sender never blocks on a full socket.
  while (WaitReadable(connection, kReadTimeoutMs)) {
    const ssize_t n = recv(connection, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // The text never passes the limit, so room is never negative. A 20000-byte text keeps its
    // first 16384 bytes, and the rest is read with room 0.
    const size_t room = static_cast<size_t>(GE_HANDOVER_LIMIT) - text.size();
    text.append(buffer, std::min(room, static_cast<size_t>(n)));
  }
  // The text ends at its first zero byte.
  if (text.find('\0') != std::string::npos) text.resize(text.find('\0'));
  // The answer goes out before the receiver runs, so the sender never waits for the receiver's
  // work.
  WriteAll(connection, &kAcknowledge, 1);
  if (receiver_) receiver_(std::move(text));
}
