// The engine object, its tables and the hooks through which the document reaches it; the
// pen operations are in pen_set.cpp.
#include "marking/layer_mark.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

#include "document/engine_hooks.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/parameter_array.h"
#include "document/segment.h"
#include "marking/engine_internal.h"
#include "marking/field_correction.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/mark_seg_vector.h"
#include "marking/mark_type.h"
#include "marking/marking_ui.h"
#include "marking/system_parameters.h"

CLayerMark* LayerMarks[kPenCount] = {};
std::int32_t LayerCount = 0;
std::uint16_t CurrentLayer = 0;
std::int64_t LastMarkTime = 0;
std::int32_t MarkError = 0;

CLayerMark::CLayerMark() : Pens(new CParameterArray(kFirstPenSection)) { AddPenDefaults(*Pens); }

CLayerMark::CLayerMark(const CParameterArray& parameters)
    : Pens(new CParameterArray(parameters)) {}

CLayerMark::~CLayerMark() {
  ClearSegments();
  delete Pens;
}

void CLayerMark::ClearSegments() {
  const bool wasEmpty = SegHead == nullptr;
  SegHead = SegTail = nullptr;
  VertexCount = 0;
  if (wasEmpty) BeamX = BeamY = kEngineCentre;
}

void CLayerMark::BeamFromGalvo() {
  double x = GalvoWalkX(), y = GalvoWalkY();
  ToGalvoSpace(x, y);
  BeamX = engine::EngineCode(x);
  BeamY = engine::EngineCode(y);
}

void CLayerMark::StartProgress(const CLayData& document) {
  Run().StartProgress(engine::ProgressTotal(document));
}

RunResult CLayerMark::Ended(std::int64_t markTime) const {
  if (GalvoOutputRefused) return {RunOutcome::Refused, LastMarkTime = 0};
  return {Run().StopRequested() ? RunOutcome::Stopped : RunOutcome::Marked, markTime};
}

void CLayerMark::PreviewPoint(double x, double y) const {
  Run().PreviewPoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), LaserIsOn != 0);
}

bool IsMarkableObject(const CObjectData& object) {
  // An object whose curves could not be built stands only as its box: nothing to mark.
  if (!object.Markable || object.PenColor == kHiddenColor || object.IsUnbuilt()) return false;
  return OnlyMarkSelectedFlag != 1 || object.Selected != 0;
}

namespace {
bool LeavesTheField(const CObjectData& o) {
  const DBOX& b = o.Box;
  return !(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= FieldWidthUm && b.y1 <= FieldHeightUm);
}

// The lens terms and the zero offsets, added after them, can take a point inside the field
// to the rail, where the output's guard would stop the run with the laser on.
// Only the mark runs: a jump's points go out with the laser off, and its end is the next
// mark's first point.
bool RunsLeaveCodes(const CObjectData& o) {
  return o.RunCount > 0 &&
         (GalvoPointBeyond(o.RunMinX, o.RunMinY) || GalvoPointBeyond(o.RunMaxX, o.RunMaxY));
}

// The outputs of engine point (x, y) on the direct walks, or in the continuous motion.
bool PointLeavesCodes(std::int32_t x, std::int32_t y, bool continuous) {
  double ox = x, oy = y;
  if (continuous) {
    std::int64_t cx = 0, cy = 0;
    engine::ContinuousOutputCodes(x, y, cx, cy);
    ox = static_cast<double>(cx), oy = static_cast<double>(cy);
  } else {
    ApplyFieldCorrection(ox, oy);
    ox = std::trunc(ox), oy = std::trunc(oy);
  }
  return GalvoPointBeyond(ox, oy);
}

// A stroke from one engine point to the next. The lens terms bend a straight line, so that
// its middle can stand further out than its ends: then every code the walk passes is tested,
// stepped as the direct walk steps. Without them, and in the continuous motion, the outputs
// of a stroke lie between those of its ends.
bool StrokeLeavesCodes(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                       bool continuous) {
  if (PointLeavesCodes(x2, y2, continuous)) return true;
  if (continuous || FieldCorrectionIsPlain()) return false;
  const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
  const std::int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  const bool xDominant = ay < ax;
  const std::int64_t major = xDominant ? ax : ay, minor = xDominant ? ay : ax;
  const int sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
  std::int64_t x = x1, y = y1, e = 2 * minor - major;
  // Corrected in batches, which read the settings once and share the table look-ups.
  constexpr std::size_t kBatch = 256;
  double batch[2 * kBatch];
  for (std::int64_t i = 0; i < major;) {
    std::size_t n = 0;
    for (; n < kBatch && i < major; ++n, ++i) {
      engine::DirectWalkStep(xDominant, major, minor, sx, sy, e, x, y);
      batch[2 * n] = static_cast<double>(x), batch[2 * n + 1] = static_cast<double>(y);
    }
    ApplyFieldCorrection(batch, n);
    for (std::size_t k = 0; k < n; ++k)
      if (GalvoPointBeyond(std::trunc(batch[2 * k]), std::trunc(batch[2 * k + 1]))) return true;
  }
  return false;
}

}  // namespace

