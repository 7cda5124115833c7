// The serial port on a pseudo-terminal: received bytes reach the owner on the window
// thread, refused ports and settings say so, and a close never waits on a thread that
// waits for the window thread.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "marking/serial_port.h"
#include "marking/window_messages.h"
#include "platform/win/winmessage.h"
#include "tests/markcontrol/device_fixture.h"
#include "tests/markcontrol/watchdog.h"

namespace markcontrol_test {
namespace {

// An owner that records every message it is sent.
class Recorder : public TPanel {
 public:
  using TPanel::TPanel;
  void Dispatch(TMessage& m) override {
    std::lock_guard lock(mutex);
    messages.push_back(m);
    onWindowThread &= GetCurrentThreadId() == windowThread;
  }
  std::vector<TMessage> Messages() {
    std::lock_guard lock(mutex);
    return messages;
  }
  std::mutex mutex;
  std::vector<TMessage> messages;
  DWORD windowThread = GetCurrentThreadId();
  bool onWindowThread = true;
};

class SerialPortTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    StartDevice(kDeviceCo2);
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    win::SetSerialDevicePath(3, ptsname(master_));
    owner_ = new Recorder(MainForm);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    win::SetSerialDevicePath(3, "/dev/ttyS2");
    DeviceTest::TearDown();
  }
  // Handles the thread's sends until n messages have arrived (or the limit passes).
  void WaitFor(std::size_t n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (owner_->Messages().size() < n && std::chrono::steady_clock::now() < until) {
      win::DispatchPendingMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  int master_ = -1;
  Recorder* owner_ = nullptr;
};

TEST_F(SerialPortTest, RefusesPortsOutsideOneToFourAndMissingDevices) {
  TSerialPort port;
  for (int number : {0, 5}) EXPECT_FALSE(port.Open(owner_->Handle(), number, 9600, 'N', 8, 1, 9, 512));
  EXPECT_FALSE(port.Open(nullptr, 3, 9600, 'N', 8, 1, 9, 512));
  win::SetSerialDevicePath(4, "/nonexistent/tty");
  EXPECT_FALSE(port.Open(owner_->Handle(), 4, 9600, 'N', 8, 1, 9, 512)) << "no box: the caller says so";
  win::SetSerialDevicePath(4, "/dev/ttyS3");
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.StartThread());
}

// A refused line setting showed its box and then, since Open failed, the caller's second
// box "打开串口%d 时出错": one box, naming the step that failed; the port stays open.
TEST_F(SerialPortTest, ARefusedSettingShowsOneBoxNamingItsStep) {
  const struct { DWORD baud; char parity; const char* step; } cases[] = {
      {12345, 'N', "SetCommState()"}, {9600, 'X', "BuildCommDCB()"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    testsupport::UiScript script;
    AnsiString shown;
    script.Expect(vcl::UiKind::MessageBox, "串口错误", vcl::UiScript::kAny,
                  [&shown](vcl::UiRequest& r) {
                    shown = r.text;
                    return IDOK;
                  });
    TSerialPort port;
    EXPECT_TRUE(port.Open(owner_->Handle(), 3, c.baud, c.parity, 8, 1, 9, 512));
    EXPECT_EQ(shown.rfind(AnsiString("警告:  ") + c.step + " 失败！错误是：\n", 0), 0u) << shown;
    EXPECT_NE(shown.find("Port: 3\n"), AnsiString::npos);
    EXPECT_TRUE(port.IsOpen());
  }
}

TEST(SerialErrorText, IsCutAt200BytesOnACharacterBoundary) {
  const AnsiString text = SerialErrorText("ReadFile()", std::string(300, 'x'), 1);
  EXPECT_EQ(text.size(), 200u);
  const AnsiString wide = SerialErrorText("ReadFile()", std::string(12, 'x') + "错误错误错误", 1);
  EXPECT_EQ(wide, AnsiString("警告:  ReadFile() 失败！错误是：\n") + std::string(12, 'x') +
                      "错误错误错误\nPort: 1\n");
  // The header takes 33 bytes, so the 200th byte would be the first half of "错".
  const AnsiString split = SerialErrorText("ReadFile()", std::string(166, 'x') + "错误", 1);
  EXPECT_EQ(split.size(), 199u);
  EXPECT_EQ(split.back(), 'x');
}

TEST_F(SerialPortTest, ThreeBytesGiveClearToSendAndThreeCharsOnTheWindowThread) {
  Watchdog watchdog("the serial thread");
  TSerialPort port;
  ASSERT_TRUE(port.Open(owner_->Handle(), 3, 19200, 'N', 8, 1, EV_RXCHAR | EV_CTS, 512));
  ASSERT_TRUE(port.StartThread());
  ASSERT_EQ(write(master_, "a\0\xFF", 3), 3);
  WaitFor(4);
  EXPECT_TRUE(port.Close());
  EXPECT_FALSE(port.Running());
  EXPECT_FALSE(port.IsOpen());
  const auto got = owner_->Messages();
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0].Msg, WM_SERIAL_CLEARTOSEND);
  std::vector<WPARAM> chars;
  for (const TMessage& m : got) {
    EXPECT_EQ(m.LParam, 3);
    if (m.Msg == WM_SERIAL_CHAR) chars.push_back(m.WParam);
  }
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0, 0xFF}));
  EXPECT_TRUE(owner_->onWindowThread);
}

// Regression: the reader purged the port after it had started, dropping bytes sent at once.
TEST_F(SerialPortTest, FirstBytesSentRightAfterStartThreadAreNeverDropped) {
  Watchdog watchdog("the serial thread");
  for (int round = 0; round < 20; ++round) {
    owner_->messages.clear();
    TSerialPort port;
    ASSERT_TRUE(port.Open(owner_->Handle(), 3, 19200, 'N', 8, 1, EV_RXCHAR, 512));
    ASSERT_TRUE(port.StartThread());
    ASSERT_EQ(write(master_, "abc", 3), 3);
    WaitFor(3);
    port.Close();
    std::vector<WPARAM> chars;
    for (const TMessage& m : owner_->Messages()) chars.push_back(m.WParam);
    ASSERT_EQ(chars, (std::vector<WPARAM>{'a', 'b', 'c'})) << "round " << round;
  }
}

// Bytes keep coming and the window thread handles nothing until it closes the port: the
// thread waits in a send then, and the close handles it.
TEST_F(SerialPortTest, CloseWhileBytesStreamEndsInBoundedTime) {
  Watchdog watchdog("the close", std::chrono::seconds(20));
  TSerialPort port;
  ASSERT_TRUE(port.Open(owner_->Handle(), 3, 19200, 'N', 8, 1, EV_RXCHAR | EV_CTS, 512));
  ASSERT_TRUE(port.StartThread());
  std::atomic<bool> stop{false};
  std::thread writer([this, &stop] {
    while (!stop) {
      if (write(master_, "0123456789", 10) < 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(port.Close());
  stop = true;
  writer.join();
  EXPECT_FALSE(port.Running());
  EXPECT_FALSE(port.IsOpen());
  // Opening again works and the thread starts afresh.
  EXPECT_TRUE(port.Open(owner_->Handle(), 3, 9600, 'E', 7, 2, EV_RXCHAR, 512));
  EXPECT_TRUE(port.StartThread());
  EXPECT_TRUE(port.Close());
}

}  // namespace
}  // namespace markcontrol_test
