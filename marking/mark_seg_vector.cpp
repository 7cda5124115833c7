// Building the step lists: each markable object's curves become runs of stepped, corrected
// and rounded output codes, built with the step lengths of the object's own pen.
#include "marking/mark_seg_vector.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "document/alloc_failure.h"
#include "document/geometry.h"
#include "document/lay_data.h"
#include "marking/engine_internal.h"
#include "marking/field_correction.h"
#include "marking/layer_mark.h"
#include "marking/pen_set.h"
#include "marking/system_parameters.h"

namespace {

std::int32_t runAllocationsLeft = -1;

constexpr std::int32_t kNoMemory = -3;

// RoundHalfUp for the corrected codes, which are always finite and inside -32767..32768;
// the same formula, inline, as the walk calls it twice per stored point.
inline std::int32_t RoundCode(double v) {
  const double n = std::floor(v);
  return static_cast<std::int32_t>(n + std::trunc(std::trunc((v - n) * 10.0) / 5.0));
}

// Set once per walk: whether the lens terms can be left out, and the mounting bits.
bool plainField = false;
unsigned flipBits = 0;

inline D2POINT_T Corrected(double x, double y) {
  if (plainField)
    ApplyMountingOnly(x, y, flipBits);
  else
    ApplyFieldCorrection(x, y, nullptr, 0);
  return {RoundCode(x), RoundCode(y)};
}

void StepWalk(std::vector<D2POINT_T>& out, double xs, double ys, double xe, double ye,
              std::int32_t step, bool lineStart) {
  if (xs == xe && ys == ye) return;
  plainField = FieldCorrectionIsPlain();
  flipBits = FlipFlag;
  const std::int64_t x0 = RoundHalfUp(xs), y0 = RoundHalfUp(ys);
  const std::int64_t x1 = RoundHalfUp(xe), y1 = RoundHalfUp(ye);
  const std::int64_t nx = std::llabs(x1 - x0), ny = std::llabs(y1 - y0);
  const std::int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  out.push_back(Corrected(double(x0), double(y0)));
  const bool xDominant = ny < nx;
  const std::int64_t major = xDominant ? nx : ny, minor = xDominant ? ny : nx;
  if (major > 0) {
    const std::int64_t s =
        engine::StepListSpacing(step, major, std::sqrt(double(nx * nx + ny * ny)));
    std::int64_t x = x0, y = y0, e = 2 * minor - major, countdown = lineStart ? s : 0;
    for (std::int64_t i = 0; i < major; ++i) {
      if (countdown == 0) {
        out.push_back(Corrected(double(x), double(y)));
        countdown = s;
      } else {
        --countdown;
      }
      const bool minorStep = engine::StepListMinorMoves(e);
      e += minorStep ? 2 * (minor - major) : 2 * minor;
      if (xDominant) {
        x += sx;
        if (minorStep) y += sy;
      } else {
        y += sy;
        if (minorStep) x += sx;
      }
    }
  }
  out.push_back(Corrected(xe, ye));
}

}  // namespace

void FailRunAllocationAfter(std::int32_t n) { runAllocationsLeft = n; }

void CLayerMark::SegmentStepPoints(std::vector<D2POINT_T>& out, double xs, double ys,
                                   double xe, double ye, std::int32_t step) {
  StepWalk(out, xs, ys, xe, ye, step, false);
}

void CLayerMark::LineStepPoints(std::vector<D2POINT_T>& out, double xs, double ys, double xe,
                                double ye, std::int32_t step) {
  StepWalk(out, xs, ys, xe, ye, step, true);
}

void CLayerMark::FreeObjectSegments(CObjectData* object) {
  if (!object) return;
  for (CMarkSegVector* run = object->FirstRun; run;) {
    CMarkSegVector* next = run->Next;
    delete run;
    run = next;
  }
  object->FirstRun = object->LastRun = nullptr;
  object->RunCount = 0;
}

std::int32_t CLayerMark::AppendRun(CObjectData& object, std::int32_t kind) {
  if (walk_.empty()) return 0;
  const auto n = static_cast<std::uint32_t>(walk_.size());
  try {
    if (runAllocationsLeft == 0) {
      runAllocationsLeft = -1;
      throw std::bad_alloc();
    }
    if (runAllocationsLeft > 0) --runAllocationsLeft;
    auto run = std::make_unique<CMarkSegVector>();
    run->RunKind = kind;
    run->Count = n;
    run->X.reserve(n);
    run->Y.reserve(n);
    for (const D2POINT_T& p : walk_) run->X.push_back(p.X), run->Y.push_back(p.Y);
    CMarkSegVector* added = run.release();
    (object.LastRun ? object.LastRun->Next : object.FirstRun) = added;
    object.LastRun = added;
  } catch (const std::bad_alloc&) {
    walk_.clear();
    return kNoMemory;
  }
  if (kind != kRunJump) object.RunCount += static_cast<std::int32_t>(n);
  walk_.clear();
  return 1;
}

