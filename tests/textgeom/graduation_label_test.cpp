// Graduation labels: the digit scale and its fault, TrueType labels at a fixed pitch with the
// point's closer place, turned labels, and stroke labels with their wrap at the field edge.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/textgeom/font_writers.h"
#include "tests/textgeom/textgeom_fixture.h"
#include "textgeom/graduation_label.h"
#include "textgeom/hatch_lines.h"
#include "textgeom/text_object.h"

using fontwriters::Strokes;

namespace {

void ExpectSameCurves(const CObjectData& a, const CObjectData& b) {
  const auto ca = CurvesOf(a), cb = CurvesOf(b);
  ASSERT_EQ(ca.size(), cb.size());
  for (std::size_t i = 0; i < ca.size(); ++i) {
    ASSERT_EQ(ca[i].xy.size(), cb[i].xy.size()) << i;
    for (std::size_t j = 0; j < ca[i].xy.size(); ++j)
      EXPECT_NEAR(ca[i].xy[j], cb[i].xy[j], 1e-6) << i << " " << j;
  }
}

class LabelTest : public TextGeomTest {
 protected:
  void SetUp() override {
    TextGeomTest::SetUp();
    object.Kind = okGraduation;
    object.FontName = "DejaVu Sans";
    object.TextHeight = 4;
    object.CharSpacing = 3;
  }
  // The characters of a label drawn one by one at their origins, unturned.
  void DrawAt(CObjectData& into, const std::vector<std::pair<char, double>>& chars, double y,
              std::int32_t size) {
    into.FontName = object.FontName;
    for (const auto& [c, x] : chars) {
      double penX = x;
      AddTrueTypeChar(&into, object.FontName, c, 1, size, 0, 0, 0, y, penX, 0, 0);
    }
  }
  CObjectData object;
};

TEST_F(LabelTest, LabelScaleMakesTheDigitTextHeightTallAndLeavesNoCurves) {
  const double seed[4] = {0, 0, 5, 5};
  object.AddSegment(SEG_LINE, 2, seed, 1);
  const double f = MeasureLabelScale(&object);
  EXPECT_EQ(object.SegmentCount, 0);
  double penX = 0;
  AddTrueTypeChar(&object, object.FontName, '0', 1, static_cast<std::int32_t>(40 * f), 0, 0, 0,
                  0, penX, 0, 0);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(PolylineBounds(ObjectCurvesToPolylines(object), x0, y0, x1, y1));
  EXPECT_NEAR(y1 - y0, 4000, 4000 * 0.04);

  object.AddSegment(SEG_LINE, 2, seed, 1);
  object.FontName = "digits.ZNF";
  EXPECT_EQ(MeasureLabelScale(&object), 1.0);
  EXPECT_EQ(object.SegmentCount, 0);
}

// Regression: a "0" without extent (here drawn at size 0) divided by zero.
TEST_F(LabelTest, LabelScaleOfADigitWithoutExtentIsOne) {
  object.TextHeight = 0.05;  // trunc(0.5) = size 0
  const double f = MeasureLabelScale(&object);
  EXPECT_TRUE(std::isfinite(f));
  EXPECT_EQ(f, 1.0);
  EXPECT_EQ(object.SegmentCount, 0);
}

TEST_F(LabelTest, UnturnedLabelStandsAtFixedPitchCentredOnTheAnchor) {
  AddLabelText(&object, "12", 10000, 5000, 0, 1.0);
  // Half width 2 x 3 mm / 2, half height 2 mm.
  CObjectData expected;
  DrawAt(expected, {{'1', 10000 - 3000}, {'2', 10000 - 3000 + 3000}}, 5000 + 2000, 40);
  ExpectSameCurves(object, expected);
}

TEST_F(LabelTest, PointStandsAtTwoThirdsOfTheOffsetAndAddsAnEighthPitch) {
  AddLabelText(&object, "12.5", 0, 0, 0, 1.0);
  const double dx = 4 * 3000 / 2.0, dy = 2000;
  CObjectData expected;
  DrawAt(expected, {{'1', -dx}, {'2', 3000 - dx}}, dy, 40);
  DrawAt(expected, {{'.', 6000 - dx * 2 / 3}}, dy * 2 / 3, 40);
  DrawAt(expected, {{'5', 6000 + 3375 - dx}}, dy, 40);
  ExpectSameCurves(object, expected);
}

TEST_F(LabelTest, ZeroPitchPutsEveryCharacterOnOnePointAndFixedSizeIgnoresTheScale) {
  object.CharSpacing = 0;
  AddLabelText(&object, "11", 0, 0, 1, 3.0);
  CObjectData expected;
  DrawAt(expected, {{'1', 0}, {'1', 0}}, 2000, 40);
  ExpectSameCurves(object, expected);
}

TEST_F(LabelTest, QuarterTurnRunsTheLabelTowardsNegativeY) {
  object.GradLongLabelAngle = 90;
  AddLabelText(&object, "11", 0, 0, 0, 1.0);
  CObjectData straight;
  straight.FontName = object.FontName;
  straight.TextHeight = object.TextHeight;
  straight.CharSpacing = object.CharSpacing;
  AddLabelText(&straight, "1", 0, 0, 0, 1.0);
  const auto turned = CurvesOf(object);
  ASSERT_EQ(turned.size(), 2 * CurvesOf(straight).size());
  const std::size_t half = turned.size() / 2;
  // The second character is the first one moved one pitch towards -y.
  for (std::size_t j = 0; j < turned[0].xy.size(); j += 2) {
    EXPECT_NEAR(turned[half].xy[j], turned[0].xy[j], 1e-6);
    EXPECT_NEAR(turned[half].xy[j + 1], turned[0].xy[j + 1] - 3000, 1e-6);
  }
  // Centring by the turned box: the label's first origin is (+H, +W) from the anchor, and
  // the characters lie left of it and above it.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  PolylineBounds(ObjectCurvesToPolylines(object), x0, y0, x1, y1);
  EXPECT_LE(x1, 2000 + 1e-6);
  EXPECT_LT(y1, 3000 + 1e-6);
}

TEST_F(LabelTest, EmptyTextAddsNothing) {
  AddLabelText(&object, "", 0, 0, 0, 1.0);
  object.FontName = "digits.znf";
  AddLabelText(&object, "", 0, 0, 0, 1.0);
  EXPECT_EQ(object.SegmentCount, 0);
}

class StrokeLabelTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    const std::vector<std::uint16_t> codes{0x2031, 0x2035, 0x2041};
    std::map<std::uint16_t, fontwriters::Words> glyphs;
    glyphs[0x2031] = Strokes({{{0, 0}, {100, 0}}});
    glyphs[0x2035] = Strokes({{{0, 0}, {100, 0}}, {{0, 0}, {0, 50}}});
    fontwriters::WriteFont("Chinese.set", fontwriters::StrokeIndex(codes));
    fontwriters::WriteFont("digits.znf", fontwriters::StrokeFont(codes, glyphs));
    object.FontName = "digits.znf";
    object.TextHeight = 5;  // k = 0.02 mm per unit: the bars never reach above y = 0
    object.CharSpacing = 2;
    MonoSpaceFlag = 0;
  }
};

