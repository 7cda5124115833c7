// Direct marking runs as the simulated hardware saw them: jumps, lines, corners, ellipses
// and arcs, repeats, selection, the gauge, a stop pressed in the middle, and the park.
#include <algorithm>

#include "tests/marking/engine_fixture.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

int CountOf(const Texts& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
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
  const auto on = std::find(trace.begin(), trace.end(), "on");
  const auto off = std::find(trace.begin(), trace.end(), "off");
  ASSERT_NE(on, trace.end());
  ASSERT_NE(off, trace.end());
  EXPECT_EQ(*(on - 1), "-1000,0");
  EXPECT_EQ(*(off - 1), "-1000,0");
  EXPECT_GT(off - on, 20);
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
    const Texts trace = Trace();
    const auto on = std::find(trace.begin(), trace.end(), "on");
    const auto off = std::find(trace.begin(), trace.end(), "off");
    ASSERT_NE(on, trace.end());
    ASSERT_NE(off, trace.end());
    EXPECT_EQ(*(on - 1), direction > 0 ? "-1000,0" : "0,-1000");
    EXPECT_EQ(*(off - 1), direction > 0 ? "0,-1000" : "-1000,0");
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
    StopRequested = 1;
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

TEST_P(DirectMarking, EmptyDocumentStillParks) {
  GalvoPosX = 100;
  const std::int64_t time = engine->MarkDocument(&document);
  EXPECT_EQ(Trace().back(), "0,0");
  EXPECT_GT(time, 0);
  EXPECT_EQ(time, LastMarkTime);
}

TEST_F(EngineTest, GaugeShowsCurvesOnlyWhenItIsAGauge) {
  UseDevice(2);
  CObjectData* a = AddPolyline({0, 0, 300, 0});
  AddPolyline({0, 100, 300, 100});
  a->RepeatCount = 2;
  TCGauge gauge(nullptr);
  engine->Gauge = &gauge;
  engine->MarkDocument(&document);
  EXPECT_EQ(gauge.MaxValue(), 2);
  EXPECT_EQ(gauge.Progress(), 2);  // three curves marked, held at the maximum
  TPaintBox notAGauge(nullptr);
  engine->Gauge = &notAGauge;
  Clear();
  engine->MarkDocument(&document);
  EXPECT_EQ(CountOf(Trace(), "on"), 3);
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