namespace engine {

bool PathLeavesCodes(const double* points, std::size_t count, bool continuous) {
  std::int32_t px = 0, py = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t x = EngineCode(points[2 * i]), y = EngineCode(points[2 * i + 1]);
    const bool leaves = i == 0 ? PointLeavesCodes(x, y, continuous)
                               : StrokeLeavesCodes(px, py, x, y, continuous);
    if (leaves) return true;
    px = x, py = y;
  }
  return false;
}

// The curves' points as the direct walks put them out (or the continuous motion); an
// ellipse or arc by the outline of its box, which holds it.
bool CurvesLeaveCodes(const CObjectData& o, bool continuous) {
  std::int32_t n = 0;
  std::vector<double> path;
  for (const SSegmentVector* c = o.FirstSegment; c && n < o.SegmentCount; c = c->Next, ++n) {
    if (FillFilterSkips(o, *c)) continue;
    const auto& p = c->Points;
    path.clear();
    if (c->Code == META_POLYGON || c->Code == META_POLYLINE || c->Code == SEG_LINE) {
      const std::size_t count =
          std::min<std::size_t>(c->PointCount > 0 ? c->PointCount : 0, p.size() / 2);
      path.assign(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(2 * count));
    } else if ((c->Code == META_ELLIPSE || c->Code == META_ARC) && p.size() >= 4) {
      path = {p[0], p[1], p[2], p[1], p[2], p[3], p[0], p[3], p[0], p[1]};
    }
    for (std::size_t i = 0; i < path.size(); i += 2)
      path[i] = EngineX(path[i]), path[i + 1] = EngineY(path[i + 1]);
    if (PathLeavesCodes(path.data(), path.size() / 2, continuous)) return true;
  }
  return false;
}

}  // namespace engine

namespace {

// The direct path walks in the continuous motion with the continuous type.
bool LeavesFieldOrCodes(const CObjectData& o) {
  return LeavesTheField(o) || engine::CurvesLeaveCodes(o, MarkTypeInUse().continuous);
}

bool StepListsLeaveFieldOrCodes(const CObjectData& o) {
  return LeavesTheField(o) || RunsLeaveCodes(o);
}
}  // namespace

bool RefuseObjectsOutsideField(const CLayData* document, bool stepLists) {
  return RefuseObjects(document, stepLists ? &StepListsLeaveFieldOrCodes : &LeavesFieldOrCodes);
}

bool RefuseObjects(const CLayData* document, bool (*unreachable)(const CObjectData&)) {
  if (!document || (MarkingFlags & 0x08)) return false;
  AnsiString names;
  int listed = 0, outside = 0;
  std::int32_t i = 0;
  for (const CObjectData* o = document->Head; o && i < document->ObjectCount; o = o->Next, ++i) {
    if (!IsMarkableObject(*o) || !unreachable(*o)) continue;
    if (++outside > 20) continue;  // the box stays readable on a large drawing
    names += (listed++ ? "、对象 " : "对象 ") + IntToStr(i + 1);
  }
  if (outside == 0) return false;
  if (outside > listed) names += " 等 " + IntToStr(outside) + " 个对象";
  marking_ui::ShowMessageBox(("以下对象超出标刻范围，不能标刻：" + names).c_str(), "标刻");
  return true;
}

bool FillFilterSkips(const CObjectData& object, const SSegmentVector& curve) {
  if (object.FillMode == 0) return curve.PointCount == 2;
  if (object.FillMode == 1) return curve.PointCount != 2;
  return false;
}

const MarkTypeRow& CLayerMark::Motion() const {
  return motion_ == kMotionOfMarkType ? MarkTypeInUse() : MarkTypeRowOf(motion_);
}

CLayerMark* EngineInUse() { return CurrentLayer < kPenCount ? LayerMarks[CurrentLayer] : nullptr; }

void RegisterEngineWithDocument() {
  EngineHooks hooks;
  hooks.CurrentPenSet = [] { return EngineInUse() ? EngineInUse()->Pens : nullptr; };
  hooks.MarksFlat = [] { return !MarkTypeInUse().curved; };
  hooks.BuildObjectSegments = [](CObjectData* object) {
    if (EngineInUse()) EngineInUse()->BuildObjectSegments(object);
  };
  hooks.FreeObjectSegments = &CLayerMark::FreeObjectSegments;
  RegisterEngineHooks(hooks);
}
