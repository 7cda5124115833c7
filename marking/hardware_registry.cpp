#include "marking/hardware_registry.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "marking/hardware_state.h"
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

// Only the ports of the board can carry the stepper; anything else (0, the value created
// for a missing entry, included) would write to a port nobody wired.
WORD BoardPortOr(std::int32_t port) {
  return port >= 0x2A0 && port <= 0x2AF ? static_cast<WORD>(port) : kDefaultMotorPort;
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
