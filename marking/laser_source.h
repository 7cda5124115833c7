// Every output that touches the laser source, by ActiveDeviceType: laser on and off, the
// YAG supply commands, pulse frequency and width through the board's 8254 timer, the fibre
// power byte, gate, shutter, enable, mark-enable, status and pointer-laser outputs, and
// the trigger input used as foot pedal and external start.
#pragma once

#include <cstdint>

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

// HardCtrlFlag bits read here.
inline constexpr BYTE kHardQSwitchTiming = 0x01;
inline constexpr BYTE kHardSupplyCommands = 0x02;
inline constexpr BYTE kHardInvertTimer = 0x10;

// Writes the low byte of ControlWord to 0x2A8, or its high byte to 0x2A9.
void WriteControlLow();
void WriteControlHigh();

void LaserOn();
void LaserOff();
void SendPowerSupplyCommand(BYTE command, BYTE value);
void SetLaserPowerMode(BYTE standby, std::int32_t current);
void PowerSupplyStartStop(BYTE start);
// value -1 and period -1 leave the power and the counts unchanged.
void SetPulseTiming(std::int32_t value, std::int32_t period, std::int32_t width);
void FiberPowerStrobe();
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
