// The library frame (exports, axis numbers) and the arc routines.
#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "tests/plotimport_quellon/quellon_fixture.h"

namespace quellon_test {
namespace {

using ::testing::ElementsAre;

// The shared library's exported symbol set is checked as a whole and in any order, so an added or
// a dropped export fails the test.
TEST(QuellonFrame, ExportsExactlyTheLibraryEntries) {
  EXPECT_THAT(ExportedFunctions(testsupport::BuildBinFolder() + "/Quellon.so"),
              ::testing::UnorderedElementsAre("RV_ASSAY_CNC_BUFFER", "RV_ASSAY_CNC_FILE",
                                              "RV_COMPLE_ANGLE", "RV_COMPLIE_ARC", "RV_DELAY",
                                              "RV_DXF2CNC_FILE", "RV_GET_AXIS", "RV_PLT2CNC_FILE",
                                              "RV_PROCESS_MSG"));
}

// RV_GET_AXIS returns how many bits of the mask are set. It writes the index of each set bit into
// the array, lowest first, and leaves the slots past that count as they were.
TEST(QuellonFrame, GetAxisListsTheSetBitsLowestFirst) {
  // The array has 33 slots set to -1, one more than a full 32-bit mask can fill, so the -1 shows
  // that nothing is written past the count.
  std::vector<std::int16_t> numbers(33, -1);
  EXPECT_EQ(RV_GET_AXIS(0, numbers.data()), 0);
  EXPECT_EQ(numbers[0], -1);
  // Mask 5 is binary 101, so bits 0 and 2 are set, the count is 2, and slot 2 keeps its -1.
  EXPECT_EQ(RV_GET_AXIS(5, numbers.data()), 2);
  EXPECT_THAT(std::vector<std::int16_t>(numbers.begin(), numbers.begin() + 3), ElementsAre(0, 2, -1));
  // A mask of -1 has all 32 bits set.
  ASSERT_EQ(RV_GET_AXIS(-1, numbers.data()), 32);
  for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(numbers[bit], bit);
  EXPECT_EQ(numbers[32], -1);
}

// Direction 1 walks counter-clockwise and -1 walks clockwise, as the sign of the first inner
// point's y in the walk test shows.
ArcRecord Arc(int direction, ArcPoint start, ArcPoint centre, ArcPoint end) {
  return {direction, start, centre, end};
}

// Sweeps such as 90.0000014 come from the library's rounded constants. The 1e-7 tolerance is
// tighter than that error, so the test pins the constants. The clockwise sweep of the same quarter
// is 360 - 90.0000014 = 269.9999986.
TEST(QuellonArc, StartAngleAndSweepUseTheLibraryConstants) {
  struct Case {
    ArcRecord arc;
    double start, sweep;
  } cases[] = {
      {Arc(1, {10, 0}, {0, 0}, {0, 10}), 0, 90.0000014},
      {Arc(-1, {10, 0}, {0, 0}, {0, 10}), 0, 269.9999986},
      {Arc(1, {0, 5}, {0, 0}, {0, 5}), 90.0000000, 360},     // start and end coincide
      {Arc(1, {10, 0}, {0, 0}, {-10, 0}), 0, 179.9999997},  // on a line through the centre
      {Arc(-1, {10, 0}, {0, 0}, {-10, 0}), 0, 179.9999997},
      {Arc(1, {0, -10}, {0, 0}, {10, 0}), 270.0000000, 90.0000014},
  };
  for (const Case& c : cases) {
    double start = -1, sweep = -1;
    RV_COMPLE_ANGLE(&c.arc, &start, &sweep);
    // The cases have no names, so the expected sweep labels each failure.
    SCOPED_TRACE(c.sweep);
    EXPECT_NEAR(start, c.start, 2e-6);
    EXPECT_NEAR(sweep, c.sweep, 1e-7);
  }
}

// A short chord of a large circle once came out as a half circle.
TEST(QuellonArc, ShortChordGivesASmallSweepNotAHalfCircle) {
  const double r = 1000, half = 0.05;  // chord 0.1: (r² + r² - c²) / 2r² is within 1e-6 of 1
  const ArcRecord arc = Arc(1, {r, -half}, {0, 0}, {r, half});
  double start = 0, sweep = 0;
  RV_COMPLE_ANGLE(&arc, &start, &sweep);
  // The expected sweep is 2 · 5e-5 rad · 57.2957804, about 0.00573 degrees. A tolerance of 1e-4
  // rejects any half circle.
  EXPECT_NEAR(sweep, 2 * std::asin(half / r) * 57.2957804, 1e-4);
}

// These members are static because the walk's callback is a plain function pointer with no context
// argument.
struct Walk {
  static std::vector<ArcPoint> points;
  static int refuseAt;  // 1-based point the callback answers 0 to; 0: none
  // The callback stores x and y of each point. It answers 0 at point number refuseAt, asking the
  // walk to stop, and 1 at every other point.
  static std::int32_t Take(double* point) {
    points.push_back({point[0], point[1]});
    return static_cast<int>(points.size()) == refuseAt ? 0 : 1;
  }
  // Call this before each walk, because the points and the refusal number are shared by every test
  // in this file.
  static void Reset(int refuse = 0) {
    points.clear();
    refuseAt = refuse;
  }
};
std::vector<ArcPoint> Walk::points;
int Walk::refuseAt = 0;

TEST(QuellonArc, WalkHandsStartInnerAndEndPoints) {
  const ArcRecord quarter = Arc(1, {10, 0}, {0, 0}, {0, 10});
  Walk::Reset();
  // The third argument is the step length along the arc. A return of 1 means the callback accepted
  // every point.
  EXPECT_EQ(RV_COMPLIE_ARC(&Walk::Take, &quarter, 1), 1);
  ASSERT_EQ(Walk::points.size(), 16u);  // 15.7079612 steps: start, 14 inner, end
  EXPECT_DOUBLE_EQ(Walk::points.front().x, 10);
  EXPECT_DOUBLE_EQ(Walk::points.back().y, 10);
  // Every point, the inner ones too, lies on the circle within 1e-9.
  for (const ArcPoint& p : Walk::points) EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-9);
  EXPECT_NEAR(Walk::points[1].x, 10 * std::cos(0.1), 1e-9);  // one step of length 1 on r 10
  EXPECT_GT(Walk::points[1].y, 0);                              // counter-clockwise

