// Every road a run takes from the window held to the same rules, on every device type and
// read from the hardware record: a stop at any moment leaves the laser off within 50 ms and
// never switches it on again, a stop during a wake-up starts nothing, a second start from a
// message handled inside a start or a run starts nothing, and a mark type the list does not
// hold marks as flat work.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "document/pen_keys.h"
#include "document/regeneration.h"
#include "mainwindow/window_side.h"
#include "markcontrol/bitmap_dialog.h"
#include "markcontrol/hardware_tab.h"
#include "markcontrol/laser_type_flip.h"
#include "markcontrol/mark_commands.h"
#include "markcontrol/mark_form.h"
#include "markcontrol/preview_form.h"
#include "markcontrol/range_preview.h"
#include "markcontrol/scale_form.h"
#include "marking/galvo_output.h"
#include "marking/hardware_registry.h"
#include "marking/laser_source.h"
#include "marking/mark_type.h"
#include "marking/marking_run.h"
#include "platform/vcl/vcl_menus.h"
#include "tests/support/device_kinds.h"
#include "tests/support/engine_globals.h"
#include "tests/markcontrol/device_fixture.h"
#include "tests/markcontrol/watchdog.h"

namespace markcontrol_test {
namespace {

constexpr std::int64_t kTicksPerMs = win::kPerfFrequency / 1000;

struct BeamSwitch {
  std::int64_t tick;
  bool on;
};

// The laser's switching in the record: its line or control bit, and for the CO2, which is
// switched by its pulse train, a pulse width other than the idle train's.
std::vector<BeamSwitch> BeamSwitches() {
  std::vector<BeamSwitch> out;
  const bool co2 = ActiveDeviceType == kDeviceCo2;
  for (const HwEvent& e : testsupport::DecodeHardwareRecord()) {
    if (co2 && e.kind == HwKind::TimerCounter && e.id == 1)
      out.push_back({e.tick, e.value != 2 && e.value != 398});
    else if (!co2 && (e.kind == HwKind::LaserOn || e.kind == HwKind::LaserOff))
      out.push_back({e.tick, e.kind == HwKind::LaserOn});
  }
  return out;
}

int BeamOnCount() {
  int n = 0;
  for (const BeamSwitch& s : BeamSwitches()) n += s.on;
  return n;
}

// Nothing switched on after the stop, and a beam on at the stop off within 50 ms of it.
void ExpectBeamOffWithin50msOf(std::int64_t stop) {
  bool onAtStop = false;
  std::int64_t offAt = -1;
  for (const BeamSwitch& s : BeamSwitches()) {
    if (s.tick < stop) {
      onAtStop = s.on;
      continue;
    }
    EXPECT_FALSE(s.on) << "on again " << double(s.tick - stop) / kTicksPerMs << " ms after the stop";
    if (!s.on && offAt < 0) offAt = s.tick;
  }
  if (onAtStop) {
    ASSERT_GE(offAt, 0) << "the laser stayed on";
    EXPECT_LE(offAt - stop, 50 * kTicksPerMs);
  }
  EXPECT_EQ(LaserIsOn, 0);
  const auto points = testsupport::GalvoPoints(testsupport::DecodeHardwareRecord());
  if (!points.empty()) { EXPECT_EQ(points.back(), (testsupport::GalvoXY{0, 0})) << "not parked"; }
}

// A road: how a run is started and stopped, each a real key or click where an operator's.
struct Road {
  const char* name;
  int markType;
  enum How { DialogStart, DialogF5, Command, Loop, Calibration, Bitmap, Preview, AxisMove } how;
  // The run dialog's pause between pieces (its pause mode 1), in ms; 0: none.
  int pauseMs = 0;

  bool FromTheRunDialog() const { return how == DialogStart || how == DialogF5; }
  // The laser goes on: the preview marks with it held off, the axis test only turns the axis.
  bool Fires() const { return how != Preview && how != AxisMove; }
  // The squares are a lens test: flat work whatever the mark type.
  bool MarksFlat() const { return markType == kMarkFlat || how == Calibration; }
  // The road waits the source's wake-up before it marks: the run dialog on every kind, the
  // direct road and the loop only the YAG's (through its work mode).
  bool WakesUp(int deviceType) const {
    return FromTheRunDialog() || ((how == Command || how == Loop) && deviceType == kDeviceYag);
  }
};

constexpr Road kDialogStart{"run dialog, 标刻", 1, Road::DialogStart};
constexpr Road kDialogF5{"run dialog, F5", 1, Road::DialogF5};
constexpr Road kDirectIndexed{"direct, indexed", 2, Road::Command};
constexpr Road kDirectContinuous{"direct, continuous", 3, Road::Command};
constexpr Road kDirectSmart{"direct, smart", 4, Road::Command};
constexpr Road kLoop{"loop, continuous", 3, Road::Loop};
constexpr Road kSquares{"calibration test squares", 1, Road::Calibration};
constexpr Road kDialogPause{"run dialog, pause between pieces", 1, Road::DialogStart, 3000};
constexpr Road kBitmap{"bitmap run", 1, Road::Bitmap};
constexpr Road kSquaresIndexed{"calibration test squares, indexed", 2, Road::Calibration};
constexpr Road kSquaresContinuous{"calibration test squares, continuous", 3, Road::Calibration};
constexpr Road kSquaresSmart{"calibration test squares, smart", 4, Road::Calibration};
constexpr Road kPreview{"preview window", 1, Road::Preview};
constexpr Road kAxisMove{"rotary axis test", 1, Road::AxisMove};

// Every road: a table takes from here each road it applies to, so a road added here runs in
// all of them.
constexpr Road kEveryRoad[] = {
    kDialogStart, kDialogF5, kDirectIndexed, kDirectContinuous, kDirectSmart, kLoop, kSquares,
    kDialogPause, kBitmap, kSquaresIndexed, kSquaresContinuous, kSquaresSmart, kPreview,
    kAxisMove,
};

// The roads of kEveryRoad a table applies to.
template <class Applies>
std::vector<Road> RoadsWhere(Applies applies) {
  std::vector<Road> roads;
  for (const Road& road : kEveryRoad)
    if (applies(road)) roads.push_back(road);
  return roads;
}

// The roads that switch the laser on: the tables that read a stop or a start from the beam.
std::vector<Road> FiringRoads() { return RoadsWhere([](const Road& r) { return r.Fires(); }); }

struct RailUse;

class RoadTest : public DeviceTest, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    form_.reset();
    scale_.reset();
    bitmap_.reset();
    preview_.reset();
    curved_.reset();
    DeviceTest::TearDown();
  }
  // Each kind as its settings dialog leaves it (the YAG without supply commands unless params
  // give its flag).
  void Begin(const std::string& params) {
    const char* flag = GetParam() == kDeviceYag ? "HardCtrlFlag=1\n" : "HardCtrlFlag=3\n";
    StartDevice(GetParam(), 0, flag + params);
    AddSquares(2);
    // A pen file the runs load their pen from: without it the CO2 tube gets no pulse train.
    ASSERT_TRUE(markrun::Engine()->Pens->SaveToIni(kPenFileName, 0));
    markrun::Engine()->BuildSegments(ActiveDocument);  // the run dialog's step lists
    form_ = std::make_unique<Tmark_Form1>(MainForm);
    form_->Show();
    scale_ = std::make_unique<TScaleForm>(MainForm);
    scale_->Show();
    bitmap_ = std::make_unique<TdlgTestB>(MainForm);
    bitmap_->Show();
    // Four rows of 40 dots, as a loaded picture leaves them, the mark button live.
    bitmap_->Dots.DotRows = 4;
    bitmap_->Dots.DotCols = 40;
    bitmap_->Dots.DotMatrix.assign(160, 1);
    bitmap_->btnMark->SetEnabled(true);
  }
  // The stop of the road's window: Esc in the run dialog, F11 in the main window, the stop
  // button of the calibration dialog.
  void PressStop(const Road& road) {
    if (road.how == Road::DialogStart || road.how == Road::DialogF5)
      PressKey(*form_, Qt::Key_Escape);
    else if (road.how == Road::Calibration)
      ClickOn(scale_->bitbtnStop);
    else if (road.how == Road::Bitmap)
      ClickOn(bitmap_->bitbtnStop);
    else
      PressKey(*MainForm, Qt::Key_F11);
  }
  // Runs the road as the safety tables do, the squares through their button (whose question
  // the caller's recorder answers), and reads the record the run left; the laser ends off.
  RailUse RunAndReadRail(const Road& road);
  // Starts the road's run; returns what a direct command handed back (NotRun otherwise).
  RunOutcome Run(const Road& road) {
    MarkType = static_cast<BYTE>(road.markType);
    switch (road.how) {
      case Road::DialogStart:
        form_->PieceCounter = 0;
        form_->CountLimit = 3;
        form_->PauseMode = road.pauseMs ? 1 : 3;
        form_->PauseDelay = road.pauseMs;
        ClickOn(form_->bStart);
        break;
      case Road::DialogF5:
        form_->PieceCounter = 0;
        PressKey(*form_, Qt::Key_F5);
        break;
      case Road::Command:
        return MarkCommand(*MainForm, MainForm);
      case Road::Loop: {
        MainForm->spnedtLoopNum->SetValue(3);
        MainForm->spnedtDelayTime->SetValue(10);
        TSpeedButton* loop = MainForm->Button("spbnAutoMark");
        loop->SetDown(true);
        spbnAutoMarkClick(*MainForm, loop);
        break;
      }
      case Road::Calibration: {
        testsupport::UiScript ui;
        ui.ExpectMessageBox("警告", vcl::UiScript::kAny, IDYES);
        scale_->bitbtnLinerTest->Click();  // five squares
        break;
      }
      case Road::Bitmap:
        ClickOn(bitmap_->btnMark);
        break;
      case Road::Preview:
        ClickOn(preview_->bitbtnStart);
        break;
      case Road::AxisMove:
        ClickOn(curved_->sbtnMove);  // one turn less one pulse
        break;
    }
    return RunOutcome::NotRun;
  }
  // The laser-on periods of the road's run left alone; a road that marked nothing would pass
  // every table vacuously.
  int Undisturbed(const Road& road) {
    testsupport::ClearHardwareRecord();

    Run(road);
    const int periods = BeamOnCount();
    EXPECT_GT(periods, 0) << road.name << " marked nothing";
    return periods;
  }
  std::unique_ptr<Tmark_Form1> form_;
  std::unique_ptr<TScaleForm> scale_;
  std::unique_ptr<TdlgTestB> bitmap_;
  std::unique_ptr<TfrmPreview> preview_;
  std::unique_ptr<TfrmLaserTypeFlip> curved_;
};

