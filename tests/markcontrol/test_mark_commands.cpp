#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QSpinBox>

#include <chrono>
#include <set>
#include <string>

#include "document/engine_hooks.h"
#include "editing/clipboard_handlers.h"
#include "editing/import_commands.h"
#include "editing/object_commands.h"
#include "editing/objects_form.h"
#include "editing/property_form.h"
#include "editing/selection_handlers.h"
#include "editing/size_pos_form.h"
#include "markcontrol/laser_type_flip.h"
#include "markcontrol/settings_commands.h"
#include "marking/hardware_registry.h"
#include "marking/mark_type.h"
#include "platform/win/winmessage.h"
#include "tests/markcontrol/device_fixture.h"
#include "tests/markcontrol/mark_fixture.h"
#include "tests/markcontrol/watchdog.h"
#include "tests/support/device_kinds.h"

namespace markcontrol_test {
namespace {

TEST(MarkRoute, EachMarkTypeTakesItsEngineOperation) {
  using markrun::Route;
  struct Case { BYTE type; bool segments; Route route; };
  const Case cases[] = {{1, false, Route::Document}, {1, true, Route::Segments},
                        {2, false, Route::Indexed},  {2, true, Route::Indexed},
                        {3, false, Route::Document}, {3, true, Route::Segments},
                        {4, false, Route::Smart},    {4, true, Route::Smart}};
  for (const Case& c : cases)
    EXPECT_EQ(markrun::RouteFor(c.type, c.segments), c.route) << int(c.type) << c.segments;
}

TEST(MarkRoute, TimeTexts) {
  EXPECT_EQ(markrun::SecondsText(1.23456), "1.235 s ");
  EXPECT_EQ(markrun::TotalTimeText(3725.9), "1h:2m:5s");
  EXPECT_EQ(markrun::TotalTimeText(59), "0h:0m:59s");
}

class DirectMarkTest : public MarkTest, public ::testing::WithParamInterface<int> {};

// The direct path of a continuous curved-surface type marks the document and reports the
// command's time and the totals; they are stored for the next start.
TEST_P(DirectMarkTest, MarksAndShowsTheTotals) {
  StartOn(GetParam(), 3);
  AddSquares(2);
  LaserOnTotTimes = 41;
  LaserOnTotSeconds = 3720.0;
  mnuMarkTestClick(*MainForm, MainForm);
  EXPECT_GT(GalvoCount(), 8);
  const AnsiString time = MainForm->Panel(StatusPanelMarkTime)->Text();
  EXPECT_EQ(markrun::SecondsText(std::stod(time)), time);
  EXPECT_EQ(MainForm->Panel(StatusPanelMarkCount)->Text(), "42");
  const AnsiString total = markrun::TotalTimeText(LaserOnTotSeconds);
  EXPECT_EQ(MainForm->Panel(StatusPanelTotalTime)->Text(), total);
  EXPECT_EQ(total.substr(0, 6), "1h:2m:");
  EXPECT_EQ(SystemParameters->GetInt("LaserOnTotTimes"), 42);
  EXPECT_GT(SystemParameters->GetFloat("LaserOnTotSeconds"), 3720.0);
  EXPECT_EQ(MarkingBusy, 0);
  EXPECT_TRUE(MainForm->timSleep->Enabled());
  EXPECT_FALSE(MainForm->timProcess->Enabled());
  ExpectLaserOffAndParked();

  mnuTimesResetClick(*MainForm, nullptr);
  EXPECT_EQ(MainForm->Panel(StatusPanelMarkCount)->Text(), "0");
  EXPECT_EQ(MainForm->Panel(StatusPanelTotalTime)->Text(), total);
}

// A stop in the middle of a run and an exception out of a handler both end with the laser
// off, the mirrors parked, the busy flag cleared and the window's timers and stop button
// restored.
TEST_P(DirectMarkTest, StopAndExceptionLeaveTheLaserOffAndParked) {
  StartOn(GetParam(), 3);
  AddSquares(3);
  SleepUpDelay = 0;  // the stop comes in the run, not in the source's wake-up wait
  AtMessageProcessing(3, [] { spbnStopClick(*MainForm, nullptr); });
  mnuMarkTestClick(*MainForm, MainForm);
  ExpectLaserOffAndParked();
  EXPECT_EQ(MainForm->Panel(StatusPanelMarkCount)->Text(),
            IntToStr(SystemParameters->GetInt("LaserOnTotTimes")));

  testsupport::ClearHardwareRecord();
  AtMessageProcessing(3, [] { throw std::runtime_error("handler failed"); });
  EXPECT_THROW(mnuMarkTestClick(*MainForm, MainForm), std::runtime_error);
  vcl::SetProcessMessagesCallback(nullptr);
  ExpectLaserOffAndParked();
  EXPECT_EQ(MarkingBusy, 0);
  EXPECT_FALSE(MainForm->Button("spbnStop")->Enabled());
  EXPECT_FALSE(MainForm->Button("spbnStop")->MouseCapture());
  EXPECT_TRUE(MainForm->timSleep->Enabled());
}

constexpr char kNoAxisBox[] =
    "注册表 Hardware 中的 MotorPls（旋转轴脉冲输出）为 0，旋转轴不能转动，不能进行曲面标刻。";

// Regression: with the MotorPls = 0 of a fresh registry a continuous run held the laser on at
// one mirror point while the drum got no pulse. Every curved type is refused with one box
// before anything goes out, on the direct path, in the loop (which ends) and in the run
// dialog; the card, whose stepper is a line of its own, marks, and so does flat work.
TEST_P(DirectMarkTest, CurvedRunWithAZeroPulseMaskIsRefusedBeforeAnyOutput) {
  const bool refused = GetParam() != 1;
  StartOn(GetParam(), 1, "0");
  AddSquares(1);
  testsupport::UiScript ui;
  for (int type : {2, 3, 4}) {
    SCOPED_TRACE(type);
    MarkType = static_cast<BYTE>(type);
    testsupport::ClearHardwareRecord();
    if (refused) ui.ExpectMessageBox("标刻", kNoAxisBox, IDOK);
    const int before = LaserOnTotTimes;
    const RunOutcome outcome = MarkCommand(*MainForm, MainForm);
    EXPECT_EQ(outcome, refused ? RunOutcome::Refused : RunOutcome::Marked);
    if (!refused) {
      ExpectLaserOffAndParked();
      continue;
    }
    EXPECT_TRUE(Events().empty()) << testsupport::Describe(Events());
    EXPECT_EQ(LaserOnTotTimes, before);
  }
  if (!refused) return;

  MarkType = 3;
  testsupport::ClearHardwareRecord();
  ui.ExpectMessageBox("标刻", kNoAxisBox, IDOK);
  MainForm->spnedtLoopNum->SetValue(5);
  MainForm->spnedtDelayTime->SetValue(10);
  TSpeedButton* loop = MainForm->Button("spbnAutoMark");
  loop->SetDown(true);
  spbnAutoMarkClick(*MainForm, loop);
  EXPECT_FALSE(loop->Down());
  EXPECT_EQ(MainForm->spnedtLoopNum->Value(), 5);
  EXPECT_TRUE(Events().empty()) << testsupport::Describe(Events());

  MarkType = 2;
  ui.ExpectModal("标刻", [&](vcl::UiRequest& r) {
    auto* form = dynamic_cast<Tmark_Form1*>(r.component);
    testsupport::ClearHardwareRecord();
    form->bStartClick(form->bStart);
    EXPECT_TRUE(Events().empty()) << testsupport::Describe(Events());
    EXPECT_TRUE(form->bStart->Enabled());
    return mrCancel;
  });
  ui.ExpectMessageBox("标刻", kNoAxisBox, IDOK);
  Button1Click(*MainForm, MainForm);

  MarkType = 1;
  ui.ExpectModal("标刻", [&](vcl::UiRequest& r) {
    auto* form = dynamic_cast<Tmark_Form1*>(r.component);
    form->CountLimit = 1;
    form->bStartClick(form->bStart);
    return mrCancel;
  });
  testsupport::ClearHardwareRecord();
  mnuMarkTestClick(*MainForm, MainForm);
  EXPECT_GT(GalvoCount(), 4);
  ExpectLaserOffAndParked();
}

INSTANTIATE_TEST_SUITE_P(Devices, DirectMarkTest, ::testing::ValuesIn(testsupport::EveryDeviceType()));

// A System.Ini of the defaults but for the key's text, for the next start-up to load.
void WriteSystemIniWith(SystemIniKey key, const char* text) {
  ExePath = win::ProgramFolder();
  ASSERT_TRUE(CreateDir(ExePath + "INI"));
  LoadSystemParameters();
  SystemParameters->SetValues(key, text);
  ASSERT_TRUE(SystemParameters->SaveToIni("System.Ini", 0));
  delete SystemParameters;
  SystemParameters = nullptr;
  SystemParametersLoaded = false;
}

// Regression: mark_loops = 0 in System.Ini made "标刻" count pieces of no pass, nothing
// marked and no stop looked at. Start-up holds it to one pass, with the box, and each piece
// marks.
TEST_F(MarkTest, NoPassesPerPieceFromTheSettingsFileMarksOnePass) {
  WriteSystemIniWith("mark_loops", "0");
  testsupport::UiScript ui;
  ui.ExpectMessageBox("警告", "System.Ini 中以下参数缺失、为空或超出允许范围，已改为默认值：mark_loops", IDOK);
  StartOn(3);
  EXPECT_EQ(MarkRepeatCount, 1);
  AddSquares(2);
  MainForm->spnedtLoopNum->SetValue(3);
  ui.ExpectModal("标刻", [&](vcl::UiRequest& r) {
    auto* form = dynamic_cast<Tmark_Form1*>(r.component);
    EXPECT_EQ(form->PassCount, 1);
    form->bStartClick(form->bStart);
    EXPECT_EQ(form->PieceCounter, 3);
    return mrCancel;
  });
  mnuMarkTestClick(*MainForm, MainForm);
  EXPECT_EQ(LaserOnCount(), 3 * 2);
  ExpectLaserOffAndParked();
}

class HeldMarkTypeTest : public MarkTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Whether each window and the mark command take the job as curved: the object, property
  // and size dialogs show their curved-surface fields, the settings dialog its curved page,
  // a piece's refresh builds no step lists, and the mark command marks at once instead of
  // opening the run dialog. Needs one selected object.
  static void ExpectEveryWindowTakesTheJobAs(bool curved) {
    SCOPED_TRACE(curved ? "curved" : "flat");
    EXPECT_EQ(TfrmObjects(MainForm).CvAngle->Visible(), curved);
    EXPECT_EQ(FlatMarkingPath(), !curved);
    testsupport::UiScript ui;
    ui.ExpectModal("对象属性", [curved](vcl::UiRequest& r) {
      EXPECT_EQ(dynamic_cast<TfrmProperty*>(r.component)->CvMarkType->Visible(), curved);
      return int(mrCancel);
    });
    MainForm->Button("spbnProperty")->Click();
    ui.ExpectModal("尺寸与位置", [curved](vcl::UiRequest& r) {
      EXPECT_EQ(dynamic_cast<TfrmGphSizePos*>(r.component)->leCvPosiScale->Visible(), curved);
      return int(mrCancel);
    });
    MainForm->Button("spbnSizePos")->Click();
    ui.ExpectModal("常规设置", [curved](vcl::UiRequest& r) {
      EXPECT_EQ(dynamic_cast<TfrmLaserTypeFlip*>(r.component)->tsCurved->TabVisible(), curved);
      return int(mrCancel);
    });
    MainForm->MenuItem("mnuLaserType")->Click();
    if (!curved) ui.ExpectModal("标刻", [](vcl::UiRequest&) { return int(mrCancel); });
    testsupport::ClearHardwareRecord();
    MainForm->Button("spbnMarkTest")->Click();
    EXPECT_EQ(LaserOnCount() > 0, curved);
  }
};

// Regression: a MarkType of 5 or more in System.Ini made the object and property dialogs take
// the job as curved, while the size dialog and the mark command took it as flat. Start-up
// holds a number the settings list does not hold to flat work, with the box; a number that
// reaches the mark type otherwise is flat work to every window too.
TEST_P(HeldMarkTypeTest, UnknownTypeIsFlatToEveryWindow) {
  WriteSystemIniWith("MarkType", GetParam());
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("警告", "System.Ini 中以下参数缺失、为空或超出允许范围，已改为默认值：MarkType", IDOK);
    SetRegistry("DeviceType", "3");
    SetStepperMask(3);
    Start();
  }
  EXPECT_EQ(MarkType, kMarkFlat);
  AttachMarkCommands(*MainForm);
  AttachPropertyCommands(*MainForm);
  AttachSizePosCommands(*MainForm);
  AttachSettingsCommands(*MainForm);
  AddSquares(1);
  Doc().ToggleSelect(0);
  Doc().SelectionBounds();
  ExpectEveryWindowTakesTheJobAs(false);

