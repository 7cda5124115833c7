// The marking side of the program's start, shared by the main window, the tests and the
// tools: the counter frequency, the registry values, the system parameters, the hardware
// binding with its start state, and the pen engine with its pens.
#pragma once

#include <functional>

class CLayerMark;

// The main window's own start-up steps between the engine's; tests and tools leave them out.
struct EngineStartupSteps {
  // After the hardware registry values: the window makes its INI folder and reads its data
  // path; false ends the start-up there (nothing after it is loaded or started).
  std::function<bool()> afterRegistry;
  // After the system parameters, before the hardware starts: the window shows its counters.
  std::function<void()> beforeHardware;
  // The window makes its engine with File New on its first show.
  bool penEngine = true;
};

// In this order: PerfFrequency; LoadHardwareRegistry; afterRegistry; LoadRegistrySettings(1)
// and LoadSystemParameters; the mark-time stamps at 0; beforeHardware; StartHardware; the
// pen engine (NewPenEngine). Returns false when afterRegistry ended it.
bool StartEngine(const EngineStartupSteps& steps = {});

// Deletes the engines of the table (the first LayerCount slots) and leaves them null.
void FreePenEngines();
// The table emptied, LayerCount 1 and one engine in slot CurrentLayer with the pens of the
// pen file, or the default pens when the file cannot be read; returns it.
CLayerMark* NewPenEngine();
