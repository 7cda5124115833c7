#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QKeyEvent>
#include <QWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <chrono>

#include "markcontrol/bitmap_dialog.h"
#include "markcontrol/mark_commands.h"
#include "markcontrol/preview_form.h"
#include "markcontrol/scale_form.h"
#include "marking/hardware_libraries.h"
#include "marking/laser_source.h"
#include "marking/marking_run.h"
#include "platform/vcl/vcl_inspect.h"
#include "platform/win/winprocess.h"
#include "tests/markcontrol/mark_fixture.h"
#include "tests/markcontrol/watchdog.h"
#include "tests/support/device_kinds.h"

namespace markcontrol_test {
namespace {

class MarkFormTest : public MarkTest {
 protected:
  void Open(int device = 3, int squares = 1) {
    StartOn(device);
    AddSquares(squares);
    markrun::Engine()->BuildSegments(ActiveDocument);
    form = std::make_unique<Tmark_Form1>(MainForm);
    // The source's wake-up wait handles messages too: the steps these tests take at the
    // n-th message are the run's. A test of the wait sets its own.
    SleepUpDelay = 0;
    testsupport::ClearHardwareRecord();
  }
  void TearDown() override {
    form.reset();
    MarkTest::TearDown();
  }
  std::unique_ptr<Tmark_Form1> form;
};

// The dialog had no labels and no count group, the count fields lacked their large font and
// the stop button showed nothing.
TEST_F(MarkFormTest, LabelsCountGroupAndStopButtonShow) {
  Open();
  const auto caption = [&](const char* name) {
    auto* label = dynamic_cast<TLabel*>(form->FindComponent(name));
    return label ? label->Caption() : AnsiString("<none>");
  };
  EXPECT_EQ(caption("Label1"), "状态");
  EXPECT_EQ(caption("Label2"), "工件计数");
  EXPECT_EQ(caption("Label3"), "单个记时");
  auto* group = dynamic_cast<TGroupBox*>(form->mark_count->Parent());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Caption(), "打标计数");
  EXPECT_EQ(form->time_count->Parent(), group);
  for (TEdit* count : {form->mark_count, form->time_count})
    EXPECT_EQ(count->Font->Size, 24) << count->Name();  // 32 pixels
  EXPECT_FALSE(form->BStop->Caption().empty());
}

TEST_F(MarkFormTest, StartMarksUpToTheCountLimit) {
  Open();
  form->PieceCounter = 98;
  form->bStartClick(form.get());
  EXPECT_EQ(form->PieceCounter, 100);
  EXPECT_EQ(form->mark_count->Text(), "100");
  EXPECT_TRUE(form->bStart->Enabled());
  EXPECT_FALSE(form->BStop->MouseCapture());
  EXPECT_TRUE(form->Timersleep_v->Enabled());
  ExpectLaserOffAndParked();
  testsupport::ClearHardwareRecord();
  form->bStartClick(form.get());
  WORD f5 = VK_F5;
  form->FormKeyDown(form.get(), f5);
  EXPECT_EQ(form->PieceCounter, 100);
  EXPECT_EQ(GalvoCount(), 0);
}

TEST_F(MarkFormTest, PassesAndPauseModes) {
  Open();
  form->CountLimit = 1;
  form->bStartClick(form.get());
  const int onePass = GalvoCount();
  testsupport::ClearHardwareRecord();
  form->PieceCounter = 0;
  form->PassCount = 2;
  form->bStartClick(form.get());
  EXPECT_EQ(GalvoCount(), 2 * onePass);

  form->PassCount = 1;
  form->PieceCounter = 0;
  form->CountLimit = 2;
  form->PauseMode = 0;
  {
    testsupport::UiScript ui;
    ui.Expect(vcl::UiKind::ShowMessage, vcl::UiScript::kAny, "下一个", 0);
    ui.Expect(vcl::UiKind::ShowMessage, vcl::UiScript::kAny, "下一个", 0);
    form->bStartClick(form.get());
  }
  EXPECT_EQ(form->PieceCounter, 2);
  form->PieceCounter = 0;
  form->PauseMode = 4;
  form->bStartClick(form.get());
  EXPECT_EQ(form->PieceCounter, 1);
}

// Regression: the trigger marked once per press; as the dialog is meant, a trigger held
// active marks piece after piece, and a noisy input (two readings that differ) marks nothing.
TEST_F(MarkFormTest, HeldTriggerMarksPieceAfterPieceAndNoiseMarksNothing) {
  Open(3);
  form->out_controlClick(form->out_control);
  EXPECT_EQ(form->ExternalArmed, 1);
  EXPECT_EQ(form->out_control->Caption(), "外控(脚踏)");
  testsupport::SetPortInput(0x01);
  for (int i = 0; i < 4; ++i) form->Timer_outTimer(form->Timer_out);
  EXPECT_EQ(form->PieceCounter, 4);
  EXPECT_TRUE(form->Timer_out->Enabled());
  ExpectLaserOffAndParked();
  testsupport::SetPortInput(0x00);
  static int reads;
  reads = 0;
  const auto saved = PortIn;
  PortIn = [](std::int32_t port) -> std::int32_t {
    return port == kPortControlLow ? ++reads & 1 : 0;
  };
  for (int i = 0; i < 4; ++i) form->Timer_outTimer(form->Timer_out);
  PortIn = saved;
  EXPECT_EQ(reads, 8);
  EXPECT_EQ(form->PieceCounter, 4);
}

// Regression: a run refused for an object outside the field went back to the dialog's loop,
// which counted the piece and started the next one up to the count limit. Each way of
// starting a piece shows one message, counts nothing and leaves the dialog idle. A piece of
// F5 or the trigger runs its pass raised, and a refused pass returns without lowering it:
// the run's end puts the process back at its normal priority.
TEST_F(MarkFormTest, RefusedRunEndsTheRunWithOneMessage) {
  Open(3);
  CObjectData* outside = Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr));
  const double line[] = {200000, 1000, 201000, 1000};
  outside->AddSegment(META_POLYLINE, 2, line, 1);
  Doc().UpdateBounds();
  form->CountLimit = 999999;
  const char* const starts[] = {"start", "F5", "trigger"};
  for (const char* how : starts) {
    SCOPED_TRACE(how);
    testsupport::ClearHardwareRecord();
    testsupport::UiScript ui;
    DWORD priorityAtBox = 0;
    ui.Expect(vcl::UiKind::MessageBox, "标刻", "以下对象超出标刻范围，不能标刻：对象 2",
              [&](vcl::UiRequest&) {
                priorityAtBox = GetPriorityClass(GetCurrentProcess());
                return IDOK;
              });
    if (how == starts[0]) {
      form->bStartClick(form.get());
    } else if (how == starts[1]) {
      WORD f5 = VK_F5;
      form->FormKeyDown(form.get(), f5);
    } else {
      form->out_controlClick(form->out_control);
      testsupport::SetPortInput(0x01);
      for (int i = 0; i < 3; ++i) form->Timer_outTimer(form->Timer_out);
      testsupport::SetPortInput(0x00);
      EXPECT_EQ(form->ExternalArmed, 0);
      EXPECT_FALSE(form->Timer_out->Enabled());
      EXPECT_EQ(form->out_control->Caption(), "不外控");
    }
    EXPECT_EQ(form->PieceCounter, 0);
    EXPECT_TRUE(form->bStart->Enabled());
    EXPECT_TRUE(form->out_control->Enabled());
    EXPECT_FALSE(form->BStop->Enabled());
    EXPECT_EQ(form->work_staut->Text(), "等待准备打标...");
    EXPECT_EQ(LaserOnCount(), 0);
    EXPECT_EQ(LaserIsOn, 0);
    if (how != starts[0]) {
      EXPECT_EQ(priorityAtBox, HIGH_PRIORITY_CLASS) << "the flat pass runs raised";
    }
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS)
        << "the refused run left the process at its raised priority";
  }
}

