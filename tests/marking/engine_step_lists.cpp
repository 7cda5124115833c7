// Step lists: how they are built per object and pen, and a piece marked from them on the
// simulated board, with the laser switched at run borders and the CO2 wait ramp.
#include <algorithm>
#include <string>

#include "marking/marking_run.h"
#include "tests/marking/engine_fixture.h"
#include "tests/support/device_kinds.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;

std::vector<int> Kinds(const CObjectData& o) {
  std::vector<int> kinds;
  for (const CMarkSegVector* r = o.FirstRun; r; r = r->Next) kinds.push_back(r->RunKind);
  return kinds;
}

Texts UpTo(const Texts& trace, const std::string& last) {
  const auto it = std::find(trace.begin(), trace.end(), last);
  return Texts(trace.begin(), it == trace.end() ? it : it + 1);
}

TEST_F(EngineTest, PolylineBecomesAJumpRunAndOneMarkRunPerSegment) {
  CObjectData* a = AddPolyline({-100, 0, 100, 0, 100, 100});
  CObjectData* fromBeam = AddPolyline({100, 100, 200, 100});  // starts where a ended
  CObjectData* hatchOnly = AddPolyline({0, 0, 10, 0, 10, 10});
  hatchOnly->FillMode = 1;
  EXPECT_EQ(engine->BuildSegments(&document), 3);
  EXPECT_THAT(Kinds(*a), ElementsAre(kRunJump, kRunMark, kRunMarkLast));
  EXPECT_EQ(a->RunCount, 6 + 4);  // the mark runs' points; jumps are not counted
  EXPECT_THAT(Kinds(*fromBeam), ElementsAre(kRunMarkLast));
  EXPECT_EQ(hatchOnly->FirstRun, nullptr);
  // Building again replaces the runs.
  engine->BuildSegments(&document);
  EXPECT_THAT(Kinds(*a), ElementsAre(kRunJump, kRunMark, kRunMarkLast));
}

// The extent the step-list check reads (RunMinX..RunMaxY) is gathered as the runs are made:
// it must be that of the stored mark runs' codes, jumps left out, on a first build, a
// rebuild and runs appended outside a build; with lens terms that leave the corrected codes
// between integers, and without them on every mounting (its extent comes from the walks').
TEST_F(EngineTest, TheRunExtentIsThatOfTheStoredMarkRuns) {
  const auto expectExtent = [](const CObjectData& o, const char* when) {
    SCOPED_TRACE(when);
    int count = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const CMarkSegVector* r = o.FirstRun; r; r = r->Next)
      for (std::uint32_t i = 0; r->RunKind != kRunJump && i < r->Count; ++i, ++count) {
        x0 = count ? std::min(x0, r->X[i]) : r->X[i], x1 = count ? std::max(x1, r->X[i]) : r->X[i];
        y0 = count ? std::min(y0, r->Y[i]) : r->Y[i], y1 = count ? std::max(y1, r->Y[i]) : r->Y[i];
      }
    ASSERT_EQ(o.RunCount, count);
    ASSERT_GT(count, 0);
    EXPECT_EQ(o.RunMinX, x0);
    EXPECT_EQ(o.RunMaxX, x1);
    EXPECT_EQ(o.RunMinY, y0);
    EXPECT_EQ(o.RunMaxY, y1);
  };
  // The jump to the first object's start reaches farther than any of its marks.
  CObjectData* o = AddPolyline({-3001.3, 40.7, -2900.2, 180.4, -2700.9, -77.1, -2950.5, 20.25});
  for (int i = 1; i < 40; ++i) {
    const double p[] = {Dx(-2900 + 3.7 * i), Dy(1.3 * i), Dx(-2800 - 3 * i), Dy(90 - i)};
    o->AddSegment(META_POLYLINE, 2, p, 1);
  }
  CObjectData* fromBeam = AddPolyline({-2917, 51, -2940.5, 120.75});  // where o ends: no jump
  // Long and nearly flat, its ends halfway between codes: the minor axis steps to the rounded
  // code of an end, which a mirrored axis rounds the other way.
  CObjectData* flat = AddPolyline({-1000.5, 3.5, 1000.5, 12.5, -1000.5, 21.5});
  // Lens terms first (-1), then every mounting without them.
  for (int flip = -1; flip < 8; ++flip) {
    SCOPED_TRACE(flip < 0 ? std::string("lens terms") : "mounting " + std::to_string(flip));
    LinearAdPower = 1;
    LinearAdAX = flip < 0 ? 37.3 : 0, LinearAdAY = flip < 0 ? -21 : 0;
    FlipFlag = flip < 0 ? 0 : flip;
    engine->BuildSegments(&document);
    ASSERT_EQ(fromBeam->FirstRun->RunKind, kRunMarkLast);
    expectExtent(*o, "built");
    expectExtent(*fromBeam, "built from the beam");
    expectExtent(*flat, "built, nearly flat");
    const double lone[] = {Dx(-3200.5), Dy(250.5), Dx(-3100.4), Dy(260.6)};
    engine->BuildPolylineSegments(o, 2, lone, 1);
    expectExtent(*o, "a run appended");
    engine->BuildSegments(&document);
    expectExtent(*o, "rebuilt");
  }
  FlipFlag = 0;
}

