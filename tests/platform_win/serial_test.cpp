/*
 * Tests serial ports that map COM numbers to device paths set through SetSerialDevicePath. In the
 * fixture, COM2 is the far end of a pseudo-terminal and the test writes and reads at the near end.
 * A port is opened, then configured (rate, parity, data bits, stop bits), then waited on with a
 * timeout or a stop event, read without blocking and written. FailedStep names the configuration
 * step that failed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/win/winclock.h"
#include "platform/win/winserial.h"
#include "platform/win/winthread.h"

namespace {

// COM2 is the far end of a pseudo-terminal; the test holds the near end.
class SerialTest : public testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    // grantpt and unlockpt must succeed before the far end can be opened by the name ptsname
    // gives.
    ASSERT_EQ(unlockpt(master_), 0);
    win::SetSerialDevicePath(2, ptsname(master_));
  }
  void TearDown() override {
    // master_ stays -1 when posix_openpt failed.
    if (master_ >= 0) close(master_);
  }
  int master_ = -1;
};

TEST_F(SerialTest, ReceivesWhatTheOtherEndSends) {
  win::SerialPort port;
  ASSERT_TRUE(port.Open(2)) << port.LastErrorText();
  EXPECT_EQ(port.Port(), 2);
  ASSERT_TRUE(port.Configure(9600, 'N', 8, 1)) << port.LastErrorText();
  port.Purge();
  // Nothing has been sent yet, so a 20 ms wait ends in a timeout.
  EXPECT_EQ(port.WaitForInput(nullptr, 20), win::SerialPort::WaitResult::kTimeout);
  ASSERT_EQ(write(master_, "a\0\xFF", 3), 3);
  ASSERT_EQ(port.WaitForInput(nullptr, 5000), win::SerialPort::WaitResult::kInput);
  char buffer[8] = {};
  int got = 0;
  // The three bytes may arrive over several reads, so the loop reads until it has them all or a
  // wait times out.
  while (got < 3 && port.WaitForInput(nullptr, 5000) == win::SerialPort::WaitResult::kInput)
    got += port.Read(buffer + got, 8 - got);
  ASSERT_EQ(got, 3);
  EXPECT_EQ(std::string(buffer, 3), std::string("a\0\xFF", 3)) << "raw bytes, no line editing";
  EXPECT_EQ(port.Read(buffer, 8), 0) << "nothing waiting: no block";
  EXPECT_EQ(port.Write("ok", 2), 2);
  char echo[2] = {};
  EXPECT_EQ(read(master_, echo, 2), 2);
  EXPECT_EQ(std::string(echo, 2), "ok");
}

TEST_F(SerialTest, AStopEventEndsTheWait) {
  win::SerialPort port;
  ASSERT_TRUE(port.Open(2));
  // A manual-reset event, created unset.
  HANDLE stop = CreateEvent(TRUE, FALSE);
  HANDLE stopper = CreateThread([&] {
    Sleep(30);
    SetEvent(stop);
    return DWORD{0};
  });
  // With no timeout, only the event set by the other thread can end this wait.
  EXPECT_EQ(port.WaitForInput(stop, INFINITE), win::SerialPort::WaitResult::kStopped);
  win::JoinThread(stopper);
  CloseHandle(stop);
}

TEST_F(SerialTest, BadPortsAndSettingsFail) {
  win::SerialPort port;
  // Port number 0 is refused.
  EXPECT_FALSE(port.Open(0));
  win::SetSerialDevicePath(3, "/nonexistent/tty");
  EXPECT_FALSE(port.Open(3));
  EXPECT_FALSE(port.LastErrorText().empty());
  win::SetSerialDevicePath(4, "/dev/null");
  // /dev/null opens as a file but is not a terminal, so Open fails and the port stays closed.
  EXPECT_FALSE(port.Open(4)) << "not a terminal";
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.WaitForInput(nullptr, 0), win::SerialPort::WaitResult::kError);
  using Step = win::SerialPort::ConfigureStep;
  EXPECT_FALSE(port.Configure(9600, 'N', 8, 1));
  // On a closed port configuration fails at its first step, reading the current state.
  EXPECT_EQ(port.FailedStep(), Step::kGetState) << "closed";
  ASSERT_TRUE(port.Open(2));
  // A format no line has fails where the settings are built, a rate this device does not
  // take where they are written.
  const struct { DWORD baud; char parity; int data, stop; Step step; } refused[] = {
      {12345, 'N', 8, 1, Step::kSetState},      {9600, 'X', 8, 1, Step::kBuildSettings},
      {9600, 'N', 9, 1, Step::kBuildSettings},  {9600, 'N', 8, 3, Step::kBuildSettings}};
  for (const auto& r : refused) {
    EXPECT_FALSE(port.Configure(r.baud, r.parity, r.data, r.stop));
    EXPECT_EQ(port.FailedStep(), r.step) << r.baud << r.parity << r.data << r.stop;
  }
  // Even parity, seven data bits and two stop bits are all accepted.
  EXPECT_TRUE(port.Configure(115200, 'E', 7, 2));
  // A successful Configure sets FailedStep back to kNone.
  EXPECT_EQ(port.FailedStep(), Step::kNone);
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  // COM1 has no path set here, so it falls back to /dev/ttyS0.
  EXPECT_EQ(win::SerialDevicePath(1), "/dev/ttyS0");
}

}  // namespace