// With the hardware libraries missing the marking-run dialog counted 137 "marked" pieces:
// while no library drives the hardware a run is refused and nothing is counted.
TEST_F(MarkFormTest, RunWithoutAHardwareLibraryIsRefusedAndNotCounted) {
  Open(3);
  BindHardwareLibraries(0);
  testsupport::ClearHardwareRecord();
  {
    testsupport::UiScript ui;
    for (int i = 0; i < 3; ++i)
      ui.ExpectMessageBox("标刻", "没有可用的硬件驱动库，不能标刻。", IDOK);
    form->bStartClick(form.get());
    WORD f5 = VK_F5;
    form->FormKeyDown(form.get(), f5);
    const int before = LaserOnTotTimes;
    MarkType = 3;
    Button2Click(*MainForm, MainForm);  // the direct path of the mark command
    EXPECT_EQ(LaserOnTotTimes, before);
  }
  EXPECT_EQ(form->PieceCounter, 0);
  EXPECT_TRUE(form->bStart->Enabled());
  EXPECT_TRUE(form->out_control->Enabled());
  EXPECT_EQ(GalvoCount(), 0);
}

TEST_F(MarkFormTest, EscWhenIdleDisarmsAndRangeScanWithNothingReturnsToIdle) {
  Open();
  form->out_controlClick(form->out_control);
  WORD esc = VK_ESCAPE;
  form->FormKeyDown(form.get(), esc);
  EXPECT_EQ(form->ExternalArmed, 0);
  EXPECT_TRUE(MarkingRun::StopAsked());
  EXPECT_FALSE(form->Timer_out->Enabled());
  EXPECT_EQ(form->out_control->Caption(), "不外控");

  while (Doc().Head) Doc().DeleteObject(0);
  form->Button1Click(form->Button1);
  EXPECT_TRUE(form->bStart->Enabled());
  EXPECT_FALSE(form->BStop->Enabled());
  EXPECT_FALSE(form->BStop->MouseCapture());
  EXPECT_EQ(GalvoCount(), 0);
}

