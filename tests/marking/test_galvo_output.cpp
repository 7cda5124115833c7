// Mirror positions, stepped jumps and microsecond waits, as the simulated outputs saw them.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "marking/galvo_output.h"
#include "marking/interpolation.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/system_parameters.h"
#include "tests/marking/hardware_fixture.h"
#include "tests/support/device_kinds.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testsupport::GalvoXY;

class GalvoOutput : public HardwareTest, public ::testing::WithParamInterface<int> {};

struct PointCase {
  int x, y, zeroX, zeroY;
  int outX, outY;  // the codes that reach the outputs and GalvoPosX/Y
};

// One table for the card and the three port-board types.
const PointCase kPointCases[] = {
    {-1, 0, 0, 0, -1, 0},
    {-1, 0, 10, 0, 9, 0},
    {300, -300, 0, 5, 300, -295},
    // Past the edge the codes stay at the edge instead of wrapping to the opposite one.
    {32767, 0, 1, 0, 32767, 0},
    {0, -32767, 0, -5, 0, -32768},
    {40000, -40000, 0, 0, 32767, -32768},
};

TEST_P(GalvoOutput, PointReachesOutputsWithZeroOffsets) {
  UseDevice(GetParam());
  for (const PointCase& c : kPointCases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " zero " << c.zeroX << "," << c.zeroY);
    zero_x = c.zeroX;
    zero_y = c.zeroY;
    Clear();
    OutputGalvoPoint(c.x, c.y);
    EXPECT_THAT(testsupport::GalvoPoints(Events()), ElementsAre(GalvoXY{c.outX, c.outY}));
    EXPECT_EQ(GalvoPosX, c.outX);
    EXPECT_EQ(GalvoPosY, c.outY);
  }
}

// The last guard, for the plain writer and the continuous motion's: a point past the codes
// the outputs put out (below -32768, above 32767), zero offsets added, with the laser on is
// not written (neither wrapped to the opposite edge nor held at the end of the range): the
// laser goes off and a stop is asked. The one code past the top, 32768, is the field's far
// edge at the largest range: it goes out held at 32767 with the laser on. With the laser off
// any point is held at the end of the range.
TEST_P(GalvoOutput, PointBeyondTheCodesWithTheLaserOnSwitchesItOff) {
  UseDevice(GetParam());
  struct Case {
    const char* name;
    int x, y, zeroX, zeroY;
    bool laserOn, refused;
    std::vector<GalvoXY> written;
    BYTE flags = 0;
  };
  const Case cases[] = {
      {"inside", 100, -100, 5, 0, true, false, {{105, -100}}},
      {"the field's near edges", 32767, -32767, 0, 0, true, false, {{32767, -32767}}},
      {"the outputs' ends", -32768, 32767, 0, 0, true, false, {{-32768, 32767}}},
      {"the field's far edge goes out held at the top", 0, 32768, 0, 0, true, false, {{0, 32767}}},
      {"an offset onto the far edge", 32000, 0, 768, 0, true, false, {{32767, 0}}},
      {"an offset off the far edge", 0, 32768, 0, -1, true, false, {{0, 32767}}},
      {"an offset one past the far edge", 32000, 0, 769, 0, true, true, {}},
      {"one past the top", 0, 32769, 0, 0, true, true, {}},
      {"an offset one past the bottom", -32768, 0, -1, 0, true, true, {}},
      {"an offset onto the bottom", -32767, 0, -1, 0, true, false, {{-32768, 0}}},
      {"offset past the top", 30000, 0, 2790, 0, true, true, {}},
      {"offset past the bottom", 0, -32000, 0, -800, true, true, {}},
      {"the far edge, laser off", 0, 32768, 0, 0, false, false, {{0, 32767}}},
      {"past the top, laser off", 0, 30000, 0, 2790, false, false, {{0, 32767}}},
      {"past the bottom, laser off", -40000, 0, 0, 0, false, false, {{-32768, 0}}},
      {"a trace without the laser output", 30000, 0, 2790, 0, true, false, {{32767, 0}},
       kMarkingLaserSuppressed},
  };
  using Writer = void (*)(std::int32_t, std::int32_t);
  for (const Writer write : {Writer{&OutputGalvoPoint}, Writer{&OutputGalvoRaw}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (write == &OutputGalvoRaw ? ", raw" : ""));
      GalvoOutputRefused = GalvoHeldBeyond = false;
      MarkingRun::PutStop(false);
      MarkingFlags = c.flags;
      zero_x = c.zeroX, zero_y = c.zeroY;
      if (c.laserOn) LaserOn();
      Clear();
      write(c.x, c.y);
      EXPECT_THAT(testsupport::GalvoPoints(Events()), ElementsAreArray(c.written));
      EXPECT_EQ(GalvoOutputRefused, c.refused);
      EXPECT_EQ(MarkingRun::StopAsked(), c.refused);
      EXPECT_EQ(LaserIsOn, c.laserOn && !c.refused ? 1 : 0);
      LaserOff();
    }
  }
  zero_x = zero_y = 0;
  MarkingFlags = 0;
}

