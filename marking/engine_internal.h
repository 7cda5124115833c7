// Helpers shared by the engine's sources: microseconds to counter ticks, document
// micrometres to engine codes, and the waits on the shared delay timer. How the paths read
// a pen's steps and waits is in pen_set.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CLayData;
class CLayerMark;
class CObjectData;
class CParameterArray;
class RunObserver;
class SSegmentVector;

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

// An ellipse or arc curve as a polyline of document points, stepped at the angle the pen's
// mark step gives: the count, -1 when the curve is degenerate, 0 when memory ran out.
std::int32_t EllipseToPoints(const SSegmentVector& curve, const CParameterArray& pens,
                             std::int32_t& count, std::vector<double>& points);
// The polyline (document micrometres, x, y pairs) the direct paths walk for a curve with the
// pen: a polyline's own points, an ellipse's or arc's as EllipseToPoints steps them (held in
// scratch). Not walked: a curve of another code, or an ellipse without points to mark.
struct CurveWalk {
  bool walked = false;
  const double* points = nullptr;
  std::int32_t count = 0;
};
CurveWalk CurveWalkOf(const SSegmentVector& curve, const CParameterArray& pens,
                      std::vector<double>& scratch);

// True when a point the direct walks put out with the laser on for the object's curves,
// walked with the pen (with continuous: the continuous motion's), lies beyond the codes
// (GalvoPointBeyond), lens terms and zero offsets added.
bool CurvesLeaveCodes(const CObjectData& object, const CParameterArray& pens, bool continuous);
// The same for a polyline of count engine points (x, y pairs) as MarkPolyline walks it at
// the mark step; at kEveryCode every code between its points is tested.
inline constexpr std::int32_t kEveryCode = 0;
bool PathLeavesCodes(const double* points, std::size_t count, bool continuous,
                     std::int32_t markStep);
// The direct road's rule (CLayerMark::ReachRule): the object leaves the field, or its curves
// the codes in the motion of the mark type.
bool LeavesFieldOrCodes(const CObjectData& object, const CParameterArray& pens);
// The mirror codes the continuous motion writes at engine point (x, y), offsets not added.
void ContinuousOutputCodes(std::int32_t x, std::int32_t y, std::int64_t& ox, std::int64_t& oy);

// Parks the beam after a run: the rotary centre in continuous mode, else home or origin.
void ParkBeam(CLayerMark& engine);

}  // namespace engine