// Puts the keyboard focus on control, or on the form itself for none, whatever its focus
// rule: a field that took the focus it should not have must still let the keys through.
void FocusOn(TForm& form, TWinControl* control) {
  QWidget* w = control ? control->Widget() : form.Widget();
  while (w->focusProxy()) w = w->focusProxy();
  w->setFocus(Qt::OtherFocusReason);
}

// Regression: with a control of the dialog focused (the read-only status field took the
// focus) the form never saw Esc or F5: a run of 999999 pieces went on, F5 marked nothing.
// With the focus on the form and on each of its controls, F5 marks exactly one piece, and
// Esc in a run ends it after the piece in progress with the laser off and parked.
TEST_F(MarkFormTest, EscAndF5WorkWhicheverControlHasTheFocus) {
  Open(3, 2);
  form->Show();
  std::vector<TWinControl*> places = {nullptr};
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TWinControl*>(form->Components(i)); c && c->CanFocus())
      places.push_back(c);
  ASSERT_GE(places.size(), 4u);  // the form, the start and range buttons, the status field
  for (TWinControl* control : places) {
    SCOPED_TRACE(control ? control->Name() : "the form");
    testsupport::ClearHardwareRecord();
    FocusOn(*form, control);
    const int before = form->PieceCounter;
    PressKey(*form, Qt::Key_F5);
    EXPECT_EQ(form->PieceCounter, before + 1);
    ExpectLaserOffAndParked();

    testsupport::ClearHardwareRecord();
    form->CountLimit = form->PieceCounter + 50;
    FocusOn(*form, control);
    AtMessageProcessing(3, [&] {
      if (!control || control->CanFocus()) FocusOn(*form, control);  // else where Qt put it
      PressKey(*form, Qt::Key_Escape);
    });
    form->bStartClick(form->bStart);
    vcl::SetProcessMessagesCallback(nullptr);
    EXPECT_EQ(form->PieceCounter, before + 2);
    EXPECT_FALSE(form->BStop->Enabled());
    EXPECT_FALSE(MarkingRun::StopAsked());
    ExpectLaserOffAndParked();
  }
}

