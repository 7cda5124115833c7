// The drawing tools through the canvas's own mouse events: rectangles, ellipses, polylines
// and arcs with the curves they add, what is abandoned, and the zoom window.
#include <algorithm>

#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

// Converts pixel points to document micrometres by ViewScale, so that PointsOfCurve can be
// compared exactly.
std::vector<DPOINT> Scaled(std::initializer_list<DPOINT> pixels) {
  std::vector<DPOINT> points;
  for (const DPOINT& p : pixels) points.emplace_back(p.x * ViewScale, p.y * ViewScale);
  return points;
}

// The outline starts at the press corner, runs horizontally to the release x, and closes back on
// the press corner with five points. The new rectangle is left unselected.
TEST_F(CanvasTest, RectangleTakesItsCornersInDragOrder) {
  const std::string before = SavedBytes();
  MainForm->MenuItem("N24")->Click();
  EXPECT_TRUE(MainForm->Button("spbnRectangle")->Down());
  EXPECT_EQ(CurrentTool, tcRectangle);
  EXPECT_EQ(Box()->Cursor(), crCross);
  Drag({200, 150}, {{150, 120}, {100, 100}});
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_EQ(PointsOfCurve(0), Scaled({{200, 150}, {100, 150}, {100, 100}, {200, 100}, {200, 150}}));
  EXPECT_FALSE(Doc().ObjectAt(0)->Selected);
  EXPECT_EQ(DragState, 0);
  ExpectUndoRestores(before);
}

// The drag reaches (+40, −25) pixels. The shorter side, 25, sets both sides and the signs are
// kept, so the band ends at (125, 75).
TEST_F(CanvasTest, CtrlMakesTheBandASquare) {
  MainForm->Button("spbnRectangle")->Click();
  Drag({100, 100}, {{103, 100}, {140, 75}}, TShiftState{ssCtrl});
  EXPECT_EQ(MainForm->RubberRect, Rect(100, 100, 125, 75));
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_EQ(PointsOfCurve(0), Scaled({{100, 100}, {125, 100}, {125, 75}, {100, 75}, {100, 100}}));
}

// The band is 100 by 50 pixels, which gives 20000 by 10000 µm at 200 µm per pixel. 361 points with
// the first repeated at the end close the outline.
TEST_F(CanvasTest, EllipseIsAClosedPolylineOf361Points) {
  MainForm->Button("spbnCircle")->Click();
  Drag({200, 150}, {{150, 120}, {100, 100}});
  ASSERT_EQ(Doc().ObjectCount, 1);
  const std::vector<DPOINT> points = PointsOfCurve(0);
  ASSERT_EQ(points.size(), 361u);
  EXPECT_EQ(points.front(), points.back());
  const DBOX b = BoxOf(0);
  EXPECT_NEAR(b.x1 - b.x0, 20000, 1e-6);
  EXPECT_NEAR(b.y1 - b.y0, 10000, 1e-6);
  EXPECT_NEAR(b.x0, 20000, 1e-6);
}

