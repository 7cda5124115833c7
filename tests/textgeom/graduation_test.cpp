// Graduation scales: the number formats, the tick layout (kinds, lengths, strokes, staircase,
// extension copy) as a table of cases, the label sequences read back from a stroke font
// whose digits are bars of known length, and the faults the generator must not repeat.
#include <gtest/gtest.h>

#include <cmath>

#include "document/generators.h"
#include "tests/textgeom/font_writers.h"
#include "tests/textgeom/textgeom_fixture.h"
#include "textgeom/graduation.h"
#include "textgeom/textgeom.h"

using fontwriters::Strokes;

namespace {

// One tick line: its x and the y of its two ends, compared exactly.
struct Line {
  double x, y0, y1;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "(" << l.x << ", " << l.y0 << " -> " << l.y1 << ")";
}

// Keeps only line curves, in drawing order, from their first two points; label glyphs from the
// stroke font are not line curves, so they are skipped.
std::vector<Line> TickLines(const CObjectData& object) {
  std::vector<Line> lines;
  for (const auto& c : CurvesOf(object))
    if (c.code == SEG_LINE) lines.push_back({c.X(0), c.Y(0), c.Y(1)});
  return lines;
}

// With no font file present, a graduation produces ticks only, so tick tests see no label curves.
class GraduationTest : public TextGeomTest {
 protected:
  void SetUp() override {
    TextGeomTest::SetUp();
    object.Kind = okGraduation;
    object.FontName = "none.znf";  // a stroke font that is not there: ticks only
    object.TextHeight = 5;
  }
  CObjectData object;
};

// Each case is one format and value with its expected text; for example, format 3 gives "0.0" for
// zero where the others give "0", and format 7 gives the same text as format 0.
TEST(FormatGraduationNumber, FormatsTable) {
  struct Case {
    int format;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, 12, "12"},      {0, 12.5, "12.5"},   {0, 12.26, "12.3"},   {0, 0.5, "0.5"},
      {1, 12, "12.0"},    {1, 12.5, "12.5"},   {1, 12.26, "12.3"},   {1, 0.5, "0.5"},
      {2, 12, "12"},      {2, 12.5, "12.5"},   {2, 12.26, "12.26"},  {2, 0.5, "0.5"},
      {3, 12, "12.0"},    {3, 12.5, "12.5"},   {3, 12.26, "12.26"},  {3, 0.5, "0.5"},
      {4, 12, "12.00"},   {4, 12.5, "12.50"},  {4, 12.26, "12.26"},  {4, 0.5, "0.50"},
      {0, 0, "0"},        {1, 0, "0"},         {2, 0, "0"},          {3, 0, "0.0"},
      {4, 0, "0"},        {0, -12.5, "-12.5"}, {4, -0.5, "-0.50"},   {2, 0.05, "0.05"},
      {0, 0.29, "0.3"},   {7, 12.5, "12.5"},   {0, 1e12, "1000000000000"},
  };
  CObjectData o;
  for (const auto& c : cases) {
    o.GradValueFormat = c.format;
    EXPECT_EQ(FormatGraduationNumber(&o, c.value), c.text) << c.format << " " << c.value;
  }
  o.GradValueFormat = 0;
  // With absolute values on, the sign is dropped before formatting.
  o.GradAbsValues = 1;
  EXPECT_EQ(FormatGraduationNumber(&o, -50), "50");
}

// Default pitch is 628 um; every tenth tick is 15000 long, every fifth 10000, and the rest 5000.
// Tick 15, for instance, stands at x = 9420 with length 10000.
TEST_F(GraduationTest, DefaultsGiveAHundredTicksOfThreeLengths) {
  EXPECT_EQ(MakeGraduation(&object), 1);
  const auto lines = TickLines(object);
  ASSERT_EQ(lines.size(), 100u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double length = i % 10 == 0 ? 15000 : i % 5 == 0 ? 10000 : 5000;
    EXPECT_EQ(lines[i], (Line{628.0 * i, 0, length})) << i;
  }
}

