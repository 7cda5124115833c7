// Helpers shared by the engine's sources: microseconds to counter ticks, document
// micrometres to engine codes, and the waits on the shared delay timer. How the paths read
// a pen's steps and waits is in pen_set.h.
#pragma once

#include <cstddef>
#include <cstdint>

class CLayData;
class CLayerMark;
class CObjectData;
class RunObserver;

namespace engine {

// µs × PerfFrequency / 1000000 in 64-bit integers, at least 1.
std::int64_t MicrosToTicks(std::int64_t us);

// Document micrometres to engine codes (doubles).
double EngineX(double um);
double EngineY(double um);
// An engine coordinate held to a band around the code space, so that a wild coordinate
// cannot make a walk of billions of steps; NaN gives 0.
double ClampEngine(double v);
// An engine coordinate as the integer a walk starts from: truncated, and held to a band
// around the code space so that a wild coordinate cannot make a walk of billions of steps.
std::int32_t EngineCode(double v);
// Point i of a polyline (x, y pairs) as engine coordinates: document micrometres, or with raw
// engine coordinates already, which are only held to the band.
inline void PointAt(const double* points, std::int32_t raw, std::int32_t i, double& x, double& y) {
  x = points[2 * i], y = points[2 * i + 1];
  if (raw)
    x = ClampEngine(x), y = ClampEngine(y);
  else
    x = EngineX(x), y = EngineY(y);
}

// Busy-waits until more than ticks have passed since the last stamp; the stamp moves to now.
void WaitTicks(std::int64_t ticks);
// Handles pending window messages inside a walk, after a step or vertex: a full round of message processing costs
// more than a short step lasts, so it runs at most once per 200 µs of counter time; the
// stop button still acts within a fifth of a millisecond.
void ProcessStepMessages(RunObserver& run);
// After a point of a stroke or walk: the window's messages, and true once a stop is asked.
bool StepStopped(RunObserver& run);
std::int64_t CounterNow();

// The curves of the markable objects: a run's progress total.
std::int32_t ProgressTotal(const CLayData& document);

// True when a point the direct walks put out for the object's curves (with continuous: the
// continuous motion's) stands at or beyond the rail, lens terms and zero offsets added.
bool CurvesLeaveCodes(const CObjectData& object, bool continuous);
// The same for a polyline of count engine points (x, y pairs) as MarkPolyline walks it.
bool PathLeavesCodes(const double* points, std::size_t count, bool continuous);
// The mirror codes the continuous motion writes at engine point (x, y), offsets not added.
void ContinuousOutputCodes(std::int32_t x, std::int32_t y, std::int64_t& ox, std::int64_t& oy);

// Parks the beam after a run: the rotary centre in continuous mode, else home or origin.
void ParkBeam(CLayerMark& engine);

}  // namespace engine
