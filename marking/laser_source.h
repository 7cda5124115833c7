// The laser source of each device kind behind one interface: laser on and off, the pen's
// programming, the YAG supply commands, pulse frequency and width through the board's 8254
// timer, the fibre power byte, gate, shutter, enable, mark-enable, status and pointer-laser
// outputs, and what the kind needs bound. The free functions below act on the source of
// ActiveDeviceType; the trigger input, used as foot pedal and external start, is the library's.
#pragma once

#include <cstdint>

#include "marking/laser_kind_row.h"
#include "marking/pen_limits.h"
#include "platform/win/wintypes.h"

// 1: the gate bit set switches the YAG gate on; 0: cleared switches it on. Not stored.
extern BYTE GatePolarity;
// The last power value sent and the counts last written to (or stored for) counters 0, 1.
extern std::int32_t LastPowerValue;
extern std::int32_t TimerPeriodCounts;
extern std::int32_t TimerPulseCounts;
// The last value read from the trigger input.
extern std::int32_t InputByte;

// Ports of the board used by the source (the mirror ports are the galvo output's).
inline constexpr std::int32_t kPortSupplyCommand = 0x2A0;
inline constexpr std::int32_t kPortSupplyValue = 0x2A1;
inline constexpr std::int32_t kPortControlLow = 0x2A8;
inline constexpr std::int32_t kPortControlHigh = 0x2A9;
inline constexpr std::int32_t kPortSupplyStrobe = 0x2AA;
inline constexpr std::int32_t kPortTimerPeriod = 0x2AC;
inline constexpr std::int32_t kPortTimerWidth = 0x2AD;
inline constexpr std::int32_t kPortTimerControl = 0x2AF;

// ControlWord bits.
inline constexpr WORD kCo2Pointer = 0x0001;
inline constexpr WORD kCo2Shutter = 0x0002;
inline constexpr WORD kCo2Power = 0x0004;
inline constexpr WORD kCo2Enable = 0x0008;
inline constexpr WORD kFiberPowerLatch = 0x0100;
inline constexpr WORD kLaserOnBit = 0x0200;   // YAG, fibre
inline constexpr WORD kYagGate = 0x0400;
inline constexpr WORD kFiberStatus = 0x0400;
inline constexpr WORD kFiberPointer = 0x0800;
inline constexpr WORD kMarkEnable = 0x1000;   // fibre, CO2
inline constexpr WORD kYagMarkEnable = 0x2000;

// HardCtrlFlag bits: the sources read them, the settings dialog sets them.
inline constexpr BYTE kHardQSwitchTiming = 0x01;
inline constexpr BYTE kHardSupplyCommands = 0x02;
inline constexpr BYTE kHardAutoStart = 0x04;
inline constexpr BYTE kHardSleepDelays = 0x08;
inline constexpr BYTE kHardInvertTimer = 0x10;
inline constexpr BYTE kHardFeedback = 0x20;

class CParameterArray;

// The laser-source option boxes as they count for HardCtrlFlag: the three that can be hidden
// count only while shown.
struct HardCtrlChoices {
  bool qSwitch = false;       // "控制声光"
  bool highLevel = false;     // "声光频率有效电平（高/低）"
  bool powerControl = false;  // "控制功率"
  bool autoStart = false;     // "启动后自动点灯"
  bool feedback = false;      // "报警反馈"
};

// The library a kind is driven through.
enum class HardwareLibrary { None, Card, PortBoard };
// Where the rotary stepper's direction and pulse lines are wired: the card's analogue channel
// and line 2, the low byte on the MotorAdd port, or the control word's high byte (the YAG and
// fibre boards, whose moves are ramped).
enum class StepperOutput { None, CardLines, MotorPort, ControlHigh };

// One device kind's laser source. An output the kind does not have does nothing.
class CLaserSource {
 public:
  virtual ~CLaserSource() = default;

  // ---- What the kind is and needs --------------------------------------------------------
  virtual BYTE DeviceType() const = 0;
  // The text after "设备类型：" in the system information.
  virtual const char* Name() const = 0;
  virtual HardwareLibrary Library() const = 0;
  virtual StepperOutput Stepper() const = 0;
  // The control-word bits the kind drives itself (laser, gate, shutter, enables, status,
  // pointer, power latch): a stepper mask must stay clear of them.
  virtual WORD OwnOutputBits() const { return 0; }
  // The kind's row: its pen limits and what the window shows for it. A kind without one
  // does not build.
  virtual const LaserKindRow& Row() const = 0;
  const PenKindLimits& Limits() const { return Row().limits; }
  // The sleep current (YAG: amperes; fibre: percent) a loaded or entered value is held to:
  // one outside min..max becomes below. A null key: the kind keeps none.
  virtual PenRange SleepCurrentRange() const { return {}; }

