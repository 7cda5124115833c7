// The canvas view: fit, zoom with its limits, full view, the mouse-position hint, the
// XOR selection frame, the refresh that drops objects without curves, the paint handler.
#include <cmath>

#include "document/field_size.h"
#include "document/object_data.h"
#include "document/segment.h"
#include "tests/mainwindow/main_window_fixture.h"

namespace mainwindow_test {
namespace {

// Each test starts the main window, then sets the field size and the visible area that the view
// fits into.
class CanvasViewTest : public MainWindowTest {
 protected:
  // The window as a 734 x 536 visible area on a field of the given size.
  void StartWithView(int fieldWidthUm, int fieldHeightUm, int cw = 734, int ch = 536) {
    Start();
    FieldWidthUm = fieldWidthUm;
    FieldHeightUm = fieldHeightUm;
    TScrollBox* box = MainForm->scrboxLayerPaint;
    // The box is unaligned so that the given bounds stick. FitView and the zoom limits measure
    // against this area, which is 734 by 536 unless other values are given.
    box->SetAlign(alNone);
    box->SetBounds(0, 0, cw, ch);
  }
  static TPaintBox* Canvas() { return MainForm->pboxLayer; }
  static TRect Bounds() { return Canvas()->BoundsRect(); }
  static void AddLine(double x0, double y0, double x1, double y1) {
    const double points[] = {x0, y0, x1, y1};
    ActiveDocument->AddObject(META_POLYLINE, 2, 1, points);
  }
  // Collects every pixel of the paint box's visible part, row by row, so that two paints can be
  // compared whole.
  static std::vector<TColor> Image() {
    std::vector<TColor> pixels;
    const TRect r = Canvas()->VisibleRect();
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) pixels.push_back(Canvas()->Canvas->Pixels(x, y));
    return pixels;
  }
};

TEST_F(CanvasViewTest, FitViewKeepsTheFieldAspectWithAMargin) {
  struct Case { int fw, fh, cw, ch; TRect bounds; };
  // A square field in the wide area is limited by the height and becomes 516 pixels square. A 2:1
  // field is limited by the width of 714 pixels and gets 714 / 2 = 357 in height. ViewScale is
  // micrometres per pixel, for example 110000 / 516 ≈ 213.2.
  const Case cases[] = {
      {110000, 110000, 734, 536, {108, 9, 108 + 516, 9 + 516}},
      {200000, 100000, 734, 536, {9, 88, 9 + 714, 88 + 357}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fw);
    StartWithView(c.fw, c.fh, c.cw, c.ch);
    MainForm->FitView();
    EXPECT_EQ(Bounds(), c.bounds);
    EXPECT_DOUBLE_EQ(ViewScale, static_cast<double>(c.fw) / c.bounds.Width());
    // Closes and frees the window so that the next case starts a fresh one.
    TearDown();
  }
}

TEST_F(CanvasViewTest, TinyWindowOrZeroFieldHeightGiveNoInfiniteScale) {
  StartWithView(110000, 110000, 12, 5);
  MainForm->FitView();
  EXPECT_GE(Canvas()->Width(), 1);
  EXPECT_TRUE(std::isfinite(ViewScale) && ViewScale > 0);
  // Twenty 20% zoom-outs on a 12 by 5 area, followed by full view, must each keep the scale finite
  // and positive.
  for (int i = 0; i < 20; ++i) MainForm->ZoomView(-20, -1, -1);
  EXPECT_TRUE(std::isfinite(ViewScale) && ViewScale > 0);
  MainForm->spbnFullGraphClick(MainForm);
  EXPECT_TRUE(std::isfinite(ViewScale) && ViewScale > 0);

  const TRect before = Bounds();
  const double scale = ViewScale;
  // With no field height there is no aspect to fit, so FitView leaves the bounds and the scale
  // untouched.
  FieldHeightUm = 0;
  MainForm->FitView();
  EXPECT_EQ(Bounds(), before);
  EXPECT_EQ(ViewScale, scale);
}

TEST_F(CanvasViewTest, ZoomStepsAndLimits) {
  StartWithView(110000, 110000);
  MainForm->FitView();
  MainForm->spbnToolZoomInClick(MainForm);
  // From the 516-pixel fit, zoom in gives 516 × 1.2 = 619.2 and zoom out gives 516 × 0.8 = 412.8,
  // kept as 619 and 412.
  EXPECT_EQ(Canvas()->Width(), 619);
  MainForm->FitView();
  MainForm->spbnToolZoomOutClick(MainForm);
  EXPECT_EQ(Canvas()->Width(), 412);
  EXPECT_DOUBLE_EQ(ViewScale, 110000.0 / 412);
  MainForm->spbnToolZoomOutClick(nullptr);  // no sender: nothing
  EXPECT_EQ(Canvas()->Width(), 412);

  struct Limit { int width; int percent; bool refused; };
  // These limits are measured against the 734-pixel visible width. A fifth of it is 146.8, so 140
  // is refused while 150 may shrink. A hundred times it is 73400. Growing 73400 by 60% gives
  // 117440, which is above 150 × 734 = 110100. A refused zoom leaves the width unchanged; any
  // other zoom changes it.
  const Limit limits[] = {
      {140, -20, true},      // narrower than a fifth of the visible width
      {150, -20, false},
      {73401, 20, true},     // wider than 100 times the visible width
      {73400, 20, false},
      {73400, 60, true},     // the result would be more than 150 times as wide
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.width);
    Canvas()->SetBounds(0, 0, l.width, 536);
    MainForm->ZoomView(l.percent, -1, -1);
    EXPECT_EQ(Canvas()->Width() == l.width, l.refused);
  }
}

