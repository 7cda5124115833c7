// One graphic object of the document and node of its object list: its kind and the
// settings of its kind, its curves, box, transforms, colours, pen and marking options.
// Only okVector objects keep their curves as data; the other kinds are regenerated.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <string>

#include "document/curve_arena.h"
#include "document/fixed_text.h"
#include "document/geometry.h"
#include "document/segment.h"
#include "platform/vcl/vcl_graphics.h"
#include "platform/win/wintypes.h"

class CObjectData;
class CMarkSegVector;  // precompiled step list of the pen engine, built and freed there
class ProgressMeter;
class TCanvas;
struct OldObjectRecord;

enum ObjectKind : std::uint8_t {
  okVector = 0,
  okText = 1,
  okSerialText = 2,
  okDateText = 3,
  okDataMatrix = 4,
  okPdf417 = 5,
  okLinearBarcode = 6,
  okArcText = 7,
  okGraduation = 10,
};

inline constexpr std::int32_t kHiddenColor = 0xFFFFFF;

// Counts the writes of any object's Box: the documents' box indexes are rebuilt when it has
// moved on. Every write of Box calls NoteObjectBoxChanged.
std::uint64_t ObjectBoxWrites();
void NoteObjectBoxChanged();

// Everything an object copy takes over from its source: the attributes stored in object
// records and a few flags. The curve list and the step lists live in CObjectData itself.
struct ObjectAttributes {
  // Read by every walk of the document (hit tests, selection, painting): kept together.
  DBOX Box = kObjectEmptyBox;
  std::int32_t PenColor = 255;
  std::int32_t Index = 0;
  std::uint8_t Selected = 0;
  std::uint8_t Kind = okVector;
  std::uint8_t Markable = 1;

  // Variable content (serial number, text-file item, date).
  std::int32_t SerialWidth = 0;
  std::int32_t SerialIncrement = 0;
  std::int32_t SerialEveryN = 0;
  std::int32_t SerialMarkCounter = 0;
  std::uint8_t SerialPadChar = 48;

  // Text.
  double TextHeight = 90.0;
  AnsiString FontName = "Aerial";
  double BoldWeight = 700.0;
  double NormalWeight = 400.0;
  std::int32_t FontEscapement = 0;
  std::uint8_t Italic = 0;
  double Fill1Spacing = 0.0;
  double Fill1Angle = 0.0;
  double Fill2Spacing = 0.0;
  double Fill2Angle = 0.0;
  double CharSpacing = 0.0;
  double LineSpacing = 0.0;

  FixedText<60> SerialPrefix;
  FixedText<20> SerialNumberText;
  FixedText<60> SerialSuffix;
  std::uint8_t SerialSource = 1;
  AnsiString TextFileName = " ";
  std::int32_t TextFileLastLine = 0;
  std::int32_t TextFileFirstLine = 0;
  std::int32_t TextFileCurrentLine = 0;
  AnsiString TextFileLineText = " ";

  // Barcodes.
  std::int32_t BarcodeType = 0;
  double ModuleWidth = 2.0;
  double BarHeight = 2.0;
  double FillInset = 0.0;
  double FillInsetY = 0.0;
  std::int32_t BarcodeColumns = 1;
  double BarFillSpacing = 0.1;
  std::int32_t BarcodeTextMode = 0;
  std::int32_t DateFormat = 0;
  FixedText<100> Text;

  // Arc text.
  double ArcRadius = 10.0;
  double ArcStartAngle = 30.0;
  double ArcEndAngle = 150.0;
  double ArcCharRotation = 0.0;
  double ArcSpareValue = 10.0;
  std::uint8_t ArcSpareFlag = 1;
  std::uint8_t ArcEvenSpacing = 1;

