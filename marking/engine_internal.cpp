/*
 * Gives the marking paths their shared conversions and waits: micrometres to engine codes centred
 * in the galvo span and clamped to a band, microseconds to counter ticks, waits on the delay
 * timer, and throttled message pumping inside walks. It also counts the progress total and parks
 * the beam after a run. MicrosToTicks and ProcessStepMessages need PerfFrequency set, which
 * StartEngine does before anything else.
 */
#include "marking/engine_internal.h"

#include <algorithm>
#include <cmath>

#include "document/globals.h"
#include "document/lay_data.h"
#include "marking/delay_timer.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/mark_type.h"
#include "marking/run_observer.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

namespace engine {

std::int64_t MicrosToTicks(std::int64_t us) {
  // Multiplying before dividing keeps precision: 10 µs at a 10 MHz counter gives 100 ticks, and a
  // result of 0 becomes 1.
  const std::int64_t ticks = us * PerfFrequency / 1000000;
  return ticks < 1 ? 1 : ticks;
}

// The offset (code max minus span) / 2 places a span smaller than the code space in its middle;
// micrometres are then scaled by the per-code size.
double EngineX(double um) { return ClampEngine((kEngineCodeMax - GalvoSpanX) * 0.5 + um / UmPerCodeX); }
double EngineY(double um) { return ClampEngine((kEngineCodeMax - GalvoSpanY) * 0.5 + um / UmPerCodeY); }

double ClampEngine(double v) {
  // Two field widths either side of the code space: far enough that nothing inside the
  // field changes, near enough that a walk stays short.
  constexpr double kLow = -131072, kHigh = 196607;
  // std::clamp would pass a NaN through unchanged, because every comparison with it is false, so
  // NaN is caught first.
  if (std::isnan(v)) return 0;
  return std::clamp(v, kLow, kHigh);
}

// Truncation goes toward zero: 2.7 gives 2 and -2.7 gives -2.
std::int32_t EngineCode(double v) { return static_cast<std::int32_t>(std::trunc(ClampEngine(v))); }

void WaitTicks(std::int64_t ticks) { WaitDeadline(ticks); }

namespace {
std::int64_t lastStepMessages = 0;
bool stepMessagesDone = false;
}  // namespace

void ProcessStepMessages(RunObserver& run) {
  const std::int64_t now = CounterNow();
  // stepMessagesDone is never reset, so only the very first call in the program skips the interval
  // check.
  if (stepMessagesDone && now - lastStepMessages < PerfFrequency / 5000) return;
  stepMessagesDone = true;
  lastStepMessages = now;
  run.PumpMessages();
}

bool StepStopped(RunObserver& run) {
  // Once stopped, nothing is handled before the walk's caller has the laser off.
  if (run.StopRequested()) return true;
  ProcessStepMessages(run);
  return run.StopRequested();
}

std::int64_t CounterNow() { return win::PerfCounter(); }

std::int32_t ProgressTotal(const CLayData& document) {
  std::int32_t total = 0, i = 0;
  for (const CObjectData* o = document.Head; o && i < document.ObjectCount; o = o->Next, ++i)
    if (IsMarkableObject(*o)) total += o->SegmentCount;
  return total;
}

void ParkBeam(CLayerMark& engine) {
  // position_zero equal to 1 chooses the stepped jump to the configured home position; any other
  // value jumps to the origin.
  if (engine.Motion().continuous)
    engine.MoveContinuous(engine.BeamX, engine.BeamY, kEngineCentre, kEngineCentre, 0, 0, 0);
  else if (position_zero == 1)
    JumpStepped(GalvoWalkX(), GalvoWalkY(), home_position_X, home_position_Y, 50, 20);
  else
    JumpToOrigin(GalvoWalkX(), GalvoWalkY(), 15, 10);
}

}  // namespace engine
