// Arc text: even spacing from the start to the end angle, the direction given by the sign of
// CharSpacing, characters standing upright on the arc, the extra character turn, stroke-font
// arc text, and the faults it must not repeat (too wide characters, blanks, no radius).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/textgeom/font_writers.h"
#include "tests/textgeom/textgeom_fixture.h"
#include "textgeom/arc_text.h"

using fontwriters::Strokes;

namespace {

constexpr double kDeg = 180 / std::numbers::pi;

struct Shape {
  double cx = 0, cy = 0;  // centre of the box
  double ax = 0, ay = 0;  // unit vector of the long axis (second moments)
};

// Over the distinct points of a closed outline (its repeated first point left out).
Shape ShapeOf(const CurveCopy& all) {
  CurveCopy c = all;
  if (c.Count() > 1 && c.X(0) == c.X(c.Count() - 1) && c.Y(0) == c.Y(c.Count() - 1))
    c.xy.resize(c.xy.size() - 2);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, mx = 0, my = 0;
  for (std::size_t i = 0; i < c.Count(); ++i) {
    x0 = std::min(x0, c.X(i));
    x1 = std::max(x1, c.X(i));
    y0 = std::min(y0, c.Y(i));
    y1 = std::max(y1, c.Y(i));
    mx += c.X(i) / c.Count();
    my += c.Y(i) / c.Count();
  }
  double sxx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < c.Count(); ++i) {
    sxx += (c.X(i) - mx) * (c.X(i) - mx);
    syy += (c.Y(i) - my) * (c.Y(i) - my);
    sxy += (c.X(i) - mx) * (c.Y(i) - my);
  }
  const double phi = 0.5 * std::atan2(2 * sxy, sxx - syy);
  return {(x0 + x1) / 2, (y0 + y1) / 2, std::cos(phi), std::sin(phi)};
}

// The arc angle (degrees) of a point: angle t lies at (-R cos t, -R sin t).
double ArcAngle(double x, double y) { return std::atan2(-y, -x) * kDeg; }

// |cos| of the angle between the long axis and the radius through the box centre.
double RadialAlignment(const Shape& s) {
  const double r = std::hypot(s.cx, s.cy);
  return std::fabs(s.ax * s.cx / r + s.ay * s.cy / r);
}

bool AllFinite(const CObjectData& o) {
  for (const auto& c : CurvesOf(o))
    for (const double v : c.xy)
      if (!std::isfinite(v)) return false;
  return true;
}

class ArcTextTest : public TextGeomTest {
 protected:
  void SetUp() override {
    TextGeomTest::SetUp();
    object.Kind = okArcText;
    object.FontName = "DejaVu Sans";
    object.TextHeight = 2;
  }
  // "I" is one closed outline: curve i is character i.
  std::vector<Shape> Characters() const {
    std::vector<Shape> shapes;
    for (const auto& c : CurvesOf(object)) shapes.push_back(ShapeOf(c));
    return shapes;
  }
  CObjectData object;
};

TEST_F(ArcTextTest, DefaultTwoCharactersSpanFromStartToEndAngle) {
  MakeArcText(&object, "II");
  const auto chars = Characters();
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_NEAR(ArcAngle(chars[0].cx, chars[0].cy), 30, 1.0);
  EXPECT_NEAR(ArcAngle(chars[1].cx, chars[1].cy), 150, 1.0);
  const double spacing = object.CharSpacing;
  EXPECT_GT(spacing, 10);  // most of the 120 degrees on 10 mm lie between the two

  // The computed pitch stays in the object: laying out again with it gives the same text.
  CObjectData again;
  again.FontName = object.FontName;
  again.TextHeight = object.TextHeight;
  again.ArcEvenSpacing = 0;
  again.CharSpacing = spacing;
  MakeArcText(&again, "II");
  const auto a = CurvesOf(object), b = CurvesOf(again);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a[i].xy.size(); ++j) EXPECT_NEAR(a[i].xy[j], b[i].xy[j], 1e-6);
}

TEST_F(ArcTextTest, SignOfCharSpacingGivesTheDirection) {
  struct Case {
    double spacing;
    bool growing;
  };
  for (const Case c : {Case{0.5, true}, Case{0, false}, Case{-0.5, false}}) {
    SCOPED_TRACE(c.spacing);
    object.ClearSegments();
    object.ArcEvenSpacing = 0;
    object.ArcStartAngle = 90;
    object.CharSpacing = c.spacing;
    MakeArcText(&object, "III");
    const auto chars = Characters();
    ASSERT_EQ(chars.size(), 3u);
    for (std::size_t i = 1; i < chars.size(); ++i) {
      const double step = ArcAngle(chars[i].cx, chars[i].cy) -
                          ArcAngle(chars[i - 1].cx, chars[i - 1].cy);
      EXPECT_EQ(step > 0, c.growing) << i;
    }
    EXPECT_EQ(object.CharSpacing, c.spacing);
  }
}

TEST_F(ArcTextTest, CharactersStandUprightOnTheArc) {
  object.ArcEvenSpacing = 0;
  object.CharSpacing = 1;
  for (const double start : {90.0, 30.0, 150.0}) {
    SCOPED_TRACE(start);
    object.ClearSegments();
    object.ArcStartAngle = start;
    MakeArcText(&object, "I");
    const auto chars = Characters();
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_GT(RadialAlignment(chars[0]), 0.999);
    EXPECT_GT(std::hypot(chars[0].cx, chars[0].cy), 10000);  // outside the arc
    EXPECT_NEAR(ArcAngle(chars[0].cx, chars[0].cy), start, 1.0);
  }
  // At 90 degrees the character is not turned at all.
  object.ClearSegments();
  object.ArcStartAngle = 90;
  MakeArcText(&object, "I");
  EXPECT_NEAR(std::fabs(Characters()[0].ay), 1, 1e-6);
}

