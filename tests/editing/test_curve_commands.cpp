// Explode, combine, weld, close and nearest order through the main window's commands.
#include "editing/curve_commands.h"
#include "editing/curve_handlers.h"
#include "marking/system_parameters.h"
#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

// The fixture attaches the curve commands to the main window and gives pens 0 to 6 distinct layer
// colours, so a resulting object's colour shows which pen it kept.
class CurveTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AttachCurveCommands(*MainForm);
    // Pen p gets 0x100 * p + 1, so pen 4 reads 0x401 and pen 3 reads 0x301 in the checks below.
    for (int pen = 0; pen < 7; ++pen) LayerColors[pen] = 0x100 * pen + 1;
  }
  void TearDown() override {
    // Every layer colour is put back to 255 so the next test starts from the same table.
    for (int& colour : LayerColors) colour = 255;
    CanvasTest::TearDown();
  }
  // Adds one open two-point polyline curve to the object.
  static void AddLine(CObjectData* o, double x0, double y0, double x1, double y1) {
    const double p[] = {x0, y0, x1, y1};
    o->AddSegment(META_POLYLINE, 2, p, 1);
  }
  // Takes the x of the first point of the given curve of the object at that index.
  static double FirstX(int index, int curve = 0) { return PointsOfCurve(index, curve)[0].x; }
};

TEST_F(CurveTest, ExplodeGivesOneObjectPerCurveWithThePen) {
  AddRow(1);
  // The loop below expects three curves from this object, starting at x 10000, 10100 and 10200.
  CObjectData* o = AddRect(10000, 10000, 20000, 20000, 3);
  o->PenIndex = 4;
  o->FillMode = 1;
  AddRow(1);
  Select({1});
  const std::string before = SavedBytes();
  MainForm->MenuItem("mnuDeRect")->Click();
  // Two rows plus the exploded object's three pieces make 5. The pieces follow the remaining
  // objects at indexes 2 to 4, and nothing stays selected.
  ASSERT_EQ(Doc().ObjectCount, 5);
  EXPECT_EQ(Doc().SelectedCount, 0);
  for (int i = 2; i < 5; ++i) {
    const CObjectData* piece = Doc().ObjectAt(i);
    EXPECT_EQ(piece->SegmentCount, 1);
    EXPECT_EQ(piece->Kind, okVector);
    EXPECT_EQ(piece->PenIndex, 4);
    EXPECT_EQ(piece->PenColour(), 0x401);
    EXPECT_EQ(piece->FillMode, 1);
    // Index 2 starts at 10000, index 3 at 10100 and index 4 at 10200.
    EXPECT_DOUBLE_EQ(FirstX(i), 10000 + (i - 2) * 100);  // in curve order
  }
  ExpectUndoRestores(before);

  DeselectObjects(Doc());
  Select({0, 1});
  // After the undo the document has 3 objects again, and explode needs exactly one object
  // selected.
  MainForm->MenuItem("mnuDeRect")->Click();  // two selected: nothing
  EXPECT_EQ(Doc().ObjectCount, 3);
  DeselectObjects(Doc());
  Doc().ObjectAt(1)->Kind = okText;  // any kind becomes plain vector objects
  Select({1});
  // The item named without the mnu prefix runs the same explode.
  MainForm->MenuItem("DeRect")->Click();
  EXPECT_EQ(Doc().ObjectCount, 5);
  EXPECT_EQ(Doc().ObjectAt(4)->Kind, okVector);
}

TEST_F(CurveTest, CombineKeepsTheSelectionOrderAndTheLastPen) {
  // A has one curve, B has two starting at 2000 and 2100, and the row at index 2 stays unselected.
  AddRect(0, 0, 1000, 1000)->PenIndex = 1;     // A
  AddRect(2000, 0, 3000, 1000, 2)->PenIndex = 2;  // B
  AddRow(1);
  CObjectData* c = AddRect(4000, 0, 5000, 1000);  // C
  c->PenIndex = 3;
  c->FillMode = 0;
  // The selection order B, A, C sets the curve order of the result, so the starts are 2000, 2100,
  // 0, 4000.
  Select({1, 0, 3});
  const std::string before = SavedBytes();
  MainForm->MenuItem("mnumUnionRect")->Click();
  ASSERT_EQ(Doc().ObjectCount, 2);
  EXPECT_EQ(Names()[0], "o0");
  const CObjectData* combined = Doc().ObjectAt(1);
  ASSERT_EQ(combined->SegmentCount, 4);
  const double starts[] = {2000, 2100, 0, 4000};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(FirstX(1, i), starts[i]);
  // Pen and fill come from C, the last one selected, so the colour is 0x301.
  EXPECT_EQ(combined->PenIndex, 3);
  EXPECT_EQ(combined->PenColour(), 0x301);
  EXPECT_EQ(combined->FillMode, 0);
  EXPECT_EQ(Doc().SelectedCount, 0);
  ExpectUndoRestores(before);
}

TEST_F(CurveTest, CombineWithAMissingEntryChangesNothing) {
  AddRow(3);
  Select({0, 2});
  // Index 9 names no object, so the click must leave the objects alone and record no undo step.
  Doc().SelectedIndexes.push_back(9);
  ++Doc().SelectedCount;
  MainForm->MenuItem("UnionRect")->Click();
  EXPECT_EQ(Doc().ObjectCount, 3);
  EXPECT_FALSE(Doc().CanUndo());
}

TEST_F(CurveTest, WeldCloseAndNearestOrder) {
  // Curve a ends at (1000, 1000) where b begins, so welding joins them into one curve.
  CObjectData* o = AddRect(0, 0, 0, 0, 0);
  const double a[] = {0, 0, 1000, 0, 1000, 1000};
  const double b[] = {1000, 1000, 0, 1000};
  o->AddSegment(META_POLYLINE, 3, a, 1);
  o->AddSegment(META_POLYLINE, 2, b, 1);
  Select({0});
  const std::string before = SavedBytes();
  WeldGphyClick(*MainForm, MainForm);
  ASSERT_EQ(o->SegmentCount, 1);
  EXPECT_EQ(o->SegmentAt(0)->PointCount, 4);  // 3 + 2 less the shared point
  ExpectUndoRestores(before);
  // The object is looked up again after the undo instead of reusing the old pointer.
  o = Doc().ObjectAt(0);
  SelectOnly({0});
  // Closing appends each open curve's start point: a goes from 3 to 4 points and b from 2 to 3.
  RoundRectClick(*MainForm, MainForm);
  EXPECT_EQ(o->SegmentAt(0)->PointCount, 4);
  EXPECT_EQ(o->SegmentAt(1)->PointCount, 3);  // now ends where it starts

  // Far, near, middle from the first object's end: the order becomes first, near, middle, far.
  while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
  DeselectObjects(Doc());
  // Each line is 500 long and is named by its x. From the end of the first line at 500, the
  // nearest start is 2000, then 40000 from 2500, and 90000 comes last.
  const double xs[] = {0, 90000, 2000, 40000};
  for (double x : xs) {
    CObjectData* line = AddRect(0, 0, 0, 0, 0);
    AddLine(line, x, 0, x + 500, 0);
    line->Name = IntToStr(static_cast<int>(x));
  }
  Select({1});
  const std::string unordered = SavedBytes();
  mnuOptimizeObjClick(*MainForm, MainForm);
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"0", "2000", "40000", "90000"}));
  // The selection follows the 90000 line from index 1 to index 3.
  EXPECT_EQ(Selection(), (std::vector<int>{3}));  // still the far one
  ExpectUndoRestores(unordered);
}

}  // namespace
}  // namespace editing_test