// Regression: no button of the dialog took the focus, so Tab moved nothing and "标刻",
// "标刻范围", "不外控" and "停止" could not be reached from the keyboard. Tab and Shift+Tab
// walk them, Space presses them, and a run started by Space is stopped by Space on "停止"
// with the laser off and parked.
TEST_F(MarkFormTest, EveryButtonIsReachedByTabAndPressedBySpace) {
  Open(3, 2);
  form->Show();
  QApplication::processEvents();
  const auto captions = [](const std::vector<TControl*>& controls) {
    std::vector<AnsiString> out;
    for (TControl* c : controls) {
      if (auto* b = dynamic_cast<TButton*>(c)) out.push_back(b->Caption());
      else if (auto* s = dynamic_cast<TSpeedButton*>(c)) out.push_back(s->Caption());
      else out.push_back(c ? c->Name() : AnsiString("<none>"));
    }
    return out;
  };
  EXPECT_EQ(vcl::FocusedControl(form.get()), form->Button1);
  using Captions = std::vector<AnsiString>;
  EXPECT_EQ(captions(testsupport::TabWalk(*form, 3)), (Captions{"标刻", "不外控", "标刻范围"}));
  EXPECT_EQ(captions(testsupport::TabWalk(*form, 3, true)), (Captions{"不外控", "标刻", "标刻范围"}));

  testsupport::TabWalk(*form, 2);
  ASSERT_EQ(vcl::FocusedControl(form.get()), form->out_control);
  testsupport::SystemKey(form->Widget(), Qt::Key_Space);
  EXPECT_EQ(form->ExternalArmed, 1);
  EXPECT_EQ(form->out_control->Caption(), "外控(脚踏)");
  testsupport::SystemKey(form->Widget(), Qt::Key_Space);
  EXPECT_EQ(form->ExternalArmed, 0);

  testsupport::TabWalk(*form, 1, true);
  ASSERT_EQ(vcl::FocusedControl(form.get()), form->bStart);
  form->CountLimit = 50;
  std::vector<TControl*> reached;
  AtMessageProcessing(3, [&] {
    reached = testsupport::TabWalk(*form, 2);
    testsupport::SystemKey(form->Widget(), Qt::Key_Space);
  });
  testsupport::SystemKey(form->Widget(), Qt::Key_Space);
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_EQ(captions(reached), (Captions{"停止", "停止"})) << "in a run only the stop button takes the focus";
  EXPECT_GE(form->PieceCounter, 1);
  EXPECT_LT(form->PieceCounter, 50);
  EXPECT_TRUE(form->bStart->Enabled());
  EXPECT_FALSE(form->BStop->Enabled());
  ExpectLaserOffAndParked();

  // A run that ends by itself: the pressed start button was disabled with nothing else to
  // take the focus, and the focus comes back when the buttons do.
  ASSERT_EQ(vcl::FocusedControl(form.get()), form->bStart);
  form->PieceCounter = 0;
  form->CountLimit = 2;
  testsupport::SystemKey(form->Widget(), Qt::Key_Space);
  EXPECT_EQ(form->PieceCounter, 2);
  EXPECT_EQ(captions({vcl::FocusedControl(form.get())}), (Captions{"标刻"}));
  ExpectLaserOffAndParked();
}

