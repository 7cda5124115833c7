/*
 * Draws graduation labels into a CObjectData, either as TrueType outlines or as stroke-font
 * glyphs, centred on an anchor and turned by GradLongLabelAngle. MeasureLabelScale draws a "0"
 * once to find the factor that makes a digit stand TextHeight tall, and it clears the object's
 * curves before and after doing so. AddLabelText places each character itself at a fixed pitch
 * along the turned direction through AddTrueTypeCharRotated. For stroke fonts it hands the label
 * to AddStrokeLabel, which steps and wraps in glyph units and draws through AddStrokeGlyphRotated.
 * Every operation reads TextHeight, CharSpacing and the angle and shift fields from the object at
 * the time of the call.
 */
#include "textgeom/graduation_label.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "document/field_size.h"
#include "document/geometry.h"
#include "document/object_data.h"
#include "document/text_fill_flags.h"
#include "textgeom/font_files.h"
#include "textgeom/glyph_outline.h"
#include "textgeom/hatch_lines.h"
#include "textgeom/stroke_font.h"
#include "textgeom/stroke_text.h"
#include "textgeom/text_object.h"

namespace {

// The label turn R(u, v) of the object's current label angle.
struct LabelTurn {
  double c = 1, s = 0;
  explicit LabelTurn(const CObjectData& object) {
    const double theta = object.GradLongLabelAngle * std::numbers::pi / 180.0;
    c = std::cos(theta);
    s = std::sin(theta);
  }
  // At 90° the turn maps (1, 0) to (0, -1) and (0, 1) to (1, 0).
  double U(double u, double v) const { return c * u + s * v; }
  double V(double u, double v) const { return c * v - s * u; }
};

// The offset from the anchor to the first character's origin (subtract dx, add dy).
struct CentringOffset {
  double dx = 0, dy = 0;
};

CentringOffset CentringOf(const CObjectData& object, std::size_t characters,
                          const LabelTurn& turn) {
  // Three characters with a 2 mm spacing and a 3 mm height give dx 3000 and dy 1500 at 0°, and dx
  // -1500 and dy 3000 at 90°. The shift is added to dx without being turned.
  const double w = static_cast<double>(characters) * object.CharSpacing * 1000 / 2;
  const double h = object.TextHeight * 1000 / 2;
  return {turn.c * w - turn.s * h + object.GradLongLabelShift * 1000, turn.s * w + turn.c * h};
}

void TurnOutline(PolylineArray& outline, const LabelTurn& turn, double x0, double y0) {
  ForEachPolyline(outline, [&](const double* first, std::size_t count) {
    // The points are rewritten in place about (x0, y0), one polyline at a time.
    auto* p = const_cast<double*>(first);
    for (std::size_t i = 0; i < count; ++i) {
      const double u = p[2 * i] - x0, v = p[2 * i + 1] - y0;
      p[2 * i] = x0 + turn.U(u, v);
      p[2 * i + 1] = y0 + turn.V(u, v);
    }
  });
}

}  // namespace

double MeasureLabelScale(CObjectData* object) {
  if (!object) return 1.0;
  // The first clear drops every curve the object holds. The digit is drawn into the object only to
  // be read back and cleared again.
  object->ClearSegments();
  if (IsStrokeFontName(object->FontName)) return 1.0;
  double penX = 0;
  AddTrueTypeChar(object, object->FontName, '0', 1, TruncToInt(object->TextHeight * 10), 0,
                  object->Italic, object->FontEscapement, 0.0, penX, object->Fill1Angle,
                  object->Fill1Spacing * 1000);
  const PolylineArray digit = ObjectCurvesToPolylines(*object);
  object->ClearSegments();
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  PolylineBounds(digit, minX, minY, maxX, maxY);
  const double height = object->TextHeight * 1000;
  // A TextHeight of 3 mm and a "0" 2140 µm tall give 1.402. The width stands in when the outline
  // has no height.
  if (maxY > minY) return height / (maxY - minY);
  if (maxX > minX) return height / (maxX - minX);
  // No outline for "0": the label is drawn at its nominal size.
  return 1.0;
}

void AddTrueTypeCharRotated(CObjectData* object, const AnsiString& fontName, std::int32_t code,
                            std::uint8_t charSet, std::int32_t size, std::int32_t weight,
                            std::uint8_t italic, std::int32_t escapement, double lineY,
                            double& penX, double angle, double /*spacing: the object's own*/) {
  if (!object) return;
  // The turn pivots on the pen position taken before CharOutline advances penX, which is the glyph
  // origin.
  const double x0 = penX, y0 = lineY;
  PolylineArray outline;
  CharOutline(fontName, code, charSet, size, weight, italic, escapement, lineY, penX, outline);
  TurnOutline(outline, LabelTurn(*object), x0, y0);
  AddCharFillsAndOutlines(object, outline, angle);
}

