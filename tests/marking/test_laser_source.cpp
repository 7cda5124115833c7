// The laser-source outputs of every device type, each operation as the list of events the
// simulated board or card received.
#include <algorithm>
#include <functional>

#include "marking/delay_timer.h"
#include "marking/galvo_output.h"
#include "marking/laser_source.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"
#include "marking/layer_mark.h"
#include "tests/marking/hardware_fixture.h"
#include "tests/support/device_kinds.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One case of the device table that Run plays through. `before` runs before the event log is
// cleared, so only the events of `action` are compared, in order, with `expected`.
struct TraceCase {
  const char* name;
  // The device type handed to UseDevice. The cases below use 1 to 4.
  int device;
  std::function<void()> before;  // state set up without recording
  std::function<void()> action;
  Texts expected;
};

// Each case starts from the same globals and port word, so a flag or control bit set by one case
// cannot change the events of the next.
class LaserSource : public HardwareTest {
 protected:
  // Sets every global the cases below touch to one known start. The control word is 0, so every
  // port-board bit is off. SleepCurrent is 0, so the CO2 source is not in its idle state and adds
  // no wake-up wait. The suppression flag is cleared and the YAG gate polarity goes back to 1. A
  // case that needs other values sets them in its `before`.
  static void ResetSourceState() {
    PortBoard().SetControlWord(0);
    PortBoard().SetLastSent(-10, -10, -10);
    HardCtrlFlag = 0;
    SleepCurrent = 0;
    SleepUpDelay = 600;
    MarkingFlags = 0;
    LaserSourceOf(kDeviceYag).SetGatePolarity(1);
    LaserIsOn = 0;
  }

  // Per case, the order is: reset, choose the device, set up, clear, act, compare. Clearing after
  // the setup and before the action keeps setup writes, such as a preset control word or stored
  // counts, out of the expected list.
  void Run(const std::vector<TraceCase>& cases) {
    for (const TraceCase& c : cases) {
      // Names the failing case and its device in the test output. Run checks many cases in one
      // test.
      SCOPED_TRACE(testing::Message() << c.name << ", device " << c.device);
      ResetSourceState();
      UseDevice(c.device);
      // A null `before` means the case needs nothing beyond the reset.
      if (c.before) c.before();
      Clear();
      c.action();
      // On a mismatch, Describe prints the full recorded events as well as their texts.
      EXPECT_THAT(EventTexts(), ElementsAreArray(c.expected)) << testsupport::Describe(Events());
    }
  }
};

// Device 1 drives its own laser-on line. Devices 2 and 3 set bit 0x0200 of the control word, and
// write nothing when that bit is already set. Device 4 only writes counts it has stored, and
// writes nothing without them. Suppression writes nothing on any device.
TEST_F(LaserSource, LaserOnByDevice) {
  Run({
      {"card line 3", 1, nullptr, LaserOn, {"laser-on"}},
      {"yag laser bit", 2, nullptr, LaserOn, {"laser-on word=0x0200"}},
      {"yag already on", 2, [] { PortBoard().SetControlWord(0x0200); }, LaserOn, {}},
      {"yag reloads its timer first", 2,
       [] {
         // With bit 0x01 set, the YAG source rewrites both timer modes and its counts before it
         // switches the laser on.
         HardCtrlFlag = 0x01;
         // Stores period 2000 and width 14. LaserOn writes them again, after the timer-ctl words.
         SetPulseTiming(-1, 2000, 14);
       },
       LaserOn,
       {"timer-ctl 0x36", "timer-ctl 0x72", "counter0=2000", "counter1=14",
        "laser-on word=0x0200"}},
      {"fibre laser bit", 3, nullptr, LaserOn, {"laser-on word=0x0200"}},
      {"co2 without stored counts", 4, nullptr, LaserOn, {}},
      {"co2 stored counts", 4, [] { SetPulseTiming(0, 400, 100); }, LaserOn,
       {"counter0=400", "counter1=100"}},
      {"suppressed", 2, [] { MarkingFlags = kMarkingLaserSuppressed; }, LaserOn, {}},
      {"suppressed card", 1, [] { MarkingFlags = kMarkingLaserSuppressed; }, LaserOn, {}},
  });
}

