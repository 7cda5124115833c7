/*
 * Runs one serial port: Open configures the line, StartThread starts the reader thread, and Close
 * stops the thread and closes the device. The reader waits for input or the shutdown event. On
 * each wake-up it sends the owner window one message per bit set in the mask, then drains received
 * bytes as WM_SERIAL_CHAR, with the port number as lParam. The critical section guards every port
 * call the two threads share. Open creates the shutdown event once, and it ends every wait of the
 * thread.
 */
#include "marking/serial_port.h"

#include <algorithm>
#include <cstdio>

#include "marking/marking_ui.h"
#include "marking/window_messages.h"
#include "platform/win/winencoding.h"
#include "platform/win/winmessage.h"

// Formats into 512 bytes, then keeps the longest prefix of at most 200 bytes that ends on a whole
// GBK character.
AnsiString SerialErrorText(const char* operation, const std::string& systemText, int port) {
  char text[512];
  std::snprintf(text, sizeof text, "警告:  %s 失败！错误是：\n%s\nPort: %d\n", operation,
                systemText.c_str(), port);
  const std::string_view all(text);
  return AnsiString(all.substr(0, win::GbkPrefixLength(all, 200)));
}

namespace {

// Names the call at which configuration failed; any step other than the first two is reported as
// SetCommState.
const char* ConfigureStepName(win::SerialPort::ConfigureStep step) {
  switch (step) {
    case win::SerialPort::ConfigureStep::kGetState: return "GetCommState()";
    case win::SerialPort::ConfigureStep::kBuildSettings: return "BuildCommDCB()";
    default: return "SetCommState()";
  }
}

}  // namespace

TSerialPort::TSerialPort() { InitializeCriticalSection(&lock_); }

TSerialPort::~TSerialPort() {
  Close();
  if (shutdownEvent_) CloseHandle(shutdownEvent_);
  DeleteCriticalSection(&lock_);
}

void TSerialPort::ShowError(const char* operation, const std::string& systemText) const {
  const AnsiString text = SerialErrorText(operation, win::Utf8ToGbk(systemText), portNumber_);
  marking_ui::ShowMessageBox(text.c_str(), "串口错误", MB_ICONERROR);
}

void TSerialPort::StopThread() {
  if (!thread_) return;
  SetEvent(shutdownEvent_);
  // The thread may be waiting for this thread's window in a send: handle it meanwhile.
  win::WaitForThreadDispatching(thread_);
  thread_ = nullptr;
  running_ = 0;
}

bool TSerialPort::Open(HWND owner, int portNumber, DWORD baud, char parity,
                       int dataBits, int stopBits, DWORD eventMask, int writeBufferSize) {
  // The reader is stopped before the port it reads is reopened with new settings.
  if (portNumber < 1 || portNumber > 4 || !owner) return false;
  StopThread();
  if (!shutdownEvent_) shutdownEvent_ = CreateEvent(TRUE, FALSE);
  ResetEvent(shutdownEvent_);
  owner_ = owner;
  // A negative size gives an empty buffer.
  writeBuffer_.assign(static_cast<std::size_t>(std::max(writeBufferSize, 0)), 0);
  portNumber_ = portNumber;
  eventMask_ = eventMask;
  // Boxes the thread raises are shown on the thread that opened the port.
  marking_ui::SetWindowThread();
  EnterCriticalSection(&lock_);
  if (!port_.Open(portNumber)) {
    LeaveCriticalSection(&lock_);
    return false;
  }
  const bool configured = port_.Configure(baud, parity, dataBits, stopBits);
  // The failure's text is taken right after Configure, before Purge makes another call on the
  // port.
  const std::string why = port_.LastErrorText();
  port_.Purge();
  LeaveCriticalSection(&lock_);
  // The box is shown outside the lock; the port stays open either way, so Open still returns true.
  if (!configured) ShowError(ConfigureStepName(port_.FailedStep()), why);
  return true;
}

bool TSerialPort::StartThread() {
  if (thread_) return true;
  if (!port_.IsOpen()) return false;
  ResetEvent(shutdownEvent_);
  // Purged before the reader exists: a purge on the thread would drop bytes that arrive
  // between this call's return and the thread's first wait.
  EnterCriticalSection(&lock_);
  port_.Purge();
  LeaveCriticalSection(&lock_);
  // Set before the thread exists, so Running() is already true when this returns; a failed create
  // clears it again.
  running_ = 1;
  thread_ = CreateThread([this] { return CommThread(); });
  if (!thread_) running_ = 0;
  return thread_ != nullptr;
}

bool TSerialPort::Close() {
  StopThread();
  EnterCriticalSection(&lock_);
  port_.Close();
  LeaveCriticalSection(&lock_);
  return true;
}

void TSerialPort::Notify(UINT message, WPARAM wParam) const {
  SendMessage(owner_, message, wParam, portNumber_);
}

DWORD TSerialPort::CommThread() {
  running_ = 1;
  bool reported = false;
  for (;;) {
    // Blocks until a port event or the shutdown event.
    const auto result = port_.WaitForInput(shutdownEvent_, INFINITE);
    if (result == win::SerialPort::WaitResult::kStopped) break;
    if (result != win::SerialPort::WaitResult::kInput) {
      // One box per failing stretch, and a pause, so a broken line does not spin.
      if (!reported) ShowError("WaitCommEvent()", port_.LastErrorText());
      reported = true;
      if (WaitForSingleObject(shutdownEvent_, 100) == WAIT_OBJECT_0) break;
      continue;
    }
    reported = false;
    // Every bit set in the mask sends its message on each input wake-up, whether or not that
    // particular event occurred.
    if (eventMask_ & EV_CTS) Notify(WM_SERIAL_CLEARTOSEND, 0);
    if (eventMask_ & EV_RXFLAG) Notify(WM_SERIAL_RXFLAG, 0);
    if (eventMask_ & EV_BREAK) Notify(WM_HARDWARE_NOTIFY, 0);
    if (eventMask_ & EV_ERR) Notify(WM_SERIAL_ERROR, 0);
    if (eventMask_ & EV_RING) Notify(WM_SERIAL_RING, 0);
    if (eventMask_ & EV_RXCHAR) ReceiveChars();
    else WaitForSingleObject(shutdownEvent_, 10);  // input nobody reads: do not spin on it
    if (WaitForSingleObject(shutdownEvent_, 0) == WAIT_OBJECT_0) break;
  }
  running_ = 0;
  return 100;
}

void TSerialPort::ReceiveChars() {
  for (;;) {
    unsigned char byte = 0;
    EnterCriticalSection(&lock_);
    // Reads only when bytes are waiting, so the read is never attempted on an empty queue; none
    // waiting ends the drain.
    const int got = port_.BytesWaiting() > 0 ? port_.Read(&byte, 1) : 0;
    const std::string why = got < 0 ? port_.LastErrorText() : std::string();
    LeaveCriticalSection(&lock_);
    if (got < 0) {
      ShowError("ReadFile()", why);
      return;
    }
    if (got == 0) return;
    // SendMessage waits until the owner handles the byte, outside the lock; this is why StopThread
    // dispatches messages while it waits.
    Notify(WM_SERIAL_CHAR, byte);
    // Checked after each byte, so a long burst does not hold up shutdown.
    if (WaitForSingleObject(shutdownEvent_, 0) == WAIT_OBJECT_0) return;
  }
}
