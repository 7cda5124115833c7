// The canvas's GDI pixel rules, checked pixel by pixel on a memory bitmap and a paint box.
#include <gtest/gtest.h>

#include "platform/vcl/vcl.h"
#include "tests/support/ui_script.h"

namespace {

// Each test gets a fresh 24 by 24 bitmap whose untouched pixels read as clWhite, so white serves
// as the background when checking what a call left alone.
class CanvasTest : public testing::Test {
 protected:
  CanvasTest() {
    // A black pen lets every outline pixel be told from the white background with a single
    // comparison.
    bitmap.SetSize(24, 24);
    c->Pen->Color = clBlack;
  }
  // Every pixel, for comparing whole images.
  std::vector<TColor> Snapshot() const {
    // Pixels are read row by row with x fastest, so two snapshots are equal only when every pixel
    // at every position matches.
    std::vector<TColor> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) pixels.push_back(c->Pixels(x, y));
    return pixels;
  }
  bool AnyInColumn(int x, TColor color) const {
    for (int y = 0; y < bitmap.Height(); ++y)
      if (c->Pixels(x, y) == color) return true;
    return false;
  }
  bool AnyInRow(int y, TColor color) const {
    for (int x = 0; x < bitmap.Width(); ++x)
      if (c->Pixels(x, y) == color) return true;
    return false;
  }
  // The ranges are half-open, x0 <= x < x1 and y0 <= y < y1, so Count(color, 0, 0, 24, 24) covers
  // the whole bitmap.
  int Count(TColor color, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += c->Pixels(x, y) == color;
    return n;
  }

  TBitmap bitmap;
  // This field is declared after bitmap, so the bitmap is constructed before its Canvas is read
  // here.
  TCanvas* c = bitmap.Canvas;
};

TEST_F(CanvasTest, LineToLeavesOutItsEndPixel) {
  c->MoveTo(2, 2);
  // A line from (2,2) to (8,2) sets x = 2..7 only. PenPos still moves to (8,2), so a following
  // LineTo starts on the pixel this one left out.
  c->LineTo(8, 2);
  for (int x = 2; x < 8; ++x) EXPECT_EQ(c->Pixels(x, 2), clBlack) << x;
  EXPECT_EQ(c->Pixels(8, 2), clWhite);
  EXPECT_EQ(c->PenPos(), Point(8, 2));

  c->MoveTo(10, 10);
  c->LineTo(15, 15);
  EXPECT_EQ(c->Pixels(10, 10), clBlack);
  EXPECT_EQ(c->Pixels(14, 14), clBlack);
  EXPECT_EQ(c->Pixels(15, 15), clWhite);

  // Joined lines: the shared vertex is drawn once, by the second line.
  c->MoveTo(2, 20);
  c->LineTo(6, 20);
  // The first LineTo left (6,20) out and this one starts there, so the vertex is set once. This
  // line's own end, (6,16), stays white.
  c->LineTo(6, 16);
  EXPECT_EQ(c->Pixels(6, 20), clBlack);
  EXPECT_EQ(c->Pixels(6, 16), clWhite);
}

TEST_F(CanvasTest, RectangleLeavesOutRightAndBottomEdge) {
  c->Brush->Color = clRed;
  // The outline covers columns 2..7 and rows 3..8. The brush fills columns 3..6 by rows 4..7,
  // which gives the 4 * 4 red pixels counted below.
  c->Rectangle(2, 3, 8, 9);
  EXPECT_EQ(c->Pixels(2, 3), clBlack);
  EXPECT_EQ(c->Pixels(7, 3), clBlack);
  EXPECT_EQ(c->Pixels(7, 8), clBlack);
  EXPECT_EQ(c->Pixels(2, 8), clBlack);
  EXPECT_EQ(c->Pixels(8, 3), clWhite);
  EXPECT_EQ(c->Pixels(2, 9), clWhite);
  EXPECT_EQ(c->Pixels(1, 2), clWhite);
  EXPECT_EQ(Count(clRed, 0, 0, 24, 24), 4 * 4);
  EXPECT_EQ(c->Pixels(3, 4), clRed);

  c->Brush->Style = bsClear;
  // With a clear brush only the outline on columns and rows 12..15 is drawn: 16 pixels minus the 4
  // inner ones leaves 12. Counting up to 17 shows nothing landed on column or row 16.
  c->Rectangle(12, 12, 16, 16);
  EXPECT_EQ(c->Pixels(13, 13), clWhite);
  EXPECT_EQ(Count(clBlack, 12, 12, 17, 17), 12);
}

