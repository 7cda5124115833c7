// SHX shape fonts: the index, the command interpreter (one table of definitions and the
// polylines they draw), the faults it must not repeat, and fitting to the TrueType box.
#include <gtest/gtest.h>

#include "tests/textgeom/font_writers.h"
#include "tests/textgeom/textgeom_fixture.h"
#include "textgeom/hatch_lines.h"
#include "textgeom/glyph_outline.h"
#include "textgeom/shape_font.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::vector<double>>;

Lines LinesOf(const PolylineArray& a) {
  Lines lines;
  ForEachPolyline(a, [&](const double* p, std::size_t n) { lines.emplace_back(p, p + 2 * n); });
  return lines;
}

// Interprets shape 65 of a font holding the given shapes.
Lines Interpret(const std::map<std::uint16_t, Bytes>& shapes) {
  const auto font = fontwriters::MakeShapeFont(shapes);
  PolylineArray out;
  double scale = 1, x = 0, y = 0;
  ShapeFontInterpreter(65, font.shx, font.index, scale, x, y, out);
  return LinesOf(out);
}

struct ShapeCase {
  const char* name;
  Bytes bytes;
  Lines expected;
};

TEST(ShapeInterpreter, DefinitionsDrawTheirPolylines) {
  const ShapeCase cases[] = {
      {"pen up, move, pen down, two vectors", {2, 8, 3, 0, 1, 0x40, 0x44, 0},
       {{3, 0, 7, 0, 7, -4}}},
      {"a stroke starts where the pen is", {1, 0x40, 0}, {{0, 0, 4, 0}}},
      {"the four main directions", {1, 0x40, 0x44, 0x48, 0x4C, 0}, {{0, 0, 4, 0, 4, -4, 0, -4, 0, 0}}},
      {"diagonal and the odd direction", {1, 0x42, 0x41, 0}, {{0, 0, 4, -4, 8, -6}}},
      {"half scale", {1, 3, 2, 0x40, 0}, {{0, 0, 2, 0}}},
      {"double scale", {1, 4, 2, 0x40, 0}, {{0, 0, 8, 0}}},
      {"ignored commands", {1, 5, 6, 14, 11, 1, 2, 3, 4, 5, 0x40, 0}, {{0, 0, 4, 0}}},
      {"a single point is never emitted", {2, 8, 5, 5, 1, 2, 0}, {}},
      {"moves of a pair list", {1, 9, 2, 0, 0, 2, 0, 0, 0}, {{0, 0, 2, 0, 2, -2}}},
      {"bulge moves", {1, 13, 2, 0, 50, 0, 3, 0, 0, 0, 0}, {{0, 0, 2, 0, 2, -3}}},
      {"octant arc", {1, 10, 4, 0x02, 0}, {{0, 0, 0, 0, -1, -3, -4, -4}}},
      {"clockwise octant arc", {1, 10, 4, 0x81, 0}, {{0, 0, 0, 0, -1, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Interpret({{65, c.bytes}}), c.expected);
  }
}

TEST(ShapeInterpreter, PenUpNeitherRepeatsTheStrokeNorDrawsItsTravel) {
  // Pen up after a stroke, then travel by a pair list and by a bulge move, then a stroke.
  EXPECT_EQ(Interpret({{65, {1, 0x40, 2, 9, 2, 0, 0, 0, 12, 1, 0, 0, 1, 0x40, 2, 0}}}),
            Lines({{0, 0, 4, 0}, {7, 0, 11, 0}}));
}

TEST(ShapeInterpreter, ZeroDivisorLeavesTheScale) {
  EXPECT_EQ(Interpret({{65, {1, 3, 0, 0x40, 0}}}), Lines({{0, 0, 4, 0}}));
}

TEST(ShapeInterpreter, SubShapesShareScaleAndPositionButNotTheirLine) {
  EXPECT_EQ(Interpret({{65, {1, 0x40, 7, 66, 0x40, 0}}, {66, {1, 4, 2, 0x44, 0}}}),
            Lines({{0, 0, 4, 0}, {4, 0, 4, -8}, {4, -8, 12, -8}}));
}

TEST(ShapeInterpreter, ShapesThatCallThemselvesStop) {
  const Lines direct = Interpret({{65, {1, 0x10, 7, 65, 0}}});
  EXPECT_EQ(direct.size(), static_cast<std::size_t>(kMaxShapeDepth + 1));
  const Lines mutual = Interpret({{65, {1, 0x10, 7, 66, 0}}, {66, {1, 0x14, 7, 65, 0}}});
  EXPECT_EQ(mutual.size(), static_cast<std::size_t>(kMaxShapeDepth + 1));
}

// Within the depth limit, a shape calling itself three times would run 3^16 times; many
// arcs called many times would pile up points. Either ends at the glyph's budget.
TEST(ShapeInterpreter, ShapesOverTheGlyphBudgetDrawNothing) {
  EXPECT_TRUE(Interpret({{65, {1, 0x10, 7, 65, 7, 65, 7, 65, 0}}}).empty());
  Bytes arcs{1};
  for (int i = 0; i < 210; ++i) arcs.insert(arcs.end(), {10, 1, 0x0F});  // 16 points each
  arcs.push_back(0);
  Bytes calls;
  for (int i = 0; i < 20; ++i) calls.insert(calls.end(), {7, 66});
  calls.push_back(0);
  EXPECT_TRUE(Interpret({{65, calls}, {66, arcs}}).empty());
  calls.erase(calls.begin(), calls.begin() + 2);  // one call fewer stays within the budget
  EXPECT_FALSE(Interpret({{65, calls}, {66, arcs}}).empty());
}

// The scale grows 48 times per level, so the deepest arcs round to the clamp INT32_MIN.
TEST(ShapeInterpreter, ArcsOfAHugeScaleStayInTheClampedRange) {
  for (const Lines& lines : {Interpret({{65, {4, 48, 7, 65, 1, 10, 127, 0x81, 0}}}),
                             Interpret({{65, {4, 48, 7, 65, 1, 10, 127, 0x01, 0}}})}) {
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
      for (double v : line) {
        EXPECT_LE(std::fabs(v), 2147483648.0 * 3);
      }
    }
  }
}

TEST(ShapeInterpreter, DefinitionsCutShortEndWhereTheDataEnds) {
  auto font = fontwriters::MakeShapeFont({{65, {1, 0x40, 9, 2}}});
  font.index[6 * 65] = static_cast<char>(200);  // claims more bytes than the file holds
  PolylineArray out;
  double scale = 1, x = 0, y = 0;
  ShapeFontInterpreter(65, font.shx, font.index, scale, x, y, out);
  EXPECT_TRUE(out.empty());  // the pair list never ends, so nothing reaches an emit
  ShapeFontInterpreter(66, font.shx, font.index, scale, x, y, out);  // no entry
  ShapeFontInterpreter(70000, font.shx, std::string(12, '\0'), scale, x, y, out);
  EXPECT_TRUE(out.empty());
}

TEST(ShapeIndex, EntriesLieAtSixTimesTheCode) {
  std::string index(kShapeIndexFileSize, '\0');
  index[390] = 5;
  index[392] = 0x10;
  index[271302] = 7;
  index[271306] = 0x01;
  std::uint16_t length = 0;
  std::uint32_t offset = 0;
  ASSERT_TRUE(ReadShapeIndexEntry(0x41, index, length, offset));
  EXPECT_EQ(length, 5);
  EXPECT_EQ(offset, 0x10u);
  ASSERT_TRUE(ReadShapeIndexEntry(0xB0A1, index, length, offset));
  EXPECT_EQ(length, 7);
  EXPECT_EQ(offset, 0x00010000u);
  EXPECT_FALSE(ReadShapeIndexEntry(0x42, index, length, offset));
  EXPECT_FALSE(ReadShapeIndexEntry(65535, index, length, offset));
}

TEST(ShapeIndex, HexDigits) {
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('C'), 12);
  EXPECT_EQ(HexDigitValue('g'), 0);
  EXPECT_EQ(ShapeIndexPath("F:\\Fonts\\txt.shx"), "F:\\Fonts\\txt.~shx");
}

