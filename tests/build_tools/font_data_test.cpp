// Fonts converted from glyphs cut from hershey-fonts-data and hanzi-writer-data, laid out
// through the stroke-text code: their boxes follow the cells and the fit to the text
// height as a font made for the system does.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "document/globals.h"
#include "document/object_data.h"
#include "platform/win/winencoding.h"
#include "platform/win/winpath.h"
#include "tests/support/document_globals.h"
#include "tests/support/program_folder.h"
#include "textgeom/stroke_text.h"
#include "textgeom/text_object.h"

namespace {

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

// The box of the curves from..to-1 of an object.
Box CurveBox(const CObjectData& object, int from = 0, int to = 1 << 30) {
  Box b;
  int i = 0;
  for (const SSegmentVector* c = object.FirstSegment; c; c = c->Next, ++i) {
    if (i < from || i >= to) continue;
    for (int p = 0; p < c->PointCount; ++p) {
      b.x0 = std::min(b.x0, c->Points[2 * p]);
      b.x1 = std::max(b.x1, c->Points[2 * p]);
      b.y0 = std::min(b.y0, c->Points[2 * p + 1]);
      b.y1 = std::max(b.y1, c->Points[2 * p + 1]);
    }
  }
  return b;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

class ConvertedFontTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetDocumentGlobals();
    ExePath = win::ProgramFolder();
    for (const char* name : {"Chinese.set", "romans.znf", "宋体.znf"}) {
      const std::string file = win::GbkToUtf8(name);  // the file system's names are UTF-8
      const std::string data = ReadFile(std::string(BREVIX_FIXTURE_FONTS) + "/" + file);
      ASSERT_FALSE(data.empty()) << file;
      testsupport::WriteProgramFile("Fonts/" + file, data);
    }
    object.TextHeight = 5;
  }
  CObjectData object;
};

TEST_F(ConvertedFontTest, LatinTextIsFittedToItsHeightInHalfCells) {
  object.FontName = "romans.znf";
  MakeText(&object, "AA", 0);
  ASSERT_EQ(object.SegmentCount, 6);
  // "A" spans 189 units from its top to the line, 144 wide, centred in a 180 cell.
  const double s = 5.0 / 189 * 1000;
  const Box first = CurveBox(object, 0, 3), second = CurveBox(object, 3);
  EXPECT_NEAR(first.y0, -5000, 1e-6);
  EXPECT_NEAR(first.y1, 0, 1e-6);
  EXPECT_NEAR(first.x0, 18 * s, 1e-6);
  EXPECT_NEAR(first.x1, 162 * s, 1e-6);
  EXPECT_NEAR(second.x0 - first.x0, 180 * s, 1e-6);
  // The digit one sits a third into its cell.
  object.ClearSegments();
  MakeText(&object, "1", 0);
  EXPECT_NEAR(CurveBox(object).x0, (180 - 45) / 3 * 5.0 / 189 * 1000, 1e-6);
}

TEST_F(ConvertedFontTest, ChineseTextIsFittedToItsHeightInWholeCells) {
  object.FontName = "宋体.znf";
  MakeText(&object, "中国", 0);
  ASSERT_EQ(object.SegmentCount, 4 + 8);
  // 中 reaches from 289 units above the line to 4 below, 国 to 267 above: the text spans
  // 293 units. 中 is 205 wide, 国 215, each centred in a 360 cell.
  const double s = 5.0 / 293 * 1000;
  const Box zhong = CurveBox(object, 0, 4), guo = CurveBox(object, 4);
  EXPECT_NEAR(zhong.y0, -289 * s, 1e-6);
  EXPECT_NEAR(zhong.y1 - zhong.y0, 5000, 1e-6);
  EXPECT_NEAR(zhong.x0, (360 - 205) / 2 * s, 1e-6);
  // 中 advances 77 + 205 + 77: the centring drops the half unit.
  EXPECT_NEAR(guo.x0, (77 + 205 + 77 + (360 - 215) / 2) * s, 1e-6);
  EXPECT_NEAR(guo.y0, -267 * s, 1e-6);
}

TEST_F(ConvertedFontTest, AsciiNamedFontTakesItsChineseFromTheChineseFont) {
  object.FontName = "romans.znf";
  MakeText(&object, "A中", 0);
  ASSERT_EQ(object.SegmentCount, 3 + 4);
  const Box text = CurveBox(object);
  EXPECT_NEAR(text.y1 - text.y0, 5000, 1e-6);
  const double s = 5.0 / 293 * 1000;
  EXPECT_NEAR(CurveBox(object, 3).x0, (180 + (360 - 205) / 2) * s, 1e-6);
}

}  // namespace