// One layout case: setup changes a fresh object, and lines lists every expected tick line in
// drawing order.
struct TickCase {
  const char* name;
  void (*setup)(CObjectData&);
  std::vector<Line> lines;
};

// The stroke gap is in mm, so 0.1 puts strokes 100 um apart. A stepped short tick starts 1000
// above the previous tick's end (5000 + 1000 = 6000, then 11000 + 1000 = 12000). Extension copies
// are shifted by GradExtraLinesX mm and start at y = 19000.
const TickCase kTickCases[] = {
    {"reversed ticks point to negative y",
     [](CObjectData& o) {
       o.GradTickCount = 3;
       o.GradLongEvery = 2;
       o.GradReversed = 1;
     },
     {{0, 0, -15000}, {628, 0, -5000}, {1256, 0, -15000}}},
    {"two strokes lie at x and x + gap",
     [](CObjectData& o) {
       o.GradTickCount = 1;
       o.GradLongStrokes = 2;
       o.GradLongStrokeGap = 0.1;
     },
     {{0, 0, 15000}, {100, 0, 15000}}},
    {"three strokes are centred",
     [](CObjectData& o) {
       o.GradTickCount = 1;
       o.GradLongStrokes = 3;
       o.GradLongStrokeGap = 0.1;
     },
     {{-100, 0, 15000}, {0, 0, 15000}, {100, 0, 15000}}},
    {"no strokes leave that kind without lines",
     [](CObjectData& o) {
       o.GradTickCount = 3;
       o.GradShortStrokes = 0;
       o.GradMiddleStrokes = -1;
     },
     {{0, 0, 15000}}},
    {"middle rule 2 alternates M and M + S",
     [](CObjectData& o) {
       o.GradTickCount = 9;
       o.GradLongEvery = 8;
       o.GradMiddleEvery = 2;
       o.GradMiddleRule = 2;
       o.GradMiddleStep = 1;
       o.GradShortStrokes = 0;
     },
     {{0, 0, 15000}, {1256, 0, 10000}, {2512, 0, 11000}, {3768, 0, 10000}, {5024, 0, 15000}}},
    {"middle rule 3 between long ticks",
     [](CObjectData& o) {
       o.GradTickCount = 17;
       o.GradLongEvery = 16;
       o.GradMiddleEvery = 2;
       o.GradMiddleRule = 3;
       o.GradMiddleStep = 1;
       o.GradShortStrokes = 0;
     },
     {{0, 0, 15000},
      {1256, 0, 11000},
      {2512, 0, 12000},
      {3768, 0, 11000},
      {5024, 0, 14000},
      {6280, 0, 11000},
      {7536, 0, 12000},
      {8792, 0, 11000},
      {10048, 0, 15000}}},
    {"stepped short ticks climb and restart at a long tick",
     [](CObjectData& o) {
       o.GradTickCount = 6;
       o.GradLongEvery = 4;
       o.GradMiddleOn = 0;
       o.GradShortStepped = 1;
       o.GradShortStep = 1;
     },
     {{0, 0, 15000},
      {628, 0, 5000},
      {1256, 6000, 11000},
      {1884, 12000, 17000},
      {2512, 0, 15000},
      {3140, 0, 5000}}},
    {"extension copy follows each tick, a stepped one starting at its offset",
     [](CObjectData& o) {
       o.GradTickCount = 3;
       o.GradMiddleOn = 0;
       o.GradShortStepped = 1;
       o.GradShortStep = 1;
       o.GradExtraLinesOn = 1;
       o.GradExtraLinesX = 0.5;
     },
     {{0, 0, 15000},
      {500, 19000, 34000},
      {628, 0, 5000},
      {1128, 19000, 24000},
      {1256, 6000, 11000},
      {1756, 19000, 30000}}},
    {"the copy's direction follows its own flag alone",
     [](CObjectData& o) {
       o.GradTickCount = 1;
       o.GradReversed = 1;
       o.GradExtraLinesOn = 1;
       o.GradExtraLinesReversed = 1;
       o.GradExtraLinesX = 0.5;
     },
     {{0, 0, -15000}, {-500, -19000, -34000}}},
    {"a reversed scale keeps an unreversed copy pointing up",
     [](CObjectData& o) {
       o.GradTickCount = 1;
       o.GradReversed = 1;
       o.GradExtraLinesOn = 1;
     },
     {{0, 0, -15000}, {0, 19000, 34000}}},
    // Regression: an interval of 0 was taken as a divisor.
    {"intervals of 0 mark only the first tick long and no middle ones",
     [](CObjectData& o) {
       o.GradTickCount = 3;
       o.GradLongEvery = 0;
       o.GradMiddleEvery = 0;
     },
     {{0, 0, 15000}, {628, 0, 5000}, {1256, 0, 5000}}},
    {"negative intervals likewise",
     [](CObjectData& o) {
       o.GradTickCount = 2;
       o.GradLongEvery = -1;
       o.GradMiddleEvery = -1;
     },
     {{0, 0, 15000}, {628, 0, 5000}}},
    {"no ticks for a count of 0", [](CObjectData& o) { o.GradTickCount = 0; }, {}},
    {"no ticks for a negative count", [](CObjectData& o) { o.GradTickCount = -4; }, {}},
};

