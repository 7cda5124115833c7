// The hardware values of HKLM\Software\KVL\Hardware: created when missing, parsed with their
// fallbacks and ranges.
#include <filesystem>
#include <functional>

#include "marking/hardware_registry.h"
#include "marking/system_parameters.h"
#include "platform/win/winregistry.h"
#include "tests/marking/hardware_fixture.h"

namespace marking_test {
namespace {

constexpr const char* kHardwareKey = "Software\\KVL\\Hardware";

win::RegistryStore& Registry() { return win::RegistryStore::Instance(); }

class HardwareRegistry : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::ResetEngineGlobals(); }
};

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
  for (const char* name : kNames) EXPECT_EQ(Registry().ReadString(kHardwareKey, name), "0") << name;
  EXPECT_EQ(DeviceType, 0);
  EXPECT_EQ(ActiveDeviceType, 0);
  EXPECT_EQ(CurrChangeStep, 1.0);
  EXPECT_EQ(CurrWaitTime, 100.0);
  EXPECT_EQ(MinimumStepDelay, 0);
  EXPECT_EQ(MotorPls, 0);
  EXPECT_EQ(MotorDir, 0);
  EXPECT_EQ(PlsNum, 1000);
  EXPECT_EQ(PlsWidth, 100);
  // 0 names no port of the board: the stepper stays on the default port.
  EXPECT_EQ(MotorAdd, 0x2A9);
}

struct ValueCase {
  const char* name;
  const char* text;
  std::function<bool()> holds;
  const char* expectation;
};

TEST_F(HardwareRegistry, ValuesParseWithFallbacksAndRanges) {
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
  for (const ValueCase& c : cases) {
    ASSERT_TRUE(Registry().WriteString(kHardwareKey, c.name, c.text));
    LoadBoth();
    EXPECT_TRUE(c.holds()) << c.name << " = \"" << c.text << "\": " << c.expectation;
    EXPECT_EQ(Registry().ReadString(kHardwareKey, c.name), c.text) << "text is kept";
    Registry().DeleteValue(kHardwareKey, c.name);
  }
}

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
  win::RegistryStore::Reset();
  auto ui = MakeUiScript();
  ui->Expect(vcl::UiKind::ShowMessage, vcl::UiScript::kAny, "Error in Opening Created Key!", IDOK);
  ui->Expect(vcl::UiKind::ShowMessage, vcl::UiScript::kAny, "Error in Opening Created Key!", IDOK);
  ActiveDeviceType = 3;
  LoadBoth();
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

TEST_F(HardwareRegistry, OtherSettingsDoNothing) {
  LoadRegistrySettings(2);
  EXPECT_FALSE(Registry().KeyExists(kHardwareKey));
  LoadRegistrySettings(0);
  EXPECT_TRUE(Registry().ValueExists(kHardwareKey, "DeviceType"));
  EXPECT_FALSE(Registry().ValueExists(kHardwareKey, "MotorAdd"));
}

}  // namespace
}  // namespace marking_test
