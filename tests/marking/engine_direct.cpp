// Direct marking runs as the simulated hardware saw them: jumps, lines, corners, ellipses
// and arcs, repeats, selection, the gauge, a stop pressed in the middle, and the park.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "marking/hardware_registry.h"
#include "marking/marking_run.h"
#include "tests/marking/engine_fixture.h"
#include "tests/support/run_recorder.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

int CountOf(const Texts& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// The first stroke of a trace: the point the laser came on at, then every point written
// until it went off; empty when the trace holds no whole stroke.
Texts FirstStroke(const Texts& trace) {
  const auto on = std::find(trace.begin(), trace.end(), "on");
  const auto off = std::find(on, trace.end(), "off");
  if (on == trace.begin() || off == trace.end()) return {};
  Texts stroke{*(on - 1)};
  stroke.insert(stroke.end(), on + 1, off);
  return stroke;
}

class DirectMarking : public EngineTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UseDevice(GetParam());
    ASSERT_TRUE(engine->ResetParameters(1));
  }
};

// One list for the card and the port-board sources.
INSTANTIATE_TEST_SUITE_P(Devices, DirectMarking, ::testing::Values(1, 2, 3));

// Regression: a jump shorter than the jump step wrote nothing, so the laser came on where
// the mirrors still stood and drew a stray line.
TEST_P(DirectMarking, ShortJumpStillReachesTheLineStartBeforeTheLaser) {
  const double line[4] = {32667, 32767, 32867, 32767};
  engine->MarkPolyline(2, line, 1);
  EXPECT_THAT(Trace(),
              ElementsAre("100,0", "on", "99,0", "48,0", "-3,0", "-54,0", "-100,0", "off"));
  const auto moves = Moves();
  ASSERT_EQ(moves.size(), 8u);
  EXPECT_EQ(moves[1].tick - moves[0].tick, TimerWait(Us(4)));  // POnDelayBef
  EXPECT_EQ(moves[7].tick - moves[6].tick, TimerWait(Us(5)));  // POnDelayEnd
}

// Regression: every chord of an arc is shorter than the mark step, and segments shorter
// than a step wrote nothing, so the mirrors stood still while the laser was on.
TEST_P(DirectMarking, SegmentsShorterThanAStepStillMoveTheMirrors) {
  const double polyline[8] = {32767, 32767, 32747, 32747, 32727, 32767, 32767, 32767};
  engine->BeamX = engine->BeamY = 32767;
  engine->MarkPolyline(4, polyline, 1);
  EXPECT_THAT(Trace(), ElementsAre("on", "20,-20", "40,0", "0,0", "off"));
}

TEST_P(DirectMarking, LongJumpIsStillSteppedAtTheJumpStep) {
  const double line[4] = {30767, 32767, 30667, 32767};
  engine->MarkPolyline(2, line, 1);
  const Texts trace = Trace();
  ASSERT_GE(trace.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(trace.begin(), trace.begin() + 4),
              ElementsAre("1,0", "1002,0", "2000,0", "on"));
}

TEST_P(DirectMarking, CornerOfFortyDegreesOrMoreWaitsTheBigAngleDelay) {
  struct Case {
    double x2, y2;
    bool big;
  } cases[] = {{32867, 32867, true}, {33040, 32867, false}};  // 90 and 30 degrees
  for (const Case& c : cases) {
    SCOPED_TRACE(c.big);
    Clear();
    engine->BeamX = engine->BeamY = 32767;
    engine->VertexCount = 0;
    const double polyline[6] = {32767, 32767, 32867, 32767, c.x2, c.y2};
    engine->MarkPolyline(3, polyline, 1);
    const auto events = Moves();
    // The corner is the exact end of the first segment; the next point follows it.
    auto corner = std::find_if(events.begin(), events.end(),
                               [](const testsupport::HwEvent& e) { return e.x == -100 && e.y == 0; });
    ASSERT_NE(corner, events.end());
    const std::int64_t gap = (corner + 1)->tick - corner->tick;
    if (c.big) {
      EXPECT_EQ(gap, TimerWait(Us(6)) + TimerWait(Us(2)));  // corner, then the mark wait
    } else {
      EXPECT_EQ(gap, TimerWait(Us(2)));
    }
    EXPECT_EQ(engine->VertexCount, 2);
  }
}

