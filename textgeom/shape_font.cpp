/*
 * Turns a character's SHX shape definition into polylines and fits them to the matching TrueType
 * glyph. ReadShapeIndexEntry finds the shape's byte range. Interpret bounds that range and runs a
 * ShapeRun over it, which decodes command bytes, moves the pen and collects pen-down moves into
 * polylines. Sub-shapes recurse through Interpret and share the same scale, pen and GlyphBudget,
 * and ShapeFontInterpreter discards a glyph's output once that budget runs out. LoadShapeGlyph
 * reads the files, ShapeGlyphFitted scales and shifts the result into the TrueType box, and
 * ShapeCharOutline spaces it on the line.
 */
#include "textgeom/shape_font.h"

#include <cmath>
#include <optional>
#include <vector>

#include "document/geometry.h"
#include "textgeom/font_files.h"
#include "textgeom/glyph_outline.h"
#include "textgeom/hatch_lines.h"

namespace {

// Vector directions split the circle into 16 steps of 22.5 degrees, and arcs run in octants of 45
// degrees.
constexpr double kDirectionStep = M_PI / 8;
constexpr double kOctantStep = M_PI / 4;

std::uint32_t ByteOf(const std::string& data, std::size_t at) {
  return static_cast<std::uint8_t>(data[at]);
}

// The command bytes and points spent on one glyph so far, sub-shapes included.
struct GlyphBudget {
  // Shared by reference by a glyph's top-level run and every sub-shape it calls, so the limits
  // cover the whole glyph; once spent is set, Next stops every run.
  std::size_t bytes = 0;
  std::size_t points = 0;
  bool spent = false;
};

void Interpret(std::int32_t code, const std::string& shx, const std::string& index, double& scale,
               double& x, double& y, PolylineArray& outline, int depth, GlyphBudget& budget);

// One shape being interpreted: its command bytes and the pen.
class ShapeRun {
 public:
  // Scale, pen and output are the caller's references, so a sub-shape's changes of scale and
  // position carry back into the shape that called it.
  ShapeRun(const std::string& shx, const std::string& index, std::size_t begin, std::size_t end,
           double& scale, double& x, double& y, PolylineArray& out, int depth,
           GlyphBudget& budget)
      : shx_(shx), index_(index), at_(begin), end_(end), scale_(scale), x_(x), y_(y),
        out_(out), depth_(depth), budget_(budget) {
    Restart();
  }

  void Run() {
    while (auto command = Next()) {
      if (!Execute(*command)) break;
    }
  }

 private:
  // Every byte, operands included, counts against the glyph's budget.
  std::optional<std::uint32_t> Next() {
    if (at_ >= end_ || budget_.spent) return std::nullopt;
    if (++budget_.bytes > kMaxShapeCommandBytes) {
      budget_.spent = true;
      return std::nullopt;
    }
    return ByteOf(shx_, at_++);
  }
  std::optional<int> NextSigned() {
    auto b = Next();
    if (!b) return std::nullopt;
    // Operand bytes are two's complement: 0xFF reads as -1 and 0x80 as -128.
    return static_cast<int>(static_cast<std::int8_t>(*b));
  }

  // The polyline being drawn always begins at the pen's last position.
  void Restart() {
    points_.assign({x_, y_});
  }
  void Emit() {
    // Fewer than two points (four doubles) is only a pen position and is dropped.
    if (points_.size() >= 4) AppendPolyline(out_, points_);
    Restart();
  }
  // A move draws with the pen down; with the pen up it only moves the start of the next line.
  void MoveTo(double x, double y) {
    // Every move counts as a point, pen-up moves included; crossing the limit marks the budget
    // spent, so the next Next returns nothing.
    if (++budget_.points > kMaxShapePoints) budget_.spent = true;
    x_ = x;
    y_ = y;
    if (penDown_) {
      points_.push_back(x_);
      points_.push_back(y_);
    } else {
      Restart();
    }
  }
  void MoveBy(int dx, int dy) {
    // Each scaled displacement is rounded to a whole unit, and y is subtracted because the output
    // runs y down.
    MoveTo(x_ + RoundHalfUp(dx * scale_), y_ - RoundHalfUp(dy * scale_));
  }

