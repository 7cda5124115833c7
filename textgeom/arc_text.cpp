/*
 * Lays text on a circular arc. MakeArcText sends stroke-font names to MakeStrokeArcText and all
 * other names to MakeTrueTypeArcText. The TrueType path first builds the text straight at the
 * unfitted size to get each character's advance and the ink height. It then clears those curves,
 * scales the size so the ink is TextHeight tall, turns each advance into a half angle with
 * HalfChordAngle, and places the characters one by one, each turned to its arc angle. The stroke
 * path lets LayStrokeText drive a StrokeArcLayout, whose pen x, y and angle t move on by ArcStep
 * after each glyph. With ArcEvenSpacing, both paths overwrite CharSpacing before placing.
 */
#include "textgeom/arc_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/field_size.h"
#include "document/geometry.h"
#include "document/object_data.h"
#include "textgeom/font_files.h"
#include "textgeom/glyph_outline.h"
#include "textgeom/graduation_label.h"
#include "textgeom/hatch_lines.h"
#include "textgeom/stroke_font.h"
#include "textgeom/stroke_text.h"
#include "textgeom/text_object.h"

namespace {

// The angle a spacing of mm millimetres adds on the arc; a radius of 0 has none to give.
double SpacingAngle(double mm, double radius) { return radius != 0 ? mm / radius : 0; }

// Lays every character out straight at the unfitted size; the advance of each one.
std::vector<double> MeasureTrueTypeAdvances(CObjectData& o, const AnsiString& text) {
  std::vector<double> advances;
  // The same unfitted size, TextHeight × 10 truncated, is used for every character, so the
  // advances can all be scaled by one factor later.
  const std::int32_t size = TruncToInt(o.TextHeight * 10);
  double x = 0, y = 0;
  // A line break drops y by one line and returns x to 0; the advances keep running in one list
  // across lines.
  ForEachTextCode(
      text,
      [&] {
        y += o.TextHeight * 100 + o.LineSpacing * 1000;
        x = 0;
      },
      [&](std::int32_t code) {
        // AddTrueTypeChar moves x past the character. CharSpacing is added only after the
        // difference is taken, so an advance never includes the spacing.
        const double before = x;
        // These curves are appended to the object only so that the caller can measure the ink
        // height; the caller clears them afterwards.
        AddTrueTypeChar(&o, o.FontName, code, 1, size, 0, o.Italic, 0, y, x, o.Fill1Angle,
                        o.Fill1Spacing * 1000);
        advances.push_back(x - before);
        x += o.CharSpacing * 1000;
      });
  return advances;
}

// The pitch that puts the first character's centre on the start angle and the last one's
// on the end angle.
double EvenTrueTypeSpacing(const CObjectData& o, const std::vector<double>& h) {
  const double r = o.ArcRadius;
  double s = 0;
  // Each half angle h gives an arc of 2·h·r mm, here in micrometres, so s is the arc taken by all
  // the characters.
  for (const double half : h) s += half * r * 2000;
  const double span = (o.ArcEndAngle - o.ArcStartAngle) * kShortPi * r * 1000 / 180;
  // The end characters count only half, because their centres sit on the two angles. Example: r =
  // 10, a 90° span (15708 µm) and h = {0.1, 0.1} give s = 4000 and (15708 − 4000 + 2000) / 1000 =
  // 13.708 mm of gap. This divides by h.size() − 1, so the caller calls it only for two or more
  // characters.
  return (span - s + h.front() * r * 1000 + h.back() * r * 1000) /
         (static_cast<double>(h.size() - 1) * 1000);
}

void PlaceTrueTypeArc(CObjectData& o, const AnsiString& text, const std::vector<double>& h,
                      double f) {
  const double r = o.ArcRadius;
  const std::int32_t size = TruncToInt(o.TextHeight * 10 * f);
  // d is the angle of the character's centre and e the angle of its leading edge. Starting e half
  // a character before ArcStartAngle puts the first centre on the start angle.
  double d = o.ArcStartAngle * kShortPi / 180, e = d - h.front();
  // The pen sits on the circle at (−r cos e, −r sin e) in micrometres.
  double penY = -std::sin(e) * r * 1000, penX = -std::cos(e) * r * 1000;
  std::size_t n = 0;
  ForEachTextCode(
      text,
      [&] {
        // A line break moves the pen off the circle by one fitted line and sets x to 0. The next
        // character is drawn there, and only then is the pen put back on the circle.
        penY += o.TextHeight * 100 * f + o.LineSpacing * 1000;
        penX = 0;
      },
      [&](std::int32_t code) {
        // Turning by kShortHalfPi − d about the pen point makes the glyph stand upright at angle
        // d.
        AddTrueTypeArcChar(&o, o.FontName, code, 1, size, 0, o.Italic, 0, penY, penX,
                           o.Fill1Angle, o.Fill1Spacing * 1000, kShortHalfPi - d);
        // The index is held at the last half angle, so more codes than measured advances reuse the
        // last one instead of reading past the end.
        const double half = h[std::min(n++, h.size() - 1)];
        // A positive spacing runs towards growing angles, 0 or less towards falling ones.
        const double step =
            (o.CharSpacing > 0 ? 2 * half : -2 * half) + SpacingAngle(o.CharSpacing, r);
        // e and d move by the same step, so they stay the same distance apart.
        e += step;
        d += step;
        penY = -std::sin(e) * r * 1000;
        penX = -std::cos(e) * r * 1000;
      });
}

void MakeTrueTypeArcText(CObjectData& o, const AnsiString& text) {
  FontFileScope scope;
  const std::vector<double> advances = MeasureTrueTypeAdvances(o, text);
  // The straight curves are copied into polylines before ClearSegments, because the height fit
  // needs their bounds.
  const PolylineArray measured = ObjectCurvesToPolylines(o);
  o.ClearSegments();
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Blanks alone have no height to fit: there is nothing to set on the arc.
  if (advances.empty() || !PolylineBounds(measured, minX, minY, maxX, maxY) || !(maxY > minY))
    return;
  // f is the ratio of the wanted height to the measured ink height. Example: TextHeight 5 and an
  // ink height of 4000 µm give f = 1.25.
  const double f = o.TextHeight * 1000 / (maxY - minY);
  std::vector<double> h;
  // Each scaled advance is treated as a chord on the arc (radius in micrometres), which gives the
  // character's half angle.
  for (const double advance : advances) h.push_back(HalfChordAngle(advance * f, o.ArcRadius * 1000));
  // A single character has no gap to divide, so CharSpacing is left as it is.
  if (o.ArcEvenSpacing && h.size() > 1) o.CharSpacing = EvenTrueTypeSpacing(o, h);
  PlaceTrueTypeArc(o, text, h, f);
}

// Stroke arc text: the pen and the arc angle t, in font units of s millimetres.
struct StrokeArcLayout : StrokePen {
  // rho is the radius in font units, since s is millimetres per unit.
  double rho = object.ArcRadius / s;
  double t = 0;