// The laser does not go on while the mirrors stand held at an edge for a point beyond the
// codes, nor again in the run once the guard has acted; the run's end tells the operator in
// one box and takes the guard's stop back, and the next laser-on works.
TEST_P(GalvoOutput, LaserStaysOffAtAPointHeldAtTheEdgeUntilTheRunEnds) {
  UseDevice(GetParam());
  // Far beyond the codes, and one code past either end.
  for (const int x : {40000, 32769, -32769}) {
    SCOPED_TRACE(x);
    auto ui = MakeUiScript();
    ui->ExpectMessageBox("标刻", "标刻点超出振镜范围：激光已关闭，标刻已停止。", IDOK);
    Clear();
    {
      const MarkingRun running(RunStart::Within);
      OutputGalvoPoint(x, 0);
      LaserOn();
      EXPECT_EQ(LaserIsOn, 0);
      EXPECT_TRUE(GalvoOutputRefused);
      OutputGalvoPoint(10, 10);
      LaserOn();
      EXPECT_EQ(LaserIsOn, 0) << "not again in the same run";
      EXPECT_TRUE(MarkingRun::StopAsked());
      for (const auto& e : Events()) EXPECT_NE(e.kind, testsupport::HwKind::LaserOn);
    }
    EXPECT_FALSE(GalvoOutputRefused);
    EXPECT_FALSE(MarkingRun::StopAsked());
    LaserOn();
    EXPECT_EQ(LaserIsOn, 1);
    LaserOff();
  }
}

// Regression: the codes ±32767 counted as the rail, so that a job on the field's edge was
// refused. The laser goes on with the mirrors at the outputs' ends and at the field's far
// edge held at the top, and the run goes on.
TEST_P(GalvoOutput, LaserGoesOnAtTheFieldsEdges) {
  UseDevice(GetParam());
  for (const GalvoXY at : {GalvoXY{32767, -32767}, GalvoXY{-32768, 32768}, GalvoXY{32768, -32768}}) {
    SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
    Clear();
    const MarkingRun running(RunStart::Within);
    OutputGalvoPoint(at.x, at.y);
    LaserOn();
    EXPECT_EQ(LaserIsOn, 1);
    EXPECT_FALSE(GalvoOutputRefused);
    EXPECT_FALSE(MarkingRun::StopAsked());
    LaserOff();
  }
}

// Regression: a walk from the last point started from its codes held to the outputs' range
// before the offsets were taken off, so that after a point the offset brought onto the codes
// from past them (the field's far edge less an offset, a point the offset brings back) the
// walk's first step was longer than the step by the offset. The walk starts where the
// point lay, and the park's every step but the last is the step.
TEST_P(GalvoOutput, AWalkFromTheLastPointStartsWhereItLay) {
  UseDevice(GetParam());
  struct Case {
    const char* name;
    int x, y, zeroX, zeroY;
    bool laserOn;
  };
  const Case cases[] = {
      {"the far edge less an offset, marked", 0, 32768, 0, -1, true},
      {"past the bottom, the offset bringing it back", -32773, 0, 5, 0, false},
      {"past the top, the offset bringing it back", 100, 32800, 0, -40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zero_x = c.zeroX, zero_y = c.zeroY;
    {
      const MarkingRun running(RunStart::Within);
      OutputGalvoPoint(c.x, c.y);
      if (c.laserOn) LaserOn();
      EXPECT_FALSE(GalvoOutputRefused);
      LaserOff();
    }
    EXPECT_EQ(GalvoWalkX(), c.x);
    EXPECT_EQ(GalvoWalkY(), c.y);
    Clear();
    JumpToOrigin(GalvoWalkX(), GalvoWalkY(), 15, 0);
    const std::vector<GalvoXY> points = testsupport::GalvoPoints(Events());
    ASSERT_GE(points.size(), 3u);
    GalvoXY from{c.x + c.zeroX, c.y + c.zeroY};
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      EXPECT_EQ(std::max(std::abs(points[i].x - from.x), std::abs(points[i].y - from.y)), 15)
          << "step " << i;
      from = points[i];
    }
    EXPECT_EQ(points.back(), (GalvoXY{c.zeroX, c.zeroY}));
  }
  zero_x = zero_y = 0;
}

