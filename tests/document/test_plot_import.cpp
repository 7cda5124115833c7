#include "document/plot_import.h"

#include "tests/document/import_fixture.h"
#include "tests/document/plot_pen_change_cases.h"

namespace {

using importtest::Curves;
using importtest::ImportTest;

class PlotImport : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    ActiveDocument = new CLayData;
    ActiveDocument->AddObject(0, 0, 0, nullptr);
    target = ActiveDocument->ObjectAt(0);
  }
  std::int32_t Read(const std::string& text) { return ReadPlotFile(target, Write("p.plt", text)); }
  // The pen objects after the target, as (pen, curve count, selected).
  std::vector<std::tuple<int, int, int>> Pens() const {
    std::vector<std::tuple<int, int, int>> pens;
    for (int i = 1; i < ActiveDocument->ObjectCount; ++i) {
      const CObjectData* o = ActiveDocument->ObjectAt(i);
      pens.emplace_back(o->PenIndex, o->SegmentCount, o->Selected);
    }
    return pens;
  }
  // IN files, each read into a fresh target: the curves it gets.
  struct InRow {
    const char* name;
    std::string text;
    std::vector<std::vector<double>> curves;
  };
  void ExpectInRows(const std::vector<InRow>& rows) {
    for (const InRow& row : rows) {
      SCOPED_TRACE(row.name);
      SetUp();
      EXPECT_EQ(Read(row.text), static_cast<int>(row.curves.size()));
      std::vector<std::vector<double>> got;
      for (const SSegmentVector* c : Curves(*target)) got.push_back(c->Points.ToVector());
      EXPECT_EQ(got, row.curves);
      EXPECT_EQ(ActiveDocument->ObjectCount, 1);
    }
  }
  CObjectData* target = nullptr;
};

using PenList = std::vector<std::tuple<int, int, int>>;

