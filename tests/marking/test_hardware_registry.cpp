// The hardware values of HKLM\Software\KVL\Hardware: created when missing, parsed with their
// fallbacks and ranges.
#include <filesystem>
#include <functional>

#include "marking/hardware_registry.h"
#include "marking/laser_source.h"
#include "marking/rotary_axis.h"
#include "marking/system_parameters.h"
#include "platform/win/winregistry.h"
#include "tests/marking/hardware_fixture.h"

namespace marking_test {
namespace {

// Section that every value of these tests lives under; ReadRegistryDefault and WriteRegistryValue
// take only its last part, so "Options" there maps to "Software\KVL\Options", as the test at 311
// shows.
constexpr const char* kHardwareKey = "Software\\KVL\\Hardware";

win::RegistryStore& Registry() { return win::RegistryStore::Instance(); }

class HardwareRegistry : public ::testing::Test {
 protected:
  // Engine globals go back to their start values before each test, so a value seen after a load
  // comes from that load and not from an earlier test.
  void SetUp() override { testsupport::ResetEngineGlobals(); }
};

// Every test loads through both functions in this order. OtherSettingsDoNothing shows that
// settings 0 and 2 write less, so argument 1 is the one under which the full set is loaded here.
void LoadBoth() {
  LoadHardwareRegistry();
  LoadRegistrySettings(1);
}

TEST_F(HardwareRegistry, FreshInstallationCreatesEveryValue) {
  LoadBoth();
  const char* const kNames[] = {"DeviceType",    "YagSubType",       "AdjustPlsWidth",
                                "CurrChangeStep", "CurrWaitTime",    "MinimumStepDelay",
                                "AnglePartStep", "MenuPrjInit",      "MenuMoniHardware",
                                "bMenuPreview",  "HardwareShortInfo", "MotorPlsNum",
                                "MotorPls",      "MotorDir",         "MotorPlsWidth",
                                "MotorAdd"};
  // On an empty registry each value is created as the text "0". The globals below show what the
  // parsers make of that "0".
  for (const char* name : kNames) EXPECT_EQ(Registry().ReadString(kHardwareKey, name), "0") << name;
  EXPECT_EQ(DeviceType, 0);
  EXPECT_EQ(ActiveDeviceType, 0);
  // "0" lies outside both current ranges, so CurrChangeStep and CurrWaitTime take their in-range
  // fallbacks 1.0 and 100.0, while MinimumStepDelay accepts 0.
  EXPECT_EQ(CurrChangeStep, 1.0);
  EXPECT_EQ(CurrWaitTime, 100.0);
  EXPECT_EQ(MinimumStepDelay, 0);
  EXPECT_EQ(MotorPls, 0);
  EXPECT_EQ(MotorDir, 0);
  // "0" is below 1, so PlsNum and PlsWidth fall to 1000 and 100. These differ from their
  // not-a-number fallbacks, 21600 and 50, in the next test.
  EXPECT_EQ(PlsNum, 1000);
  EXPECT_EQ(PlsWidth, 100);
  // 0 names no port of the board: the stepper stays on the default port.
  EXPECT_EQ(MotorAdd, 0x2A9);
}

// holds inspects the globals after the load; expectation is only text for the failure message.
struct ValueCase {
  const char* name;
  const char* text;
  std::function<bool()> holds;
  const char* expectation;
};

TEST_F(HardwareRegistry, ValuesParseWithFallbacksAndRanges) {
  // Worked cases: "258" is 0x102, whose low byte 2 becomes ActiveDeviceType. "2ab" is read as
  // hexadecimal 0x2AB. "378" parses but names no port of the board, so 0x2A9 stays. Fallbacks
  // depend on the reason, e.g. MotorPlsNum gives 1000 below 1 but 21600 on text.
  const ValueCase cases[] = {
      {"DeviceType", "3", [] { return DeviceType == 3 && ActiveDeviceType == 3; }, "3"},
      {"DeviceType", "4x", [] { return DeviceType == 0; }, "not a number: 0"},
      {"DeviceType", "258", [] { return ActiveDeviceType == 2; }, "low byte"},
      {"CurrWaitTime", "2000", [] { return CurrWaitTime == 100.0; }, "above range"},
      {"CurrWaitTime", "50", [] { return CurrWaitTime == 50.0; }, "range edge"},
      {"CurrChangeStep", "0.1", [] { return CurrChangeStep == 0.1; }, "range edge"},
      {"CurrChangeStep", "3.5", [] { return CurrChangeStep == 1.0; }, "above range"},
      {"CurrChangeStep", "abc", [] { return CurrChangeStep == 1.0; }, "not a number"},
      {"MinimumStepDelay", "x", [] { return MinimumStepDelay == 5; }, "not a number: 5"},
      {"AnglePartStep", "12", [] { return AnglePartStep == 12; }, "12"},
      {"AdjustPlsWidth", "-1", [] { return AdjustPlsWidth == 1; }, "non-zero: 1"},
      {"MenuPrjInit", "7", [] { return MenuPrjInit == 1; }, "non-zero: 1"},
      {"bMenuPreview", "0", [] { return bMenuPreview == 0; }, "0"},
      {"MotorPlsNum", "-5", [] { return PlsNum == 1000; }, "below 1"},
      {"MotorPlsNum", "abc", [] { return PlsNum == 21600; }, "not a number"},
      {"MotorPls", "abc", [] { return MotorPls == 128; }, "not a number"},
      {"MotorDir", "x1", [] { return MotorDir == 64; }, "not a number"},
      {"MotorPlsWidth", "0", [] { return PlsWidth == 100; }, "below 1"},
      {"MotorPlsWidth", "bad", [] { return PlsWidth == 50; }, "not a number"},
      {"MotorAdd", "2A9", [] { return MotorAdd == 0x2A9; }, "hexadecimal"},
      {"MotorAdd", "2ab", [] { return MotorAdd == 0x2AB; }, "hexadecimal"},
      {"MotorAdd", "xyz", [] { return MotorAdd == 0x2A9; }, "not a number"},
      {"MotorAdd", "378", [] { return MotorAdd == 0x2A9; }, "not a port of the board"},
      {"MotorAdd", "0x2A0", [] { return MotorAdd == 0x2A9; }, "read as 0x0x2A0"},
  };
  // Each case writes one value, loads, checks, then deletes it, so the next case meets a freshly
  // created "0" and not the previous case's text.
  for (const ValueCase& c : cases) {
    ASSERT_TRUE(Registry().WriteString(kHardwareKey, c.name, c.text));
    LoadBoth();
    EXPECT_TRUE(c.holds()) << c.name << " = \"" << c.text << "\": " << c.expectation;
    // Parsing never rewrites the stored text; only the global takes the fallback.
    EXPECT_EQ(Registry().ReadString(kHardwareKey, c.name), c.text) << "text is kept";
    Registry().DeleteValue(kHardwareKey, c.name);
  }
}

// A missing value is created with the given default. An existing one wins over a later default.
// "NONE" or an empty text count as absent and yield the default of that call.
TEST_F(HardwareRegistry, ReadDefaultCreatesMissingAndNoneValues) {
  EXPECT_EQ(ReadRegistryDefault("Options", "Lang", "CN"), "CN");
  EXPECT_EQ(Registry().ReadString("Software\\KVL\\Options", "Lang"), "CN");
  EXPECT_EQ(ReadRegistryDefault("Options", "Lang", "EN"), "CN");
  WriteRegistryValue("Options", "Lang", "NONE");
  EXPECT_EQ(ReadRegistryDefault("Options", "Lang", "EN"), "EN");
  WriteRegistryValue("Options", "Lang", "");
  EXPECT_EQ(ReadRegistryDefault("Options", "Lang", "DE"), "DE");
}

TEST_F(HardwareRegistry, UnwritableRegistryGivesFailureValues) {
  // A folder where the registry file should be: no key can be created.
  std::filesystem::create_directories(testsupport::ProgramFolder() + "Registry.txt/locked");
  // The store is reset so that it is opened again and meets the folder at the registry file's
  // path.
  win::RegistryStore::Reset();
  auto ui = MakeUiScript();
  // The same message is scripted twice for the single LoadBoth below.
  ui->Expect(vcl::UiKind::ShowMessage, vcl::UiScript::kAny, "Error in Opening Created Key!", IDOK);
  ui->Expect(vcl::UiKind::ShowMessage, vcl::UiScript::kAny, "Error in Opening Created Key!", IDOK);
  ActiveDeviceType = 3;
  LoadBoth();
  // With nothing readable, DeviceType becomes 1, not the 0 of a fresh installation, and overrides
  // the 3 set above. The motor values take their not-a-number fallbacks.
  EXPECT_EQ(DeviceType, 1);
  EXPECT_EQ(ActiveDeviceType, 1);
  EXPECT_EQ(CurrChangeStep, 1.0);
  EXPECT_EQ(CurrWaitTime, 100.0);
  EXPECT_EQ(MinimumStepDelay, 5);
  EXPECT_EQ(PlsNum, 21600);
  EXPECT_EQ(MotorPls, 128);
  EXPECT_EQ(MotorDir, 64);
  EXPECT_EQ(PlsWidth, 50);
  EXPECT_EQ(MotorAdd, 0x2A9);
  EXPECT_EQ(ReadRegistryDefault("Hardware", "DeviceType", "0"), "");
}

// Setting 2 creates no key at all; setting 0 creates DeviceType but not MotorAdd.
TEST_F(HardwareRegistry, OtherSettingsDoNothing) {
  LoadRegistrySettings(2);
  EXPECT_FALSE(Registry().KeyExists(kHardwareKey));
  LoadRegistrySettings(0);
  EXPECT_TRUE(Registry().ValueExists(kHardwareKey, "DeviceType"));
  EXPECT_FALSE(Registry().ValueExists(kHardwareKey, "MotorAdd"));
}

// A stepper mask from the file shares the control word with the laser: 512 on a YAG is the
// laser-on bit, so every pulse of a curved-surface run fired the laser with the mirrors still.
class StepperMaskFiresTheLaser : public HardwareTest {};

TEST_F(StepperMaskFiresTheLaser, MasksOffTheStepperBitsAreRefusedAtStart) {
  struct Case {
    int device;
    const char* name;
    const char* text;
    std::int32_t pls, dir;  // after the load
    WORD port;
  };
  // The first three fields hold the value written; pls, dir and port hold what the load must
  // leave. Board types 2 and 3 step with high-byte masks 0x8000/0x4000, and CO2 (4) with low-byte
  // 128/64. Every listed value conflicts with a laser output or leaves that byte, so the load
  // warns and the masks end at those defaults.
  const Case cases[] = {
      {2, "MotorPls", "512", 0x8000, 0x4000, 0x2A9},    // YAG laser on
      {2, "MotorPls", "1024", 0x8000, 0x4000, 0x2A9},   // YAG gate
      {2, "MotorDir", "8192", 0x8000, 0x4000, 0x2A9},   // YAG mark enable
      {2, "MotorPls", "128", 0x8000, 0x4000, 0x2A9},    // low byte: never reaches 0x2A9
      {2, "MotorPls", "-1", 0x8000, 0x4000, 0x2A9},
      {2, "MotorPls", "65536", 0x8000, 0x4000, 0x2A9},
      {2, "MotorPls", "1e308", 0x8000, 0x4000, 0x2A9},  // no integer: 128, then refused
      {2, "MotorDir", "NaN", 0x8000, 0x4000, 0x2A9},
      {2, "MotorDir", "inf", 0x8000, 0x4000, 0x2A9},
      {3, "MotorPls", "256", 0x8000, 0x4000, 0x2A9},    // fibre power latch
      {3, "MotorDir", "2048", 0x8000, 0x4000, 0x2A9},   // fibre pointer
      {4, "MotorPls", "2", 128, 64, 0x2A9},             // CO2 shutter
      {4, "MotorDir", "16", 128, 64, 0x2A9},            // mark enable on port 0x2A9
      {4, "MotorPls", "768", 128, 64, 0x2A9},
      {4, "MotorAdd", "2A0", 128, 64, 0x2A9},           // a mirror port
      {4, "MotorAdd", "2AC", 128, 64, 0x2A9},           // the pulse timer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text + " on device " + std::to_string(c.device));
    testsupport::ResetEngineGlobals();
    Registry().WriteString(kHardwareKey, "DeviceType", std::to_string(c.device));
    // Wired defaults are written first, so only the value under test can be refused.
    Registry().WriteString(kHardwareKey, "MotorPls", c.device == 4 ? "128" : "32768");
    Registry().WriteString(kHardwareKey, "MotorDir", c.device == 4 ? "64" : "16384");
    Registry().WriteString(kHardwareKey, "MotorAdd", "2A9");
    Registry().WriteString(kHardwareKey, c.name, c.text);
    {
      // The script lives only for the load, so the warning is expected there and not during the
      // moves that follow.
      auto ui = MakeUiScript();
      ui->ExpectMessageBox("警告",
                           std::string("注册表 Hardware 中以下步进电机输出与激光器输出冲突或超出允许"
                                       "范围，已改为默认值：") + c.name,
                           IDOK);
      LoadBoth();
    }
    EXPECT_EQ(MotorPls, c.pls);
    EXPECT_EQ(MotorDir, c.dir);
    EXPECT_EQ(MotorAdd, c.port);
    UseDevice(c.device);
    // The control word starts at 0, so any bit in the events below was put there by the stepper
    // moves.
    PortBoard().SetControlWord(0);
    PlsNum = 21600;
    MoveRotaryAxis(20, 0);
    MoveRotaryAxis(-20, 0);
    const auto stepperBits = static_cast<WORD>(MotorPls | MotorDir);
    // YAG and fibre send the high byte, CO2 the low one. With the default masks both give 0xC0
    // (0xC000 >> 8, or 128|64), the only bits allowed on port 0x2A9.
    const std::uint32_t portBits = c.device == 4 ? (stepperBits & 0xFF) : stepperBits >> 8;
    for (const auto& e : Events()) {
      // Every case steps on port 0x2A9: nothing else is written, the laser bit least of all.
      ASSERT_EQ(e.kind, testsupport::HwKind::ControlHigh) << testsupport::Describe(Events());
      EXPECT_EQ(e.value & ~portBits, 0u) << "only stepper bits go out: " << EventText(e);
    }
  }
}

TEST_F(StepperMaskFiresTheLaser, WiredMasksStayWithoutAMessage) {
  struct Case {
    int device;
    const char* pls;
    const char* dir;
    const char* port;
  };
  // Masks that fit each board's wiring load unchanged. CO2 accepts all zeros, and the card (1)
  // accepts 512, 1024 and 2A0, values refused on the port boards, so the check depends on the
  // device type.
  for (const Case& c : {Case{2, "32768", "2048", "2A9"}, Case{3, "16384", "8192", "2A9"},
                        Case{4, "32", "128", "2A8"}, Case{4, "0", "0", "0"},
                        Case{1, "512", "1024", "2A0"}}) {
    testsupport::ResetEngineGlobals();
    Registry().WriteString(kHardwareKey, "DeviceType", std::to_string(c.device));
    Registry().WriteString(kHardwareKey, "MotorPls", c.pls);
    Registry().WriteString(kHardwareKey, "MotorDir", c.dir);
    Registry().WriteString(kHardwareKey, "MotorAdd", c.port);
    // No box is scripted, so any warning during the load would be unexpected.
    auto ui = MakeUiScript();  // no box
    LoadBoth();
    // The parsed masks equal the integers of the written texts, so nothing was replaced.
    EXPECT_EQ(MotorPls, std::stoi(c.pls)) << c.device;
    EXPECT_EQ(MotorDir, std::stoi(c.dir)) << c.device;
  }
}

}  // namespace
}  // namespace marking_test