INSTANTIATE_TEST_SUITE_P(DeviceTypes, GalvoOutput, ::testing::ValuesIn(testsupport::EveryDeviceType()));

TEST_F(HardwareTest, PointBytesGoToTheEightMirrorPortsInOrder) {
  UseDevice(2);
  zero_x = 10;
  OutputGalvoPoint(-11, 0x1234);
  std::vector<std::pair<int, unsigned>> writes;
  for (const SimWinIoEntry& e : testsupport::ReadWinIoRecord()) writes.emplace_back(e.port, e.value);
  EXPECT_THAT(writes, ElementsAre(std::pair(0x2A0, 0xFFu), std::pair(0x2A1, 0xFFu),
                                  std::pair(0x2A2, 0xFFu), std::pair(0x2A3, 0xFFu),
                                  std::pair(0x2A4, 0x34u), std::pair(0x2A5, 0x12u),
                                  std::pair(0x2A6, 0x34u), std::pair(0x2A7, 0x12u)));
}

TEST_F(HardwareTest, PointWithoutBoundLibraryOnlyMovesPosition) {
  ActiveDeviceType = 3;  // nothing bound
  OutputGalvoPoint(5, 6);
  EXPECT_EQ(GalvoPosX, 5);
  EXPECT_EQ(GalvoPosY, 6);
  EXPECT_TRUE(Events().empty());
}

struct JumpCase {
  const char* name;
  int x1, y1, x2, y2, step;
  std::vector<GalvoXY> points;
};

const JumpCase kJumpCases[] = {
    {"equal ends", 7, 7, 7, 7, 15, {}},
    {"shorter than a step", 1, 1, 0, 0, 15, {{0, 0}}},
    {"x major on the lattice", 0, 0, 100, 20, 50, {{50, 0}, {100, 0}, {100, 20}}},
    {"x major, end off the lattice", 0, 0, -120, 0, 50, {{-50, 0}, {-100, 0}, {-120, 0}}},
    {"tie takes y major", 0, 0, 1000, 1000, 250,
     {{0, 250}, {250, 500}, {500, 750}, {750, 1000}, {1000, 1000}}},
    {"step 0 walks code by code", 0, 0, 3, 0, 0, {{1, 0}, {2, 0}, {3, 0}, {3, 0}}},
    {"negative step walks code by code", 0, 0, 0, -2, -5, {{0, -1}, {0, -2}, {0, -2}}},
};

TEST_F(HardwareTest, JumpSteppedWalksTheLattice) {
  UseDevice(2);
  for (const JumpCase& c : kJumpCases) {
    SCOPED_TRACE(c.name);
    Clear();
    JumpStepped(c.x1, c.y1, c.x2, c.y2, c.step, 0);
    EXPECT_THAT(testsupport::GalvoPoints(Events()), ElementsAreArray(c.points));
  }
}

TEST_F(HardwareTest, JumpSteppedBendsLateWithLargeSteps) {
  UseDevice(1);
  JumpStepped(0, 0, 1000, 1000, 50, 0);
  const std::vector<GalvoXY> points = testsupport::GalvoPoints(Events());
  ASSERT_EQ(points.size(), 21u);
  EXPECT_EQ(points[0], (GalvoXY{0, 50}));
  EXPECT_EQ(points[1], (GalvoXY{50, 100}));
  EXPECT_EQ(points[2], (GalvoXY{100, 150}));
  EXPECT_EQ(points[19], (GalvoXY{950, 1000}));
  EXPECT_EQ(points[20], (GalvoXY{1000, 1000}));
}

