// Photo marking's run on the hardware record: the serpentine's order and positions, the
// waits at a dot, the head mounting shared with the vector marks (a picture "F" against a
// vector "F"), the run's lens terms, stop, errors and pictures too large for the field.
// Every run ends with the laser off and the mirrors at the origin.
#include <set>
#include <stdexcept>

#include "marking/bitmap_convert.h"
#include "marking/bitmap_mark.h"
#include "tests/marking/engine_fixture.h"

namespace marking_test {
namespace {

class BitmapRunTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UseDevice(kDeviceYag);
  }
  // A dot matrix from rows of '1' and '0'.
  static BitmapConverter Matrix(const std::vector<std::string>& rows) {
    BitmapConverter m;
    m.DotRows = static_cast<std::int32_t>(rows.size());
    m.DotCols = static_cast<std::int32_t>(rows[0].size());
    for (const std::string& r : rows)
      for (char c : r) m.DotMatrix.push_back(c == '1');
    return m;
  }
  static BitmapRunSettings Settings(int step, int direction = 0) {
    BitmapRunSettings s;
    s.Step = step, s.OnDelayUs = 4, s.MidDelayUs = 2, s.Direction = direction;
    return s;
  }
  static BitmapRunResult Run(const BitmapConverter* m, const BitmapRunSettings& s,
                             std::function<bool()> stop = {}) {
    StartBitmapRun();
    return MarkBitmapDots(m, s, stop);
  }
  // The points of the dots: each point followed by the laser switched on.
  static Texts DotPoints() {
    Texts out, t = Trace();
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
      if (t[i + 1] == "on") out.push_back(t[i]);
    return out;
  }
  static void ExpectLaserOffAndParked() {
    EXPECT_EQ(LaserIsOn, 0);
    const Texts t = Trace();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), "0,0") << testsupport::Describe(Events());
    EXPECT_EQ(std::count(t.begin(), t.end(), "on"), std::count(t.begin(), t.end(), "off"));
  }
};

TEST_F(BitmapRunTest, FourByThreeWalksTheSerpentineAtTheGridPositions) {
  const BitmapConverter m = Matrix({"1111", "1111", "1111"});
  EXPECT_EQ(Run(&m, Settings(3)), BitmapRunResult::Marked);
  // Columns at 32762 + 3c, rows at 32763 + 3r; X leaves mirrored as on the vector path.
  const Texts expected = {"5,-4", "2,-4", "-1,-4", "-4,-4",  "-4,-1", "-1,-1",
                          "2,-1", "5,-1", "5,2",   "2,2",    "-1,2",  "-4,2"};
  EXPECT_EQ(DotPoints(), expected);
  const Texts t = Trace();
  // The origin and the first corner come before the first dot; origin after the last.
  EXPECT_EQ(t.front(), "0,0");
  EXPECT_EQ(t[1], "5,-4");
  EXPECT_EQ(t.at(t.size() - 2), "off");
  ExpectLaserOffAndParked();
  // One pulse per dot: on the dot's wait after its point, on for the mid wait.
  const auto moves = Moves();
  std::size_t on = 0;
  while (moves[on].kind != testsupport::HwKind::LaserOn) ++on;
  EXPECT_EQ(Gap(moves, on - 1, on), Us(4));
  EXPECT_EQ(Gap(moves, on, on + 1), Us(2));
}

