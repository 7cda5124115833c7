// The YAG source on the port board: the lamp supply commanded through ports 0x2A0..0x2AA
// (with "控制功率"), the Q-switch timed by the 8254 (with "控制声光"), the laser bit, the gate
// with its polarity and the mark enable in the control word's high byte.
#include <algorithm>

#include "document/geometry.h"
#include "document/parameter_array.h"
#include "document/pen_keys.h"
#include "marking/delay_timer.h"
#include "marking/galvo_output.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/laser_source_kinds.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

using namespace pen_key;

namespace laser_source {
namespace {

// Lamp current in amperes, frequency in Hz (0: no Q-switch pulses), pulse width in µs. The
// options of HardCtrlFlag choose what the window shows: the supply commands give the current
// and the hardware page's switches, the Q-switch timing the frequency and width.
constexpr SwitchRole kYagSwitches[] = {SwitchRole::SupplyStart, SwitchRole::SupplyStop,
                                       SwitchRole::WorkMode};
constexpr ControlChange kYagSettings[] = {
    {ControlChange::Show, ControlRole::HardCtrlOptions},
    {ControlChange::Enable, ControlRole::AutoStartOption},
    {ControlChange::Enable, ControlRole::SleepCurrentButton},
    {ControlChange::ShowPage, ControlRole::AdvancedPage},
    // The operator's long-known text, not the range: an entry is held to 7.2..12.
    {ControlChange::Hint, ControlRole::SleepCurrentEdit, "7A - 11A"},
};
constexpr LaserKindRow kYagRow{
    .limits = {kDeviceYag,
               {kLaserPower, 8, 25.5, 12, 12, 12},
               {kQFrequency, 0, 50000, 0, 50000, 2000},
               {kPulseOcuS, 0, 1000000, 0, 1000000, 5},
               0,
               kFastestPenSpeed,
               true},
    .pen = {.needsHardCtrl = true,
            .power = {.shownWith = kHardSupplyCommands, .caption = "电流(A)", .hint = "{min}A -- {max}A"},
            .frequency = {.shownWith = kHardQSwitchTiming},
            // The width a period holds, which the frequency decides, not a limit of the row.
            .pulse = {.shownWith = kHardQSwitchTiming,
                      .caption = "脉宽(us)",
                      .hint = "有效范围:1..1000000/频率",
                      .edit = PenFieldEdit::ByAdjustPlsWidth,
                      .lockedHint = "禁止修改"}},
    .settings = kYagSettings,
    .gatePolaritySetting = true,
    .hardwarePage = {.switches = kYagSwitches, .needs = kHardSupplyCommands},
};

class CYagSource final : public CPortBoardSource {
 public:
  const char* Name() const override { return "VRM-YAG"; }
  const char* ShortName() const override { return "YAG"; }
  const LaserKindRow& Row() const override { return kYagRow; }
  // Without supply control there are no sleep delays and no start at start-up either.
  void AtLayout() override {
    HardCtrlFlag &= CurrentYagVariant().keptAtLayout;
    if (HardCtrlFlag != 0 && !HardFlag(kHardSupplyCommands))
      HardCtrlFlag &= static_cast<BYTE>(~(kHardSleepDelays | kHardAutoStart));
  }
  WORD OwnOutputBits() const override {
    return kLaserOnBit | kYagGate | kYagMarkEnable;
  }
  PenRange SleepCurrentRange() const override { return {"SleepCurrent", 7.2, 12.0, 8.0, 8.0, 8.0}; }

  void StartState() override {
    board_.ClearControlWord();
    PowerMode(0, TruncToInt(SleepCurrent * 10));
    if (HardFlag(kHardQSwitchTiming)) PulseTiming(-1, 2000, 14);
    Gate(1);
  }

  void StopState() override {
    board_.ClearControlWord();
    PowerMode(1, -1);
    SupplyStartStop(0);
    Gate(1);
  }

  void ProgramPen(CParameterArray& pens) override {
    const PenKindLimits& kind = Limits();
    const double c = HeldPenValue(pens, kind.power, true);
    const auto supply = static_cast<std::int32_t>(c * 10);
    const double f = HeldPenValue(pens, kind.frequency, false);
    std::int32_t period = 0, width = 0;
    if (f < 1) {
      pens.SetInt(kQFrequency, 0);
    } else {
      period = static_cast<std::int32_t>(2000000 / f);
      width = static_cast<std::int32_t>(2 * pens.GetFloat(kPulseOcuS));
      if (width < 1) {
        width = static_cast<std::int32_t>(period * 0.01);
        pens.SetInt(kPulseOcuS, width);
      } else if (width >= period) {
        width = static_cast<std::int32_t>(period * 0.99);
      }
    }
    PulseTiming(supply, period, width);
  }

