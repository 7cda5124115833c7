/*
 * Lays out text in ".znf" stroke fonts. LayStrokeText hands each character code to a walker:
 * Layout moves its pen x across fixed cells and appends every glyph through AddStrokeGlyph, while
 * ExtentWalk only gathers the lowest and highest glyph y. MakeStrokeText first takes its scale
 * from StrokeTextScale, which measures the text with ExtentWalk unless the scale is fixed, then
 * lays the text out with Layout at that scale. Pen positions are in font units, so CharSpacing and
 * LineSpacing are divided by s before being added.
 */
#include "textgeom/stroke_text.h"

#include <algorithm>
#include <cmath>

#include "document/field_size.h"
#include "document/object_data.h"
#include "textgeom/font_files.h"
#include "textgeom/stroke_font.h"

namespace {

constexpr std::int32_t kWideCell = kStrokeWideCell;
constexpr std::int32_t kCell = kStrokeCell;
constexpr std::int32_t kNarrowCell = kStrokeNarrowCell;

// The layout of one straight text.
struct Layout : StrokePen {
  void Glyph(const AnsiString& font, std::uint16_t code) {
    AddStrokeGlyph(&object, font, code, x, y, s, 1.0);
  }
  void Wide(std::uint16_t code);
  void Narrow(std::uint8_t byte);
};

// Start punctuation sits at the cell's left edge and end punctuation is pushed right to end at the
// cell's edge; any other glyph is centred. Example: w = 200 gives off = 80, so the glyph is drawn
// at x + 80 and x advances 360 plus spacing in all.
void Layout::Wide(std::uint16_t code) {
  const std::int32_t w = StrokeGlyphWidth(wideFont, code);
  const double spacing = object.CharSpacing / s;
  if (IsCellStartPunctuation(code)) {
    Glyph(wideFont, code);
    x += spacing + kWideCell;
  } else if (IsCellEndPunctuation(code)) {
    x += kWideCell - w;
    Glyph(wideFont, code);
    x += spacing + w;
  } else {
    const std::int32_t off = (kWideCell - w) / 2;
    x += off;
    Glyph(wideFont, code);
    x += spacing + w + off;
  }
}

// A space draws nothing and takes one 180 cell. A glyph of width at most 89 (not '1') is centred
// in a 90 cell: w = 50 gives off 20 and an advance of 90. A glyph wider than 180 gets off 0 and
// advances by its own width.
void Layout::Narrow(std::uint8_t byte) {
  const double spacing = object.CharSpacing / s;
  if (byte == ' ') {
    x += spacing + kCell;
    return;
  }
  const std::uint16_t code = StrokeCodeOfByte(byte);
  const std::int32_t w = StrokeGlyphWidth(ownFont, code);
  std::int32_t off = 0;
  if (w <= kNarrowCell - 1 && byte != '1') {
    off = (kNarrowCell - w) / 2;
  } else if (byte == '1' && w <= kCell) {
    // '1' leaves a third of the slack before it and two thirds after: w = 60 gives off 40, a glyph
    // at x + 40 and an advance of 180.
    off = (kCell - w) / 3;
    x += off;
    Glyph(ownFont, code);
    x += spacing + 2 * off + w;
    return;
  } else if (w <= kCell) {
    off = (kCell - w) / 2;
  }
  x += off;
  Glyph(ownFont, code);
  x += spacing + w + off;
}

}  // namespace

AnsiString StrokeFontPath(const CObjectData& object) { return FontPath(object.FontName); }

AnsiString StrokeWideFontPath(const CObjectData& object) {
  const AnsiString& name = object.FontName;
  // An empty name, or one whose first byte is 0x80 or more, serves two-byte characters from its
  // own file.
  if (name.empty() || static_cast<std::uint8_t>(name[0]) >= 0x80) return FontPath(name);
  return FontPath("宋体.znf");
}

namespace {

// The vertical extent of the glyphs a text lays out, in font units times c; blanks and
// line breaks left out.
struct ExtentWalk {
  const AnsiString own, wide;
  const double c;
  double lo = 0, hi = 0;

