// One thread serves the connections one after the other, so a flood of requests waits in
// the listen queue; a connection that stalls is dropped after a short read timeout.
#include "platform/win/winsocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/win/winmessage.h"
#include "platform/win/winpath.h"
#include "platform/win/winthread.h"

namespace win {
namespace {

constexpr std::size_t kRequestSize = 20;
constexpr std::size_t kReplySize = 9;
constexpr int kReadTimeoutMs = 2000;

std::mutex readerMutex;
std::function<bool(int, ucred&)>& Reader() {
  static auto* reader = new std::function<bool(int, ucred&)>();
  return *reader;
}

bool ReadPeer(int fd, ucred& peer) {
  {
    std::lock_guard lock(readerMutex);
    if (Reader()) return Reader()(fd, peer);
  }
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// Makes the folder with mode 0700, or accepts an existing one only when it is a real
// folder of this user that nobody else may enter.
bool PrivateFolder(const std::string& folder, std::string& error) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0) {
    error = folder + ": not a private folder of this user";
    return false;
  }
  return true;
}

// Reads exactly size bytes; false on end, error or timeout.
bool ReadAll(int fd, void* buffer, std::size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    pollfd entry{fd, POLLIN, 0};
    const int ready = poll(&entry, 1, kReadTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = recv(fd, bytes + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t put = 0;
  while (put < size) {
    const ssize_t n = send(fd, bytes + put, size - put, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    put += static_cast<std::size_t>(n);
  }
  return true;
}

void Reply(int fd, unsigned char status, std::int64_t result) {
  char reply[kReplySize];
  reply[0] = static_cast<char>(status);
  std::memcpy(reply + 1, &result, sizeof result);
  WriteAll(fd, reply, sizeof reply);
}

}  // namespace

std::string MessageSocketFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::string(runtime) + "/brevix";
  return ResolvePath(ProgramFolder() + "run");
}

std::string MessageSocketPath() { return MessageSocketFolder() + "/brevix.sock"; }

bool PeerIsSameUser(const ucred& peer) { return peer.uid == geteuid(); }

void SetPeerCredentialReader(std::function<bool(int fd, ucred& peer)> reader) {
  std::lock_guard lock(readerMutex);
  Reader() = std::move(reader);
}

MessageListener::~MessageListener() { Stop(); }

bool MessageListener::Start(HWND window, std::vector<UINT> allowed, const std::string& path) {
  Stop();
  error_.clear();
  sockaddr_un address;
  if (!FillAddress(path, address)) {
    error_ = path + ": unusable socket path";
    return false;
  }
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !PrivateFolder(path.substr(0, slash), error_))
    return false;
  // A listener that answers owns the name; only a stale socket file is replaced.
  std::string ignored;
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    close(probe);
    error_ = path + ": another program listens there";
    return false;
  }
  if (probe >= 0) close(probe);
  unlink(path.c_str());
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  if (listenFd_ < 0 || wakeFd_ < 0 ||
      bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      chmod(path.c_str(), 0600) != 0 || listen(listenFd_, 16) != 0) {
    error_ = path + ": " + std::strerror(errno);
    Stop();
    return false;
  }
  window_ = window;
  allowed_ = std::move(allowed);
  path_ = path;
  thread_ = CreateThread([this] { return Serve(); });
  if (!thread_) {
    Stop();
    return false;
  }
  return true;
}

void MessageListener::Stop() {
  if (thread_) {
    const std::uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {}
    // The thread may be delivering a request to this thread's window.
    WaitForThreadDispatching(thread_);
    thread_ = nullptr;
  }
  if (listenFd_ >= 0) {
    close(listenFd_);
    unlink(path_.c_str());
  }
  if (wakeFd_ >= 0) close(wakeFd_);
  listenFd_ = wakeFd_ = -1;
}

DWORD MessageListener::Serve() {
  for (;;) {
    pollfd entries[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = poll(entries, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (entries[1].revents & POLLIN)) return 0;
    if (!(entries[0].revents & POLLIN)) continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ServeConnection(fd);
    close(fd);
  }
}

void MessageListener::ServeConnection(int fd) {
  ucred peer{};
  const bool sameUser = ReadPeer(fd, peer) && PeerIsSameUser(peer);
  char request[kRequestSize];
  while (ReadAll(fd, request, sizeof request)) {
    // The frame is read first, so the refusal reaches the sender instead of a reset.
    if (!sameUser) {
      Reply(fd, kRequestRefused, 0);
      return;
    }
    std::uint32_t msg;
    std::int64_t wParam, lParam;
    std::memcpy(&msg, request, 4);
    std::memcpy(&wParam, request + 4, 8);
    std::memcpy(&lParam, request + 12, 8);
    if (std::find(allowed_.begin(), allowed_.end(), msg) == allowed_.end()) {
      Reply(fd, kRequestRefused, 0);
      continue;
    }
    const LRESULT result = SendMessage(window_, msg, static_cast<WPARAM>(wParam), lParam);
    Reply(fd, kRequestDone, result);
    // A stop while the request was handled ends the connection too.
    pollfd wake{wakeFd_, POLLIN, 0};
    if (poll(&wake, 1, 0) > 0) return;
  }
}

bool SendRequest(const std::string& path, UINT msg, WPARAM wParam, LPARAM lParam,
                 LRESULT* result, std::string* error) {
  const auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  sockaddr_un address;
  if (!FillAddress(path, address)) return fail(path + ": unusable socket path");
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::strerror(errno));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const std::string why = path + ": " + std::strerror(errno);
    close(fd);
    return fail(why);
  }
  char request[kRequestSize];
  const std::uint32_t m = msg;
  const std::int64_t w = static_cast<std::int64_t>(wParam), l = lParam;
  std::memcpy(request, &m, 4);
  std::memcpy(request + 4, &w, 8);
  std::memcpy(request + 12, &l, 8);
  char reply[kReplySize];
  const bool sent = WriteAll(fd, request, sizeof request);
  // The handler may run for a whole marking run: wait for the reply without a limit.
  std::size_t got = 0;
  while (sent && got < sizeof reply) {
    const ssize_t n = recv(fd, reply + got, sizeof reply - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (got < sizeof reply) return fail("the connection broke");
  if (reply[0] != static_cast<char>(kRequestDone)) return fail("the request was refused");
  std::int64_t value;
  std::memcpy(&value, reply + 1, sizeof value);
  if (result) *result = static_cast<LRESULT>(value);
  return true;
}

}  // namespace win
