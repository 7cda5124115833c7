/*
 * Starts the hardware in a fixed order: library bound, the source's start state, mirrors parked,
 * laser off.
 */
#include "marking/hardware_startup.h"

#include "marking/galvo_output.h"
#include "marking/hardware_libraries.h"
#include "marking/laser_source.h"
#include "marking/system_parameters.h"

namespace {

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
  CLaserSource& source = ActiveLaserSource();
  if (on)
    source.StartState();
  else
    source.StopState();
  // Either state leaves the laser output off, so the source's own on-flag is cleared after both.
  source.OutputWentOff();
}

bool StartHardware() {
  BindHardwareLibraries(1);
  SetLaserPowerState(1);
  ParkBeam();
  LaserOff();
  return true;
}