  // ---- Outputs ---------------------------------------------------------------------------
  virtual void StartState() {}
  virtual void StopState() {}
  // Programs the source for the pen; out-of-range values are replaced.
  virtual void ProgramPen(CParameterArray&) {}
  virtual void SwitchOn() {}
  virtual void SwitchOff() {}
  virtual void PulseTiming(std::int32_t /*value*/, std::int32_t /*period*/, std::int32_t /*width*/) {}
  virtual void PowerMode(BYTE /*standby*/, std::int32_t /*current*/) {}
  virtual void SupplyStartStop(BYTE /*start*/) {}
  virtual void Gate(BYTE /*on*/) {}
  virtual void PowerOutput(bool /*on*/) {}
  virtual void EnableOutput(bool /*on*/) {}
  virtual void Shutter(bool /*open*/) {}
  virtual void MarkEnable(bool /*on*/) {}
  virtual void StatusOutput(bool /*on*/) {}
  virtual void Pointer(bool /*on*/) {}

  // ---- Around a run and while idle -------------------------------------------------------
  // The pointer laser shows while nothing marks and goes off for a run or a calibration.
  virtual bool PointerWhileIdle() const { return false; }
  // A run first waits for the operator to start the supply ("spbtnStartLight").
  virtual bool SupplyStartedByOperator() const { return false; }
  // The supply sleeps after SleepDnDelay idle and wakes for a run through the work-mode button.
  virtual bool SleepsByWorkMode() const { return false; }
  // The work-mode button acts (by default with the sleep delays of HardCtrlFlag).
  virtual bool HasWorkMode() const;
  // Working means pen 0 programmed, not a supply command.
  virtual bool WorkModeByPen() const { return false; }
  // The wake of the source just before a run marks, and its sleep after SleepDnDelay idle.
  virtual void WakeForRun() {}
  virtual void Idle() {}
  // The sleep-current button sends the entered current.
  virtual bool SetsSleepCurrent() const { return false; }
  // The step lists lead the switch of a pulse-train source (the CO2 tube) by its own ramp.
  virtual bool SwitchesByPulseTrain() const { return false; }
  // The options of the "YAG" group decide whether the board commands the supply.
  virtual bool OptionalSupplyControl() const { return false; }
  // HardCtrlFlag as the settings dialog's options make it; delays: both sleep delays above 0.
  virtual BYTE HardCtrlFlagFor(const HardCtrlChoices&, bool /*delays*/) const { return 0; }

  // ---- Project initialisation --------------------------------------------------------------
  // What the kind sets when the window lays itself out for it: its start outputs, or the
  // options of HardCtrlFlag its variant lacks.
  virtual void AtLayout() {}
};

// The source of ActiveDeviceType, and of any device type (one that drives nothing for a type
// without a source). Looked up at each call: the registry's reading sets the type directly, and
// a source kept from the binding could disagree with it.
CLaserSource& ActiveLaserSource();
CLaserSource& LaserSourceOf(BYTE deviceType);

// Writes the low byte of ControlWord to 0x2A8, or its high byte to 0x2A9.
void WriteControlLow();
void WriteControlHigh();

// LaserIsOn follows both; the source is not switched while the output is suppressed.
void LaserOn();
void LaserOff();
void SendPowerSupplyCommand(BYTE command, BYTE value);
void SetLaserPowerMode(BYTE standby, std::int32_t current);
void PowerSupplyStartStop(BYTE start);
// value -1 and period -1 leave the power and the counts unchanged.
void SetPulseTiming(std::int32_t value, std::int32_t period, std::int32_t width);
void SetGateOutput(BYTE on);
void SetPowerOutput(BYTE on);
void SetEnableOutput(BYTE on);
void SetMarkEnableOutput(BYTE on);
void OpenShutter();
void CloseShutter();
void StatusOutputOn();
void StatusOutputOff();
void PointerLaserOn();
void PointerLaserOff();
// True while the trigger input is active; false when no library can read it.
bool ReadPedalInput();