TEST_P(DirectMarking, EllipseIsMarkedFromAndBackToItsRightmostPoint) {
  CObjectData* object = document.ObjectAt(document.AddObject(0, 0, 1, nullptr));
  const double box[4] = {Dx(-1000), Dy(-500), Dx(1000), Dy(500)};
  ASSERT_GE(object->AddSegment(META_ELLIPSE, 4, box, 1), 0);
  engine->MarkDocument(&document);
  const Texts trace = Trace();
  const Texts stroke = FirstStroke(trace);
  ASSERT_FALSE(stroke.empty());
  EXPECT_EQ(stroke.front(), "-1000,0");
  EXPECT_EQ(stroke.back(), "-1000,0");
  EXPECT_GT(stroke.size(), 20u);
  EXPECT_EQ(trace.back(), "0,0");  // parked at the origin
}

TEST_P(DirectMarking, ArcRunsFromItsStartOrBackwardsByItsDirection) {
  for (double direction : {1.0, -1.0}) {
    SCOPED_TRACE(direction);
    Clear();
    GalvoPosX = GalvoPosY = 0;
    CLayData doc;
    CObjectData* object = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
    const double arc[9] = {Dx(-1000), Dy(-1000), Dx(1000), Dy(1000), Dx(1000), Dy(0),
                           Dx(0),     Dy(-1000), direction};
    ASSERT_GE(object->AddSegment(META_ARC, 5, arc, 1), 0);
    engine->MarkDocument(&doc);
    const Texts stroke = FirstStroke(Trace());
    ASSERT_FALSE(stroke.empty());
    EXPECT_EQ(stroke.front(), direction > 0 ? "-1000,0" : "0,-1000");
    EXPECT_EQ(stroke.back(), direction > 0 ? "0,-1000" : "-1000,0");
  }
}

// An arc of a circle of radius 1000 µm from 120 to 60 degrees sweeps pi/3. The step angle
// is 0.96 x mark step / radius; the sweep holds trunc(sweep / angle) chords, one more when
// the part left over is more than half an angle. Here every chord is shorter than the mark
// step on both axes, so each is one written point.
TEST_P(DirectMarking, ArcIsCutIntoItsRoundedNumberOfChords) {
  struct Case {
    const char* markStep;
    int chords;
  } cases[] = {
      {"89", 12},  // pi/3 / 0.08544 = 12.26: the 0.26 left over is dropped
      {"87", 13},  // pi/3 / 0.08352 = 12.54: rounded up
  };
  const double h = 1000 * std::sqrt(0.75);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markStep);
    PenValues pen = SmallPen();
    pen["POnStepLong"] = c.markStep;
    WritePenFile({{0, pen}});
    Clear();
    GalvoPosX = GalvoPosY = 0;
    CLayData doc;
    CObjectData* object = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
    const double arc[9] = {Dx(-1000), Dy(-1000), Dx(1000), Dy(1000), Dx(-500), Dy(h),
                           Dx(500),   Dy(h),     1};
    ASSERT_GE(object->AddSegment(META_ARC, 5, arc, 1), 0);
    engine->MarkDocument(&doc);
    const Texts trace = Trace();
    const Texts stroke = FirstStroke(trace);
    ASSERT_FALSE(stroke.empty());
    EXPECT_EQ(stroke.front(), "500,866");
    EXPECT_EQ(static_cast<int>(stroke.size()) - 1, c.chords);
    EXPECT_EQ(stroke.back(), "-500,866");
    EXPECT_EQ(trace.back(), "0,0");
    EXPECT_EQ(CountOf(trace, "on"), CountOf(trace, "off"));
  }
}

// The continuous curved-surface mode on the card: the drum axis (X) goes to the stepper in
// pulses of line 2 signed by the direction on analogue channel 2, Y to the mirror, X stays 0.
class ContinuousMarking : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UseDevice(1);
    ASSERT_TRUE(engine->ResetParameters(1));
    MarkType = 3;
    FlipFlag = 0;
    CvCtrlFlag = 0;
    zero_x = zero_y = 0;
    Posi = 0;
    PlsNum = 1000;
    WorkSize = 100;
    qm_lspeed = 50;
    PlsWidth = 2;
    ContPulsesPerCode = 2;
    ContStepCodes = 10;
    ContStepMicros = 50;
  }

  struct Window {
    int pulses = 0;  // signed
    std::vector<std::int64_t> pulseTicks;
    std::vector<testsupport::HwEvent> points;
  };
  // Pulses and mirror points of the events [from, to).
  static Window Between(const std::vector<testsupport::HwEvent>& events, std::size_t from,
                        std::size_t to) {
    Window w;
    int sign = 1;
    for (std::size_t i = from; i < to; ++i) {
      const auto& e = events[i];
      if (e.kind == testsupport::HwKind::AO && e.id == 2) sign = e.value ? -1 : 1;
      if (e.kind == testsupport::HwKind::CardLine && e.id == 2 && e.value == 1) {
        w.pulses += sign;
        w.pulseTicks.push_back(e.tick);
      }
      if (e.kind == testsupport::HwKind::GalvoPoint) w.points.push_back(e);
    }
    return w;
  }
};