// Every run of an object as its kind and codes.
std::vector<std::vector<int>> Runs(const CObjectData& o) {
  std::vector<std::vector<int>> runs;
  for (const CMarkSegVector* r = o.FirstRun; r; r = r->Next) {
    runs.push_back({r->RunKind});
    for (std::uint32_t i = 0; i < r->Count; ++i)
      runs.back().insert(runs.back().end(), {r->X[i], r->Y[i]});
  }
  return runs;
}

// A rebuild over the object's old runs gives the runs of a fresh build, whether the curves
// grew, shrank a little or shrank to a line.
TEST_F(EngineTest, RebuiltRunsAreThoseOfAFreshBuild) {
  CObjectData* o = AddPolyline({-100, 0, 100, 0, 100, 100});
  o->AddSegment(META_POLYLINE, 2, std::vector<double>{Dx(0), Dy(50), Dx(90), Dy(50)}.data(), 1);
  engine->BuildSegments(&document);
  const std::vector<std::vector<double>> changes = {
      {-100, 0, 100, 0, 100, 90}, {-100, 0, 100, 0, 100, 100, -100, 100, -100, 0}, {-20, 0, 30, 0}};
  for (const std::vector<double>& deltas : changes) {
    std::vector<double> points;
    for (std::size_t i = 0; i < deltas.size(); i += 2)
      points.insert(points.end(), {Dx(deltas[i]), Dy(deltas[i + 1])});
    o->ClearSegments();
    o->AddSegment(META_POLYLINE, static_cast<int>(points.size() / 2), points.data(), 1);
    engine->BuildSegments(&document);
    const auto rebuilt = Runs(*o);
    CLayerMark::FreeObjectSegments(o);
    engine->BuildSegments(&document);
    EXPECT_EQ(rebuilt, Runs(*o)) << deltas.size() / 2 << " points";
  }
}

// An object of many curves keeps its runs in blocks of its own: rebuilt, with runs built
// outside a build appended, and rebuilt again, it must give the runs of a fresh build each
// time and free every block once (the sanitizer sees the rest).
TEST_F(EngineTest, ManyCurvesRebuildToAFreshBuildsRuns) {
  CObjectData* o = AddPolyline({0, 0, 40, 0, 40, 40});
  for (int i = 1; i < 600; ++i) {
    const double p[] = {Dx(i % 50), Dy(i / 50), Dx(i % 50 + 7), Dy(i / 50 + 3), Dx(i % 50), Dy(i / 50 + 9)};
    o->AddSegment(META_POLYLINE, 3, p, 1);
  }
  engine->BuildSegments(&document);
  const auto fresh = Runs(*o);
  ASSERT_GT(fresh.size(), 1200u);
  const double lone[] = {Dx(0), Dy(0), Dx(30), Dy(30)};
  engine->BuildPolylineSegments(o, 2, lone, 1);
  EXPECT_GT(Runs(*o).size(), fresh.size());
  for (int build = 0; build < 2; ++build) {
    engine->BuildSegments(&document);
    EXPECT_EQ(Runs(*o), fresh);
  }
  CLayerMark::FreeObjectSegments(o);
  EXPECT_EQ(o->FirstRun, nullptr);
}

