// The engine object, its tables and the hooks through which the document reaches it; the
// pen operations are in pen_set.cpp.
#include "marking/layer_mark.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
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
#include "marking/pen_set.h"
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
// beyond the codes, where the output's guard would stop the run with the laser on.
// Only the mark runs: a jump's points go out with the laser off, and its end is the next
// mark's first point.
bool RunsLeaveCodes(const CObjectData& o) {
  return o.RunCount > 0 &&
         (GalvoPointBeyond(o.RunMinX, o.RunMinY) || GalvoPointBeyond(o.RunMaxX, o.RunMaxY));
}

// The outputs of engine point (x, y) on the direct walks, or in the continuous motion.
bool PointLeavesCodes(std::int32_t x, std::int32_t y, bool continuous) {
  std::int64_t ox = 0, oy = 0;
  if (continuous) {
    engine::ContinuousOutputCodes(x, y, ox, oy);
  } else {
    std::int32_t cx = 0, cy = 0;
    DirectOutputCodes(x, y, cx, cy);
    ox = cx, oy = cy;
  }
  return GalvoPointBeyond(static_cast<double>(ox), static_cast<double>(oy));
}

// A direct stroke from one engine point to the next, its start written already. The lens
// terms bend a straight line, so that its middle can stand further out than its ends: then
// every code the walk writes is tested. Without them the outputs of a stroke lie between
// those of its ends.
bool StrokeLeavesCodes(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                       std::int32_t markStep) {
  if (PointLeavesCodes(x2, y2, false)) return true;
  if (FieldCorrectionIsPlain()) return false;
  engine::DirectStroke stroke = markStep == engine::kEveryCode
                                    ? engine::DirectStroke::EveryCode(x1, y1, x2, y2)
                                    : engine::DirectStroke(x1, y1, x2, y2, markStep);
  constexpr std::size_t kBatch = 256;
  double batch[2 * kBatch];
  std::int32_t codes[2 * kBatch];
  for (bool more = true; more;) {
    std::size_t n = 0;
    std::int64_t x = 0, y = 0;
    while (n < kBatch && (more = stroke.Next(x, y))) {
      batch[2 * n] = static_cast<double>(x), batch[2 * n + 1] = static_cast<double>(y);
      ++n;
    }
    DirectOutputCodes(batch, n, codes);
    for (std::size_t k = 0; k < n; ++k)
      if (GalvoPointBeyond(codes[2 * k], codes[2 * k + 1])) return true;
  }
  return false;
}

}  // namespace

namespace engine {

// The laser goes on where the jump to the first point ended, and stays on along the strokes.
bool PathLeavesCodes(const double* points, std::size_t count, bool continuous,
                     std::int32_t markStep) {
  std::int32_t px = 0, py = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t x = EngineCode(points[2 * i]), y = EngineCode(points[2 * i + 1]);
    const bool leaves = i == 0 || continuous ? PointLeavesCodes(x, y, continuous)
                                             : StrokeLeavesCodes(px, py, x, y, markStep);
    if (leaves) return true;
    px = x, py = y;
  }
  return false;
}

// Each curve walked as MarkCurve walks it; a polyline of one point puts nothing out with the
// laser on. Only a stroke the lens terms bend is stepped, so only then is the step read.
bool CurvesLeaveCodes(const CObjectData& o, const CParameterArray& pens, bool continuous) {
  const std::int32_t markStep = continuous || FieldCorrectionIsPlain()
                                    ? kEveryCode
                                    : StepOf(pens, pen_key::kPOnStepLong);
  std::vector<double> scratch, path;
  std::int32_t n = 0;
  for (const SSegmentVector* c = o.FirstSegment; c && n < o.SegmentCount; c = c->Next, ++n) {
    if (FillFilterSkips(o, *c)) continue;
    const CurveWalk walk = CurveWalkOf(*c, pens, scratch);
    if (!walk.walked || walk.count < 2) continue;
    path.resize(2 * static_cast<std::size_t>(walk.count));
    for (std::size_t i = 0; i < path.size(); i += 2)
      path[i] = EngineX(walk.points[i]), path[i + 1] = EngineY(walk.points[i + 1]);
    if (PathLeavesCodes(path.data(), path.size() / 2, continuous, markStep)) return true;
  }
  return false;
}

bool LeavesFieldOrCodes(const CObjectData& o, const CParameterArray& pens) {
  return LeavesTheField(o) || CurvesLeaveCodes(o, pens, MarkTypeInUse().continuous);
}

}  // namespace engine

