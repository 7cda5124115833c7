/*
 * Tests for the numeric and text helpers: rounding and truncation to 32-bit integers, vector
 * angles, bounding boxes, line and circle construction, hex parsing and space trimming. Each test
 * feeds fixed inputs and compares the results with hand-worked values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/geometry.h"

namespace {

// Halves round toward positive infinity, so 2.5 gives 3 but -2.5 gives -2. The first decimal alone
// decides, so 2.45 gives 2.
TEST(RoundHalfUp, FirstDecimalDecidesHalvesGoUp) {
  struct Case {
    double v;
    int expected;
  } cases[] = {{2.5, 3},   {2.4999, 2}, {-2.5, -2}, {-2.6, -3}, {-0.4, 0}, {-0.5, 0},
               {2.45, 2},  {-2.45, -2}, {0.999, 1}, {0.0, 0},   {7.0, 7}, {-7.0, -7}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfUp(c.v), c.expected) << c.v;
}

// Regression: values outside the 32-bit range used to be undefined; they clamp now.
TEST(RoundHalfUp, ClampsOutOfRangeValues) {
  // Values beyond the int32 range saturate to its limits, NaN gives 0 and infinity gives the
  // maximum.
  EXPECT_EQ(RoundHalfUp(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(RoundHalfUp(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(RoundHalfUp(std::nan("")), 0);
  EXPECT_EQ(TruncToInt(9.9e10), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(TruncToInt(-2.9), -2);
  EXPECT_EQ(RoundHalfUp(2147483646.4), 2147483646);  // in range stays exact
  EXPECT_EQ(RoundHalfUp(2147483647.6), std::numeric_limits<std::int32_t>::max());
  // -2147483647.5 is a half, so it goes up to -2147483647 rather than down past it.
  EXPECT_EQ(RoundHalfUp(-2147483647.5), -2147483647);
  EXPECT_EQ(RoundHalfUp(-2147483648.0), std::numeric_limits<std::int32_t>::min());
  // Regression: a tiny negative value used to round to 1 (its fraction rounds to 1.0).
  EXPECT_EQ(RoundHalfUp(-1e-300), 0);
  EXPECT_EQ(RoundHalfUp(-3e-17), 0);
  EXPECT_EQ(RoundHalfUp(-1e-15), 0);
  EXPECT_EQ(RoundHalfUp(std::numeric_limits<double>::infinity()),
            std::numeric_limits<std::int32_t>::max());
}

TEST(VectorAngle, UsesTheShortPiConstants) {
  // An x of 0.005 counts as vertical: with y 0 it gives three half-pis, with y 1 one half-pi. The
  // expected values differ from exact multiples of pi in the last digits.
  EXPECT_DOUBLE_EQ(VectorAngle(0.005, 0), 4.7123889803742);
  EXPECT_DOUBLE_EQ(VectorAngle(0.005, 1), 1.5707963267914);
  EXPECT_DOUBLE_EQ(VectorAngle(-1, 0), 3.1415926535828);
  EXPECT_NEAR(VectorAngle(1, -1), 5.4977871437, 1e-9);
  EXPECT_DOUBLE_EQ(VectorAngle(1, 0), 0.0);
}

TEST(Boxes, UnionWithEmptyBoxIsTheOtherBox) {
  // The empty box takes no part in the union, and Include grows a box to cover the other one. A
  // single-point box is not empty.
  const DBOX u = UnionBox(kObjectEmptyBox, DBOX(1, 2, 3, 4));
  EXPECT_EQ(u.x0, 1);
  EXPECT_EQ(u.y0, 2);
  EXPECT_EQ(u.x1, 3);
  EXPECT_EQ(u.y1, 4);
  DBOX b(0, 0, 1, 1);
  b.Include(DBOX(-5, 0.5, 0.5, 9));
  EXPECT_EQ(b.x0, -5);
  EXPECT_EQ(b.y1, 9);
  EXPECT_TRUE(kSegmentEmptyBox.IsEmpty());
  EXPECT_FALSE(DBOX(1, 1, 1, 1).IsEmpty());
}

TEST(LineIntersection, CrossingParallelAndOrigin) {
  double x = -1, y = -1;
  // The arguments are two lines given as a, b, c coefficients: x+y-2=0 and x-y=0 meet at (1,1).
  // The parallel pair returns false and zeroes the outputs.
  EXPECT_TRUE(LineIntersection(1, 1, -2, 1, -1, 0, x, y));
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 1);
  EXPECT_FALSE(LineIntersection(1, 1, -2, 2, 2, 5, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // A real crossing at the origin is told apart from parallel lines by the result.
  EXPECT_TRUE(LineIntersection(1, 0, 0, 0, 1, 0, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(CircleThroughPoints, CentreRadiusAndCollinearCases) {
  struct Case {
    double p[6];
    bool ok;
    double cx, cy, r;
  } cases[] = {
      {{0, 0, 2, 0, 1, 1}, true, 1, 0, 1},
      {{0, 5, 3, 5, 7, 5}, false, 0, 0, 0},      // one horizontal line
      {{2, 0, 2, 3, 2, 9}, false, 0, 0, 0},      // one vertical line
      {{0, 0, 1, 1, 2, 2}, false, 0, 0, 0},      // one slanted line
      {{1, 0, 0, 1, -1, 0}, true, 0, 0, 1},      // general case
      {{0, 0, 0, 2, 1, 1}, true, 0, 1, 1},       // first pair vertical
      {{10, 0, 0, 10, -10, 0}, true, 0, 0, 10},
  };
  for (const Case& c : cases) {
    double cx = 0, cy = 0, r = 0;
    const bool ok = CircleThroughPoints(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], cx, cy, r);
    EXPECT_EQ(ok, c.ok) << c.p[0] << "," << c.p[1];
    // A failed fit leaves nothing to compare, so the centre and radius are checked only when both
    // the result and the case succeed.
    if (!ok || !c.ok) continue;
    EXPECT_NEAR(cx, c.cx, 1e-9);
    EXPECT_NEAR(cy, c.cy, 1e-9);
    EXPECT_NEAR(r, c.r, 1e-9);
  }
}

TEST(HexTextToInt, DigitsLettersAndSpaces) {
  EXPECT_EQ(HexTextToInt("FF"), 255);
  EXPECT_NE(HexTextToInt("ff"), 255);
  // Letters are read as their code minus 55, so lowercase 'f' gives 47 instead of 15.
  EXPECT_EQ(HexTextToInt("ff"), 47 * 16 + 47);
  EXPECT_EQ(HexTextToInt(" 1A"), 26);
  // A leading space is skipped, but a trailing one counts as a zero digit: 0x1A times 16 is 416.
  EXPECT_EQ(HexTextToInt("1A "), 416);
  EXPECT_EQ(HexTextToInt(""), 0);
  EXPECT_EQ(HexTextToInt("FFFFFFFFFFFF"), std::numeric_limits<std::int32_t>::max());
}

TEST(TrimSpaces, ModesAndSpacesOnly) {
  struct Case {
    const char* in;
    std::uint8_t mode;
    const char* out;
  } cases[] = {{"  ab  ", 17, "ab"}, {"   ", 16, "   "}, {"   ", 17, ""},
               {"  ab  ", 1, "  ab"}, {"  ab  ", 16, "ab  "}, {"\tab\n ", 17, "\tab\n"}};
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(TrimSpaces(text, c.mode), static_cast<int>(std::string(c.out).size()));
    EXPECT_EQ(text, c.out);
  }
}

}  // namespace