TEST_F(BitmapRunTest, WalksRowsOrColumnsAndSkipsEmptyCells) {
  struct Case {
    int direction;
    std::vector<std::string> rows;
    Texts dots;  // in (row, column) of the matrix
  };
  const Case cases[] = {
      {0, {"10", "11"}, {"0,0", "1,1", "1,0"}},
      {1, {"10", "11"}, {"0,0", "1,0", "1,1"}},
      {-1, {"10", "11"}, {"0,0", "1,0", "1,1"}},  // no entry chosen walks columns
      {0, {"11", "01", "10"}, {"0,0", "0,1", "1,1", "2,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    Clear();
    const BitmapConverter m = Matrix(c.rows);
    ASSERT_EQ(Run(&m, Settings(10, c.direction)), BitmapRunResult::Marked);
    const BitmapGrid g = BitmapGridFor(m.DotRows, m.DotCols, Settings(10));
    Texts expected;
    for (const std::string& rc : c.dots) {
      const int r = rc[0] - '0', col = rc[2] - '0';
      expected.push_back(Point(32767 - static_cast<int>(g.startX) - 10 * col,
                               static_cast<int>(g.startY) + 10 * r - 32767));
    }
    EXPECT_EQ(DotPoints(), expected);
    ExpectLaserOffAndParked();
  }
}

// The picture holds an "F" of dots; the vector "F" is drawn with a vertex at every dot
// position. Whatever the head's mounting, every dot lands on the
// vector letter; a mirrored or swapped picture would put its stem off the letter.
TEST_F(BitmapRunTest, PictureAndVectorMarksShareTheHeadMounting) {
  const BitmapConverter m = Matrix({"111", "100", "110", "100", "100"});
  const BitmapGrid g = BitmapGridFor(5, 3, Settings(50));
  // Engine code 32767 + d is document 16383 + d in this fixture.
  auto at = [&](int r, int c) {
    return std::vector<double>{g.startX + 50.0 * c - 32767, g.startY + 50.0 * r - 32767};
  };
  auto join = [](std::vector<std::vector<double>> points) {
    std::vector<double> out;
    for (const auto& p : points) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  AddPolyline(join({at(4, 0), at(3, 0), at(2, 0), at(1, 0), at(0, 0), at(0, 1), at(0, 2)}));
  AddPolyline(join({at(2, 0), at(2, 1)}));
  document.UpdateBounds();
  for (unsigned flip = 0; flip < 8; ++flip) {
    SCOPED_TRACE(testing::Message() << "FlipFlag " << flip);
    FlipFlag = static_cast<WORD>(flip);
    Clear();
    engine->MarkDocument(&document);
    std::set<std::string> vector;
    bool on = false;
    std::string last;
    for (const std::string& t : Trace()) {
      if (t == "on" || t == "off") {
        on = t == "on";
        if (on) vector.insert(last);
        continue;
      }
      last = t;
      if (on) vector.insert(t);
    }
    Clear();
    ASSERT_EQ(Run(&m, Settings(50)), BitmapRunResult::Marked);
    const Texts dots = DotPoints();
    ASSERT_EQ(dots.size(), 8u);
    for (const std::string& d : dots) EXPECT_TRUE(vector.count(d)) << d << " is off the letter";
    ExpectLaserOffAndParked();
  }
}

TEST_F(BitmapRunTest, LensTermsFollowTheRunsOwnFormulasAndKeepADotOffTheCodesOff) {
  GalvoSpanX = GalvoSpanY = 32767;
  struct Case {
    const char* name;
    std::function<void()> set;
    double x, y;    // engine codes in
    double ex, ey;  // engine codes out
  };
  const Case cases[] = {
      {"no terms: the X mirror", [] {}, 32867, 32667, 32667, 32667},
      {"linear power 1", [] { LinearAdPower = 1, LinearAdAX = 2, LinearAdAY = 3; }, 32767 + 16383.5,
       32767 - 16383.5, 32767 - 16383.5 - 2, 32767 - 16383.5 - 3},
      {"swap and mirror Y", [] { FlipFlag = 3; }, 32867, 32767, 32767, 32867},
      {"off the codes, not held at 65535", [] { LinearAdPower = 1, LinearAdAX = -80000; },
       32767 + 16383.5, 32767, 96383.5, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ResetEngineGlobals();
    GalvoSpanX = GalvoSpanY = 32767;
    c.set();
    double x = c.x, y = c.y;
    CorrectDotPosition(x, y);
    EXPECT_DOUBLE_EQ(x, c.ex);
    EXPECT_DOUBLE_EQ(y, c.ey);
  }
}

TEST_F(BitmapRunTest, StopEndsAfterTheCurrentPairOfLines) {
  const BitmapConverter m = Matrix({"11", "11", "11", "11", "11"});
  bool asked = false;
  AtMessageProcessing(1, [&] { asked = true; });
  EXPECT_EQ(Run(&m, Settings(10), [&] { return asked; }), BitmapRunResult::Stopped);
  EXPECT_EQ(DotPoints().size(), 4u);  // rows 0 and 1 only
  ExpectLaserOffAndParked();
  // An odd last row is marked forward and the walk ends without asking.
  Clear();
  int asks = 0;
  EXPECT_EQ(Run(&m, Settings(10), [&] { return ++asks, false; }), BitmapRunResult::Marked);
  EXPECT_EQ(asks, 2);
  EXPECT_EQ(DotPoints().size(), 10u);
}

TEST_F(BitmapRunTest, AnExceptionInTheRunLeavesTheLaserOffAndParked) {
  const BitmapConverter m = Matrix({"11", "11", "11"});
  AtMessageProcessing(1, [] { throw std::runtime_error("handler failed"); });
  EXPECT_THROW(Run(&m, Settings(10)), std::runtime_error);
  ExpectLaserOffAndParked();
}

TEST_F(BitmapRunTest, NoDotsOnlyParksAndAGridOffTheFieldIsRefused) {
  UmPerCodeX = UmPerCodeY = 110000.0 / 32767;  // the field of the defaults, 32767 codes
  EXPECT_EQ(Run(nullptr, Settings(3)), BitmapRunResult::NoDots);
  EXPECT_TRUE(DotPoints().empty());
  ExpectLaserOffAndParked();
  // 40 dots at 1000 codes need more than the field's 32767 codes; an offset pushes a small
  // picture off the edge.
  const BitmapConverter wide = Matrix({std::string(40, '1')});
  const BitmapConverter small = Matrix({"11"});
  BitmapRunSettings offset = Settings(3);
  offset.OffsetXMm = 60;  // half the 110 mm field is 55 mm
  for (auto [matrix, settings] : {std::pair{&wide, Settings(1000)}, std::pair{&small, offset}}) {
    Clear();
    auto ui = MakeUiScript();
    ui->ExpectMessageBox("标记位图", "位图超出标刻范围，不能标刻。请减小点距或偏移。", IDOK);
    EXPECT_EQ(Run(matrix, settings), BitmapRunResult::OutsideField);
    EXPECT_TRUE(DotPoints().empty());
    ExpectLaserOffAndParked();
  }
  // The same picture with an offset inside the field moves by the millimetres asked.
  Clear();
  offset.OffsetXMm = 10;
  ASSERT_EQ(Run(&small, offset), BitmapRunResult::Marked);
  const int shift = static_cast<int>(10 * 1000.0 * GalvoSpanX / FieldWidthUm);
  EXPECT_EQ(DotPoints().front(), Point(32767 - (32767 - 3 + 1 + shift), 32766 - 32767));
}

// Regression: the codes ±32767 counted as the rail, so that a picture whose dots the zero
// offset took to the outputs' ends was refused. Dots on -32768, on 32767 and on 32768 (the
// field's far edge, held at 32767) mark; one code past either end is refused before any dot.
TEST_F(BitmapRunTest, DotsOnTheCodesEndsMarkAndOnePastIsRefused) {
  const BitmapConverter two = Matrix({"11"});  // output x 2 and -1, y -1
  struct Case {
    int zeroX;
    Texts dots;  // none: refused
  };
  const Case cases[] = {
      {32765, {"32767,-1", "32764,-1"}},
      {32766, {"32767,-1", "32765,-1"}},
      {32767, {}},
      {-32767, {"-32765,-1", "-32768,-1"}},
      {-32768, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zeroX);
    zero_x = c.zeroX;
    Clear();
    auto ui = MakeUiScript();
    if (c.dots.empty())
      ui->ExpectMessageBox("标记位图", "位图超出标刻范围，不能标刻。请减小点距或偏移。", IDOK);
    EXPECT_EQ(Run(&two, Settings(3)),
              c.dots.empty() ? BitmapRunResult::OutsideField : BitmapRunResult::Marked);
    EXPECT_EQ(DotPoints(), c.dots);
    EXPECT_EQ(LaserIsOn, 0);
  }
  zero_x = 0;
}

}  // namespace
}  // namespace marking_test