void AddLabelText(CObjectData* object, const AnsiString& text, double x, double y,
                  std::uint8_t fixedSize, double f) {
  if (!object || text.empty()) return;
  if (IsStrokeFontName(object->FontName)) {
    AddStrokeLabel(object, text, fixedSize, x, y);
    return;
  }
  // A fixed size ignores the measured factor. size is in tenths of a millimetre: 3 mm at f = 1.402
  // gives 42.
  if (fixedSize) f = 1.0;
  const std::int32_t size = TruncToInt(object->TextHeight * 10 * f);
  const LabelTurn turn(*object);
  const CentringOffset d = CentringOf(*object, text.size(), turn);
  const double pitch = object->CharSpacing * 1000, rise = object->LineSpacing * 1000;
  double px = x, py = y, au = 0, av = 0;
  for (const char c : text) {
    // A point stands closer to the anchor and adds an eighth pitch to the advance before it.
    const double share = c == '.' ? 2.0 / 3.0 : 1.0;
    // The point's origin moves by only two thirds of the centring offset. penX is local, so each
    // glyph's own advance is dropped and positions come only from pitch and rise.
    double penX = px - d.dx * share;
    AddTrueTypeCharRotated(object, object->FontName, static_cast<std::uint8_t>(c), 1, size, 0,
                           object->Italic, object->FontEscapement, py + d.dy * share, penX,
                           object->Fill1Angle, object->Fill1Spacing * 1000);
    // "12.5" at 0° with a 2 mm pitch puts "1" at x, "2" at x+2000, "." at x+4000 and "5" at
    // x+6250, because the point adds 250 to the previous 2000. Each character also moves py by
    // rise.
    if (c == '.') {
      au += pitch / 8;
      av += rise / 8;
    } else {
      au = pitch;
      av = rise;
    }
    px += turn.U(au, av);
    py += turn.V(au, av);
  }
}

void AddStrokeLabel(CObjectData* object, const AnsiString& text, std::uint8_t fixedSize,
                    double x, double y) {
  if (!object || text.empty()) return;
  FontFileScope scope;
  const double k = StrokeTextScale(object, text, fixedSize != 0);
  if (k == 0) return;  // a zero height has no size to draw at
  const LabelTurn turn(*object);
  const CentringOffset d = CentringOf(*object, text.size(), turn);
  const AnsiString file = FontPath(object->FontName);
  // The label works in glyph units: millimetres divided by k, or micrometres divided by 1000 and
  // by k. AddStrokeGlyphRotated multiplies back by 1000 × k.
  const double pitch = object->CharSpacing / k, rise = object->LineSpacing / k;
  double r = x / 1000 / k, q = y / 1000 / k, s = 0, t = 0;
  const double e = d.dx / 1000 / k, kk = d.dy / 1000 / k;
  for (const char c : text) {
    const std::uint16_t code = StrokeCodeOfByte(static_cast<std::uint8_t>(c));
    const std::int32_t width = StrokeGlyphWidth(file, code);
    AddStrokeGlyphRotated(object, file, code, r - e, q + kk, k, 1.0, 0.0);
    // By default the wrap margin is 180 glyph units expressed in micrometres, and a new line is
    // the line spacing plus the text height. Mono spacing uses one character spacing and the rise
    // instead.
    double margin = 180 * k * 1000, newLine = (object->LineSpacing + object->TextHeight) / k;
    if (MonoSpaceFlag) {
      s = pitch;
      t = rise;
      margin = k * object->CharSpacing * 1000;
      newLine = rise;
    } else if (width > 180) {
      s += pitch;
      t += rise;
    } else if (width < 90 && c != '1') {
      s = pitch / 3;
      t = rise / 3;
    } else {
      s = pitch;
      t = rise;
    }
    r += turn.U(s, t);
    q += turn.V(s, t);
    // The wrap is tested in micrometres. r restarts at 0 rather than at x, and q moves down by one
    // line.
    if (r * k * 1000 + margin > FieldWidthUm) {
      q += newLine;
      r = 0;
    }
  }
}

int AddStrokeGlyphRotated(CObjectData* object, const AnsiString& fontPath, std::uint16_t code,
                          double x0, double y0, double k, double g, double /*unused*/) {
  if (!object) return 0;
  // Glyph coordinates are turned and truncated before being scaled by g, then moved to (x0, y0 +
  // b) and converted to micrometres by 1000 × k. A trailing odd value is dropped, and a stroke
  // without a pair adds no segment. The function returns 0 whether or not the glyph was read.
  const double b = StrokeBaselineLift(fontPath, g);
  std::vector<std::vector<std::int16_t>> strokes;
  if (!ReadStrokeGlyph(fontPath, code, strokes)) return 0;
  const LabelTurn turn(*object);
  std::vector<double> points;
  for (const auto& stroke : strokes) {
    points.clear();
    for (std::size_t i = 0; i + 1 < stroke.size(); i += 2) {
      const double gx = stroke[i], gy = stroke[i + 1];
      const double tx = TruncToInt(turn.U(gx, gy)), ty = TruncToInt(turn.V(gx, gy));
      points.push_back((x0 + g * tx) * 1000 * k);
      points.push_back((y0 + g * ty + b) * 1000 * k);
    }
    if (!points.empty())
      object->AddSegment(META_POLYLINE, static_cast<std::int32_t>(points.size() / 2),
                         points.data(), 1);
  }
  return 0;
}