TEST_F(CanvasViewTest, ZoomKeepsTheCentrePointAndFullViewFillsOneAxis) {
  StartWithView(110000, 110000);
  MainForm->FitView();
  for (int i = 0; i < 3; ++i) MainForm->ZoomView(20, -1, -1);
  // The paint-box point under the centre of the visible area stays there.
  const int cx = 734 / 2 - Canvas()->Left();
  // A zoom of zero percent must not shift the view.
  MainForm->ZoomView(0, -1, -1);
  EXPECT_EQ(734 / 2 - Canvas()->Left(), cx);
  EXPECT_GT(Canvas()->Width(), 734);

  MainForm->spbnFullGraphClick(MainForm);
  // Full view fits the 536-pixel height and centres it horizontally: (734 − 536) / 2 = 99.
  EXPECT_EQ(Bounds(), Rect(99, 0, 99 + 536, 536));
  EXPECT_DOUBLE_EQ(ViewScale, 110000.0 / 536);
}

TEST_F(CanvasViewTest, MouseHintShowsMillimetresFromTheFieldCentre) {
  StartWithView(110000, 110000);
  MainForm->FitView();
  // Coordinates are in the paint box, with the field centre at 0 and Y pointing up, so pixel (0,
  // 0) is −55, 55 mm. At about 213.2 µm per pixel, 258 pixels are 55 mm, which gives X 0. Likewise
  // 129 pixels are 27.5 mm, which gives Y 55 − 27.5 = 27.5.
  Canvas()->MouseMove({}, 0, 0);
  EXPECT_EQ(MainForm->Panel(StatusPanelHint)->Text(), "鼠标位置 X: -55.000 Y: 55.000");
  Canvas()->MouseMove({}, 258, 129);
  EXPECT_EQ(MainForm->Panel(StatusPanelHint)->Text(), "鼠标位置 X: 0.000 Y: 27.500");
}

TEST_F(CanvasViewTest, SelectionFrameDrawnTwiceLeavesTheCanvasAsItWas) {
  StartWithView(110000, 110000);
  MainForm->FitView();
  AddLine(20000, 20000, 60000, 50000);
  ActiveDocument->ToggleSelect(0);
  ActiveDocument->SelectionBounds();
  MainForm->RefreshSelBoxPx();
  Canvas()->Repaint();  // paints the frame with the objects
  const std::vector<TColor> painted = Image();
  TCanvas* c = Canvas()->Canvas;
  const int x0 = RoundHalfUp(MainForm->SelBoxPx[0]), y0 = RoundHalfUp(MainForm->SelBoxPx[1]);
  const TColor plain = c->Pixels(x0 + 4, y0 + 20);
  // A corner handle is filled; the outline lies two pixels outside the box.
  EXPECT_NE(c->Pixels(x0 + 4, y0 + 4), plain);
  EXPECT_NE(c->Pixels(x0 - 2, y0 + 20), plain);
  EXPECT_EQ(c->Pixels(x0 - 1, y0 + 20), plain);
  // The frame is drawn with XOR. Drawing it over the painted frame clears it, and drawing it again
  // brings the image back exactly.
  MainForm->DrawSelectionFrame(c);  // erases it
  EXPECT_EQ(c->Pixels(x0 + 4, y0 + 4), plain);
  EXPECT_EQ(c->Pixels(x0 - 2, y0 + 20), plain);
  MainForm->DrawSelectionFrame(c);
  EXPECT_EQ(Image(), painted);

  MainForm->RubberRect = Rect(10, 10, 200, 120);
  // The rubber band behaves the same way: drawn twice, it leaves the image unchanged.
  MainForm->DrawRubberBand();
  EXPECT_NE(Image(), painted);
  MainForm->DrawRubberBand();
  EXPECT_EQ(Image(), painted);
}