// Moments of an undisturbed run, as ticks from its start, where a stop is pressed from the
// clock: inside the first, the longest and the last laser-on period (a stroke, a dot, a walk
// of the continuous motion), inside the two longest waits with the laser off (a wake-up, a
// settle, a pause) and just after the last laser-off (the park).
std::vector<std::int64_t> StopMoments(const std::vector<BeamSwitch>& switches,
                                      const std::vector<HwEvent>& events, std::int64_t start) {
  std::vector<std::pair<std::int64_t, std::int64_t>> on, off;  // (from, to)
  std::int64_t last = start;
  bool lit = false;
  for (const BeamSwitch& s : switches) {
    if (s.on == lit) continue;
    (lit ? on : off).push_back({last, s.tick});
    last = s.tick;
    lit = s.on;
  }
  std::vector<std::int64_t> at;
  const auto middle = [&](std::pair<std::int64_t, std::int64_t> p) {
    at.push_back((p.first + p.second) / 2 - start);
  };
  const auto longest = [](auto v) {
    std::sort(v.begin(), v.end(), [](auto a, auto b) { return a.second - a.first > b.second - b.first; });
    return v;
  };
  if (!on.empty()) {
    middle(on.front());
    middle(longest(on).front());
    middle(on.back());
  }
  // The gaps between the laser's periods, and the one before the first.
  std::vector<std::pair<std::int64_t, std::int64_t>> gaps = longest(off);
  for (std::size_t i = 0; i < gaps.size() && i < 2; ++i) middle(gaps[i]);
  if (!events.empty() && !on.empty()) at.push_back(on.back().second + 1 - start);
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

// The farthest a mirror output moves the beam from where it stood while the laser is on,
// in codes: a mark step; a stroke's end written after a stop is thousands.
constexpr std::int32_t kLongestStepUnderTheBeam = 600;

// A stop ends the walk under way at its next step: at most the step in hand goes out with the
// beam on after it (a walk that went on would put out the rest of its stroke, its waits then
// ended at once by the stop), and it moves the beam no farther than a step.
void ExpectNothingPutOutUnderTheBeamAfter(std::int64_t stop) {
  const bool co2 = ActiveDeviceType == kDeviceCo2;
  bool on = false;
  int underTheBeam = 0;
  std::int32_t farthest = 0;
  std::optional<testsupport::GalvoXY> beam;
  for (const HwEvent& e : testsupport::DecodeHardwareRecord()) {
    if (co2 && e.kind == HwKind::TimerCounter && e.id == 1) on = e.value != 2 && e.value != 398;
    if (!co2 && (e.kind == HwKind::LaserOn || e.kind == HwKind::LaserOff))
      on = e.kind == HwKind::LaserOn;
    if (on && e.tick >= stop && (e.kind == HwKind::GalvoPoint || e.kind == HwKind::CardLine ||
                                 e.kind == HwKind::ControlHigh || e.kind == HwKind::ControlLow))
      ++underTheBeam;
    if (e.kind != HwKind::GalvoPoint) continue;
    const testsupport::GalvoXY at{e.x, e.y};
    if (on && e.tick >= stop && beam)
      farthest = std::max({farthest, std::abs(at.x - beam->x), std::abs(at.y - beam->y)});
    beam = at;
  }
  EXPECT_LE(underTheBeam, 4) << "outputs with the beam on after the stop";
  EXPECT_LE(farthest, kLongestStepUnderTheBeam) << "an output after the stop moved the beam with the laser on";
}

// The walk after the stop keeps its steps: no three mirror writes of it at one counter time
// (a jump may write its end point at the tick of its last step).
void ExpectParkStepsKept(const std::vector<HwEvent>& events, std::int64_t stop) {
  std::int64_t previous = -1;
  int atOneTick = 0;
  for (const HwEvent& e : events) {
    if (e.kind != HwKind::GalvoPoint || e.tick < stop) continue;
    atOneTick = e.tick == previous ? atOneTick + 1 : 1;
    previous = e.tick;
    if (atOneTick == 3) {
      ADD_FAILURE() << "a walk after the stop slewed at one tick\n" << testsupport::Describe(events);
      return;
    }
  }
}

// Regression: on the continuous curved run the stop was seen only at the next vertex: the
// jump's settling sleep and the stepper- and galvo-led walks handled no messages, and the
// laser went on for one more stroke after F11. A stop at any moment of any road (the wake-up,
// a jump, an axis move, a mark, the wait between loop passes) leaves the laser off within
// 50 ms and never on again.
TEST_P(RoadTest, StopAtAnyMomentLeavesTheLaserOffAndNeverOnAgain) {
  Watchdog bound("the stop table", std::chrono::seconds(60));
  Begin("SleepUpDelay=20\n");
  for (const Road& road : FiringRoads()) {
    Undisturbed(road);
    for (const int at : {1, 4, 16, 40, 120, 400}) {
      SCOPED_TRACE(std::string(road.name) + ", stop at message " + std::to_string(at));
      testsupport::ClearHardwareRecord();
      std::int64_t stop = std::numeric_limits<std::int64_t>::max();
      AtMessageProcessing(at, [&] {
        stop = win::PerfCounter();
        PressStop(road);
      });
      Run(road);
      vcl::SetProcessMessagesCallback(nullptr);
      ExpectBeamOffWithin50msOf(stop);
      ExpectNothingPutOutUnderTheBeamAfter(stop);
      EXPECT_EQ(MarkingBusy, 0);
      EXPECT_FALSE(MarkingRunInProgress());
    }
  }
}

// Regression: the table above presses its stops only from inside the message pump on 2 mm
// strokes, so it never landed inside a walk or a wait that does not handle messages: the
// continuous motion's stepper- and galvo-led walks, the jump's settle, a pair of the bitmap's
// dot rows, the pause between pieces, the park. A stop pressed from the clock at any of those
// moments of any road leaves the laser off within 50 ms, never on again, the run over within
// 50 ms, and the park walked in its steps.
TEST_P(RoadTest, StopFromTheClockInsideAnyWalkOrWaitEndsTheRunWithin50ms) {
  Watchdog bound("the clock-stop table", std::chrono::seconds(120));
  Begin("SleepUpDelay=20\n");
  // A long stroke each way: the continuous motion walks one led by the axis, one by the mirror;
  // both slanted, so that a stroke's end written after a stop would move the mirror.
  for (const double p : {0.0, 1.0}) {
    const double line[] = {15000 + 15000 * p, 15000 + 15000 * (1 - p), 35000, 35000};
    CObjectData* o = Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr));
    o->AddSegment(META_POLYLINE, 2, line, 1);
  }
  Doc().UpdateBounds();
  markrun::Engine()->BuildSegments(ActiveDocument);
  for (const Road& road : FiringRoads()) {
    Run(road);  // once first: the fibre latches its power at the first run only
    testsupport::ClearHardwareRecord();
    std::int64_t start = win::PerfCounter();
    Run(road);
    const std::vector<std::int64_t> moments =
        StopMoments(BeamSwitches(), testsupport::DecodeHardwareRecord(), start);
    const int periodsPerPiece = BeamOnCount() / 3;  // the run dialog's three pieces
    EXPECT_GE(moments.size(), 3u) << road.name << " marked nothing";
    for (const std::int64_t at : moments) {
      SCOPED_TRACE(std::string(road.name) + ", stop at " + std::to_string(double(at) / kTicksPerMs) + " ms");
      testsupport::ClearHardwareRecord();
      start = win::PerfCounter();
      testsupport::StopAtTick(start + at);
      // At a stop the laser goes off before the window is handled again.
      static int litAfterStop;
      litAfterStop = 0;
      vcl::SetProcessMessagesCallback([] {
        if (MarkingRun::StopAsked() && LaserOutputOn()) ++litAfterStop;
      });
      Run(road);
      vcl::SetProcessMessagesCallback(nullptr);
      EXPECT_EQ(litAfterStop, 0) << "the window's messages handled after the stop with the laser on";
      const std::int64_t stop = testsupport::StopPressedAt();
      ASSERT_NE(stop, testsupport::kNotPressed) << "the run ended before the moment";
      // The road hands back soon after: its closing steps' own waits (a mode change's 100 ms)
      // are all that may follow the stop.
      EXPECT_LE(win::PerfCounter() - stop, 200 * kTicksPerMs) << "the run held on after the stop";
      ExpectBeamOffWithin50msOf(stop);
      ExpectNothingPutOutUnderTheBeamAfter(stop);
      // The marking is over within 50 ms: no mirror write after it but the park's walk.
      const std::vector<HwEvent> events = testsupport::DecodeHardwareRecord();
      std::int64_t lastPoint = stop;
      for (const HwEvent& e : events)
        if (e.kind == HwKind::GalvoPoint) lastPoint = std::max(lastPoint, e.tick);
      EXPECT_LE(lastPoint - stop, 50 * kTicksPerMs) << "the run went on after the stop";
      if (!MarkTypeRowOf(road.markType).continuous || road.how == Road::Calibration)
        ExpectParkStepsKept(events, stop);
      // A piece counts when it began to mark: one that a stop in the pause kept from marking
      // is not counted.
      if (road.pauseMs) {
        const int begun = (BeamOnCount() + periodsPerPiece - 1) / periodsPerPiece;
        EXPECT_EQ(form_->PieceCounter, begun);
      }
      EXPECT_FALSE(MarkingRunInProgress());
      EXPECT_EQ(MarkingBusy, 0);
    }
  }
}