// Regression: every object's runs were stepped with the pen current at build time.
TEST_F(EngineTest, EachObjectIsBuiltWithTheStepsOfItsOwnPen) {
  PenValues fine = SmallPen();
  fine["POnStepLong"] = "5";
  WritePenFile({{0, SmallPen()}, {1, fine}});
  CObjectData* coarse = AddPolyline({0, 0, 100, 0}, 0);
  CObjectData* dense = AddPolyline({0, 0, 100, 0}, 1);
  engine->SelectPen(1);
  engine->BuildSegments(&document);
  EXPECT_EQ(coarse->RunCount, 3);   // 0, 51, end
  EXPECT_EQ(dense->RunCount, 16);   // 0, 6, 13, ... 97, end
  engine->SelectPen(0);
  engine->BuildObjectSegments(dense);
  EXPECT_EQ(dense->RunCount, 16);
}

// Regression: an object whose runs ran out of memory half-way was marked in part.
TEST_F(EngineTest, ObjectThatCouldNotBeBuiltWholeIsNotMarked) {
  UseDevice(2);
  auto script = MakeUiScript();
  script->ExpectMessageBox("Serious Error",
                           "Memory alloc Error! It is dangerous if you continue! Exit this program?",
                           IDNO);
  CObjectData* broken = AddPolyline({-100, 0, 100, 0, 100, 100});
  CObjectData* whole = AddPolyline({0, 200, 100, 200});
  FailRunAllocationAfter(2);
  engine->BuildSegments(&document);
  EXPECT_EQ(MarkError, 1);
  EXPECT_EQ(broken->FirstRun, nullptr);
  EXPECT_EQ(broken->RunCount, 0);
  ASSERT_NE(whole->FirstRun, nullptr);
  engine->MarkFromSegments(&document);
  const Texts trace = Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "on"), 1);
}

TEST_F(EngineTest, LongCurvesKeepAllTheirPoints) {
  std::vector<double> zigzag;
  for (int i = 0; i < 70000; ++i) zigzag.insert(zigzag.end(), {0.0, double(i % 2)});
  AddPolyline(zigzag);
  EXPECT_EQ(engine->BuildSegments(&document), 69999);
}

class StepListMarking : public EngineTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UseDevice(GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Devices, StepListMarking, ::testing::Values(1, 2, 3));

TEST_P(StepListMarking, PolylineRunsSwitchTheLaserAtTheirBorders) {
  AddPolyline({-100, 0, 100, 0, 100, 100});
  engine->BuildSegments(&document);
  Clear();
  engine->MarkFromSegments(&document);
  const Texts trace = Trace();
  EXPECT_THAT(UpTo(trace, "off"),
              ElementsAre("0,0", "0,0", "100,0",                                   // jump run
                          "100,0", "on", "100,0", "48,0", "-4,0", "-56,0", "-100,0",  // mark
                          "-100,0", "-100,0", "-100,52", "-100,100", "off"));        // last
  EXPECT_EQ(trace.back(), "0,0");
  // The last stroke gets its end wait before the laser goes off.
  const auto moves = Moves();
  const auto on = std::find_if(moves.begin(), moves.end(), [](const testsupport::HwEvent& e) {
    return e.kind == testsupport::HwKind::LaserOn;
  });
  auto off = std::find_if(on, moves.end(), [](const testsupport::HwEvent& e) {
    return e.kind == testsupport::HwKind::LaserOff ||
           (e.kind == testsupport::HwKind::ControlHigh && !(e.word & 0x0200));
  });
  ASSERT_NE(off, moves.end());
  // The last point's mark wait, ramped up by three steps of 20 ticks, then the end wait.
  EXPECT_EQ(off->tick - (off - 1)->tick, TimerWait(Us(2) + 3 * 20) + TimerWait(Us(5)));
}

