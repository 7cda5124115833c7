// The range preview, the foot pedal poll and the idle sleep of the main window.
#include "markcontrol/range_preview.h"

#include <chrono>

#include "marking/window_messages.h"
#include "platform/win/winmessage.h"
#include "tests/markcontrol/device_fixture.h"

namespace markcontrol_test {
namespace {

class PedalTest : public DeviceTest {
 protected:
  void StartWithPedal(int device = kDeviceFiber, const std::string& params = "") {
    StartDevice(device, 0, "PedalEnabled=5\n" + params);
    AddSquares(1);
    MarkType = 3;  // marks at once in the window, one run per mark command
    PedalLatch = 0;
  }
  static void SetPedal(bool down) {
    if (ActiveDeviceType == kDevicePci6208) testsupport::SetCardInput(down ? 0 : 0x08);
    else testsupport::SetPortInput(down ? 1 : 0);
  }
  static int Marks() { return LaserOnTotTimes; }
  static void Poll(int times = 1) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(MainForm->timSystem->Fire());
  }
};

TEST_F(PedalTest, OnePressMarksOnceHoweverLongItIsHeld) {
  for (int device : {kDevicePci6208, kDeviceFiber}) {
    SCOPED_TRACE(device);
    StartWithPedal(device);
    const int before = Marks();
    SetPedal(true);
    Poll(30);
    EXPECT_EQ(Marks(), before + 1);
    SetPedal(false);
    Poll();
    SetPedal(true);
    Poll();
    EXPECT_EQ(Marks(), before + 2);
    ExpectLaserOffAndParked();
    SetPedal(false);
    TearDown();
  }
}

// Regression: the pedal is polled by the main window's timer, which a quiet wait still runs:
// a press in the idle sleep's wait (YAG, HardCtrlFlag 10, SleepUpDelay 3 s) was taken as a mark
// command, refused as busy without a sign, and its latch kept the pedal, held through the end
// of the wait, from marking at all; a mark request from outside in the wait was refused so
// too. Each marks once the wait has ended, as a key pressed in it acts then.
TEST_F(PedalTest, APressOrARequestDuringAQuietWaitMarksOnceItHasEnded) {
  for (const bool pedal : {true, false}) {
    SCOPED_TRACE(pedal ? "pedal" : "request");
    StartWithPedal(kDeviceYag, "HardCtrlFlag=10\nSleepDnDelay=4000\nSleepUpDelay=3000\n");
    ASSERT_TRUE(MainForm->timSystem->Enabled());
    Switch("spbtnStartLight")->SetDown(true);  // the supply started
    TSpeedButton* work = Switch("spbtnWorkMode");
    work->SetDown(true);
    RunStamp = win::PerfCounter() - 10 * win::kPerfFrequency;
    const int before = Marks();
    // 300 ms into the wait: the pedal goes down and stays down and the system timer polls it
    // (a wait runs the toolkit's timers), or a request comes.
    win::SetVirtualClockAlarm(
        win::PerfCounter() + 300 * (win::kPerfFrequency / 1000),
        [](void* pressPedal) {
          if (pressPedal) {
            SetPedal(true);
            static_cast<TMainForm*>(pressPedal)->timSystem->Fire();
          } else {
            PostMessage(MainForm->Handle(), WM_HARDWARE_NOTIFY, kNotifyMarkRequest, 0);
          }
        },
        pedal ? MainForm : nullptr);
    MainForm->timSleep->OnTimer(MainForm->timSleep);
    win::SetVirtualClockAlarm(0, nullptr, nullptr);
    EXPECT_FALSE(work->Down());
    EXPECT_EQ(Marks(), before) << "marked during the wait";
    if (pedal) {
      EXPECT_EQ(PedalLatch, 1) << "the wait's poll did not see the press";
    }
    vcl::ProcessMessages();
    Poll(3);
    EXPECT_EQ(Marks(), before + 1) << "the press or request in the wait was lost, or marked twice";
    ExpectLaserOffAndParked();
    SetPedal(false);
    TearDown();
  }
}

// The poll's state machine: noise is ignored, a press marks once until a release is read,
// and a press that ends a preview leaves the latch clear.
TEST(PedalPoll, ActsOnAPressEdge) {
  using markrun::PedalAction;
  struct Case { bool first, second; BYTE latch; bool preview; PedalAction action; BYTE after; };
  const Case cases[] = {
      {true, false, 0, false, PedalAction::None, 0},  {false, true, 1, false, PedalAction::None, 1},
      {true, true, 0, false, PedalAction::Mark, 1},   {true, true, 1, false, PedalAction::None, 1},
      {false, false, 1, false, PedalAction::None, 0}, {true, true, 0, true, PedalAction::EndPreview, 0},
      {true, true, 1, true, PedalAction::None, 1},
  };
  for (const Case& c : cases) {
    BYTE latch = c.latch;
    EXPECT_EQ(markrun::PedalPoll(c.first, c.second, latch, c.preview), c.action)
        << c.first << c.second << int(c.latch) << c.preview;
    EXPECT_EQ(latch, c.after);
  }
}

TEST_F(PedalTest, OptionOffStopsThePollAndTheStatusRepaint) {
  StartWithPedal();
  mnuPedalEnabledClick(*MainForm, MainForm);
  EXPECT_FALSE(MainForm->timSystem->Enabled());
  EXPECT_FALSE(MainForm->timSystem->Fire());
  FormActivate(*MainForm, MainForm);
  EXPECT_FALSE(MainForm->timSystem->Enabled());
}

// Regression: a press that ended a range preview kept the latch, so a pedal still held did
// not mark; held on, it marks at the next poll, once. Pressed and released quickly, the
// press only ends the preview.
TEST_F(PedalTest, PressDuringRangePreviewEndsItAndMarksWhenHeld) {
  StartWithPedal();
  for (bool held : {true, false}) {
    SCOPED_TRACE(held);
    const int before = Marks();
    SetPedal(false);
    Poll();
    int calls = 0;
    vcl::SetProcessMessagesCallback([&calls] {
      if (++calls == 5) SetPedal(true);
      if (calls == 5) MainForm->timSystem->Fire();
    });
    spbnPrevRangeClick(*MainForm, MainForm->Button("spbnPrevRange"));
    vcl::SetProcessMessagesCallback(nullptr);
    EXPECT_FALSE(MainForm->Button("spbnPrevRange")->Down());
    EXPECT_FALSE(MainForm->MenuItem("mnuPrevPosition")->Checked());
    EXPECT_EQ(Marks(), before);
    if (!held) SetPedal(false);
    Poll(5);
    EXPECT_EQ(Marks(), before + (held ? 1 : 0));
    ExpectLaserOffAndParked();
  }
  SetPedal(false);
}

// The toggle, the menu item and the stop button end a preview; the pointer laser never
// fires, and the beam goes back to its origin.
TEST_F(DeviceTest, RangePreviewTracesUntilStopped) {
  StartDevice(kDeviceYag);
  AddSquares(2);
  TSpeedButton* range = Switch("spbnPrevRange");
  EXPECT_EQ(range->Hint(), "预览打标范围");
  EXPECT_EQ(MainForm->MenuItem("mnuPrevPosition")->ShortCut(), static_cast<TShortCut>(VK_F8));
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    testsupport::ClearHardwareRecord();
    AtMessageProcessing(9, [how, range] {
      EXPECT_TRUE(MainForm->Button("spbnStop")->Enabled());
      if (how == 0) Press(range);
      if (how == 1) MainForm->MenuItem("mnuPrevPosition")->Click();
      if (how == 2) spbnStopClick(*MainForm, nullptr);
    });
    Press(range);
    vcl::SetProcessMessagesCallback(nullptr);
    EXPECT_FALSE(range->Down());
    EXPECT_FALSE(MainForm->Button("spbnStop")->Enabled());
    EXPECT_EQ(LaserOnCount(), 0);
    EXPECT_GE(GalvoCount(), 8);
    ExpectLaserOffAndParked();
  }
}

