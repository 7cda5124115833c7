// Hatch lines: crossings of one line with outlines, intercept ranges, bounds and fills.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/textgeom/textgeom_fixture.h"
#include "textgeom/glyph_outline.h"
#include "textgeom/hatch_lines.h"

namespace {

PolylineArray Polygon(std::vector<double> xy) {
  PolylineArray array;
  AppendPolyline(array, xy);
  return array;
}

const PolylineArray kSquare = Polygon({0, 0, 10, 0, 10, 10, 0, 10, 0, 0});
const PolylineArray kDiamond = Polygon({5, 0, 10, 5, 5, 10, 0, 5, 5, 0});

struct CrossingCase {
  const char* name;
  const PolylineArray* outline;
  double angle, k;
  std::vector<double> expected;
};

TEST(HatchLines, CrossingsOfOneLine) {
  const PolylineArray open = Polygon({0, 0, 10, 10});
  const CrossingCase cases[] = {
      {"square across its middle", &kSquare, 0, 5, {0, 5, 10, 5}},
      {"along the bottom edge: the square lies on the smaller side", &kSquare, 0, 0, {}},
      {"along the top edge: that edge is hatched", &kSquare, 0, 10, {0, 10, 10, 10}},
      {"touching the diamond's vertex: the pair cancels", &kDiamond, 0, 10, {}},
      {"vertical line sorted by y", &kSquare, 90, 5, {5, 0, 5, 10}},
      {"a single crossing comes back as it is", &open, 0, 5, {5, 5}},
      {"a slanted line", &kSquare, 45, 0, {0, 0, 10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> points = {99, 99};
    HatchLineIntersections(*c.outline, c.angle, c.k, points);
    ASSERT_EQ(points.size(), c.expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(points[i], c.expected[i], 1e-9);
  }
}

TEST(HatchLines, InterceptRangeCoversTheBox) {
  double kMin = 0, kMax = 0;
  HatchInterceptRange(45, 0, 0, 10, 10, kMin, kMax);
  EXPECT_NEAR(kMin, -10, 1e-9);
  EXPECT_NEAR(kMax, 10, 1e-9);
  HatchInterceptRange(90, 2, 3, 7, 9, kMin, kMax);
  EXPECT_EQ(kMin, 2);
  EXPECT_EQ(kMax, 7);
}

TEST(HatchLines, BoundsOfAllPolylinesAndNoneOfAnEmptyArray) {
  PolylineArray both = kSquare;
  AppendPolyline(both, {-3, 4, 20, -1});
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(PolylineBounds(both, x0, y0, x1, y1));
  EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({-3, -1, 20, 10}));
  double untouched = 42;
  EXPECT_FALSE(PolylineBounds({}, untouched, untouched, untouched, untouched));
  EXPECT_EQ(untouched, 42);
}

// The bounds are a walk of min and max from the first point: a later NaN is passed over, a
// first one stays, and of two equal zeros the first met is kept.
TEST(HatchLines, BoundsKeepTheWalksOrderForNaNAndSignedZeros) {
  const double nan = std::nan("");
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(PolylineBounds(Polygon({0.0, 5, -0.0, nan, 3, -0.0}), x0, y0, x1, y1));
  EXPECT_FALSE(std::signbit(x0));
  EXPECT_EQ(x1, 3);
  EXPECT_TRUE(y0 == 0 && std::signbit(y0));
  EXPECT_EQ(y1, 5);
  ASSERT_TRUE(PolylineBounds(Polygon({nan, 1, 2, -1}), x0, y0, x1, y1));
  EXPECT_TRUE(std::isnan(x0) && std::isnan(x1));
  EXPECT_EQ(y0, -1);
  EXPECT_EQ(y1, 1);
}

TEST(HatchLines, CrossingListGrowsBeyondFiveHundredPoints) {
  PolylineArray comb;
  for (int i = 0; i < 400; ++i) AppendPolyline(comb, {i * 10.0, 0, i * 10.0 + 5, 0, i * 10.0 + 5, 10, i * 10.0, 10, i * 10.0, 0});
  std::vector<double> points;
  HatchLineIntersections(comb, 0, 5, points);
  EXPECT_EQ(points.size(), 2u * 800);
}

class HatchFillTest : public TextGeomTest {};

TEST_F(HatchFillTest, FillAddsTwoPointLinesStepApartAndZigzags) {
  const PolylineArray square = Polygon({0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0});
  CObjectData object;
  AddHatchFill(object, square, 0, 100, true);
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 9u);  // y = 100 .. 900; neither box edge itself
  for (std::size_t i = 0; i < curves.size(); ++i) {
    EXPECT_EQ(curves[i].code, META_POLYLINE);
    ASSERT_EQ(curves[i].Count(), 2u);
    EXPECT_NEAR(curves[i].Y(0), 100.0 * (i + 1), 1e-9);
    const bool reversed = i % 2 == 1;
    EXPECT_EQ(curves[i].X(0), reversed ? 1000 : 0) << i;
  }
  FillTypeFlag = 0;
  CObjectData same;
  AddHatchFill(same, square, 0, 100, true);
  for (const auto& c : CurvesOf(same)) EXPECT_EQ(c.X(0), 0);
}

TEST_F(HatchFillTest, StepIsTheSpacingOverTheCosine) {
  const PolylineArray square = Polygon({0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0});
  CObjectData slanted, vertical, undivided;
  AddHatchFill(slanted, square, 45, 100, true);
  AddHatchFill(vertical, square, 90, 100, false);
  AddHatchFill(undivided, square, 45, 100, false);
  EXPECT_EQ(vertical.SegmentCount, 9);
  EXPECT_EQ(slanted.SegmentCount, 2 * 1000 / 141 );  // intercepts -1000 .. 1000, 141.4 apart
  EXPECT_EQ(undivided.SegmentCount, 19);
}

// A box a whole number of spacings high (in millimetres, as the dialogs give them) gets the
// lines strictly between its edges, none on either edge, also where the quotient lies a
// little off the whole number in doubles; across it (90 degrees) the same.
TEST_F(HatchFillTest, BoxOfWholeSpacingsGetsNoLineOnItsEdges) {
  const double cases[][2] = {{0.9, 0.3}, {0.9, 0.1}, {2.1, 0.1}, {0.3, 0.05},
                             {0.54, 0.18}, {0.27, 0.09}, {1.05, 0.15}};
  for (const auto& c : cases) {
    const double side = c[0] * 1000, spacing = c[1] * 1000;
    const int lines = static_cast<int>(std::lround(c[0] / c[1])) - 1;
    const PolylineArray box = Polygon({0, 0, side, 0, side, side, 0, side, 0, 0});
    for (double angle : {0.0, 90.0}) {
      SCOPED_TRACE(std::to_string(c[0]) + " / " + std::to_string(c[1]) + " at " + std::to_string(angle));
      CObjectData object;
      AddHatchFill(object, box, angle, spacing, angle != 90);
      ASSERT_EQ(object.SegmentCount, lines);
      for (const auto& curve : CurvesOf(object)) {
        const double at = angle == 90 ? curve.X(0) : curve.Y(0);
        EXPECT_GT(at, spacing / 2);
        EXPECT_LT(at, side - spacing / 2);
      }
    }
  }
}

// A tiny or denormal spacing once built billions of fill lines. A fill past the bound adds
// none, whether its lines are too many or their crossings with the outlines are.
TEST_F(HatchFillTest, TinySpacingFillIsRefusedNotBuilt) {
  const PolylineArray square = Polygon({0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0});
  std::vector<double> comb = {0, 0};  // 3000 teeth 1000 high: 3000 pieces a line
  for (int i = 0; i < 3000; ++i) comb.insert(comb.end(), {2.0 * i + 1, 1000, 2.0 * i + 2, 0});
  comb.insert(comb.end(), {0, 0});
  const PolylineArray teeth = Polygon(comb);
  const struct {
    const char* name;
    const PolylineArray& outline;
    double angle, spacing;
    int segments;
  } cases[] = {
      {"denormal spacing", square, 0, 4.9e-324, 0},
      {"denormal spacing at 90 degrees", square, 90, 1e-310, 0},
      {"a billion lines", square, 30, 1e-6, 0},
      {"999 lines of 3000 pieces", teeth, 0, 1, 0},
      {"3 lines of 3000 pieces fit", teeth, 0, 250, 9000},
      // Regression: a few nanometres from a drawing file made each text take seconds.
      {"finer than a micrometre", square, 0, 0.5, 0},
      {"a micrometre", square, 0, 1, 999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObjectData object;
    AddHatchFill(object, c.outline, c.angle, c.spacing, c.angle != 90);
    EXPECT_EQ(object.SegmentCount, c.segments);
  }
}

// The fill sorts edges into lines to be fast; it must add exactly what a plain scan of
// every edge for every line adds.
TEST_F(HatchFillTest, FillMatchesAPlainScanOfEveryLine) {
  PolylineArray glyph;
  GlyphOutlineToPolylines("DejaVu Sans", 'g', 1, 0, 0, 0, glyph);
  PlaceGlyph(glyph, 100, 0, 0);
  for (const double angle : {0.0, 30.0, 90.0, 135.0}) {
    SCOPED_TRACE(angle);
    CObjectData object;
    AddHatchFill(object, glyph, angle, 50, angle != 90);
    std::vector<std::vector<double>> expected;
    double x0, y0, x1, y1, kMin, kMax;
    PolylineBounds(glyph, x0, y0, x1, y1);
    HatchInterceptRange(angle, x0, y0, x1, y1, kMin, kMax);
    const double step = angle == 90 ? 50 : std::fabs(50 / std::cos(angle * M_PI / 180));
    bool state = true;
    for (double k = kMin + step; k < kMax; k += step) {
      std::vector<double> points;
      HatchLineIntersections(glyph, angle, k, points);
      state = !state;
      if (state) {  // every second line runs the other way: its points in reverse order
        std::vector<double> reversed;
        for (std::size_t i = points.size(); i >= 2; i -= 2) {
          reversed.push_back(points[i - 2]);
          reversed.push_back(points[i - 1]);
        }
        points = reversed;
      }
      std::vector<std::vector<double>> pairs;
      for (std::size_t i = 0; i + 3 < points.size(); i += 4)
        pairs.push_back({points[i], points[i + 1], points[i + 2], points[i + 3]});
      expected.insert(expected.end(), pairs.begin(), pairs.end());
    }
    const auto curves = CurvesOf(object);
    ASSERT_EQ(curves.size(), expected.size());
    ASSERT_GT(curves.size(), 10u);
    for (std::size_t i = 0; i < curves.size(); ++i) EXPECT_EQ(curves[i].xy, expected[i]) << i;
  }
}

}  // namespace
