#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/document_view.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "platform/vcl/vcl_graphics.h"
#include "tests/support/document_globals.h"

namespace {

constexpr int kSize = 60;

// The document's view over a bitmap of its own.
class BitmapView : public DocumentView {
 public:
  explicit BitmapView(int size) { bitmap_.SetSize(size, size); }
  TCanvas* Canvas() override { return bitmap_.Canvas; }
  void Invalidate() override {}

 private:
  TBitmap bitmap_;
};

struct PaintField : testing::Test {
  void SetUp() override {
    testsupport::ResetDocumentGlobals();
    view = std::make_unique<BitmapView>(kSize);
    canvas = view->Canvas();
    Clear();
    ViewScale = 100.0;
  }
  void Clear(TColor field = clWhite) {
    canvas->Brush->Color = field;
    canvas->Brush->Style = bsSolid;
    canvas->FillRect(Rect(0, 0, kSize, kSize));
  }
  TColor At(int x, int y) const { return canvas->Pixels(x, y); }
  int CountNonWhite(TColor field = clWhite) const {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += At(x, y) != field;
    return n;
  }
  static void Add(CObjectData& o, std::int32_t code, std::vector<double> points) {
    const std::int32_t count = code == META_ARC ? 5 : static_cast<std::int32_t>(points.size() / 2);
    o.AddSegment(code, count, points.data(), 1);
  }
  std::unique_ptr<BitmapView> view;
  TCanvas* canvas = nullptr;
};

TEST_F(PaintField, PixelsRoundHalfUpAndLeaveOutTheEnd) {
  CObjectData o;
  Add(o, SEG_LINE, {250, 149, 1000, 149});  // pixels (3, 1) to (10, 1)
  ASSERT_TRUE(o.Paint(canvas, 0));
  EXPECT_EQ(At(2, 1), clWhite);
  EXPECT_EQ(At(3, 1), clRed);
  EXPECT_EQ(At(9, 1), clRed);
  EXPECT_EQ(At(10, 1), clWhite);
  EXPECT_EQ(CountNonWhite(), 7);
}

TEST_F(PaintField, ModeOneErasesWhatModeZeroDrew) {
  CObjectData o;
  Add(o, META_POLYLINE, {500, 500, 4000, 500, 4000, 4000, 500, 500});
  Add(o, META_ELLIPSE, {1000, 1000, 5000, 3000});
  Add(o, META_ARC, {200, 2000, 3000, 5800, 3000, 3900, 1600, 2000, 1});
  ASSERT_TRUE(o.Paint(canvas, 0));
  EXPECT_GT(CountNonWhite(), 100);
  ASSERT_TRUE(o.Paint(canvas, 1));
  EXPECT_EQ(CountNonWhite(), 0);
  EXPECT_FALSE(o.Paint(canvas, 2));
}

TEST_F(PaintField, UnmarkableObjectIsDotted) {
  CObjectData o;
  Add(o, SEG_LINE, {0, 1000, 3000, 1000});  // 30 pixels
  o.Markable = 0;
  o.Paint(canvas, 0);
  const int dotted = CountNonWhite();
  EXPECT_GT(dotted, 10);
  EXPECT_LT(dotted, 20);
  EXPECT_EQ(canvas->Pen->Style, psDot);
  o.Paint(canvas, 1);  // erased with a solid pen
  EXPECT_EQ(CountNonWhite(), 0);
  EXPECT_EQ(canvas->Pen->Style, psSolid);
}

TEST_F(PaintField, SmallEllipsesAndArcsAreSkipped) {
  CObjectData o;
  Add(o, META_ELLIPSE, {0, 0, 140, 3000});                             // 1 pixel wide
  Add(o, META_ARC, {1000, 1000, 3000, 3000, 3000, 2000, 3010, 1990, 1});  // ends on one pixel
  Add(o, META_ARC, {1000, 1000, 1140, 3000, 1140, 2000, 1000, 2000, 1});  // 1 pixel wide
  ASSERT_TRUE(o.Paint(canvas, 0));
  EXPECT_EQ(CountNonWhite(), 0);
}

// The hidden colour is white: on a white field a hidden object painted in it (or erased in
// white) left no trace either way, so the field is blue here.
TEST_F(PaintField, HiddenEmptyAndOpenPolygons) {
  Clear(clBlue);
  CObjectData hidden;
  Add(hidden, META_POLYLINE, {0, 0, 3000, 3000});
  hidden.PenColor = kHiddenColor;
  EXPECT_TRUE(hidden.Paint(canvas, 0));
  EXPECT_TRUE(hidden.Paint(canvas, 1));
  EXPECT_EQ(CountNonWhite(clBlue), 0);
  hidden.PenColor = clRed;  // the same curve shown draws its 30 pixels
  hidden.Paint(canvas, 0);
  EXPECT_EQ(CountNonWhite(clBlue), 30);
  Clear();

  CObjectData empty;
  canvas->Pen->Color = clGreen;
  EXPECT_FALSE(empty.Paint(canvas, 0));
  EXPECT_EQ(canvas->Pen->Color, clGreen);

  CObjectData open;
  Add(open, META_POLYGON, {1000, 1000, 3000, 1000, 3000, 3000});
  open.Paint(canvas, 0);
  EXPECT_EQ(At(20, 10), clRed);
  EXPECT_EQ(At(20, 20), clWhite);  // the closing diagonal is not drawn
}

TEST_F(PaintField, PaintAllNeedsAView) {
  CLayData doc;
  const double p[] = {1000, 1000, 2000, 1000};
  doc.AddObject(META_POLYLINE, 2, 1, p);
  EXPECT_EQ(doc.PaintAll(), -2);
  EXPECT_EQ(CountNonWhite(), 0);
  doc.View = view.get();
  EXPECT_EQ(doc.PaintAll(), 0);
  EXPECT_EQ(CountNonWhite(), 10);
}

// An object whose curves could not be built vanished from the canvas: it shows as its
// stored box, dotted, and the box goes with the object when it is moved.
TEST_F(PaintField, ObjectThatCannotBeBuiltShowsAsItsBox) {
  CObjectData o;
  o.Box = DBOX(1000, 1000, 4000, 3000);
  EXPECT_FALSE(o.Paint(canvas, 0));  // without a reason it is just empty
  o.BuildFailure = "missing font";
  ASSERT_TRUE(o.Paint(canvas, 0));
  EXPECT_EQ(canvas->Pen->Style, psDot);
  int onOutline = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (At(x, y) == clWhite) continue;
      const bool edge = ((x == 10 || x == 40) && y >= 10 && y <= 30) ||
                        ((y == 10 || y == 30) && x >= 10 && x <= 40);
      EXPECT_TRUE(edge) << x << "," << y;
      ++onOutline;
    }
  EXPECT_GT(onOutline, 20);
  ASSERT_TRUE(o.Paint(canvas, 1));
  EXPECT_EQ(CountNonWhite(), 0);
  o.MoveBy(500, 1000, false);
  EXPECT_DOUBLE_EQ(o.Box.x0, 1500);
  EXPECT_DOUBLE_EQ(o.Box.y1, 4000);
  o.ScaleBy(1500, 2000, 2, 1);
  EXPECT_DOUBLE_EQ(o.Box.x1, 7500);
}

}  // namespace

