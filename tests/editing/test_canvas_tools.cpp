// The arrow and hand tools through the canvas's own mouse events: the cursor zones of the
// selection frame, moving and resizing with their clamps, the rubber band, click selection
// with the object picker for overlapping objects, and panning.
#include <cmath>
#include <stdexcept>

#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

// One object 20 by 10 mm at (20, 20) mm: its frame is (100, 100)-(200, 150) at 200 µm per
// pixel, centre mark (150, 125).
class SelectionToolTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AddRect(20000, 20000, 40000, 30000);
    SelectOnly({0});
  }
};

TEST_F(SelectionToolTest, CursorZonesOfTheFrame) {
  struct Case {
    int x, y;
    TCursor cursor;
  };
  const Case cases[] = {
      {150, 102, crSizeNS},   {150, 148, crSizeNS},   {153, 100, crSizeNS},
      {198, 102, crSizeNESW}, {102, 148, crSizeNESW}, {198, 125, crSizeWE},
      {102, 125, crSizeWE},   {198, 148, crSizeNWSE}, {102, 102, crSizeNWSE},
      {150, 125, crHandPoint}, {162, 137, crHandPoint}, {138, 113, crHandPoint},
      {163, 125, crArrow},    {150, 138, crArrow},    {154, 100, crArrow},
      {50, 50, crArrow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    Hover(c.x, c.y);
    EXPECT_EQ(Box()->Cursor(), c.cursor);
  }
  DeselectObjects(Doc());
  Box()->SetCursor(crSizeWE);
  Hover(150, 125);
  EXPECT_EQ(Box()->Cursor(), crSizeWE);  // nothing selected: left as it was
}

// Each drag in pixels and the object's box afterwards in micrometres.
TEST_F(SelectionToolTest, DragsMoveAndResizeTheSelection) {
  struct Case {
    const char* what;
    TPoint from;
    std::vector<TPoint> moves;
    DBOX result;
  };
  const Case cases[] = {
      {"centre by (30, -20)", {150, 125}, {{160, 120}, {180, 105}}, {26000, 16000, 46000, 26000}},
      {"centre past the left and top edges", {150, 125}, {{-500, -500}}, {200, 200, 20200, 10200}},
      {"centre past the right edge", {150, 125}, {{900, 125}}, {89800, 20000, 109800, 30000}},
      {"left edge onto the right one", {102, 125}, {{300, 125}}, {39600, 20000, 40000, 30000}},
      {"right edge past the border", {198, 125}, {{700, 125}}, {20000, 20000, 109800, 30000}},
      {"top edge up by 20", {150, 102}, {{150, 82}}, {20000, 16000, 40000, 30000}},
      {"bottom edge up onto the top", {150, 148}, {{150, 0}}, {20000, 20000, 40000, 20400}},
      {"bottom-right corner keeps the ratio", {198, 148}, {{258, 173}}, {20000, 20000, 50000, 35000}},
      {"top-right corner up and right", {198, 102}, {{218, 92}}, {20000, 18000, 44000, 30000}},
      {"top-left corner", {102, 102}, {{82, 92}}, {16000, 18000, 40000, 30000}},
      {"bottom-left corner", {102, 148}, {{82, 158}}, {16000, 20000, 40000, 32000}},
      {"bottom-right corner straight up", {198, 148}, {{198, 120}}, {20000, 20000, 40000, 30000}},
      {"top-right corner down and right", {198, 102}, {{230, 130}}, {20000, 20000, 40000, 30000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    AddRect(20000, 20000, 40000, 30000);
    SelectOnly({0});
    Drag(c.from, c.moves);
    EXPECT_EQ(DragState, 0);
    const DBOX b = BoxOf(0);
    EXPECT_NEAR(b.x0, c.result.x0, 1e-6);
    EXPECT_NEAR(b.y0, c.result.y0, 1e-6);
    EXPECT_NEAR(b.x1, c.result.x1, 1e-6);
    EXPECT_NEAR(b.y1, c.result.y1, 1e-6);
    EXPECT_EQ(Doc().SelectionBox.x0, b.x0);  // the selection follows its objects
    EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[2], b.x1 / ViewScale);
  }
}

TEST_F(SelectionToolTest, MoveTakesOneUndoStepThatRestoresTheDrawing) {
  const std::string before = SavedBytes();
  Doc().Modified = 0;
  Hover(150, 125);
  EXPECT_EQ(HintText(), "鼠标位置 X: -25.000 Y: 30.000");
  Press(150, 125);
  // The drag's text wins over the mouse position the same move brings.
  Move(170, 125);
  EXPECT_EQ(HintText(), "范围: (-31.00,35.00),(-11.00,25.00) mm");
  Release(170, 125);
  Hover(171, 125);
  EXPECT_EQ(HintText(), "鼠标位置 X: -20.800 Y: 30.000");
  EXPECT_DOUBLE_EQ(BoxOf(0).x0, 24000);
  EXPECT_TRUE(Doc().IsModified());
  ExpectUndoRestores(before);
}

TEST_F(SelectionToolTest, ResizeShowsTheNewSizeAndUndoRestoresTheDrawing) {
  const std::string before = SavedBytes();
  Hover(198, 125);
  Press(198, 125);
  Move(248, 125);
  EXPECT_EQ(HintText(), "区域范围:(30.00,10.00) mm");
  Release(248, 125);
  EXPECT_DOUBLE_EQ(BoxOf(0).x1, 50000);
  ExpectUndoRestores(before);
}

// Releasing without a move: neither the centre mark nor a handle changes anything.
TEST_F(SelectionToolTest, PressAndReleaseWithoutMoveTakesNoUndoStep) {
  for (TPoint at : {Point(150, 125), Point(198, 148), Point(150, 102)}) {
    SCOPED_TRACE(::testing::Message() << "(" << at.x << ", " << at.y << ")");
    Doc().Modified = 0;
    Click(at.x, at.y);
    EXPECT_FALSE(Doc().CanUndo());
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(DragState, 0);
    EXPECT_DOUBLE_EQ(BoxOf(0).x0, 20000);
  }
}

// A flat selection has no aspect ratio: its corner scales the width alone, never to NaN.
TEST_F(SelectionToolTest, CornerOfAFlatSelectionKeepsItsHeight) {
  while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
  const std::int32_t index = Doc().AddObject(0, 0, 1, nullptr);
  const double line[] = {20000, 20000, 40000, 20000};
  Doc().ObjectAt(index)->AddSegment(META_POLYLINE, 2, line, 1);
  SelectOnly({0});
  Drag({198, 100}, {{210, 94}, {220, 90}});
  const DBOX b = BoxOf(0);
  EXPECT_DOUBLE_EQ(b.x0, 20000);
  EXPECT_DOUBLE_EQ(b.x1, 44400);  // 22 of 100 pixels wider
  EXPECT_DOUBLE_EQ(b.y0, 20000);
  EXPECT_DOUBLE_EQ(b.y1, 20000);
}

TEST_F(SelectionToolTest, PressOutsideTheFrameDeselectsAndShowsTheFieldSize) {
  Hover(400, 300);
  Press(400, 300);
  EXPECT_EQ(Doc().SelectedCount, 0);
  EXPECT_EQ(HintText(), "标刻范围: (宽：110.00， 高：110.00) mm");
  Move(450, 350);
  Release(450, 350);
  EXPECT_EQ(DragState, 0);
  EXPECT_FALSE(Doc().CanUndo());
}

TEST_F(SelectionToolTest, ShiftClickOnTheOnlySelectedObjectDeselectsIt) {
  Click(110, 140, TShiftState{ssShift});  // inside, away from handles and centre mark
  EXPECT_EQ(Doc().SelectedCount, 0);
  EXPECT_FALSE(Doc().ObjectAt(0)->Selected);
}

class ClickSelectionTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AddRow(5);  // 1 mm squares: object i over pixels 5(i+1) to 5(i+1)+4, rows 5 to 10
  }
};

