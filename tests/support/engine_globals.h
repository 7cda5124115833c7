// The marking engine's globals back at their start values before a test.
#pragma once

namespace testsupport {

// Resets the document globals, releases the hardware libraries the engine bound, frees
// the pen engines and the system parameter set, and puts every engine, hardware and
// system-parameter global back at its start value; then installs the program's window side
// (the class library's pump and boxes), so a test's UI script sees every box the engine shows.
void ResetEngineGlobals();

}  // namespace testsupport
