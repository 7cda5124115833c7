/*
 * Builds the curves of text in TrueType and SHX faces, and reports fonts or glyphs that are
 * missing. MakeText sends ".znf" names to MakeStrokeText. For any other face it gets a fit factor
 * by drawing the letter A once, measuring it and clearing the object's segments, then draws each
 * character with AddTrueTypeChar. AddTrueTypeChar gets an outline from CharOutline, which moves
 * penX, and passes it to AddCharFillsAndOutlines. Lengths are in micrometres and sizes in tenths
 * of a millimetre.
 */
#include "textgeom/text_object.h"

#include <cmath>

#include "document/geometry.h"
#include "document/object_data.h"
#include "textgeom/font_files.h"
#include "textgeom/glyph_outline.h"
#include "textgeom/hatch_lines.h"
#include "textgeom/shape_font.h"
#include "textgeom/stroke_text.h"
#include "textgeom/text_codes.h"

namespace {

constexpr std::int32_t kReferenceCode = 'A';

// The fit factor that makes the reference letter TextHeight millimetres tall; a face whose
// "A" has no outline is fitted by its em height instead.
double FitFactor(CObjectData& object, std::int32_t size) {
  // The reference letter is drawn into the object itself and the segments are then cleared, so
  // MakeText calls this before appending any character.
  double penX = 0;
  AddTrueTypeChar(&object, object.FontName, kReferenceCode, 1, size, 0, object.Italic, 0, 0.0,
                  penX, object.Fill1Angle, object.Fill1Spacing * 1000);
  const PolylineArray reference = ObjectCurvesToPolylines(object);
  object.ClearSegments();
  const double height = object.TextHeight * 1000;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (PolylineBounds(reference, minX, minY, maxX, maxY)) {
    // Example: TextHeight 2 gives a height of 2000; an A measuring 1600 at the trial size gives f
    // = 1.25, so MakeText draws at size 25.
    if (maxY > minY) return height / (maxY - minY);
    // If the outline has no height, its width is used instead.
    if (maxX > minX) return height / (maxX - minX);
  }
  const AnsiString face =
      ContainsNoCase(object.FontName, ".shx") ? ShapeFaceName(object.FontName) : object.FontName;
  const double nominal = FaceNominalHeight(face, size);
  // If the face reports no positive em height, the factor is 1.
  return nominal > 0 ? height / nominal : 1.0;
}

}  // namespace

bool IsStrokeFontName(const AnsiString& fontName) {
  const auto dot = fontName.rfind('.');
  // Only the last dot counts, and the match ignores case, so "a.ZNF" matches; a name without a dot
  // does not.
  return dot != AnsiString::npos && LowerFontName(fontName.substr(dot)) == ".znf";
}

PolylineArray ObjectCurvesToPolylines(const CObjectData& object) {
  PolylineArray array;
  std::int32_t n = 0;
  // The walk stops at a null link or at SegmentCount, whichever comes first.
  for (const SSegmentVector* c = object.FirstSegment; c && n < object.SegmentCount;
       c = c->Next, ++n) {
    // The count is clamped to the pairs actually stored, so the copy never runs past Points. Each
    // polyline is stored as its count followed by that many x, y pairs.
    const std::size_t count = std::min<std::size_t>(c->PointCount, c->Points.size() / 2);
    array.push_back(static_cast<double>(count));
    array.insert(array.end(), c->Points.begin(), c->Points.begin() + 2 * count);
  }
  return array;
}

void AddCharFillsAndOutlines(CObjectData* object, const PolylineArray& outline, double angle) {
  if (angle >= 180 || angle <= 0) angle = 0;
  if (object->Fill1Spacing * 1000 > 0) {
    AddHatchFill(*object, outline, object->Fill1Angle, object->Fill1Spacing * 1000,
                 angle != 90);
  }
  if (object->Fill2Spacing * 1000 > 0) {
    AddHatchFill(*object, outline, object->Fill2Angle, object->Fill2Spacing * 1000,
                 object->Fill2Angle != 90);
  }
  // Outlines are added after the hatch lines of both fills.
  ForEachPolyline(outline, [&](const double* points, std::size_t count) {
    object->AddSegment(META_POLYLINE, static_cast<std::int32_t>(count), points, 1);
  });
}