  MarkType = static_cast<BYTE>(std::stoi(GetParam()));
  ExpectEveryWindowTakesTheJobAs(false);
  MarkType = kMarkContinuous;
  ExpectEveryWindowTakesTheJobAs(true);
  ExpectLaserOffAndParked();
}

INSTANTIATE_TEST_SUITE_P(Numbers, HeldMarkTypeTest, ::testing::Values("5", "255", "-1"));

// The indexed and smart types go to their own engine operations on the direct path: the
// square is marked at the lens centre and the run ends with the laser off, parked.
TEST_F(MarkTest, IndexedAndSmartTypesTakeTheirOwnOperations) {
  StartOn(3);
  AddSquares(1);
  for (int type : {2, 4}) {
    testsupport::ClearHardwareRecord();
    MarkType = static_cast<BYTE>(type);
    const int before = LaserOnTotTimes;
    mnuMarkTestClick(*MainForm, MainForm);
    EXPECT_EQ(LaserOnCount(), 1) << type;
    EXPECT_EQ(LaserOnTotTimes, before + 1) << type;
    EXPECT_EQ(MarkType, type);
    ExpectLaserOffAndParked();

    // An exception out of a handler while the laser marks: the laser off, parked, the
    // run's own mark type gone and the stepper's pulse output low.
    testsupport::ClearHardwareRecord();
    vcl::SetProcessMessagesCallback([] {
      if (LaserIsOn) throw std::runtime_error("handler failed");
    });
    EXPECT_THROW(mnuMarkTestClick(*MainForm, MainForm), std::runtime_error) << type;
    vcl::SetProcessMessagesCallback(nullptr);
    ExpectLaserOffAndParked();
    EXPECT_EQ(MarkType, type);
    EXPECT_EQ(PortBoard().ControlWord() & MotorPls, 0);
    EXPECT_EQ(MarkingBusy, 0);
  }
}