  // The cell a character takes on the arc (for the even-spacing sum).
  std::int32_t WideCell(std::uint16_t code) const {
    const std::int32_t w = StrokeGlyphWidth(wideFont, code);
    if (IsCellStartPunctuation(code)) return kStrokeWideCell;
    if (IsCellEndPunctuation(code)) return w;
    return w + (kStrokeWideCell - w) / 2;
  }
  std::int32_t NarrowCell(std::uint8_t byte) const {
    if (byte == ' ') return kStrokeCell;
    const std::int32_t w = StrokeGlyphWidth(ownFont, StrokeCodeOfByte(byte));
    if (w > kStrokeCell) return w;
    // Glyphs at least as wide as the narrow cell, and the digit '1', get two thirds of the cell's
    // slack. Integer division truncates each share.
    if (w >= kStrokeNarrowCell || byte == '1') return 2 * ((kStrokeCell - w) / 3) + w;
    return w + (kStrokeNarrowCell - w) / 2;
  }
  double EvenSpacing(const AnsiString& text) const;

  void Glyph(const AnsiString& font, std::uint16_t code) {
    AddStrokeArcGlyph(&object, font, code, x, y, s, 1.0, kShortHalfPi - t);
  }
  void ArcStep(std::int32_t d) {
    // a is the angle of chord d plus the spacing angle. q is the chord that a spans on rho, so
    // with no spacing q equals d. Example: rho = 100 and d = 10 give a ≈ 0.10004 and q = 10.
    const double a = 2 * HalfChordAngle(d, rho) + SpacingAngle(object.CharSpacing, object.ArcRadius);
    const double q = 2 * rho * std::sin(a / 2);
    // The pen moves along that chord, whose direction lies between the angles t and t + a, and t
    // then moves on by a.
    x += std::cos((kShortPi - a) / 2 - t) * q;
    y -= std::sin((kShortPi - a) / 2 - t) * q;
    t += a;
  }
  void Wide(std::uint16_t code);
  void Narrow(std::uint8_t byte);
};

double StrokeArcLayout::EvenSpacing(const AnsiString& text) const {
  double arcs = 0;
  std::int32_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++count) {
    const std::uint8_t b = TextByteAt(text, i);
    if (b == '\r') {
      ++i;
      continue;
    }
    // A byte of 0x80 or more is a lead byte: it is read together with the next byte as one wide
    // code.
    const std::int32_t d = b >= 0x80 ? WideCell(StrokeCodeOfPair(b, TextByteAt(text, ++i)))
                                     : NarrowCell(b);
    // Each cell is converted to the arc length it covers in millimetres.
    arcs += 2 * object.ArcRadius * HalfChordAngle(d * s, object.ArcRadius);
  }
  if (count <= 1) return object.CharSpacing;
  const double span = (object.ArcEndAngle - object.ArcStartAngle) * kShortPi * object.ArcRadius / 180;
  // The gap is the span's arc length minus the cells' arcs, shared among the count − 1 gaps
  // between characters.
  return (span - arcs) / (count - 1);
}