TEST_F(ContinuousMarking, LinesTurnTheAxisWhileTheMirrorFollows) {
  AddPolyline({-100, -10, 100, 10});  // stepper-led: 400 pulses for 20 codes
  AddPolyline({0, -50, 5, 50});       // mirror-led: 100 codes for 10 pulses
  engine->MarkDocument(&document);
  const auto events = Events();
  std::vector<std::size_t> on, off;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == testsupport::HwKind::LaserOn) on.push_back(i);
    if (events[i].kind == testsupport::HwKind::LaserOff && !on.empty() &&
        (off.size() < on.size()))
      off.push_back(i);
  }
  ASSERT_EQ(on.size(), 2u);
  ASSERT_EQ(off.size(), 2u);

  // The jump turns the axis to -100 codes x 2 pulses, pauses 100 ms, then moves the mirror.
  const Window jump = Between(events, 0, on[0]);
  EXPECT_EQ(jump.pulses, -200);
  ASSERT_EQ(jump.points.size(), 1u);
  EXPECT_EQ(jump.points[0].x, 0);
  EXPECT_EQ(jump.points[0].y, -10);
  EXPECT_GE(jump.points[0].tick - jump.pulseTicks.back(), Ms(100));

  // 400 pulses forward, each 1000000 x (100 mm / v) / 1000 pulses µs long with
  // v = trunc(401 x 50 / sqrt(400^2 + 20^2)) = 50: 2000 µs; the mirror steps a code on every
  // Bresenham step of Y, from the start (written before the walk) to the end.
  const Window line = Between(events, on[0], off[0]);
  EXPECT_EQ(line.pulses, 400);
  ASSERT_EQ(line.pulseTicks.size(), 400u);
  for (std::size_t i = 1; i < line.pulseTicks.size(); ++i)
    ASSERT_EQ(line.pulseTicks[i] - line.pulseTicks[i - 1], Us(2000)) << i;
  ASSERT_EQ(line.points.size(), 22u);
  for (std::size_t i = 0; i < line.points.size(); ++i) {
    EXPECT_EQ(line.points[i].x, 0);
    EXPECT_EQ(line.points[i].y, std::min<int>(-10 + int(i), 10)) << i;
  }
  EXPECT_EQ(PlsWidth, 2);  // the segment's pulse period is restored

  // Jump back from 200 to 0 pulses, then the mirror-led line: step k = trunc(100 x 10 /
  // sqrt(10^2 + 100^2)) = 9, so the mirror is written every 10th code after 50 µs.
  EXPECT_EQ(Between(events, off[0], on[1]).pulses, -200);
  const Window steep = Between(events, on[1], off[1]);
  EXPECT_EQ(steep.pulses, 10);
  std::vector<int> ys;
  for (const auto& p : steep.points) ys.push_back(p.y);
  EXPECT_THAT(ys, ElementsAre(-50, -50, -40, -30, -20, -10, 0, 10, 20, 30, 40, 50));
  for (std::size_t i = 2; i + 1 < steep.points.size(); ++i)
    EXPECT_EQ(steep.points[i].tick - steep.points[i - 1].tick, TimerWait(Us(50))) << i;

  // Parked: the axis back at 0, the mirror at the centre, the laser off.
  const Window park = Between(events, off[1], events.size());
  EXPECT_EQ(park.pulses, -10);
  EXPECT_EQ(Posi, 0);
  ASSERT_FALSE(park.points.empty());
  EXPECT_EQ(park.points.back().x, 0);
  EXPECT_EQ(park.points.back().y, 0);
  EXPECT_EQ(Trace().back(), "0,0");
  EXPECT_EQ(CountOf(Trace(), "on"), CountOf(Trace(), "off"));
}