TEST_F(CanvasTest, EllipseStaysInsideItsBoxWithoutRightAndBottomEdge) {
  c->Brush->Style = bsClear;
  // The box spans columns 3..18 and rows 4..13. Each of those edges must be touched, and the
  // column or row just outside each must stay clear. A pixel (x,y) mirrors to (21 - x, 17 - y).
  c->Ellipse(3, 4, 19, 14);
  EXPECT_TRUE(AnyInColumn(3, clBlack));
  EXPECT_TRUE(AnyInColumn(18, clBlack));
  EXPECT_FALSE(AnyInColumn(2, clBlack));
  EXPECT_FALSE(AnyInColumn(19, clBlack));
  EXPECT_TRUE(AnyInRow(4, clBlack));
  EXPECT_TRUE(AnyInRow(13, clBlack));
  EXPECT_FALSE(AnyInRow(3, clBlack));
  EXPECT_FALSE(AnyInRow(14, clBlack));
  EXPECT_EQ(c->Pixels(11, 9), clWhite);  // a clear brush leaves the inside
  // Symmetric about the box's centre.
  for (int y = 4; y < 14; ++y)
    for (int x = 3; x < 19; ++x) EXPECT_EQ(c->Pixels(x, y), c->Pixels(21 - x, 17 - y)) << x << "," << y;

  c->Brush->Style = bsSolid;
  c->Brush->Color = clLime;
  c->Ellipse(3, 4, 19, 14);
  EXPECT_EQ(c->Pixels(11, 9), clLime);
  EXPECT_EQ(c->Pixels(3, 4), clWhite);  // the corner lies outside
}

TEST_F(CanvasTest, ArcRunsCounterClockwiseOnScreen) {
  // From the ray to the right to the ray upward: the upper right quarter only.
  c->Arc(2, 2, 22, 22, 22, 12, 12, 2);
  // The box centre is (12,12), the start ray points at (22,12) and the end ray at (12,2). Going
  // counter-clockwise on screen from right to up leaves pixels only at x >= 13, y <= 10: none in
  // rows 13 and below, none in columns 0..10.
  EXPECT_GT(Count(clBlack, 13, 0, 24, 11), 0);
  EXPECT_EQ(Count(clBlack, 0, 13, 24, 24), 0);
  EXPECT_EQ(Count(clBlack, 0, 0, 11, 24), 0);

  // The same rays the other way round: the other three quarters.
  TBitmap other;
  other.SetSize(24, 24);
  other.Canvas->Arc(2, 2, 22, 22, 12, 2, 22, 12);
  int lower = 0, upperRight = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      if (other.Canvas->Pixels(x, y) != clBlack) continue;
      // Rows 11..13 and the columns around x = 12 fall outside both tallies, so pixels where two
      // quarters meet count for neither.
      lower += y > 13;
      upperRight += x > 13 && y < 11;
    }
  EXPECT_GT(lower, 0);
  EXPECT_EQ(upperRight, 0);
}

TEST_F(CanvasTest, XorFigureDrawnTwiceLeavesTheImageAsItWas) {
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) c->SetPixels(x, y, (x * 10) | (y * 10) << 8 | ((x ^ y) * 7) << 16);
  const std::vector<TColor> before = Snapshot();
  c->Pen->Mode = pmXor;
  c->Pen->Color = clRed;
  c->Brush->Color = clBlue;
  // Lines with a join, a filled rectangle, an ellipse, an arc, a polyline, a dotted pen with its
  // brush-filled gaps and a wide pen all have to obey pmXor for the second run to cancel the
  // first.
  auto draw = [&] {
    c->MoveTo(1, 1);
    c->LineTo(20, 7);
    c->LineTo(3, 22);
    c->Rectangle(4, 4, 15, 12);
    c->Ellipse(2, 6, 21, 20);
    c->Arc(0, 0, 23, 23, 23, 0, 0, 23);
    const TPoint pts[] = {{0, 23}, {12, 0}, {23, 23}};
    c->Polyline(pts, 3);
    c->Pen->Style = psDot;
    c->MoveTo(0, 12);
    c->LineTo(23, 12);
    c->Pen->Style = psSolid;
    c->Pen->Width = 3;
    c->MoveTo(2, 18);
    c->LineTo(21, 3);
    // Style and width are put back, so the second call draws exactly the pixels of the first.
    c->Pen->Width = 1;
  };
  draw();
  EXPECT_NE(Snapshot(), before);
  draw();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CanvasTest, FrameRectUsesTheBrushAndLeavesOutRightAndBottomEdge) {
  c->Pen->Color = clRed;
  c->Pen->Mode = pmXor;  // the pen plays no part
  c->Brush->Color = clBlue;
  // The frame is drawn twice. If pmXor applied to it, the second frame would cancel the first and
  // leave white.
  c->FrameRect(Rect(2, 2, 9, 7));
  c->FrameRect(Rect(2, 2, 9, 7));
  EXPECT_EQ(c->Pixels(2, 2), clBlue);
  EXPECT_EQ(c->Pixels(8, 2), clBlue);
  EXPECT_EQ(c->Pixels(8, 6), clBlue);
  EXPECT_EQ(c->Pixels(2, 6), clBlue);
  EXPECT_EQ(c->Pixels(9, 2), clWhite);
  EXPECT_EQ(c->Pixels(2, 7), clWhite);
  EXPECT_EQ(c->Pixels(5, 4), clWhite);
  // Rect(2,2,9,7) frames columns 2..8 and rows 2..6: two rows of 7, plus two columns of the 3 rows
  // between them, 20 pixels.
  EXPECT_EQ(Count(clBlue, 0, 0, 24, 24), 2 * 7 + 2 * 3);

  // FillRect also uses the brush and leaves out the right and bottom edge: columns 12..14 by rows
  // 12..13 is 6 pixels.
  c->FillRect(Rect(12, 12, 15, 14));
  EXPECT_EQ(Count(clBlue, 12, 12, 24, 24), 6);
}

