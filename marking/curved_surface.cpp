// Curved-surface marking on the rotary axis. The indexed run turns the axis so that each
// object comes under the lens and marks it at the field centre; serial and date texts can go
// one character at a time with an axis turn between characters, graduations tick by tick.
// The smart run chooses that per object, and marks what does not fit the field in the
// continuous motion.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "document/field_size.h"
#include "document/geometry.h"
#include "document/lay_data.h"
#include "document/regeneration.h"
#include "document/text_fill_flags.h"
#include "document/variable_content.h"
#include "marking/curved_axis.h"
#include "marking/engine_internal.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/mark_type.h"
#include "marking/marking_run.h"
#include "marking/marking_ui.h"
#include "marking/system_parameters.h"
#include "textgeom/font_files.h"
#include "textgeom/text_object.h"

namespace {

// Percent settings of an object as factors. The indexed run takes anything below 1 percent
// as 100; the smart run takes every value but 0 as it stands.
double IndexedFactor(double percent) { return percent >= 1 ? percent / 100 : 1.0; }
double SmartFactor(double percent) { return std::fabs(percent) >= 1e-9 ? percent / 100 : 1.0; }

std::int64_t HalfField() {
  return curved::DrumAxisIsY() ? TruncToInt(FieldHeightUm * 0.5) : TruncToInt(FieldWidthUm * 0.5);
}
std::int64_t ScanHalf() { return curved::DrumAxisIsY() ? ScanSizeYUm / 2 : ScanSizeXUm / 2; }

// Where a box stands round the drum, in document micrometres.
std::int64_t DrumCoordinate(const DBOX& box) {
  return curved::DrumAxisIsY() ? TruncToInt((box.y0 + box.y1) / 2)
                               : TruncToInt((box.x0 + box.x1) / 2);
}

// The axis position in pulses that brings drum coordinate p under the lens, scaled by k.
std::int64_t AxisTarget(std::int64_t p, double k) {
  const std::int64_t pulses = (p - HalfField()) * PlsPerMM / 1000;
  const double target = std::trunc(static_cast<double>(pulses) * k);
  return std::isfinite(target) ? static_cast<std::int64_t>(std::fmod(target, 1e15)) : 0;
}

bool HasExtent(const DBOX& box) { return box.x1 - box.x0 > 0 || box.y1 - box.y0 > 0; }

// The text a variable or plain text object marks character by character.
AnsiString SourceText(const CObjectData& object) {
  switch (object.Kind) {
    case okSerialText: return SerialContentText(object);
    case okDateText: return FormatDateText(static_cast<std::uint32_t>(object.DateFormat));
    case okText: return object.Text.str();
    default: return "";
  }
}

// Clears the piece and generates text into it in the object's frame; false when that gave
// nothing to mark.
bool GenerateInFrame(CObjectData& piece, const AnsiString& text, const double (&frame)[3][3]) {
  piece.ClearSegments();
  MakeText(&piece, text, 0);
  curved::ApplyFrame(piece, frame);
  return piece.SegmentCount > 0 && HasExtent(piece.Box);
}

// A part marked without its serial number is worse than none: the run stops here.
void ReportUnbuiltText(const CObjectData& object, std::int32_t index) {
  const AnsiString font = MissingFontFile(object, "A");
  AnsiString text = "对象 " + IntToStr(index + 1) + " 的文字无法生成，标刻已停止";
  if (!font.empty()) text += "：缺少字体文件 " + font;
  marking_ui::ShowMessageBox(text.c_str(), "标刻");
}

// A whole object's copy moved so its box is centred under the lens along the drum.
void CentreAlongDrum(CObjectData& s) {
  const DBOX b = s.Box;
  if (curved::DrumAxisIsY())
    s.MoveBy(b.x0, static_cast<double>(ScanHalf()) - (b.y1 - b.y0) / 2, true);
  else
    s.MoveBy(static_cast<double>(ScanHalf()) - (b.x1 - b.x0) / 2, b.y0, true);
}

// Where the pieces of an object go: each is generated alone in the object's frame and
// shifted along the drum by the offset that centres the letter "A" under the lens.
struct PiecePlace {
  double frame[3][3];
  DBOX a;
  double offX = 0, offY = 0;
};

// Generates the letter "A" into piece (a copy of the object) and takes the pieces' place
// from it; false when the font gives no "A".
bool PlacePieces(CObjectData& piece, PiecePlace& place) {
  std::copy(&piece.Matrix[0][0], &piece.Matrix[0][0] + 9, &place.frame[0][0]);
  if (!GenerateInFrame(piece, "A", place.frame)) return false;
  const DBOX& a = place.a = piece.Box;
  place.offX = ScanSizeXUm / 2 - (a.x0 + a.x1) / 2;
  place.offY = ScanSizeYUm / 2 - (a.y0 + a.y1) / 2;
  return true;
}

// Each character is generated alone, so all stand at the letter "A"'s place; between two
// the axis turns by their distance along the text, scaled by kc (spaces add theirs without
// marking).
void ForEachCharacter(const AnsiString& text, CObjectData& s, const PiecePlace& place,
                      double kc, const curved::PieceVisit& visit) {
  const double halfA = (place.a.x1 - place.a.x0) / 2;
  const double spacing = s.CharSpacing * 1000;
  double prev = 0;
  std::int64_t acc = 0;
  for (std::size_t i = 0; i < text.size();) {
    const bool first = i == 0;
    const std::size_t length =
        static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
    const AnsiString character = text.substr(i, length);
    i += length;
    const bool blank = character == " " || !GenerateInFrame(s, character, place.frame);
    const double half = blank ? halfA : (s.Box.x1 - s.Box.x0) / 2;
    if (MonoSpaceFlag) {
      acc = TruncToInt(spacing + halfA + halfA + static_cast<double>(acc));
    } else {
      acc = TruncToInt(spacing + prev + half + static_cast<double>(acc));
      prev = half;
    }
    if (blank) continue;
    curved::ShiftAlongDrum(s, place.offX, place.offY);
    std::optional<std::int64_t> turn;
    if (!first) {
      const auto n = static_cast<std::int64_t>(std::trunc(
          static_cast<double>(acc * PlsPerMM / 1000) * kc));
      if (n != 0) turn = n;
    }
    acc = 0;
    if (!visit(s, turn)) break;
  }
}

// The object's text or graduation ticks in piece, one at a time where the run puts them.
void ForEachPiece(const CObjectData& object, CObjectData& piece, const PiecePlace& place,
                  double kc, const curved::PieceVisit& visit) {
  if (object.Kind == okGraduation)
    curved::ForEachTick(piece, place.offX, place.offY, visit);
  else
    ForEachCharacter(SourceText(object), piece, place, kc, visit);
}

// What a run changes for itself comes back on every way out, with the laser off: the scale
// and the engine's motion (a smart run's objects each take their own).
struct CurvedRunRestore {
  explicit CurvedRunRestore(CLayerMark& e) : engine(e) {}
  CLayerMark& engine;
  double zScale = ZScale;
  CurvedRunRestore(const CurvedRunRestore&) = delete;
  CurvedRunRestore& operator=(const CurvedRunRestore&) = delete;
  ~CurvedRunRestore() {
    engine.SetMotion(kMotionOfMarkType);
    ZScale = zScale;
    LaserOff();
  }
};

}  // namespace

