// Building the step lists: each markable object's curves become runs of stepped, corrected
// and rounded output codes, built with the step lengths of the object's own pen.
#include "marking/mark_seg_vector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "document/alloc_failure.h"
#include "document/geometry.h"
#include "document/lay_data.h"
#include "marking/engine_internal.h"
#include "marking/field_correction.h"
#include "marking/layer_mark.h"
#include "marking/marking_run.h"
#include "marking/pen_set.h"
#include "marking/system_parameters.h"

namespace {

std::int32_t runAllocationsLeft = -1;

constexpr std::int32_t kNoMemory = -3;

// RoundHalfUp for the corrected codes, which are always finite and inside -98303..98304, the
// band the correction holds them to; the same formula with integer conversions for floor and
// trunc, as every stored point is rounded. There the fraction is below 1 - 1e-12, so its
// tenths are 0..9 and a half or more is five tenths or more.
inline std::int32_t RoundCode(double v) {
  auto n = static_cast<std::int32_t>(v);
  n -= static_cast<double>(n) > v ? 1 : 0;
  return n + ((v - n) * 10.0 >= 5.0 ? 1 : 0);
}

// RoundCode of count x, y pairs into xs and ys, two pairs at a time where it can; with
// extent, their extent before rounding gathered on the way (RoundCode never decreases, so the
// rounded extremes are the extremes of the rounded codes).
template <bool kExtent>
void RoundCodes(const double* xy, std::size_t count, std::int32_t* xs, std::int32_t* ys,
                PointExtent* extent) {
  std::size_t j = 0;
#ifdef __SSE2__
  const __m128d one = _mm_set1_pd(1), five = _mm_set1_pd(5), ten = _mm_set1_pd(10);
  const auto round = [&](__m128d v) {
    __m128d n = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
    n = _mm_sub_pd(n, _mm_and_pd(_mm_cmpgt_pd(n, v), one));
    const __m128d tenths = _mm_mul_pd(_mm_sub_pd(v, n), ten);
    return _mm_cvttpd_epi32(_mm_add_pd(n, _mm_and_pd(_mm_cmpge_pd(tenths, five), one)));
  };
  // Lane 0 x, lane 1 y.
  [[maybe_unused]] __m128d low = _mm_set1_pd(HUGE_VAL), high = _mm_set1_pd(-HUGE_VAL);
  for (; j + 2 <= count; j += 2) {
    const __m128d a = _mm_loadu_pd(xy + 2 * j), b = _mm_loadu_pd(xy + 2 * j + 2);
    if constexpr (kExtent) {
      low = _mm_min_pd(low, _mm_min_pd(a, b));
      high = _mm_max_pd(high, _mm_max_pd(a, b));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(xs + j), round(_mm_unpacklo_pd(a, b)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(ys + j), round(_mm_unpackhi_pd(a, b)));
  }
  if constexpr (kExtent) {
    double l[2], h[2];
    _mm_storeu_pd(l, low);
    _mm_storeu_pd(h, high);
    extent->minX = std::min(extent->minX, l[0]), extent->minY = std::min(extent->minY, l[1]);
    extent->maxX = std::max(extent->maxX, h[0]), extent->maxY = std::max(extent->maxY, h[1]);
  }
#endif
  for (; j < count; ++j) {
    const double x = xy[2 * j], y = xy[2 * j + 1];
    if constexpr (kExtent) extent->Widen(x, y);
    xs[j] = RoundCode(x), ys[j] = RoundCode(y);
  }
}

// Floor of n / d for d > 0.
inline std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
  const std::int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

// The stored points lie a whole period of codes apart, so the walk goes from one to the next
// at once: the minor moves made by then follow from the error term, which stays within
// [2 minor - 2 major, 2 minor) after every code of the line. The points go onto raw as x, y
// pairs before correction; a curve's walks are corrected together when its runs are stored.
// With extent, the extent of the points stored is widened: the start, the end and the last
// stepped point are the walk's extremes (the major axis never steps past the end, the minor
// moves only toward it and may reach its rounded code).
void StepWalk(std::vector<double>& raw, double xs, double ys, double xe, double ye,
              std::int32_t step, bool lineStart, PointExtent* extent = nullptr) {
  if (xs == xe && ys == ye) return;
  const std::int64_t x0 = RoundHalfUp(xs), y0 = RoundHalfUp(ys);
  const std::int64_t x1 = RoundHalfUp(xe), y1 = RoundHalfUp(ye);
  const std::int64_t nx = std::llabs(x1 - x0), ny = std::llabs(y1 - y0);
  const std::int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const bool xDominant = ny < nx;
  const std::int64_t major = xDominant ? nx : ny, minor = xDominant ? ny : nx;
  std::int64_t i = 0, period = 1, stored = 0;
  if (major > 0) {
    const std::int64_t s =
        engine::StepListSpacing(step, major, std::sqrt(double(nx * nx + ny * ny)));
    // A point is taken each time the countdown, restarted at s, has run out; below zero it
    // never does again.
    i = lineStart ? s : 0;
    period = s < 0 ? major : s + 1;
    if (lineStart && s < 0) i = major;
    if (i < major) stored = (major - i + period - 1) / period;
  }
  const std::size_t at = raw.size();
  raw.resize(at + 2 * static_cast<std::size_t>(stored + 2));
  double* p = raw.data() + at;
  p[0] = double(x0), p[1] = double(y0);
  p += 2;
  if (stored > 0) {
    const std::int64_t e0 = 2 * minor - major, twoMinor = 2 * minor, twoMajor = 2 * major;
    std::int64_t m = FloorDiv(e0 + twoMinor * (i - 1), twoMajor) + 1;
    std::int64_t e = e0 + twoMinor * i - twoMajor * m;
    const std::int64_t q = minor * period / major, d = twoMinor * period - twoMajor * q;
    const std::int64_t sMajor = xDominant ? sx : sy, sMinor = xDominant ? sy : sx;
    const std::int64_t major0 = xDominant ? x0 : y0, minor0 = xDominant ? y0 : x0;
    const int a = xDominant ? 0 : 1;
    for (std::int64_t k = 0; k < stored; ++k, i += period, p += 2) {
      p[a] = double(major0 + sMajor * i), p[1 - a] = double(minor0 + sMinor * m);
      e += d, m += q;
      if (e >= twoMinor) e -= twoMajor, ++m;
    }
  }
  p[0] = xe, p[1] = ye;
  if (extent) {
    extent->Widen(double(x0), double(y0));
    if (stored > 0) extent->Widen(p[-2], p[-1]);
    extent->Widen(xe, ye);
  }
}

// Corrects count raw x, y pairs in place; plain: no lens term is in use.
void CorrectWalk(double* xy, std::size_t count, bool plain = FieldCorrectionIsPlain()) {
  if (plain) {
    const unsigned flip = FlipFlag;
    for (std::size_t i = 0; i < count; ++i) ApplyMountingOnly(xy[2 * i], xy[2 * i + 1], flip);
  } else {
    ApplyFieldCorrection(xy, count);
  }
}

// A lone walk, corrected and rounded onto out.
void WalkOnto(std::vector<D2POINT_T>& out, double xs, double ys, double xe, double ye,
              std::int32_t step, bool lineStart) {
  thread_local std::vector<double> raw;
  raw.clear();
  StepWalk(raw, xs, ys, xe, ye, step, lineStart);
  const std::size_t n = raw.size() / 2;
  CorrectWalk(raw.data(), n);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back({RoundCode(raw[2 * i]), RoundCode(raw[2 * i + 1])});
}

// The extent of an object's new mark runs joined to that of its runs before.
void WidenRunExtent(CObjectData& object, const PointExtent& e, std::size_t markPoints) {
  if (markPoints == 0) return;
  const bool first = object.RunCount == 0;
  const std::int32_t x0 = RoundCode(e.minX), x1 = RoundCode(e.maxX);
  const std::int32_t y0 = RoundCode(e.minY), y1 = RoundCode(e.maxY);
  object.RunMinX = first ? x0 : std::min(object.RunMinX, x0);
  object.RunMaxX = first ? x1 : std::max(object.RunMaxX, x1);
  object.RunMinY = first ? y0 : std::min(object.RunMinY, y0);
  object.RunMaxY = first ? y1 : std::max(object.RunMaxY, y1);
  object.RunCount += static_cast<std::int32_t>(markPoints);
}

}  // namespace

void FailRunAllocationAfter(std::int32_t n) { runAllocationsLeft = n; }

void CLayerMark::SegmentStepPoints(std::vector<D2POINT_T>& out, double xs, double ys,
                                   double xe, double ye, std::int32_t step) {
  WalkOnto(out, xs, ys, xe, ye, step, false);
}

void CLayerMark::LineStepPoints(std::vector<D2POINT_T>& out, double xs, double ys, double xe,
                                double ye, std::int32_t step) {
  WalkOnto(out, xs, ys, xe, ye, step, true);
}

void CLayerMark::FreeObjectSegments(CObjectData* object) {
  if (!object) return;
  object->FirstRun = object->LastRun = nullptr;
  object->RunCount = 0;
  object->StepListArena().Release();
}

// The points the walk added since the last run become the next pending run.
std::int32_t CLayerMark::AppendRun(std::int32_t kind) {
  const std::size_t begin = pendingRuns_.empty() ? 0 : pendingRuns_.back().end;
  const std::size_t end = walk_.size() / 2;
  if (end == begin) return 0;
  if (runAllocationsLeft == 0) {
    runAllocationsLeft = -1;
    return kNoMemory;
  }
  if (runAllocationsLeft > 0) --runAllocationsLeft;
  try {
    pendingRuns_.push_back({kind, end});
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  return 1;
}

// Every run of an object comes from the object's step-list arena, in a build or outside
// one: a large object costs an allocation per block rather than per curve, its large blocks
// are whole huge pages (fresh memory costs a fault per small page, more than the stepping),
// a rebuild finds the blocks of the last build, and the old runs go with a rewind of the
// arena instead of a walk over them.
void* CLayerMark::RunRoom(CObjectData& object, std::size_t bytes) {
  return object.StepListArena().Allocate(bytes);
}

// The pending runs go onto the object in one block: the nodes, then every X, then every Y,
// the walk's points corrected and rounded.
std::int32_t CLayerMark::CommitRuns(CObjectData& object, const PointExtent* rawMarks) {
  if (pendingRuns_.empty()) return 1;
  const std::size_t runs = pendingRuns_.size(), points = pendingRuns_.back().end;
  const std::size_t bytes = runs * sizeof(CMarkSegVector) + 2 * points * sizeof(std::int32_t);
  void* block = nullptr;
  try {
    block = RunRoom(object, bytes);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  auto* nodes = static_cast<CMarkSegVector*>(block);
  auto* xs = reinterpret_cast<std::int32_t*>(nodes + runs);
  std::int32_t* ys = xs + points;
  double* xy = walk_.data();
  CorrectWalk(xy, points, rawMarks != nullptr);
  // The step-list check reads only the mark runs' extent. The mounting alone maps each axis
  // onto one axis and keeps its order, so the corrected extent is that of the walk's extent
  // with its two corners corrected, and every point is rounded in one go. Lens terms bend
  // the axes: then a stretch of runs of one kind is rounded at a time as the nodes are laid
  // (most often a jump, then the marks), the marks' extent gathered on the way.
  PointExtent extent;
  if (rawMarks && !rawMarks->Empty()) {
    double x0 = rawMarks->minX, y0 = rawMarks->minY, x1 = rawMarks->maxX, y1 = rawMarks->maxY;
    ApplyMountingOnly(x0, y0, FlipFlag);
    ApplyMountingOnly(x1, y1, FlipFlag);
    extent.Widen(x0, y0);
    extent.Widen(x1, y1);
  }
  std::size_t markPoints = 0, stretch = 0;
  bool stretchIsJump = pendingRuns_[0].kind == kRunJump;
  const auto roundStretch = [&](std::size_t to) {
    if (stretchIsJump || rawMarks) {
      RoundCodes<false>(xy + 2 * stretch, to - stretch, xs + stretch, ys + stretch, nullptr);
    } else {
      RoundCodes<true>(xy + 2 * stretch, to - stretch, xs + stretch, ys + stretch, &extent);
    }
    stretch = to;
  };
  std::size_t begin = 0;
  for (std::size_t r = 0; r < runs; ++r) {
    CMarkSegVector* run = new (nodes + r) CMarkSegVector;
    run->RunKind = pendingRuns_[r].kind;
    const bool jump = run->RunKind == kRunJump;
    if (jump != stretchIsJump && !rawMarks) {
      roundStretch(begin);
      stretchIsJump = jump;
    }
    run->Count = static_cast<std::uint32_t>(pendingRuns_[r].end - begin);
    if (!jump) markPoints += run->Count;
    run->X = xs + begin, run->Y = ys + begin;
    (object.LastRun ? object.LastRun->Next : object.FirstRun) = run;
    object.LastRun = run;
    begin = pendingRuns_[r].end;
  }
  roundStretch(points);
  WidenRunExtent(object, extent, markPoints);
  return 1;
}

std::int32_t CLayerMark::BuildPolylineSegments(CObjectData* object, std::int32_t count,
                                               const double* points, std::int32_t raw) {
  if (!object || count < 1) return 1;
  buildPlain_ = FieldCorrectionIsPlain();
  return BuildPolylineRuns(*object, count, points, raw);
}

std::int32_t CLayerMark::BuildPolylineRuns(CObjectData& object, std::int32_t count,
                                           const double* points, std::int32_t raw) {
  if (count < 1) return 1;
  walk_.clear();
  pendingRuns_.clear();
  // Without lens terms the mark walks' extent is gathered as they are stepped.
  PointExtent walked;
  PointExtent* rawMarks = buildPlain_ ? &walked : nullptr;
  double px, py;
  engine::PointAt(points, raw, 0, px, py);
  try {
    for (std::int32_t i = 1; i < count; ++i) {
      double qx, qy;
      engine::PointAt(points, raw, i, qx, qy);
      if (i == 1) {
        StepWalk(walk_, BeamX, BeamY, px, py, buildJumpStep_, false);
        if (AppendRun(kRunJump) < 0) return kNoMemory;
        BeamX = engine::EngineCode(px), BeamY = engine::EngineCode(py);
      }
      const bool last = i == count - 1;
      StepWalk(walk_, px, py, qx, qy, buildMarkStep_, count == 2, rawMarks);
      if (AppendRun(last ? kRunMarkLast : kRunMark) < 0) return kNoMemory;
      BeamX = engine::EngineCode(qx), BeamY = engine::EngineCode(qy);
      px = qx, py = qy;
      ++VertexCount;
    }
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  return CommitRuns(object, rawMarks);
}

std::int32_t CLayerMark::BuildCurveRuns(CObjectData& object, const SSegmentVector& curve) {
  switch (curve.Code) {
    case META_POLYGON:
    case META_POLYLINE:
    case SEG_LINE: {
      const auto n = static_cast<std::int32_t>(curve.Points.size() / 2);
      return BuildPolylineRuns(object, curve.PointCount < n ? curve.PointCount : n,
                               curve.Points.data(), 0);
    }
    case META_ELLIPSE:
    case META_ARC: {
      if (curve.Points.size() < 4) return 1;
      if (!(curve.Points[0] < curve.Points[2] && curve.Points[1] < curve.Points[3])) return 1;
      std::int32_t count = 0;
      if (EllipseToPoints(curve, count, ellipsePoints_) > 1)
        return BuildPolylineRuns(object, count, ellipsePoints_.data(), 0);
      return 1;
    }
    default:
      return 1;
  }
}

// A run list that could not be built whole is dropped: half an object is never marked.
std::int32_t CLayerMark::BuildObjectRuns(CObjectData& object, std::int32_t markStep,
                                         std::int32_t jumpStep, bool plain) {
  // The old runs go first, every block of their arena kept for the new ones: a rebuild of
  // the same curves needs the same room, and memory already touched takes no page faults.
  // What the new runs leave unused is given back at the end.
  object.FirstRun = object.LastRun = nullptr;
  object.RunCount = 0;
  object.StepListArena().Rewind();
  buildMarkStep_ = markStep, buildJumpStep_ = jumpStep, buildPlain_ = plain;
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
  object.StepListArena().TrimUnused();
  return 1;
}

std::int32_t CLayerMark::BuildSegments(CLayData* document) {
  const MarkingRun building(RunStart::Within);
  MarkError = 0;
  BeamFromGalvo();
  if (!document || document->ObjectCount == 0) return 0;
  VertexCount = 0;
  std::optional<engine::PenSteps> steps[kPenCount];
  const bool plain = FieldCorrectionIsPlain();
  std::int32_t i = 0;
  for (CObjectData* o = document->Head; o && i < document->ObjectCount; o = o->Next, ++i) {
    if (!IsMarkableObject(*o)) continue;
    std::optional<engine::PenSteps>& pen = steps[PenOrFirst(o->PenIndex)];
    if (!pen) pen = engine::LoadPenSteps(*Pens, o->PenIndex);
    BuildObjectRuns(*o, pen->mark, pen->jump, plain);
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
  BuildObjectRuns(*object, steps.mark, steps.jump, FieldCorrectionIsPlain());
  return 1;
}
