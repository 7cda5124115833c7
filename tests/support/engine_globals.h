// The marking engine's globals back at their start values before a test.
#pragma once

#include <cstdint>
#include <limits>

namespace testsupport {

// Resets the document globals, releases the hardware libraries the engine bound, frees
// the pen engines and the system parameter set, and puts every engine, hardware and
// system-parameter global back at its start value; then installs the program's window side
// (the class library's pump and boxes), so a test's UI script sees every box the engine shows.
void ResetEngineGlobals();

// Presses the run's stop from the virtual clock once it reaches tick: inside whatever walk,
// settle, wake-up or pause the run is in then, not only where it handles messages. Cleared by
// ResetEngineGlobals and by the next call.
void StopAtTick(std::int64_t tick);
// The counter time the stop was pressed at; the largest value while it has not been.
std::int64_t StopPressedAt();
inline constexpr std::int64_t kNotPressed = std::numeric_limits<std::int64_t>::max();

}  // namespace testsupport