TEST_F(CanvasTest, DottedPenDrawsThreeOnThreeOffAndFillsGapsWithASolidBrush) {
  c->Pen->Style = psDot;
  c->Brush->Style = bsClear;
  c->MoveTo(0, 1);
  c->LineTo(13, 1);
  // The drawn pixels are x = 0..12, since 13 is the left-out end. They are on at 0..2, off at
  // 3..5, on at 6..8, off at 9..11, and on again at 12.
  const std::string expected = "###...###...#";
  for (int x = 0; x < 13; ++x) EXPECT_EQ(c->Pixels(x, 1) == clBlack, expected[x] == '#') << x;

  c->Brush->Style = bsSolid;
  c->Brush->Color = clGreen;
  c->MoveTo(0, 3);
  c->LineTo(12, 3);
  // x = 4 lies in the first gap and takes the brush colour; x = 7 lies in the second dash.
  EXPECT_EQ(c->Pixels(4, 3), clGreen);
  EXPECT_EQ(c->Pixels(7, 3), clBlack);

  c->Pen->Width = 2;  // a wide styled pen is solid
  c->MoveTo(0, 6);
  c->LineTo(12, 6);
  EXPECT_EQ(c->Pixels(4, 6), clBlack);
}

TEST_F(CanvasTest, PixelsOutsideTheImageAreInvalidAndDrawingThereIsClipped) {
  EXPECT_EQ(c->Pixels(-1, 0), -1);
  EXPECT_EQ(c->Pixels(24, 0), -1);
  c->MoveTo(-100, 5);
  c->LineTo(100, 5);
  // Only the 24 pixels of row 5 inside the bitmap are black; the rest of the line was clipped.
  EXPECT_EQ(Count(clBlack, 0, 0, 24, 24), 24);
  c->Ellipse(-1000, -1000, 1000, 1000);
  EXPECT_EQ(c->ClipRect(), Rect(0, 0, 24, 24));
}

// The form owns the paint box, so deleting the form frees the box too. The application has to
// exist before the form is made.
class PaintBoxTest : public testing::Test {
 protected:
  PaintBoxTest() {
    testsupport::EnsureApplication();
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 100);
    box = new TPaintBox(form);
    box->SetParent(form);
  }
  ~PaintBoxTest() override { delete form; }
  TForm* form;
  TPaintBox* box;
};

TEST_F(PaintBoxTest, KeepsAnImageOfItsVisiblePartInPaintBoxCoordinates) {
  box->SetBounds(-5000, 10, 20000, 50);  // zoomed far beyond the window
  // Box x 5000 is window x 0 and the form is 200 wide, so box columns 5000..5199 are visible. All
  // 50 rows of the box fit.
  EXPECT_EQ(box->VisibleRect(), Rect(5000, 0, 5200, 50));
  TCanvas* c = box->Canvas;
  c->Pen->Color = clRed;
  c->MoveTo(0, 20);
  c->LineTo(20000, 20);
  // The canvas image covers only the visible part but is addressed in paint-box coordinates, so
  // columns just outside it read -1.
  EXPECT_EQ(c->Pixels(5000, 20), clRed);
  EXPECT_EQ(c->Pixels(5199, 20), clRed);
  EXPECT_EQ(c->Pixels(4999, 20), -1);
  EXPECT_EQ(c->Pixels(5200, 20), -1);
  // Row 21 was not drawn on and holds the erased background. ColorToRGB turns the system colour
  // into the RGB value that Pixels returns.
  EXPECT_EQ(c->Pixels(5100, 21), ColorToRGB(clBtnFace));
}

TEST_F(PaintBoxTest, RepaintErasesToTheParentColourAndRunsOnPaint) {
  form->SetColor(clWhite);
  box->SetBounds(10, 10, 50, 40);
  int paints = 0;
  box->OnPaint = [&](TObject* sender) {
    ++paints;
    EXPECT_EQ(sender, box);
    box->Canvas->Pen->Color = clBlue;
    box->Canvas->MoveTo(0, 0);
    box->Canvas->LineTo(10, 0);
  };
  // Repaint erases the image to the form's white and then runs OnPaint, so only what OnPaint draws
  // survives it.
  box->Canvas->SetPixels(30, 30, clRed);  // drawn outside a paint event, kept until repaint
  EXPECT_EQ(box->Canvas->Pixels(30, 30), clRed);
  box->Repaint();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(box->Canvas->Pixels(30, 30), clWhite);
  // OnPaint's line covers x = 0..9 on row 0.
  EXPECT_EQ(box->Canvas->Pixels(5, 0), clBlue);
}

}  // namespace