// During a run the stop button holds the mouse: a click at its place lands on it whichever
// window gets the press, stops the run, and ends the capture.
TEST_F(MarkFormTest, StopButtonHoldsTheMouseThroughTheRun) {
  Open(3, 2);
  form->Show();
  form->CountLimit = 50;
  bool held = false;
  AtMessageProcessing(5, [&] {
    held = form->BStop->MouseCapture();
    // Delivered to the form's own window: the capture gives it to the stop button.
    const QPoint at = form->BStop->Widget()->mapToGlobal(QPoint(5, 5));
    QWidget* window = form->Widget();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons down = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QMouseEvent event(type, window->mapFromGlobal(at), at, Qt::LeftButton, down, Qt::NoModifier);
      QApplication::sendEvent(window, &event);
    }
  });
  form->bStartClick(form->bStart);
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_TRUE(held);
  EXPECT_LT(form->PieceCounter, 50);
  EXPECT_FALSE(form->BStop->MouseCapture());
  ExpectLaserOffAndParked();
}

TEST_F(MarkFormTest, IdleGateAfterTheSleepDelay) {
  Open(2);
  SleepDnDelay = 100;
  RunStamp = win::PerfCounter();
  SetGateOutput(0);
  const WORD working = PortBoard().ControlWord() & kYagGate;
  form->Timersleep_vTimer(form->Timersleep_v);
  EXPECT_EQ(PortBoard().ControlWord() & kYagGate, working);
  win::AdvanceVirtualClock(win::kPerfFrequency / 5);
  form->Timersleep_vTimer(form->Timersleep_v);
  EXPECT_NE(PortBoard().ControlWord() & kYagGate, working);
  SleepDnDelay = 0;
}

// Regression: a stop during the source's wake-up wait ended the wait, and then the run
// cleared it and marked every piece anyway. Esc in the wait now starts nothing, from the
// start button and from F5; with no stop the same wait leads into the run.
TEST_F(MarkFormTest, StopDuringTheWakeUpStartsNoRun) {
  // A stop the wait lost would run 999999 pieces.
  Watchdog bound("the wake-up stopped", std::chrono::seconds(20));
  Open(2, 1);
  form->Show();
  SleepUpDelay = 5000;
  for (const bool viaF5 : {false, true}) {
    SCOPED_TRACE(viaF5 ? "F5" : "start button");
    testsupport::ClearHardwareRecord();
    form->CountLimit = 999999;
    AtMessageProcessing(3, [&] { PressKey(*form, Qt::Key_Escape); });
    if (viaF5)
      PressKey(*form, Qt::Key_F5);
    else
      form->bStartClick(form->bStart);
    vcl::SetProcessMessagesCallback(nullptr);
    EXPECT_EQ(form->PieceCounter, 0);
    EXPECT_EQ(LaserOnCount(), 0);
    EXPECT_FALSE(MarkingRun::StopAsked());
    EXPECT_TRUE(form->bStart->Enabled());
    EXPECT_FALSE(form->BStop->Enabled());
  }
  form->CountLimit = 1;
  form->bStartClick(form->bStart);
  EXPECT_EQ(form->PieceCounter, 1);
  ExpectLaserOffAndParked();
  SleepUpDelay = 0;
}

// Regression: the dialog had minimise and maximise boxes, the button face's colour and
// opened centred on the main window; it is a fixed dialog with its close box only, in the
// active border's colour, centred on the desktop.
TEST_F(MarkFormTest, DialogBorderColourAndPlace) {
  Open();
  MainForm->SetWindowState(wsNormal);
  MainForm->SetBounds(0, 0, 500, 400);  // an owner off the desktop's centre
  testsupport::UiScript ui;
  TRect shown;
  Qt::WindowFlags flags;
  QSize least, most;
  ui.ExpectModal("标刻", [&](vcl::UiRequest&) {
    shown = form->BoundsRect();
    flags = form->Widget()->windowFlags();
    least = form->Widget()->minimumSize();
    most = form->Widget()->maximumSize();
    return mrCancel;
  });
  form->ShowModal();
  EXPECT_EQ(form->Color(), clActiveBorder);
  EXPECT_EQ(shown.Left, (Screen->Width() - 348) / 2);
  EXPECT_EQ(shown.Top, (Screen->Height() - 278) / 2);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_EQ(least, most);
}