// One curved-surface run of the engine: the start and end on the axis, and the two ways
// an object is marked under the lens.
class CurvedRun {
 public:
  CurvedRun(CLayerMark& engine, double (*factor)(double)) : engine_(engine), factor_(factor) {}

  void Begin(const CLayData& document) {
    engine_.BeamFromGalvo();
    engine_.StartProgress(document);
    curved::HomeAxis();
    DelayMicroseconds(Delay);
  }

  // After an object: the progress, the window messages; true when the run must end.
  bool AfterObject() {
    RunObserver& run = engine_.Run();
    run.AdvanceProgress(progress_);
    run.PumpMessages();
    return run.StopRequested();
  }

  void End() {
    scratch_.reset();
    LaserOff();
    if (position_zero == 1) JumpToOrigin(GalvoWalkX(), GalvoWalkY(), 15, 10);
    curved::HomeAxis();
  }

  // The axis turned to the object's place round the drum, the object marked with its box
  // centred under the lens. A copy is moved, so the document never changes.
  void MarkWhole(const CObjectData& object, double k) {
    curved::TurnAxisTo(AxisTarget(DrumCoordinate(object.Box), k));
    scratch_ = std::make_unique<CObjectData>(object);
    CentreAlongDrum(*scratch_);
    engine_.MarkObject(scratch_.get(), progress_);
  }

