// One serial port, COM1 to COM4, read by a thread that hands every received byte to the
// owner window as WM_SERIAL_CHAR. Nothing writes to the port.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/vcl/vcl_system.h"
#include "platform/win/winserial.h"
#include "platform/win/winthread.h"

// Communication events of the event mask.
inline constexpr DWORD EV_RXCHAR = 0x0001;
inline constexpr DWORD EV_RXFLAG = 0x0002;
inline constexpr DWORD EV_CTS = 0x0008;
inline constexpr DWORD EV_BREAK = 0x0040;
inline constexpr DWORD EV_ERR = 0x0080;
inline constexpr DWORD EV_RING = 0x0100;

class TSerialPort {
 public:
  TSerialPort();
  virtual ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  // Stops a running thread and opens the port with these line settings. False for a port
  // outside 1 to 4, no owner and a device that cannot be opened (no message: the caller
  // says so). Settings the device refuses show the one error box naming the step that
  // failed; the port stays open with the line settings it had, and Open is true.
  bool Open(HWND owner, int portNumber, DWORD baud, char parity, int dataBits,
            int stopBits, DWORD eventMask, int writeBufferSize);
  bool StartThread();
  // Ends the thread (handling its sends to the caller's windows meanwhile) and closes the
  // port.
  bool Close();
  bool Running() const { return running_ != 0; }
  bool IsOpen() const { return port_.IsOpen(); }
  int PortNumber() const { return portNumber_; }

  // The error box "串口错误" for a failed operation, shown on the window thread.
  void ShowError(const char* operation, const std::string& systemText) const;

 private:
  DWORD CommThread();
  void ReceiveChars();
  void Notify(UINT message, WPARAM wParam) const;
  void StopThread();

  CRITICAL_SECTION lock_;
  std::atomic<int> running_{0};
  HANDLE shutdownEvent_ = nullptr;
  HANDLE thread_ = nullptr;
  win::SerialPort port_;
  HWND owner_ = nullptr;
  int portNumber_ = 0;
  DWORD eventMask_ = 0;
  std::vector<char> writeBuffer_;
};

// The error box's text, at most 200 bytes, cut at a character boundary.
AnsiString SerialErrorText(const char* operation, const std::string& systemText, int port);
