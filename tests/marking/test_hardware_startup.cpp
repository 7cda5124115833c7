// The laser source's start and stop states and the start-up sequence, per device type.
#include <functional>

#include "document/globals.h"
#include "document/parameter_array.h"
#include "marking/engine_startup.h"
#include "marking/galvo_output.h"
#include "marking/hardware_registry.h"
#include "marking/layer_mark.h"
#include "marking/hardware_startup.h"
#include "marking/laser_source.h"
#include "marking/system_parameters.h"
#include "tests/marking/hardware_fixture.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const Texts kClearBoth = {"ctl-low 0x00 word=0x0000", "ctl-high 0x00 word=0x0000"};

Texts Join(Texts a, const Texts& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct StateCase {
  const char* name;
  int device;
  BYTE hardCtrl;
  BYTE on;
  Texts expected;
};

class PowerState : public HardwareTest {
 protected:
  // Every output of the source on, as a run might have left it.
  static void EverythingOn() {
    PortBoard().SetControlWord(0xFFFF);
    PortBoard().WriteControlLow();
    PortBoard().WriteControlHigh();
  }
};

TEST_F(PowerState, StartAndStopStatesByDevice) {
  const StateCase cases[] = {
      {"card start", 1, 0, 1, {"do-port 0x0"}},
      {"card stop", 1, 0, 0, {"do-port 0x0"}},
      {"yag start", 2, 0, 1, Join(kClearBoth, {"ctl-high 0x04 word=0x0400"})},
      {"yag start with supply and timing", 2, 0x03, 1,
       Join(kClearBoth, {"supply 0xAA 80", "timer-ctl 0x36", "timer-ctl 0x72", "counter0=2000",
                         "counter1=14", "ctl-high 0x04 word=0x0400"})},
      {"yag stop", 2, 0, 0, Join(kClearBoth, {"ctl-high 0x04 word=0x0400"})},
      {"yag stop with supply", 2, 0x02, 0,
       Join(kClearBoth, {"supply 0xEE 0", "supply 0xBB 80", "supply 0xEE 0", "supply 0x55 0",
                         "ctl-high 0x04 word=0x0400"})},
      {"fibre start", 3, 0, 1, kClearBoth},
      {"co2 start", 4, 0, 1, Join(kClearBoth, {"timer-ctl 0x36", "timer-ctl 0x72"})},
      {"co2 stop", 4, 0, 0, kClearBoth},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseDevice(c.device);
    HardCtrlFlag = c.hardCtrl;
    SleepCurrent = 8.0;
    PortBoard().SetLastSent(-10, -10, -10);
    PortBoard().SetControlWord(0);
    Clear();
    SetLaserPowerState(c.on);
    EXPECT_THAT(EventTexts(), ElementsAreArray(c.expected)) << testsupport::Describe(Events());
  }
}

// Whatever a run left on, the start state switches every output of the port board off,
// and so do the YAG and CO2 stop states: the laser, pointer, status and mark-enable bits
// live in the high byte.
TEST_F(PowerState, EveryOutputEndsOffOnEveryBoardType) {
  const std::pair<int, BYTE> cases[] = {{2, 1}, {3, 1}, {4, 1}, {2, 0}, {4, 0}};
  for (auto [device, on] : cases) {
    SCOPED_TRACE(testing::Message() << "device " << device << (on ? " start" : " stop"));
    UseDevice(device);
    HardCtrlFlag = 0;
    SleepCurrent = 8.0;
    EverythingOn();
    SetLaserPowerState(on);
    // The YAG states leave the gate on.
    const std::uint16_t kept = device == 2 ? kYagGate : 0;
    EXPECT_EQ(PortBoard().ControlWord(), kept);
    EXPECT_EQ(testsupport::PortState(0x2A9), kept >> 8);
    EXPECT_EQ(testsupport::PortState(0x2A8), 0);
  }
}

TEST_F(PowerState, FibreStopSwitchesEachOutputOff) {
  UseDevice(3);
  PortBoard().SetControlWord(kLaserOnBit | kFiberPointer | kFiberStatus);
  PortBoard().WriteControlHigh();
  SetLaserPowerState(0);
  EXPECT_THAT(EventTexts(),
              ElementsAre("laser-on word=0x0E00", "ctl-low 0x4B word=0x0E4B",
                          "ctl-high 0x0F word=0x0F4B", "ctl-high 0x0E word=0x0E4B",
                          "counter0=100", "counter1=50", "laser-off word=0x0C4B",
                          "ctl-high 0x04 word=0x044B", "ctl-high 0x00 word=0x004B"));
}

struct StartCase {
  const char* name;
  int device;
  int positionZero, homeX, homeY, zeroX;
  Texts expected;
  int galvoX;
};

// The whole start-up as the hardware sees it: start state, park, laser off.
TEST_F(PowerState, StartHardwareByDevice) {
  const StartCase cases[] = {
      {"card, default park", 1, 1, 0, 0, 0, {"do-port 0x0", "laser-off"}, 0},
      {"card, park at the origin", 1, 0, 0, 0, 3, {"do-port 0x0", "point 3,0", "laser-off"}, 3},
      {"yag, home position", 2, 1, 120, 0, 0,
       Join(kClearBoth, {"ctl-high 0x04 word=0x0400", "point 50,0", "point 100,0",
                         "point 120,0"}),
       120},
      {"fibre, default park", 3, 1, 0, 0, 0, kClearBoth, 0},
      {"co2, origin", 4, 0, 0, 0, 0,
       Join(kClearBoth, {"timer-ctl 0x36", "timer-ctl 0x72", "point 0,0", "counter0=400",
                         "counter1=2"}),
       0},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    ActiveDeviceType = static_cast<BYTE>(c.device);
    position_zero = c.positionZero;
    home_position_X = c.homeX;
    home_position_Y = c.homeY;
    zero_x = c.zeroX;
    HardCtrlFlag = 0;
    PortBoard().SetControlWord(0);
    GalvoPosX = GalvoPosY = 99;
    Clear();
    EXPECT_TRUE(StartHardware());
    EXPECT_THAT(EventTexts(), ElementsAreArray(c.expected)) << testsupport::Describe(Events());
    EXPECT_EQ(GalvoPosX, c.galvoX);
    EXPECT_EQ(GalvoPosY, 0);
    BindHardwareLibraries(0);
  }
}

TEST_F(MissingLibraryTest, StartHardwareStillParksPosition) {
  RemoveLibrary("winio.so");
  auto ui = MakeUiScript();
  ui->ExpectMessageBox("Serious Error", "Error While Loading the dll !", IDOK);
  ActiveDeviceType = 2;
  home_position_X = 40;
  position_zero = 1;
  EXPECT_TRUE(StartHardware());
  EXPECT_EQ(HardwareBindResult, kHardwareBindFailed);
  EXPECT_EQ(GalvoPosX, 40);
}

// The start-up the main window, the tests and the tools share, from a fresh installation
// with the CO2 source: registry values, system parameters, the hardware started and parked,
// one engine with the pens of the pen file.
TEST_F(HardwareTest, StartEngineRunsTheWholeStart) {
  WriteRegistryValue("Hardware", "DeviceType", "4");
  std::string pens = "[Pass0]\n";
  for (const PenKeyDefault& d : kPenDefaults) {
    const bool changed = std::string(d.key) == "QFrequency";
    pens += std::string(d.key) + "=" + (changed ? "15000" : std::to_string(d.value)) + "\n";
  }
  testsupport::WriteProgramFile("INI/LayerPaE.ini", pens);
  PerfFrequency = 0;
  int windowSteps = 0;
  EngineStartupSteps steps;
  steps.afterRegistry = [&] {
    EXPECT_EQ(ActiveDeviceType, 4);
    EXPECT_EQ(SystemParameters, nullptr);
    return ++windowSteps == 1;
  };
  steps.beforeHardware = [&] {
    EXPECT_NE(SystemParameters, nullptr);
    EXPECT_THAT(EventTexts(), ::testing::IsEmpty());
    ++windowSteps;
  };
  ASSERT_TRUE(StartEngine(steps));
  EXPECT_EQ(windowSteps, 2);
  EXPECT_EQ(PerfFrequency, win::kPerfFrequency);
  EXPECT_THAT(EventTexts(), ElementsAreArray(Join(kClearBoth, {"timer-ctl 0x36", "timer-ctl 0x72",
                                                               "counter0=400", "counter1=2"})));
  ASSERT_EQ(LayerCount, 1);
  ASSERT_NE(LayerMarks[CurrentLayer], nullptr);
  EXPECT_EQ(LayerMarks[CurrentLayer]->Pens->GetInt("QFrequency"), 15000);

  // A second start (File New's engine) replaces the engine; a window step that fails ends
  // the start before anything is loaded or started.
  CLayerMark* first = NewPenEngine();
  EXPECT_EQ(LayerMarks[CurrentLayer], first);
  delete SystemParameters;
  SystemParameters = nullptr;
  Clear();
  EXPECT_FALSE(StartEngine(steps));
  EXPECT_EQ(SystemParameters, nullptr);
  EXPECT_THAT(EventTexts(), ::testing::IsEmpty());
  FreePenEngines();
  EXPECT_EQ(LayerMarks[CurrentLayer], nullptr);
  BindHardwareLibraries(0);
}

}  // namespace
}  // namespace marking_test