// A band that never grew, or came back within two pixels, or (ellipse) has no height.
TEST_F(CanvasTest, BandsTooSmallAddNothing) {
  // Cases with no moves, or a final corner within two pixels of the press, such as (101, 102) or
  // (102, 98), are dropped. An ellipse whose final y equals the press y is also dropped, even
  // after moving away.
  struct Case {
    const char* button;
    std::vector<TPoint> moves;
  };
  const Case cases[] = {
      {"spbnRectangle", {}},
      {"spbnRectangle", {{101, 102}}},
      {"spbnRectangle", {{110, 100}, {102, 98}}},
      {"spbnCircle", {{110, 100}, {101, 101}}},
      {"spbnCircle", {{150, 100}}},
      {"spbnCircle", {{150, 120}, {150, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button + ::testing::PrintToString(c.moves.size()));
    MainForm->Button(c.button)->Click();
    Drag({100, 100}, c.moves);
    EXPECT_EQ(Doc().ObjectCount, 0);
    EXPECT_FALSE(Doc().CanUndo());
    EXPECT_EQ(DragState, 0);
  }
  MainForm->Button("spbnRectangle")->Click();
  Drag({100, 100}, {{120, 100}, {150, 100}});  // flat but wide: still a rectangle
  EXPECT_EQ(Doc().ObjectCount, 1);
}

// Ctrl snaps each new point to the axis nearer the previous point. (50, 12) keeps the y of (10,
// 10) and becomes (50, 10). (52, 80) keeps x = 50 and becomes (50, 80). The right-click closes the
// polyline as one segment.
TEST_F(CanvasTest, LinesWithCtrlRunHorizontallyOrVertically) {
  const std::string before = SavedBytes();
  MainForm->MenuItem("DrawLine")->Click();
  EXPECT_EQ(CurrentTool, tcLines);
  Click(10, 10);
  Click(50, 12, TShiftState{ssCtrl});
  Click(52, 80, TShiftState{ssCtrl});
  EXPECT_EQ(MainForm->PolyCount, 3);
  EXPECT_EQ(Doc().ObjectCount, 0);
  testsupport::UiScript ui;  // the context menu stays closed
  RightClick(52, 80);
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_EQ(Doc().ObjectAt(0)->SegmentCount, 1);
  EXPECT_EQ(PointsOfCurve(0), Scaled({{10, 10}, {50, 10}, {50, 80}}));
  EXPECT_EQ(MainForm->PolyCount, 0);
  EXPECT_EQ(DragState, 0);
  ExpectUndoRestores(before);
}

// A single point is discarded without an object or an undo step.
TEST_F(CanvasTest, PolylineOfOnePointAddsNothing) {
  MainForm->Button("spbnLines")->Click();
  Click(10, 10);
  testsupport::UiScript ui;
  RightClick(10, 10);
  EXPECT_EQ(Doc().ObjectCount, 0);
  EXPECT_FALSE(Doc().CanUndo());
  EXPECT_EQ(MainForm->PolyCount, 0);
}

// Ten points fit the first 20 slots, and the eleventh click grows the buffer to 40. Changing tool
// empties it, so the later right-click has nothing to finish.
TEST_F(CanvasTest, PolylineGrowsByTenPointsAndSwitchingToolsDropsIt) {
  MainForm->Button("spbnLines")->Click();
  for (int i = 0; i < 10; ++i) Click(10 + 5 * i, 10 + (i % 2) * 20);
  EXPECT_EQ(MainForm->PolyCapacity, 20);
  Click(100, 100);
  EXPECT_EQ(MainForm->PolyCount, 11);
  EXPECT_EQ(MainForm->PolyCapacity, 40);
  MainForm->Button("spbnArc")->Click();
  EXPECT_EQ(MainForm->PolyCount, 0);
  MainForm->Button("spbnLines")->Click();
  testsupport::UiScript ui;
  RightClick(100, 100);
  EXPECT_EQ(Doc().ObjectCount, 0);
}

// The circle through (0, 0), (100, 0) and (50, 30) has centre (50, −80/3) and radius 170/3. Its
// lowest point is at y = −80/3 + 170/3 = 30 pixels, which is 6000 µm. The arc is stored from the
// second click back to the first, with x falling at every point.
TEST_F(CanvasTest, ArcRunsThroughItsThirdPoint) {
  MainForm->MenuItem("DrawArcItem")->Click();
  EXPECT_EQ(CurrentTool, tcArc);
  Click(0, 0);
  Click(100, 0);
  Click(50, 30);  // below the chord on the screen
  EXPECT_EQ(MainForm->ArcSenseShown, 1);
  EXPECT_NEAR(MainForm->ArcCircle[0], 50, 1e-9);
  EXPECT_NEAR(MainForm->ArcCircle[1], -80.0 / 3, 1e-9);
  EXPECT_NEAR(MainForm->ArcCircle[2], 170.0 / 3, 1e-9);
  ASSERT_EQ(Doc().ObjectCount, 1);
  const std::vector<DPOINT> points = PointsOfCurve(0);
  ASSERT_GT(points.size(), 2u);
  EXPECT_NEAR(points.front().x, 20000, 1e-6);  // from (100, 0) ...
  EXPECT_NEAR(points.front().y, 0, 1e-6);
  EXPECT_NEAR(points.back().x, 0, 1e-6);  // ... to (0, 0), clockwise on the screen
  EXPECT_NEAR(points.back().y, 0, 1e-6);
  double lowest = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    EXPECT_LT(points[i].x, points[i - 1].x) << i;
    lowest = std::max(lowest, points[i].y);
  }
  EXPECT_NEAR(lowest, 6000, 1);  // through (50, 30)
  EXPECT_EQ(DragState, 0);
  EXPECT_TRUE(Doc().CanUndo());
}

// A second click within two pixels of the first abandons the arc. At three pixels away it goes on
// to state 2, and releasing there without a move drops it. A collinear third point gives no
// circle, so nothing is added.
TEST_F(CanvasTest, ArcIsAbandonedNearItsFirstPointOrWithoutACircle) {
  MainForm->Button("spbnArc")->Click();
  Click(100, 100);
  Click(102, 98);  // within 2 pixels both ways
  EXPECT_EQ(DragState, 0);
  Click(100, 100);
  Click(103, 100);
  EXPECT_EQ(DragState, 2);
  Release(103, 100);  // a click without a move
  EXPECT_EQ(DragState, 0);
  Click(0, 0);
  Click(100, 0);
  Click(50, 0);  // collinear
  EXPECT_EQ(MainForm->ArcSenseShown, 0);
  EXPECT_EQ(Doc().ObjectCount, 0);
  EXPECT_FALSE(Doc().CanUndo());
}

// The band's centre (91, 133) doubles to (182, 266) at the new zoom, and the box is moved so that
// point sits at the centre of the 734 by 536 view.
TEST_F(CanvasTest, ZoomWindowZoomsOntoTheBandCentre) {
  MainForm->Button("spbnToolZoom")->Click();
  Click(200, 200);  // a 1 by 1 band would zoom too far
  EXPECT_EQ(Box()->Width(), 550);
  Drag({0, 0}, {{10, 10}, {182, 267}});
  EXPECT_EQ(DragState, 0);
  EXPECT_EQ(Box()->Width(), 1100);  // f = min(4.01, 2.0): 100 percent
  EXPECT_EQ(Box()->Left(), 734 / 2 - 182);
  EXPECT_EQ(Box()->Top(), 536 / 2 - 266);
  EXPECT_DOUBLE_EQ(ViewScale, 100);
}

}  // namespace
}  // namespace editing_test
