// SIGTERM, SIGINT and SIGHUP end the program as closing the main window does: the laser
// source's stop state, the card released, the settings written, on the window thread.
#pragma once

// Routes the three signals into the main window's shutdown until StopShutdownSignals.
bool StartShutdownSignals();
void StopShutdownSignals();
