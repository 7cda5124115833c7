// The program entry run whole: start-up, the editing commands bound to the window and the
// object picker made before the message loop, and the shutdown once the window closes.
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/program.h"
#include "app/shutdown_signals.h"
#include "document/parameter_array.h"
#include "document/segment.h"
#include "editing/obj_sel_form.h"
#include "mainwindow/window_side.h"
#include "markcontrol/mark_commands.h"
#include "markcontrol/mark_form.h"
#include "markcontrol/mark_para_set.h"
#include "markcontrol/scale_form.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/marking_run.h"
#include "marking/marking_ui.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/win/winmessage.h"
#include "tests/mainwindow/main_window_fixture.h"
#include "tests/markcontrol/watchdog.h"

namespace {

char kName[] = "brevix";
char* kArgv[] = {kName, nullptr};

class ProgramTest : public mainwindow_test::MainWindowTest {
 protected:
  // Runs once the message loop has started, in place of an earlier round's step; the timer
  // dies with the test, so a run that never reaches the loop leaves nothing behind for the
  // next test.
  void AtLoopStart(std::function<void()> step) {
    timer_.setSingleShot(true);
    QObject::disconnect(&timer_, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(&timer_, &QTimer::timeout, std::move(step));
    timer_.start(0);
  }
  // The window still open with its drawing: what a form closed before the shutdown sees.
  static bool WindowOpen() { return MainForm && MainForm->Visible() && ActiveDocument; }

 private:
  QTimer timer_;
};

TEST_F(ProgramTest, BindsTheEditingCommandsAndStopsTheHardwareWhenTheWindowCloses) {
  SetRegistry("DeviceType", "2");
  bool ran = false;
  AtLoopStart([&ran] {
    ran = true;
    // The loop ends only when the window closes, whatever the checks find.
    if (!MainForm || !ActiveDocument) return Application->Terminate();
    EXPECT_TRUE(MainForm->Visible());
    EXPECT_NE(frmObjSel, nullptr);
    const double points[] = {1000, 1000, 5000, 5000};
    ActiveDocument->AddObject(META_POLYLINE, 2, 1, points);
    MainForm->MenuItem("SelectAll")->Click();
    EXPECT_EQ(ActiveDocument->SelectedCount, 1);
    ActiveDocument->Modified = 0;
    testsupport::ClearHardwareRecord();
    MainForm->Close();
  });
  EXPECT_EQ(RunProgram(1, kArgv), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(MainForm, nullptr);
  EXPECT_EQ(frmObjSel, nullptr);
  ExpectRecordEndsWithYagRestState();
  EXPECT_FALSE(HardwareLibraryBound());
}

// Regression: a control renamed in the layout left its command bound to nothing, silently.
TEST_F(ProgramTest, EveryCommandFindsTheItemOrControlItIsBoundTo) {
  Start();
  AttachProgramCommands(*MainForm);
  EXPECT_THAT(MainForm->UnboundCommandNames(), ::testing::IsEmpty());
  MainForm->BindClicks({{"spbnRenamed", &TMainForm::spbnRefreshClick}});
  EXPECT_THAT(MainForm->UnboundCommandNames(), ::testing::ElementsAre("spbnRenamed"));
}

// The board's lines of the hardware log as the record has the calls.
std::vector<std::string> LogLinesOf(const std::vector<SimWinIoEntry>& record) {
  std::vector<std::string> lines;
  for (const SimWinIoEntry& e : record) {
    char line[80];
    const auto t = static_cast<long long>(e.tick);
    if (e.kind == winio::kOut || e.kind == winio::kOut98)
      std::snprintf(line, sizeof line, "t=%lld out 0x%03X 0x%02X", t, e.port, e.value);
    else if (e.kind == winio::kInit || e.kind == winio::kFree || e.kind == winio::kCheck)
      std::snprintf(line, sizeof line, "t=%lld call %s", t,
                    e.kind == winio::kInit ? "InitWinIo"
                    : e.kind == winio::kFree ? "FreeWinIo"
                                             : "check_io");
    else
      continue;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Regression: SIGTERM, SIGINT and SIGHUP ended the program without the laser source's stop
// state, without releasing the card and without writing the settings. The hardware log
// holds every output up to the end.
TEST_F(ProgramTest, TerminatingSignalsEndTheProgramThroughTheNormalShutdown) {
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    TearDown();
    SetUp();
    for (const char* file : {"INI/System.Ini", "INI/LayerPaE.INI"})
      std::filesystem::remove(Folder() + file);
    SetRegistry("DeviceType", "2");
    const std::string log = Folder() + "hardware.log";
    testsupport::SetHardwareLog(log);
    bool raised = false;
    AtLoopStart([&raised, number] {
      if (!MainForm) return Application->Terminate();
      testsupport::ClearHardwareRecord();
      raised = raise(number) == 0;
    });
    EXPECT_EQ(RunProgram(1, kArgv), 0);
    EXPECT_TRUE(raised);
    const std::vector<std::string> expected = LogLinesOf(testsupport::ReadWinIoRecord());
    const std::vector<std::string> written = FileLines(log);
    testsupport::SetHardwareLog("");
    ASSERT_GE(written.size(), expected.size());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::vector<std::string>(written.end() - static_cast<std::ptrdiff_t>(expected.size()),
                                       written.end()),
              expected);
    EXPECT_EQ(MainForm, nullptr);
    ExpectRecordEndsWithYagRestState();
    EXPECT_FALSE(HardwareLibraryBound());
    EXPECT_NE(IniValue("System.Ini", "Pass0", "SaveTime"), "<missing>");
    EXPECT_NE(IniValue("LayerPaE.INI", "Pass0", "SaveTime"), "<missing>");
  }
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the former action is back after the program";
}

// The window's shutdown frees what a modal form may be working on: a signal closes the
// modal form first, and the window once the form has gone.
TEST_F(ProgramTest, SignalDuringAModalFormClosesTheFormThenTheWindow) {
  SetRegistry("DeviceType", "2");
  testsupport::UiScript ui;
  bool windowOpenAfterForm = false;
  ui.ExpectModal(vcl::UiScript::kAny, [&](vcl::UiRequest& r) {
    raise(SIGTERM);
    const int result = r.real();  // the real modal loop, until the signal ends it
    windowOpenAfterForm = WindowOpen();
    return result;
  });
  TModalResult shown = mrNone;
  AtLoopStart([&shown] {
    if (!MainForm) return Application->Terminate();
    testsupport::ClearHardwareRecord();
    shown = (new TForm(MainForm))->ShowModal();
  });
  {
    // A form the signal leaves open waits in its modal loop for ever.
    markcontrol_test::Watchdog bound("the program after SIGTERM in a modal form",
                                     std::chrono::seconds(20));
    EXPECT_EQ(RunProgram(1, kArgv), 0);
  }
  EXPECT_EQ(shown, mrCancel);
  EXPECT_TRUE(windowOpenAfterForm);
  EXPECT_EQ(MainForm, nullptr);
  ExpectRecordEndsWithYagRestState();
}

// Regression: with the pen dialog refusing every close after a limit reset, SIGTERM's close
// retried every 50 ms for ever; and a dialog made without an owner (the rotate dialog) was
// not closed at all, so the shutdown freed the drawing under it and the dialog stayed open.
// The pen dialog's close box is still refused; the signal closes each, then the window.
TEST_F(ProgramTest, SignalEndsTheProgramFromEveryModalForm) {
  struct Case {
    const char* menu;
    const char* caption;
  };
  const Case cases[] = {{"mnuMarkParaAdjust", vcl::UiScript::kAny}, {"mnuRotateObj", "旋转"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    TearDown();
    SetUp();
    SetRegistry("DeviceType", "2");
    testsupport::UiScript ui;
    TModalResult result = mrNone;
    bool openAtTheSignal = false, windowOpenAfterForm = false;
    ui.ExpectModal(c.caption, [&](vcl::UiRequest& r) {
      auto* form = static_cast<TForm*>(r.component);
      if (auto* pens = dynamic_cast<TfrmMarkParaSet*>(form)) {
        pens->LimitReset = 1;
        QTimer::singleShot(0, form->Widget(), [form] {
          QCloseEvent close;  // the title bar's close box
          QApplication::sendEvent(form->Widget(), &close);
        });
      }
      QTimer::singleShot(20, MainForm->Widget(), [form, &openAtTheSignal] {
        openAtTheSignal = TForm::InnermostModalForm() == form;
        raise(SIGTERM);
      });
      result = r.real();
      windowOpenAfterForm = WindowOpen();
      return result;
    });
    QTimer start;  // one per round, so no earlier round's step runs again
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&c] {
      if (!MainForm) return Application->Terminate();
      const double points[] = {1000, 1000, 5000, 5000};
      ActiveDocument->AddObject(META_POLYLINE, 2, 1, points);
      MainForm->MenuItem("SelectAll")->Click();
      ActiveDocument->Modified = 0;
      testsupport::ClearHardwareRecord();
      MainForm->MenuItem(c.menu)->Click();
    });
    start.start(0);
    {
      markcontrol_test::Watchdog bound("the program after SIGTERM in a modal form", std::chrono::seconds(20));
      EXPECT_EQ(RunProgram(1, kArgv), 0);
    }
    EXPECT_TRUE(openAtTheSignal);
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(windowOpenAfterForm);  // the form closed before the shutdown
    EXPECT_EQ(MainForm, nullptr);
    ExpectRecordEndsWithYagRestState();
  }
}

// Regression: SIGTERM while a box or file dialog was open inside a modal form waited for the
// operator (the form's flag is read by its own loop only, which waited inside the box's), and
// a box shown while a form was being made closed, but the form then opened alone after the
// shutdown. The boxes and dialogs here are the real ones: the signal ends each with the answer
// of nobody, then the form, then the window (the settings written); no form opens after it.
TEST_F(ProgramTest, SignalEndsTheProgramWhateverBoxOrDialogAFormShows) {
  // A form, and what shows the next form, box or dialog in it.
  struct Form {
    const char* caption;
    std::function<void(TForm&)> open;
  };
  struct Case {
    const char* name;
    const char* menu;
    std::vector<Form> forms;  // outermost first; none: the box is shown before a form
    vcl::UiKind kind;
    const char* caption;
    const char* text;
    int answer;  // what the signal leaves the box or dialog answering
  };
  const char* kAny = vcl::UiScript::kAny;
  const auto scale = [](TForm& f) -> TScaleForm& { return dynamic_cast<TScaleForm&>(f); };
  const Form calibration[] = {{"光学校正", [&](TForm& f) { scale(f).bitbtnMarkTest->Click(); }},
                              {"光学校正", [&](TForm& f) { scale(f).Button1->Click(); }},
                              {"光学校正", [&](TForm& f) { scale(f).Button2->Click(); }},
                              {"光学校正", [&](TForm& f) { scale(f).spbnParameterA->Click(); }}};
  const Form resettingPens{kAny, [](TForm& f) {
                             auto& pens = dynamic_cast<TfrmMarkParaSet&>(f);
                             pens.EdtPOnDelayBef->SetText("5000000");
                             pens.BitBtnExit->Click();
                           }};
  const char* const kReset = "参数设置不当，自动复位为默认值";
  const Case cases[] = {
      {"the calibration test's question", "mnuOpticalAdjust", {calibration[0]}, vcl::UiKind::MessageBox, "警告",
       kAny, IDNO},
      {"the calibration's import dialog", "mnuOpticalAdjust", {calibration[1]}, vcl::UiKind::OpenDialog, "导入",
       kAny, 0},
      {"the calibration's save dialog", "mnuOpticalAdjust", {calibration[2]}, vcl::UiKind::SaveDialog, "保存",
       kAny, 0},
      {"the pen dialog's reset box", "mnuMarkParaAdjust", {resettingPens}, vcl::UiKind::ShowMessage, kAny, kReset,
       IDOK},
      {"the reset box of the calibration's pen dialog", "mnuOpticalAdjust", {calibration[3], resettingPens},
       vcl::UiKind::ShowMessage, kAny, kReset, IDOK},
      {"a box while the settings form is made", "mnuLaserType", {}, vcl::UiKind::MessageBox, "警告", kAny, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (const char* file : {"INI/System.Ini", "INI/LayerPaE.INI"}) std::filesystem::remove(Folder() + file);
    // A curved set whose pulse speed its field would not take: held with a box as the
    // settings form is made.
    if (c.forms.empty())
      testsupport::WriteProgramFile(
          "INI/SETTINGS.INI",
          "[Default]\ncvDiam=50\ncvPartScale=1\ncvHomeMethod=0\ncvMarkMethod=0\nMotorMoundMethod=0\n"
          "MotorPulseFreq=1e308\nMotorDelay=100\nqm_lspeed=20\nqm_ldelay=2000\nhome_position_X=0\n"
          "home_position_Y=0\n");
    SetRegistry("DeviceType", "2");
    testsupport::UiScript ui;
    std::vector<TModalResult> results(c.forms.size(), mrNone);
    std::vector<char> windowOpenAfterForm(c.forms.size(), false);
    int answer = -1;
    bool windowOpenAfterBox = false;
    for (std::size_t i = 0; i < c.forms.size(); ++i) {
      ui.ExpectModal(c.forms[i].caption, [&, i](vcl::UiRequest& r) {
        auto* form = static_cast<TForm*>(r.component);
        QTimer::singleShot(0, form->Widget(), [&c, i, form] { c.forms[i].open(*form); });
        results[i] = r.real();
        windowOpenAfterForm[i] = WindowOpen();
        return results[i];
      });
    }
    ui.Expect(c.kind, c.caption, c.text, [&](vcl::UiRequest& r) {
      QTimer::singleShot(0, qApp, [] { raise(SIGTERM); });
      answer = r.real();  // shown for real, until the signal ends it
      windowOpenAfterBox = WindowOpen();
      return answer;
    });
    AtLoopStart([&c] {
      if (!MainForm) return Application->Terminate();
      testsupport::ClearHardwareRecord();
      MainForm->MenuItem(c.menu)->Click();
    });
    {
      markcontrol_test::Watchdog bound("the program after SIGTERM over a box or dialog", std::chrono::seconds(20));
      EXPECT_EQ(RunProgram(1, kArgv), 0);
    }
    EXPECT_EQ(ui.Pending(), 0u);
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(windowOpenAfterBox);  // the box closed before the shutdown
    EXPECT_THAT(results, ::testing::Each(mrCancel));
    EXPECT_THAT(windowOpenAfterForm, ::testing::Each(true));
    EXPECT_EQ(MainForm, nullptr);
    ExpectRecordEndsWithYagRestState();
    EXPECT_NE(IniValue("System.Ini", "Pass0", "SaveTime"), "<missing>");
  }
}

// Regression: closing the main window while the marking-run dialog ran pieces stopped the
// run and hid every window, but the process never ended, and then ignored SIGTERM. The close
// box and SIGTERM during a dialog run: the run stops after its piece, the dialog closes, the
// shutdown runs (laser off, card released) and the message loop ends.
TEST_F(ProgramTest, CloseOrSignalDuringADialogRunEndsTheProgram) {
  // A close or signal the run never sees would mark 999999 pieces.
  markcontrol_test::Watchdog bound("the close or signal during a dialog run", std::chrono::seconds(60));
  for (const bool signal : {false, true}) {
    SCOPED_TRACE(signal ? "SIGTERM" : "close box");
    TearDown();
    SetUp();
    SetRegistry("DeviceType", "1");
    int pieces = -1;
    bool windowOpenAfterDialog = false;
    testsupport::UiScript ui;
    ui.ExpectModal("标刻", [&](vcl::UiRequest& r) {
      auto* dialog = dynamic_cast<Tmark_Form1*>(r.component);
      dialog->CountLimit = 999999;
      SleepUpDelay = 0;  // the close comes in the run, not in the source's wake-up wait
      auto calls = std::make_shared<int>(0);
      vcl::SetProcessMessagesCallback([calls, signal] {
        if (++*calls != 3) return;
        if (signal) {
          raise(SIGTERM);
          // The route's thread hands the signal to the window when it runs; handled here,
          // the run sees it where it sees the close box, however late that thread runs.
          while (!MarkingRun::StopAsked()) {
            win::DispatchPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        } else {
          QCloseEvent close;  // the title bar's close box
          QApplication::sendEvent(MainForm->Widget(), &close);
        }
      });
      QTimer::singleShot(0, dialog->Widget(), [dialog] { dialog->bStartClick(dialog->bStart); });
      const int result = r.real();
      pieces = dialog->PieceCounter;
      windowOpenAfterDialog = WindowOpen();
      return result;
    });
    QTimer start;  // once the loop runs; one per round, so no earlier round's step runs again
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [] {
      if (!MainForm || !ActiveDocument) return Application->Terminate();
      const double square[] = {20000, 20000, 22000, 20000, 22000, 22000, 20000, 22000, 20000, 20000};
      ActiveDocument->ObjectAt(ActiveDocument->AddObject(0, 0, 1, nullptr))
          ->AddSegment(META_POLYLINE, 5, square, 1);
      ActiveDocument->UpdateBounds();
      ActiveDocument->Modified = 0;
      testsupport::ClearHardwareRecord();
      mnuMarkTestClick(*MainForm, MainForm);
    });
    start.start(0);
    EXPECT_EQ(RunProgram(1, kArgv), 0);
    vcl::SetProcessMessagesCallback(nullptr);
    // Either stops the piece in progress.
    EXPECT_EQ(pieces, 1);
    EXPECT_TRUE(windowOpenAfterDialog);  // the dialog closed before the shutdown
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(LaserIsOn, 0);
    EXPECT_FALSE(HardwareLibraryBound());
    const auto events = testsupport::DecodeHardwareRecord(testsupport::HwInclude::All);
    int laserOn = 0, laserOff = 0;
    for (const auto& e : events) {
      laserOn += e.kind == testsupport::HwKind::LaserOn;
      laserOff += e.kind == testsupport::HwKind::LaserOff;
    }
    EXPECT_GT(laserOn, 0);
    EXPECT_GE(laserOff, laserOn);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, testsupport::HwKind::Call);
    EXPECT_NE(events.back().detail.find("Release_Card"), std::string::npos)
        << testsupport::Describe(events);
  }
}

// Regression: a termination waited behind the hardware page's quiet wait (the work/sleep
// switch, SleepUpDelay 10 s on the YAG): SIGTERM 2 s into it ended the program 8 s later, with
// "激光开" on the laser stayed on as long, and a second press queued in the wait ran its own
// wait first. A signal in the wait ends it at once: the laser off within 50 ms of the signal,
// the program ended within 2 s, and what was queued in the wait (the switch pressed again, F5)
// starts nothing.
TEST_F(ProgramTest, SignalDuringAQuietWaitEndsItAndTheProgramAtOnce) {
  SetRegistry("DeviceType", "2");
  ExePath = win::ProgramFolder();
  CreateDir(ExePath + "INI");
  LoadSystemParameters();
  SystemParameters->SaveToIni("System.Ini", 0);
  {
    TIniFile ini(ExePath + "INI\\System.Ini");
    ini.WriteString("Pass0", "HardCtrlFlag", "10");
    ini.WriteString("Pass0", "SleepUpDelay", "10000");
  }
  testsupport::UiScript ui;  // strict: nothing opens
  static std::int64_t signalTick;
  static bool signalled;
  signalTick = -1;
  signalled = false;
  bool laserOnBefore = false;
  static const marking_ui::WindowSide* program = nullptr;
  marking_ui::WindowSide installed;
  AtLoopStart([&] {
    if (!MainForm) return Application->Terminate();
    auto* page = dynamic_cast<TTabSheet*>(MainForm->FindComponent("tsHardCtrl"));
    ASSERT_NE(page, nullptr);
    page->PageControl()->SetActivePage(page);
    TSpeedButton* work = MainForm->Button("spbtnWorkMode");
    ASSERT_NE(work, nullptr);
    testsupport::ClearHardwareRecord();
    testsupport::SystemKey(MainForm->Widget(), Qt::Key_Q, Qt::ControlModifier);
    laserOnBefore = LaserOutputOn();
    // The route's thread hands the signal over when it runs: the wait's pump waits for it,
    // the counter standing still, however late that thread runs.
    installed = marking_ui::InstalledWindowSide();
    program = &installed;
    marking_ui::WindowSide side = installed;
    side.pumpWithoutInput = [] {
      program->pumpWithoutInput();
      for (int i = 0; signalled && !RunState::EndAsked() && i < 10000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        program->pumpWithoutInput();
      }
      signalled = false;
    };
    marking_ui::InstallWindowSide(side);
    // 1 s into the wait the switch is pressed again and F5 follows; 1 s later SIGTERM.
    static TSpeedButton* again;
    again = work;
    win::SetVirtualClockAlarm(win::PerfCounter() + win::kPerfFrequency, [](void*) {
      testsupport::QueueSystemClick(again->Widget(), QPoint(5, 5));
      testsupport::QueueSystemKey(MainForm->Widget(), Qt::Key_F5);
      win::SetVirtualClockAlarm(win::PerfCounter() + win::kPerfFrequency, [](void*) {
        signalTick = win::PerfCounter();
        signalled = raise(SIGTERM) == 0;
      }, nullptr);
    }, nullptr);
    // The press, as the display hands it over with what follows it: the events queued in the
    // wait come in the same delivery, ahead of the window's own messages.
    testsupport::QueueSystemClick(work->Widget(), QPoint(5, 5));
    testsupport::DeliverWindowSystemEvents();
  });
  EXPECT_EQ(RunProgram(1, kArgv), 0);
  const std::int64_t ended = win::PerfCounter();
  win::SetVirtualClockAlarm(0, nullptr, nullptr);
  InstallClassLibraryWindowSide();
  ui.Finish();
  EXPECT_TRUE(laserOnBefore) << "Ctrl+Q did not switch the laser on";
  ASSERT_GE(signalTick, 0) << "the wait ended before the signal";
  const std::int64_t ms = win::kPerfFrequency / 1000;
  const auto events = testsupport::DecodeHardwareRecord();
  const auto off = std::find_if(events.begin(), events.end(), [](const testsupport::HwEvent& e) {
    return e.kind == testsupport::HwKind::LaserOff && e.tick >= signalTick;
  });
  ASSERT_NE(off, events.end()) << testsupport::Describe(events);
  EXPECT_LE(off->tick - signalTick, 50 * ms) << "the laser stayed on after the signal";
  EXPECT_LE(ended - signalTick, 2000 * ms) << "the program ended late";
  // The press to work, then the stop state: nothing of the press queued in the wait.
  std::vector<unsigned> commands;
  for (const testsupport::HwEvent& e : events)
    if (e.kind == testsupport::HwKind::SupplyCommand) commands.push_back(e.id);
  EXPECT_EQ(commands, (std::vector<unsigned>{0xDD, 0xEE, 0xBB, 0xEE, 0x55}))
      << testsupport::Describe(events);
  EXPECT_EQ(MainForm, nullptr);
  EXPECT_EQ(LaserIsOn, 0);
  EXPECT_FALSE(HardwareLibraryBound());
}

// Regression: one click on the main window buried the running marking-run dialog (and the
// pen, object and "选择对象" dialogs), and the main window's keys, menus and canvas still
// acted while it was open: Delete reached the drawing, 文件 > 新建 replaced it.
TEST_F(ProgramTest, ModalDialogsStayAboveTheMainWindowWhichTakesNoInputMeanwhile) {
  SetRegistry("DeviceType", "2");
  testsupport::UiScript ui;
  int probed = 0;
  // While the dialog is open: what the operator does to the main window changes nothing.
  const auto probe = [&probed](TForm* dialog) {
    ++probed;
    QWidget* window = MainForm->Widget();
    EXPECT_EQ(dialog->Widget()->windowHandle()->transientParent(), window->windowHandle());
    const CLayData* drawing = ActiveDocument;
    const int objects = ActiveDocument->ObjectCount;
    const std::vector<std::int32_t> selected(ActiveDocument->SelectedIndexes.begin(),
                                             ActiveDocument->SelectedIndexes.end());
    testsupport::SystemKey(window, Qt::Key_Delete);
    testsupport::SystemKey(window, Qt::Key_N, Qt::ControlModifier);
    testsupport::SystemClick(MainForm->pboxLayer->Widget(), QPoint(2, 2));
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    testsupport::SystemClick(bar, bar->actionGeometry(bar->actions().value(0)).center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "文件 opened";
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    EXPECT_EQ(ActiveDocument, drawing);
    EXPECT_EQ(ActiveDocument->ObjectCount, objects);
    EXPECT_EQ(std::vector<std::int32_t>(ActiveDocument->SelectedIndexes.begin(),
                                        ActiveDocument->SelectedIndexes.end()),
              selected);
  };
  const auto expect = [&](const char* caption) {
    ui.ExpectModal(caption, [&probe](vcl::UiRequest& r) {
      auto* dialog = static_cast<TForm*>(r.component);
      QTimer::singleShot(0, [&probe, dialog] {
        probe(dialog);
        dialog->SetModalResult(mrCancel);
      });
      return r.real();
    });
  };
  AtLoopStart([&] {
    if (!MainForm || !ActiveDocument) return Application->Terminate();
    const double points[] = {1000, 1000, 5000, 5000};
    ActiveDocument->AddObject(META_POLYLINE, 2, 1, points);
    ActiveDocument->AddObject(META_POLYLINE, 2, 1, points);
    ActiveDocument->ToggleSelect(0);
    ActiveDocument->SelectionBounds();
    MainForm->RefreshSelBoxPx();
    QWidget* window = MainForm->Widget();
    expect("标刻");
    testsupport::SystemKey(window, Qt::Key_F5);
    expect("参数调整");
    testsupport::SystemKey(window, Qt::Key_F7);
    expect("对象窗口");
    MainForm->MenuItem("mnuEditText")->Click();
    // A click on two objects lying on each other asks which.
    MainForm->DeselectAll();
    expect("选择对象");
    const int at = static_cast<int>(3000 / ViewScale);
    testsupport::SystemClick(MainForm->pboxLayer->Widget(), QPoint(at, at));
    ActiveDocument->Modified = 0;
    MainForm->Close();
  });
  EXPECT_EQ(RunProgram(1, kArgv), 0);
  EXPECT_EQ(probed, 4);
}

TEST_F(ProgramTest, WithoutItsSettingsFolderEndsWithOneBeforeTheLoop) {
  testsupport::WriteProgramFile("INI", "a file where the folder belongs");
  AtLoopStart([] { Application->Terminate(); });  // a loop here is the fault
  testsupport::UiScript ui;
  ui.ExpectMessageBox("错误", vcl::UiScript::kAny, IDOK);
  EXPECT_EQ(RunProgram(1, kArgv), 1);
  EXPECT_EQ(MainForm, nullptr);
  EXPECT_EQ(frmObjSel, nullptr);
}

// Regression: an exit from inside the program (as the toolkit does when the display's
// connection is lost) stopped the signal route after the message queues it dispatches on
// had gone, a use after free.
TEST(ShutdownSignalsTest, ExitWhileTheRouteRunsEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!StartShutdownSignals()) std::_Exit(9);
        std::exit(3);
      },
      testing::ExitedWithCode(3), "");
}

}  // namespace
