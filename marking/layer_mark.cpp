// The engine object, its tables and the hooks through which the document reaches it; the
// pen operations are in pen_set.cpp.
#include "marking/layer_mark.h"

#include <algorithm>
#include <cmath>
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
#include "marking/marking_ui.h"
#include "marking/system_parameters.h"

CLayerMark* LayerMarks[kPenCount] = {};
std::int32_t LayerCount = 0;
std::uint16_t CurrentLayer = 0;
std::int64_t LastMarkTime = 0;
std::int32_t MarkError = 0;

namespace {
int runDepth = 0;
}  // namespace

CLayerMark::CLayerMark() : Pens(new CParameterArray(kFirstPenSection)) { AddPenDefaults(*Pens); }

CLayerMark::CLayerMark(const CParameterArray& parameters)
    : Pens(new CParameterArray(parameters)) {}

CLayerMark::~CLayerMark() {
  ClearSegments();
  delete Pens;
}

void CLayerMark::ClearSegments() {
  const bool wasEmpty = SegHead == nullptr;
  FreeRunList(SegHead);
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

// The zero offsets are added after the lens correction: a point inside the field can still
// leave the 16-bit code space, where the output would hold it at the rail, laser on.
bool OffsetLeavesCodes(double x, double y) {
  const double ox = std::trunc(x) + zero_x, oy = std::trunc(y) + zero_y;
  return !(ox >= kGalvoCodeMin && ox <= kGalvoCodeMax && oy >= kGalvoCodeMin &&
           oy <= kGalvoCodeMax);
}

bool RunsLeaveCodes(const CObjectData& o) {
  for (const CMarkSegVector* r = o.FirstRun; r; r = r->Next)
    for (std::uint32_t i = 0; i < r->Count; ++i)
      if (OffsetLeavesCodes(r->X[i], r->Y[i])) return true;
  return false;
}

}  // namespace

namespace engine {

bool OffsetsUsed() { return zero_x != 0 || zero_y != 0; }

// The curves' points as the direct walks correct them (or as the continuous motion writes
// them); an ellipse or arc by the corners of its box. Steps between two points stay
// between their outputs.
bool CurvesLeaveCodes(const CObjectData& o, bool continuous) {
  std::int32_t n = 0;
  for (const SSegmentVector* c = o.FirstSegment; c && n < o.SegmentCount; c = c->Next, ++n) {
    if (FillFilterSkips(o, *c)) continue;
    const auto& p = c->Points;
    std::size_t count = 0;
    std::vector<double> corners;
    if (c->Code == META_POLYGON || c->Code == META_POLYLINE || c->Code == SEG_LINE) {
      count = std::min<std::size_t>(c->PointCount > 0 ? c->PointCount : 0, p.size() / 2);
    } else if ((c->Code == META_ELLIPSE || c->Code == META_ARC) && p.size() >= 4) {
      corners = {p[0], p[1], p[2], p[1], p[0], p[3], p[2], p[3]};
      count = 4;
    }
    const double* points = corners.empty() ? p.data() : corners.data();
    for (std::size_t i = 0; i < count; ++i) {
      double x = EngineX(points[2 * i]), y = EngineY(points[2 * i + 1]);
      if (continuous) {
        std::int64_t ox = 0, oy = 0;
        ContinuousOutputCodes(EngineCode(x), EngineCode(y), ox, oy);
        x = static_cast<double>(ox), y = static_cast<double>(oy);
      } else {
        ApplyFieldCorrection(x, y);
      }
      if (OffsetLeavesCodes(x, y)) return true;
    }
  }
  return false;
}

}  // namespace engine

namespace {

bool LeavesFieldOrCodes(const CObjectData& o) {
  return LeavesTheField(o) || (engine::OffsetsUsed() && engine::CurvesLeaveCodes(o, false));
}

bool StepListsLeaveFieldOrCodes(const CObjectData& o) {
  return LeavesTheField(o) || (engine::OffsetsUsed() && RunsLeaveCodes(o));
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

bool MarkingRunInProgress() { return runDepth > 0; }

namespace {
std::function<void()>& RunEndedAction() {
  static auto* action = new std::function<void()>();
  return *action;
}
}  // namespace

void AfterMarkingRun(std::function<void()> action) {
  if (runDepth == 0) {
    if (action) action();
    return;
  }
  RunEndedAction() = std::move(action);
}

MarkingRunGuard::MarkingRunGuard() { ++runDepth; }
MarkingRunGuard::~MarkingRunGuard() {
  if (--runDepth > 0 || !RunEndedAction()) return;
  const std::function<void()> action = std::move(RunEndedAction());
  RunEndedAction() = nullptr;
  action();
}

CLayerMark* EngineInUse() { return CurrentLayer < kPenCount ? LayerMarks[CurrentLayer] : nullptr; }

void RegisterEngineWithDocument() {
  EngineHooks hooks;
  hooks.CurrentPenSet = [] { return EngineInUse() ? EngineInUse()->Pens : nullptr; };
  hooks.CurrentMarkType = [] { return static_cast<std::uint8_t>(MarkType); };
  hooks.BuildObjectSegments = [](CObjectData* object) {
    if (EngineInUse()) EngineInUse()->BuildObjectSegments(object);
  };
  hooks.FreeObjectSegments = &CLayerMark::FreeObjectSegments;
  RegisterEngineHooks(hooks);
}