TEST_F(CanvasViewTest, PaintDrawsTheRedBorderTheObjectsAndTheFrame) {
  StartWithView(110000, 110000);
  MainForm->FitView();
  AddLine(0, 55000, 110000, 55000);
  Canvas()->Repaint();
  TCanvas* c = Canvas()->Canvas;
  // The red border lies on the first and last columns of the 516-pixel paint box.
  EXPECT_EQ(c->Pixels(0, 100), clRed);
  EXPECT_EQ(c->Pixels(515, 100), clRed);
  // At this scale, the line at y = 55000 µm falls on row 258.
  EXPECT_NE(c->Pixels(100, 258), c->Pixels(100, 200));  // the line
  const TColor plain = c->Pixels(100, 200);
  ActiveDocument->ToggleSelect(0);
  ActiveDocument->SelectionBounds();
  MainForm->RefreshSelBoxPx();
  Canvas()->Repaint();
  EXPECT_NE(c->Pixels(254, 254), plain);  // centre mark of the frame
}

TEST_F(CanvasViewTest, RefreshDropsObjectsWithoutCurvesAndKeepsTheSelection) {
  StartWithView(110000, 110000);
  MainForm->FitView();
  AddLine(1000, 1000, 2000, 2000);     // 0
  // Objects added with no points have no curves, and Refresh drops them.
  ActiveDocument->AddObject(0, 0, 1, nullptr);  // 1: no curves
  ActiveDocument->AddObject(0, 0, 1, nullptr);  // 2: no curves
  AddLine(3000, 3000, 9000, 9000);     // 3
  ActiveDocument->ClearSelection();
  // Clears each object's flag directly as well, so that only the two toggles below leave marks.
  for (int i = 0; i < 4; ++i) ActiveDocument->ObjectAt(i)->Selected = 0;
  for (int i : {3, 1}) ActiveDocument->ToggleSelect(i);
  MainForm->spbnRefreshClick(nullptr);  // runs without a sender too
  ASSERT_EQ(ActiveDocument->ObjectCount, 2);
  // The old object 3 moves down to index 1 and its selection moves with it. The selection of the
  // dropped object 1 is gone.
  EXPECT_EQ(ActiveDocument->ObjectAt(1)->Box.x1, 9000);
  EXPECT_EQ(ActiveDocument->SelectedIndexes, std::vector<std::int32_t>{1});
  EXPECT_EQ(ActiveDocument->SelectedCount, 1);
  // Refresh is not made as a change that can be undone.
  EXPECT_FALSE(ActiveDocument->IsModified() && ActiveDocument->CanUndo());
}

TEST_F(CanvasViewTest, ZoomToolDeselectsAndShowsTheFieldSize) {
  StartWithView(110000, 110000);
  AddLine(1000, 1000, 2000, 2000);
  ActiveDocument->ToggleSelect(0);
  // Choosing the zoom tool empties the selection, clears each object's flag, sets a cross cursor
  // and puts the field size in the hint panel.
  MainForm->spbnToolZoomClick(MainForm);
  EXPECT_EQ(CurrentTool, tcZoom);
  EXPECT_TRUE(MainForm->Button("spbnToolZoom")->Down());
  EXPECT_FALSE(MainForm->Button("spbnToolArrow")->Down());
  EXPECT_EQ(ActiveDocument->SelectedCount, 0);
  EXPECT_EQ(ActiveDocument->ObjectAt(0)->Selected, 0);
  EXPECT_EQ(Canvas()->Cursor(), crCross);
  EXPECT_THAT(MainForm->Panel(StatusPanelHint)->Text(), ::testing::StartsWith("打标范围: (宽:"));
}

}  // namespace
}  // namespace mainwindow_test