  bool Execute(std::uint32_t command);
  bool Vector(std::uint32_t command);
  bool Arc();
  bool SubShape();

  const std::string& shx_;
  const std::string& index_;
  std::size_t at_, end_;
  double& scale_;
  double& x_;
  double& y_;
  PolylineArray& out_;
  int depth_;
  GlyphBudget& budget_;
  bool penDown_ = false;
  std::vector<double> points_;
};

bool ShapeRun::Execute(std::uint32_t command) {
  switch (command) {
    case 0:
    case 2:
      // Interpretation does not stop here; it goes on to the end of the range.
      Emit();
      penDown_ = false;
      return true;
    case 1:
      penDown_ = true;
      return true;
    case 3: {
      // A negative operand also flips the sign of the scale.
      auto n = NextSigned();
      if (n && *n != 0) scale_ /= *n;  // a zero divisor leaves the scale as it was
      return n.has_value();
    }
    case 4: {
      auto n = NextSigned();
      if (n) scale_ *= *n;
      return n.has_value();
    }
    // These take no operand and change nothing.
    case 5:
    case 6:
    case 14:
      return true;
    case 7:
      return SubShape();
    case 8: {
      // Declarators initialise in order, so dx is the first operand byte and dy the second.
      auto dx = NextSigned(), dy = NextSigned();
      if (!dx || !dy) return false;
      MoveBy(*dx, *dy);
      return true;
    }
    case 9:
    case 13:
      // A list of displacements closed by a (0, 0) pair, which itself moves nothing.
      while (true) {
        auto dx = NextSigned(), dy = NextSigned();
        if (!dx || !dy) return false;
        if (*dx == 0 && *dy == 0) return true;
        if (command == 13 && !NextSigned()) return false;  // the bulge is not drawn
        MoveBy(*dx, *dy);
      }
    case 10:
      return Arc();
    case 11:
      // The five operand bytes are read and ignored, but they still count against the budget.
      for (int i = 0; i < 5; ++i) {
        if (!Next()) return false;
      }
      return true;
    case 12: {
      auto dx = NextSigned(), dy = NextSigned(), bulge = NextSigned();
      if (!dx || !dy || !bulge) return false;
      // Unlike MoveBy, this displacement is not rounded, and the bulge byte is only consumed.
      MoveTo(x_ + *dx * scale_, y_ - *dy * scale_);
      return true;
    }
    default:
      return Vector(command);
  }
}

bool ShapeRun::Vector(std::uint32_t command) {
  static const char kHex[] = "0123456789ABCDEF";
  const int length = HexDigitValue(kHex[(command >> 4) & 0xF]);
  const int d = static_cast<int>(command & 0xF);
  const double a = d * kDirectionStep;
  double w = RoundHalfUp(length * scale_);
  double x = x_, y = y_;
  // Directions within 22.5 degrees of vertical step their full length along y and take x from the
  // cotangent; all others step along x and take y from the tangent. Example: 0x41 (length 4, 22.5
  // degrees, scale 1) gives x += 4 and y -= round(0.414 * 4) = 2.
  const bool steep = d == 3 || d == 4 || d == 5 || d == 11 || d == 12 || d == 13;
  if (steep) {
    if (std::sin(a) < 0) w = -w;
    y -= w;
    x += RoundHalfUp(std::cos(a) * w / std::sin(a));
  } else {
    if (std::cos(a) < 0) w = -w;
    x += w;
    y -= RoundHalfUp(std::sin(a) * w / std::cos(a));
  }
  MoveTo(x, y);
  return true;
}

bool ShapeRun::Arc() {
  auto radius = NextSigned();
  auto octants = Next();
  if (!radius || !octants) return false;
  const double r = *radius * scale_;
  // Octant byte: bit 7 means clockwise, bits 4 to 6 give the start octant and the low nibble the
  // number of octants.
  const bool clockwise = (*octants & 0x80) != 0;
  const int start = static_cast<int>((*octants >> 4) & 0x7);
  const int count = static_cast<int>(*octants & 0xF);
  const double a0 = start * kOctantStep, sign = clockwise ? -1.0 : 1.0;
  // The centre lies r back from the pen along the start direction. It is worked out with y
  // negated, and y is negated back when each point is placed.
  const double cx = x_ - r * std::cos(a0), cy = -y_ - r * std::sin(a0);
  auto corner = [&](double a) {
    // Negated as a double: the rounding clamps a huge arc to INT32_MIN, whose negative
    // no 32-bit integer holds.
    const double up = RoundHalfUp(r * std::sin(a) + cy);
    MoveTo(RoundHalfUp(r * std::cos(a) + cx), -up);
  };
  // The arc is drawn as chords through count + 1 octant corners, starting at the pen, and count 0
  // gives only that point. Example: pen (0, 0), r = 2, start 0, two octants anticlockwise gives
  // centre (-2, 0) and last corner (-2, -2).
  for (int i = 0; i < count; ++i) corner(a0 + sign * i * kOctantStep);
  corner(a0 + sign * count * kOctantStep);
  return true;
}

bool ShapeRun::SubShape() {
  // The called code is one byte, so only shapes 0 to 255 can be sub-shapes.
  auto shape = Next();
  if (!shape) return false;
  Emit();  // what this shape drew so far stays as it is
  // The nested run starts with the pen up, and its pen state does not come back to this run.
  Interpret(static_cast<std::int32_t>(*shape), shx_, index_, scale_, x_, y_, out_, depth_ + 1,
            budget_);
  Restart();  // the sub-shape's travel is not drawn by this shape
  return true;
}

void Interpret(std::int32_t code, const std::string& shx, const std::string& index, double& scale,
               double& x, double& y, PolylineArray& outline, int depth, GlyphBudget& budget) {
  // Depths 0 to kMaxShapeDepth run; deeper calls add nothing.
  if (depth > kMaxShapeDepth || budget.spent) return;
  std::uint16_t length = 0;
  std::uint32_t offset = 0;
  if (!ReadShapeIndexEntry(code, index, length, offset)) return;
  const std::size_t begin = static_cast<std::size_t>(offset) + 1;  // past the empty name
  if (begin >= shx.size()) return;
  // A length that runs past the data is cut at the data's end.
  const std::size_t end = std::min<std::size_t>(shx.size(), offset + std::size_t{length});
  ShapeRun(shx, index, begin, end, scale, x, y, outline, depth, budget).Run();
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

bool ReadShapeIndexEntry(std::int32_t code, const std::string& index, std::uint16_t& length,
                         std::uint32_t& offset) {
  length = 0;
  offset = 0;
  // Codes out of range, an index too short to hold the entry, and a zero length all give false.
  // The length is two little-endian bytes and the offset four.
  if (code < 0 || code >= kShapeIndexEntries) return false;
  const std::size_t at = static_cast<std::size_t>(code) * kShapeIndexEntrySize;
  if (index.size() < at + kShapeIndexEntrySize) return false;
  length = static_cast<std::uint16_t>(ByteOf(index, at) | ByteOf(index, at + 1) << 8);
  offset = ByteOf(index, at + 2) | ByteOf(index, at + 3) << 8 | ByteOf(index, at + 4) << 16 |
           ByteOf(index, at + 5) << 24;
  return length != 0;
}

void ShapeFontInterpreter(std::int32_t code, const std::string& shx, const std::string& index,
                          double& scale, double& x, double& y, PolylineArray& outline) {
  const std::size_t before = outline.size();
  GlyphBudget budget;
  Interpret(code, shx, index, scale, x, y, outline, 0, budget);
  // Trims back only what this glyph appended; scale and pen keep whatever the interrupted run
  // left.
  if (budget.spent) outline.resize(before);
}

void ScalePolylines(PolylineArray& outline, double factor) {
  ForEachPolyline(outline, [&](const double* first, std::size_t count) {
    // ForEachPolyline hands out const pointers, but the array itself is not const, so writing
    // through them is allowed.
    auto* p = const_cast<double*>(first);
    for (std::size_t i = 0; i < 2 * count; ++i) p[i] *= factor;
  });
}

AnsiString ShapeIndexPath(const AnsiString& shxPath) {
  return shxPath.substr(0, shxPath.size() >= 4 ? shxPath.size() - 4 : 0) + ".~shx";
}

AnsiString ShapeFaceName(const AnsiString& fontName) {
  return fontName.substr(0, fontName.size() >= 4 ? fontName.size() - 4 : 0);
}

void LoadShapeGlyph(const AnsiString& fontName, std::int32_t code, PolylineArray& outline) {
  outline.clear();
  const AnsiString path = FontPath(fontName);
  const auto shx = ReadFontFile(path);
  const auto index = ReadFontFile(ShapeIndexPath(path));
  if (!shx || !index) return;
  // Each glyph starts at scale 1 with the pen at the origin.
  double scale = 1.0, x = 0, y = 0;
  ShapeFontInterpreter(code, *shx, *index, scale, x, y, outline);
}

void ShapeGlyphFitted(const AnsiString& fontName, std::int32_t code, PolylineArray& outline) {
  PolylineArray reference;
  GlyphOutlineToPolylines(ShapeFaceName(fontName), code, 1, FW_NORMAL, 0, 0, reference);
  LoadShapeGlyph(fontName, code, outline);
  double sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
  if (!PolylineBounds(outline, sx0, sy0, sx1, sy1)) {
    outline = reference;
    return;
  }
  double tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0;
  if (!PolylineBounds(reference, tx0, ty0, tx1, ty1)) {
    outline.clear();  // nothing to fit into: the character only advances
    return;
  }
  const double hs = std::fabs(sy1 - sy0), ht = std::fabs(ty1 - ty0);
  const double ws = std::fabs(sx1 - sx0), wt = std::fabs(tx1 - tx0);
  // Matching heights keeps the SHX glyph's proportions. Example: SHX height 20 against TrueType
  // height 700 gives factor 35. Zero height and zero width leave it unscaled.
  const double factor = hs > 0 ? ht / hs : ws > 0 ? wt / ws : 1.0;  // flat shapes by width
  ScalePolylines(outline, factor);
  // Bounds are taken again after scaling, then the minimum corner is moved onto the TrueType box's
  // minimum corner.
  PolylineBounds(outline, sx0, sy0, sx1, sy1);
  ForEachPolyline(outline, [&](const double* first, std::size_t count) {
    auto* p = const_cast<double*>(first);
    for (std::size_t i = 0; i < count; ++i) {
      p[2 * i] += tx0 - sx0;
      p[2 * i + 1] += ty0 - sy0;
    }
  });
}

void ShapeCharOutline(const AnsiString& fontName, std::int32_t code, double size, double lineY,
                      double& penX, PolylineArray& outline) {
  double a = 0, b = 0, c = 0;
  CharAbcWidths(ShapeFaceName(fontName), code, 1, TruncToInt(size), FW_NORMAL, 0, 0, a, b, c);
  // Half the absolute A and C widths pads each side, so the pen advances |a| + |c| + b. Example: a
  // = 10, b = 500, c = -20 gives 15 either side and an advance of 530.
  const double gap = (std::fabs(a) + std::fabs(c)) * 0.5;
  penX += gap;
  ShapeGlyphFitted(fontName, code, outline);
  PlaceGlyph(outline, size, penX, lineY);
  penX += gap + b;
}