// On the card, YAG and fibre sources a stroke whose mark wait is at most 100 ticks slows its
// last (101 - wait) div 10 + 5 points by 20 ticks a point; a jump slows its last
// jump step + 5 points by 50 ticks a point, the whole jump when it is shorter than that.
TEST_P(StepListMarking, StrokeAndJumpEndRampsOfOtherSources) {
  PerfFrequency = 1000000;  // one tick per microsecond
  struct Case {
    const char* markWait;
    const char* jumpStep;
    std::int64_t markRamp, jumpRamp;  // points of each run whose wait grows
  } cases[] = {
      {"20", "10", 8 + 5, 10 + 5},
      {"100", "1000", 0 + 5, 1000 + 5},
      {"101", "10", 0, 10 + 5},  // a mark wait above 100 has no ramp
  };
  CObjectData* line = AddPolyline({-300, 0, -200, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markWait);
    PenValues pen = SmallPen();
    pen["POnDelayMid"] = c.markWait;
    pen["POnStepLong"] = "1";
    pen["POffDelayMid"] = "5";
    pen["POffStepLong"] = c.jumpStep;
    WritePenFile({{0, pen}});
    engine->SelectPen(0);
    engine->BuildSegments(&document);
    const CMarkSegVector* jump = line->FirstRun;
    ASSERT_NE(jump, nullptr);
    ASSERT_EQ(jump->RunKind, kRunJump);
    const CMarkSegVector* stroke = jump->Next;
    ASSERT_NE(stroke, nullptr);
    ASSERT_EQ(stroke->RunKind, kRunMarkLast);
    const std::int64_t cj = jump->Count, cm = stroke->Count;
    ASSERT_GT(cm, 20);
    Clear();
    GalvoPosX = GalvoPosY = 0;
    engine->MarkFromSegments(&document);
    const auto points = testsupport::OnlyKinds(Events(), {testsupport::HwKind::GalvoPoint});
    ASSERT_GE(std::int64_t(points.size()), cj + cm);
    // Jump point j waits before the next point is written; the last one before the stroke's
    // first point.
    std::int64_t wait = 0;
    for (std::int64_t j = 0; j < cj; ++j) {
      wait = (j == 0 || j < cj - c.jumpRamp) ? 5 : wait + 50;
      EXPECT_EQ(points[j + 1].tick - points[j].tick, TimerWait(wait)) << "jump " << j;
    }
    const std::int64_t mark = std::stoi(c.markWait);
    const auto* first = &points[cj];
    for (std::int64_t j = 1; j + 1 < cm; ++j) {
      wait = (j < cm - c.markRamp) ? mark : wait + 20;
      EXPECT_EQ(first[j + 1].tick - first[j].tick, TimerWait(wait)) << "stroke " << j;
    }
    wait = c.markRamp > 0 ? wait + 20 : mark;
    // The last point's wait, then the end wait (5 µs), then the laser goes off.
    const auto moves = Moves();
    auto off = std::find_if(moves.begin(), moves.end(), [&](const testsupport::HwEvent& e) {
      return e.tick > first[cm - 1].tick &&
             (e.kind == testsupport::HwKind::LaserOff ||
              (e.kind == testsupport::HwKind::ControlHigh && !(e.word & 0x0200)));
    });
    ASSERT_NE(off, moves.end());
    EXPECT_EQ(off->tick - first[cm - 1].tick, TimerWait(wait) + TimerWait(5));
    const Texts trace = Trace();
    EXPECT_EQ(trace.back(), "0,0");
    EXPECT_EQ(*std::find_if(trace.rbegin(), trace.rend(),
                            [](const std::string& t) { return t == "on" || t == "off"; }),
              "off");
  }
}

// Regression: after the off that ends a pass, a pass or object that starts without a jump
// was marked with the laser off.
TEST_P(StepListMarking, PassStartingWithoutAJumpSwitchesTheLaserOnAgain) {
  CObjectData* square = AddPolyline({0, 0, 200, 0, 200, 200, 0, 200, 0, 0});
  square->RepeatCount = 2;
  AddPolyline({0, 0, 0, -300});  // the next object starts where the square ends
  engine->BuildSegments(&document);
  ASSERT_EQ(square->FirstRun->RunKind, kRunMark);
  Clear();
  engine->MarkFromSegments(&document);
  const Texts trace = Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "on"), 3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "off"), 3);
}

TEST_P(StepListMarking, StopAfterARunStillSwitchesOffAndParks) {
  AddPolyline({-100, 0, 100, 0, 100, 100, 300, 300});
  AddPolyline({0, 500, 100, 500});
  engine->BuildSegments(&document);
  Clear();
  AtMessageProcessing(2, [] { MarkingRun::AskStop(); });
  engine->MarkFromSegments(&document);
  const Texts trace = Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "on"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "-300,300"), 0);
  EXPECT_EQ(trace.back(), "0,0");
  EXPECT_FALSE(MarkingRunInProgress());
}

