// The laser source's start and stop states per device type, and the start-up of the
// hardware: bind, start state, park the beam, laser off.
#pragma once

#include "platform/win/wintypes.h"

// on = 1: the start state; on = 0: the stop state (before the libraries are released).
void SetLaserPowerState(BYTE on);
// Binds the hardware library, sets the start state, parks the beam and switches the laser
// off. Called once by the main window's creation; returns true.
bool StartHardware();
