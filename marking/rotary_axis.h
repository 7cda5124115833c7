// The rotary stepper axis of curved-surface work: moves by a pulse count, to a position or
// back home, keeping the pulse counter Posi. Pulses go to the card (type 1), to port 0x2A9
// as an accelerating train (YAG, fibre) or to the MotorAdd port (CO2).
#pragma once

#include <cstdint>

// Moves to position (pulses, reduced modulo PlsNum) from Posi.
void MoveRotaryAxisTo(std::int32_t position);
// home = 0: amount is a signed pulse count, reduced modulo PlsNum; home = 1: amount is the
// homing method (0 resets Posi, 1 the shorter way to a whole turn, 2 back the way it came).
// The window's messages are handled after each pulse; the run's stop ends the move there.
void MoveRotaryAxis(std::int32_t amount, std::int32_t home);
// The ramped pulse train on port 0x2A9 (periods in µs, falling from startPeriod to
// endPeriod over rampMs and rising again at the end); the run's stop ends it.
// Returns the pulses done, also stored back into pulses.
std::int32_t RampMove(std::int32_t& pulses, std::int32_t rampMs, double startPeriod,
                      double endPeriod);
// While the axis moves the run gate takes Esc, pressed anywhere, as the run's stop: the
// move leaves no window with a stop to press, and a dialog must not take it as Cancel.
bool AxisMoveInProgress();