// With the stop button hidden the form takes the capture, so a click anywhere ends the
// preview; the capture is given back afterwards.
TEST_F(DeviceTest, RangePreviewStopsWithTheStopButtonHidden) {
  StartDevice(kDeviceFiber);
  AddSquares(1);
  ASSERT_FALSE(MainForm->Button("spbnStop")->Visible());
  AtMessageProcessing(6, [] {
    EXPECT_TRUE(MainForm->MouseCapture());
    MainForm->MouseDown(mbLeft, TShiftState(), 300, 300);
    MainForm->MouseUp(mbLeft, TShiftState(), 300, 300);
  });
  Press(Switch("spbnPrevRange"));
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_FALSE(Switch("spbnPrevRange")->Down());
  EXPECT_FALSE(MainForm->MouseCapture());
  EXPECT_FALSE(MainForm->OnMouseDown);
  ExpectLaserOffAndParked();
}

TEST_F(DeviceTest, RangePreviewOfAnEmptyDocumentEndsAtOnce) {
  StartDevice(kDeviceYag);
  Press(Switch("spbnPrevRange"));
  EXPECT_FALSE(Switch("spbnPrevRange")->Down());
  EXPECT_FALSE(MainForm->MenuItem("mnuPrevPosition")->Checked());
  EXPECT_EQ(GalvoCount(), 0);
}