  // The object marked where it stands, its curves in the continuous motion.
  void MarkInPlace(CObjectData& object) { engine_.MarkObject(&object, progress_); }

  // The object's text (or graduation ticks) one piece at a time under the lens. The first
  // piece goes to the start angle (fromStartAngle) or to where the letter "A" of the object
  // stands. False, after a message, when the object's font gives no letter "A": the run ends.
  bool MarkPieces(const CObjectData& object, std::int32_t index, bool fromStartAngle, double k) {
    FontFileScope fonts;
    scratch_ = std::make_unique<CObjectData>(object);
    PiecePlace place;
    if (!PlacePieces(*scratch_, place)) {
      ReportUnbuiltText(object, index);
      return false;
    }
    if (fromStartAngle)
      curved::TurnAxisTo(
          static_cast<std::int64_t>(std::trunc(PlsNum * object.AxisStartAngle() * (1.0 / 360))));
    else
      curved::TurnAxisTo(AxisTarget(DrumCoordinate(place.a), k));
    ForEachPiece(object, *scratch_, place, factor_(object.CvMoreColSpace),
                 [this](CObjectData& piece, std::optional<std::int64_t> turn) {
                   return engine_.MarkPiece(piece, turn, progress_);
                 });
    return true;
  }

 private:
  CLayerMark& engine_;
  double (*factor_)(double);
  std::unique_ptr<CObjectData> scratch_;
  std::int32_t progress_ = 0;
};

namespace {

bool IsVariableText(const CObjectData& o) { return o.Kind == okSerialText || o.Kind == okDateText; }

// The indexed run marks graduations tick by tick and variable texts with a character step
// one character at a time; everything else whole.
bool IndexedInPieces(const CObjectData& o) {
  return o.Kind == okGraduation || (o.CvMoreColSpace != 0 && IsVariableText(o));
}

// Across the drum the curved runs leave an object where it stands: there it must lie in the
// field.
bool LeavesTheFieldAcross(const CObjectData& o) {
  const DBOX& b = o.Box;
  const bool drumY = curved::DrumAxisIsY();
  const double acrossLow = drumY ? b.x0 : b.y0, acrossHigh = drumY ? b.x1 : b.y1;
  return acrossLow < 0 || acrossHigh > (drumY ? FieldWidthUm : FieldHeightUm);
}

// The indexed run turns each object (or piece) to the lens centre along the drum: what is
// longer than the field along it, or leaves the field across it, the lens cannot reach.
bool BeyondIndexedReach(const CObjectData& o) {
  if (LeavesTheFieldAcross(o)) return true;
  const DBOX& b = o.Box;
  const bool drumY = curved::DrumAxisIsY();
  const double along = drumY ? b.y1 - b.y0 : b.x1 - b.x0;
  return !IndexedInPieces(o) && along > (drumY ? FieldHeightUm : FieldWidthUm);
}

// How the smart run marks an object: 2 whole, 1 piece by piece, 0 in the continuous
// motion, -1 not at all.
int SmartMode(const CObjectData& o) {
  if (o.AxisMode != 0 && o.AxisMode != 1 && o.AxisMode != 2) return -1;
  if (o.AxisMode == 0) return 0;
  const DBOX& b = o.Box;
  if (b.y1 - b.y0 > FieldHeightUm || b.x1 - b.x0 > FieldWidthUm) return 0;
  if (o.AxisMode == 2) return 2;
  return IsVariableText(o) || o.Kind == okGraduation ? 1 : 2;
}

// The lens terms and the zero offsets can take a point placed inside the field beyond the
// codes, where the output's guard would stop the run with the laser on. The checks place the
// object (or each of its pieces) as the run does and walk it with its pen as the run walks it.
bool WholeLeavesCodes(const CObjectData& object, const CParameterArray& pens, bool continuous) {
  CObjectData placed(object);
  CentreAlongDrum(placed);
  return engine::CurvesLeaveCodes(placed, pens, continuous);
}

bool PiecesLeaveCodes(const CObjectData& object, const CParameterArray& pens, bool continuous) {
  FontFileScope fonts;
  CObjectData piece(object);
  PiecePlace place;
  if (!PlacePieces(piece, place)) return false;  // the run stops there, with its message
  bool leaves = false;
  ForEachPiece(object, piece, place, 1.0, [&](CObjectData& p, std::optional<std::int64_t>) {
    leaves = engine::CurvesLeaveCodes(p, pens, continuous);
    return !leaves;
  });
  return leaves;
}

bool IndexedCannotMark(const CObjectData& o, const CParameterArray& pens) {
  if (BeyondIndexedReach(o)) return true;
  const bool continuous = MarkTypeInUse().continuous;
  return IndexedInPieces(o) ? PiecesLeaveCodes(o, pens, continuous)
                            : WholeLeavesCodes(o, pens, continuous);
}

// The pieces are generated from the object's text at each run: a serial number's next value,
// the date of the moment.
AnsiString IndexedPieceText(const CObjectData& o) {
  return IndexedInPieces(o) ? SourceText(o) : AnsiString();
}

// Along the drum the smart run turns each object under the lens (one longer than the field
// goes through the continuous motion); across it the object must lie in the field.
bool SmartCannotMark(const CObjectData& o, const CParameterArray& pens) {
  if (LeavesTheFieldAcross(o)) return true;
  switch (SmartMode(o)) {
    case 2: return WholeLeavesCodes(o, pens, false);
    case 1: return PiecesLeaveCodes(o, pens, false);
    case 0: return engine::CurvesLeaveCodes(o, pens, true);
    default: return false;
  }
}

AnsiString SmartPieceText(const CObjectData& o) {
  return SmartMode(o) == 1 ? SourceText(o) : AnsiString();
}

}  // namespace