class ShapeFitTest : public TextGeomTest {
 protected:
  void WriteFont(const char* name, const std::map<std::uint16_t, Bytes>& shapes) {
    const auto font = fontwriters::MakeShapeFont(shapes);
    fontwriters::WriteFont(name, font.shx);
    fontwriters::WriteFont(ShapeIndexPath(name), font.index);
  }
};

TEST_F(ShapeFitTest, GlyphTakesTheHeightAndCornerOfTheTrueTypeGlyph) {
  WriteFont("DejaVu Sans.shx", {{'A', {1, 8, 10, 50, 0}}});  // 50 units tall, 10 wide
  PolylineArray reference, fitted;
  GlyphOutlineToPolylines("DejaVu Sans", 'A', 1, FW_NORMAL, 0, 0, reference);
  ShapeGlyphFitted("DejaVu Sans.shx", 'A', fitted);
  double rx0, ry0, rx1, ry1, fx0, fy0, fx1, fy1;
  PolylineBounds(reference, rx0, ry0, rx1, ry1);
  ASSERT_TRUE(PolylineBounds(fitted, fx0, fy0, fx1, fy1));
  EXPECT_NEAR(fx0, rx0, 1e-6);
  EXPECT_NEAR(fy0, ry0, 1e-6);
  EXPECT_NEAR(fy1 - fy0, ry1 - ry0, 1e-6);
  EXPECT_NEAR(fx1 - fx0, (ry1 - ry0) / 5, 1e-6);
}