  // Graduation scale.
  double GradStartAngle = 0.0;
  double GradRadius = 30.0;
  double GradTickAngle = 1.2;
  double GradLongLength = 15.0;
  std::int32_t GradLongEvery = 10;
  double GradMiddleLength = 10.0;
  std::int32_t GradMiddleEvery = 5;
  std::uint8_t GradMiddleOn = 1;
  double GradShortLength = 5.0;
  std::int32_t GradTickCount = 100;
  std::uint8_t GradReversed = 0;
  double GradValueStart = 0.0;
  double GradValueMax = 100.0;
  double GradValueStep = 10.0;
  double GradLongLabelGap = 18.0;
  std::int32_t GradValueFormat = 0;
  double GradLongLabelAngle = 0.0;
  double GradLongLabelShift = 0.0;
  std::uint8_t GradMiddleLabelsOn = 0;
  double GradMiddleLabelSize = 3.0;
  double GradMiddleLabelPitch = 2.0;
  double GradMiddleLabelAngle = 0.0;
  double GradMiddleLabelShift = 0.0;
  double GradMiddleLabelGap = 13.0;
  std::int32_t GradLongStrokes = 1;
  double GradLongStrokeGap = 0.0;
  std::int32_t GradMiddleStrokes = 1;
  double GradMiddleStrokeGap = 0.0;
  std::int32_t GradMiddleRule = 0;
  double GradMiddleStep = 0.0;
  std::int32_t GradShortStrokes = 1;
  double GradShortStrokeGap = 0.0;
  std::uint8_t GradShortStepped = 0;
  double GradShortStep = 0.0;
  std::uint8_t GradBaseLine = 0;
  std::uint8_t GradAbsValues = 0;
  std::int32_t GradModulus = 100;
  std::uint8_t GradModulusOn = 0;
  std::int32_t GradModulusStart = 0;
  std::int32_t GradModulusStep = 1;
  std::uint8_t GradExtraLabelsOn = 0;
  double GradExtraLabelSize = 3.0;
  double GradExtraLabelPitch = 12.0;
  double GradExtraLabelAngle = 0.0;
  double GradExtraLabelShift = 0.0;
  double GradExtraLabelGap = 15.0;
  std::uint8_t GradExtraDescending = 0;
  std::uint8_t GradExtraLinesOn = 0;
  std::uint8_t GradExtraLinesReversed = 0;
  double GradExtraLinesX = 0.0;
  double GradExtraLinesY = 19.0;
  std::int32_t GradCopyCount = 1;
  double GradCopyX = 0.0;
  double GradCopyY = 20.0;
  std::int32_t GradSpareWord = 1;

  // Array command.
  std::uint8_t ArrayMember = 0;
  std::int32_t SpareWordA = 0;
  std::uint8_t ArrayOrigin = 0;
  std::int32_t SpareWordB = 0;
  std::int32_t ArrayColumns = 0;
  std::int32_t ArrayRows = 0;
  double ArraySpacingX = 0.0;
  double ArraySpacingY = 0.0;

  // Place and shape.
  DBOX OriginalBox{0, 0, 0, 0};
  double Matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  DPOINT Centre{-1, -1};
  double Angle = 0.0;

  // Display and marking.
  std::int32_t BrushColor = 0xFFFF;
  std::uint8_t BrushStyle = 1;
  AnsiString Name = "NoName";
  std::uint8_t Changed = 0;
  std::int32_t PenIndex = 0;
  std::int32_t CvMoreColSpace = 0;
  double CvAngle = 0.0;
  double CvScale = 0.0;
  std::uint8_t FillMode = 2;
  std::uint8_t AxisMode = 2;
  std::uint8_t RepeatCount = 0;

  // Why the generator could not build the curves (a font missing here, the encoder's own
  // message); empty when it could or had nothing to build. Such an object keeps its
  // settings and its box, marks nothing and shows as its box. A text read from a drawing
  // whose face lacks some of its characters is built and keeps here the note that names
  // them. Not stored in records.
  AnsiString BuildFailure;
};

// Result codes of CObjectData::AddSegment.
inline constexpr std::int32_t kSegmentRefused = -10;
inline constexpr std::int32_t kSegmentNoMemory = -3;

