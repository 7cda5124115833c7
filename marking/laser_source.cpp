// The free laser-source operations, each passed to the source of ActiveDeviceType, the
// table that finds a kind's source, and the board helpers the sources share.
#include "marking/laser_source.h"

#include <algorithm>
#include <iterator>

#include "document/parameter_array.h"
#include "marking/delay_timer.h"
#include "marking/galvo_output.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/laser_source_kinds.h"
#include "marking/run_state.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

// Shared with the callers of ReadPedalInput: the last byte read, and on the card also the value
// the next read starts from.
std::int32_t InputByte = 0;

namespace laser_source {

// Only the low byte of value is sent; while PortOut is unbound the write does nothing.
void Out(std::int32_t port, std::int32_t value) {
  if (PortOut) PortOut(port, value & 0xFF);
}

// The count is held to 0..0xFFFF and sent low byte, then high byte, to one port: 300 goes out as
// 0x2C, 0x01.
void WriteCounter(std::int32_t port, std::int32_t count) {
  const std::int32_t held = std::clamp(count, 0, 0xFFFF);
  Out(port, held & 0xFF);
  Out(port, held >> 8);
}

void WriteTimerModes() {
  Out(kPortTimerControl, 0x36);
  Out(kPortTimerControl, 0x72);
}

bool HardFlag(BYTE bit) { return (HardCtrlFlag & bit) != 0; }

// Holds an int to a byte instead of wrapping it: 300 gives 255, -5 gives 0.
BYTE SupplyByte(std::int32_t value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

void CardLine(std::uint16_t line, bool on) {
  if (PciWriteOutputLine) PciWriteOutputLine(0, 0, line, on ? 1 : 0);
}

// The pen's value held by HeldToRange; with store, a moved value is written back as an integer, so
// a held 12.7 is stored as 12 but returned as 12.7.
double HeldPenValue(CParameterArray& pens, const PenRange& range, bool store) {
  const double v = pens.GetFloat(range.key);
  const double held = HeldToRange(range, v);
  if (store && held != v) pens.SetInt(range.key, static_cast<std::int32_t>(held));
  return held;
}

}  // namespace laser_source

void CPortBoard::SetBit(WORD bits, bool on) {
  if (on)
    controlWord_ |= bits;
  else
    controlWord_ &= static_cast<WORD>(~bits);
}

void CPortBoard::WriteControlHigh() const {
  laser_source::Out(kPortControlHigh, controlWord_ >> 8);
}

void CPortBoard::WriteLowTo(std::int32_t port) const {
  laser_source::Out(port, controlWord_ & 0xFF);
}

void CPortBoard::ClearControlWord() {
  controlWord_ = 0;
  WriteControlLow();
  WriteControlHigh();
}

// Both mark-enable bits sit in the high byte, so only port 0x2A9 is written before the 100 µs
// wait.
void CPortBoard::MarkEnable(WORD bit, bool on) {
  SetBit(bit, on);
  WriteControlHigh();
  DelayMicroseconds(100);
}

void CPortBoard::SupplyCommand(BYTE command, BYTE value) const {
  // Commands 0xAA and 0xBB are not sent for values below 10 × 7.2 less a margin (71 is dropped, 72
  // sent); other commands outside the six listed are ignored.
  if ((command == 0xAA || command == 0xBB) && value < 10 * 7.2 - 0.01) return;
  switch (command) {
    case 0x55: case 0xAA: case 0xBB: case 0xCC: case 0xDD: case 0xEE:
      laser_source::Out(kPortSupplyCommand, command);
      laser_source::Out(kPortSupplyValue, value);
      laser_source::Out(kPortSupplyStrobe, 0xFF);
      DelayMicroseconds(40);
      break;
    default:
      break;
  }
}

// With the stored value starting at -10, the first value other than -10 is always taken; a repeat
// returns false.
bool CPortBoard::TakePowerValue(std::int32_t value) {
  if (value == lastPowerValue_) return false;
  lastPowerValue_ = value;
  return true;
}

void CPortBoard::StoreCounts(std::int32_t period, std::int32_t width) {
  timerPeriodCounts_ = period;
  timerPulseCounts_ = width;
}

void CPortBoard::WriteCounts(std::int32_t period, std::int32_t width) {
  StoreCounts(period, width);
  laser_source::WriteCounter(kPortTimerPeriod, period);
  laser_source::WriteCounter(kPortTimerWidth, width);
}

void CPortBoard::SetLastSent(std::int32_t power, std::int32_t period, std::int32_t width) {
  lastPowerValue_ = power;
  StoreCounts(period, width);
}

// A function-local static: created at the first call, and the same object for every caller
// thereafter.
CPortBoard& PortBoard() {
  static CPortBoard board;
  return board;
}

namespace laser_source {

// Each kind's source, defined in its own file and listed in the table below.
CLaserSource& CardSource();
CLaserSource& YagSource();
CLaserSource& FiberSource();
CLaserSource& Co2Source();

}  // namespace laser_source

namespace {

// A device type without a source (0 before the binding, or a value the registry should not
// hold): nothing bound, nothing driven.
constexpr LaserKindRow kNoSourceRow{
    .limits = {0, {}, {}, {}, 0, kFastestPenSpeed},
    .pen = {.shown = false},
    .hardwarePage = {.laidOut = false},
};

// Overrides only what the base leaves abstract, so every output is the base's no-op; Library None
// makes ReadPedalInput report inactive.
class CNoSource final : public CLaserSource {
 public:
  const LaserKindRow& Row() const override { return kNoSourceRow; }
  const char* Name() const override { return "VRM-Y"; }
  const char* ShortName() const override { return "none"; }
  HardwareLibrary Library() const override { return HardwareLibrary::None; }
  StepperOutput Stepper() const override { return StepperOutput::None; }
};

struct SourceRow {
  BYTE deviceType;
  CLaserSource& (*source)();
};

// Every device kind with a source; a new kind is one row and its own file.
constexpr SourceRow kSources[] = {{kDevicePci6208, laser_source::CardSource},
                                  {kDeviceYag, laser_source::YagSource},
                                  {kDeviceFiber, laser_source::FiberSource},
                                  {kDeviceCo2, laser_source::Co2Source}};

// Evaluated at compile time: each type below kDeviceTypeEnd must match exactly one row, and the
// table's size must equal the number of those types.
constexpr bool OneRowPerDeviceType() {
  for (int type = 1; type < kDeviceTypeEnd; ++type) {
    int rows = 0;
    for (const SourceRow& row : kSources) rows += row.deviceType == type ? 1 : 0;
    if (rows != 1) return false;
  }
  return std::size(kSources) == kDeviceTypeEnd - 1;
}
static_assert(OneRowPerDeviceType(), "every device type of hardware_state.h needs one source row");

}  // namespace

bool CLaserSource::HasWorkMode() const { return laser_source::HardFlag(kHardSleepDelays); }

// A linear scan of the table; a type with no row, such as 0, gets the one shared CNoSource.
CLaserSource& LaserSourceOf(BYTE deviceType) {
  for (const SourceRow& row : kSources)
    if (row.deviceType == deviceType) return row.source();
  static CNoSource none;
  return none;
}

CLaserSource& ActiveLaserSource() { return LaserSourceOf(ActiveDeviceType); }

std::vector<BYTE> DeviceTypesWithSource() {
  std::vector<BYTE> types;
  for (const SourceRow& row : kSources) types.push_back(row.deviceType);
  return types;
}

// The board is replaced by a default one (control word 0, last values -10) without writing any
// port; each listed source is then reset and marked off.
void ResetLaserSourcesForTests() {
  PortBoard() = CPortBoard{};
  for (const SourceRow& row : kSources) {
    row.source().Reset();
    row.source().OutputWentOff();
  }
}

// Widened to 64 bits before multiplying: SleepUpDelay 5 with the default 1000 gives 5000
// microseconds.
std::int64_t CLaserSource::WakeUpMicros() const {
  return std::int64_t{SleepUpDelay} * Row().sleepUpDelayMicros;
}

bool WaitWakeUp() {
  CLaserSource& source = ActiveLaserSource();
  // Woken is told only after the whole wait ran, never after a stop.
  if (!RunState::Sleep(source.WakeUpMicros())) return false;
  source.Woken();
  return true;
}

namespace {

// A stop asked outside a marking run does not block the laser; only the galvo output's permission
// and a stop inside a run do.
bool LaserMayGoOn() { return GalvoAllowsLaserOn() && !(RunState::StopAsked() && MarkingRunInProgress()); }

}  // namespace

void CLaserSource::LaserOn() {
  if (!LaserMayGoOn()) return;
  // The wake-up is skipped while the output is suppressed, since nothing is switched then.
  if (!(MarkingFlags & kMarkingLaserSuppressed)) {
    WakeBeforeSwitchOn();
    if (!LaserMayGoOn()) return;  // stopped during the wake-up
  }
  // LaserIsOn follows the request even when suppressed, but outputOn_ follows only a real switch.
  LaserIsOn = 1;
  if (MarkingFlags & kMarkingLaserSuppressed) return;
  SwitchOn();
  outputOn_ = true;
}

// A suppressed trace leaves an output alone only while it is off: one that is on (switched by
// hand before) goes off whatever the suppression says.
void CLaserSource::LaserOff() {
  LaserIsOn = 0;
  if ((MarkingFlags & kMarkingLaserSuppressed) && !outputOn_) return;
  SwitchOff();
  outputOn_ = false;
}

void LaserOn() { ActiveLaserSource().LaserOn(); }

void LaserOff() { ActiveLaserSource().LaserOff(); }

bool LaserOutputOn() { return ActiveLaserSource().OutputOn(); }

void SendPowerSupplyCommand(BYTE command, BYTE value) { PortBoard().SupplyCommand(command, value); }

void SetLaserPowerMode(BYTE standby, std::int32_t current) {
  ActiveLaserSource().PowerMode(standby, current);
}

void PowerSupplyStartStop(BYTE start) { ActiveLaserSource().SupplyStartStop(start); }

void SetPulseTiming(std::int32_t value, std::int32_t period, std::int32_t width) {
  ActiveLaserSource().PulseTiming(value, period, width);
}

void SetGateOutput(BYTE on) { ActiveLaserSource().Gate(on); }

void SetPowerOutput(BYTE on) { ActiveLaserSource().PowerOutput(on != 0); }

void SetEnableOutput(BYTE on) { ActiveLaserSource().EnableOutput(on != 0); }

void OpenShutter() { ActiveLaserSource().Shutter(true); }

void CloseShutter() { ActiveLaserSource().Shutter(false); }

void SetMarkEnableOutput(BYTE on) { ActiveLaserSource().MarkEnable(on != 0); }

void StatusOutputOn() { ActiveLaserSource().StatusOutput(true); }

void StatusOutputOff() { ActiveLaserSource().StatusOutput(false); }

void PointerLaserOn() { ActiveLaserSource().Pointer(true); }

void PointerLaserOff() { ActiveLaserSource().Pointer(false); }

// An input no library can read is inactive: a missing library must not start a piece.
bool ReadPedalInput() {
  switch (ActiveLaserSource().Library()) {
    case HardwareLibrary::PortBoard:
      // Port board: bit 0 of the byte read from port 0x2A8 set means active; an unbound PortIn
      // reads as inactive.
      if (!PortIn) return false;
      InputByte = PortIn(kPortControlLow);
      return (InputByte & 0x01) != 0;
    case HardwareLibrary::Card: {
      if (!PciReadInputPort) return false;
      // The card read starts from the previous reading and is stored back; bit 3 clear means
      // active, so 0x08 reads inactive and 0x00 active.
      std::uint32_t value = static_cast<std::uint32_t>(InputByte);
      PciReadInputPort(0, 0, &value);
      InputByte = static_cast<std::int32_t>(value);
      return (InputByte & 0x08) == 0;
    }
    case HardwareLibrary::None:
      break;
  }
  return false;
}