// Regression: with MarkType 3 (and the fresh registry's MotorPls 0) the calibration squares went
// through the continuous motion: the laser on for seconds with neither mirror nor drum moving,
// or, with the mask set, the drum turning during a lens test. The squares are a lens test: for
// every mark type they are the flat squares of type 1, output for output, and no box.
TEST_P(RoadTest, CalibrationSquaresAreFlatWhateverTheMarkType) {
  Begin("SleepUpDelay=0\n");
  Run(kSquares);  // the fibre latches its power once
  for (const int motorPls : {0, 1}) {
    MotorPls = motorPls;
    std::vector<std::string> flat;
    for (const Road& road : {kSquares, kSquaresIndexed, kSquaresContinuous, kSquaresSmart}) {
      SCOPED_TRACE("MarkType " + std::to_string(road.markType) + ", MotorPls " +
                   std::to_string(motorPls));
      testsupport::ClearHardwareRecord();
      Run(road);
      const auto outputs = testsupport::EventTexts(testsupport::DecodeHardwareRecord(),
                                                 testsupport::HwTicks::Relative);
      if (road.markType == kMarkFlat) flat = outputs;
      EXPECT_GT(BeamOnCount(), 0);
      EXPECT_EQ(outputs, flat);
      ExpectBeamOffWithin50msOf(std::numeric_limits<std::int64_t>::max());
    }
  }
}

// Regression: a stop during the YAG's wake-up ended the wait, and the direct road then cleared
// it and marked the whole job (a loop every pass). A stop during any wake-up (the source's, the
// hardware page's work mode) starts nothing: no laser, no mirror move, nothing counted, and the
// direct command hands back Stopped.
TEST_P(RoadTest, StopDuringAWakeUpStartsNothing) {
  Watchdog bound("the wake-up table", std::chrono::seconds(30));
  // The YAG also wakes through its work mode: the supply commanded, sleep delays on.
  const bool workMode = GetParam() == kDeviceYag;
  // Two seconds in the kind's own reading of the value (the CO2's is in µs).
  const std::string wake = GetParam() == kDeviceCo2 ? "SleepUpDelay=2000000\n" : "SleepUpDelay=2000\n";
  Begin(workMode ? wake + "HardCtrlFlag=11\n" : wake);
  if (workMode) {
    TSpeedButton* light = Switch("spbtnStartLight");
    light->SetDown(true);
    spbtnStartLightClick(*MainForm, light);
  }
  for (const Road& road : RoadsWhere([this](const Road& r) { return r.WakesUp(GetParam()); })) {
    const bool dialog = road.FromTheRunDialog();
    for (const int at : {1, 3}) {
      SCOPED_TRACE(std::string(road.name) + ", stop at message " + std::to_string(at));
      if (workMode) Switch("spbtnWorkMode")->SetDown(false);  // asleep: the run wakes it
      testsupport::ClearHardwareRecord();
      const int counted = LaserOnTotTimes;
      AtMessageProcessing(at, [&] { PressStop(road); });
      const RunOutcome outcome = Run(road);
      vcl::SetProcessMessagesCallback(nullptr);
      EXPECT_EQ(BeamOnCount(), 0) << testsupport::Describe(Events());
      EXPECT_EQ(GalvoCount(), 0);
      EXPECT_EQ(LaserOnTotTimes, counted);
      if (road.how == Road::Command) { EXPECT_EQ(outcome, RunOutcome::Stopped); }
      if (dialog) {
        EXPECT_EQ(form_->PieceCounter, 0);
        EXPECT_TRUE(form_->bStart->Enabled());
        EXPECT_FALSE(form_->BStop->Enabled());
      }
      EXPECT_EQ(MarkingBusy, 0);
    }
  }
}

// Regression: the sliced wake-up wait handled messages while "标刻" was still enabled: a
// second click started a second start inside the first, and after Esc the first start's wait
// ended and began a run by itself. From the click on the dialog is running (start, F5 and the
// range scan refused); on the direct road F5 again is refused; nothing a message does inside
// a start or a run starts another, and Esc after it leaves nothing marked.
TEST_P(RoadTest, SecondStartFromInsideAStartOrRunStartsNothing) {
  Watchdog bound("the second-start table", std::chrono::seconds(30));
  Begin("SleepUpDelay=100\n");
  // The roads started again by the run dialog's start, F5 and range scan or by F5 in the main
  // window: the loop's toggle is its own stop, the squares and the bitmap have their own
  // buttons (the table below).
  const auto startedAgainByTheDialogOrF5 = [](const Road& r) {
    return r.FromTheRunDialog() || r.how == Road::Command;
  };
  for (const Road& road : RoadsWhere(startedAgainByTheDialogOrF5)) {
    const bool dialog = road.FromTheRunDialog();
    // Message 2 comes in the wake-up where the road waits one longer than a slice (the CO2
    // reads the 100 in µs).
    const bool wakes = road.WakesUp(GetParam()) && GetParam() != kDeviceCo2;
    const int alone = Undisturbed(road);
    const int pieces = form_->PieceCounter;
    for (const bool thenStop : {false, true}) {
      for (const int at : {2, 60}) {  // during the wake-up, during the run
        SCOPED_TRACE(std::string(road.name) + (thenStop ? ", then Esc" : "") + ", again at " +
                     std::to_string(at));
        testsupport::ClearHardwareRecord();
        int calls = 0;
        std::int64_t stop = std::numeric_limits<std::int64_t>::max();
        vcl::SetProcessMessagesCallback([&] {
          ++calls;
          if (calls == at) {
            if (dialog) {
              ClickOn(form_->bStart);
              PressKey(*form_, Qt::Key_F5);
              ClickOn(form_->Button1);
            } else {
              PressKey(*MainForm, Qt::Key_F5);
            }
          }
          if (thenStop && calls == at + 1) {
            stop = win::PerfCounter();
            PressStop(road);
          }
        });
        Run(road);
        vcl::SetProcessMessagesCallback(nullptr);
        if (thenStop) {
          ExpectBeamOffWithin50msOf(stop);
          if (wakes && at == 2) { EXPECT_EQ(BeamOnCount(), 0) << "a run began after the stop"; }
        } else {
          EXPECT_EQ(BeamOnCount(), alone);
          if (dialog) { EXPECT_EQ(form_->PieceCounter, pieces); }
        }
        EXPECT_FALSE(MarkingRunInProgress());
      }
    }
  }
}

