// The marking engine's globals back at their start values before a test.
#pragma once

namespace testsupport {

// Resets the document globals, releases the hardware libraries the engine bound, frees
// the pen engines and the system parameter set, and puts every engine, hardware and
// system-parameter global back at its start value; then installs the test window side.
void ResetEngineGlobals();

// The window side of the engine's message pump and boxes as the program's: the class
// library's pump and boxes, so every box goes through the UI hook and a test's script
// sees the same captions and texts.
void InstallTestWindowSide();

}  // namespace testsupport