// A mark request that arrives while a run is in progress (a message, the pedal, F5 again)
// is refused on both paths.
TEST_F(MarkTest, SecondRequestWhileBusyIsRefused) {
  StartOn(3, 3);
  AddSquares(2);
  const int before = LaserOnTotTimes;
  AtMessageProcessing(2, [] { mnuMarkTestClick(*MainForm, MainForm); });
  mnuMarkTestClick(*MainForm, MainForm);
  EXPECT_EQ(LaserOnTotTimes, before + 1);

  MarkType = 1;
  vcl::SetProcessMessagesCallback(nullptr);
  testsupport::UiScript ui;
  int opened = 0;
  ui.ExpectModal("标刻", [&](vcl::UiRequest&) {
    ++opened;
    mnuMarkTestClick(*MainForm, MainForm);  // would open a second dialog
    Button1Click(*MainForm, MainForm);
    return mrCancel;
  });
  mnuMarkTestClick(*MainForm, MainForm);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(MarkingBusy, 0);
}

// Regression: a refused run counted a mark on the direct path, and loop marking asked again
// and again; the refusal shows one message, counts nothing and ends the loop.
TEST_F(MarkTest, RefusedDirectRunCountsNothingAndEndsTheLoop) {
  StartOn(3, 3);
  AddSquares(1);
  CObjectData* outside = Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr));
  const double line[] = {200000, 1000, 201000, 1000};
  outside->AddSegment(META_POLYLINE, 2, line, 1);
  Doc().UpdateBounds();
  const int before = LaserOnTotTimes;
  testsupport::UiScript ui;
  ui.ExpectMessageBox("标刻", "以下对象超出标刻范围，不能标刻：对象 2", IDOK);
  mnuMarkTestClick(*MainForm, MainForm);
  EXPECT_EQ(LaserOnTotTimes, before);
  EXPECT_EQ(MarkingBusy, 0);
  EXPECT_TRUE(MainForm->timSleep->Enabled());

  ui.ExpectMessageBox("标刻", "以下对象超出标刻范围，不能标刻：对象 2", IDOK);
  MainForm->spnedtLoopNum->SetValue(5);
  MainForm->spnedtDelayTime->SetValue(10);
  TSpeedButton* loop = MainForm->Button("spbnAutoMark");
  loop->SetDown(true);
  spbnAutoMarkClick(*MainForm, loop);
  EXPECT_EQ(LaserOnTotTimes, before);
  EXPECT_EQ(MainForm->spnedtLoopNum->Value(), 5);
  EXPECT_FALSE(loop->Down());
  EXPECT_EQ(LaserOnCount(), 0);
  EXPECT_EQ(LaserIsOn, 0);
}

