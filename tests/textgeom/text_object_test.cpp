// Text objects: the fit of TrueType text to the letter "A", line breaks, two-byte codes,
// character spacing, the two fills and their order, the routing of stroke fonts, and the
// generator registered with the document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "document/generators.h"
#include "document/lay_data.h"
#include "document/regeneration.h"
#include "tests/support/program_folder.h"
#include "tests/textgeom/font_writers.h"
#include "tests/textgeom/textgeom_fixture.h"
#include "textgeom/text_object.h"
#include "textgeom/textgeom.h"

namespace {

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(const CurveCopy& c) {
    for (std::size_t i = 0; i < c.Count(); ++i) {
      x0 = std::min(x0, c.X(i));
      x1 = std::max(x1, c.X(i));
      y0 = std::min(y0, c.Y(i));
      y1 = std::max(y1, c.Y(i));
    }
  }
};

Box BoxOf(const std::vector<CurveCopy>& curves, std::size_t from = 0,
          std::size_t to = SIZE_MAX) {
  Box b;
  for (std::size_t i = from; i < std::min(to, curves.size()); ++i) b.Add(curves[i]);
  return b;
}

class TextObjectTest : public TextGeomTest {
 protected:
  void SetUp() override {
    TextGeomTest::SetUp();
    object.Kind = okText;
    object.FontName = "DejaVu Sans";
    object.TextHeight = 5;
  }
  CObjectData object;
};

// Heights are in micrometres, so a 5 mm TextHeight must give an ink height within 2% of 5000 for
// each face.
TEST_F(TextObjectTest, LetterAIsTextHeightTall) {
  for (const char* face : {"DejaVu Sans", "WenQuanYi Zen Hei", "Aerial"}) {
    SCOPED_TRACE(face);
    // MakeText appends curves, so without this clear each face would also be measured with the
    // curves of the faces before it.
    object.ClearSegments();
    object.FontName = face;
    MakeText(&object, "A", 0);
    const Box b = BoxOf(CurvesOf(object));
    EXPECT_NEAR(b.y1 - b.y0, 5000, 5000 * 0.02);
    EXPECT_NEAR(b.y1, 0, 1e-9);  // the baseline of the first line is y = 0
  }
}

// With TextHeight 5 and LineSpacing 1, the second line is expected 6000 µm (5 mm + 1 mm) lower.
TEST_F(TextObjectTest, CrLfStartsALineLowerAtPenZeroAndTheLfIsNotDrawn) {
  object.LineSpacing = 1;
  MakeText(&object, "AB\r\nA", 0);
  const auto all = CurvesOf(object);
  CObjectData single;
  single.FontName = object.FontName;
  single.TextHeight = object.TextHeight;
  MakeText(&single, "A", 0);
  const auto a = CurvesOf(single);
  CObjectData ab;
  ab.FontName = object.FontName;
  ab.TextHeight = object.TextHeight;
  MakeText(&ab, "AB", 0);
  // The count matching "AB" plus "A" shows that CR and LF add no curves of their own.
  ASSERT_EQ(all.size(), CurvesOf(ab).size() + a.size());
  // The curves after those of "AB" are the second line's "A".
  const Box third = BoxOf(all, CurvesOf(ab).size());
  const Box first = BoxOf(a);
  // An equal left edge shows that the pen went back to 0 for the new line.
  EXPECT_NEAR(third.x0, first.x0, 1e-9);
  EXPECT_NEAR(third.y1 - first.y1, 6000, 1e-9);
}