// Regression: a second click on "线性测试" during the squares opened the laser warning from
// inside the run's message pump, and the pen button the pen dialog, while the laser stood on
// with the mirrors still. During the run, a start of the same road again (the squares'
// three buttons, the bitmap's mark button, the run dialog's start, F5 and range scan also in
// its pause) opens nothing and starts nothing: the run marks as it does alone.
TEST_P(RoadTest, SecondStartInsideTheSquaresTheBitmapOrThePauseOpensAndStartsNothing) {
  Watchdog bound("the second-start table of the squares, bitmap and pause", std::chrono::seconds(60));
  Begin("SleepUpDelay=0\n");
  const auto ownButtonsOrPause = [](const Road& r) {
    return r.how == Road::Calibration || r.how == Road::Bitmap || r.pauseMs;
  };
  for (const Road& road : RoadsWhere(ownButtonsOrPause)) {
    SCOPED_TRACE(road.name);
    Run(road);  // once first: the fibre latches its power at the first run only
    testsupport::ClearHardwareRecord();
    Run(road);
    const int alone = BeamOnCount();
    const int pieces = form_->PieceCounter;
    for (const bool inPause : {false, true}) {
      if (inPause && !road.pauseMs) continue;
      testsupport::ClearHardwareRecord();
      // The strict script: any box the presses opened fails the test (the squares' one warning
      // before they start is expected).
      testsupport::UiScript ui;
      if (road.how == Road::Calibration) ui.ExpectMessageBox("警告", vcl::UiScript::kAny, IDYES);
      bool pressed = false;
      vcl::SetProcessMessagesCallback([&] {
        // The bitmap's dots are too short to handle messages in: between its dots then.
        const bool lit = road.how == Road::Bitmap ? BeamOnCount() > 0 : LaserIsOn != 0;
        if (pressed || (inPause ? lit || form_->PieceCounter == 0 : !lit)) return;
        pressed = true;
        switch (road.how) {
          case Road::Calibration:
            for (TControl* c : std::initializer_list<TControl*>{
                     scale_->bitbtnLinerTest, scale_->bitbtnMarkTest, scale_->spbnParameterA})
              ClickOn(c);
            break;
          case Road::Bitmap:
            ClickOn(bitmap_->btnMark);
            break;
          default:
            ClickOn(form_->bStart);
            PressKey(*form_, Qt::Key_F5);
            ClickOn(form_->Button1);
            break;
        }
      });
      MarkType = static_cast<BYTE>(road.markType);
      if (road.how == Road::Calibration)
        scale_->bitbtnLinerTest->Click();
      else
        Run(road);
      vcl::SetProcessMessagesCallback(nullptr);
      ui.Finish();
      EXPECT_TRUE(pressed) << "the presses never came";
      EXPECT_EQ(BeamOnCount(), alone);
      if (road.pauseMs) { EXPECT_EQ(form_->PieceCounter, pieces); }
      ExpectBeamOffWithin50msOf(std::numeric_limits<std::int64_t>::max());
      EXPECT_FALSE(MarkingRunInProgress());
    }
  }
}

// The names of the run gate's list that no control, menu item or key of their form carries,
// among the forms given, as "form.name": a command the gate names wrongly is refused during a
// run. The gate matches names exactly, a key by the text ShortCutToText gives it, and a key
// reaches a form's handler only when the form sees keys first.
std::vector<std::string> UnknownGateNames(const std::vector<const TForm*>& forms,
                                          const std::vector<GateCommand>& list) {
  std::vector<std::string> unknown;
  for (const GateCommand& c : list) {
    const auto form = std::find_if(forms.begin(), forms.end(),
                                   [&](const TForm* f) { return f->Name() == c.form; });
    if (form == forms.end()) {
      unknown.push_back(std::string(c.form) + "." + c.name + " (no such form)");
      continue;
    }
    const TComponent* found = (*form)->FindComponent(c.name);
    const bool control = found && found->Name() == c.name;
    const bool key = (*form)->OnKeyDown && (*form)->KeyPreview() &&
                     ShortCutToText(TextToShortCut(c.name)) == c.name;
    if (!control && !key) unknown.push_back(std::string(c.form) + "." + c.name);
  }
  return unknown;
}

// Regression: the gate's list joins the commands that act during a run to their controls by
// strings, and nothing held them to the forms: a stop button renamed (or misspelt in the list)
// would be refused during a run. Every entry names a control, item or key of its form.
TEST_F(DeviceTest, EveryCommandTheGateLetsThroughExistsOnItsForm) {
  StartDevice(kDeviceYag);
  Tmark_Form1 run(MainForm);
  TScaleForm scale(MainForm);
  TfrmLaserTypeFlip curved(MainForm);
  TdlgTestB bitmap(MainForm);
  TfrmPreview preview(MainForm);
  const std::vector<const TForm*> forms = {MainForm, &run, &scale, &curved, &bitmap, &preview};
  EXPECT_THAT(UnknownGateNames(forms, {std::begin(kRunsDuringMarking), std::end(kRunsDuringMarking)}),
              ::testing::IsEmpty());
  // What the gate would refuse: a name or key text in another case, a key on a form whose
  // handler does not see keys first, an unknown form.
  EXPECT_THAT(UnknownGateNames(forms, {{"MainForm", "spstoptwo"},
                                       {"mark_Form1", "ESC"},
                                       {"ScaleForm", "Esc"},
                                       {"frmPrevue", "BitBtnStop"}}),
              ::testing::ElementsAre("MainForm.spstoptwo", "mark_Form1.ESC", "ScaleForm.Esc",
                                     "frmPrevue.BitBtnStop (no such form)"));
}

// Regression: two stop buttons of the gate's list were pressed by no test during a run, so a
// misspelt entry would have left their click and Space refused. Every stop the list names
// (button, menu item, key), pressed with real events while its road's run is under way: the
// laser off within 50 ms and never on again, nothing put out under the beam, the run over.
TEST_P(RoadTest, EveryStopTheGateListsEndsItsRun) {
  Watchdog bound("the gate's stop table", std::chrono::seconds(60));
  Begin("SleepUpDelay=0\nPlsNum=4000\n");  // the axis test turns 4000 pulses less one
  // A zigzag of long strokes behind the squares: the run goes on long after the press.
  std::vector<double> zigzag;
  for (int i = 0; i < 20; ++i)
    for (const double x : {i % 2 ? 35000.0 : 15000.0, i % 2 ? 15000.0 : 35000.0})
      zigzag.insert(zigzag.end(), {x, 24000.0 + 500 * i});
  CObjectData* o = Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr));
  o->AddSegment(META_POLYLINE, static_cast<int>(zigzag.size() / 2), zigzag.data(), 1);
  Doc().UpdateBounds();
  markrun::Engine()->BuildSegments(ActiveDocument);
  bitmap_->Dots.DotRows = 16;
  bitmap_->Dots.DotMatrix.assign(16 * 40, 1);
  preview_ = std::make_unique<TfrmPreview>(MainForm);
  curved_ = std::make_unique<TfrmLaserTypeFlip>(MainForm);
  curved_->Show();
  // The trimming page's stop is disabled in its layout: pressed as it would be once enabled.
  MainForm->Button("spbtnStopHT")->SetEnabled(true);
  const Road direct = kDirectIndexed, loop = kLoop, dialog = kDialogStart, squares = kSquares;
  const Road bitmap = kBitmap, preview = kPreview, axis = kAxisMove;
  const auto click = [](TComponent* owner, const char* name) {
    return [owner, name] { ClickOn(dynamic_cast<TControl*>(owner->FindComponent(name))); };
  };
  // Space on the focused button, where Tab takes it.
  const auto space = [](TComponent* owner, const char* name) {
    return [owner, name] {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
      QApplication::sendEvent(dynamic_cast<TControl*>(owner->FindComponent(name))->Widget(), &press);
    };
  };
  // A stop speed button stops on its mouse-down, which the gate does not hold, so only its
  // click and Space show its entry in the list. During a pass the stop button holds the
  // mouse, so a press anywhere reaches it; the other two are clicked in the loop's wait
  // between passes, where they act for themselves.
  const struct {
    const char* form;
    const char* name;
    const char* how;
    Road road;
    std::function<void()> press;
  } stops[] = {
      {"MainForm", "spbnStop", "click", direct, click(MainForm, "spbnStop")},
      {"MainForm", "spbnStop", "Space", direct, space(MainForm, "spbnStop")},
      {"MainForm", "mnuStopMark", "F11", direct, [] { PressKey(*MainForm, Qt::Key_F11); }},
      {"MainForm", "spStopTwo", "Space", direct, space(MainForm, "spStopTwo")},
      {"MainForm", "spbtnStopHT", "Space", direct, space(MainForm, "spbtnStopHT")},
      {"MainForm", "spStopTwo", "click", loop, click(MainForm, "spStopTwo")},
      {"MainForm", "spbtnStopHT", "click", loop, click(MainForm, "spbtnStopHT")},
      {"mark_Form1", "BStop", "click", dialog, click(form_.get(), "BStop")},
      {"mark_Form1", "Esc", "key", dialog, [this] { PressKey(*form_, Qt::Key_Escape); }},
      {"ScaleForm", "bitbtnStop", "click", squares, click(scale_.get(), "bitbtnStop")},
      {"dlgTestB", "bitbtnStop", "click", bitmap, click(bitmap_.get(), "bitbtnStop")},
      {"frmPreview", "BitBtnStop", "click", preview, click(preview_.get(), "BitBtnStop")},
      {"frmLaserTypeFlip", "spbnStop", "click", axis, click(curved_.get(), "spbnStop")},
      {"frmLaserTypeFlip", "spbnStop", "Space", axis, space(curved_.get(), "spbnStop")},
  };
  std::optional<Road::How> measured;
  std::int64_t alone = 0;
  int periods = 0;
  for (const auto& stop : stops) {
    const std::string row = std::string(stop.form) + "." + stop.name + " (" + stop.how + ")";
    SCOPED_TRACE(row + " during the " + stop.road.name);
    if (stop.road.how == Road::AxisMove && ActiveLaserSource().Stepper() == StepperOutput::None)
      continue;
    // The preview marks with the laser held off, so it is shown only for its own row.
    if (stop.road.how == Road::Preview) preview_->Show();
    if (stop.road.how != measured) {  // the road's run left alone, once for its rows
      measured = stop.road.how;
      Run(stop.road);  // once first: the fibre latches its power at the first run only
      testsupport::ClearHardwareRecord();
      const std::int64_t start = win::PerfCounter();
      Run(stop.road);
      alone = win::PerfCounter() - start;
      periods = BeamOnCount();
    }
    testsupport::ClearHardwareRecord();
    std::int64_t pressedAt = std::numeric_limits<std::int64_t>::max();
    bool litOnce = false;
    vcl::SetProcessMessagesCallback([&] {
      // Under way: the laser on; for the loop its first pass over; for the bitmap's short
      // dots between two of them; the preview and the axis test once they put something out.
      litOnce = litOnce || LaserIsOn != 0;
      bool underWay = LaserIsOn != 0;
      if (stop.road.how == Road::Loop)
        underWay = litOnce && !LaserIsOn && !MainForm->Button("spbnStop")->MouseCapture();
      if (stop.road.how == Road::Bitmap) underWay = BeamOnCount() > 0;
      if (stop.road.how == Road::Preview || stop.road.how == Road::AxisMove)
        underWay = !Events().empty();
      if (pressedAt != std::numeric_limits<std::int64_t>::max() || !underWay) return;
      pressedAt = win::PerfCounter();
      stop.press();
    });
    const std::int64_t start = win::PerfCounter();
    Run(stop.road);
    vcl::SetProcessMessagesCallback(nullptr);
    if (stop.road.how == Road::Preview) preview_->Close();
    // A refused press would leave the run to go on to its end: the rows' runs last long
    // enough after the press to tell.
    if (pressedAt == std::numeric_limits<std::int64_t>::max() ||
        alone - (pressedAt - start) <= 400 * kTicksPerMs) {
      ADD_FAILURE() << "the press never came, or the run is too short to tell";
      continue;
    }
    // Its closing steps' own waits (a mode change's 100 ms) are all that may follow the press.
    EXPECT_LE(win::PerfCounter() - pressedAt, 200 * kTicksPerMs) << row << " did not end the run";
    if (periods > 0) { EXPECT_LT(BeamOnCount(), periods) << row << " did not end the run"; }
    ExpectBeamOffWithin50msOf(pressedAt);
    ExpectNothingPutOutUnderTheBeamAfter(pressedAt);
    EXPECT_FALSE(MarkingRunInProgress());
    EXPECT_EQ(MarkingBusy, 0);
  }
}

