#include "marking/hardware_registry.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/marking_ui.h"
#include "marking/system_parameters.h"
#include "platform/win/winregistry.h"

std::int32_t DeviceType = 1;
std::int32_t YagSubType = 0;
BYTE AdjustPlsWidth = 0;
double CurrChangeStep = 1.0;
double CurrWaitTime = 100.0;
std::int32_t MinimumStepDelay = 5;
std::int32_t AnglePartStep = 5;
BYTE MenuPrjInit = 0;
BYTE MenuMoniHardware = 0;
BYTE bMenuPreview = 0;
BYTE HardwareShortInfo = 0;

std::int32_t MotorPls = 128;
std::int32_t MotorDir = 64;
WORD MotorAdd = kDefaultMotorPort;

namespace {

constexpr const char* kHardwareSubKey = "Hardware";

std::string KeyPath(const AnsiString& subKey) { return "Software\\KVL\\" + subKey; }

bool OpenOrCreateKey(const std::string& key) {
  auto& store = win::RegistryStore::Instance();
  return store.KeyExists(key) || store.CreateKey(key);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whole text as a decimal integer; nothing else may follow the digits.
std::optional<std::int32_t> ParseInt(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

// The stored text read as hexadecimal digits (as if "0x" stood before it).
std::optional<std::int32_t> ParseHex(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// One hardware value: created with "0" when missing or empty.
std::string ReadHardwareValue(const char* name) {
  return ReadRegistryDefault(kHardwareSubKey, name, "0");
}

std::int32_t HardwareInt(const char* name, std::int32_t fallback) {
  return ParseInt(ReadHardwareValue(name)).value_or(fallback);
}

double HardwareReal(const char* name, double fallback) {
  return ParseReal(ReadHardwareValue(name)).value_or(fallback);
}

BYTE HardwareFlag(const char* name) { return HardwareInt(name, 0) != 0 ? 1 : 0; }

double InRangeOr(double value, double low, double high, double fallback) {
  return value < low || value > high ? fallback : value;
}

bool OnTheBoard(std::int32_t port) { return port >= 0x2A0 && port <= 0x2AF; }

// The board's ports that carry neither a mirror, nor the supply's strobe, nor the timer.
bool FreeForTheStepper(std::int32_t port) {
  return port == kPortControlLow || port == kPortControlHigh || port == 0x2AB;
}

// Only the ports of the board can carry the stepper; anything else (0, the value created
// for a missing entry, included) would write to a port nobody wired.
WORD BoardPortOr(std::int32_t port) {
  return OnTheBoard(port) ? static_cast<WORD>(port) : kDefaultMotorPort;
}

// ---- Stepper outputs held to the wiring of the kind --------------------------------------
// A mask from the file shares the control word with the laser, gate and shutter bits: one
// that overlaps them would fire the laser with every stepper pulse.

// The bits a stepper mask may use: the byte the kind sends to its stepper port, less every
// bit that byte carries for the source itself.
WORD StepperMaskBits(const CLaserSource& source, WORD port) {
  const WORD own = source.OwnOutputBits();
  if (source.Stepper() == StepperOutput::ControlHigh) return static_cast<WORD>(0xFF00 & ~own);
  // The low byte goes to the MotorAdd port; on 0x2A9 it takes the place of the high byte.
  WORD carried = own & 0x00FF;
  if (port == kPortControlHigh) carried |= own >> 8;
  return static_cast<WORD>(0x00FF & ~carried);
}

void HoldMask(const char* name, std::int32_t& mask, WORD allowed, std::int32_t fallback,
              std::vector<std::string>& held) {
  if ((mask & ~std::int32_t{allowed}) == 0) return;
  mask = fallback;
  held.push_back(name);
}

std::vector<std::string> HoldStepperOutputs() {
  std::vector<std::string> held;
  const CLaserSource& source = ActiveLaserSource();
  const StepperOutput wiring = source.Stepper();
  if (wiring != StepperOutput::ControlHigh && wiring != StepperOutput::MotorPort) return held;
  if (wiring == StepperOutput::MotorPort && !FreeForTheStepper(MotorAdd)) {
    MotorAdd = kDefaultMotorPort;
    held.push_back("MotorAdd");
  }
  // The fallbacks are bits no kind drives: 7 and 6 of the stepper port, or 15 and 14 of the
  // control word (the system parameters Pls and Dir).
  const bool high = wiring == StepperOutput::ControlHigh;
  const WORD allowed = StepperMaskBits(source, MotorAdd);
  HoldMask("MotorPls", MotorPls, allowed, high ? 0x8000 : 128, held);
  HoldMask("MotorDir", MotorDir, allowed, high ? 0x4000 : 64, held);
  return held;
}

void SetHardwareFailureValues() {
  DeviceType = 1;
  YagSubType = 0;
  AdjustPlsWidth = 0;
  CurrChangeStep = 1.0;
  CurrWaitTime = 100.0;
  MinimumStepDelay = 5;
  AnglePartStep = 5;
  MenuPrjInit = MenuMoniHardware = bMenuPreview = HardwareShortInfo = 0;
}

void ReadHardwareValues() {
  DeviceType = HardwareInt("DeviceType", 0);
  YagSubType = HardwareInt("YagSubType", 0);
  AdjustPlsWidth = HardwareFlag("AdjustPlsWidth");
  CurrChangeStep = InRangeOr(HardwareReal("CurrChangeStep", 1.0), 0.1, 3.0, 1.0);
  CurrWaitTime = InRangeOr(HardwareReal("CurrWaitTime", 100.0), 50.0, 1000.0, 100.0);
  MinimumStepDelay = HardwareInt("MinimumStepDelay", 5);
  AnglePartStep = HardwareInt("AnglePartStep", 5);
  MenuPrjInit = HardwareFlag("MenuPrjInit");
  MenuMoniHardware = HardwareFlag("MenuMoniHardware");
  bMenuPreview = HardwareFlag("bMenuPreview");
  HardwareShortInfo = HardwareFlag("HardwareShortInfo");
}

void SetStepperFailureValues() {
  PlsNum = 21600;
  MotorPls = 128;
  MotorDir = 64;
  PlsWidth = 50;
  MotorAdd = kDefaultMotorPort;
}

void ReadStepperValues() {
  const std::int32_t pulsesPerTurn = HardwareInt("MotorPlsNum", 21600);
  PlsNum = pulsesPerTurn < 1 ? 1000 : pulsesPerTurn;
  MotorPls = HardwareInt("MotorPls", 128);
  MotorDir = HardwareInt("MotorDir", 64);
  const std::int32_t width = HardwareInt("MotorPlsWidth", 50);
  PlsWidth = width < 1 ? 100 : width;
  MotorAdd = BoardPortOr(ParseHex(ReadHardwareValue("MotorAdd")).value_or(kDefaultMotorPort));
  marking_ui::ShowHeldValues(
      "注册表 Hardware 中以下步进电机输出与激光器输出冲突或超出允许范围，已改为默认值：",
      HoldStepperOutputs());
}

bool OpenHardwareKey() {
  if (OpenOrCreateKey(KeyPath(kHardwareSubKey))) return true;
  marking_ui::ShowPlainMessage("Error in Opening Created Key!");
  return false;
}

}  // namespace

AnsiString ReadRegistryDefault(const AnsiString& subKey, const AnsiString& valueName,
                               const AnsiString& defaultText) {
  const std::string key = KeyPath(subKey);
  if (!OpenOrCreateKey(key)) return AnsiString();
  auto& store = win::RegistryStore::Instance();
  const std::string text = store.ReadString(key, valueName).value_or("NONE");
  if (text == "NONE" || text.empty()) {
    store.WriteString(key, valueName, defaultText);
    return defaultText;
  }
  return text;
}

void WriteRegistryValue(const AnsiString& subKey, const AnsiString& valueName,
                        const AnsiString& text) {
  const std::string key = KeyPath(subKey);
  if (!OpenOrCreateKey(key)) return;
  win::RegistryStore::Instance().WriteString(key, valueName, text);
}

void LoadHardwareRegistry() {
  if (OpenHardwareKey())
    ReadHardwareValues();
  else
    SetHardwareFailureValues();
  ActiveDeviceType = static_cast<BYTE>(DeviceType);
}

void LoadRegistrySettings(int which) {
  if (which == 0) {
    LoadHardwareRegistry();
    return;
  }
  if (which != 1) return;
  if (OpenHardwareKey()) {
    ReadStepperValues();
    return;
  }
  SetStepperFailureValues();
  ActiveDeviceType = static_cast<BYTE>(DeviceType);
}