TEST_F(GraduationTest, TickLayoutTable) {
  for (const auto& c : kTickCases) {
    SCOPED_TRACE(c.name);
    CObjectData o;
    o.FontName = object.FontName;
    c.setup(o);
    // A leftover curve is added first, so each case also checks that MakeGraduation clears earlier
    // curves.
    const double seed[4] = {1, 2, 3, 4};
    o.AddSegment(SEG_LINE, 2, seed, 1);  // earlier curves must go
    MakeGraduation(&o);
    EXPECT_EQ(TickLines(o), c.lines);
    // A case with no expected lines must also leave no curves at all, the leftover curve included.
    if (c.lines.empty()) {
      EXPECT_EQ(o.SegmentCount, 0);
    }
  }
}

// Regression: the tick count must not come from stepping a double position until it
// equals the end; a pitch that is not a whole binary fraction gives every tick.
TEST_F(GraduationTest, TickCountDoesNotDependOnThePitch) {
  // These tick angles give pitches that are not exact binary fractions, where a running double sum
  // would miss the end position.
  for (const double angle : {0.1, 0.3, 0.7, 1.1}) {
    CObjectData o;
    o.FontName = object.FontName;
    o.GradTickAngle = angle;
    o.GradTickCount = 997;
    MakeGraduation(&o);
    EXPECT_EQ(TickLines(o).size(), 997u) << angle;
  }
}

