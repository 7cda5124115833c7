#include "marking/laser_source.h"

#include <algorithm>

#include "document/geometry.h"
#include "marking/galvo_output.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

BYTE GatePolarity = 1;
std::int32_t LastPowerValue = -10;
std::int32_t TimerPeriodCounts = -10;
std::int32_t TimerPulseCounts = -10;
std::int32_t InputByte = 0;

namespace {

void Out(std::int32_t port, std::int32_t value) {
  if (PortOut) PortOut(port, value & 0xFF);
}

// A count past 16 bits would wrap to a much shorter one; the counter's longest is 0xFFFF.
void WriteCounter(std::int32_t port, std::int32_t count) {
  const std::int32_t held = std::clamp(count, 0, 0xFFFF);
  Out(port, held & 0xFF);
  Out(port, held >> 8);
}

void WriteTimerModes() {
  Out(kPortTimerControl, 0x36);
  Out(kPortTimerControl, 0x72);
}

void SetBit(WORD bit, bool on) {
  if (on)
    ControlWord |= bit;
  else
    ControlWord &= static_cast<WORD>(~bit);
}

bool BitSet(WORD bit) { return (ControlWord & bit) != 0; }

// A supply value is one byte (amperes × 10); a larger one would wrap to a small current.
BYTE SupplyByte(std::int32_t value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

bool HardFlag(BYTE bit) { return (HardCtrlFlag & bit) != 0; }

void CardLine(std::uint16_t line, bool on) {
  if (PciWriteOutputLine) PciWriteOutputLine(0, 0, line, on ? 1 : 0);
}

void YagPulseTiming(std::int32_t value, std::int32_t period, std::int32_t width) {
  if (value != -1 && value != LastPowerValue) {
    if (HardFlag(kHardSupplyCommands)) SendPowerSupplyCommand(0xBB, SupplyByte(value));
    LastPowerValue = value;
  }
  if (!HardFlag(kHardQSwitchTiming)) return;
  if (HardFlag(kHardInvertTimer)) width = period - width;
  if (period == -1) {
    period = TimerPeriodCounts;
    width = TimerPulseCounts;
  }
  WriteTimerModes();
  // The mode bytes halt the counters until their counts come: a width the period cannot
  // hold would leave the Q-switch silently stopped, so it is held inside the period.
  if (period >= 2) width = std::clamp(width, 1, period - 1);
  if (period > width && width > 0) {
    TimerPeriodCounts = period;
    WriteCounter(kPortTimerPeriod, period);
    TimerPulseCounts = width;
    WriteCounter(kPortTimerWidth, width);
  }
}

void FiberPulseTiming(std::int32_t value, std::int32_t period, std::int32_t width) {
  if (value > 0 && value != LastPowerValue) {
    LastPowerValue = value;
    Out(kPortControlLow, value);
    FiberPowerStrobe();
    DelayMicroseconds(300);
  }
  width = period - width;
  const bool changed = period != TimerPeriodCounts || width != TimerPulseCounts;
  if (changed && period > width && width > 0) {
    TimerPeriodCounts = period;
    TimerPulseCounts = width;
    WriteCounter(kPortTimerPeriod, period);
    WriteCounter(kPortTimerWidth, width);
  }
}

void Co2PulseTiming(std::int32_t value, std::int32_t period, std::int32_t width) {
  if (value == 0) {
    TimerPeriodCounts = period;
    TimerPulseCounts = HardFlag(kHardInvertTimer) ? period - width : width;
  } else if (value < 0) {
    // Off: the idle train of 1 µs pulses at 5 kHz.
    WriteCounter(kPortTimerPeriod, 400);
    WriteCounter(kPortTimerWidth, HardFlag(kHardInvertTimer) ? 398 : 2);
  } else if (TimerPeriodCounts > 0 && TimerPulseCounts > 0) {
    WriteCounter(kPortTimerPeriod, TimerPeriodCounts);
    WriteCounter(kPortTimerWidth, TimerPulseCounts);
  }
}

// The CO2 source out of its idle state needs its wake-up time; it is waited before the
// pulse train starts, so the beam does not burn a spot while the mirrors stand still.
void Co2LaserOn() {
  if (SleepCurrent > 0) {
    DelayMicroseconds(SleepUpDelay > 1000 ? SleepUpDelay : 1000);
    SleepCurrent = 0;
  }
  SetPulseTiming(1, 0, 0);
}

void SetCo2Bit(WORD bit, bool on) {
  if (ActiveDeviceType != kDeviceCo2 || BitSet(bit) == on) return;
  SetBit(bit, on);
  WriteControlLow();
}

}  // namespace

void WriteControlLow() { Out(kPortControlLow, ControlWord & 0xFF); }

void WriteControlHigh() { Out(kPortControlHigh, ControlWord >> 8); }

void LaserOn() {
  LaserIsOn = 1;
  if (MarkingFlags & kMarkingLaserSuppressed) return;
  switch (ActiveDeviceType) {
    case kDevicePci6208:
      CardLine(3, true);
      break;
    case kDeviceYag:
      if (BitSet(kLaserOnBit)) break;
      SetPulseTiming(-1, -1, 0);
      SetBit(kLaserOnBit, true);
      WriteControlHigh();
      break;
    case kDeviceFiber:
      if (BitSet(kLaserOnBit)) break;
      SetBit(kLaserOnBit, true);
      WriteControlHigh();
      DelayMicroseconds(100);
      break;
    case kDeviceCo2:
      Co2LaserOn();
      break;
  }
}

void LaserOff() {
  LaserIsOn = 0;
  if (MarkingFlags & kMarkingLaserSuppressed) return;
  switch (ActiveDeviceType) {
    case kDevicePci6208:
      CardLine(3, false);
      break;
    case kDeviceYag:
      if (!BitSet(kLaserOnBit)) break;
      SetBit(kLaserOnBit, false);
      WriteControlHigh();
      break;
    case kDeviceFiber:
      if (!BitSet(kLaserOnBit)) break;
      SetBit(kLaserOnBit, false);
      WriteControlHigh();
      DelayMicroseconds(100);
      break;
    case kDeviceCo2:
      SetPulseTiming(-1, 0, 0);
      break;
  }
}

void SendPowerSupplyCommand(BYTE command, BYTE value) {
  if ((command == 0xAA || command == 0xBB) && value < 10 * 7.2 - 0.01) return;
  switch (command) {
    case 0x55: case 0xAA: case 0xBB: case 0xCC: case 0xDD: case 0xEE:
      Out(kPortSupplyCommand, command);
      Out(kPortSupplyValue, value);
      Out(kPortSupplyStrobe, 0xFF);
      DelayMicroseconds(40);
      break;
    default:
      break;
  }
}

void SetLaserPowerMode(BYTE standby, std::int32_t current) {
  if (ActiveDeviceType == kDeviceYag && HardFlag(kHardSupplyCommands)) {
    if (current > 0)
      SendPowerSupplyCommand(0xAA, SupplyByte(current));
    else
      SendPowerSupplyCommand(standby ? 0xEE : 0xDD, 0);
  } else if (ActiveDeviceType == kDeviceFiber && current <= 0 && standby) {
    SetPulseTiming(TruncToInt(SleepCurrent * 2.55), -1, -1);
  }
}

void PowerSupplyStartStop(BYTE start) {
  if (ActiveDeviceType != kDeviceYag || !HardFlag(kHardSupplyCommands)) return;
  SendPowerSupplyCommand(0xBB, SupplyByte(TruncToInt(SleepCurrent * 10)));
  if (start) {
    Sleep(100);
    SendPowerSupplyCommand(0xCC, 0);
    Sleep(100);
  } else {
    Sleep(200);
    SendPowerSupplyCommand(0xEE, 0);
    Sleep(100);
    SendPowerSupplyCommand(0x55, 0);
    Sleep(300);
  }
}

void SetPulseTiming(std::int32_t value, std::int32_t period, std::int32_t width) {
  switch (ActiveDeviceType) {
    case kDeviceYag:
      YagPulseTiming(value, period, width);
      break;
    case kDeviceFiber:
      FiberPulseTiming(value, period, width);
      break;
    case kDeviceCo2:
      Co2PulseTiming(value, period, width);
      break;
  }
}

void FiberPowerStrobe() {
  if (ActiveDeviceType != kDeviceFiber) return;
  SetBit(kFiberPowerLatch, true);
  WriteControlHigh();
  Sleep(10);
  SetBit(kFiberPowerLatch, false);
  WriteControlHigh();
  Sleep(100);
}

void SetGateOutput(BYTE on) {
  if (ActiveDeviceType != kDeviceYag) return;
  SetBit(kYagGate, GatePolarity ? on != 0 : on == 0);
  WriteControlHigh();
}

void SetPowerOutput(BYTE on) { SetCo2Bit(kCo2Power, on != 0); }

void SetEnableOutput(BYTE on) { SetCo2Bit(kCo2Enable, on != 0); }

void OpenShutter() { SetCo2Bit(kCo2Shutter, true); }

void CloseShutter() { SetCo2Bit(kCo2Shutter, false); }

void SetMarkEnableOutput(BYTE on) {
  switch (ActiveDeviceType) {
    case kDevicePci6208:
      CardLine(0, on != 0);
      return;
    case kDeviceYag:
      SetBit(kYagMarkEnable, on != 0);
      break;
    case kDeviceFiber:
    case kDeviceCo2:
      SetBit(kMarkEnable, on != 0);
      break;
    default:
      return;
  }
  WriteControlHigh();
  DelayMicroseconds(100);
}

void StatusOutputOn() {
  if (ActiveDeviceType != kDeviceFiber || BitSet(kFiberStatus)) return;
  SetBit(kFiberStatus, true);
  WriteControlHigh();
  Sleep(200);
}

void StatusOutputOff() {
  if (ActiveDeviceType != kDeviceFiber || !BitSet(kFiberStatus)) return;
  SetBit(kFiberStatus, false);
  WriteControlHigh();
  Sleep(100);
}

void PointerLaserOn() {
  if (ActiveDeviceType == kDeviceCo2) {
    SetBit(kCo2Pointer, true);
    WriteControlLow();
  } else if (ActiveDeviceType == kDeviceFiber && !BitSet(kFiberPointer)) {
    LaserOff();
    SetBit(kFiberPointer, true);
    WriteControlHigh();
    Sleep(100);
  }
}

void PointerLaserOff() {
  if (ActiveDeviceType == kDeviceCo2) {
    SetBit(kCo2Pointer, false);
    WriteControlLow();
  } else if (ActiveDeviceType == kDeviceFiber && BitSet(kFiberPointer)) {
    SetBit(kFiberPointer, false);
    WriteControlHigh();
    Sleep(50);
  }
}

// An input no library can read is inactive: a missing library must not start a piece.
bool ReadPedalInput() {
  if (IsPortBoardDevice(ActiveDeviceType)) {
    if (!PortIn) return false;
    InputByte = PortIn(kPortControlLow);
    return (InputByte & 0x01) != 0;
  }
  if (ActiveDeviceType == kDevicePci6208) {
    if (!PciReadInputPort) return false;
    std::uint32_t value = static_cast<std::uint32_t>(InputByte);
    PciReadInputPort(0, 0, &value);
    InputByte = static_cast<std::int32_t>(value);
    return (InputByte & 0x08) == 0;
  }
  return false;
}
