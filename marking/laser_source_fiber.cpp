// The fibre source on the port board: the power byte latched through port 0x2A8, the pulse
// train from the 8254, the laser, status, pointer and mark-enable bits in the control word's
// high byte. The pointer laser shows while nothing marks.
#include "document/geometry.h"
#include "document/parameter_array.h"
#include "document/pen_keys.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/laser_source_kinds.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

namespace laser_source {
namespace {

// Power and duty in percent, frequency in Hz; the duty is held at 50, not the operator's.
constexpr SwitchRole kFiberSwitches[] = {SwitchRole::WorkMode};
constexpr ControlChange kFiberSettings[] = {
    {ControlChange::Show, ControlRole::SleepGroup},
    {ControlChange::Enable, ControlRole::SleepCurrentButton},
    {ControlChange::Caption, ControlRole::SleepCurrentButton, "设置休眠功率"},
    {ControlChange::Caption, ControlRole::SleepCurrentLabel, "功率(%)"},
    {ControlChange::Hide, ControlRole::AutoStartOption},
};
constexpr LaserKindRow kFiberRow{
    .limits = {kDeviceFiber,
               {pen_key::kLaserPower, 1, 100, 50, 50, 50},
               {pen_key::kQFrequency, 20000, 100000, 20000, 20000, 20000},
               {pen_key::kPulseOcuS, 2, 99, 50, 50, 50},
               50,
               kFastestPenSpeed},
    .pen = {.frequency = {.hint = "有效范围:{min}..{max}"},
            // The operator's long-known text; the field is locked at 50 and its range is 2..99.
            .pulse = {.caption = "占空比(%)", .hint = "有效范围:1..99", .edit = PenFieldEdit::Locked}},
    .settings = kFiberSettings,
    .hardwarePage = {.switches = kFiberSwitches},
};

class CFiberSource final : public CPortBoardSource {
 public:
  const char* Name() const override { return "VRM-FIBER"; }
  const char* ShortName() const override { return "fibre"; }
  const LaserKindRow& Row() const override { return kFiberRow; }
  // The source starts ready: status on, the idle power and pulse train, the pointer showing.
  void AtLayout() override {
    StatusOutput(true);
    PulseTiming(75, 100, 50);
    Pointer(true);
  }
  WORD OwnOutputBits() const override {
    return kFiberPowerLatch | kLaserOnBit | kFiberStatus | kFiberPointer | kMarkEnable;
  }
  PenRange SleepCurrentRange() const override { return {"SleepCurrent", 30, 70, 30, 30, 30}; }

  void StopState() override {
    PulseTiming(75, 100, 50);
    LaserOff();
    Pointer(false);
    StatusOutput(false);
  }

  void ProgramPen(CParameterArray& pens) override {
    const PenKindLimits& kind = Limits();
    const double p = HeldPenValue(pens, kind.power, true);
    const double f = HeldPenValue(pens, kind.frequency, true);
    const auto period = static_cast<std::int32_t>(2000000 / f);
    const double w = HeldPenValue(pens, kind.pulse, true);
    PulseTiming(static_cast<std::int32_t>(p * 255 * 0.01), period,
                static_cast<std::int32_t>(period * w * 0.01));
  }

  void SwitchOn() override {
    if (board_.BitSet(kLaserOnBit)) return;
    board_.SetBit(kLaserOnBit, true);
    board_.WriteControlHigh();
    DelayMicroseconds(100);
  }

  void SwitchOff() override {
    if (!board_.BitSet(kLaserOnBit)) return;
    board_.SetBit(kLaserOnBit, false);
    board_.WriteControlHigh();
    DelayMicroseconds(100);
  }

  void PulseTiming(std::int32_t value, std::int32_t period, std::int32_t width) override {
    if (value > 0 && board_.TakePowerValue(value)) {
      Out(kPortControlLow, value);
      PowerStrobe();
      DelayMicroseconds(300);
    }
    width = period - width;
    const bool changed =
        period != board_.TimerPeriodCounts() || width != board_.TimerPulseCounts();
    if (changed && period > width && width > 0) board_.WriteCounts(period, width);
  }

  // Standby: the sleep power in percent as the power byte.
  void PowerMode(BYTE standby, std::int32_t current) override {
    if (current <= 0 && standby) PulseTiming(TruncToInt(SleepCurrent * 2.55), -1, -1);
  }

  void MarkEnable(bool on) override { board_.MarkEnable(kMarkEnable, on); }

  void StatusOutput(bool on) override {
    if (board_.BitSet(kFiberStatus) == on) return;
    board_.SetBit(kFiberStatus, on);
    board_.WriteControlHigh();
    Sleep(on ? 200 : 100);
  }

  // The pointer and the laser share the beam path: the laser goes off first.
  void Pointer(bool on) override {
    if (board_.BitSet(kFiberPointer) == on) return;
    if (on) LaserOff();
    board_.SetBit(kFiberPointer, on);
    board_.WriteControlHigh();
    Sleep(on ? 100 : 50);
  }

  bool PointerWhileIdle() const override { return true; }
  bool HasWorkMode() const override { return true; }
  bool WorkModeByPen() const override { return true; }

  BYTE HardCtrlFlagFor(const HardCtrlChoices&, bool delays) const override {
    return kHardQSwitchTiming | kHardSupplyCommands | (delays ? kHardSleepDelays : 0);
  }

 private:
  // The byte on port 0x2A8 is taken on the latch bit's pulse.
  void PowerStrobe() {
    board_.SetBit(kFiberPowerLatch, true);
    board_.WriteControlHigh();
    Sleep(10);
    board_.SetBit(kFiberPowerLatch, false);
    board_.WriteControlHigh();
    Sleep(100);
  }
};

}  // namespace

CLaserSource& FiberSource() {
  static CFiberSource source;
  return source;
}

}  // namespace laser_source
