// The pen and marking engine: the current pen parameter set, where the beam stands in engine
// codes (0..65535 per axis, field centre 32767), and every marking operation of the system —
// direct marking, precompiled step lists and the red-light box, reported to a run observer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "document/tick_labels.h"  // D2POINT
#include "marking/field_correction.h"  // kEngineCentre
#include "marking/pen_set.h"
#include "marking/run_observer.h"
#include "marking/run_outcome.h"
#include "platform/win/wintypes.h"

class CLayData;
class CMarkSegVector;
class CObjectData;
class CParameterArray;
class SSegmentVector;
struct DBOX;
struct MarkTypeRow;

// A point in galvo codes.
struct D2POINT_T {
  D2POINT_T() = default;
  D2POINT_T(std::int32_t x, std::int32_t y) : X(x), Y(y) {}
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// The engine's motion follows the mark type in use.
inline constexpr BYTE kMotionOfMarkType = 0xFF;

// The smallest and largest x and y of the points widened by so far.
struct PointExtent {
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  bool Empty() const { return minX > maxX; }
  void Widen(double x, double y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
};

class CLayerMark {
 public:
  CLayerMark();
  explicit CLayerMark(const CParameterArray& parameters);
  ~CLayerMark();
  CLayerMark(const CLayerMark&) = delete;
  CLayerMark& operator=(const CLayerMark&) = delete;

  // Pens (marking/pen_set.cpp).
  bool ResetParameters(std::int32_t source);
  bool SelectPen(std::int32_t pen);
  double ArcStepAngle(const DBOX& box) const;

  // The motion the walks take (jumps, strokes, the park): the mark type in use, unless the run
  // marks otherwise (the calibration frame flat, each object of a smart run by its own mode).
  const MarkTypeRow& Motion() const;
  void SetMotion(BYTE markType) { motion_ = markType; }

  // Output codes (as the mirrors hold them) back to engine codes.
  void ToGalvoSpace(double& x, double& y) const;

  // Curve interpolation and the direct walks. Counts are 32-bit: no curve loses points.
  // An ellipse or arc curve as a polyline of document points: the count, -1 when the
  // curve is degenerate, 0 when memory ran out.
  std::int32_t EllipseToPoints(const SSegmentVector& curve, std::int32_t& count,
                               std::vector<double>& points) const;
  void MarkPolyline(std::int32_t count, const double* points, std::int32_t raw);
  void StepSegment(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                   std::int32_t step, std::int64_t wait);
  void MoveContinuous(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::int32_t mark, std::int32_t start, std::int32_t end);

  // Direct marking of a document or one object.
  RunResult MarkDocument(CLayData* document);
  // Curved-surface marking: indexed (rotary steps between pieces) and smart. They record
  // no mark time; without a document they run nothing.
  RunResult MarkDocumentIndexed(CLayData* document);
  RunResult MarkDocumentSmart(CLayData* document);
  void MarkObject(CObjectData* object, std::int32_t& progress);

  // Precompiled step lists, hung on the objects.
  std::int32_t BuildSegments(CLayData* document);
  std::int32_t BuildObjectSegments(CObjectData* object);
  static void FreeObjectSegments(CObjectData* object);
  std::int32_t BuildPolylineSegments(CObjectData* object, std::int32_t count,
                                     const double* points, std::int32_t raw);
  static void SegmentStepPoints(std::vector<D2POINT_T>& out, double xs, double ys, double xe,
                                double ye, std::int32_t step);
  static void LineStepPoints(std::vector<D2POINT_T>& out, double xs, double ys, double xe,
                             double ye, std::int32_t step);
  RunResult MarkFromSegments(CLayData* document);

  // A road's rule of what the lens cannot reach, for the check before its run: unreachable
  // is true when the object leaves the field, or a point the road's walk of it (with the pen
  // it is marked with) puts out with the laser on lies beyond the codes (GalvoPointBeyond),
  // lens terms and zero offsets added. Where the road generates an object's pieces anew at every run,
  // generatedText gives the text they come from.
  struct ReachRule {
    bool (*unreachable)(const CObjectData& object, const CParameterArray& pen) = nullptr;
    AnsiString (*generatedText)(const CObjectData& object) = nullptr;
  };
  // RefuseObjects by the rule, each object walked with its own pen loaded as the run's
  // SelectPen loads it. That an object passed is kept while the settings the walks read and
  // what the walk reads of the object (its box, frame, curves, pen step, generated text)
  // stand, so that the next pass of a loop walks again only what its refresh changed
  // (serial numbers, dates).
  bool RefuseUnreachable(const CLayData* document, const ReachRule& rule);

  // Red-light box and frame.
  std::int32_t RedBoxPreview(double x0, double y0, double x1, double y1, std::int32_t raw);
  std::int32_t MarkFrame(double x0, double y0, double x1, double y1, std::int32_t raw);
  // True when a point MarkFrame would write for the frame leaves the mirror codes, zero
  // offsets and lens correction as they stand.
  static bool FrameLeavesCodes(double x0, double y0, double x1, double y1, std::int32_t raw);
  void ClearSegments();