TEST_F(StrokeLabelTest, GlyphsStandAtThePitchCentredOnTheAnchor) {
  AddLabelText(&object, "55", 10000, 4000, 0, 7.0);
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 4u);
  EXPECT_NEAR(curves[0].X(0), 10000 - 2000, 1e-6);
  EXPECT_NEAR(curves[0].Y(0), 4000 + 2500, 1e-6);
  EXPECT_NEAR(curves[1].Y(1), 4000 + 2500 + 50 * 20, 1e-6);
  EXPECT_NEAR(curves[2].X(0), 10000, 1e-6);
}

TEST_F(StrokeLabelTest, TurnedGlyphPointsAreWholeFontUnits) {
  object.GradLongLabelAngle = 90;
  AddLabelText(&object, "1", 0, 0, 0, 1.0);
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 1u);
  // The bar (0,0)-(100,0) turned a quarter: (0,0)-(0,-100), at (+H, +W) from the anchor.
  EXPECT_NEAR(curves[0].X(0), 2500, 1e-6);
  EXPECT_NEAR(curves[0].Y(0), 1000, 1e-6);
  EXPECT_NEAR(curves[0].X(1), 2500, 1e-6);
  EXPECT_NEAR(curves[0].Y(1), 1000 - 2000, 1e-6);
}

TEST_F(StrokeLabelTest, PenPastTheFieldEdgeWrapsToANewLine) {
  FieldWidthUm = 5000;
  AddLabelText(&object, "111", 0, 0, 0, 1.0);
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 3u);
  // After each glyph the pen (100 units = 2000 um on) plus 180 units passes 5000 um.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(curves[i].X(0), -3000, 1e-6) << i;
    EXPECT_NEAR(curves[i].Y(0), 2500 + 5000.0 * i, 1e-6) << i;
  }
}

TEST_F(StrokeLabelTest, MonospacedPenWrapsByThePitchAndMovesOnlyByTheLineSpacing) {
  MonoSpaceFlag = 1;
  FieldWidthUm = 2030;
  object.LineSpacing = 1;  // 50 units across the line per character and per wrap
  AddLabelText(&object, "111", 0, 0, 0, 1.0);
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(curves[i].X(0), -3000, 1e-6) << i;
    EXPECT_NEAR(curves[i].Y(0), 2500 + 2000.0 * i, 1e-6) << i;
  }
}

TEST_F(StrokeLabelTest, MissingFontFileAddsNothing) {
  object.FontName = "gone.znf";
  AddLabelText(&object, "15", 0, 0, 0, 1.0);
  EXPECT_EQ(object.SegmentCount, 0);
}

}  // namespace