TEST_F(ArcTextTest, CharRotationTurnsTrueTypeCharactersAQuarterAboutTheirOrigin) {
  object.ArcEvenSpacing = 0;
  object.ArcStartAngle = 60;
  object.ArcCharRotation = 90;
  MakeArcText(&object, "I");
  const auto chars = Characters();
  ASSERT_EQ(chars.size(), 1u);
  // Lying along the tangent at the start angle, the direction of its baseline.
  const double t = 60 / kDeg;
  EXPECT_GT(std::fabs(chars[0].ax * std::sin(t) - chars[0].ay * std::cos(t)), 0.999);
}

TEST_F(ArcTextTest, SingleCharacterIsNeverEvenlySpaced) {
  object.CharSpacing = 1.25;
  MakeArcText(&object, "I");
  EXPECT_EQ(object.CharSpacing, 1.25);
  EXPECT_EQ(Characters().size(), 1u);
}

// Regression: at the object defaults (90 mm text on a 10 mm radius) every character is
// wider than the diameter, and the arcsine gave NaN angles.
TEST_F(ArcTextTest, CharacterWiderThanTheDiameterCoversHalfTheCircle) {
  CObjectData defaults;
  MakeArcText(&defaults, "AB");
  EXPECT_GT(defaults.SegmentCount, 0);
  EXPECT_TRUE(AllFinite(defaults));
  EXPECT_TRUE(std::isfinite(defaults.CharSpacing));
  EXPECT_NEAR(HalfChordAngle(50000, 10000), std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(HalfChordAngle(-50000, 10000), -std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(HalfChordAngle(10000, 10000), std::asin(0.5), 1e-12);
}

// Regression: blanks have no height, and the fit divided by it.
TEST_F(ArcTextTest, BlanksAloneAddNothing) {
  object.CharSpacing = 0.75;
  for (const char* text : {"   ", " ", "\r\n"}) {
    MakeArcText(&object, text);
    EXPECT_EQ(object.SegmentCount, 0) << text;
    EXPECT_EQ(object.CharSpacing, 0.75);
  }
}

TEST_F(ArcTextTest, NoRadiusGivesNoNaN) {
  object.ArcRadius = 0;
  object.ArcEvenSpacing = 0;
  object.CharSpacing = 1;
  MakeArcText(&object, "II");
  EXPECT_TRUE(AllFinite(object));
  object.ArcEvenSpacing = 1;
  MakeArcText(&object, "II");
  EXPECT_TRUE(AllFinite(object));
}

// Stroke fonts: glyphs are bars on y = 0 (A 30 units, 中 300 units), so the scale is the
// unfitted TextHeight x 0.004.
class StrokeArcTextTest : public ArcTextTest {
 protected:
  void SetUp() override {
    ArcTextTest::SetUp();
    const std::vector<std::uint16_t> codes{0x2041, 0xD6D0};
    std::map<std::uint16_t, fontwriters::Words> glyphs{
        {0x2041, Strokes({{{0, 0}, {30, 0}}})}, {0xD6D0, Strokes({{{0, 0}, {300, 0}}})}};
    fontwriters::WriteFont("Chinese.set", fontwriters::StrokeIndex(codes));
    fontwriters::WriteFont("bars.znf", fontwriters::StrokeFont(codes, glyphs));
    fontwriters::WriteFont("宋体.znf", fontwriters::StrokeFont(codes, glyphs));
    object.FontName = "bars.znf";
    object.TextHeight = 10;  // s = 0.04
  }
};

TEST_F(StrokeArcTextTest, FlatGlyphsUseTheUnfittedScale) {
  object.ArcStartAngle = 90;
  object.ArcEvenSpacing = 0;
  MakeArcText(&object, "A");
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 1u);
  // rho = 10 / 0.04 = 250 units; "A" is centred in its 90 cell: 30 units on.
  EXPECT_NEAR(curves[0].X(0), 30 * 40, 1e-3);
  EXPECT_NEAR(curves[0].Y(0), 250 * 40, 1e-3);
  EXPECT_NEAR(curves[0].X(1), 60 * 40, 1e-3);
}

TEST_F(StrokeArcTextTest, EvenSpacingOfFourChineseCharactersDividesByThree) {
  MakeArcText(&object, "中中中中");
  const double chord = 2 * 10 * std::asin(330 * 0.04 / 20);  // cell 300 + 30 on each
  const double expected = (120 * 3.1415926535828 * 10 / 180 - 4 * chord) / 3;
  EXPECT_NEAR(object.CharSpacing, expected, 1e-9);
  EXPECT_EQ(CurvesOf(object).size(), 4u);
}

TEST_F(StrokeArcTextTest, SingleCharacterKeepsItsSpacingAndCharRotationIsIgnored) {
  object.CharSpacing = 1.25;
  MakeArcText(&object, "A");
  EXPECT_EQ(object.CharSpacing, 1.25);
  const auto plain = CurvesOf(object);
  object.ClearSegments();
  object.ArcCharRotation = 90;
  MakeArcText(&object, "A");
  const auto turned = CurvesOf(object);
  ASSERT_EQ(plain.size(), turned.size());
  EXPECT_EQ(plain[0].xy, turned[0].xy);
}

}  // namespace