// Regression: the CO2 reads SleepUpDelay in µs at its laser-on wait, but the run dialog waited
// it in ms (3000000: 50 min with "停止" greyed). Each kind's row gives the one reading every
// road that waits the value uses, and its hold at load is 10 s in that reading.
TEST_P(RoadTest, EachRoadWaitsTheWakeUpInItsKindsReading) {
  Begin("SleepUpDelay=0\n");
  const double unitMs = ActiveLaserSource().Row().sleepUpDelayMicros / 1000.0;
  EXPECT_EQ(unitMs, GetParam() == kDeviceCo2 ? 0.001 : 1.0);
  EXPECT_EQ(LongestSleepUpDelay() * unitMs, 10000);
  for (const Road& road : {kDialogF5, kDirectIndexed}) {
    SCOPED_TRACE(road.name);
    const auto runTime = [&](std::int32_t wake) {
      SleepUpDelay = wake;
      SleepCurrent = 0;  // the CO2 tube awake: only the road's own wait counts
      return MillisecondsOf([&] { Run(road); });
    };
    runTime(0);  // once first: the fibre latches its power at the first run only
    const double plain = runTime(0);
    // The direct road wakes only the YAG.
    const bool waits = road.how != Road::Command || GetParam() == kDeviceYag;
    EXPECT_NEAR(runTime(3000) - plain, waits ? 3000 * unitMs : 0, 0.5);
    // Regression: the run dialog woke the asleep CO2 tube, and its first laser-on waited the
    // wake-up once more. A tube the road has woken fires at once; one the road does not wake
    // waits at its laser-on; either way the wake-up is waited once.
    if (GetParam() == kDeviceCo2) {
      SleepUpDelay = 3000;
      ActiveLaserSource().Idle();
      EXPECT_NEAR(MillisecondsOf([&] { Run(road); }) - plain, 3000 * unitMs, 0.5);
    }
  }
}

// A type the list does not hold marks as flat work on every road, the mark command and the
// loop included (they open the run dialog instead of marking at once): the outputs of type 1.
TEST_P(RoadTest, UnknownMarkTypeMarksEveryRoadAsFlatWork) {
  Watchdog bound("the unknown-type table", std::chrono::seconds(30));
  Begin("SleepUpDelay=0\n");
  const auto outputs = [&](const Road& road, int type) {
    testsupport::ClearHardwareRecord();
    Road as = road;
    as.markType = type;
    testsupport::UiScript ui;
    // The pieces the command's run dialog marks, counted from none.
    MainForm->spnedtLoopNum->SetValue(2);
    MainForm->PieceCount = 0;
    if (road.how == Road::Command || road.how == Road::Loop)
      ui.ExpectModal("标刻", [](vcl::UiRequest& r) {
        auto* dialog = dynamic_cast<Tmark_Form1*>(r.component);
        dialog->bStartClick(dialog->bStart);
        return mrCancel;
      });
    Run(as);
    return std::make_pair(BeamOnCount(),
                          testsupport::GalvoPoints(testsupport::DecodeHardwareRecord()));
  };
  for (const Road& road : FiringRoads()) {
    SCOPED_TRACE(road.name);
    const auto flat = outputs(road, kMarkFlat);
    EXPECT_GT(flat.first, 0) << "marked nothing";
    for (const int type : {int{kMarkTypeEnd}, 7, 255}) {
      SCOPED_TRACE(type);
      EXPECT_EQ(outputs(road, type), flat);
      ExpectBeamOffWithin50msOf(std::numeric_limits<std::int64_t>::max());
    }
  }
}

// How a road left a laser that was on by hand when it began: where it first went off, the
// mirror points put out before that, and how often the road switched it on again.
struct HandLaser {
  std::int64_t offAt = -1;
  int burned = 0;
  int onAgain = 0;
};

HandLaser HandLaserIn(const std::vector<BeamSwitch>& switches, const std::vector<HwEvent>& events,
                      std::int64_t start) {
  HandLaser h;
  for (const BeamSwitch& s : switches) {
    if (s.tick < start) continue;  // the hand switch itself
    if (s.on && h.offAt >= 0) ++h.onAgain;
    if (!s.on && h.offAt < 0) h.offAt = s.tick;
  }
  for (const HwEvent& e : events)
    if (e.kind == HwKind::GalvoPoint && e.tick >= start && (h.offAt < 0 || e.tick < h.offAt))
      ++h.burned;
  return h;
}