// The sleep timer after the idle delay: YAG work mode goes to sleep once and the gate to
// idle on every tick, CO2 gets its wake-up current; SleepDnDelay 0 never sleeps.
TEST_F(DeviceTest, SleepTimerSendsTheIdleSourceToSleep) {
  struct Case { int device; int flag; int delay; bool sleeps; };
  const Case cases[] = {{kDeviceYag, 0x0A, 1000, true}, {kDeviceYag, 0x0A, 0, false},
                        {kDeviceYag, 0x00, 1000, true}, {kDeviceCo2, 0x00, 1000, true},
                        {kDeviceCo2, 0x00, 0, false},   {kDeviceFiber, 0x00, 1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device << "/" << c.flag << "/" << c.delay);
    StartDevice(c.device, 0,
                "HardCtrlFlag=" + std::to_string(c.flag) + "\nSleepDnDelay=" +
                    std::to_string(c.delay) + "\nSleepCurrent=0\n");
    if (c.flag & 0x08) Press(Switch("spbtnWorkMode"));
    SetGateOutput(0);  // as a run leaves it
    const WORD gateBefore = PortBoard().ControlWord() & kYagGate;
    RunStamp = win::PerfCounter();
    MainForm->timSleep->SetEnabled(true);
    testsupport::ClearHardwareRecord();
    MainForm->timSleep->Fire();  // not yet idle long enough
    EXPECT_TRUE(Events().empty()) << testsupport::Describe(Events());
    Sleep(1500);
    MainForm->timSleep->Fire();
    MainForm->timSleep->Fire();
    const auto commands = SupplyCommands();
    if (c.device == kDeviceYag) {
      EXPECT_EQ((PortBoard().ControlWord() & kYagGate) != gateBefore, c.sleeps);
      EXPECT_EQ(std::count(commands.begin(), commands.end(), 0xEEu), c.sleeps && c.flag ? 1 : 0);
      if (c.flag & 0x08) {
        EXPECT_EQ(Switch("spbtnWorkMode")->Down(), !c.sleeps);
      }
    }
    if (c.device == kDeviceCo2) {
      EXPECT_EQ(SleepCurrent, c.sleeps ? 10.0 : 0.0);
    }
    if (c.device == kDeviceFiber) {
      EXPECT_TRUE(Events().empty());
    }
    TearDown();
  }
}

}  // namespace
}  // namespace markcontrol_test
