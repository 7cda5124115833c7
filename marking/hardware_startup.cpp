#include "marking/hardware_startup.h"

#include "document/geometry.h"
#include "marking/galvo_output.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/system_parameters.h"

namespace {

// Both bytes go out: the high byte holds the YAG and fibre laser, gate, pointer and mark
// enable outputs, which would otherwise stay on from before.
void ClearControlWord() {
  ControlWord = 0;
  WriteControlLow();
  WriteControlHigh();
}

void CardAllOff() {
  if (PciWriteOutputPort) PciWriteOutputPort(0, 0, 0);
}

void StartState() {
  switch (ActiveDeviceType) {
    case kDevicePci6208:
      CardAllOff();
      break;
    case kDeviceYag:
      ClearControlWord();
      SetLaserPowerMode(0, TruncToInt(SleepCurrent * 10));
      if (HardCtrlFlag & kHardQSwitchTiming) SetPulseTiming(-1, 2000, 14);
      SetGateOutput(1);
      break;
    case kDeviceFiber:
      ClearControlWord();
      break;
    case kDeviceCo2:
      ClearControlWord();
      if (PortOut) {
        PortOut(kPortTimerControl, 0x36);
        PortOut(kPortTimerControl, 0x72);
      }
      break;
  }
}

void StopState() {
  switch (ActiveDeviceType) {
    case kDevicePci6208:
      CardAllOff();
      break;
    case kDeviceYag:
      ClearControlWord();
      SetLaserPowerMode(1, -1);
      PowerSupplyStartStop(0);
      SetGateOutput(1);
      break;
    case kDeviceFiber:
      SetPulseTiming(75, 100, 50);
      LaserOff();
      PointerLaserOff();
      StatusOutputOff();
      break;
    case kDeviceCo2:
      ClearControlWord();
      break;
  }
}

void ParkBeam() {
  if (position_zero == 1) {
    GalvoPosX = home_position_X;
    GalvoPosY = home_position_Y;
    JumpStepped(0, 0, home_position_X, home_position_Y, 50, 20);
  } else {
    JumpToOrigin(1, 1, 15, 10);
  }
}

}  // namespace

void SetLaserPowerState(BYTE on) {
  if (on)
    StartState();
  else
    StopState();
}

bool StartHardware() {
  BindHardwareLibraries(1);
  SetLaserPowerState(1);
  ParkBeam();
  LaserOff();
  return true;
}