  void Glyph(const AnsiString& font, std::uint16_t code) {
    std::int32_t maxX = 0, minY = 0, minX = 0, maxY = 0;
    StrokeGlyphMaxXMinY(font, code, maxX, minY);
    StrokeGlyphMinXMaxY(font, code, minX, maxY);
    // lo and hi start at 0, so the extent always includes y = 0; only the y bounds are used.
    lo = std::min(lo, minY * c);
    hi = std::max(hi, maxY * c);
  }
  void Wide(std::uint16_t code) { Glyph(wide, code); }
  void Narrow(std::uint8_t byte) {
    if (byte != ' ') Glyph(own, StrokeCodeOfByte(byte));
  }
  void NewLine() {}
  void WrapTest() {}
};

}  // namespace

void MeasureStrokeText(CObjectData* object, const AnsiString& text, double& height) {
  height = 0;
  if (!object) return;
  FontFileScope scope;
  ExtentWalk walk{StrokeFontPath(*object), StrokeWideFontPath(*object),
                  object->TextHeight * 10 / 24};
  LayStrokeText(text, walk);
  // When no glyph has minY * c below 0, the height stays 0, and StrokeTextScale then falls back to
  // the fixed scale.
  height = walk.lo != 0 ? walk.hi - walk.lo : 0;
}

double StrokeTextScale(CObjectData* object, const AnsiString& text, bool fixed) {
  const double h = object->TextHeight;
  double m = 0;
  if (!fixed) MeasureStrokeText(object, text, m);
  // Example: h = 2.4 gives c = 1; a measured extent of m = 300 gives s = 2.4 / 300 = 0.008 mm per
  // unit, so 300 units become 2.4 mm. A zero, infinite or NaN result returns 0, and MakeStrokeText
  // then draws nothing.
  const double s = m == 0 ? h * 0.004 : (h / m) * h * 10 / 24;
  return std::isfinite(s) ? s : 0;
}

void StrokePen::NewLine() {
  // Line spacing and text height are in millimetres, so they are divided by s to become font
  // units.
  y += object.LineSpacing / s + object.TextHeight / s;
  x = 0;
}

void StrokePen::WrapTest() {
  // Called after every character: it wraps when the start of the next 180-unit cell, converted to
  // micrometres, would pass FieldWidthUm. For example, with s = 0.01 and a width of 50000 it wraps
  // once x exceeds 4820.
  if (x * s * 1000 + kCell * s * 1000 > FieldWidthUm) NewLine();
}

void MakeStrokeText(CObjectData* object, const AnsiString& text, std::uint8_t flag) {
  if (!object || text.empty()) return;
  FontFileScope scope;
  const double s = StrokeTextScale(object, text, flag != 0);
  if (s == 0) return;  // a zero height has no size to lay out at
  Layout layout{{*object, StrokeFontPath(*object), StrokeWideFontPath(*object), s}};
  LayStrokeText(text, layout);
}

namespace {
// Each entry is a two-byte code formed as lead * 256 + trail, as TextCodeAt builds it.
constexpr std::uint16_t kCellStartCodes[] = {0xA1A2, 0xA1A3, 0xA1AF, 0xA1B1, 0xA1B5, 0xA1B7,
                                             0xA3A1, 0xA3A9, 0xA3AC, 0xA3BA, 0xA3BB, 0xA3BF};
constexpr std::uint16_t kCellEndCodes[] = {0xA1AE, 0xA1B0, 0xA1B6, 0xA3A8};
}  // namespace

bool IsCellStartPunctuation(std::uint16_t code) {
  return std::find(std::begin(kCellStartCodes), std::end(kCellStartCodes), code) !=
         std::end(kCellStartCodes);
}

bool IsCellEndPunctuation(std::uint16_t code) {
  return std::find(std::begin(kCellEndCodes), std::end(kCellEndCodes), code) !=
         std::end(kCellEndCodes);
}