TEST_F(ClickSelectionTest, BandTogglesTheObjectsWhollyInside) {
  // The first move only starts the band; it covers objects 0 and 1 (2 ends at pixel 19).
  Drag({3, 3}, {{10, 10}, {18, 12}});
  EXPECT_EQ(Selection(), (std::vector<int>{0, 1}));
  EXPECT_EQ(HintText(), "范围：(-54.00,54.00),(-52.20,53.00)   宽：1.80， 高：1.00  (mm)");
  // With the selection made, a press outside the frame only deselects; Shift starts a band.
  Drag({3, 30}, {{10, 20}, {40, 3}}, TShiftState{ssShift});
  EXPECT_EQ(Selection(), (std::vector<int>{2, 3, 4}));  // 0 and 1 off, 2 to 4 on
  EXPECT_FALSE(Doc().ObjectAt(0)->Selected);
  EXPECT_FALSE(Doc().CanUndo());
}

TEST_F(ClickSelectionTest, BandWithinTwoPixelsIsAClick) {
  Drag({11, 6}, {{13, 8}});  // ends on object 1
  EXPECT_EQ(Selection(), (std::vector<int>{1}));
  Drag({40, 40}, {{42, 42}});  // outside the frame the press only deselects
  EXPECT_EQ(Selection(), (std::vector<int>{}));
}