// Labels: a stroke font whose glyphs are bars on y = 0 (so the label scale is the unfitted
// TextHeight x 0.004); the digit d is 90 + 10 d units long, '.' 5 and '-' 200.
class GraduationLabelsTest : public GraduationTest {
 protected:
  // Each character gets code 0x2000 plus its byte, with one horizontal bar as its glyph, written
  // as both the code index and the font.
  void SetUp() override {
    GraduationTest::SetUp();
    std::map<std::uint16_t, fontwriters::Words> glyphs;
    std::vector<std::uint16_t> codes;
    for (const auto& [ch, length] : Lengths()) {
      const std::uint16_t code = 0x2000 + static_cast<std::uint8_t>(ch);
      codes.push_back(code);
      glyphs[code] = Strokes({{{0, 0}, {length, 0}}});
    }
    fontwriters::WriteFont("Chinese.set", fontwriters::StrokeIndex(codes));
    fontwriters::WriteFont("bars.znf", fontwriters::StrokeFont(codes, glyphs));
    object.FontName = "bars.znf";
    // TextHeight 5 makes the scale 5 x 0.004 = 0.02 mm, or 20 um per font unit; the middle and
    // extension label sizes are set to the same 5.
    object.TextHeight = 5;
    object.CharSpacing = 2;
    object.GradMiddleLabelSize = 5;
    object.GradExtraLabelSize = 5;
  }
  // Every bar length differs from the others, so a measured length names exactly one character.
  static std::map<char, int> Lengths() {
    std::map<char, int> m{{'.', 5}, {'-', 200}};
    for (int d = 0; d < 10; ++d) m['0' + d] = 90 + 10 * d;
    return m;
  }
  struct Label {
    std::string text;
    double y;
  };
  // Each run of bars on one line between tick lines is one label.
  std::vector<Label> Labels() const {
    std::vector<Label> labels;
    bool open = false;
    for (const auto& c : CurvesOf(object)) {
      if (c.code == SEG_LINE) {
        open = false;
        continue;
      }
      if (!open || labels.back().y != c.Y(0)) labels.push_back({"", c.Y(0)});
      open = true;
      // Bar length in um divided by 20 gives font units; a '1' bar of 100 units is 2000 um long.
      const int units = static_cast<int>(std::lround((c.X(1) - c.X(0)) / 20));  // k = 0.02
      for (const auto& [ch, length] : Lengths())
        if (length == units) labels.back().text += ch;
    }
    return labels;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& l : Labels()) texts.push_back(l.text);
    return texts;
  }
};

using TextList = std::vector<std::string>;

// One hundred ticks with a long tick every tenth give ten long ticks, labelled 0 to 90.
TEST_F(GraduationLabelsTest, DefaultsLabelTheLongTicksBelowTheMaximum) {
  MakeGraduation(&object);
  EXPECT_EQ(Texts(), (TextList{"0", "10", "20", "30", "40", "50", "60", "70", "80", "90"}));
  // The first glyph of "10" stands half the label (2 pitches) before the tick at 6280,
  // half the text height below the anchor line at 18 mm.
  for (const auto& c : CurvesOf(object)) {
    // X(0) > 3000 skips the "0" label, centred on the tick at 0, so the first glyph found is the
    // '1' of "10", at 6280 - 2000 = 4280.
    if (c.code != SEG_LINE && c.X(0) > 3000) {
      EXPECT_DOUBLE_EQ(c.X(0), 6280 - 2000);
      EXPECT_DOUBLE_EQ(c.Y(0), 18000 + 2500);
      break;
    }
  }
}

struct LabelCase {
  const char* name;
  void (*setup)(CObjectData&);
  TextList texts;
};