// The points of a curve that fall on the pixel before them are left out of the painting:
// the picture must stay that of a line to every point, dashes and XOR included.
TEST(PaintDensePoints, PictureIsThatOfALineToEveryPoint) {
  testsupport::ResetDocumentGlobals();
  ViewScale = 7.0;
  std::vector<double> points;  // a spiral of points a fraction of a pixel apart, some far
  for (int i = 0; i < 3000; ++i) {
    const double t = i * 0.01, r = 40 + 3 * t;
    points.insert(points.end(), {200 + r * std::cos(t) * 7, 200 + r * std::sin(t) * 7});
    if (i % 500 == 499) points.insert(points.end(), {10.0 * i / 30, 3.0});
  }
  // On the edges between pixels and an ulp either side of them.
  for (int k = 20; k < 60; ++k) {
    const double edge = (k + 0.5) * 7;
    for (const double v : {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 1e9)})
      points.insert(points.end(), {v, 150.0 * 7 + (k % 3) * 0.5 * 7});
  }
  // Off the canvas: below zero, and beyond what 32 bits of pixels hold.
  points.insert(points.end(), {-3.5, -1e3, 1e12, 700.0, 1e12, 707.0, 2800.0, 2800.0});
  for (const bool dotted : {false, true})
    for (const TPenMode mode : {pmCopy, pmXor}) {
      BitmapView painted(400), drawn(400);
      for (TCanvas* c : {painted.Canvas(), drawn.Canvas()}) {
        c->Brush->Color = clWhite;
        c->Brush->Style = bsSolid;
        c->FillRect(Rect(0, 0, 400, 400));
      }
      CObjectData o;
      o.Markable = dotted ? 0 : 1;
      o.AddSegment(META_POLYLINE, static_cast<std::int32_t>(points.size() / 2), points.data(), 1);
      o.PaintSegment(painted.Canvas(), *o.FirstSegment, clRed, mode, dotted ? psDot : psSolid);
      TCanvas& c = *drawn.Canvas();
      c.Pen->Color = clRed, c.Pen->Mode = mode, c.Pen->Style = dotted ? psDot : psSolid;
      c.Pen->Width = 1;
      c.Brush->Color = o.BrushColor, c.Brush->Style = bsClear;  // as the object's painting has it
      const SSegmentVector& curve = *o.FirstSegment;
      ASSERT_EQ(curve.PointCount, static_cast<std::int32_t>(points.size() / 2));
      c.MoveTo(RoundHalfUp(curve.Points[0] / 7), RoundHalfUp(curve.Points[1] / 7));
      for (std::int32_t i = 1; i < curve.PointCount; ++i)
        c.LineTo(RoundHalfUp(curve.Points[2 * i] / 7), RoundHalfUp(curve.Points[2 * i + 1] / 7));
      int differ = 0, inked = 0;
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
          differ += painted.Canvas()->Pixels(x, y) != c.Pixels(x, y);
          inked += c.Pixels(x, y) != clWhite;
        }
      EXPECT_EQ(differ, 0) << dotted << " " << mode;
      EXPECT_GT(inked, 500);
    }
}
