// The CO2 source on the port board: its duty and frequency as the 8254's pulse train (an idle
// train of 1 µs pulses at 5 kHz while off), pointer, shutter, power and enable in the control
// word's low byte, mark enable in the high byte, the stepper on its own motor port.
#include "document/parameter_array.h"
#include "document/pen_keys.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/laser_source_kinds.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

namespace laser_source {
namespace {

// Duty in percent, frequency in Hz; no pulse width.
constexpr SwitchRole kCo2Switches[] = {SwitchRole::Pointer, SwitchRole::Shutter, SwitchRole::Enable};
constexpr ControlChange kCo2Settings[] = {
    {ControlChange::Show, ControlRole::SleepGroup},
    {ControlChange::Caption, ControlRole::SleepGroup, "激光器高级设置"},
    {ControlChange::Caption, ControlRole::SleepDownLabel, "出光间隔时间(ms)"},
    {ControlChange::Caption, ControlRole::SleepUpLabel, "出光附加延时(us)"},
    {ControlChange::Hide, ControlRole::SleepCurrentLabel},
    {ControlChange::Hide, ControlRole::SleepCurrentEdit},
    {ControlChange::Hide, ControlRole::SleepCurrentButton},
    {ControlChange::Hide, ControlRole::AutoStartOption},
};
constexpr LaserKindRow kCo2Row{
    .limits = {kDeviceCo2,
               {pen_key::kLaserPower, 1, 100, 1, 99, 50},  // above 100 runs at 99
               {pen_key::kQFrequency, 500, 20000, 5000, 5000, 5000},
               {},
               0,
               kFastestPenSpeed},
    // "出光附加延时(us)".
    .sleepUpDelayMicros = 1,
    // The power hint is the operator's long-known text: the range also takes 100.
    .pen = {.power = {.hint = "有效范围:1..99"},
            .frequency = {.hint = "有效范围:{min}..{max}"},
            .pulse = {.shown = false}},
    .settings = kCo2Settings,
    .hardwarePage = {.switches = kCo2Switches},
};

class CCo2Source final : public CPortBoardSource {
 public:
  const char* Name() const override { return "VRM-CO2"; }
  const char* ShortName() const override { return "CO2"; }
  const LaserKindRow& Row() const override { return kCo2Row; }
  // The power output is on from the layout on.
  void AtLayout() override { PowerOutput(true); }
  WORD OwnOutputBits() const override {
    return kCo2Pointer | kCo2Shutter | kCo2Power | kCo2Enable | kMarkEnable;
  }
  StepperOutput Stepper() const override { return StepperOutput::MotorPort; }

  void StartState() override {
    board_.ClearControlWord();
    WriteTimerModes();
  }

  void ProgramPen(CParameterArray& pens) override {
    const PenKindLimits& kind = Limits();
    const double f = HeldPenValue(pens, kind.frequency, false);  // the set keeps its value
    const auto period = static_cast<std::int32_t>(2000000 / f);
    const double d = HeldPenValue(pens, kind.power, false);
    PulseTiming(0, period, static_cast<std::int32_t>(period * d * 0.01));
  }

  // Out of its idle state the tube needs its wake-up time; it is waited before the pulse
  // train starts, so the beam does not burn a spot while the mirrors stand still.
  void WakeBeforeSwitchOn() override {
    if (SleepCurrent <= 0) return;
    const std::int64_t wake = WakeUpMicros();
    DelayMicroseconds(static_cast<std::int32_t>(wake > 1000 ? wake : 1000));
  }

  // Awake once it fires; a wake-up a stop ended leaves it asleep, so the next start waits again.
  void SwitchOn() override {
    Woken();
    PulseTiming(1, 0, 0);
  }

  void Woken() override { SleepCurrent = 0; }

  void SwitchOff() override { PulseTiming(-1, 0, 0); }

  // value 0 stores the pen's counts, above 0 starts them, below 0 runs the idle train.
  void PulseTiming(std::int32_t value, std::int32_t period, std::int32_t width) override {
    if (value == 0) {
      board_.StoreCounts(period, HardFlag(kHardInvertTimer) ? period - width : width);
    } else if (value < 0) {
      WriteCounter(kPortTimerPeriod, 400);
      WriteCounter(kPortTimerWidth, HardFlag(kHardInvertTimer) ? 398 : 2);
    } else if (board_.TimerPeriodCounts() > 0 && board_.TimerPulseCounts() > 0) {
      board_.WriteCounts(board_.TimerPeriodCounts(), board_.TimerPulseCounts());
    }
  }

  void PowerOutput(bool on) override { LowBit(kCo2Power, on); }
  void EnableOutput(bool on) override { LowBit(kCo2Enable, on); }
  void Shutter(bool open) override { LowBit(kCo2Shutter, open); }

  void MarkEnable(bool on) override { board_.MarkEnable(kMarkEnable, on); }

  void Pointer(bool on) override {
    board_.SetBit(kCo2Pointer, on);
    board_.WriteControlLow();
  }

  // Idle marks the tube asleep; the next switch on waits its wake-up time.
  void Idle() override { SleepCurrent = 10.0; }
  bool SwitchesByPulseTrain() const override { return true; }

  BYTE HardCtrlFlagFor(const HardCtrlChoices& c, bool) const override {
    return kHardQSwitchTiming | kHardSupplyCommands | (c.highLevel ? kHardInvertTimer : 0);
  }

 private:
  void LowBit(WORD bit, bool on) {
    if (board_.BitSet(bit) == on) return;
    board_.SetBit(bit, on);
    board_.WriteControlLow();
  }
};

}  // namespace

CLaserSource& Co2Source() {
  static CCo2Source source;
  return source;
}

}  // namespace laser_source
