// CObjectData::Regenerate: the object dialog's working copy hands its settings over and the
// object is rebuilt where it stood, at its size and rotation.
#include "document/regeneration.h"

#include <algorithm>
#include <exception>

#include "document/generators.h"
#include "document/geometry.h"
#include "document/object_data.h"
#include "document/variable_content.h"

namespace {

AnsiString MissingFontFailure(const CObjectData& object, const AnsiString& text) {
  const auto missing = RegisteredTextGenerators().MissingFont;
  if (!missing || text.empty()) return "";
  const AnsiString font = missing(object, text);
  return font.empty() ? AnsiString() : "缺少字体文件 " + font;
}

}  // namespace

AnsiString MissingCharactersNote(const CObjectData& object, const AnsiString& text) {
  const auto missing = RegisteredTextGenerators().MissingCharacters;
  if (!missing || text.empty()) return "";
  const AnsiString characters = missing(object, text);
  return characters.empty() ? AnsiString()
                            : "字体 " + object.FontName + " 缺少字符：" + characters;
}

bool GenerateCurvesSafely(CObjectData& object, const AnsiString& text) {
  const DBOX before = object.Box;
  object.ClearSegments();
  object.BuildFailure.clear();
  bool built = false;
  try {
    built = GenerateObjectCurves(object, text);
  } catch (const std::exception& e) {
    object.ClearSegments();  // no half-built symbol
    object.BuildFailure = *e.what() ? e.what() : "?";
  }
  if (object.SegmentCount > 0) {
    object.BuildFailure.clear();
    return built;
  }
  if (object.BuildFailure.empty()) object.BuildFailure = MissingFontFailure(object, text);
  if (object.BuildFailure.empty()) object.BuildFailure = MissingCharactersNote(object, text);
  // An object that could not be built keeps the box it stood in.
  if (!object.BuildFailure.empty()) {
    object.Box = before;
    NoteObjectBoxChanged();
  }
  return built && object.BuildFailure.empty();
}

bool GenerateCurvesNotingMissing(CObjectData& object, const AnsiString& text) {
  const bool built = GenerateCurvesSafely(object, text);
  if (object.SegmentCount > 0) object.BuildFailure = MissingCharactersNote(object, text);
  return built;
}

// A width read from a damaged file could ask for a padding of gigabytes; no text field of
// the system holds more than 255 characters, so no padding needs to go beyond that.
constexpr std::int32_t kLongestSerialWidth = 255;

AnsiString SerialContentText(const CObjectData& object) {
  return FormatSerialText(object.SerialPrefix.str(), object.SerialNumberText.str(),
                          object.SerialSuffix.str(),
                          std::min(object.SerialWidth, kLongestSerialWidth));
}

namespace {

void CopyContentSettings(ObjectAttributes& to, const ObjectAttributes& from) {
  to.SerialWidth = from.SerialWidth;
  to.SerialEveryN = from.SerialEveryN;
  to.SerialMarkCounter = from.SerialMarkCounter;
  to.SerialPadChar = from.SerialPadChar;
  to.TextHeight = from.TextHeight;
  to.FontName = from.FontName;
  to.BoldWeight = from.BoldWeight;
  to.NormalWeight = from.NormalWeight;
  to.Italic = from.Italic;
  to.BarFillSpacing = from.BarFillSpacing;
  to.Fill1Spacing = from.Fill1Spacing;
  to.Fill1Angle = from.Fill1Angle;
  to.Fill2Spacing = from.Fill2Spacing;
  to.Fill2Angle = from.Fill2Angle;
  to.CharSpacing = from.CharSpacing;
  to.LineSpacing = from.LineSpacing;
  to.Text = from.Text;
  to.SerialPrefix = from.SerialPrefix;
  to.SerialNumberText = from.SerialNumberText;
  to.SerialSuffix = from.SerialSuffix;
  to.SerialSource = from.SerialSource;
  to.TextFileName = from.TextFileName;
  to.TextFileLastLine = from.TextFileLastLine;
  to.TextFileFirstLine = from.TextFileFirstLine;
  to.TextFileCurrentLine = from.TextFileCurrentLine;
  to.TextFileLineText = from.TextFileLineText;
  to.BarcodeType = from.BarcodeType;
  to.ModuleWidth = from.ModuleWidth;
  to.BarHeight = from.BarHeight;
  to.FillInset = from.FillInset;
  to.FillInsetY = from.FillInsetY;
  to.BarcodeColumns = from.BarcodeColumns;
  to.BarcodeTextMode = from.BarcodeTextMode;
  to.DateFormat = from.DateFormat;
  to.ArcRadius = from.ArcRadius;
  to.ArcStartAngle = from.ArcStartAngle;
  to.ArcEndAngle = from.ArcEndAngle;
  to.ArcCharRotation = from.ArcCharRotation;
  to.ArcSpareValue = from.ArcSpareValue;
  to.ArcSpareFlag = from.ArcSpareFlag;
  to.ArcEvenSpacing = from.ArcEvenSpacing;
  to.ArrayMember = from.ArrayMember;
  to.SpareWordA = from.SpareWordA;
  to.ArrayOrigin = from.ArrayOrigin;
  to.SpareWordB = from.SpareWordB;
  to.ArrayColumns = from.ArrayColumns;
  to.ArrayRows = from.ArrayRows;
  to.ArraySpacingX = from.ArraySpacingX;
  to.ArraySpacingY = from.ArraySpacingY;
  to.CvAngle = from.CvAngle;
  to.CvScale = from.CvScale;
  to.FillMode = from.FillMode;
  to.AxisMode = from.AxisMode;
  to.RepeatCount = from.RepeatCount;
}

enum class Fit { Size, Keep, None };

// The content text and whether the object takes its old size again afterwards.
Fit ContentOf(const CObjectData& object, AnsiString& text) {
  switch (object.Kind) {
    case okText:
    case okArcText:
      text = object.Text.str();
      return Fit::Size;
    case okSerialText:
      text = SerialContentText(object);
      return Fit::Size;
    case okDateText:
      text = FormatDateText(static_cast<std::uint32_t>(object.DateFormat));
      return Fit::Size;
    case okDataMatrix:
    case okPdf417:
    case okLinearBarcode:
      text = SerialContentText(object);  // barcodes keep the size their generator gives
      return Fit::Keep;
    default:
      return Fit::None;
  }
}

// Factor that brings extent back to wanted; 1 where the new extent gives none.
double FitFactor(double wanted, double extent) { return extent > 0 ? wanted / extent : 1.0; }

}  // namespace

void CObjectData::Regenerate(const CObjectData* source) {
  if (!source || source->SegmentCount <= 0 || source->Kind != Kind) return;
  const DBOX was = Box;
  const DPOINT centre = Centre;
  const double angle = Angle;
  CopyContentSettings(*this, *source);
  AnsiString text;
  const Fit fit = ContentOf(*this, text);
  if (fit == Fit::None) return;
  GenerateCurvesSafely(*this, text);
  // An object left without curves has no box to turn, place or size.
  if (SegmentCount <= 0 || Box.IsEmpty()) return;
  RotateBy(centre.x, centre.y, angle);
  if (was.IsEmpty()) return;
  MoveBy(was.x0, was.y0, true, nullptr);
  if (fit == Fit::Size)
    ScaleBy(Box.x0, Box.y0, FitFactor(was.x1 - was.x0, Box.x1 - Box.x0),
            FitFactor(was.y1 - was.y0, Box.y1 - Box.y0));
}
