// Serial ports COM1..COMn on termios. The device file of each port can be set (tests use
// a pseudo-terminal pair); otherwise COMn is /dev/ttyS(n-1).
#pragma once

#include <string>

#include "platform/win/wintypes.h"

namespace win {

void SetSerialDevicePath(int port, std::string path);
std::string SerialDevicePath(int port);

class SerialPort {
 public:
  enum class WaitResult { kInput, kStopped, kTimeout, kError };

  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens COMn for reading and writing, not shared; false when it cannot (the port is
  // then closed). An open port is closed first.
  bool Open(int port);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  int Port() const { return port_; }

  // Raw 8-bit line settings; parity 'N', 'E', 'O', 'M' or 'S', 5..8 data bits, 1 or 2 stop
  // bits. False (settings unchanged) for a rate or format the device does not take.
  bool Configure(DWORD baud, char parity, int dataBits, int stopBits);
  // The steps of Configure in their order, as Windows names them: reading the line state
  // (GetCommState), building the settings from their text (BuildCommDCB: a format no line
  // has), writing them (SetCommState: a rate or format this device refuses).
  enum class ConfigureStep { kNone, kGetState, kBuildSettings, kSetState };
  // The step at which the last Configure failed; kNone after one that succeeded.
  ConfigureStep FailedStep() const { return failedStep_; }
  // Drops what is queued in both directions.
  void Purge();
  // Bytes waiting to be read; 0 when closed.
  int BytesWaiting() const;
  // Waits until input is waiting, the event stop is set (checked every few ms), or ms
  // have passed (INFINITE: no limit).
  WaitResult WaitForInput(HANDLE stop, DWORD ms);
  // Reads up to size bytes of what is waiting without blocking; -1 on an error.
  int Read(void* buffer, int size);
  // Writes all bytes unless an error comes first; returns how many were written.
  int Write(const void* data, int size);
  // The system's text for the last failure of this port.
  std::string LastErrorText() const { return lastError_; }

 private:
  bool Fail();
  bool FailAt(ConfigureStep step);
  int fd_ = -1;
  ConfigureStep failedStep_ = ConfigureStep::kNone;
  int port_ = 0;
  std::string lastError_;
};

}  // namespace win