// Devices 2 and 3 clear only bit 0x0200, so 0x1A00 becomes 0x1800. Device 4 writes an idle pulse
// train: counter1 is 2, or 400 − 2 = 398 when HardCtrlFlag bit 0x10 is set.
TEST_F(LaserSource, LaserOffByDevice) {
  Run({
      {"card line 3", 1, nullptr, LaserOff, {"laser-off"}},
      {"yag off", 2, [] { PortBoard().SetControlWord(0x0200); }, LaserOff,
       {"ctl-high 0x00 word=0x0000"}},
      {"yag already off", 2, nullptr, LaserOff, {}},
      {"fibre keeps other bits", 3, [] { PortBoard().SetControlWord(0x1A00); }, LaserOff,
       {"ctl-high 0x18 word=0x1800"}},
      {"co2 idle train", 4, nullptr, LaserOff, {"counter0=400", "counter1=2"}},
      {"co2 idle train inverted", 4, [] { HardCtrlFlag = 0x10; }, LaserOff,
       {"counter0=400", "counter1=398"}},
      {"suppressed", 4, [] { MarkingFlags = kMarkingLaserSuppressed; }, LaserOff, {}},
  });
}

// Suppression blocks the outputs but not the LaserIsOn flag. Code that reads the flag therefore
// sees the state the run asked for, while the log stays empty.
TEST_F(LaserSource, LaserFlagFollowsEvenWhenSuppressed) {
  UseDevice(2);
  MarkingFlags = kMarkingLaserSuppressed;
  LaserOn();
  EXPECT_EQ(LaserIsOn, 1);
  LaserOff();
  EXPECT_EQ(LaserIsOn, 0);
  EXPECT_THAT(Events(), IsEmpty());
}

// The fibre source's three events are laser-on, laser-off and the galvo point. Each of the two
// switches holds the caller for 100 µs before anything else is written.
TEST_F(LaserSource, FibreLaserWaitsAfterEachSwitch) {
  UseDevice(3);
  LaserOn();
  const std::int64_t afterOn = Now();
  LaserOff();
  OutputGalvoPoint(0, 0);
  const auto events = Events();
  ASSERT_EQ(events.size(), 3u);
  // LaserOn itself returns only 100 µs after its write.
  EXPECT_EQ(afterOn - events[0].tick, Us(100));
  EXPECT_EQ(Gap(events, 1, 2), Us(100));
}

// Out of its idle state the CO2 source waits its wake-up time before the pulse train
// starts, so it does not fire at a beam that stands still.
// Regression: SleepUpDelay=2147483647 held the window thread in one Sleep of 24.8 days when
// a run started; Stop and SIGTERM did nothing. The wake-up wait now ends at a stop request
// (what the termination signal sets while a run is in progress), and counts as one.
TEST_F(LaserSource, YagWakeUpWaitEndsAtAStop) {
  UseDevice(2);
  // The longest delay makes the wait outlast the test, unless a stop or the 10 s bound seen below
  // ends it.
  SleepUpDelay = LongestSleepUpDelay();
  // First pass: no stop, so the wait runs its full 10000 ms. Second pass: a stop is asked during
  // the wait.
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    int calls = 0;
    bool counted = true;
    // Called at each message pump inside the wait. It records whether every pump happened while a
    // run was in progress. In the stop pass it asks for a stop on the third pump.
    vcl::SetProcessMessagesCallback([&] {
      counted = counted && MarkingRunInProgress();
      if (stop && ++calls == 3) MarkingRun::AskStop();
    });
    // A stop asked before the run opens is cleared by the run's start. It therefore must not
    // shorten this wait.
    MarkingRun::AskStop();  // left over from before: no shorter wait
    Clear();
    {
      // The run closes at the brace, after the mark-enable output.
      const MarkingRun road(RunStart::Window);  // the run that wakes the source
      ActiveLaserSource().WakeForRun();
      SetMarkEnableOutput(1);
    }
    vcl::SetProcessMessagesCallback(nullptr);
    const auto events = Events();
    // The gap between the two recorded outputs is the wake-up wait.
    ASSERT_EQ(events.size(), 2u) << testsupport::Describe(events);
    // A stop is seen within one slice of the wait.
    EXPECT_EQ(Gap(events, 0, 1), stop ? Us(3 * MarkingRun::kSliceMicros) : Ms(10000));
    EXPECT_TRUE(counted) << "the window's commands and its shutdown wait for it";
    EXPECT_FALSE(MarkingRunInProgress());
  }
  // Clears the stop left by the second pass, so it cannot end a wait in a later test.
  MarkingRun::PutStop(false);
}