TEST_F(TextObjectTest, TwoByteCharacterIsOneCodeAndOneAdvance) {
  object.FontName = "WenQuanYi Zen Hei";
  MakeText(&object, "中", 0);
  const auto one = CurvesOf(object);
  ASSERT_FALSE(one.empty());
  object.ClearSegments();
  MakeText(&object, "中中", 0);
  const auto two = CurvesOf(object);
  // Two equal characters give exactly twice the curves, so the second copy begins at index
  // one.size().
  ASSERT_EQ(two.size(), 2 * one.size());
  // dx is one character's advance, measured between the first points of the two copies.
  const double dx = two[one.size()].X(0) - two[0].X(0);
  EXPECT_GT(dx, 0);
  for (std::size_t i = 0; i < one.size(); ++i) {
    // The first copy matches the single character, and the second is shifted by exactly dx, so the
    // two bytes were read as one code.
    EXPECT_EQ(two[i].xy, one[i].xy);
    EXPECT_NEAR(two[one.size() + i].X(0) - one[i].X(0), dx, 1e-6);
  }
}

TEST_F(TextObjectTest, CharSpacingAddsAfterEveryCharacter) {
  MakeText(&object, "AA", 0);
  const auto plain = CurvesOf(object);
  object.ClearSegments();
  // One millimetre of spacing is 1000 µm, added after each character.
  object.CharSpacing = 1;
  MakeText(&object, "AA", 0);
  const auto spaced = CurvesOf(object);
  ASSERT_EQ(plain.size(), spaced.size());
  // Each "A" yields the same number of curves, so the second one starts at half.
  const std::size_t half = plain.size() / 2;
  EXPECT_NEAR(BoxOf(spaced, half).x0 - BoxOf(plain, half).x0, 1000, 1e-6);
  // The first "A" does not move: the spacing comes only after a character.
  EXPECT_NEAR(BoxOf(spaced, 0, half).x0, BoxOf(plain, 0, half).x0, 1e-9);
}

// Hatch lines of one fill: the two-point curves before the first outline.
std::vector<CurveCopy> HatchLines(const std::vector<CurveCopy>& curves) {
  std::vector<CurveCopy> lines;
  for (const auto& c : curves) {
    // This relies on the fills being emitted before the outlines, and on outlines having more than
    // two points.
    if (c.Count() != 2) break;
    lines.push_back(c);
  }
  return lines;
}

TEST_F(TextObjectTest, FillLinesComeFirstAndLieSpacingApart) {
  struct FillCase {
    double angle;
    double step;  // between neighbouring lines, along y (along x for 90 degrees)
  };
  for (const FillCase c : {FillCase{0, 100}, FillCase{90, 100}, FillCase{45, 100 * std::sqrt(2.0)}}) {
    SCOPED_TRACE(c.angle);
    object.ClearSegments();
    // 0.1 mm of spacing is 100 µm.
    object.Fill1Spacing = 0.1;
    object.Fill1Angle = c.angle;
    FillTypeFlag = 0;
    MakeText(&object, "I", 0);
    const auto curves = CurvesOf(object);
    const auto lines = HatchLines(curves);
    ASSERT_GT(lines.size(), 5u);
    ASSERT_LT(lines.size(), curves.size());  // the outline follows
    const Box outline = BoxOf(curves, lines.size());
    auto intercept = [&](const CurveCopy& l) {
      // A line at angle a is y = tan(a)·x + c, so c = y − tan(a)·x. Vertical lines are compared by
      // x instead.
      return c.angle == 90 ? l.X(0) : l.Y(0) - std::tan(c.angle * M_PI / 180) * l.X(0);
    };
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_NEAR(intercept(lines[i]) - intercept(lines[i - 1]), c.step, 1e-6);
    if (c.angle == 0) {
      // At 0°, the first line lies one spacing above the outline's lowest y, not on the edge
      // itself.
      EXPECT_NEAR(lines[0].Y(0), outline.y0 + 100, 1e-6);
    }
  }
}