// Regression: the laser switched on by hand ("激光开") stayed on through the red light's and
// the preview window's whole trace (their suppression made LaserOff switch nothing), burned a
// run's wake-up and first jump, and a wait of the hardware page or the axis test switched it
// off while the switch went on showing it on. With the laser on by hand before any road: the
// road switches it off before it puts anything out or waits, a trace never switches it on, a
// wait that marks nothing leaves it as it is, and the switch shows the output afterwards (a
// press then switches it at once).
TEST_P(RoadTest, ALaserSwitchedOnByHandBurnsNothingOnAnyRoad) {
  Watchdog bound("the hand-switch table", std::chrono::seconds(120));
  // The sleep delays give the YAG and the fibre their work mode, and the YAG's supply commands
  // its sleep through the work mode; the card and CO2 have none.
  Begin("SleepUpDelay=20\nHardCtrlFlag=11\n");
  if (ActiveLaserSource().SupplyStartedByOperator()) {
    TSpeedButton* light = Switch("spbtnStartLight");
    light->SetDown(true);
    spbtnStartLightClick(*MainForm, light);
  }
  TSpeedButton* hand = Switch("spbnLaserOn");
  TMenuItem* item = MainForm->MenuItem("menuLaserOn");
  enum Kind { Marks, Traces, Moves, Keeps };
  struct HandRoad {
    std::string name;
    std::function<void()> run;
    Kind kind;
  };
  std::vector<HandRoad> roads;
  for (const Road& road : FiringRoads()) roads.push_back({road.name, [this, road] { Run(road); }, Marks});
  const auto runDialog = [](vcl::UiRequest& r) {
    auto* dialog = dynamic_cast<Tmark_Form1*>(r.component);
    dialog->bStartClick(dialog->bStart);
    return mrCancel;
  };
  roads.push_back({"red light, run dialog", [&] {
                     MarkType = kMarkFlat;
                     testsupport::UiScript ui;
                     ui.ExpectModal("标刻", runDialog);
                     spbtnRedPreviewClick(*MainForm, MainForm);
                   }, Traces});
  roads.push_back({"red light, continuous", [] {
                     MarkType = 3;
                     spbtnRedPreviewClick(*MainForm, MainForm);
                   }, Traces});
  roads.push_back({"range trace", [] {
                     MarkType = kMarkFlat;
                     testsupport::StopAtTick(win::PerfCounter() + 100 * kTicksPerMs);
                     mnuPrevRangeClick(*MainForm, MainForm->MenuItem("mnuPrevPosition"));
                   }, Traces});
  roads.push_back({"preview window", [] {
                     MarkType = kMarkFlat;
                     testsupport::UiScript ui;
                     ui.ExpectModal("标记预览窗口", [](vcl::UiRequest& r) {
                       auto* preview = dynamic_cast<TfrmPreview*>(r.component);
                       preview->FormShow(preview);
                       preview->bitbtnStartClick(preview->bitbtnStart);
                       TCloseAction action = caHide;
                       preview->FormClose(preview, action);
                       return mrCancel;
                     });
                     mnuPreviewClick(*MainForm, MainForm->MenuItem("mnuPreview"));
                   }, Traces});
  const auto settings = [](void (TfrmLaserTypeFlip::*press)(TObject*)) {
    return [press] {
      TfrmLaserTypeFlip flip(MainForm);
      flip.Show();
      (flip.*press)(&flip);
    };
  };
  roads.push_back({"axis test", settings(&TfrmLaserTypeFlip::sbtnMoveClick), Moves});
  roads.push_back({"axis home", settings(&TfrmLaserTypeFlip::sbHomeClick), Moves});
  if (ActiveLaserSource().HasWorkMode()) {
    for (const bool down : {true, false})
      roads.push_back({down ? "work mode" : "sleep mode", [down] {
                         TSpeedButton* work = Switch("spbtnWorkMode");
                         work->SetDown(down);
                         spbtnWorkModeClick(*MainForm, work);
                       }, Keeps});
    roads.push_back({"idle timer's sleep", [] {
                       Switch("spbtnWorkMode")->SetDown(true);
                       RunStamp = win::PerfCounter() - 10 * win::kPerfFrequency;
                       SleepDnDelay = 1000;
                       MainForm->timSleep->OnTimer(MainForm->timSleep);
                       if (ActiveLaserSource().SleepsByWorkMode()) {
                         EXPECT_FALSE(Switch("spbtnWorkMode")->Down()) << "the source was not sent to sleep";
                       }
                     }, Keeps});
  }
  ClickOn(hand);
  for (const HandRoad& road : roads) {
    SCOPED_TRACE(road.name);
    ASSERT_TRUE(LaserOutputOn()) << "the hand switch did not switch the laser on";
    Run(kDialogStart);  // the fibre latches its power at its first run: not part of the table
    // The record from before the hand switch, so that its decoding sees the laser go on.
    testsupport::ClearHardwareRecord();
    ClickOn(hand);
    ASSERT_TRUE(LaserOutputOn());
    const std::int64_t start = win::PerfCounter();
    road.run();
    const std::vector<HwEvent> events = testsupport::DecodeHardwareRecord();
    const HandLaser h = HandLaserIn(BeamSwitches(), events, start);
    EXPECT_FALSE(MarkingRunInProgress());
    EXPECT_EQ(item->Checked(), LaserOutputOn()) << "the switch does not show the output";
    EXPECT_EQ(hand->Down(), LaserOutputOn());
    if (road.kind == Keeps) {
      EXPECT_TRUE(LaserOutputOn()) << "a wait switched the laser off";
      EXPECT_LT(h.offAt, 0) << testsupport::Describe(events);
      if (LaserOutputOn()) {
        ClickOn(hand);
        EXPECT_FALSE(LaserOutputOn()) << "the switch did not switch the laser off at once";
      }
      ClickOn(hand);
      continue;
    }
    ASSERT_GE(h.offAt, 0) << "the laser switched on by hand stayed on\n" << testsupport::Describe(events);
    EXPECT_EQ(h.burned, 0) << "mirror points put out under the hand switch's laser";
    EXPECT_LE(h.offAt - start, kTicksPerMs) << "the road waited with the laser on";
    if (road.kind == Marks) {
      EXPECT_GT(h.onAgain, 0) << "marked nothing";
    } else {
      EXPECT_EQ(h.onAgain, 0) << "the laser went on during a trace or move";
    }
    EXPECT_FALSE(LaserOutputOn());
    ClickOn(hand);  // shown off: the press switches it on at once
  }
  ClickOn(hand);
  EXPECT_FALSE(LaserOutputOn());
}

// Regression: with the laser on by hand, a run refused for an object outside the field said
// nothing: its box was refused as shown with the laser on. The run opens with the laser off,
// so the refusal shows its box on the run dialog's start and on the direct road.
TEST_P(RoadTest, ARefusedRunSaysSoWhenTheLaserWasOnByHand) {
  Begin("SleepUpDelay=0\n");
  CObjectData* outside = Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr));
  const double line[] = {200000, 1000, 201000, 1000};
  outside->AddSegment(META_POLYLINE, 2, line, 1);
  Doc().UpdateBounds();
  markrun::Engine()->BuildSegments(ActiveDocument);
  for (const Road& road : {kDialogStart, kDirectContinuous}) {
    SCOPED_TRACE(road.name);
    ClickOn(Switch("spbnLaserOn"));
    ASSERT_TRUE(LaserOutputOn());
    testsupport::UiScript ui;
    ui.ExpectMessageBox("标刻", "以下对象超出标刻范围，不能标刻：对象 3", IDOK);
    Run(road);
    ui.Finish();
    EXPECT_FALSE(LaserOutputOn());
    EXPECT_FALSE(MainForm->MenuItem("menuLaserOn")->Checked());
  }
}

// Every message box of a run, answered as the operator would: the calibration's question
// with Yes, any other box with OK.
class BoxRecorder : public vcl::UiHook {
 public:
  BoxRecorder() : previous_(vcl::SetUiHook(this)) {}
  ~BoxRecorder() override { vcl::SetUiHook(previous_); }
  int Show(vcl::UiRequest& r) override {
    if (r.kind != vcl::UiKind::MessageBox) {
      ADD_FAILURE() << "unexpected " << vcl::DescribeUi(r);
      return vcl::DefaultAnswer(r);
    }
    if (r.caption == "警告") return IDYES;
    boxes.push_back(r.text);
    return IDOK;
  }
  std::vector<std::string> boxes;

 private:
  vcl::UiHook* previous_;
};

// What the record shows of the mirrors at the ends of the outputs' range (-32768, 32767),
// where the output holds a point past the codes: outputs there with the laser on, and the
// laser switched on while a mirror stood there. Only for jobs that lie inside the ends: a
// job on the field's edge marks there.
struct RailUse {
  int firedAt = 0, switchedOnAt = 0, laserOns = 0;
};
RailUse RailUseInRecord() {
  const bool co2 = ActiveDeviceType == kDeviceCo2;
  const auto atRail = [](const testsupport::GalvoXY& p) {
    return p.x <= kGalvoCodeMin || p.x >= kGalvoCodeMax || p.y <= kGalvoCodeMin || p.y >= kGalvoCodeMax;
  };
  RailUse use;
  bool on = false;
  std::optional<testsupport::GalvoXY> mirror;
  for (const HwEvent& e : testsupport::DecodeHardwareRecord()) {
    bool switched = false, to = on;
    if (co2 && e.kind == HwKind::TimerCounter && e.id == 1)
      switched = true, to = e.value != 2 && e.value != 398;
    if (!co2 && (e.kind == HwKind::LaserOn || e.kind == HwKind::LaserOff))
      switched = true, to = e.kind == HwKind::LaserOn;
    if (switched && to && !on) {
      ++use.laserOns;
      if (mirror && atRail(*mirror)) ++use.switchedOnAt;
    }
    if (switched) on = to;
    if (e.kind != HwKind::GalvoPoint) continue;
    mirror = testsupport::GalvoXY{e.x, e.y};
    if (on && atRail(*mirror)) ++use.firedAt;
  }
  return use;
}

RailUse RoadTest::RunAndReadRail(const Road& road) {
  testsupport::ClearHardwareRecord();
  MarkType = static_cast<BYTE>(road.markType);
  if (road.how == Road::Calibration)
    scale_->bitbtnLinerTest->Click();
  else
    Run(road);
  EXPECT_EQ(LaserIsOn, 0);
  EXPECT_FALSE(MarkingRunInProgress());
  return RailUseInRecord();
}

