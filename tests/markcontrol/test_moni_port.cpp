// The input monitor thread: its reports reach the window thread, a stop never waits on a
// thread that waits for the window thread, and a box asked for on a worker thread is
// shown on the window thread.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "marking/marking_ui.h"
#include "marking/moni_port.h"
#include "platform/win/winmessage.h"
#include "platform/winio/winio_api.h"
#include "tests/markcontrol/device_fixture.h"
#include "tests/markcontrol/watchdog.h"
#include "tests/support/hwtrace.h"

namespace markcontrol_test {
namespace {

class MoniPortTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    StartDevice(kDeviceCo2);
    window_ = GetCurrentThreadId();
    MainForm->OnHardwareNotify = [this](TMessage& m) {
      std::lock_guard lock(mutex_);
      received_.push_back(m.LParam);
      wParams_ &= m.WParam == 333;
      onWindowThread_ &= GetCurrentThreadId() == window_;
    };
  }
  void TearDown() override {
    if (MainForm) MainForm->OnHardwareNotify = nullptr;
    DeviceTest::TearDown();
  }
  std::vector<LPARAM> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // Handles the monitor's sends until n have arrived (or the limit passes).
  void WaitFor(std::size_t n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Received().size() < n && std::chrono::steady_clock::now() < until) {
      win::DispatchPendingMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  DWORD window_ = 0;
  std::mutex mutex_;
  std::vector<LPARAM> received_;
  bool wParams_ = true;
  bool onWindowThread_ = true;
};

TEST(MoniPortHeartbeat, WalksThroughTheEightBits) {
  BYTE beat = 0;
  std::vector<int> beats;
  for (int i = 0; i < 10; ++i) beats.push_back(beat = NextHeartbeat(beat));
  EXPECT_EQ(beats, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 128, 1, 2}));
}

TEST_F(MoniPortTest, NeedsAnOwnerAndAnInit) {
  TMoniPort monitor;
  EXPECT_FALSE(monitor.Start());
  EXPECT_FALSE(monitor.Init(nullptr));
  EXPECT_TRUE(monitor.Stop());
}

// Input 0: only the heartbeat; input 5: each period the byte, then the heartbeat.
TEST_F(MoniPortTest, ReportsTheInputByteAndTheHeartbeat) {
  struct Case { BYTE input; std::vector<LPARAM> first; };
  const Case cases[] = {{0, {1, 2, 4, 8, 16, 32, 64, 128, 1}}, {5, {5, 1, 5, 2, 5, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.input));
    testsupport::SetPortInput(c.input);
    {
      std::lock_guard lock(mutex_);
      received_.clear();
    }
    Watchdog watchdog("the monitor");
    TMoniPort monitor;
    monitor.PollInterval = 2;
    ASSERT_TRUE(monitor.Init(MainForm->Handle()));
    ASSERT_TRUE(monitor.Start());
    WaitFor(c.first.size());
    ASSERT_TRUE(monitor.Stop());
    EXPECT_FALSE(monitor.Running());
    const auto got = Received();
    ASSERT_GE(got.size(), c.first.size());
    EXPECT_EQ(std::vector<LPARAM>(got.begin(), got.begin() + c.first.size()), c.first);
  }
  EXPECT_TRUE(wParams_);
  EXPECT_TRUE(onWindowThread_);
}

// The window thread was busy while the monitor sent, so the thread waits in SendMessage
// when the stop comes: the stop handles that send and the thread ends.
TEST_F(MoniPortTest, StopWhileTheWindowThreadIsBusyDoesNotDeadlock) {
  Watchdog watchdog("the stop");
  TMoniPort monitor;
  ASSERT_TRUE(monitor.Init(MainForm->Handle()));
  testsupport::ClearHardwareRecord();
  ASSERT_TRUE(monitor.Start());
  // Busy, handling nothing, until the thread has read the input: it sends next, so the stop
  // comes while it waits in that send, or just before it.
  const auto inputRead = [] {
    for (const SimWinIoEntry& e : testsupport::ReadWinIoRecord())
      if (e.kind == winio::kIn) return true;
    return false;
  };
  while (!inputRead()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(Received().empty());
  ASSERT_TRUE(monitor.Stop());
  EXPECT_FALSE(monitor.Running());
  EXPECT_EQ(Received().size(), 1u);
  EXPECT_TRUE(onWindowThread_);
}

// A stop during the pause between two reads ends the thread without waiting the pause.
TEST_F(MoniPortTest, StopDuringThePauseEndsTheThread) {
  Watchdog watchdog("the stop");
  TMoniPort monitor;
  monitor.PollInterval = 60000;
  ASSERT_TRUE(monitor.Init(MainForm->Handle()));
  ASSERT_TRUE(monitor.Start());
  WaitFor(1);
  ASSERT_TRUE(monitor.Stop());
  EXPECT_EQ(Received(), std::vector<LPARAM>{1});
}

TEST_F(MoniPortTest, BoxAskedForOnAWorkerIsShownOnTheWindowThread) {
  Watchdog watchdog("the box");
  marking_ui::SetWindowThread();
  DWORD shownOn = 0;
  testsupport::UiScript script;
  script.Expect(vcl::UiKind::MessageBox, "Serious Error", "from the worker",
                [&shownOn](vcl::UiRequest&) {
                  shownOn = GetCurrentThreadId();
                  return IDOK;
                });
  std::atomic<bool> done{false};
  std::thread worker([&done] {
    marking_ui::ShowMessageBox("from the worker", "Serious Error");
    done = true;
  });
  while (!done) {
    win::DispatchPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_EQ(shownOn, window_);
}

}  // namespace
}  // namespace markcontrol_test
