// Glyph outlines: fixed-point conversion, spline subdivision, placing, and whole TrueType
// characters with their advance.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/program_folder.h"
#include "tests/textgeom/textgeom_fixture.h"
#include "textgeom/glyph_outline.h"
#include "textgeom/hatch_lines.h"

namespace {

struct GlyphBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
GlyphBox BoundsOf(const PolylineArray& a) {
  GlyphBox b;
  PolylineBounds(a, b.x0, b.y0, b.x1, b.y1);
  return b;
}

TEST(GlyphOutline, FixedPointsKeepTheIntegerWordAndTurnY) {
  const GlyphPoint a = GlyphPointFromFixed(gdi::ToFixed(12.75), gdi::ToFixed(-0.5));
  EXPECT_EQ(a.x, 1200);
  EXPECT_EQ(a.y, 100);
}

TEST(GlyphOutline, SubdivisionAppendsEightPointsEndingOnTheEnd) {
  std::vector<double> out;
  SubdivideQuadSpline({0, 0}, {400, 800}, {800, 0}, 3, out);
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(out[14], 800);
  EXPECT_EQ(out[15], 0);
  EXPECT_NEAR(out[7], 400, 1e-9);  // the curve's middle, at t = 1/2, is its fourth point
  out.clear();
  SubdivideQuadSpline({0, 0}, {1, 1}, {2, 0}, 0, out);
  EXPECT_EQ(out, std::vector<double>({2, 0}));
}

TEST(GlyphOutline, PlaceScalesThenMovesTheLeftEdgeToThePen) {
  PolylineArray a;
  AppendPolyline(a, {100000, 0, 200000, -50000});
  PlaceGlyph(a, 50, 300, 7);
  EXPECT_EQ(a, PolylineArray({2, 300, 7, 300 + 5000, -2500 + 7}));
  PolylineArray b;
  AppendPolyline(b, {0, 10});
  PlaceGlyph(b, 1000, 0, 5);  // left edge already at the pen: the line offset still applies
  EXPECT_EQ(b, PolylineArray({1, 0, 15}));
}

class GlyphCharTest : public TextGeomTest {};

TEST_F(GlyphCharTest, OutlinesAreClosedAndAtEmHeightThousand) {
  PolylineArray a;
  GlyphOutlineToPolylines("DejaVu Sans", 'A', 1, 0, 0, 0, a);
  int contours = 0;
  ForEachPolyline(a, [&](const double* p, std::size_t n) {
    ++contours;
    ASSERT_GE(n, 3u);
    EXPECT_EQ(p[0], p[2 * n - 2]);
    EXPECT_EQ(p[1], p[2 * n - 1]);
  });
  EXPECT_EQ(contours, 2);
  // DejaVu's cap height is 1493 of 2048 units; lfHeight 1000 is the cell (2384 units).
  const GlyphBox box = BoundsOf(a);
  EXPECT_NEAR(box.y0, -std::floor(1493.0 * 1000 / 2384) * 100, 1e-9);
  EXPECT_EQ(box.y1, 0);
  PolylineArray space;
  GlyphOutlineToPolylines("DejaVu Sans", ' ', 1, 0, 0, 0, space);
  EXPECT_TRUE(space.empty());
}

TEST_F(GlyphCharTest, CurvedGlyphsAreSplitIntoEightPiecesPerSpline) {
  PolylineArray o;
  GlyphOutlineToPolylines("DejaVu Sans", 'o', 1, 0, 0, 0, o);
  std::size_t points = 0;
  ForEachPolyline(o, [&](const double*, std::size_t n) { points += n; });
  EXPECT_GT(points, 2u * 8 * 4);
}

TEST_F(GlyphCharTest, CharacterIsPlacedAtThePenAndAdvancesByItsWidths) {
  for (const char code : {'A', 'j', 'W'}) {
    SCOPED_TRACE(code);
    double a = 0, b = 0, c = 0;
    CharAbcWidths("DejaVu Sans", code, 1, 100, 0, 0, 0, a, b, c);
    const double gap = (std::fabs(a) + std::fabs(c)) / 2;
    double penX = 5000;
    PolylineArray outline;
    CharOutline("DejaVu Sans", code, 1, 100, 0, 0, 0, 20000, penX, outline);
    EXPECT_DOUBLE_EQ(penX, 5000 + 2 * gap + b);
    const GlyphBox box = BoundsOf(outline);
    EXPECT_DOUBLE_EQ(box.x0, 5000 + gap);
    // The baseline lies on the line; only the j descends below it.
    if (code == 'j') {
      EXPECT_GT(box.y1, 20000);
    } else {
      EXPECT_DOUBLE_EQ(box.y1, 20000);
    }
  }
}

TEST_F(GlyphCharTest, StrokeFontNamesWriteNothing) {
  double penX = 7;
  PolylineArray outline = {1, 2, 3};
  CharOutline("Romans.ZNF", 'A', 1, 100, 0, 0, 0, 0, penX, outline);
  EXPECT_EQ(penX, 7);
  EXPECT_EQ(outline, PolylineArray({1, 2, 3}));
}

TEST_F(GlyphCharTest, RotatedOutlineTurnsAboutTheGlyphOrigin) {
  PolylineArray plain, turned;
  double p1 = 0, p2 = 0;
  CharOutline("DejaVu Sans", 'A', 1, 1000, 0, 0, 0, 0, p1, plain);
  CharOutlineRotated(90, "DejaVu Sans", 'A', 1, 1000, 0, 0, 0, 0, p2, turned);
  EXPECT_EQ(p1, p2);
  const GlyphBox a = BoundsOf(plain), b = BoundsOf(turned);
  // (x, y) becomes (y, -x): the letter now lies on its side, its foot at the left edge.
  EXPECT_NEAR(b.x1 - b.x0, a.y1 - a.y0, 1);
  EXPECT_NEAR(b.y1 - b.y0, a.x1 - a.x0, 1);
}

TEST_F(GlyphCharTest, UnknownFacesUseTheDefaultFace) {
  PolylineArray unknown, fallback;
  GlyphOutlineToPolylines("Aerial", 0xD6D0, 1, 0, 0, 0, unknown);
  GlyphOutlineToPolylines(gdi::DefaultFaceName(), 0xD6D0, 1, 0, 0, 0, fallback);
  EXPECT_FALSE(unknown.empty());
  EXPECT_EQ(unknown, fallback);
}

// Outlines and widths are kept between requests; a font file added or removed must still
// change what its name gives at once.
TEST_F(GlyphCharTest, KeptOutlinesFollowFontFilesAddedAndRemoved) {
  const std::string name = "Brevix Glyph Set";
  PolylineArray fallback, mono, first, second;
  GlyphOutlineToPolylines(gdi::DefaultFaceName(), 'A', 1, 0, 0, 0, fallback);
  GlyphOutlineToPolylines("DejaVu Sans Mono", 'A', 1, 0, 0, 0, mono);
  ASSERT_NE(fallback, mono);
  double a0 = 0, b0 = 0, c0 = 0, a1 = 0, b1 = 0, c1 = 0;
  CharAbcWidths(name, 'i', 1, 1000, 0, 0, 0, a0, b0, c0);

  GlyphOutlineToPolylines(name, 'A', 1, 0, 0, 0, first);
  GlyphOutlineToPolylines(name, 'A', 1, 0, 0, 0, second);
  EXPECT_EQ(first, fallback);
  EXPECT_EQ(second, first);

  testsupport::WriteRenamedFont("Fonts/glyphs.ttf", name);
  const std::string path = testsupport::ProgramFolder() + "Fonts\\glyphs.ttf";
  ASSERT_EQ(AddFontResourceA(path.c_str()), 1);
  GlyphOutlineToPolylines(name, 'A', 1, 0, 0, 0, second);
  EXPECT_EQ(second, mono);
  CharAbcWidths(name, 'i', 1, 1000, 0, 0, 0, a1, b1, c1);
  EXPECT_NE(b1, b0);  // a monospaced 'i' is wider than the default face's

  ASSERT_TRUE(RemoveFontResourceA(path.c_str()));
  GlyphOutlineToPolylines(name, 'A', 1, 0, 0, 0, second);
  EXPECT_EQ(second, fallback);
}

TEST_F(GlyphCharTest, NominalHeightIsTheEmAtTheSize) {
  // DejaVu Sans: em 2048 of a 2384-unit cell.
  EXPECT_NEAR(FaceNominalHeight("DejaVu Sans", 2384), 2048 * 100, 100);
}

}  // namespace