namespace {

bool StepListsLeaveFieldOrCodes(const CObjectData& o) {
  return LeavesTheField(o) || RunsLeaveCodes(o);
}

// Names the markable objects that unreachable(object, index) finds in a message; true when
// there is one.
template <typename Unreachable>
bool RefuseWhere(const CLayData* document, Unreachable&& unreachable) {
  if (!document || (MarkingFlags & 0x08)) return false;
  AnsiString names;
  int listed = 0, outside = 0;
  std::int32_t i = 0;
  for (const CObjectData* o = document->Head; o && i < document->ObjectCount; o = o->Next, ++i) {
    if (!IsMarkableObject(*o) || !unreachable(*o, i)) continue;
    if (++outside > 20) continue;  // the box stays readable on a large drawing
    names += (listed++ ? "、对象 " : "对象 ") + IntToStr(i + 1);
  }
  if (outside == 0) return false;
  if (outside > listed) names += " 等 " + IntToStr(outside) + " 个对象";
  marking_ui::ShowMessageBox(("以下对象超出标刻范围，不能标刻：" + names).c_str(), "标刻");
  return true;
}

// A digest of what a verdict of the check is drawn from. Each word goes in by a step that is
// one-to-one for the word, so a change of a single word always changes the digest.
class Digest {
 public:
  Digest& Add(std::uint64_t word) {
    h_ = std::rotl((h_ ^ word) * 0x9E3779B97F4A7C15u, 29);
    return *this;
  }
  Digest& Add(double v) { return Add(std::bit_cast<std::uint64_t>(v)); }
  Digest& Add(std::int64_t v) { return Add(static_cast<std::uint64_t>(v)); }
  Digest& Add(const AnsiString& text) {
    Add(static_cast<std::uint64_t>(text.size()));
    for (const char c : text) Add(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
    return *this;
  }
  std::uint64_t Value() const { return h_; }

 private:
  std::uint64_t h_ = 0x243F6A8885A308D3u;
};

// Every setting a road's walk of a point and its rule read: the field and its scale, the
// mounting, the lens terms, the zero offsets, the mark type, the drum's axes and the text fill
// that pieces are generated with.
std::uint64_t CheckSettings(const CLayerMark::ReachRule& rule) {
  Digest d;
  d.Add(reinterpret_cast<std::uintptr_t>(rule.unreachable))
      .Add(reinterpret_cast<std::uintptr_t>(rule.generatedText));
  for (const std::int64_t v :
       {std::int64_t{MarkType}, std::int64_t{FlipFlag}, std::int64_t{CvCtrlFlag},
        std::int64_t{CvCtrlByte}, std::int64_t{FillTypeFlag}, std::int64_t{FieldWidthUm},
        std::int64_t{FieldHeightUm},
        std::int64_t{ScanSizeXUm}, std::int64_t{ScanSizeYUm}, std::int64_t{GalvoSpanX},
        std::int64_t{GalvoSpanY}, std::int64_t{zero_x}, std::int64_t{zero_y},
        std::int64_t{LinearAdPower}, std::int64_t{LinearAdAY}, std::int64_t{AberrationAdPower}})
    d.Add(v);
  for (const double v : {UmPerCodeX, UmPerCodeY, ContPulsesPerCode, LinearAdAX, AberrationAdAX,
                         AberrationAdAX1, AberrationAdAY, AberrationAdAY1, AberrationGrAX,
                         AberrationGrAX1, AberrationGrAY, AberrationGrAY1})
    d.Add(v);
  return d.Value();
}

// What an object's walk reads of it and of its pen: its box, frame and kind, its curves, the
// pen's mark step, and the text a road generates its pieces from.
std::uint64_t ObjectContent(const CObjectData& o, double markStep,
                            const CLayerMark::ReachRule& rule) {
  Digest d;
  d.Add(o.Box.x0).Add(o.Box.y0).Add(o.Box.x1).Add(o.Box.y1);
  for (const auto& row : o.Matrix)
    for (const double v : row) d.Add(v);
  for (const std::int64_t v :
       {std::int64_t{o.Kind}, std::int64_t{o.FillMode}, std::int64_t{o.AxisMode},
        std::int64_t{o.CvMoreColSpace}, std::int64_t{o.SegmentCount}})
    d.Add(v);
  d.Add(markStep);
  std::int32_t n = 0;
  for (const SSegmentVector* c = o.FirstSegment; c && n < o.SegmentCount; c = c->Next, ++n) {
    d.Add(std::int64_t{c->Code}).Add(std::int64_t{c->PointCount});
    d.Add(static_cast<std::uint64_t>(c->Points.size()));
    for (std::size_t i = 0; i < c->Points.size(); ++i) d.Add(c->Points[i]);
  }
  if (rule.generatedText) d.Add(rule.generatedText(o));
  return d.Value();
}

}  // namespace

bool RefuseStepListsOutsideField(const CLayData* document) {
  return RefuseObjects(document, &StepListsLeaveFieldOrCodes);
}

bool RefuseObjects(const CLayData* document, bool (*unreachable)(const CObjectData&)) {
  return RefuseWhere(document, [unreachable](const CObjectData& o, std::int32_t) {
    return unreachable(o);
  });
}

bool CLayerMark::RefuseUnreachable(const CLayData* document, const ReachRule& rule) {
  const std::uint64_t settings = CheckSettings(rule);
  if (settings != passed_.settings) passed_ = {settings, {}};
  const std::int32_t objects = document ? document->ObjectCount : 0;
  passed_.content.resize(objects > 0 ? static_cast<std::size_t>(objects) : 0);
  // Each pen loaded once, as the run's SelectPen loads it into the set in use.
  struct LoadedPen {
    CParameterArray set;
    double markStep;
  };
  std::optional<LoadedPen> pens[kPenCount];
  return RefuseWhere(document, [&](const CObjectData& o, std::int32_t i) {
    std::optional<LoadedPen>& pen = pens[PenOrFirst(o.PenIndex)];
    if (!pen) {
      pen.emplace(LoadedPen{*Pens, 0});
      LoadPen(pen->set, o.PenIndex);
      pen->markStep = pen->set.GetFloat(pen_key::kPOnStepLong);
    }
    std::optional<std::uint64_t>& passed = passed_.content[static_cast<std::size_t>(i)];
    const std::uint64_t content = ObjectContent(o, pen->markStep, rule);
    if (passed == content) return false;
    const bool unreachable = rule.unreachable(o, pen->set);
    if (unreachable)
      passed.reset();
    else
      passed = content;
    return unreachable;
  });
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