TEST_F(ClickSelectionTest, ClickOnOverlappingObjectsAsksWhichToToggle) {
  while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
  for (int i = 0; i < 8; ++i) {
    const bool big = i == 0 || i == 3 || i == 6;
    AddRect(big ? 10000 : 1000.0 * i, big ? 10000 : 40000, big ? 30000 : 1000.0 * i + 500, 41000);
  }
  testsupport::UiScript ui;
  ui.ExpectModal("选择对象", [](vcl::UiRequest&) {
    EXPECT_EQ(List()->Items->Count(), 3);
    EXPECT_EQ(List()->Items->Strings(0), "对象 1");
    EXPECT_EQ(List()->Items->Strings(1), "对象 4");
    EXPECT_EQ(List()->Items->Strings(2), "对象 7");
    EXPECT_EQ(frmObjSel->stxtAllNum->Caption(), "3");
    EXPECT_EQ(frmObjSel->stxtSelectNum->Caption(), "0");
    ClickLine(2);
    ClickLine(0, TShiftState{ssLeft, ssCtrl});
    frmObjSel->bitbtnOK->Click();
    return frmObjSel->ModalResult();
  });
  ui.ExpectModal("选择对象", [](vcl::UiRequest&) {
    ClickLine(1);
    frmObjSel->BitBtn2->Click();
    return frmObjSel->ModalResult();
  });
  Click(100, 100);
  EXPECT_EQ(Selection(), (std::vector<int>{0, 6}));
  EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[0], 50);
  DeselectObjects(Doc());
  Click(100, 100);  // cancelled
  EXPECT_EQ(Selection(), (std::vector<int>{}));
}

// The picker failing midway leaves the selection and the tool as they were.
TEST_F(ClickSelectionTest, PickerFailureLeavesTheSelectionUnchanged) {
  AddRect(5000, 1000, 6000, 2000);  // over object 4 (pixels 25 to 29)
  testsupport::UiScript ui;
  ui.ExpectModal("选择对象", [](vcl::UiRequest&) -> int { throw std::runtime_error("no window"); });
  Hover(27, 7);
  Press(27, 7);
  EXPECT_THROW(Release(27, 7), std::runtime_error);
  EXPECT_EQ(DragState, 0);
  EXPECT_EQ(Doc().SelectedCount, 0);
  Click(7, 7);
  EXPECT_EQ(Selection(), (std::vector<int>{0}));
}

TEST_F(CanvasTest, HandToolPansWithinTheVisibleArea) {
  MainForm->Button("spbnToolHand")->Click();
  EXPECT_EQ(CurrentTool, tcHand);
  EXPECT_EQ(Box()->Cursor(), crHandPoint);
  SetView(1100, -100, -100);  // 1100 by 1100 in a 734 by 536 view
  struct Case {
    const char* what;
    TPoint to;
    TPoint place;
  };
  const Case cases[] = {
      {"by (50, 60)", {250, 260}, {-50, -40}},
      {"past the top-left", {700, 700}, {0, 0}},
      {"past the bottom-right", {-2000, -2000}, {734 - 1100, 536 - 1100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Box()->SetBounds(-100, -100, 1100, 1100);
    Drag({200, 200}, {c.to});
    EXPECT_EQ(Box()->Left(), c.place.x);
    EXPECT_EQ(Box()->Top(), c.place.y);
    EXPECT_EQ(DragState, 0);
  }
  Box()->SetBounds(10, 10, 300, 300);  // inside with room on every side: stays
  Drag({100, 100}, {{50, 50}});
  EXPECT_EQ(Box()->Left(), 10);
  MainForm->MenuItem("ViewPanItem")->Click();
  EXPECT_EQ(CurrentTool, tcHand);
  MainForm->Button("spbnToolArrow")->Click();
  EXPECT_EQ(CurrentTool, tcArrow);
  EXPECT_EQ(Box()->Cursor(), crArrow);
}

TEST_F(SelectionToolTest, MoveSelectionToACornerInMicrometres) {
  MainForm->MoveSelection(1000, 2000, 0x11);
  EXPECT_DOUBLE_EQ(BoxOf(0).x0, 1000);
  EXPECT_DOUBLE_EQ(BoxOf(0).y0, 2000);
  MainForm->MoveSelection(5, -5, 0);  // pixels
  EXPECT_DOUBLE_EQ(BoxOf(0).x0, 2000);
  EXPECT_DOUBLE_EQ(BoxOf(0).y0, 1000);
  MainForm->ScaleSelection(2000, 1000, 0.5, 2, 0x01);
  EXPECT_DOUBLE_EQ(BoxOf(0).x1, 12000);
  EXPECT_DOUBLE_EQ(BoxOf(0).y1, 21000);
  EXPECT_DOUBLE_EQ(Doc().SelectionBox.y1, 21000);
  EXPECT_FALSE(Doc().CanUndo());
}

}  // namespace
}  // namespace editing_test