namespace {

// One run over the markable objects in list order, each with its own pen; markOne decides
// how an object goes under the lens and returns false when the run must end there.
template <typename MarkOne>
void RunOverObjects(CLayerMark& engine, CLayData& document, double (*factor)(double),
                    MarkOne markOne) {
  CurvedRunRestore state(engine);
  CurvedRun run(engine, factor);
  run.Begin(document);
  std::int32_t i = 0;
  for (CObjectData* o = document.Head; o && i < document.ObjectCount; o = o->Next, ++i) {
    if (!IsMarkableObject(*o)) continue;
    engine.SelectPen(o->PenIndex);
    if (!markOne(run, state, *o, i)) break;
    if (run.AfterObject()) break;
  }
  run.End();
}

}  // namespace

RunResult CLayerMark::MarkDocumentIndexed(CLayData* document) {
  if (!document) return {};
  const MarkingRun running(RunStart::Within, RunMotion::MarkType);
  if (!running || RefuseUnreachable(document, {&IndexedCannotMark, &IndexedPieceText}))
    return {RunOutcome::Refused};
  RunOverObjects(*this, *document, &IndexedFactor,
                 [](CurvedRun& run, const CurvedRunRestore&, CObjectData& o, std::int32_t i) {
                   const double k = IndexedFactor(o.CvAngle);
                   if (IndexedInPieces(o)) return run.MarkPieces(o, i, o.Kind != okDateText, k);
                   run.MarkWhole(o, k);
                   return true;
                 });
  return Ended();
}

RunResult CLayerMark::MarkDocumentSmart(CLayData* document) {
  if (!document) return {};
  const MarkingRun running(RunStart::Within, RunMotion::MarkType);
  if (!running || RefuseUnreachable(document, {&SmartCannotMark, &SmartPieceText}))
    return {RunOutcome::Refused};
  RunOverObjects(*this, *document, &SmartFactor,
                 [](CurvedRun& run, const CurvedRunRestore& state, CObjectData& o, std::int32_t i) {
                   ZScale = SmartFactor(o.CvScale);
                   const double k = SmartFactor(o.CvAngle);
                   CLayerMark& engine = state.engine;
                   engine.SetMotion(kMotionOfMarkType);
                   switch (SmartMode(o)) {
                     case 2:
                       engine.SetMotion(kMarkIndexed);
                       run.MarkWhole(o, k);
                       break;
                     case 1:
                       engine.SetMotion(kMarkFlat);
                       return run.MarkPieces(o, i, false, k);
                     case 0:
                       engine.SetMotion(kMarkContinuous);
                       run.MarkInPlace(o);
                       break;
                     default:
                       break;
                   }
                   return true;
                 });
  return Ended();
}