// The loop reads what the marking-run dialog hands back: a piece refused there ends the loop
// as a refused direct run does, instead of opening the dialog again.
TEST_F(MarkTest, PieceRefusedInTheRunDialogEndsTheLoop) {
  StartOn(3);
  AddSquares(1);
  CObjectData* outside = Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr));
  const double line[] = {200000, 1000, 201000, 1000};
  outside->AddSegment(META_POLYLINE, 2, line, 1);
  Doc().UpdateBounds();
  MainForm->spnedtLoopNum->SetValue(5);
  MainForm->spnedtDelayTime->SetValue(10);
  testsupport::UiScript ui;
  int opened = 0;
  ui.ExpectModal("标刻", [&](vcl::UiRequest& r) {
    ++opened;
    auto* form = dynamic_cast<Tmark_Form1*>(r.component);
    form->bStartClick(form->bStart);
    EXPECT_EQ(form->Outcome, RunOutcome::Refused);
    return mrCancel;
  });
  ui.ExpectMessageBox("标刻", "以下对象超出标刻范围，不能标刻：对象 2", IDOK);
  TSpeedButton* loop = MainForm->Button("spbnAutoMark");
  loop->SetDown(true);
  spbnAutoMarkClick(*MainForm, loop);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(MainForm->spnedtLoopNum->Value(), 5);
  EXPECT_FALSE(loop->Down());
  EXPECT_EQ(LaserOnCount(), 0);
  EXPECT_EQ(LaserIsOn, 0);
}