// Regression: a slow speed on a large drum with few pulses a turn made each stepper pulse of
// a stroke last seconds with the laser on and the drum still (or overflowed the pulse time).
TEST_F(ContinuousMarking, NoStepperPulseOfAStrokeOutlastsTheAxissLongest) {
  struct Case {
    double workSize;
    std::int32_t pulsesPerTurn, speed;
    std::int64_t period;  // µs
  } cases[] = {// v = trunc(21 x 50 / 20) = 52: 1e6 x 100 / 52 / 1000 = 1923 µs in halves of 961
               {100, 1000, 50, 1922},
               {100, 10, 50, kLongestPulseWidthUs},
               {3142, 1, 1, kLongestPulseWidthUs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pulsesPerTurn);
    Clear();
    while (document.ObjectCount > 0) document.DeleteObject(0);
    Posi = 0;
    WorkSize = c.workSize;
    PlsNum = c.pulsesPerTurn;
    qm_lspeed = c.speed;
    AddPolyline({-100, 0, -90, 0});  // stepper-led: 20 pulses
    engine->MarkDocument(&document);
    const auto events = Events();
    std::size_t on = 0, off = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].kind == testsupport::HwKind::LaserOn && on == 0) on = i;
      if (events[i].kind == testsupport::HwKind::LaserOff && on != 0 && off == 0) off = i;
    }
    ASSERT_LT(on, off);
    const Window line = Between(events, on, off);
    ASSERT_EQ(line.pulseTicks.size(), 20u);
    for (std::size_t i = 1; i < line.pulseTicks.size(); ++i)
      ASSERT_EQ(line.pulseTicks[i] - line.pulseTicks[i - 1], Us(c.period)) << i;
    EXPECT_EQ(PlsWidth, 2);
  }
}

TEST_P(DirectMarking, ObjectIsRepeatedByItsRepeatCount) {
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {3, 3}};
  for (auto [repeat, passes] : cases) {
    SCOPED_TRACE(repeat);
    Clear();
    CLayData doc;
    CObjectData* object = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
    const double line[4] = {Dx(0), Dy(0), Dx(300), Dy(0)};
    object->AddSegment(META_POLYLINE, 2, line, 1);
    object->RepeatCount = static_cast<std::uint8_t>(repeat);
    engine->MarkDocument(&doc);
    EXPECT_EQ(CountOf(Trace(), "on"), passes);
  }
}

TEST_P(DirectMarking, OnlySelectedAndNeverHiddenObjectsAreMarked) {
  CObjectData* a = AddPolyline({0, 0, 300, 0});
  CObjectData* b = AddPolyline({0, 100, 300, 100});
  CObjectData* hidden = AddPolyline({0, 200, 300, 200});
  hidden->PenColor = kHiddenColor;
  a->Selected = 1;
  hidden->Selected = 1;
  OnlyMarkSelectedFlag = 1;
  engine->MarkDocument(&document);
  EXPECT_EQ(CountOf(Trace(), "on"), 1);
  EXPECT_EQ(CountOf(Trace(), "-300,0"), 1);
  Clear();
  OnlyMarkSelectedFlag = 0;
  (void)b;
  engine->MarkDocument(&document);
  EXPECT_EQ(CountOf(Trace(), "on"), 2);
}

TEST_P(DirectMarking, StopFromMessageProcessingEndsTheRunAndStillParks) {
  for (int i = 0; i < 3; ++i) AddPolyline({0, 100.0 * i, 3000, 100.0 * i});
  bool runningSeen = false;
  AtMessageProcessing(1, [&] {  // at the first step of the first line
    runningSeen = MarkingRunInProgress();
    MarkingRun::AskStop();
  });
  engine->MarkDocument(&document);
  const Texts trace = Trace();
  EXPECT_TRUE(runningSeen);
  EXPECT_FALSE(MarkingRunInProgress());
  EXPECT_EQ(CountOf(trace, "on"), 1);
  EXPECT_EQ(CountOf(trace, "off"), 1);
  EXPECT_EQ(trace.back(), "0,0");
  const auto on = std::find(trace.begin(), trace.end(), "on");
  const auto off = std::find(trace.begin(), trace.end(), "off");
  EXPECT_LT(off - on, 10);  // the walk was cut short (its exact end is still written)
}

