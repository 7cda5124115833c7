// One thread serves every connection from one poll loop: a frame must arrive whole within a
// time limit, each request is answered at once and posted to the window, so no sender and
// no handler holds the listener, and a stop ends it at once.
#include "platform/win/winsocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
constexpr std::int64_t kFrameTimeoutMs = 2000;  // for a whole frame, however it trickles in
std::atomic<std::int64_t> frameTimeoutMs{kFrameTimeoutMs};
constexpr std::int64_t kReplyTimeoutMs = 5000;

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

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads exactly size bytes before deadlineMs (NowMs time); false on end, error or timeout.
bool ReadAll(int fd, void* buffer, std::size_t size, std::int64_t deadlineMs) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    const std::int64_t left = deadlineMs - NowMs();
    if (left <= 0) return false;
    pollfd entry{fd, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = recv(fd, bytes + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool SendAll(int fd, const void* data, std::size_t size) {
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

// False when the sender has gone (or its socket cannot take the 9 bytes at once).
bool Reply(int fd, unsigned char status, std::int64_t result) {
  char reply[kReplySize];
  reply[0] = static_cast<char>(status);
  std::memcpy(reply + 1, &result, sizeof result);
  return send(fd, reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT) ==
         static_cast<ssize_t>(sizeof reply);
}

}  // namespace

std::string MessageSocketFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::string(runtime) + "/brevix";
  return ResolvePath(ProgramFolder() + "run");
}

std::string MessageSocketPath() { return MessageSocketFolder() + "/brevix.sock"; }

bool PeerIsSameUser(const ucred& peer) { return peer.uid == geteuid(); }

void SetFrameTimeoutForTests(std::int64_t ms) { frameTimeoutMs = ms > 0 ? ms : kFrameTimeoutMs; }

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

// One connection being read: the frame so far and when its time is up.
struct MessageListener::Client {
  int fd = -1;
  bool sameUser = false;
  std::size_t got = 0;
  char frame[kRequestSize];
  std::int64_t deadlineMs = 0;
};

DWORD MessageListener::Serve() {
  std::vector<Client> clients;
  std::vector<pollfd> entries;
  for (;;) {
    // While every slot is taken, further connections wait in the listen queue.
    const short accepting = clients.size() < kMaxClients ? POLLIN : 0;
    entries.assign({{listenFd_, accepting, 0}, {wakeFd_, POLLIN, 0}});
    std::int64_t next = -1;
    for (const Client& c : clients) {
      entries.push_back({c.fd, POLLIN, 0});
      if (next < 0 || c.deadlineMs < next) next = c.deadlineMs;
    }
    const int timeout = next < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, next - NowMs()));
    const int ready = poll(entries.data(), entries.size(), timeout);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (entries[1].revents & POLLIN)) break;
    const std::int64_t now = NowMs();
    for (std::size_t i = 0; i < clients.size(); ++i) {
      const bool readable = ready > 0 && entries[i + 2].revents != 0;
      if ((readable && ServeClient(clients[i])) || (!readable && now < clients[i].deadlineMs))
        continue;
      close(clients[i].fd);
      clients[i].fd = -1;
    }
    std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
    if (ready > 0 && (entries[0].revents & POLLIN)) Accept(clients);
  }
  for (const Client& c : clients) close(c.fd);
  return 0;
}

void MessageListener::Accept(std::vector<Client>& clients) {
  const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  Client client;
  client.fd = fd;
  ucred peer{};
  client.sameUser = ReadPeer(fd, peer) && PeerIsSameUser(peer);
  client.deadlineMs = NowMs() + frameTimeoutMs.load();
  clients.push_back(client);
}

// Reads what the client has sent; false when the connection is to be closed.
bool MessageListener::ServeClient(Client& c) {
  const ssize_t n = recv(c.fd, c.frame + c.got, kRequestSize - c.got, 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (n <= 0) return false;
  c.got += static_cast<std::size_t>(n);
  if (c.got < kRequestSize) return true;
  c.got = 0;
  c.deadlineMs = NowMs() + frameTimeoutMs.load();
  // The frame is read first, so the refusal reaches the sender instead of a reset.
  if (!c.sameUser) {
    Reply(c.fd, kRequestRefused, 0);
    return false;
  }
  std::uint32_t msg;
  std::int64_t wParam, lParam;
  std::memcpy(&msg, c.frame, 4);
  std::memcpy(&wParam, c.frame + 4, 8);
  std::memcpy(&lParam, c.frame + 12, 8);
  if (std::find(allowed_.begin(), allowed_.end(), msg) == allowed_.end())
    return Reply(c.fd, kRequestRefused, 0);
  // A sender that has gone by now is dropped. The window gets the request in its queue and
  // the sender its answer at once: the handling (a whole marking run) holds no connection.
  pollfd peer{c.fd, 0, 0};
  if (poll(&peer, 1, 0) > 0 && (peer.revents & (POLLHUP | POLLERR))) return false;
  PostMessage(window_, msg, static_cast<WPARAM>(wParam), lParam);
  return Reply(c.fd, kRequestDone, 0);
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
  // The listener answers as soon as it has the frame.
  const bool answered = SendAll(fd, request, sizeof request) &&
                        ReadAll(fd, reply, sizeof reply, NowMs() + kReplyTimeoutMs);
  close(fd);
  if (!answered) return fail("the connection broke");
  if (reply[0] != static_cast<char>(kRequestDone)) return fail("the request was refused");
  std::int64_t value;
  std::memcpy(&value, reply + 1, sizeof value);
  if (result) *result = static_cast<LRESULT>(value);
  return true;
}

}  // namespace win
