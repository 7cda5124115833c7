// The pipe's write end is a plain int the handler reads: writing to a pipe is one of the few
// things a signal handler may do.
#include "platform/win/winsignal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/win/winmessage.h"
#include "platform/win/winthread.h"

namespace win {
namespace {

constexpr UINT kSignalMessage = 0x0400 + 0x7A00;  // private to the route's own window

// The write end is atomic because the handler may read it on any thread. A value of -1 means no
// route, and Start refuses while it is set.
std::atomic<int> signalWriteFd{-1};
int signalReadFd = -1;

// errno is saved and restored because write may change it under the interrupted code. The number
// is sent as one byte, and the non-blocking pipe keeps the handler from ever blocking.
void Handler(int number) {
  const int saved = errno;
  const int fd = signalWriteFd.load(std::memory_order_relaxed);
  const auto byte = static_cast<unsigned char>(number);
  if (fd >= 0 && write(fd, &byte, 1) < 0) {}  // a full pipe has that signal waiting already
  errno = saved;
}

// The exchange takes the descriptor from the handler before it is closed.
void ClosePipe() {
  const int fd = signalWriteFd.exchange(-1);
  if (fd >= 0) close(fd);
  if (signalReadFd >= 0) close(signalReadFd);
  signalReadFd = -1;
}

}  // namespace

SignalRoute::~SignalRoute() { Stop(); }

// Handlers are installed last, so no byte is written before the watcher thread exists, and a
// failure earlier is undone by Stop. A signal whose sigaction fails is skipped and not remembered.
bool SignalRoute::Start(const std::vector<int>& numbers, std::function<void(int)> onSignal) {
  if (thread_ || signalWriteFd.load() >= 0) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  signalReadFd = fds[0];
  signalWriteFd = fds[1];
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  onSignal_ = std::move(onSignal);
  window_ = CreateMessageWindow([this](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
    if (msg == kSignalMessage && onSignal_) onSignal_(static_cast<int>(wParam));
    return 0;
  });
  thread_ = stopFd_ >= 0 ? CreateThread([this] { return Watch(); }) : nullptr;
  if (!thread_) {
    Stop();
    return false;
  }
  struct sigaction action {};
  action.sa_handler = Handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : numbers) {
    struct sigaction former {};
    if (sigaction(number, &action, &former) == 0) former_.emplace_back(number, former);
  }
  return true;
}

// Former actions go back first so no new bytes arrive. The eventfd then wakes the watcher, which
// is joined while messages are dispatched.
void SignalRoute::Stop() {
  for (const auto& [number, former] : former_) sigaction(number, &former, nullptr);
  former_.clear();
  if (thread_) {
    const std::uint64_t one = 1;
    if (write(stopFd_, &one, sizeof one) < 0) {}
    WaitForThreadDispatching(thread_);
    thread_ = nullptr;
  }
  if (window_) DestroyMessageWindow(window_);
  window_ = nullptr;
  if (stopFd_ >= 0) close(stopFd_);
  stopFd_ = -1;
  ClosePipe();
  onSignal_ = nullptr;
}

// Each wake drains every pending byte until the non-blocking read fails. The stop eventfd ends the
// loop even with signals left in the pipe.
DWORD SignalRoute::Watch() {
  for (;;) {
    pollfd entries[2] = {{signalReadFd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    const int ready = poll(entries, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (entries[1].revents & POLLIN)) return 0;
    unsigned char number = 0;
    while (read(signalReadFd, &number, 1) == 1) PostMessage(window_, kSignalMessage, number, 0);
  }
}

}  // namespace win