// Regression: every command stayed live while a run handled window messages, so Ctrl+N
// during a curved run freed the engine and the document under it. During a run every menu
// item and button but stop and Exit changes nothing (no dialog opens either), and the run
// ends with the record of an undisturbed run. Exit stops the run and closes once it ended.
TEST_F(MarkTest, CommandsDuringARunChangeNothingAndExitClosesAfterIt) {
  StartOn(3, 2);
  AttachSelectionCommands(*MainForm);
  AttachObjectCommands(*MainForm);
  AttachClipboardCommands(*MainForm);
  AttachImportCommands(*MainForm);
  AttachSettingsCommands(*MainForm);
  AddSquares(3);
  Doc().Modified = 0;
  mnuMarkTestClick(*MainForm, MainForm);
  const auto undisturbed = testsupport::GalvoPoints(Events());
  const int firings = LaserOnCount();
  ASSERT_GT(firings, 0);

  const std::set<AnsiString> stops = {"mnuStopMark", "spbnStop", "spStopTwo", "spbtnStopHT",
                                      "FileExitItem"};
  CLayData* document = ActiveDocument;
  CLayerMark* engine = markrun::Engine();
  SystemParameterArray* settings = SystemParameters;
  int clicked = 0;
  testsupport::ClearHardwareRecord();
  AtMessageProcessing(2, [&] {
    testsupport::UiScript none;  // any box or dialog fails the test
    for (int i = 0; i < MainForm->ComponentCount(); ++i) {
      TComponent* c = MainForm->Components(i);
      if (stops.count(c->Name())) continue;
      if (auto* item = dynamic_cast<TMenuItem*>(c); item && item->Count() == 0) item->Click();
      else if (auto* button = dynamic_cast<TSpeedButton*>(c)) button->Click();
      else if (auto* plain = dynamic_cast<TButton*>(c)) plain->Click();
      else continue;
      ++clicked;
    }
    MainForm->PressShortCut(static_cast<TShortCut>(scCtrl | 'N'));
    MainForm->PressShortCut(static_cast<TShortCut>(VK_DELETE));
  });
  mnuMarkTestClick(*MainForm, MainForm);
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_GT(clicked, 60);
  EXPECT_EQ(ActiveDocument, document);
  EXPECT_EQ(markrun::Engine(), engine);
  EXPECT_EQ(SystemParameters, settings);
  EXPECT_EQ(Doc().ObjectCount, 3);
  EXPECT_EQ(Doc().SelectedCount, 0);
  EXPECT_EQ(testsupport::GalvoPoints(Events()), undisturbed);
  EXPECT_EQ(LaserOnCount(), firings);
  ExpectLaserOffAndParked();

  testsupport::ClearHardwareRecord();
  AtMessageProcessing(2, [] { MainForm->MenuItem("FileExitItem")->Click(); });
  mnuMarkTestClick(*MainForm, MainForm);
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_TRUE(MainForm->Visible());  // the run's closing steps first
  EXPECT_LT(LaserOnCount(), firings);
  ExpectLaserOffAndParked();
  win::DispatchPendingMessages();
  EXPECT_FALSE(MainForm->Visible());
  EXPECT_EQ(ActiveDocument, nullptr);
}

// An operator's edit of a spin edit: Up steps it, a digit is typed into it.
void EditByKeys(TCSpinEdit* spin) {
  auto* box = spin->Widget()->findChild<QSpinBox*>();
  ASSERT_NE(box, nullptr);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(box, &up);
  QKeyEvent digit(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, "9");
  QApplication::sendEvent(box, &digit);
}

