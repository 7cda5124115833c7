// The laser source of each device kind behind one interface: laser on and off, the pen's
// programming, the YAG supply commands, pulse frequency and width through the board's 8254
// timer, the fibre power byte, gate, shutter, enable, mark-enable, status and pointer-laser
// outputs, and what the kind needs bound. The free functions below act on the source of
// ActiveDeviceType; the trigger input, used as foot pedal and external start, is the library's.
#pragma once

#include <cstdint>
#include <vector>

#include "marking/laser_kind_row.h"
#include "marking/pen_limits.h"
#include "platform/win/wintypes.h"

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

// Control word bits.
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

// The port board's outputs as last sent: the image of its control word (low byte port 0x2A8,
// high byte port 0x2A9) and what went to the supply value and the 8254's counters. The three
// port-board kinds and the rotary stepper all drive this one board, and what it holds
// outlives a change of kind, so it is one object rather than each source's own.
class CPortBoard {
 public:
  WORD ControlWord() const { return controlWord_; }
  bool BitSet(WORD bit) const { return (controlWord_ & bit) != 0; }
  // Changes the image only: a write sends it.
  void SetBit(WORD bits, bool on);
  void WriteControlLow() const { WriteLowTo(kPortControlLow); }
  void WriteControlHigh() const;
  // The low byte to another port (the CO2 stepper's MotorAdd).
  void WriteLowTo(std::int32_t port) const;
  // Both bytes go out: the high byte holds the YAG and fibre laser, gate, pointer and mark
  // enable outputs, which would otherwise stay on from before.
  void ClearControlWord();
  // The board's mark-enable bit (the YAG's is its own) and the wait that follows it.
  void MarkEnable(WORD bit, bool on);
  // A YAG supply command through ports 0x2A0, 0x2A1 and the strobe 0x2AA.
  void SupplyCommand(BYTE command, BYTE value) const;

  // The last power value sent (YAG supply current, fibre power byte) and the counts last
  // written to (or stored for) counters 0 and 1; -10 until something is sent.
  std::int32_t LastPowerValue() const { return lastPowerValue_; }
  std::int32_t TimerPeriodCounts() const { return timerPeriodCounts_; }
  std::int32_t TimerPulseCounts() const { return timerPulseCounts_; }
  // True when value differs from the last power value, which it then becomes.
  bool TakePowerValue(std::int32_t value);
  void StoreCounts(std::int32_t period, std::int32_t width);
  // Stores both counts and writes them to counters 0 and 1.
  void WriteCounts(std::int32_t period, std::int32_t width);

  // A test puts the board where its case starts from.
  void SetControlWord(WORD word) { controlWord_ = word; }
  void SetLastSent(std::int32_t power, std::int32_t period, std::int32_t width);

 private:
  WORD controlWord_ = 0;
  std::int32_t lastPowerValue_ = -10;
  std::int32_t timerPeriodCounts_ = -10;
  std::int32_t timerPulseCounts_ = -10;
};

CPortBoard& PortBoard();

// The laser-source option boxes as they count for HardCtrlFlag: the three that can be hidden
// count only while shown.
struct HardCtrlChoices {
  bool qSwitch = false;       // "控制声光"
  bool highLevel = false;     // "声光频率有效电平（高/低）"
  bool powerControl = false;  // "控制功率"
  bool autoStart = false;     // "启动后自动点灯"
  bool feedback = false;      // "报警反馈"
};

// What the board variant of the registry's YagSubType offers. The YAG's file reads the value;
// the main window and the settings dialog follow it whichever kind is active.
struct YagVariant {
  bool hardwareMonitor = false;  // the hardware-information panel and the monitor command
  bool optionsPage = false;      // the settings dialog's HardCtrlFlag options and their page
  BYTE offeredOptions = 0;       // the HardCtrlFlag options whose boxes that page keeps
  BYTE keptAtLayout = 0xFF;      // the HardCtrlFlag bits the YAG keeps at its layout
};
YagVariant CurrentYagVariant();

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
  // The kind's device type, as its row names it.
  BYTE DeviceType() const { return Row().limits.deviceType; }
  // The text after "设备类型：" in the system information.
  virtual const char* Name() const = 0;
  // A short name of the kind for labels and file names ("card", "YAG", ...).
  virtual const char* ShortName() const = 0;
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
  // LaserIsOn follows both. While the output is suppressed (a trace) LaserOn switches nothing,
  // but LaserOff still switches off an output that is on. Once a stop is asked inside a run the
  // laser is not switched on again.
  void LaserOn();
  void LaserOff();
  // The laser output is on: switched on and not off since (LaserIsOn also counts a suppressed
  // trace's strokes).
  bool OutputOn() const { return outputOn_; }
  // The power state's outputs (StartState, StopState) left the laser off.
  void OutputWentOff() { outputOn_ = false; }
  virtual void StartState() {}
  virtual void StopState() {}
  // Programs the source for the pen; out-of-range values are replaced.
  virtual void ProgramPen(CParameterArray&) {}
  // A wait the source needs before it fires (a tube's wake-up); LaserOn looks at the stop
  // again after it.
  virtual void WakeBeforeSwitchOn() {}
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
  // The YAG gate's sense ("休眠电平"), which the settings dialog sets and nothing stores: 1 sets
  // the gate bit to switch the gate on, 0 clears it. A kind without a gate keeps none.
  virtual BYTE GatePolarity() const { return 1; }
  virtual void SetGatePolarity(BYTE /*polarity*/) {}
  // The source's own state back to its start (a fresh program, as each test begins).
  virtual void Reset() {}

  // ---- Around a run and while idle -------------------------------------------------------
  // The pointer laser shows while nothing marks and goes off for a run or a calibration.
  virtual bool PointerWhileIdle() const { return false; }
  // A run first waits for the operator to start the supply (the hardware page's start switch).
  virtual bool SupplyStartedByOperator() const { return false; }
  // The supply sleeps after SleepDnDelay idle and wakes for a run through the work-mode button.
  virtual bool SleepsByWorkMode() const { return false; }
  // The work-mode button acts (by default with the sleep delays of HardCtrlFlag).
  virtual bool HasWorkMode() const;
  // Working means pen 0 programmed, not a supply command.
  virtual bool WorkModeByPen() const { return false; }
  // The wake of the source just before a run marks, and its sleep after SleepDnDelay idle.
  // False when a stop came during the wake: the run must not start.
  virtual bool WakeForRun() { return true; }
  virtual void Idle() {}
  // The wake-up has been waited: a source that waits it again at its laser-on no longer does.
  virtual void Woken() {}
  // SleepUpDelay in microseconds, as the kind's row reads it.
  std::int64_t WakeUpMicros() const;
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

 private:
  bool outputOn_ = false;
};

// The wake-up wait of the active kind (SleepUpDelay by its row), the window's messages
// handled; false, the stop left asked, when a stop ended it.
bool WaitWakeUp();

// The source of ActiveDeviceType, and of any device type (one that drives nothing for a type
// without a source). Looked up at each call: the registry's reading sets the type directly, and
// a source kept from the binding could disagree with it.
CLaserSource& ActiveLaserSource();
CLaserSource& LaserSourceOf(BYTE deviceType);
// The device types with a source, in the order of their table.
std::vector<BYTE> DeviceTypesWithSource();

// Every source and the board back to their start state, as each test begins.
void ResetLaserSourcesForTests();

void LaserOn();
void LaserOff();
// The active source's laser output is on (CLaserSource::OutputOn).
bool LaserOutputOn();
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