// Regression: one click on the dialog's minimise box during a run hid it and the main
// window, and Esc, F11 and clicks reached nothing while the laser went on. Neither window
// can be minimised while the run goes on, and Esc still stops it.
TEST_F(MarkFormTest, RunningDialogAndItsOwnerCannotBeMinimised) {
  Open(3, 2);
  form->CountLimit = 999999;
  testsupport::UiScript ui;
  bool minimised = true;
  int pieces = -1;
  ui.ExpectModal("标刻", [&](vcl::UiRequest& r) {
    auto calls = std::make_shared<int>(0);
    vcl::SetProcessMessagesCallback([&, calls] {
      ++*calls;
      if (*calls == 3)
        for (QWidget* w : {form->Widget(), MainForm->Widget()}) w->windowHandle()->showMinimized();
      if (*calls == 20) {
        minimised = form->Widget()->isMinimized() || MainForm->Widget()->isMinimized();
        PressKey(*form, Qt::Key_Escape);
      }
    });
    QTimer::singleShot(0, form->Widget(), [this] {
      form->bStartClick(form->bStart);
      form->Close();  // once the run has ended
    });
    return r.real();
  });
  {
    Watchdog bound("the run dialog after Esc");
    form->ShowModal();
  }
  vcl::SetProcessMessagesCallback(nullptr);
  pieces = form->PieceCounter;
  EXPECT_FALSE(minimised);
  EXPECT_GE(pieces, 1);
  EXPECT_LT(pieces, 999999);
  ExpectLaserOffAndParked();
}