// A stop during one long stroke ends it where it is: the beam goes off at once, not at the
// stroke's end.
TEST_P(StepListMarking, StopDuringALongStrokeSwitchesOffWithinIt) {
  PenValues pen = SmallPen();  // one code a step: a stroke of 2000 points
  pen["POnStepLong"] = "1";
  pen["POnDelayMid"] = "20";
  WritePenFile({{0, pen}});
  engine->SelectPen(0);
  AddPolyline({-1000, 0, 1000, 0});
  engine->BuildSegments(&document);
  const auto strokePoints = [this] {
    const Texts trace = Trace();
    const auto on = std::find(trace.begin(), trace.end(), "on");
    return std::distance(on, std::find(on, trace.end(), "off"));
  };
  Clear();
  engine->MarkFromSegments(&document);
  const auto whole = strokePoints();
  ASSERT_GT(whole, 200);
  Clear();
  bool laserWasOn = false;
  // The first round of messages comes after the jump run, the second with the beam on.
  AtMessageProcessing(2, [&] {
    laserWasOn = LaserIsOn != 0;
    MarkingRun::AskStop();
  });
  engine->MarkFromSegments(&document);
  EXPECT_TRUE(laserWasOn);
  EXPECT_LT(strokePoints(), whole / 2);
  const Texts trace = Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "on"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "off"), 1);
  EXPECT_EQ(trace.back(), "0,0");
  EXPECT_FALSE(MarkingRunInProgress());
}

// Both flat runs hand back how they ended: marked with the time they took, cut short by a
// stop, or refused before any output; each leaves the laser off.
TEST_P(StepListMarking, FlatRunsHandBackHowTheyEnded) {
  AddPolyline({-100, 0, 100, 0});
  AddPolyline({0, 500, 100, 500});
  engine->BuildSegments(&document);
  const auto run = [this](bool stepLists) {
    return stepLists ? engine->MarkFromSegments(&document) : engine->MarkDocument(&document);
  };
  for (bool stepLists : {true, false}) {
    SCOPED_TRACE(stepLists ? "step lists" : "direct");
    Clear();
    const RunResult marked = run(stepLists);
    EXPECT_EQ(marked.Outcome, RunOutcome::Marked);
    EXPECT_GT(marked.MarkTime, 0);
    EXPECT_EQ(marked.MarkTime, LastMarkTime);
    Clear();
    AtMessageProcessing(1, [] { MarkingRun::AskStop(); });
    EXPECT_EQ(run(stepLists).Outcome, RunOutcome::Stopped);
    vcl::SetProcessMessagesCallback(nullptr);
    MarkingRun::PutStop(false);
    EXPECT_EQ(LaserIsOn, 0);
    EXPECT_EQ(Trace().back(), "0,0");
  }
  AddPolyline({0, 0, 200000, 0});  // past the field
  engine->BuildSegments(&document);
  for (bool stepLists : {true, false}) {
    SCOPED_TRACE(stepLists ? "step lists" : "direct");
    Clear();
    auto ui = MakeUiScript();
    ui->ExpectMessageBox("标刻", "以下对象超出标刻范围，不能标刻：对象 3", IDOK);
    const RunResult refused = run(stepLists);
    EXPECT_EQ(refused.Outcome, RunOutcome::Refused);
    EXPECT_EQ(refused.MarkTime, 0);
    EXPECT_TRUE(Events().empty());
  }
}

// Both laser paths refuse the drawing, naming its second object.
void RefuseObjectTwoOnBothPaths(CLayerMark& engine, CLayData& document) {
  engine.BuildSegments(&document);
  testsupport::ClearHardwareRecord();
  auto ui = MakeUiScript();
  const char* text = "以下对象超出标刻范围，不能标刻：对象 2";
  ui->ExpectMessageBox("标刻", text, IDOK);
  engine.MarkFromSegments(&document);
  ui->ExpectMessageBox("标刻", text, IDOK);
  engine.MarkDocument(&document);
}

// Regression: an object beyond the field was burned as a line piled up on the field's edge,
// where the mirrors are clamped.
TEST_F(EngineTest, ObjectOutsideTheFieldRefusesTheLaserRun) {
  UseDevice(3);
  AddPolyline({-100, 0, 100, 0});
  CObjectData* far = AddPolyline({0, 0, 200000, 0});  // well past the 110 mm field
  RefuseObjectTwoOnBothPaths(*engine, document);
  EXPECT_TRUE(Events().empty());  // neither path moved a mirror or touched the laser
  // A trace without the laser may still show it, clamped.
  MarkingFlags |= 0x08;
  engine->MarkDocument(&document);
  MarkingFlags &= static_cast<std::uint8_t>(~0x08);
  Texts trace = Trace();
  EXPECT_FALSE(trace.empty());
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "on"), 0);
  // Left out of the marking, it no longer stands in the way.
  far->Markable = 0;
  Clear();
  engine->MarkFromSegments(&document);
  trace = Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "on"), 1);
  EXPECT_EQ(trace.back(), "0,0");
}