// Regression: typing into "次数" during loop marking changed the count the loop consumes.
// During a run (direct or flat) and the whole loop the loop count and the interval cannot be
// edited; afterwards they can.
TEST_F(MarkTest, LoopFieldsAreReadOnlyWhileARunOrLoopIsInProgress) {
  // A field the loop could still edit would make its count-down run for ever.
  Watchdog bound("the loop with its fields edited", std::chrono::seconds(20));
  StartOn(3, 3);
  AddSquares(1);
  TCSpinEdit* count = MainForm->spnedtLoopNum;
  TCSpinEdit* interval = MainForm->spnedtDelayTime;
  count->SetValue(3);
  interval->SetValue(20);
  // Keys at every 16th pump still land in every phase of the run; at every pump the
  // sanitizer build spends seconds on them alone.
  int edits = 0, pumps = 0;
  vcl::SetProcessMessagesCallback([&] {
    if (pumps++ % 16 != 0) return;
    ++edits;
    EditByKeys(count);
    EditByKeys(interval);
  });
  const int before = LaserOnTotTimes;
  TSpeedButton* loop = MainForm->Button("spbnAutoMark");
  loop->SetDown(true);
  spbnAutoMarkClick(*MainForm, loop);
  EXPECT_GT(edits, 3);
  EXPECT_EQ(LaserOnTotTimes, before + 3);
  EXPECT_EQ(count->Value(), 0);
  EXPECT_EQ(interval->Value(), 20);

  MarkType = 1;  // the flat path: the dialog's run
  testsupport::UiScript ui;
  ui.ExpectModal("标刻", [&](vcl::UiRequest& r) {
    auto* form = dynamic_cast<Tmark_Form1*>(r.component);
    form->bStartClick(form->bStart);
    return mrCancel;
  });
  count->SetValue(2);
  edits = 0;
  pumps = 0;
  mnuMarkTestClick(*MainForm, MainForm);
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_GT(edits, 0);
  EXPECT_EQ(count->Value(), 2);
  EXPECT_EQ(interval->Value(), 20);

  EditByKeys(count);
  EXPECT_NE(count->Value(), 2);
  EXPECT_FALSE(count->ReadOnly());
  EXPECT_FALSE(interval->ReadOnly());
}

// Flat work: nothing markable opens no dialog and gives the timers back; with objects the
// dialog gets the window's settings and hands back its count.
TEST_F(MarkTest, FlatPathOpensTheRunDialogWithTheWindowsSettings) {
  StartOn(3);
  MainForm->MenuItem("mnuPedalEnabled")->SetChecked(true);
  mnuMarkTestClick(*MainForm, MainForm);
  EXPECT_TRUE(MainForm->timSystem->Enabled());
  EXPECT_TRUE(MainForm->timSleep->Enabled());

  AddSquares(1);
  MainForm->PieceCount = 37;
  MainForm->spnedtLoopNum->SetValue(500);
  MainForm->spnedtDelayTime->SetValue(300);
  MarkRepeatCount = 2;
  MarkPauseMode = 1;
  testsupport::UiScript ui;
  ui.ExpectModal("标刻", [&](vcl::UiRequest& r) {
    auto* form = dynamic_cast<Tmark_Form1*>(r.component);
    EXPECT_EQ(form->PieceCounter, 37);
    EXPECT_EQ(form->CountLimit, 500);
    EXPECT_EQ(form->PassCount, 2);
    EXPECT_EQ(form->PauseMode, 1);
    EXPECT_EQ(form->PauseDelay, 300);
    EXPECT_EQ(form->mark_count->Text(), "0");
    EXPECT_FALSE(MainForm->timSystem->Enabled());
    EXPECT_EQ(MarkingBusy, 1);
    WORD f5 = VK_F5;
    form->FormKeyDown(form, f5);
    EXPECT_EQ(form->mark_count->Text(), "38");
    return mrCancel;
  });
  mnuMarkTestClick(*MainForm, MainForm);
  EXPECT_EQ(MainForm->PieceCount, 38);
  EXPECT_TRUE(MainForm->timSystem->Enabled());
  MarkRepeatCount = 1;
  MarkPauseMode = 3;
}

// The red-light preview keeps the laser output suppressed while the dialog marks.
TEST_F(MarkTest, RedPreviewMarksWithoutFiring) {
  StartOn(3);
  AddSquares(1);
  testsupport::UiScript ui;
  ui.ExpectModal("标刻", [&](vcl::UiRequest& r) {
    EXPECT_TRUE(MarkingFlags & kMarkingLaserSuppressed);
    dynamic_cast<Tmark_Form1*>(r.component)->RunOnePiece();
    return mrCancel;
  });
  spbtnRedPreviewClick(*MainForm, MainForm);
  EXPECT_GT(GalvoCount(), 0);
  EXPECT_EQ(LaserOnCount(), 0);
  EXPECT_FALSE(MarkingFlags & kMarkingLaserSuppressed);
}

// Regression: with the loop button left shown and flat work set, "循环标记" opened "标刻" again
// at each close, counting down from 999,999, and the operator could not end it. The run dialog
// marks its own pieces: closing it ends the loop, whatever its run did.
TEST_F(MarkTest, ClosingTheRunDialogEndsALoopOnFlatWork) {
  Watchdog bound("the loop on flat work", std::chrono::seconds(20));
  StartOn(3, 3);
  AddSquares(1);
  TSpeedButton* loop = MainForm->Button("spbnAutoMark");
  mnuMarkTestClick(*MainForm, MainForm);  // a curved run shows the loop button
  ASSERT_TRUE(loop->Visible());
  MarkType = 1;
  MainForm->spnedtLoopNum->SetValue(999999);
  MainForm->spnedtDelayTime->SetValue(10);
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run ? "after a run" : "closed idle");
    testsupport::UiScript ui;
    int opened = 0;
    ui.ExpectModal("标刻", [&](vcl::UiRequest& r) {
      ++opened;
      auto* form = dynamic_cast<Tmark_Form1*>(r.component);
      form->CountLimit = form->PieceCounter + 1;
      if (run) form->bStartClick(form->bStart);
      return mrCancel;
    });
    loop->SetDown(true);
    spbnAutoMarkClick(*MainForm, loop);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(loop->Down());
    EXPECT_EQ(MarkingBusy, 0);
  }
}