TEST_F(ShapeFitTest, MissingShapeOrFontUsesTheTrueTypeOutline) {
  WriteFont("DejaVu Sans.shx", {{'B', {1, 0x40, 0}}});
  PolylineArray reference, fitted, noFont;
  GlyphOutlineToPolylines("DejaVu Sans", 'A', 1, FW_NORMAL, 0, 0, reference);
  ShapeGlyphFitted("DejaVu Sans.shx", 'A', fitted);
  EXPECT_EQ(fitted, reference);
  ShapeGlyphFitted("dejavu sans.SHX", 'A', noFont);  // found without regard to case
  EXPECT_EQ(noFont, reference);
}

TEST_F(ShapeFitTest, ShapeOverItsBudgetUsesTheTrueTypeOutline) {
  WriteFont("DejaVu Sans.shx", {{'A', {1, 0x10, 7, 'A', 7, 'A', 7, 'A', 0}}});
  PolylineArray reference, fitted;
  GlyphOutlineToPolylines("DejaVu Sans", 'A', 1, FW_NORMAL, 0, 0, reference);
  ShapeGlyphFitted("DejaVu Sans.shx", 'A', fitted);
  EXPECT_EQ(fitted, reference);
}

// A shape without height takes the width of the face's glyph, whatever its own length, and
// stands at the glyph's lower left corner (a check of "wide and finite" let any factor pass).
TEST_F(ShapeFitTest, FlatShapesAreFittedByWidth) {
  PolylineArray reference;
  GlyphOutlineToPolylines("DejaVu Sans", '-', 1, FW_NORMAL, 0, 0, reference);
  double tx0, ty0, tx1, ty1;
  ASSERT_TRUE(PolylineBounds(reference, tx0, ty0, tx1, ty1));
  for (int stroke : {0x40, 0xF0}) {  // 4 and 15 units to the right
    SCOPED_TRACE(stroke);
    WriteFont("DejaVu Sans.shx", {{'-', {1, static_cast<std::uint8_t>(stroke), 0}}});
    PolylineArray fitted;
    ShapeGlyphFitted("DejaVu Sans.shx", '-', fitted);
    double x0, y0, x1, y1;
    ASSERT_TRUE(PolylineBounds(fitted, x0, y0, x1, y1));
    EXPECT_NEAR(x1 - x0, tx1 - tx0, 1e-6 * (tx1 - tx0));
    EXPECT_NEAR(x0, tx0, 1e-6);
    EXPECT_NEAR(y0, ty0, 1e-6);
    EXPECT_DOUBLE_EQ(y1, y0);
  }
}

TEST_F(ShapeFitTest, CharacterOutlineAdvancesByTheFaceWidths) {
  WriteFont("DejaVu Sans.shx", {{'A', {1, 8, 10, 50, 0}}});
  double a, b, c;
  CharAbcWidths("DejaVu Sans", 'A', 1, 100, FW_NORMAL, 0, 0, a, b, c);
  double penX = 0;
  PolylineArray outline;
  CharOutline("DejaVu Sans.shx", 'A', 1, 100, 0, 0, 0, 0, penX, outline);
  EXPECT_DOUBLE_EQ(penX, std::fabs(a) + b + std::fabs(c));
  EXPECT_FALSE(outline.empty());
}

}  // namespace