// Regression: zero_x moved a job inside the field past the mirrors' codes, and the output held
// every point beyond at the rail with the laser on. Both paths refuse it before it starts.
TEST_F(EngineTest, ZeroOffsetPushingAJobOffTheCodesRefusesTheRun) {
  UseDevice(2);
  zero_x = 20000;
  AddPolyline({-100, 0, 100, 0});
  // Inside the field, output x 15000: 35000 with the offset.
  CObjectData* far = AddPolyline({0, 0, -15000, 0});
  RefuseObjectTwoOnBothPaths(*engine, document);
  EXPECT_TRUE(Events().empty());
  // Within the codes it marks, shifted and never at the rail.
  far->ClearSegments();
  const double inside[] = {Dx(0), Dy(0), Dx(-12000), Dy(0)};
  far->AddSegment(META_POLYLINE, 2, inside, 1);
  far->UpdateBounds();
  engine->BuildSegments(&document);
  for (bool stepLists : {true, false}) {
    Clear();
    stepLists ? engine->MarkFromSegments(&document) : engine->MarkDocument(&document);
    const auto points = testsupport::GalvoPoints(Events());
    ASSERT_FALSE(points.empty());
    int highest = kGalvoCodeMin;
    for (const auto& p : points) highest = std::max(highest, p.x);
    EXPECT_EQ(highest, 32000) << (stepLists ? "step lists" : "direct");
  }
}

class FirstMarkStep : public StepListMarking {};
INSTANTIATE_TEST_SUITE_P(Devices, FirstMarkStep, ::testing::ValuesIn(testsupport::EveryDeviceType()));

// Regression: with no first-pulse wait the first mark step's wait was counted from before the
// laser came on, so on sources whose switching takes time the mirrors were sent on at once.
TEST_P(FirstMarkStep, FirstStepAfterTheLaserComesOnWaitsItsMarkWait) {
  AddPolyline({-100, 0, 100, 0, 100, 100});
  engine->BuildSegments(&document);
  Clear();
  engine->MarkFromSegments(&document);
  // The mark run writes its start again once the laser is on (CO2 switches by its timer, so
  // the points, not a laser event, show where the run is): "100,0", then "48,0", "-4,0".
  const auto points = testsupport::OnlyKinds(Events(), {testsupport::HwKind::GalvoPoint});
  const auto step = std::find_if(points.begin(), points.end(), [](const testsupport::HwEvent& e) {
    return Point(e.x, e.y) == "48,0";
  });
  ASSERT_TRUE(step != points.end() && step != points.begin() && step + 1 != points.end());
  EXPECT_EQ(step->tick - (step - 1)->tick, TimerWait(Us(2)));  // the first step, laser on
  EXPECT_EQ((step + 1)->tick - step->tick, TimerWait(Us(2)));
  const Texts trace = Trace();
  EXPECT_EQ(trace.back(), "0,0");
}

TEST_F(EngineTest, Co2RampSlowsTheEndOfAStroke) {
  UseDevice(4);
  PerfFrequency = 1000000;  // one tick per microsecond
  PenValues pen = SmallPen();
  pen["POnDelayMid"] = "20";
  pen["POnStepLong"] = "1";
  pen["QFrequency"] = "1000";
  WritePenFile({{0, pen}});
  AddPolyline({0, 0, 100, 0});
  engine->BuildSegments(&document);
  ASSERT_EQ(document.Head->FirstRun->Count, 35u);
  Clear();
  engine->MarkFromSegments(&document);
  const auto points = testsupport::OnlyKinds(Events(), {testsupport::HwKind::GalvoPoint});
  ASSERT_GE(points.size(), 35u);
  // First point, the on wait (4), then the laser: the source wakes for 1000 µs, and the
  // first-pulse wait (1000000/1000 - 200), measured from the same stamp, has passed by then.
  EXPECT_EQ(points[1].tick - points[0].tick, TimerWait(4) + 1000);
  for (std::size_t j = 1; j + 1 < 35; ++j) {
    const std::int64_t wait = j < 8 ? 20 : 20 + 50 * std::int64_t(j - 7);
    EXPECT_EQ(points[j + 1].tick - points[j].tick, TimerWait(wait)) << j;
  }
}

}  // namespace
}  // namespace marking_test
