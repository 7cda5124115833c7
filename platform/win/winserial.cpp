// Reads never block: the port is opened non-blocking and waits go through poll in short
// slices, so a stop event is seen without the thread hanging in a read.
#include "platform/win/winserial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/winthread.h"

namespace win {
namespace {

// devicesMutex guards every access to the port-to-path map. The map is allocated once and never
// freed, so lookups made while statics are being destroyed still find it.
std::mutex devicesMutex;
std::map<int, std::string>& Devices() {
  static auto* devices = new std::map<int, std::string>();
  return *devices;
}

// Only the exact rates in this table are accepted. For example, 14400 matches no entry, so the
// function returns false and Configure fails with EINVAL at kSetState.
bool SpeedFor(DWORD baud, speed_t& speed) {
  static const std::pair<DWORD, speed_t> kSpeeds[] = {
      {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
      {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
      {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
  for (const auto& [rate, value] : kSpeeds) {
    if (rate == baud) {
      speed = value;
      return true;
    }
  }
  return false;
}

bool SizeFor(int dataBits, tcflag_t& size) {
  switch (dataBits) {
    case 5: size = CS5; return true;
    case 6: size = CS6; return true;
    case 7: size = CS7; return true;
    case 8: size = CS8; return true;
    default: return false;
  }
}

// Mark and space use stick parity (CMSPAR). With PARODD the parity bit is always 1, and without it
// the bit is always 0.
bool ParityFor(char parity, tcflag_t& flags) {
  switch (parity) {
    case 'N': case 'n': flags = 0; return true;
    case 'E': case 'e': flags = PARENB; return true;
    case 'O': case 'o': flags = PARENB | PARODD; return true;
    case 'M': case 'm': flags = PARENB | PARODD | CMSPAR; return true;
    case 'S': case 's': flags = PARENB | CMSPAR; return true;
    default: return false;
  }
}

// WaitForInput and Write poll in slices of this length, so a stop event or a stalled write is
// noticed within about this time.
constexpr int kSliceMs = 10;

}  // namespace

void SetSerialDevicePath(int port, std::string path) {
  std::lock_guard lock(devicesMutex);
  Devices()[port] = std::move(path);
}

// A port with no path set maps COMn to /dev/ttyS(n-1), so port 1 gives /dev/ttyS0. Open rejects
// ports below 1 before this is reached.
std::string SerialDevicePath(int port) {
  std::lock_guard lock(devicesMutex);
  const auto found = Devices().find(port);
  if (found != Devices().end()) return found->second;
  return "/dev/ttyS" + std::to_string(port - 1);
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Fail() {
  lastError_ = std::strerror(errno);
  return false;
}

// Closing first means a failed open always leaves the object closed. TIOCEXCL makes later opens of
// the same tty by other processes fail while this descriptor holds it.
bool SerialPort::Open(int port) {
  Close();
  if (port < 1) {
    errno = ENOENT;
    return Fail();
  }
  const int fd = open(SerialDevicePath(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail();
  // errno is replaced only for a non-tty. Fail runs before close so that close cannot overwrite
  // the errno being recorded.
  if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0) {
    if (!isatty(fd)) errno = ENOTTY;
    Fail();
    close(fd);
    return false;
  }
  fd_ = fd;
  port_ = port;
  return true;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  // Releases the exclusive hold before the descriptor goes away.
  ioctl(fd_, TIOCNXCL);
  close(fd_);
  fd_ = -1;
  port_ = 0;
}

bool SerialPort::FailAt(ConfigureStep step) {
  failedStep_ = step;
  return Fail();
}

// All arguments are checked before cfmakeraw and tcsetattr, so a rejected format or rate leaves
// the device untouched. An unknown rate is reported as kSetState, matching how Windows refuses a
// rate only when writing the state.
bool SerialPort::Configure(DWORD baud, char parity, int dataBits, int stopBits) {
  failedStep_ = ConfigureStep::kNone;
  termios settings;
  if (fd_ < 0) errno = EBADF;
  if (fd_ < 0 || tcgetattr(fd_, &settings) != 0) return FailAt(ConfigureStep::kGetState);
  tcflag_t size;
  tcflag_t parityFlags;
  if (!SizeFor(dataBits, size) || !ParityFor(parity, parityFlags) ||
      (stopBits != 1 && stopBits != 2)) {
    errno = EINVAL;
    return FailAt(ConfigureStep::kBuildSettings);
  }
  speed_t speed;
  if (!SpeedFor(baud, speed)) {
    errno = EINVAL;
    return FailAt(ConfigureStep::kSetState);
  }
  // cfmakeraw turns off echo, line editing and character translation. CLOCAL ignores modem lines,
  // CREAD enables the receiver, and clearing CRTSCTS drops hardware flow control. VMIN and VTIME
  // set to 0 make read return at once with whatever is queued.
  cfmakeraw(&settings);
  settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  settings.c_cflag |= size | parityFlags | CREAD | CLOCAL | (stopBits == 2 ? CSTOPB : 0);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0 ||
      tcsetattr(fd_, TCSANOW, &settings) != 0)
    return FailAt(ConfigureStep::kSetState);
  return true;
}

void SerialPort::Purge() {
  if (fd_ >= 0) tcflush(fd_, TCIOFLUSH);
}

int SerialPort::BytesWaiting() const {
  int waiting = 0;
  // A FIONREAD failure counts as nothing waiting, so callers keep waiting rather than reading.
  if (fd_ < 0 || ioctl(fd_, FIONREAD, &waiting) != 0) return 0;
  return waiting;
}

// Stop and input are checked before each poll, and the poll itself only sleeps. For example, ms =
// 25 gives slices of 10, 10 and 5, after which left <= 0 returns kTimeout. INFINITE loops in 10 ms
// slices until stop or input.
SerialPort::WaitResult SerialPort::WaitForInput(HANDLE stop, DWORD ms) {
  if (fd_ < 0) return WaitResult::kError;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (stop && WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) return WaitResult::kStopped;
    if (BytesWaiting() > 0) return WaitResult::kInput;
    int slice = kSliceMs;
    if (ms != INFINITE) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return WaitResult::kTimeout;
      slice = static_cast<int>(std::min<long long>(left, kSliceMs));
    }
    pollfd entry{fd_, POLLIN, 0};
    const int ready = poll(&entry, 1, slice);
    // EINTR just starts the next slice. A hang-up makes poll return at once, so the extra sleep
    // below keeps the loop from spinning.
    if (ready < 0 && errno != EINTR) {
      Fail();
      return WaitResult::kError;
    }
    // A hang-up (the other end of a pseudo-terminal closed) is not input: wait on.
    if (ready > 0 && (entry.revents & POLLHUP) && BytesWaiting() == 0) poll(nullptr, 0, slice);
  }
}

// EINTR is retried. EAGAIN means nothing is queued and returns 0, as does a read of size 0.
int SerialPort::Read(void* buffer, int size) {
  if (fd_ < 0 || size < 0) return -1;
  for (;;) {
    const ssize_t got = read(fd_, buffer, static_cast<std::size_t>(size));
    if (got >= 0) return static_cast<int>(got);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    Fail();
    return -1;
  }
}

// The one-second limit restarts after every successful chunk, so a slow but moving transfer
// continues. For example, with size 100, if 60 bytes go out and then nothing moves for a second,
// the result is 60 and LastErrorText holds the EAGAIN text.
int SerialPort::Write(const void* data, int size) {
  if (fd_ < 0 || size < 0) return -1;
  const char* bytes = static_cast<const char*>(data);
  int written = 0;
  // Like the port's write timeout: give up after a second without progress.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (written < size) {
    const ssize_t put = write(fd_, bytes + written, static_cast<std::size_t>(size - written));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (std::chrono::steady_clock::now() > giveUp) {
        Fail();
        break;
      }
      pollfd entry{fd_, POLLOUT, 0};
      poll(&entry, 1, kSliceMs);
      continue;
    }
    // A write that returns 0 is treated as an error, so the loop cannot spin without progress.
    if (put <= 0) {
      Fail();
      break;
    }
    written += static_cast<int>(put);
    giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  }
  return written;
}

}  // namespace win
