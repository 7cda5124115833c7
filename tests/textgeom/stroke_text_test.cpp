// Stroke-font text layout: cells, punctuation places, the digit one, spaces, line breaks,
// the wrap at the field's width and the fit to the text height.
#include <gtest/gtest.h>

#include "tests/textgeom/font_writers.h"
#include "tests/textgeom/textgeom_fixture.h"
#include "textgeom/stroke_text.h"

using fontwriters::Strokes;

namespace {

// Every glyph is a horizontal bar from x = 0 to its width on the line y = 0, so a curve's
// first point is the glyph's origin.
const std::map<std::uint16_t, int> kWidths = {
    {0x2041, 30},  {0x2031, 30},  {0x2057, 200}, {0x204D, 180}, {0x200A, 50},
    {0xA3AC, 100}, {0xA3A8, 100}, {0xD6D0, 300}};

// Lists the codes of kWidths in ascending order, so the index and every bar font cover the same
// codes.
std::vector<std::uint16_t> Codes() {
  std::vector<std::uint16_t> codes;
  for (const auto& [code, w] : kWidths) codes.push_back(code);
  return codes;
}

// wideWidthOffset widens only codes of 0x8000 and above, which are the two-byte characters here,
// so a test can tell which font drew them.
void WriteBarFont(const char* name, int wideWidthOffset = 0) {
  std::map<std::uint16_t, fontwriters::Words> glyphs;
  for (const auto& [code, w] : kWidths) {
    const int width = code >= 0x8000 ? w + wideWidthOffset : w;
    glyphs[code] = Strokes({{{0, 0}, {width, 0}}});
  }
  fontwriters::WriteFont(name, fontwriters::StrokeFont(Codes(), glyphs));
}

class StrokeTextTest : public TextGeomTest {
 protected:
  void SetUp() override {
    TextGeomTest::SetUp();
    // 宋体.znf is written too, because an ASCII-named font takes its two-byte glyphs from it.
    fontwriters::WriteFont("Chinese.set", fontwriters::StrokeIndex(Codes()));
    WriteBarFont("bars.znf");
    WriteBarFont("宋体.znf");
    object.FontName = "bars.znf";
    object.TextHeight = 10;  // s = 0.04 with the unfitted scale
  }
  // x of every curve's first point, in font units.
  std::vector<double> Origins(const AnsiString& text) {
    // Clearing first lets one object serve every case. Dividing by 0.04 × 1000 = 40 turns
    // micrometres back into font units, e.g. 1200 → 30.
    object.ClearSegments();
    MakeStrokeText(&object, text, 1);
    std::vector<double> xs;
    for (const auto& c : CurvesOf(object)) xs.push_back(c.X(0) / (0.04 * 1000));
    return xs;
  }
  CObjectData object;
};

struct LayoutCase {
  const char* name;
  const char* text;
  std::vector<double> origins;
};

TEST_F(StrokeTextTest, CharactersSitInTheirCells) {
  // The numbers fit these cells: A (30) centred in 90 sits at 30, and the one goes (180 − 30)/3 =
  // 50 into its cell. Two-byte characters take 360, so 中 (300) sits at 30, （ (100) at 260, and 中
  // after the comma at 390. W and M advance by their width.
  const LayoutCase cases[] = {
      {"narrow letter in a 90 cell", "A", {30}},
      {"the digit one a third into a 180 cell", "1", {50}},
      {"a wide letter at the pen", "WA", {0, 230}},
      {"a 180 letter", "MA", {0, 210}},
      {"a space advances 180", " A", {210}},
      {"comma at the start, the next centred", "，中", {0, 390}},
      {"opening bracket at the end of its cell", "（", {260}},
      {"a two-byte letter centred", "中", {30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto xs = Origins(c.text);
    ASSERT_EQ(xs.size(), c.origins.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.origins[i], 1e-6);
  }
}

TEST_F(StrokeTextTest, CharSpacingAddsAfterEveryCharacter) {
  object.CharSpacing = 0.4;  // 10 font units at s = 0.04
  // The second A starts one 90 cell plus 10 later, at 130; the third follows two spaced A cells
  // (200), the 180 space plus 10, then its 30 offset.
  const auto xs = Origins("AA A");
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_NEAR(xs[1], 90 + 10 + 30, 1e-6);
  EXPECT_NEAR(xs[2], 2 * 100 + 180 + 10 + 30, 1e-6);
}

TEST_F(StrokeTextTest, CrLfStartsALineAndTheLfIsNeverDrawn) {
  object.LineSpacing = 2;
  MakeStrokeText(&object, "A\r\nA", 1);
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 2u);  // the LF glyph (0x200A) exists but is skipped
  EXPECT_NEAR(curves[1].X(0), curves[0].X(0), 1e-9);
  EXPECT_NEAR(curves[1].Y(0) - curves[0].Y(0), 12000, 1e-6);
}

TEST_F(StrokeTextTest, LinesWrapAtTheFieldWidth) {
  // The 13th M still fits, since before it x = 2160 and 2160 × 40 + 7200 = 93600.
  FieldWidthUm = 100000;
  MakeStrokeText(&object, "MMMMMMMMMMMMMMM", 1);
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 15u);
  // After the 13th letter x = 2340 and 2340 * 40 + 7200 > 100000.
  for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(curves[i].Y(0), 0) << i;
  EXPECT_GT(curves[13].Y(0), 0);
  EXPECT_EQ(curves[13].X(0), 0);
}

TEST_F(StrokeTextTest, TextReachingAboveTheLineIsFittedToItsHeight) {
  // Only A exists here: a stroke from y = −120 to 30, 150 units tall. It measures 150 × 6 × 10/24
  // = 375 and is drawn 6000 µm tall.
  std::map<std::uint16_t, fontwriters::Words> glyphs = {
      {0x2041, Strokes({{{0, -120}, {0, 30}}})}};
  fontwriters::WriteFont("tall.znf", fontwriters::StrokeFont(Codes(), glyphs));
  object.FontName = "tall.znf";
  object.TextHeight = 6;
  double m = 0;
  MeasureStrokeText(&object, "A", m);
  EXPECT_NEAR(m, 150 * 6 * 10.0 / 24, 1e-9);
  MakeStrokeText(&object, "A", 0);
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_NEAR(curves[0].Y(1) - curves[0].Y(0), 6000, 1e-6);
}

TEST_F(StrokeTextTest, TextBelowTheLineKeepsTheUnfittedScale) {
  double m = 1;
  // The bars lie on y = 0, so m drops from 1 to 0, and W keeps s = 0.04, ending at 200 × 40 =
  // 8000.
  MeasureStrokeText(&object, "AW", m);
  EXPECT_EQ(m, 0);
  MakeStrokeText(&object, "W", 0);
  EXPECT_NEAR(CurvesOf(object)[0].X(1), 200 * 0.04 * 1000, 1e-6);
}

TEST_F(StrokeTextTest, AsciiNamedFontTakesTwoByteGlyphsFromTheDefaultFont) {
  WriteBarFont("宋体.znf", 40);  // the default font's 中 is 40 units wider
  WriteBarFont("黑体.znf");
  // bars.znf's 中 comes from 宋体.znf, 300 + 40 = 340 units, while 黑体.znf uses its own 300.
  auto widthOfZhong = [&](const char* font) {
    object.FontName = font;
    object.ClearSegments();
    MakeStrokeText(&object, "中", 1);
    const auto c = CurvesOf(object).at(0);
    return (c.X(1) - c.X(0)) / 40;
  };
  EXPECT_NEAR(widthOfZhong("bars.znf"), 340, 1e-6);
  EXPECT_NEAR(widthOfZhong("黑体.znf"), 300, 1e-6);
}

TEST_F(StrokeTextTest, EmptyTextAndMissingFontsAddNothing) {
  // No clearing happens between the calls, so a SegmentCount of 0 shows that each of them added
  // nothing.
  MakeStrokeText(&object, "", 0);
  object.FontName = "missing.znf";
  MakeStrokeText(&object, "AB", 0);
  object.TextHeight = 0;
  object.FontName = "bars.znf";
  MakeStrokeText(&object, "AB", 0);
  EXPECT_EQ(object.SegmentCount, 0);
}

}  // namespace
