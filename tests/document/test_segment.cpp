/*
 * Tests SSegmentVector: its empty state, its end points and reversal by curve code, closing,
 * joining at shared ends and copying. It also tests the free functions OffsetPolyline, ArcBounds
 * and ArcSegmentBounds. Curve builds a record from a code and a flat x, y list, and Arc builds an
 * arc record whose direction value is the ninth number.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/segment.h"

namespace {

SSegmentVector Curve(std::int16_t code, std::vector<double> points) {
  SSegmentVector c;
  c.Code = code;
  // Arc data holds more values than points (eleven values in Arc), so its count is fixed at 5
  // instead of being taken from the list length.
  c.PointCount = code == META_ARC ? 5 : static_cast<std::int32_t>(points.size() / 2);
  c.Points = std::move(points);
  return c;
}

SSegmentVector Arc(double direction) {
  // Index 8 holds the direction, and the tests below show its sign choosing which end point comes
  // first.
  return Curve(META_ARC, {0, 0, 10, 10, 10, 5, 5, 0, direction, 0, 0});
}

TEST(SSegmentVector, NewCurveHasTheCurveEmptyBox) {
  SSegmentVector c;
  EXPECT_EQ(c.PointCount, 0);
  EXPECT_EQ(c.Next, nullptr);
  EXPECT_EQ(c.Box.x0, 9.99e10);
  EXPECT_EQ(c.Box.y1, -9.99e10);
}

TEST(SSegmentVector, EndPointsByCode) {
  DPOINT s, e;
  // With a negative direction the start comes out at x 5 and the end at x 10; with direction 0 the
  // two swap.
  ASSERT_TRUE(Arc(-1).GetEndPoints(s, e));
  EXPECT_EQ(s.x, 5);
  EXPECT_EQ(e.x, 10);
  ASSERT_TRUE(Arc(0).GetEndPoints(s, e));
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(e.x, 5);
  ASSERT_TRUE(Curve(META_POLYLINE, {1, 2, 3, 4, 5, 6}).GetEndPoints(s, e));
  EXPECT_EQ(s.y, 2);
  EXPECT_EQ(e.y, 6);
  s = DPOINT(-7, -7);
  // For code 531 the call returns false and leaves s as it was, which the -7 marker shows.
  EXPECT_FALSE(Curve(531, {1, 2, 3, 4}).GetEndPoints(s, e));
  EXPECT_EQ(s.x, -7);  // untouched
}

TEST(SSegmentVector, ReverseByCode) {
  SSegmentVector line = Curve(META_POLYLINE, {1, 1, 2, 2, 3, 3});
  ASSERT_TRUE(line.Reverse());
  EXPECT_EQ(line.Points, (std::vector<double>{3, 3, 2, 2, 1, 1}));
  SSegmentVector ellipse = Curve(META_ELLIPSE, {0, 0, 4, 2, 4, 1, 4, 1});
  const std::vector<double> before = ellipse.Points.ToVector();
  // An ellipse cannot be reversed: the call returns false and the points stay as they were.
  EXPECT_FALSE(ellipse.Reverse());
  EXPECT_EQ(ellipse.Points, before);
  SSegmentVector arc = Arc(1);
  ASSERT_TRUE(arc.Reverse());
  // Reversing an arc negates its direction value, so 1 becomes -1.
  EXPECT_EQ(arc.Points[8], -1);
  SSegmentVector seg = Curve(SEG_LINE, {1, 2, 3, 4});
  ASSERT_TRUE(seg.Reverse());
  EXPECT_EQ(seg.Points, (std::vector<double>{3, 4, 1, 2}));
}

TEST(SSegmentVector, CloseAddsTheFirstPointOnce) {
  SSegmentVector seg = Curve(SEG_LINE, {1, 2, 3, 4});
  seg.Close();
  EXPECT_EQ(seg.PointCount, 3);
  EXPECT_EQ(seg.Points, (std::vector<double>{1, 2, 3, 4, 1, 2}));
  // The ends now match, so a second Close adds nothing.
  seg.Close();
  EXPECT_EQ(seg.PointCount, 3);
  // Ellipse and arc data are corners and ends, not a run; closing leaves them whole.
  SSegmentVector arc = Arc(1);
  arc.Close();
  EXPECT_EQ(arc.PointCount, 5);
  EXPECT_EQ(arc.Points.size(), 11u);
}

TEST(SSegmentVector, JoinCases) {
  struct Case {
    std::vector<double> a, b, joined;
  } cases[] = {
      {{0, 0, 1, 0}, {0, 0, 0, 1}, {0, 1, 0, 0, 1, 0}},            // first-first
      {{0, 0, 1, 0}, {5, 5, 0, 0}, {5, 5, 0, 0, 1, 0}},            // first-last
      {{0, 0, 1, 0}, {1, 0, 2, 2}, {0, 0, 1, 0, 2, 2}},            // last-first
      {{0, 0, 1, 0}, {7, 7, 1, 0}, {0, 0, 1, 0, 7, 7}},            // last-last
      {{0, 0, 1, 0}, {3, 3, 4, 4}, {0, 0, 1, 0}},                  // no shared end
  };
  // Each case joins b onto a. The joined run goes into a and b is left unchanged, and the join is
  // reported exactly when a's length changed. In the first case the shared start (0, 0) puts b,
  // reversed, in front of a: (0, 1), (0, 0), (1, 0).
  for (const Case& c : cases) {
    SSegmentVector a = Curve(META_POLYLINE, c.a);
    const SSegmentVector b = Curve(META_POLYLINE, c.b);
    const bool joined = a.Join(b);
    EXPECT_EQ(joined, c.joined.size() != c.a.size());
    EXPECT_EQ(a.Points, c.joined);
    EXPECT_EQ(a.PointCount, static_cast<std::int32_t>(c.joined.size() / 2));
    EXPECT_EQ(b.Points, c.b);
  }
}

TEST(SSegmentVector, CopyKeepsArcData) {
  SSegmentVector arc = Arc(-3);
  arc.Index = 4;
  arc.PenWidth = 1;
  SSegmentVector copy(arc);
  EXPECT_EQ(copy.Points.size(), 11u);
  EXPECT_EQ(copy.Points[8], -3);
  EXPECT_EQ(copy.Index, 4);
  EXPECT_EQ(copy.Next, nullptr);
}

TEST(OffsetPolyline, OpenAndClosedPolylines) {
  std::int32_t count = -5;
  std::vector<double> out;
  OffsetPolyline(Curve(META_POLYLINE, {1000, 5000, 3000, 5000}), 1, count, out);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(out[0], 1000, 1e-9);
  // Distance 1 moves the line by 1000 units, so y 5000 becomes 4000.
  EXPECT_NEAR(out[1], 4000, 1e-9);
  EXPECT_NEAR(out[2], 3000, 1e-9);
  EXPECT_NEAR(out[3], 4000, 1e-9);

  // A closed square grows outward (normal (Δy, −Δx) of a clockwise run on the canvas).
  OffsetPolyline(Curve(META_POLYLINE, {1000, 1000, 3000, 1000, 3000, 3000, 1000, 3000, 1000, 1000}),
                 1, count, out);
  ASSERT_EQ(count, 5);
  // The 1000–3000 square offsets to 0–4000, and the closing point still equals the first.
  EXPECT_NEAR(out[0], 0, 1e-9);
  EXPECT_NEAR(out[1], 0, 1e-9);
  EXPECT_EQ(out[8], out[0]);
  EXPECT_EQ(out[9], out[1]);

  count = 7;
  OffsetPolyline(Curve(META_POLYLINE, {1, 1}), 1, count, out);
  EXPECT_EQ(count, 7);  // fewer than two points: count kept
}

// Regression: corners on x = 0 or y = 0 used to be dropped as if parallel.
TEST(OffsetPolyline, KeepsCornersOnTheAxes) {
  std::int32_t count = 0;
  std::vector<double> out;
  OffsetPolyline(Curve(META_POLYLINE, {0, 1000, 2000, 1000, 2000, 3000}), 1, count, out);
  // The corner (2000, 1000) offsets to (3000, 0) and the start (0, 1000) offsets to (0, 0), both
  // on an axis.
  ASSERT_EQ(count, 3);
  EXPECT_NEAR(out[0], 0, 1e-9);  // the first corner lies on x = 0
  EXPECT_NEAR(out[1], 0, 1e-9);
  EXPECT_NEAR(out[2], 3000, 1e-9);
  EXPECT_NEAR(out[3], 0, 1e-9);
  // Parallel neighbours still give no corner.
  OffsetPolyline(Curve(META_POLYLINE, {1000, 5000, 2000, 5000, 3000, 5000}), 1, count, out);
  // The middle point of a straight run gives no corner, which leaves two points.
  EXPECT_EQ(count, 2);
}

TEST(ArcBounds, QuadrantWalks) {
  struct Case {
    double s[2], e[2];
    double box[4];
  } cases[] = {
      // same quadrant, reached directly
      {{7, 9}, {9, 7}, {7, 7, 9, 9}},
      // same quadrant the long way: the whole circle box
      {{9, 7}, {7, 9}, {0, 0, 10, 10}},
      // from quadrant 1 (below right) down through angle 0 into 4
      {{5, 10}, {5, 0}, {5, 0, 10, 10}},
      // from 4 through 270 into 3
      {{10, 5}, {0, 5}, {0, 0, 10, 5}},
  };
  for (const Case& c : cases) {
    double b[4];
    // The arguments are the ellipse box (0, 0)–(10, 10), then the start and end points, then the
    // four box outputs x0, y0, x1, y1.
    ArcBounds(0, 0, 10, 10, c.s[0], c.s[1], c.e[0], c.e[1], b[0], b[1], b[2], b[3]);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(b[i], c.box[i]) << c.s[0] << "," << c.s[1];
  }
  double b[4];
  ArcSegmentBounds(0, 0, 10, 10, 7.5, 9.4, 9.4, 7.5, b[0], b[1], b[2], b[3]);
  // The test expects whole numbers here: 7.5 gives 8 and 9.4 gives 9.
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(b[1], 8);
  EXPECT_EQ(b[2], 9);
  EXPECT_EQ(b[3], 9);
}

}  // namespace
