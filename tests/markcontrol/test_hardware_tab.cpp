// The hardware page's switches on the recorded hardware, the sleep/work waits, the laser
// switch and its menu item, the pen list, and the input monitor command.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <thread>

#include "document/object_data.h"
#include "markcontrol/settings_commands.h"
#include "marking/marking_run.h"
#include "marking/moni_port.h"
#include "marking/window_messages.h"
#include "platform/win/winmessage.h"
#include "tests/markcontrol/device_fixture.h"

namespace markcontrol_test {
namespace {

// Each plain switch sets its output bit when it goes down and clears it when it comes up,
// and shows picture 9 or 10.
TEST_F(DeviceTest, PlainSwitchesDriveTheirOutputsAndGlyphs) {
  struct Case { int device; const char* name; int bit; };
  const Case cases[] = {{kDeviceCo2, "sbAlign", kCo2Pointer},
                        {kDeviceCo2, "spbnShutterOn", kCo2Shutter},
                        {kDeviceCo2, "sbtEnable", kCo2Enable},
                        {kDeviceFiber, "spbtnStatus", kFiberStatus}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDevice(c.device);
    Press(Switch(c.name));
    EXPECT_TRUE(Switch(c.name)->Down());
    EXPECT_EQ(LastControlWord() & c.bit, c.bit);
    EXPECT_EQ(GlyphColour(c.name), clLime);
    Press(Switch(c.name));
    EXPECT_FALSE(Switch(c.name)->Down());
    EXPECT_EQ(LastControlWord() & c.bit, 0);
    EXPECT_EQ(GlyphColour(c.name), clRed);
    TearDown();
  }
}

// Regression: a click refused during a run still changed its control: the CO2 "光闸" stayed
// down while the shutter bit 0x0002 was clear, and a check box stayed changed. Clicked in the
// wait of loop marking (the run's stop button holds the mouse while it marks): the refused
// clicks put their controls back, the loop toggle still ends its own loop, and once the run
// has ended the same click switches.
TEST_F(DeviceTest, RefusedClickDuringARunPutsTheSwitchBack) {
  StartDevice(kDeviceCo2);
  MarkType = 3;
  AddSquares(1);
  TSpeedButton* shutter = Switch("spbnShutterOn");
  TSpeedButton* loop = Switch("spbnAutoMark");
  auto* check = dynamic_cast<TCheckBox*>(MainForm->FindComponent("chkSerialMark"));
  ASSERT_NE(check, nullptr);
  const bool checked = check->Checked();
  const int before = LaserOnTotTimes;
  bool clicked = false;
  vcl::SetProcessMessagesCallback([&] {
    if (MarkingBusy || !MarkingRunInProgress()) return;  // only between two passes
    const int passes = LaserOnTotTimes - before;
    if (passes == 1 && !clicked) {
      clicked = true;
      ClickOn(shutter);
      ClickOn(check);
      EXPECT_FALSE(shutter->Down());
      EXPECT_EQ(check->Checked(), checked);
    } else if (passes == 2 && loop->Down()) {
      ClickOn(loop);
    }
  });
  MainForm->spnedtLoopNum->SetValue(5);
  MainForm->spnedtDelayTime->SetValue(20);
  loop->SetDown(true);
  spbnAutoMarkClick(*MainForm, loop);
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(LaserOnTotTimes, before + 2);
  EXPECT_FALSE(shutter->Down());
  EXPECT_EQ(LastControlWord() & kCo2Shutter, 0);
  EXPECT_EQ(check->Checked(), checked);
  ExpectLaserOffAndParked();

  ClickOn(shutter);
  EXPECT_TRUE(shutter->Down());
  EXPECT_EQ(LastControlWord() & kCo2Shutter, kCo2Shutter);
  EXPECT_EQ(GlyphColour("spbnShutterOn"), clLime);
}

TEST_F(DeviceTest, SupplyStartAndStopSendTheirCommands) {
  StartDevice(kDeviceYag, 0, "HardCtrlFlag=10\n");
  Press(Switch("spbtnStartLight"));
  EXPECT_EQ(SupplyCommands(), (std::vector<unsigned>{0xBB, 0xCC}));
  EXPECT_EQ(GlyphColour("spbtnStartLight"), clLime);
  EXPECT_EQ(GlyphColour("spbtnStopLight"), clRed);
  testsupport::ClearHardwareRecord();
  Press(Switch("spbtnStopLight"));
  EXPECT_FALSE(Switch("spbtnStartLight")->Down());
  EXPECT_EQ(SupplyCommands(), (std::vector<unsigned>{0xBB, 0xEE, 0x55}));
  EXPECT_EQ(GlyphColour("spbtnStopLight"), clLime);
  EXPECT_EQ(GlyphColour("spbtnStartLight"), clRed);
}

// Starting the supply in work mode sends the source to sleep first.
TEST_F(DeviceTest, StartFromWorkModeSleepsFirst) {
  StartDevice(kDeviceYag, 0, "HardCtrlFlag=10\n");
  Press(Switch("spbtnWorkMode"));
  ASSERT_TRUE(Switch("spbtnWorkMode")->Down());
  testsupport::ClearHardwareRecord();
  Press(Switch("spbtnStartLight"));
  EXPECT_FALSE(Switch("spbtnWorkMode")->Down());
  EXPECT_EQ(SupplyCommands(), (std::vector<unsigned>{0xEE, 0xBB, 0xCC}));
  EXPECT_EQ(GlyphColour("spbtnWorkMode"), clRed);
}

// Regression: "启动" in work mode sleeps the source first and waits SleepUpDelay; a
// termination in that wait still started the supply (0xBB, and 0xCC 100 ms after the end was
// asked) and left "启动" down, pressed by the operator or by the first direct mark (F5). Nothing
// starts once the end is asked: the switch comes back up and the window closes with the
// supply's stop. When the close is called off at the save question the program goes on: a
// close called off kept the end asked, and every command stayed refused until a restart; now
// the same press starts the supply, F5 too rather than marking on a supply never started.
TEST_F(DeviceTest, ATerminationInTheStartsSleepStartsNothing) {
  struct Case {
    const char* press;
    bool calledOff;
    bool stoppedFirst;  // "停止" down before: the click's change is put back
  };
  for (const Case& c : {Case{"click", true, false}, Case{"F5", true, false},
                        Case{"click", false, true}}) {
    SCOPED_TRACE(std::string(c.press) + (c.calledOff ? ", close called off" : ", closed"));
    StartDevice(kDeviceYag, 0, "HardCtrlFlag=10\nSleepUpDelay=3000\n");
    AddSquares(1);
    MarkType = 3;  // F5 marks directly, and first starts the supply
    TSpeedButton* start = Switch("spbtnStartLight");
    TSpeedButton* stop = Switch("spbtnStopLight");
    TSpeedButton* work = Switch("spbtnWorkMode");
    const auto press = [&c, start] {
      if (c.press == std::string("F5"))
        testsupport::SystemKey(MainForm->Widget(), Qt::Key_F5);
      else
        ClickOn(start);
    };
    if (c.stoppedFirst) ClickOn(stop);
    ClickOn(work);
    ASSERT_TRUE(work->Down());
    Doc().Modified = c.calledOff;
    testsupport::ClearHardwareRecord();
    // 300 ms into the sleep's wait the termination's close request reaches the window thread.
    win::SetVirtualClockAlarm(
        win::PerfCounter() + 300 * (win::kPerfFrequency / 1000),
        [](void*) { QTimer::singleShot(0, [] { MainForm->Close(); }); }, nullptr);
    testsupport::UiScript ui;
    if (c.calledOff) ui.ExpectMessageBox("退出", "当前图形已被修改,保存它吗?", IDCANCEL);
    press();
    win::SetVirtualClockAlarm(0, nullptr, nullptr);
    EXPECT_EQ(SupplyCommands(), std::vector<unsigned>{0xEE}) << testsupport::Describe(Events());
    EXPECT_FALSE(start->Down());
    EXPECT_EQ(stop->Down(), c.stoppedFirst);
    EXPECT_EQ(GlyphColour("spbtnStartLight"), clRed);
    vcl::ProcessMessages();  // the close, once the wait has ended
    ui.Finish();
    EXPECT_EQ(LaserIsOn, 0);
    if (c.calledOff) {
      ASSERT_TRUE(MainForm->Visible());
      testsupport::ClearHardwareRecord();
      press();
      EXPECT_TRUE(start->Down());
      EXPECT_EQ(SupplyCommands(), (std::vector<unsigned>{0xBB, 0xCC}));
      EXPECT_EQ(GalvoCount(), 0) << "marked on a supply never started";
    } else {
      EXPECT_FALSE(MainForm->Visible());
      EXPECT_EQ(SupplyCommands(), (std::vector<unsigned>{0xEE, 0xEE, 0xBB, 0xEE, 0x55}));
    }
    TearDown();
  }
}

// Work sends 0xDD, sleep 0xEE; each waits CurrWaitTime (100 ms) and then SleepUpDelay, or
// 100 ms when that is below 50.
TEST_F(DeviceTest, WorkAndSleepWaitOnTheVirtualClock) {
  struct Case { int sleepUp; double lastWait; };
  for (const Case& c : {Case{30, 100.0}, Case{500, 500.0}}) {
    SCOPED_TRACE(c.sleepUp);
    StartDevice(kDeviceYag, 0, "HardCtrlFlag=10\nSleepUpDelay=" + std::to_string(c.sleepUp) + "\n");
    for (const unsigned command : {0xDDu, 0xEEu}) {
      testsupport::ClearHardwareRecord();
      const double ms = MillisecondsOf([] { Press(Switch("spbtnWorkMode")); });
      EXPECT_EQ(SupplyCommands(), std::vector<unsigned>{command});
      EXPECT_GE(ms, 100.0 + c.lastWait);
      EXPECT_LT(ms, 100.0 + c.lastWait + 5.0);
    }
    TearDown();
  }
}

// The fibre source's work switch reloads pen 0 and its sleep sets the sleep power.
TEST_F(DeviceTest, FibreWorkSwitchSetsThePower) {
  StartDevice(kDeviceFiber, 0, "SleepCurrent=20\n");
  Press(Switch("spbtnWorkMode"));
  EXPECT_EQ(GlyphColour("spbtnWorkMode"), clLime);
  Press(Switch("spbtnWorkMode"));
  EXPECT_EQ(PortBoard().LastPowerValue(), static_cast<int>(SleepCurrent * 2.55));
  EXPECT_EQ(GlyphColour("spbtnWorkMode"), clRed);
}

// Ctrl+Q twice switches the laser on and off; the button follows the menu check however
// it is pressed, and the idle sleep pauses while the laser is on with HardCtrlFlag 0x08.
TEST_F(DeviceTest, LaserSwitchFollowsTheMenuCheck) {
  StartDevice(kDeviceFiber, 0, "HardCtrlFlag=8\n");
  TMenuItem* item = MainForm->MenuItem("menuLaserOn");
  EXPECT_EQ(item->ShortCut(), static_cast<TShortCut>(scCtrl | 'Q'));
  MainForm->timSleep->SetEnabled(true);
  item->Click();
  EXPECT_TRUE(item->Checked());
  EXPECT_TRUE(Switch("spbnLaserOn")->Down());
  EXPECT_EQ(LaserIsOn, 1);
  EXPECT_FALSE(MainForm->timSleep->Enabled());
  EXPECT_EQ(GlyphColour("spbnLaserOn"), clLime);
  item->Click();
  EXPECT_FALSE(Switch("spbnLaserOn")->Down());
  EXPECT_EQ(LaserIsOn, 0);
  EXPECT_TRUE(MainForm->timSleep->Enabled());

  Press(Switch("spbnLaserOn"));
  EXPECT_TRUE(item->Checked());
  EXPECT_EQ(LaserIsOn, 1);
  item->Click();
  EXPECT_FALSE(Switch("spbnLaserOn")->Down());
  EXPECT_EQ(LaserIsOn, 0);
  EXPECT_EQ(Events().back().kind, HwKind::LaserOff) << testsupport::Describe(Events());
}

// Regression: with the YAG's sleep mode the idle timer's sleep waited SleepUpDelay inside a run
// of its own, and every key pressed in it was refused without a sign. A wait that marks nothing
// holds the operator's input: F7 pressed as the window system queues it during the wait opens
// nothing then (the pump of a run, which the test makes deliver the window system's events as
// the display's dispatcher does, is not run), and its dialog once the wait has ended.
TEST_F(DeviceTest, AKeyDuringTheIdleSleepActsOnceTheWaitHasEnded) {
  StartDevice(kDeviceYag, 0, "HardCtrlFlag=10\nSleepDnDelay=4000\nSleepUpDelay=3000\n");
  AttachSettingsCommands(*MainForm);
  TSpeedButton* work = Switch("spbtnWorkMode");
  work->SetDown(true);
  RunStamp = win::PerfCounter() - 10 * win::kPerfFrequency;
  const std::int64_t start = win::PerfCounter();
  win::SetVirtualClockAlarm(
      start + 300 * (win::kPerfFrequency / 1000),
      [](void*) { testsupport::QueueSystemKey(MainForm->Widget(), Qt::Key_F7); }, nullptr);
  vcl::SetProcessMessagesCallback([] { testsupport::DeliverWindowSystemEvents(); });
  {
    testsupport::UiScript ui;  // strict: nothing opens during the wait
    MainForm->timSleep->OnTimer(MainForm->timSleep);
    ui.Finish();
  }
  EXPECT_GE(win::PerfCounter() - start, 3 * win::kPerfFrequency) << "the sleep did not wait";
  EXPECT_FALSE(work->Down());
  EXPECT_FALSE(MarkingRunInProgress());
  testsupport::UiScript ui;
  int opened = 0;
  ui.ExpectModal(vcl::UiScript::kAny, [&](vcl::UiRequest&) {
    ++opened;
    return mrCancel;
  });
  vcl::ProcessMessages();
  vcl::SetProcessMessagesCallback(nullptr);
  ui.Finish();
  EXPECT_EQ(opened, 1) << "the key was lost";
}

// Regression: the work/sleep switch's wait and the idle timer's sleep (SleepUpDelay, here 3 s)
// took no key or click and showed nothing of it: the arrow cursor, "就绪", the switch down
// without its picture. All through the wait every window shows the wait cursor, over a dialog
// open meanwhile too, the status bar what it waits for and the switch the mode asked for;
// after it the cursor and the hint are back.
TEST_F(DeviceTest, AQuietWaitShowsThatTheProgramIsBusy) {
  struct Look {
    bool waitCursor = false;
    QWidget* modal = nullptr;
    AnsiString text;
    TColor glyph = clNone;
  };
  static std::vector<Look> looks;
  static std::vector<std::int64_t> lookAt;
  // Looks at the program at each of the ticks, from inside the wait.
  static void (*look)(void*) = [](void*) {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    looks.push_back({Screen->Cursor() == crHourGlass && cursor && cursor->shape() == Qt::WaitCursor,
                     QApplication::activeModalWidget(), MainForm->Panel(StatusPanelHint)->Text(),
                     GlyphColour("spbtnWorkMode")});
    if (looks.size() < lookAt.size()) win::SetVirtualClockAlarm(lookAt[looks.size()], look, nullptr);
  };
  const auto lookDuringTheNext = [](std::int64_t ms) {
    looks.clear();
    const std::int64_t now = win::PerfCounter(), tick = win::kPerfFrequency / 1000;
    lookAt = {now + 100 * tick, now + (ms - 100) * tick};
    win::SetVirtualClockAlarm(lookAt[0], look, nullptr);
  };
  const auto expectBusyThroughout = [](const char* text, TColor glyph, QWidget* modal) {
    ASSERT_EQ(looks.size(), 2u) << "the wait ended early";
    for (const Look& l : looks) {
      EXPECT_TRUE(l.waitCursor) << "no wait cursor during the wait";
      EXPECT_EQ(l.text, text) << "the status bar does not say what the wait waits for";
      EXPECT_EQ(l.glyph, glyph) << "the switch does not show the mode asked for";
      EXPECT_EQ(l.modal, modal);
    }
  };
  const auto expectIdle = [] {
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor stayed";
    EXPECT_EQ(MainForm->Panel(StatusPanelHint)->Text(), "就绪");
  };
  StartDevice(kDeviceYag, 0, "HardCtrlFlag=10\nSleepDnDelay=4000\nSleepUpDelay=3000\n");
  AttachSettingsCommands(*MainForm);
  TSpeedButton* work = Switch("spbtnWorkMode");
  ASSERT_FALSE(work->Down());

  // The switch clicked on the main window: to work.
  lookDuringTheNext(3000);
  ClickOn(work);
  win::SetVirtualClockAlarm(0, nullptr, nullptr);
  EXPECT_TRUE(work->Down());
  expectBusyThroughout("正在等待激光器进入工作状态...", clLime, nullptr);
  expectIdle();
  EXPECT_EQ(GlyphColour("spbtnWorkMode"), clLime);

  // The idle timer's sleep while the settings dialog (F7) is open.
  RunStamp = win::PerfCounter() - 10 * win::kPerfFrequency;
  testsupport::UiScript ui;
  QWidget* dialog = nullptr;
  ui.ExpectModal(vcl::UiScript::kAny, [&](vcl::UiRequest& r) {
    auto* form = dynamic_cast<TForm*>(r.component);
    QTimer::singleShot(0, [&, form] {
      dialog = form->Widget();
      lookDuringTheNext(3000);
      MainForm->timSleep->OnTimer(MainForm->timSleep);
      win::SetVirtualClockAlarm(0, nullptr, nullptr);
      form->SetModalResult(mrCancel);
    });
    return r.real();
  });
  testsupport::SystemKey(MainForm->Widget(), Qt::Key_F7);
  ui.Finish();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(work->Down());
  expectBusyThroughout("正在等待激光器进入休眠状态...", clRed, dialog);
  expectIdle();
  EXPECT_EQ(GlyphColour("spbtnWorkMode"), clRed);
}

// Regression: once the idle timer had slept the source (YAG, SleepDnDelay 20 s, SleepUpDelay
// 600 ms), a click on 休眠/工作 sent the work command 0xDD and 0.3 s later the sleep command
// 0xEE, and the switch showed sleep again: the sleep timer came due in the wake's wait (which
// runs the toolkit's timers), found the idle time past SleepDnDelay (it restarts only after the
// wait) and the switch down, and slept the source inside its own wake. The timer leaves the
// source and the switch to the wait; the idle sleep comes SleepDnDelay after the wake, once.
TEST_F(DeviceTest, TheSleepTimerInAWakesWaitLeavesTheSourceAwake) {
  StartDevice(kDeviceYag, 0, "HardCtrlFlag=10\nSleepDnDelay=20000\nSleepUpDelay=600\n");
  TSpeedButton* work = Switch("spbtnWorkMode");
  MainForm->timSleep->SetEnabled(true);
  ClickOn(work);
  RunStamp = win::PerfCounter() - 30 * win::kPerfFrequency;
  ASSERT_TRUE(MainForm->timSleep->Fire());
  ASSERT_FALSE(work->Down()) << "the idle timer did not sleep the source";
  static bool ranInTheWait;
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    ranInTheWait = false;
    testsupport::ClearHardwareRecord();
    // 300 ms into the wake's wait the sleep timer comes due.
    win::SetVirtualClockAlarm(
        win::PerfCounter() + 300 * (win::kPerfFrequency / 1000),
        [](void*) {
          QTimer::singleShot(0, [] {
            ranInTheWait = MarkingRunInProgress();
            MainForm->timSleep->Fire();
          });
        },
        nullptr);
    ClickOn(work);
    win::SetVirtualClockAlarm(0, nullptr, nullptr);
    EXPECT_TRUE(ranInTheWait) << "the wait did not run the timer";
    EXPECT_TRUE(work->Down());
    EXPECT_EQ(GlyphColour("spbtnWorkMode"), clLime);
    EXPECT_EQ(SupplyCommands(), std::vector<unsigned>{0xDD}) << testsupport::Describe(Events());
    EXPECT_EQ(Events().size(), 1u) << testsupport::Describe(Events());
    EXPECT_EQ(LaserIsOn, 0);
    // The idle time restarted with the wake: the next ticks leave the source awake until
    // SleepDnDelay has passed, and then sleep it once.
    testsupport::ClearHardwareRecord();
    ASSERT_TRUE(MainForm->timSleep->Fire());
    EXPECT_TRUE(work->Down());
    win::AdvanceVirtualClock(20 * win::kPerfFrequency + win::kPerfFrequency / 2);
    ASSERT_TRUE(MainForm->timSleep->Fire());
    ASSERT_TRUE(MainForm->timSleep->Fire());
    EXPECT_FALSE(work->Down());
    EXPECT_EQ(SupplyCommands(), std::vector<unsigned>{0xEE});
  }
}

// A double click on a pen row sets the selection's pen and colour as they stand: it took an
// undo snapshot and marked the drawing modified, which the pen list does not.
TEST_F(DeviceTest, PenRowDoubleClickAssignsPenAndColourWithoutAnUndoStep) {
  StartDevice(1, 0, "LayerColor3=1193046\n");
  AddSquares(3);
  Doc().ToggleSelect(0);
  Doc().ToggleSelect(2);
  TListBox* list = MainForm->lbLayerPara;
  for (std::uint8_t modified : {0, 1}) {
    SCOPED_TRACE(int(modified));
    for (int i = 0; i < 3; ++i) Doc().ObjectAt(i)->PenIndex = 0;
    Doc().Modified = modified;
    const int top = Doc().HistoryTop;
    const bool couldUndo = Doc().CanUndo();
    const TRect row = list->ItemRect(3);
    QWidget* widget = list->Widget();
    const QPointF at(row.Left + 5, row.Top + 3);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(widget, &event);
    }
    EXPECT_EQ(list->ItemIndex(), 3);
    for (int i : {0, 2}) {
      EXPECT_EQ(Doc().ObjectAt(i)->PenIndex, 3);
      EXPECT_EQ(Doc().ObjectAt(i)->PenColor, 1193046);
    }
    EXPECT_EQ(Doc().ObjectAt(1)->PenIndex, 0);
    EXPECT_EQ(Doc().Modified, modified);
    EXPECT_EQ(Doc().HistoryTop, top);
    EXPECT_EQ(Doc().CanUndo(), couldUndo);
  }