// Each case changes the reset object, and texts lists every label in drawing order, including the
// extension labels that precede main labels.
const LabelCase kLabelCases[] = {
    {"modulus numbering restarts with the counter",
     [](CObjectData& o) {
       o.GradValueMax = 60;
       o.GradModulusOn = 1;
     },
     {"0", "10", "20", "30", "40", "50", "1", "10", "20", "30"}},
    {"modulus numbering from a counter start and step",
     [](CObjectData& o) {
       o.GradTickCount = 60;
       o.GradValueMax = 20;
       o.GradModulusOn = 1;
       o.GradModulusStart = 5;
       o.GradModulusStep = 2;
     },
     {"5", "10", "7", "10", "9", "10"}},
    {"a step of 0 repeats the start value",
     [](CObjectData& o) {
       o.GradTickCount = 30;
       o.GradValueStart = 5;
       o.GradValueStep = 0;
     },
     {"5", "5", "5"}},
    {"absolute values",
     [](CObjectData& o) {
       o.GradValueStart = -50;
       o.GradAbsValues = 1;
     },
     {"50", "40", "30", "20", "10", "0", "10", "20", "30", "40"}},
    {"signed values",
     [](CObjectData& o) {
       o.GradTickCount = 20;
       o.GradValueStart = -10;
       o.GradValueStep = 2.5;
       o.GradValueFormat = 1;
     },
     {"-10.0", "-7.5"}},
    {"middle labels share the value sequence",
     [](CObjectData& o) { o.GradMiddleLabelsOn = 1; },
     {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90"}},
    {"extension labels in descending order come before each main label",
     [](CObjectData& o) {
       o.GradTickCount = 30;
       o.GradExtraLabelsOn = 1;
       o.GradExtraDescending = 1;
     },
     {"20", "0", "10", "10", "0", "20"}},
    {"the extension list runs out when middle labels are on",
     [](CObjectData& o) {
       o.GradTickCount = 20;
       o.GradMiddleLabelsOn = 1;
       o.GradExtraLabelsOn = 1;
     },
     {"0", "0", "10", "10", "20", "30"}},
    {"no extension labels with modulus numbering",
     [](CObjectData& o) {
       o.GradTickCount = 20;
       o.GradModulusOn = 1;
       o.GradExtraLabelsOn = 1;
     },
     {"0", "10"}},
};

TEST_F(GraduationLabelsTest, LabelSequenceTable) {
  for (const auto& c : kLabelCases) {
    SCOPED_TRACE(c.name);
    // The fixture's object is reused across all cases, so its curves and every label field a case
    // may set are reset first: defaults come from a fresh object, and the rest are set explicitly.
    object.ClearSegments();
    CObjectData fresh;
    object.GradTickCount = fresh.GradTickCount;
    object.GradValueStart = fresh.GradValueStart;
    object.GradValueStep = fresh.GradValueStep;
    object.GradValueMax = fresh.GradValueMax;
    object.GradValueFormat = 0;
    object.GradAbsValues = object.GradModulusOn = object.GradMiddleLabelsOn = 0;
    object.GradExtraLabelsOn = object.GradExtraDescending = 0;
    object.GradModulusStart = 0;
    object.GradModulusStep = 1;
    c.setup(object);
    MakeGraduation(&object);
    EXPECT_EQ(Texts(), c.texts);
  }
}

// On a reversed scale the rows mirror to negative y: the extension row's anchor at -15000 and the
// long row's at -18000, with each glyph 2500 (half the text height) above its anchor.
TEST_F(GraduationLabelsTest, RowsStandAtTheirGapsAndTheObjectKeepsItsOwnLabelFields) {
  object.GradTickCount = 11;
  object.GradReversed = 1;
  object.GradMiddleLabelsOn = 1;
  object.GradMiddleLabelPitch = 3;
  object.GradMiddleLabelAngle = 15;
  object.GradMiddleLabelShift = 0.5;
  object.GradExtraLabelsOn = 1;
  object.GradLongLabelAngle = 0;
  MakeGraduation(&object);
  const auto labels = Labels();
  ASSERT_GE(labels.size(), 3u);
  EXPECT_DOUBLE_EQ(labels[0].y, -15000 + 2500);  // extension row, mirrored
  EXPECT_DOUBLE_EQ(labels[1].y, -18000 + 2500);  // long row
  // The middle-row settings must not be left behind in the object's own label fields.
  EXPECT_EQ(object.TextHeight, 5);
  EXPECT_EQ(object.CharSpacing, 2);
  EXPECT_EQ(object.GradLongLabelAngle, 0);
  EXPECT_EQ(object.GradLongLabelShift, 0);
}

TEST_F(GraduationLabelsTest, RegisteredWithTheDocument) {
  // Registering empty generators and then the text geometry must install the arc text maker, so
  // the document's curve generation reaches MakeGraduation and gives the 100 default ticks.
  RegisterTextGenerators(TextGenerators{});
  RegisterTextGeometry();
  EXPECT_NE(RegisteredTextGenerators().MakeArcText, nullptr);
  EXPECT_TRUE(GenerateObjectCurves(object, ""));
  EXPECT_EQ(TickLines(object).size(), 100u);
}

}  // namespace
