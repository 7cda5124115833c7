/*
 * Reports the hardware's input byte to the owner window from a polling thread. Init makes the
 * shutdown, start and hold events, records the owner and whether the port board is the device, and
 * makes this thread the box thread. Start launches the thread and signals start; Stop signals
 * shutdown and waits. While start is signaled, each round sends a nonzero input, then a heartbeat,
 * then pauses PollInterval.
 */
#include "marking/moni_port.h"

#include <mutex>

#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/marking_ui.h"
#include "marking/window_messages.h"
#include "platform/win/winmessage.h"

BYTE NextHeartbeat(BYTE heartbeat) {
  // 128 shifts to 256, which truncates to 0 and restarts at 1; a first call with 0 also gives 1.
  const BYTE next = static_cast<BYTE>(heartbeat << 1);
  return next == 0 ? 1 : next;
}

TMoniPort::TMoniPort() { InitializeCriticalSection(&lock_); }

TMoniPort::~TMoniPort() {
  Stop();
  CloseEvents();
  DeleteCriticalSection(&lock_);
}

void TMoniPort::CloseEvents() {
  for (HANDLE* event : {&shutdownEvent_, &holdEvent_, &startEvent_}) {
    if (*event) CloseHandle(*event);
    *event = nullptr;
  }
  // events_ only holds copies of the three handles, so it is cleared without closing.
  for (HANDLE& e : events_) e = nullptr;
}

bool TMoniPort::Init(HWND owner) {
  if (!owner) return false;
  // The old thread waits on these events, so it must end before they are closed.
  Stop();
  CloseEvents();
  holdEvent_ = CreateEvent(TRUE, FALSE);
  startEvent_ = CreateEvent(TRUE, FALSE);
  shutdownEvent_ = CreateEvent(TRUE, FALSE);
  events_[0] = shutdownEvent_;
  events_[1] = startEvent_;
  events_[2] = holdEvent_;
  owner_ = owner;
  // The thread reads by the device in use now; the window thread may change the global.
  portBoard_ = ActiveLaserSource().Library() == HardwareLibrary::PortBoard;
  marking_ui::SetWindowThread();
  return shutdownEvent_ && startEvent_ && holdEvent_;
}

bool TMoniPort::Start() {
  // A second Start while the thread runs answers true; before Init it answers false.
  if (!startEvent_ || thread_) return thread_ != nullptr;
  // Clears the shutdown a previous Stop left, or the new thread would end at once.
  ResetEvent(shutdownEvent_);
  running_ = 1;
  thread_ = CreateThread([this] { return MonitorThread(); });
  if (!thread_) {
    running_ = 0;
    return false;
  }
  SetEvent(startEvent_);
  return true;
}

bool TMoniPort::Stop() {
  if (!thread_) return true;
  SetEvent(shutdownEvent_);
  win::WaitForThreadDispatching(thread_);
  thread_ = nullptr;
  running_ = 0;
  return true;
}

BYTE TMoniPort::ReadInputByte() const {
  // Reads share the hardware library lock with the library's other users.
  std::lock_guard guard(HardwareLibraryLock());
  if (portBoard_) return PortIn ? static_cast<BYTE>(PortIn(kPortControlLow)) : 0;
  if (!PciReadInputPort) return 0;
  std::uint32_t value = 0;
  PciReadInputPort(0, 0, &value);
  return static_cast<BYTE>(value & 0xFF);
}

DWORD TMoniPort::MonitorThread() {
  running_ = 1;
  BYTE heartbeat = 0;
  for (;;) {
    // Shutdown comes first in events_, so when several are signaled the wait reports it first.
    const DWORD which = WaitForMultipleObjects(3, events_, FALSE, INFINITE);
    if (which == WAIT_OBJECT_0 + 1) {
      const BYTE input = ReadInputByte();
      // A zero input is not sent; the heartbeat is sent every round.
      if (input != 0) SendMessage(owner_, WM_HARDWARE_NOTIFY, kNotifyInputStatus, input);
      heartbeat = NextHeartbeat(heartbeat);
      SendMessage(owner_, WM_HARDWARE_NOTIFY, kNotifyInputStatus, heartbeat);
      // The pause ends early on a stop request.
      WaitForSingleObject(shutdownEvent_, PollInterval);
    } else if (which == WAIT_OBJECT_0 + 2) {
      WaitForSingleObject(shutdownEvent_, PollInterval);  // held: nothing to read
    } else {
      break;  // the shutdown event, or the events are gone
    }
  }
  running_ = 0;
  return 100;
}
