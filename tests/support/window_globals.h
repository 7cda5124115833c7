// The main window's globals back at their start values before a test.
#pragma once

namespace testsupport {

// Frees a main window left over, puts the command line, the data path, the run stamp and
// the canvas tool state back, then resets the engine and document globals.
void ResetWindowGlobals();

}  // namespace testsupport
