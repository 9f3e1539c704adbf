// The single instance of the program. The first start holds an exclusive lock on a file in a private
// folder of the user (0700, below $XDG_RUNTIME_DIR, else below /tmp named per uid) and listens on a
// Unix-domain socket beside it; a later start finds the lock taken, sends its command line (its file
// arguments made absolute, joined by GeJoinCommandLine) over the socket and exits. Both sides check
// that the peer runs under the same user.
#pragma once

#include "foundation/ge_types.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

enum GeInstanceRole : int32
{
  GE_INSTANCE_FIRST = 0,  // this process holds the lock and listens
  GE_INSTANCE_SECOND = 1, // another process holds the lock: hand over and exit
  GE_INSTANCE_ALONE = 2,  // no private folder, lock or socket could be had: run without hand-over
};

// The largest hand-over text read; ten quoted arguments of the longest length fit well within it.
constexpr int32 GE_HANDOVER_LIMIT = 16384;

class GeSingleInstance
{
public:
  // The default private folder; false when none can be made safely.
  static bool DefaultFolder(std::string& folder);

  explicit GeSingleInstance(std::string folder);
  ~GeSingleInstance();
  GeSingleInstance(const GeSingleInstance&) = delete;
  GeSingleInstance& operator=(const GeSingleInstance&) = delete;

  // Makes (or checks) the private folder and takes the lock; the first instance also starts to listen.
  GeInstanceRole Acquire();

  // Second instance: sends text to the first and waits for its acknowledgement. Connection attempts
  // are repeated for a while, since the first instance may hold the lock before it listens.
  bool SendHandOver(const std::string& text, int32 timeoutMs = 5000);

  // First instance: serves hand-overs on a thread of its own until destruction; receiver is called on
  // that thread with each text, which is at most GE_HANDOVER_LIMIT bytes.
  bool StartServing(std::function<void(std::string)> receiver);

  const std::string& Folder() const { return folder_; }
  std::string SocketPath() const { return folder_ + "/instance.sock"; }

private:
  void Serve();
  void ServeOne(int connection);

  std::string folder_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::thread server_;
  std::function<void(std::string)> receiver_;
};

// True when folder is a real folder (not a link) owned by this user and closed to everyone else.
bool GeIsPrivateFolder(const std::string& folder);