  void SwitchOn() override {
    if (board_.BitSet(kLaserOnBit)) return;
    PulseTiming(-1, -1, 0);
    board_.SetBit(kLaserOnBit, true);
    board_.WriteControlHigh();
  }

  void SwitchOff() override {
    if (!board_.BitSet(kLaserOnBit)) return;
    board_.SetBit(kLaserOnBit, false);
    board_.WriteControlHigh();
  }

  void PulseTiming(std::int32_t value, std::int32_t period, std::int32_t width) override {
    if (value != -1 && board_.TakePowerValue(value) && HardFlag(kHardSupplyCommands))
      board_.SupplyCommand(0xBB, SupplyByte(value));
    if (!HardFlag(kHardQSwitchTiming)) return;
    if (HardFlag(kHardInvertTimer)) width = period - width;
    if (period == -1) {
      period = board_.TimerPeriodCounts();
      width = board_.TimerPulseCounts();
    }
    WriteTimerModes();
    // The mode bytes halt the counters until their counts come: a width the period cannot
    // hold would leave the Q-switch silently stopped, so it is held inside the period.
    if (period >= 2) width = std::clamp(width, 1, period - 1);
    if (period > width && width > 0) board_.WriteCounts(period, width);
  }

  void PowerMode(BYTE standby, std::int32_t current) override {
    if (!HardFlag(kHardSupplyCommands)) return;
    if (current > 0)
      board_.SupplyCommand(0xAA, SupplyByte(current));
    else
      board_.SupplyCommand(standby ? 0xEE : 0xDD, 0);
  }

  void SupplyStartStop(BYTE start) override {
    if (!HardFlag(kHardSupplyCommands)) return;
    board_.SupplyCommand(0xBB, SupplyByte(TruncToInt(SleepCurrent * 10)));
    if (start) {
      Sleep(100);
      board_.SupplyCommand(0xCC, 0);
      Sleep(100);
    } else {
      Sleep(200);
      board_.SupplyCommand(0xEE, 0);
      Sleep(100);
      board_.SupplyCommand(0x55, 0);
      Sleep(300);
    }
  }

  void Gate(BYTE on) override {
    board_.SetBit(kYagGate, gatePolarity_ ? on != 0 : on == 0);
    board_.WriteControlHigh();
  }

  void MarkEnable(bool on) override { board_.MarkEnable(kYagMarkEnable, on); }

  BYTE GatePolarity() const override { return gatePolarity_; }
  void SetGatePolarity(BYTE polarity) override { gatePolarity_ = polarity; }
  void Reset() override { gatePolarity_ = 1; }

  bool SupplyStartedByOperator() const override { return HardFlag(kHardSupplyCommands); }
  bool SleepsByWorkMode() const override { return HardFlag(kHardSleepDelays); }
  bool SetsSleepCurrent() const override { return true; }
  bool OptionalSupplyControl() const override { return true; }

  BYTE HardCtrlFlagFor(const HardCtrlChoices& c, bool delays) const override {
    BYTE flag = 0;
    if (c.qSwitch) flag |= kHardQSwitchTiming | (c.highLevel ? kHardInvertTimer : 0);
    if (c.powerControl) {
      flag |= kHardSupplyCommands;
      if (delays) flag |= kHardSleepDelays;
      if (c.autoStart) flag |= kHardAutoStart;
    }
    if (c.feedback) flag |= kHardFeedback;
    return flag;
  }

  // The gate opens and the supply is given its wake-up time before the first mark.
  bool WakeForRun() override {
    Gate(0);
    return WaitWakeUp();
  }

  void Idle() override { Gate(1); }

 private:
  BYTE gatePolarity_ = 1;
};

}  // namespace

CLaserSource& YagSource() {
  static CYagSource source;
  return source;
}

}  // namespace laser_source

// Sub-type 1 has none of the HardCtrlFlag options, 2 no supply control and no feedback, 3 no
// feedback; only 4 has the hardware monitor. The settings dialog offers the options from 2 on;
// at the layout 0 keeps HardCtrlFlag as it was loaded.
YagVariant CurrentYagVariant() {
  const std::int32_t subType = YagSubType;
  constexpr BYTE kTiming = kHardQSwitchTiming | kHardInvertTimer;
  YagVariant variant;
  variant.hardwareMonitor = subType == 4;
  variant.optionsPage = subType > 1;
  variant.offeredOptions = subType <= 1   ? 0
                           : subType == 2 ? kTiming
                           : subType == 3 ? kTiming | kHardSupplyCommands
                                          : 0xFF;
  variant.keptAtLayout = subType == 1   ? 0
                         : subType == 2 ? static_cast<BYTE>(~kHardSupplyCommands)
                                        : 0xFF;
  return variant;
}