TEST_F(PlotImport, EscapeDialectPens) {
  const std::string esc = "\x1b.";
  struct Row {
    const char* name;
    std::string text;
    PenList pens;
  } rows[] = {
      {"pen 1 only, no object for pen 0", esc + "SP1;PU0,0;PD100,0,100,100;PU;SP0;", {{1, 1, 1}}},
      {"strokes after the last SP are kept", esc + "SP1;PU0,0;PD10,10;", {{1, 1, 1}}},
      {"no SP at all: pen 0", esc + "PU0,0;PD10,10;PD20,0;", {{0, 1, 1}}},
      {"SP9 selects pen 0", esc + "SP9;PU0,0;PD10,10;", {{0, 1, 1}}},
      {"PD10.5,3 adds no point", esc + "SP2;PU0,0;PD10.5,3;", {}},
      {"pens 1 and 3; an empty pen 2 is deleted between them",
       esc + "SP1;PU0,0;PD5,5;SP2;PU1,1;SP3;PU0,0;PD9,9;PD0,9;", {{1, 1, 1}, {3, 1, 1}}},
      {"AA and CI are passed over with their numbers", esc + "SP1;PU0,0;AA0,0,90;CI5;PD10,0;", {{1, 1, 1}}},
      {"a stroke at the head of the list", esc + "SP1;PD0,0,10,0,10,10;", {{1, 1, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    EXPECT_EQ(Read(row.text), 0);
    EXPECT_EQ(Pens(), row.pens);
    EXPECT_EQ(ActiveDocument->SelectedCount, static_cast<int>(row.pens.size()));
  }
}

TEST_F(PlotImport, EscapeDialectGeometry) {
  Read("\x1b.SP1;PU0,0;PD100,0,100,100;PU;PU0,0;PD100,0;SP0;");
  const CObjectData* pen1 = ActiveDocument->ObjectAt(1);
  ASSERT_NE(pen1, nullptr);
  const auto curves = Curves(*pen1);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0]->Code, META_POLYLINE);
  EXPECT_EQ(curves[0]->Points, (std::vector<double>{0, 0, 1000, 0, 1000, -1000}));
  EXPECT_EQ(curves[1]->Code, SEG_LINE);
  EXPECT_EQ(pen1->PenColor, 0x101);
}

TEST_F(PlotImport, InDialect) {
  ExpectInRows({
      {"one command a line", "IN;\nPU0 0;\nPD100 0;\nPD100 0;\nPD100 100;\n",
       {{0, 0, 280, 0, 280, -280}}},
      // PU alone lifts the pen where it is; the next PD draws on from there.
      {"several commands on one line", "IN;PU0 0;PD100 0;PD100 100;PU;PD0 0;",
       {{0, 0, 280, 0, 280, -280}, {280, -280, 0, 0}}},
      {"no semicolons", "IN\r\nPU0 0\r\nPD100 0\r\nPU10 10\r\nPD10 20\r\n",
       {{0, 0, 280, 0}, {28, -28, 28, -56}}},
      {"PD: and PU; are no errors", "IN;PU0 0:PD100 0:PU;PD5 5:", {{0, 0, 280, 0}, {280, 0, 14, -14}}},
      {"AA and CI ignored", "IN;PU0 0;AA0 0 90;CI5;PD10 0;", {{0, 0, 28, 0}}},
      {"pairs after one command", "IN;PU0 0;PD10 0 10 10;", {{0, 0, 28, 0, 28, -28}}},
  });
}

// Faults found on plots of other writers, one row each: IN files that move with PA imported
// nothing, a bare PU before any point started nothing, a list continued on the next line
// lost its rest, and the IN dialect read a label's text as commands.
TEST_F(PlotImport, InDialectFaultsOfOtherWriters) {
  ExpectInRows({
      {"PA moves with the pen as it stands", "IN;SP1;PU;PA0,0;PD;PA100,0,100,100;PU;PA0,0;",
       {{0, 0, 280, 0, 280, -280}}},
      {"PA with the pen up only moves", "IN;PA5,5;PD;PA10,5;PU;PA0,0,20,20;PD;PA30,20;",
       {{14, -14, 28, -14}, {56, -56, 84, -56}}},
      {"a bare PU before any point starts at the origin", "IN;PU;PD100,0;", {{0, 0, 280, 0}}},
      {"a list continued on the next line", "IN;PU0,0;PD100,0,\n100,100,\r\n0,100\n;",
       {{0, 0, 280, 0, 280, -280, 0, -280}}},
      {"label text is no command", "IN;PU0,0;PD10,0;LBPUT PD9,9\x03;PU;", {{0, 0, 28, 0}}},
      {"a label up to the terminator DT names", "IN;DT@;PU0,0;PD10,0;LBPD9,9@PD10,10;",
       {{0, 0, 28, 0, 28, -28}}},
  });
}

// nan, inf and 1e308 (infinite at the scaling) once became curve points that are no
// numbers; like any text that is no number they end the list, and the file reads on.
TEST_F(PlotImport, InDialectNumbersThatAreNoFiniteCoordinate) {
  ExpectInRows({
      {"nan", "IN;PU0,0;PD10,0,nan,5;PD20,0;", {{0, 0, 28, 0, 56, 0}}},
      {"inf", "IN;PU0,0;PD10,0,-inf,5;PD20,0;", {{0, 0, 28, 0, 56, 0}}},
      {"1e308", "IN;PU0,0;PD10,0,1e308,5;PD20,0;", {{0, 0, 28, 0, 56, 0}}},
      {"400 digits", "IN;PU0,0;PD10,0," + std::string(400, '9') + ",5;PD20,0;", {{0, 0, 28, 0, 56, 0}}},
  });
}

// PR was passed over and the offsets after it read as absolute points: after a stroke to
// (4000, 0), strokes across the drawing to (0, 50) and from (-200, 0). After PR, until PA,
// coordinates are offsets from the pen's position, in both dialects.
TEST_F(PlotImport, RelativePlottingIsNotDrawnAsAbsolutePoints) {
  const std::string plot = "PU0,0;PD4000,0;PR;PD0,50;PU-200,0;PD0,-50;PA;PU100,100;PR;PD10,0;";
  Read("\x1b.SP1;" + plot + "SP0;");
  const CObjectData* pen1 = ActiveDocument->ObjectAt(1);
  ASSERT_NE(pen1, nullptr);
  std::vector<std::vector<double>> got;
  for (const SSegmentVector* c : Curves(*pen1)) got.push_back(c->Points.ToVector());
  EXPECT_EQ(got, (std::vector<std::vector<double>>{{0, 0, 40000, 0, 40000, -500},
                                                  {38000, -500, 38000, 0},
                                                  {1000, -1000, 1100, -1000}}));
  const auto in = [](double v) { return v * 2.8; };
  ExpectInRows({{"IN dialect", "IN;" + plot,
                 {{0, 0, in(4000), 0, in(4000), in(-50)}, {in(3800), in(-50), in(3800), 0},
                  {in(100), in(-100), in(110), in(-100)}}}});
}

// After a pen change the list began empty, so the PA after a bare PD had no point to draw
// from and the new pen's stroke was lost. It starts where the pen stood.
TEST_F(PlotImport, EscapeStrokeAfterAPenChangeStartsWhereThePenStood) {
  for (const plotcases::PenChangeCase& c : plotcases::PenChangeCases()) {
    SCOPED_TRACE(c.name);
    SetUp();
    Read(c.file);
    std::vector<plotcases::PenStroke> got;
    for (int i = 1; i < ActiveDocument->ObjectCount; ++i) {
      const CObjectData* o = ActiveDocument->ObjectAt(i);
      for (const SSegmentVector* curve : Curves(*o)) {
        plotcases::PenStroke stroke{o->PenIndex, curve->Points.ToVector()};
        for (std::size_t k = 0; k < stroke.points.size(); ++k) stroke.points[k] /= k % 2 ? -10 : 10;
        got.push_back(stroke);
      }
    }
    EXPECT_EQ(got, c.strokes);
  }
}

// A parameter that began with a line end was refused, so a list continued on the next line
// lost its rest (2 of 4 points kept).
TEST_F(PlotImport, EscapeListContinuedOnTheNextLine) {
  Read("\x1b.SP1;PU0,0;PD100,0,\n100,100,\r\n0,100\r\n;SP0;");
  const CObjectData* pen1 = ActiveDocument->ObjectAt(1);
  ASSERT_NE(pen1, nullptr);
  ASSERT_EQ(pen1->SegmentCount, 1);
  EXPECT_EQ(pen1->FirstSegment->Points.ToVector(),
            (std::vector<double>{0, 0, 1000, 0, 1000, -1000, 0, -1000}));
}

TEST_F(PlotImport, OtherFilesAreNotRead) {
  for (const char* text : {"SP1;PU0,0;PD10,10;", " IN;PU0 0;PD10 0;", "I", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Read(text), 0);
    EXPECT_EQ(ActiveDocument->ObjectCount, 1);
  }
  EXPECT_EQ(ReadPlotFile(target, PathOf("missing.plt")), 0);
}

TEST(PlotStreamTest, CommandsAndParameters) {
  const std::string text = "1;PA 5,-3;X2Q";
  PlotStream s{text};
  std::string command, p = "kept";
  ASSERT_TRUE(ReadPlotCommand(s, command));
  EXPECT_EQ(command, "PA");
  EXPECT_TRUE(ReadPlotParameter(s, p));
  EXPECT_EQ(p, " 5");
  EXPECT_FALSE(ReadPlotParameter(s, p));
  EXPECT_EQ(p, "-3");
  EXPECT_FALSE(ReadPlotCommand(s, command));  // X2 and a lone Q are no commands
  p = "kept";
  EXPECT_FALSE(ReadPlotParameter(s, p));
  EXPECT_EQ(p, "kept");
}

}  // namespace