std::int32_t CLayerMark::BuildPolylineSegments(CObjectData* object, std::int32_t count,
                                               const double* points, std::int32_t raw) {
  if (!object || count < 1) return 1;
  auto pointAt = [&](std::int32_t i, double& x, double& y) {
    x = points[2 * i], y = points[2 * i + 1];
    if (raw)
      x = engine::ClampEngine(x), y = engine::ClampEngine(y);
    else
      x = engine::EngineX(x), y = engine::EngineY(y);
  };
  walk_.clear();
  double px, py;
  pointAt(0, px, py);
  for (std::int32_t i = 1; i < count; ++i) {
    double qx, qy;
    pointAt(i, qx, qy);
    if (i == 1) {
      SegmentStepPoints(walk_, BeamX, BeamY, px, py, buildJumpStep_);
      if (AppendRun(*object, kRunJump) < 0) return kNoMemory;
      BeamX = engine::EngineCode(px), BeamY = engine::EngineCode(py);
    }
    const bool last = i == count - 1;
    if (count == 2)
      LineStepPoints(walk_, px, py, qx, qy, buildMarkStep_);
    else
      SegmentStepPoints(walk_, px, py, qx, qy, buildMarkStep_);
    if (AppendRun(*object, last ? kRunMarkLast : kRunMark) < 0) return kNoMemory;
    BeamX = engine::EngineCode(qx), BeamY = engine::EngineCode(qy);
    px = qx, py = qy;
    ++VertexCount;
  }
  return 1;
}

std::int32_t CLayerMark::BuildCurveRuns(CObjectData& object, const SSegmentVector& curve) {
  switch (curve.Code) {
    case META_POLYGON:
    case META_POLYLINE:
    case SEG_LINE: {
      const auto n = static_cast<std::int32_t>(curve.Points.size() / 2);
      return BuildPolylineSegments(&object, curve.PointCount < n ? curve.PointCount : n,
                                   curve.Points.data(), 0);
    }
    case META_ELLIPSE:
    case META_ARC: {
      if (curve.Points.size() < 4) return 1;
      if (!(curve.Points[0] < curve.Points[2] && curve.Points[1] < curve.Points[3])) return 1;
      std::int32_t count = 0;
      std::vector<double> points;
      if (EllipseToPoints(curve, count, points) > 1)
        return BuildPolylineSegments(&object, count, points.data(), 0);
      return 1;
    }
    default:
      return 1;
  }
}

// A run list that could not be built whole is dropped: half an object is never marked.
std::int32_t CLayerMark::BuildObjectRuns(CObjectData& object, std::int32_t markStep,
                                         std::int32_t jumpStep) {
  FreeObjectSegments(&object);
  buildMarkStep_ = markStep, buildJumpStep_ = jumpStep;
  std::int32_t n = 0;
  for (const SSegmentVector* c = object.FirstSegment; c && n < object.SegmentCount;
       c = c->Next, ++n) {
    if (FillFilterSkips(object, *c)) continue;
    if (BuildCurveRuns(object, *c) == kNoMemory) {
      ReportAllocationFailure();
      FreeObjectSegments(&object);
      MarkError = 1;
      return kNoMemory;
    }
  }
  return 1;
}

std::int32_t CLayerMark::BuildSegments(CLayData* document) {
  MarkingRunGuard running;
  MarkError = 0;
  BeamFromGalvo();
  if (!document || document->ObjectCount == 0) return 0;
  VertexCount = 0;
  std::optional<engine::PenSteps> steps[kPenCount];
  std::int32_t i = 0;
  for (CObjectData* o = document->Head; o && i < document->ObjectCount; o = o->Next, ++i) {
    if (!IsMarkableObject(*o)) continue;
    std::optional<engine::PenSteps>& pen = steps[PenOrFirst(o->PenIndex)];
    if (!pen) pen = engine::LoadPenSteps(*Pens, o->PenIndex);
    BuildObjectRuns(*o, pen->mark, pen->jump);
  }
  return VertexCount;
}

std::int32_t CLayerMark::BuildObjectSegments(CObjectData* object) {
  if (!object || !object->FirstSegment || object->SegmentCount < 1) return 1;
  if (!IsMarkableObject(*object)) {
    FreeObjectSegments(object);
    return 1;
  }
  const engine::PenSteps steps = engine::LoadPenSteps(*Pens, object->PenIndex);
  BuildObjectRuns(*object, steps.mark, steps.jump);
  return 1;
}