// Regression: a stepped jump held its ends to the outputs' range before the zero offsets:
// an end the offset takes past the codes went out held at the same code as the walk's last
// step, and an end the offset brings onto them from past them was cut short, so that the
// jump stopped short of the point a mark starts at (the field's far edge less an offset).
// The ends are held where the output holds them, the offsets added.
TEST_F(HardwareTest, JumpSteppedHoldsItsEndsWithTheOffsets) {
  UseDevice(2);
  struct Case {
    const char* name;
    int x1, y1, x2, y2, step, zeroX, zeroY;
    std::vector<GalvoXY> points;
  };
  const Case cases[] = {
      {"an end the offset takes past the top", 32700, 0, 40000, 0, 10, 10, 0,
       {{32720, 0}, {32730, 0}, {32740, 0}, {32750, 0}, {32760, 0}, {32767, 0}}},
      {"the far edge less an offset", 0, 32000, 0, 32768, 100, 0, -1,
       {{0, 32099}, {0, 32199}, {0, 32299}, {0, 32399}, {0, 32499}, {0, 32599}, {0, 32699},
        {0, 32767}}},
      {"a start the offset brings back from past the bottom", -32770, 0, -32700, 0, 20, 5, 0,
       {{-32745, 0}, {-32725, 0}, {-32705, 0}, {-32695, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zero_x = c.zeroX, zero_y = c.zeroY;
    Clear();
    JumpStepped(c.x1, c.y1, c.x2, c.y2, c.step, 0);
    EXPECT_THAT(testsupport::GalvoPoints(Events()), ElementsAreArray(c.points));
  }
  zero_x = zero_y = 0;
}

// A jump across the whole field with the largest step leaves the 32-bit range in the error
// terms; it must still end exactly at the far corner.
TEST_F(HardwareTest, JumpAcrossTheFieldWithLargestStep) {
  UseDevice(2);
  JumpStepped(-32768, -32768, 32767, 32767, 32767, 0);
  EXPECT_THAT(testsupport::GalvoPoints(Events()),
              ElementsAre(GalvoXY{-32768, -1}, GalvoXY{-1, 32766}, GalvoXY{32767, 32767}));
}

TEST_F(HardwareTest, JumpWaitsAfterEveryPoint) {
  UseDevice(4);
  const std::int64_t before = Now();
  JumpStepped(0, 0, 0, 0, 50, 20);
  EXPECT_EQ(Now(), before) << "equal ends wait nothing";

  JumpStepped(1, 1, 0, 0, 15, 10);
  const std::int64_t afterPoint = Events().back().endTick;
  EXPECT_EQ(Now() - afterPoint, Us(10));

  Clear();
  JumpStepped(0, 0, 150, 0, 50, 20);
  const auto events = Events();
  ASSERT_EQ(events.size(), 4u);
  for (std::size_t i = 1; i < events.size(); ++i) EXPECT_EQ(Gap(events, i - 1, i), Us(20));
}

TEST_F(HardwareTest, DelayMicrosecondsSplitsSecondsMillisAndMicros) {
  EXPECT_EQ(MicrosecondsToTicks(0), 0u);
  EXPECT_EQ(MicrosecondsToTicks(1), 10u);
  EXPECT_EQ(MicrosecondsToTicks(1'000'001), 10'000'010u);
  EXPECT_EQ(MicrosecondsToTicks(2'345'678), 23'456'780u);

  win::UseVirtualClock(1);  // each read costs a tick, so a read shows
  std::int64_t before = Now();
  EXPECT_FALSE(DelayMicroseconds(0));
  EXPECT_FALSE(DelayMicroseconds(-5));
  EXPECT_EQ(Now() - before, 1) << "no counter read for a wait of nothing";

  win::UseExactClock();
  before = Now();
  EXPECT_TRUE(DelayMicroseconds(1'000'001));
  EXPECT_EQ(Now() - before, 10'000'010);
}

}  // namespace
}  // namespace marking_test