void StrokeArcLayout::Wide(std::uint16_t code) {
  const std::int32_t w = StrokeGlyphWidth(wideFont, code);
  std::int32_t d = w;
  if (IsCellStartPunctuation(code)) {
    d = kStrokeWideCell;
  } else if (IsCellEndPunctuation(code)) {
    // Closing punctuation is pushed to the far end of its cell, and its advance is only its own
    // width.
    x += kStrokeWideCell - w;
  } else {
    // Other characters are centred in the wide cell, and the advance covers the width plus the
    // leading slack.
    const std::int32_t off = (kStrokeWideCell - w) / 2;
    x += off;
    d = w + off;
  }
  Glyph(wideFont, code);
  ArcStep(d);
}

void StrokeArcLayout::Narrow(std::uint8_t byte) {
  if (byte == ' ') {
    // A space moves x straight along and makes no ArcStep, so t does not change.
    x += object.CharSpacing / s + kStrokeCell;
    return;
  }
  const std::uint16_t code = StrokeCodeOfByte(byte);
  const std::int32_t w = StrokeGlyphWidth(ownFont, code);
  std::int32_t off = 0, d = w;
  // Glyphs wider than a cell get no offset and advance by their own width.
  if (w <= kStrokeCell) {
    if (byte == '1') {
      // The digit '1' sits a third of the slack in, and it advances by twice that offset plus its
      // width.
      off = (kStrokeCell - w) / 3;
      d = 2 * off + w;
    } else {
      off = w >= kStrokeNarrowCell ? (kStrokeCell - w) / 2 : (kStrokeNarrowCell - w) / 2;
      d = off + w;
    }
  }
  x += off;
  Glyph(ownFont, code);
  ArcStep(d);
}

}  // namespace

double HalfChordAngle(double chord, double radius) {
  double a = chord / (2 * radius);
  // a == a fails only for NaN, which comes from 0/0 here. A positive chord on radius 0 gives
  // infinity, which the clamp turns into asin(1), a quarter turn.
  if (!(a == a)) a = 0;  // no chord on no circle
  return std::asin(std::clamp(a, -1.0, 1.0));
}