  std::int32_t BeamX = kEngineCentre;
  std::int32_t BeamY = kEngineCentre;
  std::int32_t VertexCount = 0;
  // What the window is told of a run and asked during it; none: the plain observer.
  RunObserver* Observer = nullptr;
  CParameterArray* Pens = nullptr;
  CMarkSegVector* SegHead = nullptr;
  CMarkSegVector* SegTail = nullptr;

 private:
  friend class CurvedRun;
  void BeamFromGalvo();
  // A piece of a curved run under the lens: the axis turn due before it, the piece marked,
  // the window messages; false when a stop is asked.
  bool MarkPiece(CObjectData& piece, std::optional<std::int64_t> turn, std::int32_t& progress);
  RunObserver& Run() const { return Observer ? *Observer : PlainRunObserver(); }
  // A run that got through to its end: stopped when a stop was asked on the way.
  RunResult Ended(std::int64_t markTime = 0) const;
  void StartProgress(const CLayData& document);
  // A written point to the preview.
  void PreviewPoint(double x, double y) const;
  void MarkCurve(const SSegmentVector& curve);
  void MarkObjectPasses(CObjectData& object, std::int32_t& progress);
  bool AdvanceProgress(std::int32_t& progress);
  void MarkObjectRuns(CObjectData& object);
  void JumpTo(std::int32_t x, std::int32_t y, std::int32_t step, std::int64_t wait);
  void MarkTo(std::int32_t x, std::int32_t y, std::int32_t start, std::int32_t end,
              const engine::PenTiming& timing);
  // plain: no lens term is in use (FieldCorrectionIsPlain), asked once per build.
  std::int32_t BuildObjectRuns(CObjectData& object, std::int32_t markStep,
                               std::int32_t jumpStep, bool plain);
  std::int32_t BuildPolylineRuns(CObjectData& object, std::int32_t count, const double* points,
                                 std::int32_t raw);
  std::int32_t BuildCurveRuns(CObjectData& object, const SSegmentVector& curve);
  std::int32_t AppendRun(std::int32_t kind);
  // rawMarks: the extent of the mark runs' points before correction, when the correction keeps
  // each axis apart and in order (the mounting alone); null to gather it from every point.
  std::int32_t CommitRuns(CObjectData& object, const PointExtent* rawMarks);
  void* RunRoom(CObjectData& object, std::size_t bytes);

  BYTE motion_ = kMotionOfMarkType;
  // The objects that passed RefuseUnreachable: the digest of what each was walked from, in
  // list order, under the digest of the settings.
  struct PassedObjects {
    std::uint64_t settings = 0;
    std::vector<std::optional<std::uint64_t>> content;
  };
  PassedObjects passed_;
  // Step lengths a build uses for the object being built.
  std::int32_t buildMarkStep_ = 1;
  std::int32_t buildJumpStep_ = 1;
  bool buildPlain_ = true;
  // The curve being built: its points before correction (x, y pairs), its runs (kind, end
  // point in walk_), and an ellipse's points; kept to spare allocations per curve.
  struct PendingRun {
    std::int32_t kind;
    std::size_t end;
  };
  std::vector<double> walk_;
  std::vector<PendingRun> pendingRuns_;
  std::vector<double> ellipsePoints_;
};

// Tells the document how to reach the engine in use (its pen set, the marking type, the
// building and freeing of an object's step lists); called once at start-up.
void RegisterEngineWithDocument();

// The engine table of the main window; the engine in use is LayerMarks[CurrentLayer].
extern CLayerMark* LayerMarks[kPenCount];
extern std::int32_t LayerCount;
extern std::uint16_t CurrentLayer;
// LayerMarks[CurrentLayer], or null.
CLayerMark* EngineInUse();

// Counter ticks of the last run of MarkDocument or MarkFromSegments (0 after a refusal).
extern std::int64_t LastMarkTime;
// Set when a step-list build could not build an object whole (its runs were dropped).
extern std::int32_t MarkError;

// An object is marked when markable, not hidden and, with OnlyMarkSelectedFlag 1, selected.
bool IsMarkableObject(const CObjectData& object);
// The fill filter by the object's FillMode: true when the curve is left out.
bool FillFilterSkips(const CObjectData& object, const SSegmentVector& curve);

// A laser run from the step lists refuses to start while a markable object leaves the field,
// or a code its stored step lists would put out with the laser on lies beyond the codes
// (GalvoPointBeyond) once the zero offsets are added. Names the objects ("对象 n") in a
// message and returns true when the run must not start; traces without the laser
// (MarkingFlags 0x08) are not refused.
// The runs that walk the curves refuse by CLayerMark::RefuseUnreachable.
bool RefuseStepListsOutsideField(const CLayData* document);
// The same test with the run's own rule of what the lens cannot reach.
bool RefuseObjects(const CLayData* document, bool (*unreachable)(const CObjectData&));