// Regression: a position the road held to the mirror codes itself (the bitmap's correction;
// a point off the codes before the correction) went out held at their end with the laser on,
// past the output's guard, and the checks before a run looked at the codes only with a zero
// offset set. With values an operator can set that take a point of the job past the codes,
// every road refuses the job with its own box before the first laser-on; the guard's stop is
// never its way of refusing, and no mirror output stands held at the codes' end with the
// laser on.
TEST_P(RoadTest, ValuesThatTakeTheJobPastTheCodesAreRefusedBeforeAnyLaserOn) {
  Watchdog bound("the rail table", std::chrono::seconds(300));
  enum Expect { Refused, Marks, Either };
  struct RailRow {
    const char* name;
    std::string params;
    double reach;            // the job's square: how far from the centre to the field's corner
    int bitmapOffsetMm;      // the picture moved as far on both axes
    std::function<Expect(const Road&)> expect;
  };
  const std::string every10V = "MarkMaxXVol=100000\nMarkMaxYVol=100000\n";
  const auto lens = [](int linear, int distortion) {
    std::string s = "LinearAdPower=1\nAberrationAdPower=3\n";
    for (const char* k : {"LinearAdAX", "LinearAdAY"}) s += std::string(k) + "=" + std::to_string(linear) + "\n";
    for (const char* k : {"AberrationAdAX", "AberrationAdAX1", "AberrationAdAY", "AberrationAdAY1"})
      s += std::string(k) + "=" + std::to_string(distortion) + "\n";
    return s;
  };
  const RailRow rows[] = {
      {"10 V, the lens terms at the limits start-up holds", every10V + lens(1638, 16384), 1.0, 54,
       [](const Road& r) { return r.MarksFlat() ? Refused : Either; }},
      {"20 V, the lens terms the dialog holds typed 9999 and 99999", "MarkMaxXVol=200000\nMarkMaxYVol=200000\n" + lens(3276, 32767),
       0.8, 44, [](const Road& r) { return r.MarksFlat() ? Refused : Either; }},
      {"10 V, zero offsets", every10V + "zero_x=-20000\nzero_y=20000\n", 1.0, 54,
       [](const Road&) { return Refused; }},
      {"6 V (the lowest range), the lens terms at the limits start-up holds",
       "MarkMaxXVol=60000\nMarkMaxYVol=60000\n" + lens(983, 9830),
       1.0, 54, [](const Road&) { return Marks; }},
  };
  int refused = 0;
  for (const RailRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::remove((win::ProgramFolder() + "INI/System.Ini").c_str());  // no keys of the last row
    Begin(row.params);
    // A 2 mm square whose far corner lies at row.reach of the way from the centre to the
    // field's corner.
    const double x1 = FieldWidthUm * (1 + row.reach) / 2, y1 = FieldHeightUm * (1 + row.reach) / 2;
    const double p[] = {x1 - 2000, y1 - 2000, x1, y1 - 2000, x1, y1, x1 - 2000, y1, x1 - 2000, y1 - 2000};
    Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr))->AddSegment(META_POLYLINE, 5, p, 1);
    Doc().UpdateBounds();
    markrun::Engine()->BuildSegments(ActiveDocument);
    bitmap_->edtXPos->SetText(IntToStr(row.bitmapOffsetMm));
    bitmap_->edtYPos->SetText(IntToStr(row.bitmapOffsetMm));
    for (const Road& road : FiringRoads()) {
      SCOPED_TRACE(road.name);
      BoxRecorder boxes;
      const RailUse use = RunAndReadRail(road);
      EXPECT_EQ(use.firedAt, 0) << "mirror outputs at the rail with the laser on";
      EXPECT_EQ(use.switchedOnAt, 0) << "the laser switched on with a mirror at the rail";
      for (const std::string& box : boxes.boxes)
        EXPECT_NE(box, "标刻点超出振镜范围：激光已关闭，标刻已停止。") << "the output's guard refused, not the road";
      const bool wasRefused = !boxes.boxes.empty();
      if (wasRefused) {
        ++refused;
        EXPECT_EQ(use.laserOns, 0) << "refused after the laser went on: " << boxes.boxes.front();
      }
      const Expect expect = row.expect(road);
      if (expect == Refused) {
        EXPECT_TRUE(wasRefused) << "not refused";
      } else if (expect == Marks) {
        EXPECT_FALSE(wasRefused) << boxes.boxes.front();
        EXPECT_GT(use.laserOns, 0) << "marked nothing";
      }
    }
    TearDown();
  }
  EXPECT_GT(refused, 0);
}

// Regression: the checks of the roads that walk the curves tested an ellipse by the outline
// of its box, whose corners the lens terms bend past the codes though the circle never goes
// there: at the largest range a circle of 96 to 108 mm in the 110 mm field, with a gradient
// term of 200 or a distortion of 2000 to 8000, was refused on the direct road and the indexed
// and smart runs while F5 marked it. Each road tests the circle's points as it walks them:
// it marks, never at the rail with the laser on. A gradient of 400 takes the circle's
// diagonals past the codes: every road refuses it before any laser-on, also with the laser
// on by hand, and leaves it off.
TEST_P(RoadTest, ACircleIsCheckedAtThePointsEachRoadWalksOfIt) {
  Watchdog bound("the circle table", std::chrono::seconds(300));
  const auto terms = [](const char* keys[], int n, const std::string& value) {
    std::string s = "MarkMaxXVol=200000\nMarkMaxYVol=200000\n";
    for (int i = 0; i < n; ++i) s += std::string(keys[i]) + "=" + value + "\n";
    return s;
  };
  const char* gradient[] = {"AberrationGrAX", "AberrationGrAX1", "AberrationGrAY", "AberrationGrAY1"};
  const char* distortion[] = {"AberrationAdAX", "AberrationAdAX1", "AberrationAdAY", "AberrationAdAY1"};
  const struct {
    const char* name;
    std::string params;
    double diameterMm;
    bool refused;
  } rows[] = {
      {"gradient 200, 108 mm", terms(gradient, 4, "200"), 108, false},
      {"distortion 2000, 104 mm", terms(distortion, 4, "2000"), 104, false},
      {"distortion 8000 (power 3), 104 mm", terms(distortion, 4, "8000") + "AberrationAdPower=3\n",
       104, false},
      {"gradient 400, 108 mm: its diagonals past the codes", terms(gradient, 4, "400"), 108, true},
  };
  const struct {
    const char* name;
    int markType;
    std::function<void()> run;
  } roads[] = {
      {"direct", 1, [] { Button2Click(*MainForm, MainForm); }},
      {"run dialog, F5", 1, [this] { Run({"", 1, Road::DialogF5}); }},
      {"indexed", 2, [this] { Run({"", 2, Road::Command}); }},
      {"smart", 4, [this] { Run({"", 4, Road::Command}); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::remove((win::ProgramFolder() + "INI/System.Ini").c_str());  // no keys of the last row
    Begin(row.params);
    // A longer mark step than the pen's usual 5 codes: a tenth of the circle's points.
    markrun::Engine()->Pens->SetInt(pen_key::kPOnStepLong, 50);
    ASSERT_TRUE(markrun::Engine()->Pens->SaveToIni(kPenFileName, 0));
    const double r = row.diameterMm * 500, c = FieldWidthUm / 2.0;
    const double box[4] = {c - r, c - r, c + r, c + r};
    Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr))->AddSegment(META_ELLIPSE, 4, box, 1);
    Doc().UpdateBounds();
    markrun::Engine()->BuildSegments(ActiveDocument);
    for (const auto& road : roads) {
      for (const bool byHand : {false, true}) {
        if (byHand && !row.refused) continue;
        SCOPED_TRACE(testing::Message() << road.name << (byHand ? ", the laser on by hand" : ""));
        MarkType = static_cast<BYTE>(road.markType);
        if (byHand) {
          ClickOn(Switch("spbnLaserOn"));
          ASSERT_TRUE(LaserOutputOn());
        }
        testsupport::ClearHardwareRecord();
        BoxRecorder boxes;
        road.run();
        EXPECT_EQ(LaserIsOn, 0);
        EXPECT_FALSE(LaserOutputOn());
        EXPECT_FALSE(MarkingRunInProgress());
        const RailUse use = RailUseInRecord();
        EXPECT_EQ(use.firedAt, 0) << "mirror outputs at the rail with the laser on";
        EXPECT_EQ(use.switchedOnAt, 0) << "the laser switched on with a mirror at the rail";
        const auto points = testsupport::GalvoPoints(testsupport::DecodeHardwareRecord());
        if (!points.empty()) { EXPECT_EQ(points.back(), (testsupport::GalvoXY{0, 0})) << "not parked"; }
        if (row.refused) {
          EXPECT_THAT(boxes.boxes, testing::ElementsAre("以下对象超出标刻范围，不能标刻：对象 3"));
          EXPECT_EQ(use.laserOns, 0) << "refused after the laser went on";
        } else {
          EXPECT_THAT(boxes.boxes, testing::IsEmpty());
          EXPECT_GT(use.laserOns, 0) << "marked nothing";
        }
      }
    }
    TearDown();
  }
}

// Regression guard for the check kept between the pieces of a loop: a serial number whose next
// value is wider, centred on the lens along the drum, goes past the codes that the zero offset
// leaves. The first piece marks; its refresh changes the object, so the next piece walks it
// again and is refused before any laser-on, and the loop ends there with the laser off.
TEST_P(RoadTest, ASerialWhoseNextValueLeavesTheCodesIsRefusedAtThatPieceOfTheLoop) {
  Begin("");
  while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
  CObjectData& serial = *Doc().ObjectAt(Doc().AddObject(0, 0, 0, nullptr));
  serial.Kind = okSerialText;
  serial.SerialNumberText = "9";
  serial.SerialIncrement = 1;
  serial.TextHeight = 20.0;
  const auto widthOf = [&serial](const char* text) {
    CObjectData probe(serial);
    EXPECT_TRUE(GenerateCurvesSafely(probe, text)) << text;
    return probe.Box.x1 - probe.Box.x0;
  };
  const double nine = widthOf("9"), ten = widthOf("10");
  ASSERT_GT(ten, 1.5 * nine);
  ASSERT_TRUE(GenerateCurvesSafely(serial, SerialContentText(serial)));
  serial.MoveBy(10000, 40000, true);
  Doc().UpdateBounds();
  // Half of each value's width about the lens centre; the offset leaves the codes between.
  zero_x = kGalvoCodeMax - static_cast<std::int32_t>((nine + ten) / 4 / UmPerCodeX);
  struct AtBox : BoxRecorder {
    int Show(vcl::UiRequest& r) override {
      ticks.push_back(win::PerfCounter());
      return BoxRecorder::Show(r);
    }
    std::vector<std::int64_t> ticks;
  } boxes;
  testsupport::ClearHardwareRecord();
  Run({"loop, indexed", 2, Road::Loop});
  ASSERT_THAT(boxes.boxes, testing::ElementsAre("以下对象超出标刻范围，不能标刻：对象 1"));
  EXPECT_EQ(serial.SerialNumberText.str(), "10") << "the refused piece was counted";
  int before = 0, after = 0;
  for (const BeamSwitch& s : BeamSwitches()) (s.tick < boxes.ticks.front() ? before : after) += s.on;
  EXPECT_GT(before, 0) << "the first piece marked nothing";
  EXPECT_EQ(after, 0) << "the laser went on after the refusal";
  const RailUse use = RailUseInRecord();
  EXPECT_EQ(use.firedAt, 0);
  EXPECT_EQ(use.switchedOnAt, 0);
  EXPECT_EQ(LaserIsOn, 0);
  EXPECT_FALSE(MarkingRunInProgress());
  EXPECT_FALSE(Switch("spbnAutoMark")->Down()) << "the loop went on";
  const auto points = testsupport::GalvoPoints(testsupport::DecodeHardwareRecord());
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.back(), (testsupport::GalvoXY{zero_x, zero_y})) << "not parked";
  zero_x = 0;
}

