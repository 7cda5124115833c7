/*
 * Tests the geometry of CObjectData. MoveBy, ScaleBy and RotateBy change curve points and build up
 * Matrix, whose row 2 holds the translation. After an absolute move, OperandMatrix holds that
 * move's translation alone. ApplyTransform with an identity re-applies the accumulated Matrix to
 * curves added later. Further tests cover end points, reordering curves within an object, and
 * welding, closing and removing curves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/object_data.h"
#include "tests/document/recording_gauge.h"

namespace {

void Add(CObjectData& o, std::int32_t code, std::vector<double> points) {
  // Points are x,y pairs, so the count is half the vector size.
  o.AddSegment(code, static_cast<std::int32_t>(points.size() / 2), points.data(), 1);
}

TEST(ObjectTransforms, MoveByAbsolutePutsTheCornerAndComposes) {
  CObjectData o;
  Add(o, META_POLYLINE, {100, 200, 300, 500});
  // Scaling by 2 about the origin turns (100,200)-(300,500) into (200,400)-(600,1000).
  o.ScaleBy(0, 0, 2, 2);
  // An absolute move puts the box corner at (1000,2000): a shift of (800,1600), so the far corner
  // lands at (1400,2600).
  o.MoveBy(1000, 2000, true);
  EXPECT_EQ(o.Box.x0, 1000);
  EXPECT_EQ(o.Box.y0, 2000);
  EXPECT_EQ(o.Box.x1, 1400);
  EXPECT_EQ(o.Box.y1, 2600);
  // Matrix = scale × translation: (x, y) -> (2x + 800, 2y + 1600).
  EXPECT_EQ(o.Matrix[0][0], 2);
  EXPECT_EQ(o.Matrix[2][0], 800);
  EXPECT_EQ(o.Matrix[2][1], 1600);
  EXPECT_EQ(o.OperandMatrix[2][0], 800);
  EXPECT_EQ(o.OperandMatrix[0][0], 1);
}

TEST(ObjectTransforms, ScaleByIdentityComposesButLeavesCurves) {
  CObjectData o;
  Add(o, META_POLYLINE, {1, 2, 3, 4});
  o.MoveBy(5, 0, false);
  // An identity scale leaves the points at (6,2)-(8,4) but still composes into Matrix, which keeps
  // the translation of 5.
  o.ScaleBy(0, 0, 1, 1);
  EXPECT_EQ(o.FirstSegment->Points, (std::vector<double>{6, 2, 8, 4}));
  EXPECT_EQ(o.Matrix[2][0], 5);
  o.ScaleBy(0, 0, 2, 2);
  EXPECT_EQ(o.FirstSegment->Points, (std::vector<double>{12, 4, 16, 8}));
  // A negative factor leaves an ellipse's box inverted, taken as the corners come.
  Add(o, META_ELLIPSE, {0, 0, 10, 10});
  o.ScaleBy(0, 0, -1, 1);
  EXPECT_EQ(o.LastSegment->Box.x0, 0);
  EXPECT_EQ(o.LastSegment->Box.x1, -10);
}

TEST(ObjectTransforms, RotateByQuarterTurnIsClockwiseOnCanvas) {
  CObjectData o;
  Add(o, META_POLYLINE, {1000, 0, 2000, 0});
  // Rotating (1000,0) by 90 about the origin gives (0,1000). With y growing downward on a canvas,
  // this is a clockwise turn. Angle stays 0.
  o.RotateBy(0, 0, 90);
  EXPECT_NEAR(o.FirstSegment->Points[0], 0, 1e-6);
  EXPECT_NEAR(o.FirstSegment->Points[1], 1000, 1e-6);
  EXPECT_EQ(o.Angle, 0);
  // Ellipses do not rotate.
  Add(o, META_ELLIPSE, {0, 0, 10, 20});
  o.RotateBy(0, 0, 90);
  EXPECT_EQ(o.LastSegment->Points[2], 10);
}

TEST(ObjectTransforms, ApplyIdentityAppliesTheAccumulatedMatrix) {
  CObjectData o;
  // With no curves yet, only Matrix records the move by 5.
  o.MoveBy(5, 0, false);  // no curves yet: only the matrix changes
  Add(o, META_POLYLINE, {0, 0, 10, 10});
  std::vector<double> arc = {0, 0, 10, 10, 10, 5, 5, 0, -1};
  o.AddSegment(META_ARC, 5, arc.data(), 1);
  // The identity call applies the stored translation to the curves added after it: (0,0)-(10,10)
  // becomes (5,0)-(15,10). The arc's ninth value stays -1 while its first x becomes 5.
  o.ApplyTransform(true, 1, 0, 0, 1, 0, 0);
  EXPECT_EQ(o.FirstSegment->Points, (std::vector<double>{5, 0, 15, 10}));
  EXPECT_EQ(o.LastSegment->Points[0], 5);
  EXPECT_EQ(o.LastSegment->Points[8], -1);
  EXPECT_EQ(o.Matrix[2][0], 5);
  EXPECT_EQ(o.Box.x0, 5);
  EXPECT_EQ(o.Box.x1, 15);
  double x = 1, y = 1;
  // TransformVector ignores the translation row, so (1,1) stays (1,1).
  o.TransformVector(x, y);
  EXPECT_EQ(x, 1);  // no translation
}

TEST(ObjectTransforms, MoveByReportsCurvesToTheGauge) {
  CObjectData o;
  for (int i = 0; i < 3; ++i) Add(o, META_POLYLINE, {0.0 + i, 0, 1.0 + i, 1});
  gaugetest::RecordingGauge gauge;
  // The gauge receives one report per curve: three curves, three reports.
  o.MoveBy(1, 1, false, &gauge);
  EXPECT_EQ(gauge.done, 3);
  o.MoveBy(1, 1, false, nullptr);  // no gauge: moved all the same
  EXPECT_EQ(o.FirstSegment->Points[0], 2);
}

TEST(ObjectTransforms, EndPointsOfFirstAndLastCurve) {
  CObjectData o;
  DPOINT s, e;
  // An object with no curves has no end points.
  EXPECT_FALSE(o.GetEndPoints(s, e));
  Add(o, META_POLYLINE, {0, 0, 1, 0});
  Add(o, META_POLYLINE, {5, 5, 6, 6});
  ASSERT_TRUE(o.GetEndPoints(s, e));
  // The start comes from the first curve and the end from the last curve.
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(e.x, 6);
}

TEST(OrderSegmentsNearest, ReversesWhereTheFarEndIsNearer) {
  CObjectData o;
  Add(o, SEG_LINE, {0, 0, 10, 0});
  Add(o, SEG_LINE, {50, 0, 60, 0});
  Add(o, SEG_LINE, {20, 0, 11, 0});
  // From (10,0), the third line's far end (11,0), at distance 1, beats its start (20,0), at
  // distance 10. So it is turned to run 11→20 and placed second, ahead of the line at 50.
  EXPECT_EQ(o.OrderSegmentsNearest(), 0);
  const SSegmentVector* second = o.FirstSegment->Next;
  EXPECT_EQ(second->Points, (std::vector<double>{11, 0, 20, 0}));
  EXPECT_EQ(second->Index, 2);  // not renumbered
  EXPECT_EQ(o.LastSegment->Points[0], 50);
  EXPECT_EQ(o.LastSegment->Next, nullptr);
  CObjectData single;
  Add(single, SEG_LINE, {0, 0, 1, 0});
  // A single curve returns -1, and an object with no curves returns 0.
  EXPECT_EQ(single.OrderSegmentsNearest(), -1);
  CObjectData none;
  EXPECT_EQ(none.OrderSegmentsNearest(), 0);
}

TEST(CurveEditing, WeldCloseAndRemoveFillLines) {
  CObjectData weld;
  Add(weld, META_POLYLINE, {0, 0, 1, 0});
  Add(weld, META_POLYLINE, {2, 0, 1, 0});
  Add(weld, META_POLYLINE, {2, 0, 3, 0});
  // The second line shares (1,0) with the first and (2,0) with the third, so all three join into
  // one four-point polyline.
  weld.WeldPolylines();
  ASSERT_EQ(weld.SegmentCount, 1);
  EXPECT_EQ(weld.FirstSegment, weld.LastSegment);
  EXPECT_EQ(weld.FirstSegment->PointCount, 4);

  CObjectData fill;
  Add(fill, SEG_LINE, {0, 0, 1, 1});
  Add(fill, META_POLYLINE, {0, 0, 5, 0, 5, 5, 0, 5});
  Add(fill, META_POLYLINE, {0, 0, 2, 2});
  Add(fill, SEG_LINE, {3, 3, 4, 4});
  // Only the four-point polyline survives. The two lines and the two-point polyline are removed.
  fill.RemoveFillLines();
  ASSERT_EQ(fill.SegmentCount, 1);
  EXPECT_EQ(fill.FirstSegment, fill.LastSegment);
  EXPECT_EQ(fill.FirstSegment->PointCount, 4);

  // Closing appends the start point, so four points become five.
  fill.ClosePolylines();
  EXPECT_EQ(fill.FirstSegment->PointCount, 5);
  EXPECT_TRUE(fill.FirstSegment->IsClosed());
}

}  // namespace