// While SleepCurrent is nonzero, LaserOn waits before writing the counts. The wait is the larger
// of SleepUpDelay and 1000 µs: 2000 → 2000 µs, 300 → 1000 µs. The wake then sets SleepCurrent to
// 0, so a second LaserOn writes at once.
TEST_F(LaserSource, Co2WakesBeforeItFires) {
  UseDevice(4);
  SetPulseTiming(0, 400, 100);
  for (int upDelay : {2000, 300}) {
    SCOPED_TRACE(upDelay);
    SleepCurrent = 5.0;
    SleepUpDelay = upDelay;
    Clear();
    const std::int64_t start = Now();
    LaserOn();
    const auto events = Events();
    ASSERT_THAT(testsupport::EventTexts(events), ElementsAre("counter0=400", "counter1=100"));
    EXPECT_EQ(events[0].tick - start, Us(std::max(upDelay, 1000)));
    EXPECT_EQ(SleepCurrent, 0.0);
    Clear();
    const std::int64_t awake = Now();
    LaserOn();  // awake now: at once
    EXPECT_EQ(Events().at(0).tick, awake);
  }
}

// A stop during the wake-up ends the wait, and the tube is then not fired: the run that
// waited for it is over (on the drum it would fire at a stroke's start after the key).
TEST_F(LaserSource, Co2StopDuringItsWakeUpFiresNothing) {
  UseDevice(4);
  SetPulseTiming(0, 400, 100);
  SleepCurrent = 5.0;
  // Only the stop can end the wait within this test's span.
  SleepUpDelay = LongestSleepUpDelay();
  int calls = 0;
  vcl::SetProcessMessagesCallback([&] {
    // The stop arrives on the third pump, inside the wake-up.
    if (++calls == 3) MarkingRun::AskStop();
  });
  Clear();
  const std::int64_t start = Now();
  {
    // A run opened within is needed because a wait only ends at a stop while a run is in progress.
    const MarkingRun running(RunStart::Within);
    LaserOn();
  }
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_THAT(Events(), IsEmpty()) << testsupport::Describe(Events());
  EXPECT_EQ(LaserIsOn, 0);
  EXPECT_GT(SleepCurrent, 0.0) << "the tube did not wake: the next run waits again";
  // Ends within the slice that saw the stop: three slices to the stop, plus at most one more.
  EXPECT_LE(Now() - start, Us(4 * MarkingRun::kSliceMicros));
  // Clears the stop so it does not reach later tests.
  MarkingRun::PutStop(false);
}

// For 0xAA and 0xBB, a value of 71 or lower is dropped and 72 is sent. The unknown command 0x12 is
// dropped. 0x55 is sent with value 0.
TEST_F(LaserSource, SupplyCommands) {
  Run({
      {"current below 7.2 A refused", 2, nullptr, [] { SendPowerSupplyCommand(0xAA, 71); }, {}},
      {"current at 7.2 A", 2, nullptr, [] { SendPowerSupplyCommand(0xAA, 72); },
       {"supply 0xAA 72"}},
      {"pen current below 7.2 A refused", 2, nullptr, [] { SendPowerSupplyCommand(0xBB, 10); },
       {}},
      {"unknown command", 2, nullptr, [] { SendPowerSupplyCommand(0x12, 0); }, {}},
      {"stop command with value 0", 2, nullptr, [] { SendPowerSupplyCommand(0x55, 0); },
       {"supply 0x55 0"}},
  });
}

// After the strobe falls, the command holds the caller for another 40 µs.
TEST_F(LaserSource, SupplyCommandWaitsAfterStrobe) {
  UseDevice(2);
  SendPowerSupplyCommand(0xCC, 0);
  EXPECT_EQ(Now() - Events().at(0).endTick, Us(40));
}