  const ArcRecord clockwise = Arc(-1, {10, 0}, {0, 0}, {0, -10});
  Walk::Reset();
  EXPECT_EQ(RV_COMPLIE_ARC(&Walk::Take, &clockwise, 1), 1);
  EXPECT_LT(Walk::points[1].y, 0);

  Walk::Reset();
  EXPECT_EQ(RV_COMPLIE_ARC(&Walk::Take, &quarter, 0.001), 1);  // walked as 0.01
  // 1571 points fit a step of 0.01 over the length 15.7079612. A step of 0.001 would give about
  // ten times as many.
  EXPECT_EQ(Walk::points.size(), 1571u);
}

TEST(QuellonArc, WalkStopsWhereTheCallbackRefusesAndSkipsNonArcs) {
  const ArcRecord quarter = Arc(1, {10, 0}, {0, 0}, {0, 10});
  // A refusal at point 3 ends the walk there: it returns 0 and hands over no later point.
  Walk::Reset(3);
  EXPECT_EQ(RV_COMPLIE_ARC(&Walk::Take, &quarter, 1), 0);
  EXPECT_EQ(Walk::points.size(), 3u);

  // Even when only the end point is refused, the walk returns 0.
  Walk::Reset(16);  // the end point refused
  EXPECT_EQ(RV_COMPLIE_ARC(&Walk::Take, &quarter, 1), 0);
  EXPECT_EQ(Walk::points.size(), 16u);

  // An arc with direction 0, or with its start on the centre (radius 0), is not walked: the result
  // is 0 and the callback is never called.
  const ArcRecord noDirection = Arc(0, {10, 0}, {0, 0}, {0, 10});
  const ArcRecord noRadius = Arc(1, {0, 0}, {0, 0}, {0, 10});
  for (const ArcRecord& arc : {noDirection, noRadius}) {
    Walk::Reset();
    EXPECT_EQ(RV_COMPLIE_ARC(&Walk::Take, &arc, 1), 0);
    EXPECT_TRUE(Walk::points.empty());
  }
}

}  // namespace
}  // namespace quellon_test
