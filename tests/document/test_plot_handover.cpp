/*
 * Tests ImportPlotLibraryOutput, which reads a pair of files and makes one object per pen after a
 * placeholder object. temp.get holds a header line, and temp.bin holds layer, next, point and end
 * words. The fixture rebuilds the document around that placeholder, writes the two files and lists
 * each added object as (pen, curve count, selected). The tests check the pens, how the points are
 * scaled, and how damaged or missing files are handled.
 */
#include "document/plot_handover.h"

#include "tests/document/import_fixture.h"

namespace {

using importtest::Curves;
using importtest::ImportTest;

class PlotHandover : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    delete ActiveDocument;
    // The import is given object 0 as its target and its objects follow it, so index 1 is the
    // first pen.
    ActiveDocument = new CLayData;
    ActiveDocument->AddObject(0, 0, 0, nullptr);
  }
  // The objects after the placeholder, as (pen, curve count, selected).
  std::vector<std::tuple<int, int, int>> Import(const std::string& get, const std::string& bin) {
    // An empty string leaves the file unwritten, which is how the rows with a missing file are
    // made.
    if (!get.empty()) WriteBytes("temp.get", get);
    if (!bin.empty()) WriteBytes("temp.bin", bin);
    EXPECT_EQ(ImportPlotLibraryOutput(ActiveDocument->ObjectAt(0)), 0);
    std::vector<std::tuple<int, int, int>> pens;
    for (int i = 1; i < ActiveDocument->ObjectCount; ++i) {
      const CObjectData* o = ActiveDocument->ObjectAt(i);
      pens.emplace_back(o->PenIndex, o->SegmentCount, o->Selected);
    }
    return pens;
  }
};

using PenList = std::vector<std::tuple<int, int, int>>;

TEST_F(PlotHandover, StrokesOfOnePen) {
  EXPECT_EQ(Import("P 100 50 0 0 4\n", "layer 1\nnext\n0\t\t0\n100\t\t0\n100\t\t50\nnext\n0\t\t0\nend\n"),
            (PenList{{1, 1, 1}}));
  const auto curves = Curves(*ActiveDocument->ObjectAt(1));
  ASSERT_EQ(curves.size(), 1u);
  // With height 50 from the header, a point (x, y) lands at (x·25.4, (50 − y)·25.4), so (100, 0)
  // becomes (2540, 1270) and (100, 50) becomes (2540, 0).
  EXPECT_EQ(curves[0]->Points, (std::vector<double>{0, 1270, 2540, 1270, 2540, 0}));
  EXPECT_EQ(ActiveDocument->ObjectAt(1)->PenColor, 0x101);
}

TEST_F(PlotHandover, PensAndDamagedFiles) {
  const std::string get = "P 100 100 0 0 4\n";
  struct Row {
    const char* name;
    std::string get, bin;
    PenList pens;
  } rows[] = {
      {"layer 9 is pen 0", get, "layer 9 next 0 0 5 5 next 0 0 end", {{0, 1, 1}}},
      {"a pen of single points is deleted", get,
       "layer 2 next 1 1 next 2 2 layer 3 next 0 0 9 9 next 1 1 end", {{3, 1, 1}}},
      {"strokes before the first layer belong to pen 0", get, "next 0 0 5 5 next 1 1 end", {{0, 1, 1}}},
      {"no end: read to the end of the file", get, "layer 1 next 0 0 5 5 next", {{1, 1, 1}}},
      {"a stroke longer than the count keeps the count",
       "P 100 100 0 0 2\n", "layer 1 next 0 0 1 1 2 2 3 3 next end", {{1, 1, 1}}},
      {"a short header is no header", "P 100 100 0\n", "layer 1 next 0 0 5 5 next end", {}},
      // Numbers beyond the writer's ints once became coordinates kilometres away.
      {"a header number beyond an int is no header", "P 100 2147483648 0 0 4\n", "layer 1 next 0 0 5 5 next end", {}},
      {"a point beyond an int ends the reading", get,
       "layer 1 next 0 0 5 5 next 1 1 -2147483649 0 3 3 next end", {{1, 1, 1}}},
      {"no temp.get", "", "layer 1 next 0 0 5 5 next end", {}},
      {"no temp.bin", get, "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Resetting the folder first removes the previous row's temp files, so a row without one of
    // them really has none.
    testsupport::ResetProgramFolder();
    SetUp();
    EXPECT_EQ(Import(row.get, row.bin), row.pens);
  }
  // The last row imported nothing, so no object follows the placeholder.
  EXPECT_EQ(ActiveDocument->ObjectAt(1), nullptr);
}

// The plot library writes the last point and "end" with no closing "next": a drawing of one
// stroke imported nothing.
TEST_F(PlotHandover, LastStrokeBeforeEndIsKept) {
  // Runs of spaces between the header numbers are read, and the count 3 covers all three points of
  // the stroke.
  const std::string get = "P   100   50   0   0   3\n";
  for (const char* bin : {"next\n0\t\t0\n100\t\t0\n100\t\t50\nend\n",
                          "next\n0\t\t0\n100\t\t0\n100\t\t50\nnext\nend\n"}) {
    SCOPED_TRACE(bin);
    testsupport::ResetProgramFolder();
    SetUp();
    // No layer line comes before the stroke, so it goes to pen 0.
    EXPECT_EQ(Import(get, bin), (PenList{{0, 1, 1}}));
    EXPECT_EQ(ActiveDocument->ObjectAt(1)->FirstSegment->Points.ToVector(),
              (std::vector<double>{0, 1270, 2540, 1270, 2540, 0}));
  }
}

TEST_F(PlotHandover, CountBoundsTheStroke) {
  Import("P 100 100 0 0 2\n", "layer 1 next 0 0 1 1 2 2 3 3 next end");
  // The header's last number, 2, caps the stroke at two points even though four are listed.
  EXPECT_EQ(ActiveDocument->ObjectAt(1)->FirstSegment->PointCount, 2);
}

}  // namespace