void AddTrueTypeChar(CObjectData* object, const AnsiString& fontName, std::int32_t code,
                     std::uint8_t charSet, std::int32_t size, std::int32_t weight,
                     std::uint8_t italic, std::int32_t escapement, double lineY, double& penX,
                     double angle, double /*spacing: the fills are the object's own*/) {
  if (!object) return;
  PolylineArray outline;
  CharOutline(fontName, code, charSet, size, weight, italic, escapement, lineY, penX, outline);
  AddCharFillsAndOutlines(object, outline, angle);
}

namespace {

// A file counts as readable when ReadFontFile on its Fonts path returns non-null.
bool Readable(std::string_view fileName) { return ReadFontFile(FontPath(fileName)) != nullptr; }

bool HasTwoByteCharacter(const AnsiString& text) {
  for (char c : text)
    if (static_cast<std::uint8_t>(c) >= 0x80) return true;
  return false;
}

}  // namespace

AnsiString MissingFontFile(const CObjectData& object, const AnsiString& text) {
  const AnsiString& name = object.FontName;
  if (IsStrokeFontName(name)) {
    // The checks run in order (code index, the font itself, then its two-byte face) and the first
    // missing file is returned.
    if (!Readable("Chinese.set")) return "Chinese.set";
    if (!Readable(name)) return name;
    // Two-byte characters of a font named in ASCII come from the shared Song face.
    const bool ownWide = !name.empty() && static_cast<std::uint8_t>(name[0]) >= 0x80;
    const AnsiString wide = ownWide ? name : AnsiString("宋体.znf");
    // The two-byte face is needed only when the text has a byte of 0x80 or more.
    if (HasTwoByteCharacter(text) && !Readable(wide)) return wide;
    return "";
  }
  if (ContainsNoCase(name, ".shx")) {
    if (!Readable(name)) return name;
    // An SHX font also needs the index file named by ShapeIndexPath.
    const AnsiString index = ShapeIndexPath(name);
    if (!Readable(index)) return index;
  }
  return "";
}

AnsiString MissingFaceCharacters(const CObjectData& object, const AnsiString& text) {
  const bool textKind = object.Kind == okText || object.Kind == okSerialText ||
                        object.Kind == okDateText || object.Kind == okArcText;
  if (!textKind || text.empty() || IsStrokeFontName(object.FontName) ||
      ContainsNoCase(object.FontName, ".shx"))
    return "";
  return CharactersTheFaceLacks(object.FontName, text, 1, object.Italic);
}

void MakeText(CObjectData* object, const AnsiString& text, std::uint8_t flag) {
  if (!object || text.empty()) return;
  if (IsStrokeFontName(object->FontName)) {
    MakeStrokeText(object, text, flag);
    return;
  }
  FontFileScope scope;
  // The trial size is TextHeight in tenths of a millimetre, truncated.
  const double f = FitFactor(*object, TruncToInt(object->TextHeight * 10));
  const std::int32_t size = TruncToInt(object->TextHeight * f * 10);
  double penX = 0, lineY = 0;
  ForEachTextCode(
      text,
      [&] {
        // A CR moves the line down by the text height plus the line spacing and returns penX to 0.
        // ForEachTextCode skips the byte after the CR.
        lineY += object->TextHeight * 1000;
        lineY += object->LineSpacing * 1000;
        penX = 0;
      },
      [&](std::int32_t code) {
        AddTrueTypeChar(object, object->FontName, code, 1, size, 0, object->Italic, 0, lineY,
                        penX, object->Fill1Angle, object->Fill1Spacing * 1000);
        // CharSpacing is added on top of the advance that CharOutline applies to penX.
        penX += object->CharSpacing * 1000;
      });
}