// YAG supply commands need kHardSupplyCommands. Mode 0 with a current sends 0xAA with it, mode 1
// sends 0xEE, and mode 0 with 0 sends 0xDD. Fibre standby writes a level into the low byte and
// then pulses high bit 0x01. Start sends 0xBB and 0xCC. Stop sends 0xBB, 0xEE and 0x55.
TEST_F(LaserSource, PowerModeAndSupplyStartStop) {
  const auto yagSupply = [] {
    HardCtrlFlag = kHardSupplyCommands;
    // SleepCurrent 8.0 is sent as the value 80 of the 0xBB command.
    SleepCurrent = 8.0;
  };
  Run({
      {"yag work current", 2, yagSupply, [] { SetLaserPowerMode(0, 80); }, {"supply 0xAA 80"}},
      {"yag standby", 2, yagSupply, [] { SetLaserPowerMode(1, -1); }, {"supply 0xEE 0"}},
      {"yag back to work", 2, yagSupply, [] { SetLaserPowerMode(0, 0); }, {"supply 0xDD 0"}},
      {"yag without supply commands", 2, nullptr, [] { SetLaserPowerMode(0, 80); }, {}},
      {"fibre standby level", 3, [] { SleepCurrent = 40.0; }, [] { SetLaserPowerMode(1, 0); },
       {"ctl-low 0x66 word=0x0066", "ctl-high 0x01 word=0x0166", "ctl-high 0x00 word=0x0066"}},
      {"fibre not in standby", 3, [] { SleepCurrent = 40.0; }, [] { SetLaserPowerMode(0, 0); },
       {}},
      {"yag supply start", 2, yagSupply, [] { PowerSupplyStartStop(1); },
       {"supply 0xBB 80", "supply 0xCC 0"}},
      {"yag supply stop", 2, yagSupply, [] { PowerSupplyStartStop(0); },
       {"supply 0xBB 80", "supply 0xEE 0", "supply 0x55 0"}},
      {"fibre has no supply", 3, yagSupply, [] { PowerSupplyStartStop(1); }, {}},
  });
}

// After the three stop commands the waits are 200 ms, 100 ms and 300 ms. Each also carries the 40
// µs that follows every command's strobe.
TEST_F(LaserSource, SupplyStopWaits) {
  UseDevice(2);
  HardCtrlFlag = kHardSupplyCommands;
  SleepCurrent = 8.0;
  PowerSupplyStartStop(0);
  const std::int64_t end = Now();
  const auto events = Events();
  ASSERT_EQ(events.size(), 3u);
  // The 200 ms wait after 0xBB, plus its strobe's 40 µs.
  EXPECT_EQ(Gap(events, 0, 1), Ms(200) + Us(40));
  EXPECT_EQ(Gap(events, 1, 2), Ms(100) + Us(40));
  EXPECT_EQ(end - events[2].tick, Ms(300) + Us(40));
}