// Regression: the codes ±32767 counted as the rail, so that at the largest range every job on
// the calibrated field's edge, or within two codes of it, was refused on every road with a
// box naming an object that the view shows inside the field. A job the field check accepts
// marks on every road, to the very edge (the field's far edge, output code 32768, goes out
// held at 32767); a zero offset that takes one of its points one code past what the outputs
// put out has it refused with its road's box before any laser-on, never by the output's guard.
TEST_P(RoadTest, TheFieldsEdgeMarksOnEveryRoad) {
  Watchdog bound("the field's edge table", std::chrono::seconds(400));
  enum Expect { Refused, Marks };
  // The job's points in µm, from the field's size and the µm of one code.
  using Shape = std::function<std::vector<double>(double w, double h, double cx, double cy)>;
  const auto frame = [](double x0, double y0, double x1, double y1) {
    return std::vector<double>{x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
  };
  const Shape fullField = [&](double w, double h, double, double) { return frame(0, 0, w, h); };
  const Shape cornerSquare = [&](double w, double h, double, double) {
    return frame(w - 2000, h - 2000, w, h);
  };
  const Shape rightSquare = [&](double w, double h, double, double) {
    return frame(w - 2000, h / 2 - 1000, w, h / 2 + 1000);
  };
  const Shape centreSquare = [&](double w, double h, double, double) {
    return frame(w / 2 - 1000, h / 2 - 1000, w / 2 + 1000, h / 2 + 1000);
  };
  // 2 mm lines at the middle of an edge.
  const Shape leftLine = [](double, double h, double, double) {
    return std::vector<double>{0, h / 2 - 1000, 0, h / 2 + 1000};
  };
  const Shape topLine = [](double w, double, double, double) {
    return std::vector<double>{w / 2 - 1000, 0, w / 2 + 1000, 0};
  };
  const Shape bottomLine = [](double w, double h, double, double) {
    return std::vector<double>{w / 2 - 1000, h, w / 2 + 1000, h};
  };
  const Shape insideRightLine = [](double w, double h, double cx, double) {
    return std::vector<double>{w - cx, h / 2 - 1000, w - cx, h / 2 + 1000};
  };
  const Shape insideBottomLine = [](double w, double h, double, double cy) {
    return std::vector<double>{w / 2 - 1000, h - cy, w / 2 + 1000, h - cy};
  };
  // The flat roads' laser-on outputs on the edge: X 32767 on the left, -32768 on the right;
  // Y -32767 at the top, 32768 held at 32767 at the bottom (the zero offsets added).
  constexpr int kAny = std::numeric_limits<int>::min();
  struct EdgeRow {
    const char* name;
    std::string offsets;
    Shape shape;
    std::function<Expect(const Road&)> expect;
    int edgeX = kAny, edgeY = kAny;  // a code the flat roads mark at
  };
  const auto everywhere = [](const Road&) { return Marks; };
  // The job past the codes: refused on the job's roads, the squares and the picture mark.
  const auto jobRefused = [](const Road& r) {
    return r.how == Road::Calibration || r.how == Road::Bitmap ? Marks : Refused;
  };
  // The same across the drum's axis: the curved runs centre the job along the drum (X), so
  // that only flat work puts it out at the field's edge in X.
  const auto flatJobRefused = [](const Road& r) {
    return r.markType == kMarkFlat && r.how != Road::Calibration && r.how != Road::Bitmap ? Refused : Marks;
  };
  const auto squaresRefused = [](const Road& r) { return r.how == Road::Calibration ? Refused : Marks; };
  const EdgeRow rows[] = {
      {"a frame of the full field", "", fullField, everywhere, -32768, 32767},
      {"a 2 mm square in the field's corner", "", cornerSquare, everywhere, -32768, 32767},
      {"a line on the left edge", "", leftLine, everywhere, 32767},
      {"a line on the top edge", "", topLine, everywhere, kAny, -32767},
      {"a line one code inside the right edge", "", insideRightLine, everywhere, -32767},
      {"a line one code inside the bottom edge", "", insideBottomLine, everywhere, kAny, 32767},
      {"the largest square, zero offsets +1", "zero_x=1\nzero_y=1\n", centreSquare, everywhere},
      {"the largest square, zero offsets -1", "zero_x=-1\nzero_y=-1\n", centreSquare, everywhere},
      {"the largest square, zero offsets ±2", "zero_x=2\nzero_y=-2\n", centreSquare, everywhere},
      // The left edge 32768 held at 32767, the right -32767; the top -32768, the bottom 32767.
      {"a frame of the full field, offsets onto the outputs' ends", "zero_x=1\nzero_y=-1\n",
       fullField, everywhere, 32767, 32767},
      // One code past the outputs.
      {"the largest square, zero_x +3", "zero_x=3\n", centreSquare, squaresRefused},
      {"the largest square, zero_y -3", "zero_y=-3\n", centreSquare, squaresRefused},
      {"a square on the right edge, zero_x -1", "zero_x=-1\n", rightSquare, flatJobRefused},
      {"a line on the left edge, zero_x +2", "zero_x=2\n", leftLine, flatJobRefused},
      {"a line on the bottom edge, zero_y +1", "zero_y=1\n", bottomLine, jobRefused},
      {"a line on the top edge, zero_y -2", "zero_y=-2\n", topLine, jobRefused},
  };
  // The pause between the run dialog's pieces checks as its start does, and the squares are
  // flat work whatever the mark type (CalibrationSquaresAreFlatWhateverTheMarkType).
  const std::vector<Road> roads = RoadsWhere([](const Road& r) {
    return r.Fires() && r.pauseMs == 0 && (r.how != Road::Calibration || r.markType == kMarkFlat);
  });
  for (const EdgeRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::remove((win::ProgramFolder() + "INI/System.Ini").c_str());  // no keys of the last row
    Begin("MarkMaxXVol=200000\nMarkMaxYVol=200000\n" + row.offsets);
    const std::vector<double> p = row.shape(FieldWidthUm, FieldHeightUm, UmPerCodeX, UmPerCodeY);
    Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr))
        ->AddSegment(META_POLYLINE, static_cast<int>(p.size() / 2), p.data(), 1);
    Doc().UpdateBounds();
    markrun::Engine()->BuildSegments(ActiveDocument);
    for (const Road& road : roads) {
      SCOPED_TRACE(road.name);
      BoxRecorder boxes;
      const RailUse use = RunAndReadRail(road);
      const Expect expect = row.expect(road);
      if (expect == Refused) {
        const char* box = road.how == Road::Calibration
                              ? "测试方框超出振镜范围，不能标刻：请减小范围或零点偏移。"
                              : "以下对象超出标刻范围，不能标刻：对象 3";
        EXPECT_THAT(boxes.boxes, ::testing::ElementsAre(box));
        EXPECT_EQ(use.laserOns, 0) << "refused after the laser went on";
        continue;
      }
      EXPECT_THAT(boxes.boxes, ::testing::IsEmpty());
      EXPECT_GT(use.laserOns, 0) << "marked nothing";
      if (road.markType != kMarkFlat || road.how == Road::Calibration || road.how == Road::Bitmap) continue;
      int atX = 0, atY = 0;
      bool on = false;
      for (const HwEvent& e : testsupport::DecodeHardwareRecord()) {
        if (ActiveDeviceType == kDeviceCo2 && e.kind == HwKind::TimerCounter && e.id == 1)
          on = e.value != 2 && e.value != 398;
        if (ActiveDeviceType != kDeviceCo2 && (e.kind == HwKind::LaserOn || e.kind == HwKind::LaserOff))
          on = e.kind == HwKind::LaserOn;
        if (!on || e.kind != HwKind::GalvoPoint) continue;
        atX += e.x == row.edgeX, atY += e.y == row.edgeY;
      }
      if (row.edgeX != kAny) { EXPECT_GT(atX, 0) << "the edge at X " << row.edgeX << " not marked"; }
      if (row.edgeY != kAny) { EXPECT_GT(atY, 0) << "the edge at Y " << row.edgeY << " not marked"; }
    }
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, RoadTest, ::testing::ValuesIn(testsupport::EveryDeviceType()));

}  // namespace
}  // namespace markcontrol_test