// Regression: the close box during a run did nothing visible, and the dialog vanished by itself
// once the run ended: in the run dialog once, during the calibration squares and the bitmap run
// still. The close box of every dialog that marks stops its run as its stop button does
// (nothing switched on after it; in the run dialog's wake-up nothing is marked, a piece in
// progress is counted) and the dialog closes once the run's closing steps are done.
TEST_F(MarkTest, CloseBoxDuringARunStopsItAndClosesTheDialogAfterIt) {
  Watchdog bound("the close box during a run", std::chrono::seconds(60));
  StartOn(2);
  AddSquares(2);
  enum class Dialog { Run, Squares, Bitmap };
  struct Case {
    const char* when;
    Dialog dialog;
    std::int32_t sleepUp;
    int at;      // the message of the run at which the close box is pressed
    int pieces;  // the run dialog's count after it
  };
  const Case cases[] = {{"run dialog, in the wake-up", Dialog::Run, 600, 2, 0},
                        {"run dialog, in the run", Dialog::Run, 0, 5, 1},
                        {"calibration squares", Dialog::Squares, 0, 5, 0},
                        {"bitmap run", Dialog::Bitmap, 0, 400, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    testsupport::ClearHardwareRecord();
    SleepUpDelay = c.sleepUp;
    int pieces = -1, result = mrNone;
    bool runOverAtClose = false, idleAtClose = false, queried = false;
    std::int64_t closedAt = -1;
    const auto answer = [&](vcl::UiRequest& r) {
      auto* dialog = static_cast<TForm*>(r.component);
      std::function<void()> start;
      if (auto* run = dynamic_cast<Tmark_Form1*>(dialog)) {
        run->CountLimit = 999999;
        start = [run] { ClickOn(run->bStart); };
      } else if (auto* scale = dynamic_cast<TScaleForm*>(dialog)) {
        start = [scale] { ClickOn(scale->bitbtnLinerTest); };  // five squares
      } else if (auto* bitmap = dynamic_cast<TdlgTestB*>(dialog)) {
        bitmap->Dots.DotRows = 40;  // far more dots than come before the close
        bitmap->Dots.DotCols = 40;
        bitmap->Dots.DotMatrix.assign(1600, 1);
        bitmap->btnMark->SetEnabled(true);
        start = [bitmap] { ClickOn(bitmap->btnMark); };
      }
      const TCloseQueryEvent query = dialog->OnCloseQuery;
      dialog->OnCloseQuery = [&, query](TObject* s, bool& can) {
        queried = true;
        if (query) query(s, can);
      };
      const TCloseEvent close = dialog->OnClose;
      dialog->OnClose = [&, close, dialog](TObject* s, TCloseAction& a) {
        runOverAtClose = !MarkingRunInProgress();
        if (auto* run = dynamic_cast<Tmark_Form1*>(dialog)) {
          idleAtClose = run->bStart->Enabled() && !run->BStop->Enabled();
          pieces = run->PieceCounter;
        }
        if (close) close(s, a);
      };
      AtMessageProcessing(c.at, [&closedAt, dialog] {
        closedAt = win::PerfCounter();
        QCloseEvent event;  // the title bar's close box
        QApplication::sendEvent(dialog->Widget(), &event);
      });
      QTimer::singleShot(0, dialog->Widget(), start);
      return result = r.real();
    };
    testsupport::UiScript ui;
    switch (c.dialog) {
      case Dialog::Run:
        ui.ExpectModal("标刻", answer);
        mnuMarkTestClick(*MainForm, MainForm);
        break;
      case Dialog::Squares:
        ui.ExpectModal("光学校正", answer).ExpectMessageBox("警告", vcl::UiScript::kAny, IDYES);
        mnuOpticalAdjustClick(*MainForm, MainForm);
        break;
      case Dialog::Bitmap:
        ui.ExpectModal("标记位图", answer);
        menuMarkBmpClick(*MainForm, MainForm);
        break;
    }
    vcl::SetProcessMessagesCallback(nullptr);
    ASSERT_GE(closedAt, 0) << "the run handled fewer messages than the close box waits for";
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(queried);
    EXPECT_TRUE(runOverAtClose);
    EXPECT_EQ(LaserIsOn, 0);
    int onAfterClose = 0;
    for (const HwEvent& e : Events()) onAfterClose += e.kind == HwKind::LaserOn && e.tick >= closedAt;
    EXPECT_EQ(onAfterClose, 0) << "the run went on after the close box";
    if (c.dialog == Dialog::Run) {
      EXPECT_EQ(pieces, c.pieces);
      EXPECT_TRUE(idleAtClose);
    }
    if (c.dialog == Dialog::Run && c.pieces == 0) {
      EXPECT_EQ(LaserOnCount(), 0);
    } else {
      EXPECT_GT(LaserOnCount(), 0) << "closed before the run marked";
      ExpectLaserOffAndParked();
    }
  }
  SleepUpDelay = 0;
}

class MarkFormStopTest : public MarkFormTest, public ::testing::WithParamInterface<int> {};

TEST_P(MarkFormStopTest, StopMidRunCountsThePieceAndLeavesTheLaserOff) {
  Open(GetParam(), 3);
  AtMessageProcessing(3, [this] { form->BStopClick(form->BStop); });
  form->bStartClick(form.get());
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_EQ(form->PieceCounter, 1);
  EXPECT_FALSE(MarkingRun::StopAsked());
  ExpectLaserOffAndParked();

  testsupport::ClearHardwareRecord();
  AtMessageProcessing(3, [] { throw std::runtime_error("handler failed"); });
  EXPECT_THROW(form->RunOnePiece(), std::runtime_error);
  vcl::SetProcessMessagesCallback(nullptr);
  ExpectLaserOffAndParked();
  EXPECT_FALSE(form->BStop->MouseCapture());
  EXPECT_TRUE(form->bStart->Enabled());
}

INSTANTIATE_TEST_SUITE_P(Devices, MarkFormStopTest, ::testing::ValuesIn(testsupport::EveryDeviceType()));

TEST_F(MarkTest, PreviewSuppressesTheLaserFromShowToClose) {
  StartOn(3);
  AddSquares(2);
  testsupport::UiScript ui;
  ui.ExpectModal("标记预览窗口", [&](vcl::UiRequest& r) {
    auto* preview = dynamic_cast<TfrmPreview*>(r.component);
    preview->FormShow(preview);
    EXPECT_TRUE(MarkingFlags & kMarkingLaserSuppressed);
    preview->bitbtnStartClick(preview->bitbtnStart);
    EXPECT_TRUE(preview->bitbtnStart->Enabled());
    TCloseAction action = caHide;
    preview->FormClose(preview, action);
    return mrCancel;
  });
  mnuPreviewClick(*MainForm, MainForm->MenuItem("mnuPreview"));
  EXPECT_FALSE(MarkingFlags & kMarkingLaserSuppressed);
  EXPECT_GT(GalvoCount(), 8);
  EXPECT_EQ(LaserOnCount(), 0);
  EXPECT_EQ(markrun::Engine()->Observer, nullptr);
}

// The preview window's paint box on a form, in a square field 32767 codes across, so that
// the tests can name pixels.
class PreviewBoxTest : public MarkTest {
 protected:
  void SetUp() override {
    MarkTest::SetUp();
    ScanSizeXUm = ScanSizeYUm = 110000;
    GalvoSpanX = GalvoSpanY = 32767;
    form.SetBounds(0, 0, 600, 400);
    box.SetParent(&form);
  }
  TForm form{nullptr};
  TPaintBox box{&form};
  PaintBoxPreview preview;
};

TEST_F(PreviewBoxTest, BoxIsFittedToTheFieldProportions) {
  EXPECT_FALSE(preview.Fit(0, 0, 406, 306));  // nothing attached yet
  preview.Attach(&box, 10, 20, 416, 326);
  EXPECT_EQ(box.Left(), 10 + 53);
  EXPECT_EQ(box.Top(), 20 + 3);
  EXPECT_EQ(box.Width(), 300);
  EXPECT_EQ(box.Height(), 300);
  EXPECT_DOUBLE_EQ(preview.Scale(), 32767.0 / 294);
  EXPECT_FALSE(preview.Fit(0, 0, 16, 100));
  EXPECT_EQ(box.Canvas->Pixels(150, 150), clBlack);
}

TEST_F(PreviewBoxTest, JumpsAreDrawnRedAndMarksWhiteAsOneLine) {
  preview.Attach(&box, 0, 0, 406, 306);
  box.Canvas->MoveTo(3, 150);
  preview.PreviewPoint(0, 0, false);  // the centre: pixel 150, 150
  preview.PreviewPoint(-5000, 0, true);
  EXPECT_EQ(box.Canvas->PenPos(), (TPoint{105, 150}));
  EXPECT_EQ(box.Canvas->Pixels(100, 150), clRed);    // the jump from (3, 150)...
  EXPECT_EQ(box.Canvas->Pixels(150, 150), clWhite);  // ...and the mark back from its end
  EXPECT_EQ(box.Canvas->Pixels(120, 150), clWhite);
  EXPECT_EQ(box.Canvas->Pixels(151, 150), clBlack);
}

TEST_F(MarkTest, GaugeCountsTheRunsCurvesAndHoldsAtItsMaximum) {
  TCGauge gauge(nullptr);
  GaugeProgress progress(&gauge);
  progress.StartProgress(2);
  EXPECT_EQ(gauge.MaxValue(), 2);
  EXPECT_EQ(gauge.Progress(), 0);
  progress.AdvanceProgress(3);  // a repeated curve counts again
  EXPECT_EQ(gauge.Progress(), 2);
  GaugeProgress none(nullptr);  // the progress type without a gauge
  none.StartProgress(2);
  none.AdvanceProgress(1);
}

}  // namespace
}  // namespace markcontrol_test
