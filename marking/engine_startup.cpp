/*
 * Brings the marking side up in a fixed order and owns the table of pen engines. StartEngine sets
 * the counter frequency, loads the settings, starts the hardware and, if asked, makes the first
 * engine. NewPenEngine replaces every engine with one new one.
 */
#include "marking/engine_startup.h"

#include "document/globals.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_startup.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

bool StartEngine(const EngineStartupSteps& steps) {
  // Before anything waits: every microsecond wait converts with it.
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  PerfFrequency = frequency.QuadPart;
  LoadHardwareRegistry();
  // Returning here leaves the settings, the hardware and the engine untouched.
  if (steps.afterRegistry && !steps.afterRegistry()) return false;
  LoadRegistrySettings(1);
  LoadSystemParameters();
  LastMarkTime = 0;
  MarkStartStamp = 0;
  if (steps.beforeHardware) steps.beforeHardware();
  StartHardware();
  if (steps.penEngine) NewPenEngine();
  return true;
}

void FreePenEngines() {
  // The bound on kPenCount keeps an oversized LayerCount from indexing past the table.
  for (int i = 0; i < LayerCount && i < kPenCount; ++i) {
    delete LayerMarks[i];
    LayerMarks[i] = nullptr;
  }
}

CLayerMark* NewPenEngine() {
  FreePenEngines();
  LayerCount = 1;
  CLayerMark* engine = new CLayerMark;
  LayerMarks[CurrentLayer] = engine;
  // The fallback's own result is not checked; the engine is returned either way.
  if (!engine->ResetParameters(1)) engine->ResetParameters(0);
  return engine;
}