// Loop marking counts the spin edit down to 0, one mark per pass, and handles window
// messages while it waits between marks.
TEST_F(MarkTest, LoopMarkingCountsDownAndStaysResponsive) {
  StartOn(3, 3);
  AddSquares(1);
  MainForm->spnedtLoopNum->SetValue(3);
  MainForm->spnedtDelayTime->SetValue(50);
  std::vector<int> seen;
  MainForm->spnedtLoopNum->OnChange = [&](TObject*) { seen.push_back(MainForm->spnedtLoopNum->Value()); };
  int messages = 0;
  vcl::SetProcessMessagesCallback([&] { ++messages; });
  const int before = LaserOnTotTimes;
  TSpeedButton* loop = MainForm->Button("spbnAutoMark");
  loop->SetDown(true);
  spbnAutoMarkClick(*MainForm, loop);
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(LaserOnTotTimes, before + 3);
  EXPECT_FALSE(loop->Down());
  EXPECT_GT(messages, 3 * 40);  // the waits themselves, not only the marks

  // A count of 0 marks nothing; stop during the wait ends the loop after one mark.
  spbnAutoMarkClick(*MainForm, loop);
  EXPECT_EQ(LaserOnTotTimes, before + 3);
  MainForm->spnedtLoopNum->SetValue(5);
  loop->SetDown(true);
  int calls = 0;
  vcl::SetProcessMessagesCallback([&] { if (++calls == 200) spbnStopClick(*MainForm, nullptr); });
  MainForm->spnedtDelayTime->SetValue(1000);
  spbnAutoMarkClick(*MainForm, loop);
  EXPECT_EQ(LaserOnTotTimes, before + 4);
}

TEST_F(MarkTest, OptionsToggleAndStore) {
  StartOn(3);
  mnuMarkSelectedClick(*MainForm, MainForm);
  EXPECT_EQ(OnlyMarkSelectedFlag, 1);
  EXPECT_EQ(SystemParameters->GetInt("OnlyMarkSelectedFlag"), 1);
  mnuPedalEnabledClick(*MainForm, MainForm);
  EXPECT_EQ(PedalEnabled, 5);
  EXPECT_EQ(PedalLatch, 1);
  EXPECT_TRUE(MainForm->timSystem->Enabled());
  EXPECT_EQ(SystemParameters->GetInt("PedalEnabled"), 5);
  mnuPedalEnabledClick(*MainForm, MainForm);
  EXPECT_EQ(PedalEnabled, 0);
  EXPECT_FALSE(MainForm->timSystem->Enabled());
  menuShowLoopMarkClick(*MainForm, MainForm);
  EXPECT_FALSE(MainForm->Button("spbnAutoMark")->Visible());
  mnuMarkSelectedClick(*MainForm, MainForm);
  EXPECT_EQ(OnlyMarkSelectedFlag, 0);
}

// The menu item F5 and the button reach the mark command.
TEST_F(MarkTest, MenuItemAndButtonAreBound) {
  StartOn(3, 3);
  AddSquares(1);
  const int before = LaserOnTotTimes;
  MainForm->MenuItem("mnuMarkTest")->Click();
  MainForm->Button("spbnMarkTest")->Click();
  EXPECT_EQ(LaserOnTotTimes, before + 2);
}

}  // namespace
}  // namespace markcontrol_test

namespace markcontrol_test {
namespace {

// What a direct run writes besides the mirrors: before its first point and after its last.
struct RunFrame {
  std::vector<std::string> before, after;
};

RunFrame FrameOfRun() {
  const auto events = testsupport::DecodeHardwareRecord();
  std::size_t first = events.size(), last = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != HwKind::GalvoPoint) continue;
    first = std::min(first, i);
    last = i;
  }
  RunFrame frame;
  const auto texts = testsupport::EventTexts(events, testsupport::HwTicks::Relative);
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == HwKind::GalvoPoint) continue;
    (i < first ? frame.before : i > last ? frame.after : frame.before).push_back(texts[i]);
  }
  return frame;
}

class RunFrameTest : public DeviceTest {};