// The output's guard ends a run at a point the checks before it did not foresee (the
// offset, or a lens term that takes the points past the codes, changes under the run): the
// laser goes off before the point, nothing is written at the rail with the laser on, the
// laser never comes on again, and the run ends refused with one box, its stop taken back.
TEST_P(DirectMarking, PointBeyondTheCodesDuringARunEndsItRefused) {
  // The step lists are corrected when built: a lens term changed under their run is not seen.
  const struct {
    const char* name;
    std::function<void()> change;
    std::vector<bool> stepLists;
  } changes[] = {{"offset", [] { zero_x = 40000; }, {false, true}},
                 {"lens term", [] { LinearAdPower = 1, LinearAdAX = 1e6; }, {false}}};
  for (const auto& change : changes) {
    for (const bool stepLists : change.stepLists) {
      SCOPED_TRACE(testing::Message() << change.name << (stepLists ? ", step lists" : ""));
      for (int i = 0; i < 2; ++i) AddPolyline({0, 100.0 * i, 3000, 100.0 * i});
      if (stepLists) {
        ASSERT_GT(engine->BuildSegments(&document), 0);
      }
      Clear();
      auto ui = MakeUiScript();
      ui->ExpectMessageBox("标刻", "标刻点超出振镜范围：激光已关闭，标刻已停止。", IDOK);
      AtMessageProcessing(1, change.change);
      const RunResult result =
          stepLists ? engine->MarkFromSegments(&document) : engine->MarkDocument(&document);
      vcl::SetProcessMessagesCallback(nullptr);
      zero_x = 0, LinearAdAX = 0;
      EXPECT_EQ(result.Outcome, RunOutcome::Refused);
      EXPECT_EQ(LaserIsOn, 0);
      EXPECT_FALSE(MarkingRun::StopAsked());
      int ons = 0;
      bool on = false;
      for (const testsupport::HwEvent& e : Events()) {
        if (e.kind == testsupport::HwKind::LaserOn) on = true, ++ons;
        if (e.kind == testsupport::HwKind::LaserOff) on = false;
        if (e.kind == testsupport::HwKind::ControlHigh && !(e.word & 0x0200)) on = false;
        if (on && e.kind == testsupport::HwKind::GalvoPoint) {
          EXPECT_TRUE(std::abs(e.x) < 32767 && std::abs(e.y) < 32767)
              << "at the rail with the laser on: " << e.x << "," << e.y;
        }
      }
      EXPECT_LE(ons, 1) << testsupport::Describe(Events());
      EXPECT_FALSE(on);
    }
  }
}