TEST_F(TextObjectTest, ZigzagAlternatesAndTheSecondFillCountsAfresh) {
  // At 20 mm, an "I" is tall enough for more than three lines of each fill at 0.2 mm.
  object.TextHeight = 20;
  object.Fill1Spacing = 0.2;
  object.Fill2Spacing = 0.2;
  object.Fill2Angle = 90;
  MakeText(&object, "I", 0);
  const auto lines = HatchLines(CurvesOf(object));
  std::size_t horizontal = 0;
  while (horizontal < lines.size() && lines[horizontal].Y(0) == lines[horizontal].Y(1)) ++horizontal;
  ASSERT_GT(horizontal, 3u);
  ASSERT_GT(lines.size() - horizontal, 3u);
  // Neighbouring lines run in opposite directions.
  EXPECT_LT(lines[0].X(0), lines[0].X(1));
  EXPECT_GT(lines[1].X(0), lines[1].X(1));
  // The second fill's first line runs the same way as the first fill's first line, whatever
  // direction the first fill ended on.
  EXPECT_LT(lines[horizontal].Y(0), lines[horizontal].Y(1));
  EXPECT_GT(lines[horizontal + 1].Y(0), lines[horizontal + 1].Y(1));
}

TEST_F(TextObjectTest, StrokeFontNamesInAnyCaseGoToTheStrokeLayout) {
  // The index and font hold one code, whose glyph is a single stroke 50 font units long.
  fontwriters::WriteFont("Chinese.set", fontwriters::StrokeIndex({0x2041}));
  fontwriters::WriteFont("romans.znf", fontwriters::StrokeFont(
                                           {0x2041}, {{0x2041, fontwriters::Strokes({{{0, 0}, {50, 0}}})}}));
  // The mixed-case name must still be routed to the stroke layout.
  object.FontName = "Romans.ZNF";
  object.TextHeight = 10;
  MakeText(&object, "A", 1);
  const auto curves = CurvesOf(object);
  ASSERT_EQ(curves.size(), 1u);
  // At TextHeight 10, the test expects 0.04 mm per font unit, so 50 units are 2000 µm.
  EXPECT_NEAR(curves[0].X(1) - curves[0].X(0), 50 * 0.04 * 1000, 1e-6);
}

TEST_F(TextObjectTest, EmptyTextAddsNothing) {
  MakeText(&object, "", 0);
  EXPECT_EQ(object.SegmentCount, 0);
}

TEST_F(TextObjectTest, SpaceAndUnknownCharactersOnlyAdvance) {
  MakeText(&object, "A A", 0);
  const auto curves = CurvesOf(object);
  CObjectData two;
  two.FontName = object.FontName;
  two.TextHeight = object.TextHeight;
  MakeText(&two, "AA", 0);
  ASSERT_EQ(curves.size(), CurvesOf(two).size());
  // The space adds no curves, but it pushes the second "A" further right.
  EXPECT_GT(BoxOf(curves).x1, BoxOf(CurvesOf(two)).x1);
}

TEST_F(TextObjectTest, RegisteredGeneratorBuildsTextObjects) {
  RegisterTextGeometry();
  EXPECT_TRUE(GenerateObjectCurves(object, "AB"));
  EXPECT_GT(object.SegmentCount, 2);
}

