// Stroke fonts: codes, the index, glyph words and metrics, glyphs added to objects, and the
// catalogue of the Fonts folder.
#include <gtest/gtest.h>

#include "platform/vcl/vcl_classes.h"
#include "tests/textgeom/font_writers.h"
#include "tests/textgeom/textgeom_fixture.h"
#include "textgeom/font_files.h"
#include "textgeom/stroke_font.h"

using fontwriters::Words;

namespace {

// WriteGlyph writes both the Chinese.set index and the .znf font, because a font without its index
// gives width 0, as UnreadableFilesGiveEmptyGlyphs shows.
class StrokeFontTest : public TextGeomTest {
 protected:
  // Writes "test.znf" with one glyph for code 0x2041 and the index for it.
  AnsiString WriteGlyph(const Words& words, std::uint16_t code = 0x2041) {
    fontwriters::WriteFont("Chinese.set", fontwriters::StrokeIndex({code}));
    fontwriters::WriteFont("test.znf", fontwriters::StrokeFont({code}, {{code, words}}));
    return FontPath("test.znf");
  }
};

// A single byte b becomes 0x2000 | b, so 'A' (0x41) gives 0x2041; a byte pair puts the first byte
// high and the second low.
TEST_F(StrokeFontTest, CodesOfBytesAndPairs) {
  EXPECT_EQ(StrokeCodeOfByte('A'), 0x2041);
  EXPECT_EQ(StrokeCodeOfPair(0xD6, 0xD0), 0xD6D0);
}

TEST_F(StrokeFontTest, IndexEntryOfACodeLiesAtTwiceTheCode) {
  // The index holds one two-byte entry per 16-bit code, so it is 65536 × 2 = 131072 bytes, and
  // code 0xD6D0 has its entry at 2 × 0xD6D0 = 0x1ADA0.
  std::string index(131072, '\0');
  index[0x1ADA0] = 0x10;  // the entry of 0xD6D0 points at a record at 0x10
  fontwriters::WriteFont("Chinese.set", index);
  std::string font(0x18, '\0');
  font[0x10] = 0x34;
  font[0x14] = 0x56;
  fontwriters::WriteFont("test.znf", font);
  // The result joins the record's two 32-bit words: 0x34 at 0x10 gives the low half and 0x56 at
  // 0x14 the high half, so the 0x18-byte file just holds the eight-byte record.
  EXPECT_EQ(StrokeGlyphEntry(FontPath("test.znf"), 0xD6D0), 0x0000005600000034ull);
}

struct GlyphCase {
  const char* name;
  Words words;
  std::vector<std::vector<double>> expected;  // micrometres at s = 0.01, k = 1
};

// Words come in x, y pairs; 0xF0F0 lifts the pen and 0xF1F1 ends the glyph. Each coordinate is
// multiplied by s × 1000 = 10, so (10, 20) becomes (100, 200), and 0xFFF6 reads as -10, giving
// -100.
TEST_F(StrokeFontTest, GlyphStrokesBecomePolylines) {
  const GlyphCase cases[] = {
      {"two strokes", {10, 20, 30, 40, 0xF0F0, 50, 60, 70, 80, 0xF1F1},
       {{100, 200, 300, 400}, {500, 600, 700, 800}}},
      {"double pen-up and a single point add nothing", {10, 20, 30, 40, 0xF0F0, 0xF0F0, 5, 5, 0xF1F1},
       {{100, 200, 300, 400}}},
      {"signed words", {0xFFF6, 0, 10, 0, 0xF1F1}, {{-100, 0, 100, 0}}},
      {"no end word: the glyph ends with the file", {1, 2, 3, 4}, {{10, 20, 30, 40}}},
      {"odd last word is ignored", {1, 2, 3, 4, 5, 0xF1F1}, {{10, 20, 30, 40}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AnsiString path = WriteGlyph(c.words);
    CObjectData object;
    EXPECT_EQ(AddStrokeGlyph(&object, path, 0x2041, 0, 0, 0.01, 1.0), 0);
    const auto curves = CurvesOf(object);
    ASSERT_EQ(curves.size(), c.expected.size());
    for (std::size_t i = 0; i < curves.size(); ++i) {
      EXPECT_EQ(curves[i].code, META_POLYLINE);
      ASSERT_EQ(curves[i].xy.size(), c.expected[i].size());
      for (std::size_t j = 0; j < c.expected[i].size(); ++j)
        EXPECT_NEAR(curves[i].xy[j], c.expected[i][j], 1e-9);
    }
  }
}

TEST_F(StrokeFontTest, OriginScaleAndFactorPlaceThePoints) {
  // The "A" of the font reaches down to y = 50, which the factor's baseline term uses.
  const AnsiString path = WriteGlyph({0, 0, 10, 50, 0xF1F1});
  CObjectData object;
  AddStrokeGlyph(&object, path, 0x2041, 100, 200, 0.01, 0.5);
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_NEAR(curves[0].X(0), 0.01 * 100 * 1000, 1e-9);
  EXPECT_NEAR(curves[0].Y(0), 0.01 * (200 + 25) * 1000, 1e-9);
  EXPECT_NEAR(curves[0].X(1), 0.01 * (100 + 5) * 1000, 1e-9);
  EXPECT_NEAR(curves[0].Y(1), 0.01 * (200 + 25 + 25) * 1000, 1e-9);
}

TEST_F(StrokeFontTest, MetricsRunOverAllStrokes) {
  // The points are (-5, 7), (30, -2) and (120, 40). The pen-up does not stop the metrics, and the
  // width is maxX − minX = 120 − (−5) = 125.
  const AnsiString path = WriteGlyph({0xFFFB, 7, 30, 0xFFFE, 0xF0F0, 120, 40, 0xF1F1});  // -5 and -2 as words
  std::int32_t maxX = 0, minY = 0, minX = 0, maxY = 0;
  StrokeGlyphMaxXMinY(path, 0x2041, maxX, minY);
  StrokeGlyphMinXMaxY(path, 0x2041, minX, maxY);
  EXPECT_EQ(maxX, 120);
  EXPECT_EQ(minY, -2);
  EXPECT_EQ(minX, -5);
  EXPECT_EQ(maxY, 40);
  EXPECT_EQ(StrokeGlyphWidth(path, 0x2041), 125);
}

TEST_F(StrokeFontTest, UnreadableFilesGiveEmptyGlyphs) {
  CObjectData object;
  EXPECT_EQ(AddStrokeGlyph(&object, FontPath("missing.znf"), 0x2041, 0, 0, 1, 1), 0);
  EXPECT_EQ(StrokeGlyphWidth(FontPath("missing.znf"), 0x2041), 0);
  // A font whose index is missing, and one cut off inside the directory record.
  fontwriters::WriteFont("test.znf", fontwriters::StrokeFont({0x2041}, {{0x2041, {1, 2, 3, 4, 0xF1F1}}}));
  EXPECT_EQ(StrokeGlyphWidth(FontPath("test.znf"), 0x2041), 0);
  fontwriters::WriteFont("Chinese.set", fontwriters::StrokeIndex({0x2041}));
  // The index is present this time, yet a ten-byte font still adds no segment.
  fontwriters::WriteFont("short.znf", std::string(10, '\0'));
  AddStrokeGlyph(&object, FontPath("short.znf"), 0x2041, 0, 0, 1, 1);
  EXPECT_EQ(object.SegmentCount, 0);
  // A record that points past the end of the file.
  std::string font = fontwriters::StrokeFont({0x2041}, {});
  font[8] = static_cast<char>(0xFF);
  font[9] = static_cast<char>(0xFF);
  fontwriters::WriteFont("past.znf", font);
  EXPECT_EQ(StrokeGlyphWidth(FontPath("past.znf"), 0x2041), 0);
}

// Only .znf and .shx names are kept, lower-cased, stroke fonts first; the two romans files give
// one entry, and 宋体 sorts after the ASCII names.
TEST_F(StrokeFontTest, CatalogueListsStrokeThenShapeFontsInNameOrderWithoutCase) {
  for (const char* name : {"Txt.SHX", "宋体.znf", "Romans.ZNF", "romans.znf", "b.znf", "A.znf",
                           "notes.txt", "simplex.znf.bak"})
    fontwriters::WriteFont(name, "x");
  const std::vector<AnsiString> expected = {"a.znf", "b.znf", "romans.znf", "宋体.znf", "txt.shx"};
  EXPECT_EQ(ScanStrokeFonts(), expected);
  TStringList list;
  list.Add("kept.znf");
  // LoadStrokeFontList appends to the list the global points at, so kept.znf stays first. The
  // pointer is cleared before the local list goes out of scope.
  StrokeFontList = &list;
  LoadStrokeFontList();
  StrokeFontList = nullptr;
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Strings(0), "kept.znf");
  EXPECT_EQ(list.Strings(5), "txt.shx");
}

TEST_F(StrokeFontTest, ScopeReadsEachFileOnceAndForgetsItAfterwards) {
  const AnsiString path = WriteGlyph({0, 0, 10, 0, 0xF1F1});
  {
    // Inside the scope, the first read of a path answers later lookups, so the 20-wide rewrite
    // below goes unseen until the scope ends.
    FontFileScope scope;
    EXPECT_EQ(StrokeGlyphWidth(path, 0x2041), 10);
    WriteGlyph({0, 0, 20, 0, 0xF1F1});
    EXPECT_EQ(StrokeGlyphWidth(path, 0x2041), 10);  // one text sees one font
  }
  EXPECT_EQ(StrokeGlyphWidth(path, 0x2041), 20);  // a font replaced is used at once
}

}  // namespace