// A number no other object of this run has had; copies get their own.
inline std::uint64_t NextObjectSerial() {
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

// The list link comes first so that a walk of the list touches one cache line per object.
struct ObjectLink {
  CObjectData* Next = nullptr;
};

class CObjectData : public ObjectLink, public ObjectAttributes {
 public:
  CObjectData() = default;
  CObjectData(const CObjectData& source);
  CObjectData& operator=(const CObjectData&) = delete;
  ~CObjectData();
  // The colours, selection and change flag a copy starts with.
  void StartAsCopy();

  // Objects live in slots of whole huge pages, kept for the next objects once freed: a
  // large drawing's objects are made by the ten thousand at once (an undo, a load), and
  // fresh memory in small pages cost a fault every third object.
  static void* operator new(std::size_t bytes);
  static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* place, std::size_t bytes) noexcept;
  static void operator delete(void* place, const std::nothrow_t&) noexcept;

  // Curve list.
  std::int32_t AddSegment(std::int32_t code, std::int32_t count, const double* points,
                          std::uint8_t penWidth);
  // count two-point polylines, lines[4 i .. 4 i + 3] each, as AddSegment(META_POLYLINE, 2,
  // ...) would add them one by one; the index of the last curve, or kSegmentNoMemory.
  std::int32_t AddTwoPointLines(const double* lines, std::size_t count, std::uint8_t penWidth);
  std::int32_t DeleteSegment(std::int32_t index);
  std::int32_t ClearSegments();
  CObjectData* UpdateBounds();
  SSegmentVector* SegmentAt(std::int32_t index) const;

  // Transforms (row-vector convention: [x y 1] × M).
  static void SetIdentity(double matrix[3][3]);
  void ApplyTransform(bool apply, double m00, double m01, double m10, double m11, double m20,
                      double m21);
  void TransformPoint(double& x, double& y) const;
  void TransformVector(double& x, double& y) const;
  void MoveBy(double x, double y, bool absolute, ProgressMeter* gauge = nullptr);
  void ScaleBy(double cx, double cy, double fx, double fy);
  void RotateBy(double cx, double cy, double degrees);
  void MoveSegment(SSegmentVector& curve);
  void ScaleSegment(SSegmentVector& curve, double fx, double fy);
  void RotateSegment(SSegmentVector& curve);
  bool GetEndPoints(DPOINT& start, DPOINT& end) const;
  std::int32_t OrderSegmentsNearest();
  void ClosePolylines();
  void WeldPolylines();
  void RemoveFillLines();

  // The object record CurrentAttributes (drawing files, snapshots) and older files' record.
  void SaveCurrentAttributes() const;
  void RestoreCurrentAttributes();
  void SetOldAttributes(const OldObjectRecord& record);
  // Takes over a working copy's settings and rebuilds the curves in place.
  void Regenerate(const CObjectData* source);

  // Painting on a canvas paint box (mode 0 own colour, mode 1 white).
  bool Paint(TCanvas* canvas, std::uint8_t mode);
  bool PaintSegment(TCanvas* canvas, const SSegmentVector& curve, std::int32_t colour,
                    TPenMode penMode, TPenStyle penStyle);
  // An object whose curves could not be built (it stands in the document as its box).
  bool IsUnbuilt() const { return SegmentCount < 1 && !BuildFailure.empty(); }

  // Tells this object from one that took its place or its address (internal clipboard).
  // Never stored.
  std::uint64_t Serial = NextObjectSerial();
  // Module matrix of a Data Matrix symbol while its generator runs.
  char** DataMatrixModules = nullptr;
  std::int32_t SegmentCount = 0;
  double OperandMatrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  SSegmentVector* FirstSegment = nullptr;
  SSegmentVector* LastSegment = nullptr;
  CMarkSegVector* FirstRun = nullptr;
  CMarkSegVector* LastRun = nullptr;
  std::int32_t RunCount = 0;
  // The extent of the codes the mark runs hold (with RunCount above 0), gathered as they are
  // stored, so that the check before each piece needs no pass over them.
  std::int32_t RunMinX = 0, RunMinY = 0, RunMaxX = 0, RunMaxY = 0;
  // Where the pen engine builds the step lists; it empties it with them.
  CurveArena& StepListArena() { return stepListArena_; }

  // Other names by which the main window and the dialogs know some fields.
#define BREVIX_FIELD_ALIAS(alias, field)                   \
  auto& alias() { return field; }                          \
  const auto& alias() const { return field; }
  BREVIX_FIELD_ALIAS(CreationBox, OriginalBox)
  BREVIX_FIELD_ALIAS(PenColour, PenColor)
  BREVIX_FIELD_ALIAS(ObjectFontName, FontName)
  BREVIX_FIELD_ALIAS(FillSpacing1, Fill1Spacing)
  BREVIX_FIELD_ALIAS(FillAngle1, Fill1Angle)
  BREVIX_FIELD_ALIAS(FillSpacing2, Fill2Spacing)
  BREVIX_FIELD_ALIAS(FillAngle2, Fill2Angle)
  BREVIX_FIELD_ALIAS(ObjectText, Text)
  BREVIX_FIELD_ALIAS(FontRotation, FontEscapement)
  BREVIX_FIELD_ALIAS(SerialRepeat, SerialEveryN)
  BREVIX_FIELD_ALIAS(SerialMarkCount, SerialMarkCounter)
  BREVIX_FIELD_ALIAS(SerialFillChar, SerialPadChar)
  BREVIX_FIELD_ALIAS(SerialNumber, SerialNumberText)
  BREVIX_FIELD_ALIAS(CounterMode, SerialSource)
  BREVIX_FIELD_ALIAS(ItemFile, TextFileName)
  BREVIX_FIELD_ALIAS(ItemCycle, TextFileLastLine)
  BREVIX_FIELD_ALIAS(ItemStart, TextFileFirstLine)
  BREVIX_FIELD_ALIAS(ItemCurrent, TextFileCurrentLine)
  BREVIX_FIELD_ALIAS(ItemText, TextFileLineText)
  BREVIX_FIELD_ALIAS(ModuleHeight, BarHeight)
  BREVIX_FIELD_ALIAS(BarCorrectionX, FillInset)
  BREVIX_FIELD_ALIAS(BarCorrectionY, FillInsetY)
  BREVIX_FIELD_ALIAS(BarColumns, BarcodeColumns)
  BREVIX_FIELD_ALIAS(BarTextMode, BarcodeTextMode)
  BREVIX_FIELD_ALIAS(CharRotation, ArcCharRotation)
  BREVIX_FIELD_ALIAS(EvenSpacing, ArcEvenSpacing)
  BREVIX_FIELD_ALIAS(GradLongInterval, GradLongEvery)
  BREVIX_FIELD_ALIAS(GradMiddleInterval, GradMiddleEvery)
  BREVIX_FIELD_ALIAS(GradLineCount, GradTickCount)
  BREVIX_FIELD_ALIAS(GradStartValue, GradValueStart)
  BREVIX_FIELD_ALIAS(GradMaxValue, GradValueMax)
  BREVIX_FIELD_ALIAS(GradIncrement, GradValueStep)
  BREVIX_FIELD_ALIAS(GradLabelDistance, GradLongLabelGap)
  BREVIX_FIELD_ALIAS(GradNumberFormat, GradValueFormat)
  BREVIX_FIELD_ALIAS(GradLabelRotation, GradLongLabelAngle)
  BREVIX_FIELD_ALIAS(GradLabelOffsetX, GradLongLabelShift)
  BREVIX_FIELD_ALIAS(GradMiddleLabelHeight, GradMiddleLabelSize)
  BREVIX_FIELD_ALIAS(GradMiddleLabelSpacing, GradMiddleLabelPitch)
  BREVIX_FIELD_ALIAS(GradMiddleLabelRotation, GradMiddleLabelAngle)
  BREVIX_FIELD_ALIAS(GradMiddleLabelOffsetX, GradMiddleLabelShift)
  BREVIX_FIELD_ALIAS(GradMiddleLabelDistance, GradMiddleLabelGap)
  BREVIX_FIELD_ALIAS(GradLongStrokeSpacing, GradLongStrokeGap)
  BREVIX_FIELD_ALIAS(GradMiddleStrokeSpacing, GradMiddleStrokeGap)
  BREVIX_FIELD_ALIAS(GradShortStrokeSpacing, GradShortStrokeGap)
  BREVIX_FIELD_ALIAS(GradNoNegative, GradAbsValues)
  BREVIX_FIELD_ALIAS(GradModulusIncrement, GradModulusStep)
  BREVIX_FIELD_ALIAS(GradExtraLabelHeight, GradExtraLabelSize)
  BREVIX_FIELD_ALIAS(GradExtraLabelSpacing, GradExtraLabelPitch)
  BREVIX_FIELD_ALIAS(GradExtraLabelRotation, GradExtraLabelAngle)
  BREVIX_FIELD_ALIAS(GradExtraLabelOffsetX, GradExtraLabelShift)
  BREVIX_FIELD_ALIAS(GradExtraLabelDistance, GradExtraLabelGap)
  BREVIX_FIELD_ALIAS(GradExtraLabelsReversed, GradExtraDescending)
  BREVIX_FIELD_ALIAS(GradExtraLinesOffsetX, GradExtraLinesX)
  BREVIX_FIELD_ALIAS(GradExtraLinesOffsetY, GradExtraLinesY)
  BREVIX_FIELD_ALIAS(GradCopySpacingX, GradCopyX)
  BREVIX_FIELD_ALIAS(GradCopySpacingY, GradCopyY)
  // One field: the start angle of a scale is where indexed marking starts the rotary axis.
  BREVIX_FIELD_ALIAS(AxisStartAngle, GradStartAngle)
  BREVIX_FIELD_ALIAS(ArrayFlag, ArrayMember)
  BREVIX_FIELD_ALIAS(ArraySourceFlag, ArrayOrigin)
  BREVIX_FIELD_ALIAS(ArrayCols, ArrayColumns)
  BREVIX_FIELD_ALIAS(ArrayRowPitch, ArraySpacingX)
  BREVIX_FIELD_ALIAS(ArrayColPitch, ArraySpacingY)
#undef BREVIX_FIELD_ALIAS

 private:
  void AppendSegment(SSegmentVector* curve);
  void TakeSegmentBox(const SSegmentVector& curve);
  std::int32_t AddPolyline(std::int16_t code, std::int32_t count, const double* points,
                           std::uint8_t penWidth, bool closeRing);
  // The box is taken, not yet announced: the caller calls NoteObjectBoxChanged.
  std::int32_t AddTwoPointLine(std::int16_t code, const double* points, std::uint8_t penWidth);
  // AddTwoPointLines's curves; may throw bad_alloc, leaving the curves made before it.
  void AddTwoPointRun(const double* lines, std::size_t count, std::uint8_t penWidth);
  std::int32_t AddShape(std::int16_t code, const double* points, std::uint8_t penWidth);
  std::int32_t AddPolyPolygon(std::int32_t rings, const double* data, std::uint8_t penWidth);
  // A curve made in this object's arena, with room for doubles points; freed only by
  // DestroySegment.
  SSegmentVector* NewSegment(std::int16_t code, std::int32_t count, std::uint8_t penWidth,
                             std::size_t doubles);
  // Room for doubles points from the arena, or the heap for a long curve; a failure
  // destroys the curve.
  void GiveRoom(SSegmentVector& curve, std::size_t doubles);
  SSegmentVector* CloneSegment(const SSegmentVector& source);
  void DestroySegment(SSegmentVector* curve) noexcept;
  void FreeSegments();
  void FollowStoredBox();
  void TransformCurvePoints(SSegmentVector& curve, int pointsToMove);

  CurveArena curveArena_;
  CurveArena stepListArena_;
  SSegmentVector* freeCurves_ = nullptr;  // destroyed curves' places, linked by Next
  // Whether a curve may hold heap storage, which FreeSegments must then give back: one was
  // given it here, or points somewhere grew onto the heap since the last check.
  bool heapCurves_ = false;
  std::uint64_t heapGrowthsSeen_ = CurvePoints::HeapGrowths();
};