// A text in a stroke or SHX font missing here was deleted on load without a word: the file
// that is missing is named, and a TrueType face the font service substitutes still builds.
TEST_F(TextObjectTest, MissingFontFileIsNamed) {
  // The fonts written by earlier tests are cleared away, so only the files written below exist.
  testsupport::ResetProgramFolder();
  fontwriters::WriteFont("Chinese.set", fontwriters::StrokeIndex({65}));
  fontwriters::WriteFont("have.znf", fontwriters::StrokeFont({65}, {}));
  const auto shape = fontwriters::MakeShapeFont({{65, {1, 0x40, 9, 2}}});
  fontwriters::WriteFont("half.shx", shape.shx);  // its index is missing
  const struct {
    const char* font;
    const char* text;
    const char* missing;
  } cases[] = {
      {"gone.znf", "A", "gone.znf"},
      {"have.znf", "A", ""},
      {"have.znf", "\xD6\xD0", "宋体.znf"},  // two-byte characters come from the Song face
      {"gone.shx", "A", "gone.shx"},
      {"half.shx", "A", "half.~shx"},
      {"No Such Face", "A", ""},
  };
  for (const auto& c : cases) {
    object.FontName = c.font;
    // Missing stroke or SHX files are named. A font that is present gives "", and so does an
    // unknown TrueType face, which is substituted.
    EXPECT_EQ(MissingFontFile(object, c.text), c.missing) << c.font << " " << c.text;
  }
  // With the index removed, a stroke font that is present reports the index file as missing.
  std::remove((testsupport::ProgramFolder() + "Fonts/Chinese.set").c_str());
  object.FontName = "have.znf";
  EXPECT_EQ(MissingFontFile(object, "A"), "Chinese.set");

  fontwriters::WriteFont("Chinese.set", fontwriters::StrokeIndex({65}));
  RegisterTextGeometry();
  object.FontName = "gone.znf";
  // The box is set beforehand, so the test can check that a failed build keeps it.
  object.Box = DBOX(0, 0, 3000, 2000);
  EXPECT_FALSE(GenerateCurvesSafely(object, "AB"));
  EXPECT_EQ(object.BuildFailure, "缺少字体文件 gone.znf");
  EXPECT_DOUBLE_EQ(object.Box.x1, 3000);
  object.FontName = "No Such Face";
  // A substituted face builds and clears the earlier failure text.
  EXPECT_TRUE(GenerateCurvesSafely(object, "AB"));
  EXPECT_GT(object.SegmentCount, 0);
  EXPECT_EQ(object.BuildFailure, "");
}

// A text in a face that lacks its characters got no curves, so Open dropped it (its box
// was empty) and the next save lost it; "中文AB" showed "AB" without a word. The object is
// kept as stored and its failure names the characters; a partly built text can be told.
TEST_F(TextObjectTest, FaceLackingTheCharactersIsNamed) {
  RegisterTextGeometry();
  // Each lacking character is named once, in order of first appearance.
  EXPECT_EQ(MissingFaceCharacters(object, "中文AB中"), "中文");
  // Spaces and CR LF are not counted as lacking.
  EXPECT_EQ(MissingFaceCharacters(object, "AB \r\nC"), "");
  object.FontName = "WenQuanYi Zen Hei";
  EXPECT_EQ(MissingFaceCharacters(object, "中文AB"), "");
  object.FontName = "DejaVu Sans";

  // A partly covered text still builds, and the note names what is missing.
  EXPECT_TRUE(GenerateCurvesSafely(object, "中文AB"));  // built from what the face holds
  EXPECT_GT(object.SegmentCount, 0);
  EXPECT_EQ(MissingCharactersNote(object, "中文AB"), "字体 DejaVu Sans 缺少字符：中文");

  testsupport::ResetProgramFolder();
  CLayData doc;
  CObjectData& o = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
  // Copying through the ObjectAttributes base gives the stored object the same attributes as the
  // fixture's object.
  static_cast<ObjectAttributes&>(o) = object;
  o.Text = "中文";
  o.Box = DBOX(1000, 2000, 5000, 4000);
  // When no character can be built, the object is marked unbuilt and keeps its stored box.
  EXPECT_FALSE(GenerateCurvesSafely(o, "中文"));
  EXPECT_TRUE(o.IsUnbuilt());
  EXPECT_DOUBLE_EQ(o.Box.x1, 5000);
  const AnsiString path = testsupport::ProgramFolder() + "lacking.vq";
  // The save and load round trip must keep the unbuilt state, failure text, box and text, so the
  // object survives being reopened.
  ASSERT_EQ(doc.Save(path), 0);
  CLayData back;
  ASSERT_EQ(back.Load(path, 0), 0);
  ASSERT_EQ(back.ObjectCount, 1);
  EXPECT_TRUE(back.ObjectAt(0)->IsUnbuilt());
  EXPECT_EQ(back.ObjectAt(0)->BuildFailure, "字体 DejaVu Sans 缺少字符：中文");
  EXPECT_DOUBLE_EQ(back.ObjectAt(0)->Box.x0, 1000);
  EXPECT_EQ(back.ObjectAt(0)->Text.str(), "中文");
}

}  // namespace