// YAG writes need bit 0x01, and bit 0x10 inverts the width: 2000 − 14 = 1986. A width equal to the
// period is written as 99 (period − 1), or as 1 when inverted. Period 0 writes only the modes.
// 2000000 is held to 65535. The fibre source writes its power byte with a strobe, and writes the
// period minus the width as counter1. CO2 only stores the values until a later call.
TEST_F(LaserSource, PulseTimingByDevice) {
  const Texts kModes = {"timer-ctl 0x36", "timer-ctl 0x72"};
  // Appends the expected texts of `b` to those of `a`.
  const auto with = [](Texts a, const Texts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Run({
      {"yag inverted level", 2, [] { HardCtrlFlag = 0x11; },
       [] { SetPulseTiming(-1, 2000, 14); }, with(kModes, {"counter0=2000", "counter1=1986"})},
      {"yag pen current and timing", 2, [] { HardCtrlFlag = 0x03; },
       [] { SetPulseTiming(120, 100, 40); },
       with({"supply 0xBB 120"}, with(kModes, {"counter0=100", "counter1=40"}))},
      {"yag same current sent once", 2,
       [] {
         // The setup sends current 120 before the log is cleared, so the identical call sends it
         // no second time. Without bit 0x01 no counts are written either.
         HardCtrlFlag = 0x02;
         SetPulseTiming(120, 100, 40);
       },
       [] { SetPulseTiming(120, 100, 40); }, {}},
      {"yag without timing control", 2, nullptr, [] { SetPulseTiming(120, 100, 40); }, {}},
      {"yag period -1 reuses the counts", 2,
       [] {
         // Stores 300 and 20, which the period of −1 below writes again.
         HardCtrlFlag = 0x01;
         SetPulseTiming(-1, 300, 20);
       },
       [] { SetPulseTiming(-1, -1, 0); }, with(kModes, {"counter0=300", "counter1=20"})},
      // A width the period cannot hold would leave the Q-switch timer stopped.
      {"yag width at the period", 2, [] { HardCtrlFlag = 0x01; },
       [] { SetPulseTiming(-1, 100, 100); }, with(kModes, {"counter0=100", "counter1=99"})},
      {"yag width of nothing", 2, [] { HardCtrlFlag = 0x11; },
       [] { SetPulseTiming(-1, 100, 100); }, with(kModes, {"counter0=100", "counter1=1"})},
      {"yag frequency 0 stops the timer", 2, [] { HardCtrlFlag = 0x01; },
       [] { SetPulseTiming(-1, 0, 0); }, kModes},
      {"yag long period held to 16 bits", 2, [] { HardCtrlFlag = 0x01; },
       [] { SetPulseTiming(-1, 2000000, 40); }, with(kModes, {"counter0=65535", "counter1=40"})},
      {"fibre power and counts", 3, nullptr, [] { SetPulseTiming(75, 100, 50); },
       {"ctl-low 0x4B word=0x004B", "ctl-high 0x01 word=0x014B", "ctl-high 0x00 word=0x004B",
        "counter0=100", "counter1=50"}},
      {"fibre repeat writes nothing", 3, [] { SetPulseTiming(75, 100, 50); },
       [] { SetPulseTiming(75, 100, 50); }, {}},
      {"fibre width is the off time", 3, nullptr, [] { SetPulseTiming(-1, 100, 30); },
       {"counter0=100", "counter1=70"}},
      {"fibre power only", 3, nullptr, [] { SetPulseTiming(10, -1, -1); },
       {"ctl-low 0x0A word=0x000A", "ctl-high 0x01 word=0x010A", "ctl-high 0x00 word=0x000A"}},
      {"co2 store only", 4, nullptr, [] { SetPulseTiming(0, 400, 100); }, {}},
      {"co2 inverted store", 4, [] { HardCtrlFlag = 0x10; },
       [] {
         // Stores period 400 and width 100 without writing anything.
         SetPulseTiming(0, 400, 100);
         // This call writes the stored counts, with the width inverted: 400 − 100 = 300.
         SetPulseTiming(1, 0, 0);
       },
       {"counter0=400", "counter1=300"}},
      {"card nothing", 1, nullptr, [] { SetPulseTiming(75, 100, 50); }, {}},
  });
}

// The fibre power strobe stays high for 10 ms. After it falls, SetPulseTiming waits another 100 ms
// and 300 µs before it returns.
TEST_F(LaserSource, FibrePowerStrobeTiming) {
  UseDevice(3);
  SetPulseTiming(75, -1, -1);
  const std::int64_t end = Now();
  const auto events = Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(Gap(events, 1, 2), Ms(10));
  // Measured from the falling strobe to the return of the call.
  EXPECT_EQ(end - events[2].tick, Ms(100) + Us(300));
}

// Each output changes only its own bit of the control word and writes the byte that holds it. Most
// outputs write nothing when the bit already has the wanted value. The CO2 pointer is written even
// when it is already on. The card's mark enable uses its own line.
TEST_F(LaserSource, OtherOutputsByDevice) {
  Run({
      {"yag gate", 2, nullptr, [] { SetGateOutput(1); }, {"ctl-high 0x04 word=0x0400"}},
      {"yag gate inverted", 2,
       [] {
         // Gate polarity 0 inverts the YAG gate: asking for 1 clears bit 0x0400.
         LaserSourceOf(kDeviceYag).SetGatePolarity(0);
         PortBoard().SetControlWord(0x0400);
       },
       [] { SetGateOutput(1); }, {"ctl-high 0x00 word=0x0000"}},
      {"fibre has no gate", 3, nullptr, [] { SetGateOutput(1); }, {}},
      {"fibre status on", 3, nullptr, StatusOutputOn, {"ctl-high 0x04 word=0x0400"}},
      {"fibre status already on", 3, [] { PortBoard().SetControlWord(0x0400); }, StatusOutputOn,
       {}},
      {"fibre status off", 3, [] { PortBoard().SetControlWord(0x0400); }, StatusOutputOff,
       {"ctl-high 0x00 word=0x0000"}},
      {"fibre pointer switches laser off", 3, [] { PortBoard().SetControlWord(0x0200); },
       PointerLaserOn,
       {"ctl-high 0x00 word=0x0000", "ctl-high 0x08 word=0x0800"}},
      {"fibre pointer off", 3, [] { PortBoard().SetControlWord(0x0800); }, PointerLaserOff,
       {"ctl-high 0x00 word=0x0000"}},
      {"co2 pointer written each time", 4, [] { PortBoard().SetControlWord(0x0001); },
       PointerLaserOn,
       {"ctl-low 0x01 word=0x0001"}},
      {"co2 pointer off", 4, [] { PortBoard().SetControlWord(0x0009); }, PointerLaserOff,
       {"ctl-low 0x08 word=0x0008"}},
      {"yag has no pointer", 2, nullptr, PointerLaserOn, {}},
      {"co2 power", 4, nullptr, [] { SetPowerOutput(1); }, {"ctl-low 0x04 word=0x0004"}},
      {"co2 power unchanged", 4, [] { PortBoard().SetControlWord(0x0004); },
       [] { SetPowerOutput(1); }, {}},
      {"co2 enable", 4, nullptr, [] { SetEnableOutput(1); }, {"ctl-low 0x08 word=0x0008"}},
      {"co2 shutter", 4, nullptr,
       [] {
         OpenShutter();
         // The second open writes nothing, since the shutter bit is already set.
         OpenShutter();
         // The close clears the shutter bit.
         CloseShutter();
       },
       {"ctl-low 0x02 word=0x0002", "ctl-low 0x00 word=0x0000"}},
      {"fibre has no shutter", 3, nullptr, OpenShutter, {}},
      {"card mark enable", 1, nullptr, [] { SetMarkEnableOutput(1); }, {"line0=1"}},
      {"yag mark enable", 2, nullptr, [] { SetMarkEnableOutput(1); },
       {"ctl-high 0x20 word=0x2000"}},
      {"fibre mark enable", 3, nullptr, [] { SetMarkEnableOutput(1); },
       {"ctl-high 0x10 word=0x1000"}},
      {"co2 mark enable off", 4, [] { PortBoard().SetControlWord(0x1004); },
       [] { SetMarkEnableOutput(0); },
       {"ctl-high 0x00 word=0x0000"}},
  });
}

// Pointer-on with the fibre laser on first clears the laser bit. It waits 100 µs, sets the pointer
// bit, then holds the caller 100 ms. The other outputs hold the caller after their single write
// for the time listed with them.
TEST_F(LaserSource, FibreSwitchingWaits) {
  UseDevice(3);
  PortBoard().SetControlWord(0x0200);
  PointerLaserOn();
  std::int64_t end = Now();
  auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(Gap(events, 0, 1), Us(100));
  EXPECT_EQ(end - events[1].tick, Ms(100));

  using Operation = void (*)();
  // Each operation with the milliseconds it waits after its one write.
  const std::pair<Operation, int> operations[] = {
      {StatusOutputOn, 200}, {StatusOutputOff, 100}, {PointerLaserOff, 50}};
  for (auto [operation, ms] : operations) {
    Clear();
    operation();
    end = Now();
    EXPECT_EQ(end - Events().at(0).tick, Ms(ms));
  }
}

// A source switches its own laser off: the fibre's pointer must not switch off the laser of
// whichever kind is active, and its own laser would stay on under the pointer.
TEST_F(LaserSource, FibrePointerSwitchesItsOwnLaserOffWhateverKindIsActive) {
  UseDevice(3);
  PortBoard().SetControlWord(kLaserOnBit);
  LaserIsOn = 1;
  // The active kind is now device 1, not the fibre, while the fibre's laser bit is still set.
  ActiveDeviceType = kDevicePci6208;
  Clear();
  // The fibre source is called directly. Its laser-off must clear its own bit 0x0200, whatever the
  // active kind is.
  LaserSourceOf(kDeviceFiber).Pointer(true);
  EXPECT_THAT(EventTexts(), ElementsAre("ctl-high 0x00 word=0x0000", "ctl-high 0x08 word=0x0800"))
      << testsupport::Describe(Events());
  EXPECT_EQ(LaserIsOn, 0);
  EXPECT_EQ(testsupport::PortState(0x2A9), kFiberPointer >> 8);
}

// On the port board, input bit 0 set means active, and InputByte keeps the raw byte read. On the
// card, input bit 3 clear means active.
TEST_F(LaserSource, TriggerInputByDevice) {
  UseDevice(2);
  testsupport::SetPortInput(0x01);
  EXPECT_TRUE(ReadPedalInput());
  testsupport::SetPortInput(0xFE);
  EXPECT_FALSE(ReadPedalInput());
  EXPECT_EQ(InputByte, 0xFE);

  UseDevice(1);
  testsupport::SetCardInput(0x00);
  EXPECT_TRUE(ReadPedalInput()) << "card: active when bit 3 is clear";
  testsupport::SetCardInput(0x08);
  EXPECT_FALSE(ReadPedalInput());
}

// Without a library nothing can be read: no phantom pedal or trigger, on the card (whose
// input is active low) least of all.
TEST_F(MissingLibraryTest, TriggerInputInactive) {
  RemoveLibrary("PCI-Dask.so");
  RemoveLibrary("winio.so");
  auto ui = MakeUiScript();
  std::vector<int> devices = testsupport::EveryDeviceType();
  // One past the last kind, which has no source and so loads no library.
  devices.push_back(kDeviceTypeEnd);  // no source, no library
  for (int device : devices) {
    SCOPED_TRACE(device);
    ActiveDeviceType = static_cast<BYTE>(device);
    // Each real kind reports the failed load once, answered with OK. The end value shows no box.
    if (device != kDeviceTypeEnd) ui->ExpectMessageBox("Serious Error", "Error While Loading the dll !", IDOK);
    BindHardwareLibraries(1);
    EXPECT_FALSE(ReadPedalInput());
  }
}

// The stored DeviceType values 1 to 4 each find their own source with its library, stepper
// wiring and pen limits (the laser sources their own row of power and frequency ranges, the
// card none); every other value finds the one that binds and drives nothing. The suites that
// run on each kind take the list of the table.
TEST(LaserSourceTable, EachStoredDeviceTypeFindsItsSource) {
  // The expected source for one stored type.
  struct Row {
    BYTE type;
    HardwareLibrary library;
    StepperOutput stepper;
    const char* name;
    double powerMax, frequencyMax;  // 0: no laser ranges
  };
  const Row rows[] = {
      {kDevicePci6208, HardwareLibrary::Card, StepperOutput::CardLines, "PCI6208", 0, 0},
      {kDeviceYag, HardwareLibrary::PortBoard, StepperOutput::ControlHigh, "VRM-YAG", 25.5, 50000},
      {kDeviceFiber, HardwareLibrary::PortBoard, StepperOutput::ControlHigh, "VRM-FIBER", 100, 100000},
      {kDeviceCo2, HardwareLibrary::PortBoard, StepperOutput::MotorPort, "VRM-CO2", 100, 20000},
  };
  // Every BYTE value is checked. 0 and values from kDeviceTypeEnd up must get the source with type
  // 0, no library and no stepper.
  for (int type = 0; type < 256; ++type) {
    SCOPED_TRACE(type);
    const CLaserSource& source = LaserSourceOf(static_cast<BYTE>(type));
    const Row* row = nullptr;
    for (const Row& r : rows)
      if (r.type == type) row = &r;
    if (type == 0 || type >= kDeviceTypeEnd) {
      EXPECT_EQ(source.DeviceType(), 0);
      EXPECT_EQ(source.Library(), HardwareLibrary::None);
      EXPECT_EQ(source.Stepper(), StepperOutput::None);
      continue;
    }
    EXPECT_EQ(source.DeviceType(), type);
    if (!row) continue;  // a kind this table does not know yet
    EXPECT_EQ(source.Library(), row->library);
    EXPECT_EQ(source.Stepper(), row->stepper);
    EXPECT_STREQ(source.Name(), row->name);
    const PenKindLimits& limits = source.Limits();
    // A power maximum of 0 marks the card row, whose limits have no keys.
    if (row->powerMax == 0) {
      EXPECT_EQ(limits.power.key, nullptr);
      EXPECT_EQ(limits.frequency.key, nullptr);
      continue;
    }
    EXPECT_EQ(limits.deviceType, row->type);  // its own row, not the one of no source
    ASSERT_NE(limits.power.key, nullptr);
    ASSERT_NE(limits.frequency.key, nullptr);
    EXPECT_EQ(limits.power.max, row->powerMax);
    EXPECT_EQ(limits.frequency.max, row->frequencyMax);
  }
  // EveryDeviceType must list 1 up to kDeviceTypeEnd − 1 in order. The suites that walk it then
  // cover a newly added kind.
  std::vector<int> listed;
  for (int type = 1; type < kDeviceTypeEnd; ++type) listed.push_back(type);
  EXPECT_EQ(testsupport::EveryDeviceType(), listed);
}

}  // namespace
}  // namespace marking_test