// Each source's own steps around a direct run, twice in a row: the card's mark-enable line;
// the YAG's supply started first (the run waits for it), then its work mode, gate and wake-up
// wait; the fibre's pointer off for the run and on after it (its power written once); the CO2's
// mark enable and idle pulse train.
TEST_F(RunFrameTest, EachSourceFramesADirectRunItsOwnWay) {
  using Texts = std::vector<std::string>;
  struct Case {
    const char* name;
    int device;
    const char* params;
    Texts firstBefore, firstAfter, secondBefore, secondAfter;
  };
  const Texts cardBefore{"+0 line0=1", "+2 laser-off", "+10430 laser-on", "+12824 laser-off"};
  const Texts yagBefore{"+0 ctl-high 0x00 word=0x0000", "+0 ctl-high 0x20 word=0x2000",
                        "+1000 ctl-high 0x20 word=0x2000", "+6001000 timer-ctl 0x36",
                        "+6001000 timer-ctl 0x72", "+6011430 timer-ctl 0x36",
                        "+6011430 timer-ctl 0x72", "+6011430 counter0=2000",
                        "+6011430 counter1=14", "+6011430 laser-on word=0x2200",
                        "+6013824 laser-off word=0x2000"};
  const Case cases[] = {
      {"card", kDevicePci6208, "", cardBefore, {"+54624 line0=0"}, cardBefore, {"+54624 line0=0"}},
      {"yag, supply and sleep", kDeviceYag, "HardCtrlFlag=11\nSleepUpDelay=600\n",
       {"+0 supply 0xBB 80", "+1000400 supply 0xCC 0"},
       {},
       {"+0 ctl-high 0x00 word=0x0000", "+0 ctl-high 0x20 word=0x2000", "+1000 supply 0xDD 0",
        "+7001400 ctl-high 0x20 word=0x2000", "+13001400 supply 0xBB 120",
        "+13001800 timer-ctl 0x36", "+13001800 timer-ctl 0x72", "+13012230 timer-ctl 0x36",
        "+13012230 timer-ctl 0x72", "+13012230 counter0=2000", "+13012230 counter1=14",
        "+13012230 laser-on word=0x2200", "+13014624 laser-off word=0x2000"},
       {"+13056424 ctl-high 0x00 word=0x0000"}},
      {"yag, no supply", kDeviceYag, "HardCtrlFlag=1\nSleepUpDelay=600\n", yagBefore,
       {"+6055624 ctl-high 0x00 word=0x0000"}, yagBefore, {"+6055624 ctl-high 0x00 word=0x0000"}},
      {"fibre", kDeviceFiber, "HardCtrlFlag=3\n",
       {"+0 ctl-high 0x04 word=0x0400", "+500000 ctl-high 0x14 word=0x1400",
        "+501000 ctl-low 0x1E word=0x141E", "+501000 ctl-high 0x15 word=0x151E",
        "+601000 ctl-high 0x14 word=0x141E", "+1614430 laser-on word=0x161E",
        "+1617824 laser-off word=0x141E"},
       {"+1660624 ctl-high 0x1C word=0x1C1E", "+2660624 ctl-high 0x0C word=0x0C1E"},
       {"+0 ctl-high 0x04 word=0x0400", "+500000 ctl-high 0x14 word=0x1400",
        "+511430 laser-on word=0x1600", "+514824 laser-off word=0x1400"},
       {"+557624 ctl-high 0x1C word=0x1C00", "+1557624 ctl-high 0x0C word=0x0C00"}},
      {"co2", kDeviceCo2, "HardCtrlFlag=3\n",
       {"+0 ctl-high 0x10 word=0x1000", "+1002 counter0=400", "+1002 counter1=2",
        "+21430 counter0=100", "+21430 counter1=12", "+23824 counter0=400", "+23824 counter1=2"},
       {"+65624 ctl-high 0x00 word=0x0000"},
       {"+0 ctl-high 0x10 word=0x1000", "+1002 counter0=400", "+1002 counter1=2",
        "+11430 counter0=100", "+11430 counter1=12", "+13824 counter0=400", "+13824 counter1=2"},
       {"+55624 ctl-high 0x00 word=0x0000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDevice(c.device, 3, c.params);
    AddSquares(1);
    MarkType = 1;
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      testsupport::ClearHardwareRecord();
      Button2Click(*MainForm, MainForm);
      const RunFrame frame = FrameOfRun();
      EXPECT_EQ(frame.before, run == 0 ? c.firstBefore : c.secondBefore);
      EXPECT_EQ(frame.after, run == 0 ? c.firstAfter : c.secondAfter);
    }
    EXPECT_EQ(LaserIsOn, 0);
    TearDown();
  }
}

}  // namespace
}  // namespace markcontrol_test
