// Process signals handed to a window thread: the handler only writes the signal's number
// to a pipe; a thread of this layer reads it and posts it to a message window, so the
// callback runs on the thread that started the route, from its message loop.
#pragma once

#include <signal.h>

#include <functional>
#include <vector>

#include "platform/win/wintypes.h"

namespace win {

class SignalRoute {
 public:
  SignalRoute() = default;
  ~SignalRoute();
  SignalRoute(const SignalRoute&) = delete;
  SignalRoute& operator=(const SignalRoute&) = delete;

  // From now on each signal of numbers calls onSignal(number) on the calling thread instead of
  // its former action. One route at a time in the process; false when one is active already
  // or the pipe or thread cannot be made.
  bool Start(const std::vector<int>& numbers, std::function<void(int)> onSignal);
  // Puts the former actions back; a signal still in the pipe is dropped.
  void Stop();
  bool Active() const { return thread_ != nullptr; }

 private:
  DWORD Watch();

  std::vector<std::pair<int, struct sigaction>> former_;
  std::function<void(int)> onSignal_;
  HWND window_ = nullptr;
  HANDLE thread_ = nullptr;
  int stopFd_ = -1;
};

}  // namespace win