// The check before a run keeps that a job passed only while what the walk of it reads
// stands: a job that marked twice, one change of its curves, its pen or a setting taking a
// point past the codes, and the next run is refused before any output. The pen's row is a circle
// at the largest range with a gradient term that bends its diagonals past the codes: with
// the longest mark step the walk writes only its four axis points, which the term leaves
// alone; at the pen's usual step it writes the diagonals too.
TEST_P(DirectMarking, AJobThatPassedIsCheckedAgainOnceWhatItsWalkReadsChanges) {
  const auto lineOutToTheLeft = [this] {
    zero_x = 5000;  // the line's outputs run from 5000 to -25000
    AddPolyline({0, 0, 30000, 0});
  };
  // In the continuous motion the mirror takes y uncorrected: 30000 and the offset.
  const auto lineUpPulledInByTheLens = [this] {
    zero_y = 5000;
    LinearAdAY = -3000;  // the line's outputs run up to 24507 (29507 with the offset)
    AddPolyline({0, 0, 0, 30000});
  };
  const auto markStep = [](const char* step) {
    PenValues pen = SmallPen();
    pen["POnStepLong"] = step;
    WritePenFile({{0, pen}});
  };
  const auto circleAtTheLargestRange = [this, markStep] {
    markStep("60000");
    GalvoSpanX = GalvoSpanY = 65535;
    UmPerCodeX = UmPerCodeY = 110000.0 / 65535;
    AberrationGrAX = AberrationGrAX1 = AberrationGrAY = AberrationGrAY1 = 400;
    const double box[4] = {1000, 1000, 109000, 109000};
    document.ObjectAt(document.AddObject(0, 0, 1, nullptr))->AddSegment(META_ELLIPSE, 4, box, 1);
    document.UpdateBounds();
  };
  const struct {
    const char* name;
    std::function<void()> job, change;
  } rows[] = {
      {"its curves", lineOutToTheLeft, [this] { document.Head->MoveBy(8000, 0, false); }},
      {"a lens term", lineOutToTheLeft, [] { LinearAdAX = 6000; }},
      {"a zero offset", lineOutToTheLeft, [] { zero_x = -5000; }},
      {"the range", lineOutToTheLeft, [] { UmPerCodeX = 0.8; }},
      {"the head's mounting", lineOutToTheLeft, [] { FlipFlag = 4; }},
      {"the field", lineOutToTheLeft, [] { FieldWidthUm = 40000; }},
      {"the mark type", lineUpPulledInByTheLens, [] {
         MotorPls = 0x8000;  // the port board's stepper pulses through its bit
         MarkType = 3;
       }},
      {"the pen's mark step", circleAtTheLargestRange, [markStep] { markStep("5"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    while (document.ObjectCount > 0) document.DeleteObject(0);
    testsupport::ResetEngineGlobals();
    UseDevice(GetParam());
    UmPerCodeX = UmPerCodeY = 1.0;
    WritePenFile({{0, SmallPen()}});
    engine = std::make_unique<CLayerMark>();
    ASSERT_TRUE(engine->ResetParameters(1));
    row.job();
    for (int pass = 0; pass < 2; ++pass) {
      Clear();
      ASSERT_EQ(engine->MarkDocument(&document).Outcome, RunOutcome::Marked) << pass;
      ASSERT_GT(CountOf(Trace(), "on"), 0);
    }
    row.change();
    ExpectRefusedBeforeAnyOutput([this] { return engine->MarkDocument(&document); });
  }
}

TEST_P(DirectMarking, EmptyDocumentStillParks) {
  GalvoPosX = 100;
  const std::int64_t time = engine->MarkDocument(&document).MarkTime;
  EXPECT_EQ(Trace().back(), "0,0");
  EXPECT_GT(time, 0);
  EXPECT_EQ(time, LastMarkTime);
}

TEST_F(EngineTest, RunReportsCurvesPreviewAndMessagesToItsObserver) {
  UseDevice(2);
  CObjectData* a = AddPolyline({0, 0, 300, 0});
  AddPolyline({0, 100, 300, 100});
  a->RepeatCount = 2;
  testsupport::RunRecorder run;
  engine->Observer = &run;
  engine->MarkDocument(&document);
  engine->Observer = nullptr;
  EXPECT_THAT(run.totals, ElementsAre(2));
  EXPECT_THAT(run.progress, ElementsAre(1, 2, 3));  // a repeated curve counts again
  EXPECT_EQ(run.clears, 1);
  EXPECT_GT(run.markPoints, 0);
  EXPECT_GT(run.points, run.markPoints);
  EXPECT_GE(run.pumps, 3);
  EXPECT_EQ(CountOf(Trace(), "on"), 3);
}

TEST_F(EngineTest, ObserversStopEndsTheRunWithTheLaserOffAndParked) {
  UseDevice(2);
  AddPolyline({0, 0, 300, 0});
  AddPolyline({0, 100, 300, 100});
  testsupport::RunRecorder run;
  run.stopAfter = 1;
  engine->Observer = &run;
  engine->MarkDocument(&document);
  engine->Observer = nullptr;
  const Texts trace = Trace();
  EXPECT_EQ(CountOf(trace, "on"), 1);
  EXPECT_EQ(CountOf(trace, "on"), CountOf(trace, "off"));
  EXPECT_EQ(trace.back(), "0,0");
}

TEST_F(EngineTest, FrameIsOneClosedPolylineWithTheCurrentPen) {
  UseDevice(2);
  ASSERT_TRUE(engine->ResetParameters(1));
  engine->MarkFrame(32767, 32767, 33767, 33267, 1);
  const Texts trace = Trace();
  const auto on = std::find(trace.begin(), trace.end(), "on");
  const auto off = std::find(trace.begin(), trace.end(), "off");
  ASSERT_NE(on, trace.end());
  ASSERT_NE(off, trace.end());
  EXPECT_EQ(on, trace.begin());  // the frame starts where the beam stands
  EXPECT_EQ(*(off - 1), "0,0");
  for (const char* corner : {"-1000,0", "-1000,500", "0,500"})
    EXPECT_NE(std::find(on, off, corner), off) << corner;
  EXPECT_EQ(engine->VertexCount, 4);
}

}  // namespace
}  // namespace marking_test