void AddTrueTypeArcChar(CObjectData* object, const AnsiString& fontName, std::int32_t code,
                        std::uint8_t charSet, std::int32_t size, std::int32_t weight,
                        std::uint8_t italic, std::int32_t escapement, double lineY,
                        double& penX, double angle, double /*spacing: the object's own*/,
                        double turn) {
  if (!object) return;
  // The pen point is saved before CharOutlineRotated advances penX, because the glyph must turn
  // about where it started.
  const double cx = penX, cy = lineY;
  PolylineArray outline;
  CharOutlineRotated(object->ArcCharRotation, fontName, code, charSet, size, weight, italic,
                     escapement, lineY, penX, outline);
  const double c = std::cos(turn), s = std::sin(turn);
  ForEachPolyline(outline, [&](const double* first, std::size_t count) {
    // outline is local, so writing its points in place changes nothing outside this call.
    auto* p = const_cast<double*>(first);
    for (std::size_t i = 0; i < count; ++i) {
      const double dx = p[2 * i] - cx, dy = p[2 * i + 1] - cy;
      p[2 * i] = cx + c * dx + s * dy;
      // Each point is turned by turn about (cx, cy) with x' = c·dx + s·dy and y' = c·dy − s·dx.
      p[2 * i + 1] = cy + c * dy - s * dx;
    }
  });
  // The fills are built from the already turned outline.
  AddCharFillsAndOutlines(object, outline, angle);
}

int AddStrokeArcGlyph(CObjectData* object, const AnsiString& fontPath, std::uint16_t code,
                      double x0, double y0, double s, double k, double turn) {
  if (!object) return 0;
  // The baseline lift b, in font units, is added to y before the point is turned, so it moves with
  // the glyph.
  const double b = StrokeBaselineLift(fontPath, k);
  std::vector<std::vector<std::int16_t>> strokes;
  if (!ReadStrokeGlyph(fontPath, code, strokes)) return 0;
  const double c = std::cos(turn), sn = std::sin(turn);
  std::vector<double> points;
  for (const auto& stroke : strokes) {
    points.clear();
    // Points are x, y pairs; an odd trailing value is ignored.
    for (std::size_t i = 0; i + 1 < stroke.size(); i += 2) {
      const double dx = k * stroke[i], dy = k * stroke[i + 1] + b;
      // Font units times s give millimetres, and × 1000 gives document micrometres.
      points.push_back(s * (x0 + c * dx + sn * dy) * 1000);
      points.push_back(s * (y0 + c * dy - sn * dx) * 1000);
    }
    // Strokes with fewer than two points add nothing.
    if (points.size() >= 4)
      object->AddSegment(META_POLYLINE, static_cast<std::int32_t>(points.size() / 2),
                         points.data(), 1);
  }
  return 0;
}

void MakeStrokeArcText(CObjectData* object, const AnsiString& text) {
  if (!object || text.empty()) return;
  FontFileScope scope;
  const double s = StrokeTextScale(object, text, false);
  // A zero scale would place every glyph at one point.
  if (s == 0) return;  // a zero height has no size to lay out at
  StrokeArcLayout layout{{*object, StrokeFontPath(*object), StrokeWideFontPath(*object), s}};
  // This runs before the pen is placed, because ArcStep reads CharSpacing through SpacingAngle.
  if (object->ArcEvenSpacing) object->CharSpacing = layout.EvenSpacing(text);
  layout.t = object->ArcStartAngle * kShortPi / 180;
  layout.x = -std::cos(layout.t) * layout.rho;
  // The pen starts on the circle of radius rho at the start angle.
  layout.y = std::sin(layout.t) * layout.rho;
  LayStrokeText(text, layout);
}

void MakeArcText(CObjectData* object, const AnsiString& text) {
  if (!object || text.empty()) return;
  if (IsStrokeFontName(object->FontName)) {
    MakeStrokeArcText(object, text);
    return;
  }
  MakeTrueTypeArcText(*object, text);
}
