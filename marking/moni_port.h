// The input monitor: a thread that reads the hardware's input byte every half second and
// reports it, followed by a walking heartbeat bit, to the main window as WM_HARDWARE_NOTIFY
// with wParam 333. Created and started by the window's "StartMoni" command, stopped at
// shutdown.
#pragma once

#include <atomic>

#include "platform/win/wintypes.h"
#include "platform/win/winthread.h"

class TMoniPort {
 public:
  TMoniPort();
  virtual ~TMoniPort();
  TMoniPort(const TMoniPort&) = delete;
  TMoniPort& operator=(const TMoniPort&) = delete;

  // Stops a running thread and makes the events afresh; false without an owner window.
  bool Init(HWND owner);
  // Starts the polling thread; false before Init.
  bool Start();
  // Ends the thread. The caller's windows keep handling the thread's sends meanwhile, so
  // a thread waiting for the window thread cannot hold the stop up.
  bool Stop();
  bool Running() const { return running_ != 0; }

  // Milliseconds between two reads.
  DWORD PollInterval = 500;

 private:
  DWORD MonitorThread();
  BYTE ReadInputByte() const;
  void CloseEvents();

  CRITICAL_SECTION lock_;
  std::atomic<int> running_{0};
  HANDLE shutdownEvent_ = nullptr;
  HANDLE holdEvent_ = nullptr;
  HANDLE startEvent_ = nullptr;
  HANDLE events_[3] = {nullptr, nullptr, nullptr};
  HWND owner_ = nullptr;
  HANDLE thread_ = nullptr;
  bool portBoard_ = false;
};

// The next heartbeat bit: 1, 2, 4, ... 128, then 1 again.
BYTE NextHeartbeat(BYTE heartbeat);