  // Each row is painted in its pen's colour.
  TCanvas* canvas = list->Canvas;
  lbLayerParaDrawItem(*MainForm, 3, list->ItemRect(3));
  EXPECT_EQ(canvas->Pixels(list->ItemRect(3).Right - 4, list->ItemRect(3).Top + 2),
            static_cast<TColor>(1193046));
}

// The monitor started from the menu reports the input byte and the heartbeat on the
// window thread; a second start replaces it, and shutdown stops it.
TEST_F(DeviceTest, StartMoniReportsInputsToTheWindow) {
  StartDevice(kDeviceCo2);
  testsupport::SetPortInput(5);
  std::vector<std::pair<WPARAM, LPARAM>> messages;
  bool otherThread = false;
  const DWORD windowThread = GetCurrentThreadId();
  MainForm->OnHardwareNotify = [&](TMessage& m) {
    messages.emplace_back(m.WParam, m.LParam);
    otherThread |= GetCurrentThreadId() != windowThread;
  };
  menuStartMoniClick(*MainForm, MainForm);
  EXPECT_EQ(MainForm->stPrompt->Caption(), "开始监控系统");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (messages.size() < 4 && std::chrono::steady_clock::now() < until) {
    win::DispatchPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  using M = std::pair<WPARAM, LPARAM>;
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(std::vector<M>(messages.begin(), messages.begin() + 4),
            (std::vector<M>{{333, 5}, {333, 1}, {333, 5}, {333, 2}}));
  EXPECT_FALSE(otherThread);

  menuStartMoniClick(*MainForm, MainForm);
  ASSERT_NE(MainForm->PortMonitor, nullptr);
  EXPECT_TRUE(MainForm->PortMonitor->Running());
  MainForm->Close();
  EXPECT_EQ(MainForm->PortMonitor, nullptr);
  MainForm->OnHardwareNotify = nullptr;
}

}  // namespace
}  // namespace markcontrol_test
