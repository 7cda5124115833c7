// The run object: who may start, how long its stop lives, the one rule of its waits, and its
// closing steps; stops are pressed from the clock, wherever the run then is.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "document/globals.h"
#include "marking/delay_timer.h"
#include "marking/galvo_output.h"
#include "marking/hardware_registry.h"
#include "marking/laser_source.h"
#include "mainwindow/window_side.h"
#include "marking/marking_run.h"
#include "marking/marking_ui.h"
#include "marking/system_parameters.h"
#include "tests/marking/hardware_fixture.h"

namespace marking_test {
namespace {

using testsupport::HwEvent;
using testsupport::HwKind;

class MarkingRunTest : public HardwareTest {};

// Regression guard: a start from a message handled inside a run (a second click, F5, a timer)
// must not begin another; only the road's own next pass gets in, once.
TEST_F(MarkingRunTest, OneStartAtATimeAndTheRoadsOwnPassOnce) {
  MarkingRun outer(RunStart::Window);
  ASSERT_TRUE(outer);
  EXPECT_FALSE(MarkingRun::StartAllowed());
  {
    const MarkingRun second(RunStart::Window);
    EXPECT_FALSE(second);
    EXPECT_FALSE(second.Refused());
  }
  const MarkingRun within(RunStart::Within);
  EXPECT_TRUE(within);
  const MarkingRun join(RunStart::Join);
  EXPECT_TRUE(join);
  outer.Pass([] {
    EXPECT_TRUE(MarkingRun::StartAllowed());
    const MarkingRun pass(RunStart::Window);
    EXPECT_TRUE(pass);
    const MarkingRun fromItsMessages(RunStart::Window);
    EXPECT_FALSE(fromItsMessages);
  });
  // A pass that opened nothing leaves no start allowed behind it.
  outer.Pass([] {});
  EXPECT_FALSE(MarkingRun::StartAllowed());
  EXPECT_FALSE(MarkingRun(RunStart::Window));
}

// A start clears a stop left over from before; a stop in a pass reaches the road's run around
// it, and the outermost start takes it back when it closes. An engine run of its own keeps the
// stop it ended on for its caller.
TEST_F(MarkingRunTest, AStopLivesAsLongAsTheRunItStops) {
  MarkingRun::AskStop();
  {
    MarkingRun loop(RunStart::Window);
    EXPECT_FALSE(MarkingRun::StopAsked());
    loop.Pass([] {
      const MarkingRun pass(RunStart::Window);
      MarkingRun::AskStop();
    });
    EXPECT_TRUE(MarkingRun::StopAsked());
  }
  EXPECT_FALSE(MarkingRun::StopAsked());
  EXPECT_FALSE(MarkingRunInProgress());
  {
    const MarkingRun engineRun(RunStart::Within);
    MarkingRun::AskStop();
  }
  EXPECT_TRUE(MarkingRun::StopAsked());
}

struct WaitCase {
  const char* name;
  std::int64_t waitUs;
  bool laserOn;
  // When the stop is pressed, in µs from the start of the wait; -1: before it.
  std::int64_t stopUs;
  // How long the wait may last in µs, at most and at least.
  std::int64_t atMostUs, atLeastUs;
};

// One rule for every wait inside a run: a stop ends it (also one asked before), within a slice
// for a long wait and at once where the laser is on, whatever its length; a short wait with
// the laser off (a mirror step's settle) keeps its length, so a park after a stop keeps its
// steps; no wait clears the stop.
TEST_F(MarkingRunTest, EveryWaitEndsAtAStopButAParkStepKeepsItsLength) {
  const std::int64_t slice = MarkingRun::kSliceMicros;
  const WaitCase cases[] = {
      {"long, laser off, stop before", 600000, false, -1, 0, 0},
      {"long, laser off, stop inside", 600000, false, 3000, 3000 + slice, 3000},
      {"long, laser on, stop inside", 600000, true, 3000, 3010, 3000},
      {"short, laser on, stop before", 500, true, -1, 0, 0},
      {"short, laser on, stop inside", 500, true, 120, 130, 120},
      {"short, laser off, stop before: a park step", 20, false, -1, 20, 20},
      {"short, laser off, stop inside: a park step", 200, false, 50, 200, 200},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkingRun run(RunStart::Window);
    LaserIsOn = c.laserOn ? 1 : 0;
    const std::int64_t start = Now();
    if (c.stopUs < 0)
      MarkingRun::AskStop();
    else
      testsupport::StopAtTick(start + Us(c.stopUs));
    const std::int64_t end = MarkingRun::WaitUntil(start + Us(c.waitUs));
    EXPECT_LE(end - start, Us(c.atMostUs));
    EXPECT_GE(end - start, Us(c.atLeastUs));
    EXPECT_TRUE(MarkingRun::StopAsked());
    LaserIsOn = 0;
  }
}

// The sleeps (settles, pauses, wake-ups) follow the same rule and say whether a stop ended
// them; outside a run a wait keeps its length whatever stop is left over.
TEST_F(MarkingRunTest, SleepsEndAtAStopAndNothingOutsideARunIsShortened) {
  {
    const MarkingRun run(RunStart::Window);
    MarkingRun::AskStop();
    std::int64_t start = Now();
    EXPECT_FALSE(MarkingRun::SleepMs(3000));
    EXPECT_EQ(Now(), start);
    MarkingRun::PutStop(false);
    start = Now();
    testsupport::StopAtTick(start + Ms(1200));
    EXPECT_FALSE(MarkingRun::SleepMs(3000));
    EXPECT_LE(Now() - start, Ms(1200) + Us(MarkingRun::kSliceMicros));
    EXPECT_TRUE(MarkingRun::StopAsked());
  }
  MarkingRun::AskStop();
  const std::int64_t start = Now();
  MarkingRun::WaitUntil(start + Ms(5));
  EXPECT_EQ(Now() - start, Ms(5));
  // A sleep asked outside any run is a quiet wait: the stop left over does not end it.
  EXPECT_TRUE(MarkingRun::SleepMs(5));
  EXPECT_EQ(Now() - start, Ms(10));
}

// The closing steps run once, the road's after the laser is off; an exception through a start
// leaves the laser off and the mirrors parked; a lens test parks at the origin however it ends.
TEST_F(MarkingRunTest, ClosingStepsRunOnceWithTheLaserOffAndTheBeamParked) {
  UseDevice(kDeviceFiber);
  int closings = 0;
  BYTE laserAtClosing = 1;
  {
    MarkingRun run(RunStart::Window);
    run.OnClose([&] {
      ++closings;
      laserAtClosing = LaserIsOn;
    });
    OutputGalvoPoint(3000, -2000);
    LaserOn();
    ASSERT_EQ(LaserIsOn, 1);
  }
  EXPECT_EQ(closings, 1);
  EXPECT_EQ(laserAtClosing, 0);
  Clear();
  try {
    MarkingRun run(RunStart::Window);
    OutputGalvoPoint(3000, -2000);
    LaserOn();
    throw std::runtime_error("fault");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(LaserIsOn, 0);
  auto points = testsupport::GalvoPoints(Events());
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.back(), (testsupport::GalvoXY{0, 0}));
  Clear();
  {
    MarkingRun lensTest(RunStart::Window, RunMotion::Flat);
    lensTest.ParkAtOrigin();
    OutputGalvoPoint(-500, 700);
  }
  points = testsupport::GalvoPoints(Events());
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(points.back(), (testsupport::GalvoXY{0, 0}));
  EXPECT_FALSE(MarkingRunInProgress());
}

// Opening a run that marks with a curved type's motion is refused when the axis cannot turn,
// with the box, before anything is put out; a flat run (a lens test) and a trace open.
TEST_F(MarkingRunTest, ACurvedRunWhoseAxisCannotTurnIsRefusedAtItsOpening) {
  UseDevice(kDeviceYag);
  MotorPls = 0;
  MarkType = 3;
  {
    auto ui = MakeUiScript();
    ui->ExpectMessageBox("标刻", vcl::UiScript::kAny, IDOK);
    const MarkingRun run(RunStart::Window, RunMotion::MarkType);
    EXPECT_FALSE(run);
    EXPECT_TRUE(run.Refused());
    EXPECT_FALSE(MarkingRunInProgress());
    ui->Finish();
  }
  EXPECT_TRUE(MarkingRun(RunStart::Window, RunMotion::Flat));
  EXPECT_TRUE(MarkingRun(RunStart::Window));
  EXPECT_TRUE(Events().empty());
}

// Regression: a laser switched on by hand stayed on through a trace (the suppression made
// LaserOff switch nothing) and through a run's wake-up. Every outermost run opens with the
// laser output off, a trace's too, on every device type; a suppressed LaserOn switches
// nothing, and inside a run nothing but the run switches the laser.
TEST_F(MarkingRunTest, ARunOpensWithTheLaserOffWhateverTheHandSwitchSaid) {
  for (const BYTE type : {kDevicePci6208, kDeviceYag, kDeviceFiber, kDeviceCo2}) {
    for (const bool trace : {false, true}) {
      SCOPED_TRACE(std::to_string(type) + (trace ? ", trace" : ", run"));
      UseDevice(type);
      LaserOn();  // the hand switch
      ASSERT_TRUE(LaserOutputOn());
      const std::size_t before = Events().size();
      if (trace) MarkingFlags |= kMarkingLaserSuppressed;
      {
        const MarkingRun run(RunStart::Window);
        EXPECT_FALSE(LaserOutputOn());
        EXPECT_EQ(LaserIsOn, 0);
        const std::vector<HwEvent> opened = Events();
        ASSERT_GT(opened.size(), before) << "the hand switch's laser was not switched off";
        if (type != kDeviceCo2) {
          EXPECT_EQ(opened.back().kind, HwKind::LaserOff) << testsupport::Describe(opened);
        }
        Clear();
        LaserOn();
        EXPECT_EQ(LaserOutputOn(), !trace);
        if (trace) {
          EXPECT_TRUE(Events().empty()) << "a trace switched the laser on";
        }
      }
      EXPECT_FALSE(LaserOutputOn());
      MarkingFlags &= static_cast<BYTE>(~kMarkingLaserSuppressed);
    }
  }
}

// A wait outside any run (a work-mode change, the idle sleep) counts as in progress, so no
// start opens in it, but it handles none of the operator's input (the quiet pump only), it
// leaves a laser switched on by hand as it is, and what waits for the end of every run runs
// when it ends.
TEST_F(MarkingRunTest, AWaitOutsideARunIsQuietAndSwitchesNothing) {
  UseDevice(kDeviceFiber);
  static int plain, quiet;
  static bool startRefused;
  plain = quiet = 0;
  startRefused = false;
  marking_ui::WindowSide side;
  side.pumpMessages = [] { ++plain; };
  side.pumpWithoutInput = [] {
    ++quiet;
    startRefused = startRefused || !MarkingRun(RunStart::Window);
  };
  marking_ui::InstallWindowSide(side);
  LaserOn();
  Clear();
  bool ended = false;
  {
    const RunState::QuietWait waiting;
    EXPECT_TRUE(MarkingRunInProgress());
    AfterMarkingRun([&] { ended = true; });
    EXPECT_TRUE(MarkingRun::SleepMs(30));
    EXPECT_FALSE(ended);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(MarkingRun::SleepMs(10));
  InstallClassLibraryWindowSide();
  EXPECT_EQ(plain, 0);
  EXPECT_GE(quiet, 20);
  EXPECT_TRUE(startRefused);
  EXPECT_TRUE(LaserOutputOn());
  EXPECT_TRUE(Events().empty()) << testsupport::Describe(Events());
  EXPECT_FALSE(MarkingRunInProgress());
  LaserOff();
}

// The road's closing steps add up: each runs once, in the order given.
TEST_F(MarkingRunTest, ClosingStepsAddUpInTheirOrder) {
  std::string order;
  {
    MarkingRun run(RunStart::Window);
    run.OnClose([&] { order += "a"; });
    run.OnClose([&] { order += "b"; });
  }
  EXPECT_EQ(order, "ab");
}

}  // namespace
}  // namespace marking_test
