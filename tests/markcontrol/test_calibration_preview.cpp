// The calibration sketch drawn on a bitmap: the frame's size per volt, where the grid, the
// red rectangles and the blue outline fall, a bent outline, and no drawing for a frame or
// range that leaves nothing to draw.
#include <gtest/gtest.h>

#include "markcontrol/calibration_preview.h"
#include "tests/markcontrol/watchdog.h"
#include "tests/support/ui_script.h"

namespace markcontrol_test {
namespace {

class CalibrationPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    bitmap.SetSize(297, 297);
  }
  TRect Paint(const CalibrationSketch& s) {
    const TRect frame = LayoutCalibrationFrame(s);
    painted = PaintCalibrationSketch(*bitmap.Canvas, s, frame);
    return frame;
  }
  TColor At(int x, int y) const { return bitmap.Canvas->Pixels(x, y); }
  // The first and last blue pixel of a column.
  std::pair<int, int> BlueSpan(int x) const {
    int first = -1, last = -1;
    for (int y = 0; y < 297; ++y)
      if (At(x, y) == clBlue) {
        if (first < 0) first = y;
        last = y;
      }
    return {first, last};
  }
  static CalibrationSketch Box(double volts) {
    CalibrationSketch s;
    s.width = s.height = 297;
    s.xVolt = s.yVolt = volts;
    return s;
  }
  TBitmap bitmap;
  bool painted = false;
};

TEST_F(CalibrationPreviewTest, FrameMeasuresTwentyFourPixelsPerVoltWithoutCorrection) {
  struct Case { double volts; TRect frame; };
  for (const Case& c : {Case{10, Rect(28, 28, 268, 268)}, Case{5, Rect(88, 88, 208, 208)},
                        Case{3, Rect(112, 112, 184, 184)}}) {
    EXPECT_EQ(LayoutCalibrationFrame(Box(c.volts)), c.frame) << c.volts << " V";
  }
  CalibrationSketch shrunk = Box(10);
  shrunk.abAX = 16383;
  EXPECT_LT(LayoutCalibrationFrame(shrunk).Width(), 240);
  shrunk.abAX = -16383;
  EXPECT_GT(LayoutCalibrationFrame(shrunk).Width(), 240);
}

TEST_F(CalibrationPreviewTest, AllZeroCorrectionsPutTheRedRingsOnTheGridAndTheOutlineOnItsEdge) {
  Paint(Box(5));
  ASSERT_TRUE(painted);
  EXPECT_EQ(At(5, 5), clGray);       // background
  EXPECT_EQ(At(89, 120), clBlack);   // frame pen, two pixels wide
  EXPECT_EQ(At(92, 92), clBlack);    // hatching
  EXPECT_EQ(At(92, 95), clWhite);
  // Rings every 12 pixels about the centre (148, 148), red over the black grid.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(At(148 - 12 * i, 140), clRed) << i;
    EXPECT_EQ(At(140, 148 - 12 * i), clRed) << i;
  }
  EXPECT_EQ(At(106, 148), clBlack);  // the axis between two rings
  EXPECT_EQ(At(207, 140), clRed);    // the outer ring's right edge
  // The outline on the outer ring's place, from 88 to 208 either way.
  for (const TPoint p : {Point(88, 148), Point(208, 148), Point(148, 88), Point(148, 208)})
    EXPECT_EQ(At(p.x, p.y), clBlue) << p.x << "," << p.y;
}

TEST_F(CalibrationPreviewTest, NegativeYDistortionBendsTopAndBottomInwardsAlike) {
  CalibrationSketch s = Box(5);
  s.aberrationPower = 3;
  s.abAY = -1000;
  Paint(s);
  ASSERT_TRUE(painted);
  EXPECT_EQ(BlueSpan(148), std::make_pair(88, 208));  // the midpoints stay
  const auto [top, bottom] = BlueSpan(91);
  EXPECT_GE(top - 88, 5);
  EXPECT_GE(208 - bottom, 5);
  EXPECT_LE(std::abs((top - 88) - (208 - bottom)), 1);
}

TEST_F(CalibrationPreviewTest, NothingToDrawLeavesTheBackground) {
  struct Case { const char* what; double volts; TRect frame; };
  // -1.5 codes of range: the correction per pixel divides by zero.
  const Case cases[] = {{"frame one pixel wide", 5, Rect(100, 100, 101, 200)},
                        {"frame upside down", 5, Rect(100, 200, 200, 100)},
                        {"range of minus one code", -1.5 / 3276.75, Rect(100, 100, 200, 200)}};
  for (const Case& c : cases) {
    CalibrationSketch s = Box(c.volts);
    s.liAX = 0;  // 0 / 0
    s.abAY = 5;
    EXPECT_FALSE(PaintCalibrationSketch(*bitmap.Canvas, s, c.frame)) << c.what;
    EXPECT_EQ(At(150, 150), clGray) << c.what;
  }
}

// MarkMaxXVol = MarkMaxYVol = 300000000 (15000 V) hung the dialog: the hatching visited
// every pixel of a frame 360000 pixels a side. Only the box's own pixels are drawn now.
TEST_F(CalibrationPreviewTest, CalibrationPreviewHangOnAWideRangeIsBoundedByTheBox) {
  const CalibrationSketch s = Box(15000);
  TRect frame;
  {
    Watchdog guard("the sketch of a 15000 V range", std::chrono::seconds(20));
    frame = Paint(s);
  }
  EXPECT_TRUE(painted);
  EXPECT_LT(frame.Left, -100000);
  // Still hatched where the box shows the frame: black on the diagonals, white between.
  int black = 0, white = 0;
  for (int x = 100; x < 108; ++x) (At(x, 100) == clBlack ? black : white) += 1;
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
}

}  // namespace
}  // namespace markcontrol_test
