// The engine's pure geometry: lens-field correction, the ellipse walk and the step walks of
// the step lists.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "marking/field_correction.h"
#include "tests/marking/engine_fixture.h"

namespace marking_test {
namespace {

using ::testing::ElementsAreArray;

// One row of the correction table: the mounting flag, the linear lens term on X, an input point in
// engine codes and the output codes it must give.
struct CorrectionCase {
  const char* name;
  int flip;
  double linearAX;
  double x, y, outX, outY;
};

// Each row sets both FlipFlag and LinearAdAX, so no row inherits the previous row's values. With
// no terms, output x is 32767 - x and output y is y - 32767: the left edge x = 0 gives 32767, and
// the bottom y = 65535 gives 32768. Points past the codes are clamped to [-65536, 131071] before
// the 32767 is taken off, which is how 98304 and -98303 arise.
TEST_F(EngineTest, FieldCorrectionMapsEngineCodesToOutputCodes) {
  const CorrectionCase cases[] = {
      {"centre", 0, 0, 32767, 32767, 0, 0},
      {"left edge mirrors x", 0, 0, 0, 32767, 32767, 0},
      {"bottom edge", 0, 0, 32767, 65535, 0, 32768},
      {"swap", 1, 0, 0, 32767, 0, 32767},
      {"mirror y", 2, 0, 32767, 0, 0, 32767},
      {"mirror x", 4, 0, 0, 32767, -32767, 0},
      // Past the codes, by a lens term or before the correction, a point stays past them
      // for the output alone to hold or refuse, held only to fit an integer of the outputs.
      {"past the top", 0, 1e6, 0, 32767, 98304, 0},
      {"past the bottom", 0, 1e6, 65535, 32767, -98303, 0},
      {"past them before", 0, 0, -100, 32767, 32867, 0},
      {"past them before, with a term", 0, 1e6, 70000, 32767, -98303, 0},
  };
  for (const CorrectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    FlipFlag = static_cast<WORD>(c.flip);
    LinearAdAX = c.linearAX;
    double x = c.x, y = c.y;
    ApplyFieldCorrection(x, y);
    EXPECT_EQ(x, c.outX);
    EXPECT_EQ(y, c.outY);
  }
}

// The correction followed by ToGalvoSpace must give back the exact input for all eight flag
// values, 0 to 7.
TEST_F(EngineTest, ToGalvoSpaceUndoesTheMountingForEveryFlipFlag) {
  for (int flip = 0; flip < 8; ++flip) {
    FlipFlag = static_cast<WORD>(flip);
    double x = 1234, y = 50000;
    ApplyFieldCorrection(x, y);
    engine->ToGalvoSpace(x, y);
    EXPECT_EQ(x, 1234) << flip;
    EXPECT_EQ(y, 50000) << flip;
  }
}

// The reference: the correction written out plainly, term by term.
void PlainCorrection(double& x, double& y) {
  // dx runs against x (32767 - x) and dy runs with y, so the centre is (0, 0). hx and hy are half
  // the mirror spans.
  const double dx = 32767 - x, dy = y - 32767, hx = GalvoSpanX / 2.0, hy = GalvoSpanY / 2.0;
  // The linear term is the offset scaled by the coefficient over the half span: zero at the
  // centre, growing straight out to the edges.
  const double lx = dx * LinearAdAX / hx, ly = dy * LinearAdAY / hy;
  // Each axis angle grows linearly with the distance from the centre and is zero at the centre.
  const double tx = 2 * std::fabs(dx) * 0.3490658503988659 * (1 / 32767.0);
  const double ty = 2 * std::fabs(dy) * 0.3490658503988659 * (1 / 32767.0);
  const double cx = std::cos(tx), sx = std::sin(tx), cy = std::cos(ty), sy = std::sin(ty);
  const double psi = std::acos(cx * cy);
  double d = std::sqrt(1 - cx * cx * cy * cy);
  // At the centre cx·cy is 1 and d would be 0. Setting d to 1 avoids 0/0, and px and py still come
  // out 0 because sx and sy are 0 there.
  if (d == 0) d = 1;
  const double px = 16 * sx * psi / d - 16 * std::acos(cx);
  const double py = 16 * sy * cx * psi / d - 16 * std::acos(cy);
  // The distortion term picks its coefficient by side: the plain one where the offset is ≥ 0, the
  // "1" one on the other side, with its sign forced negative.
  const double ex = dx >= 0 ? std::fabs(px) * AberrationAdAX : -std::fabs(px) * AberrationAdAX1;
  const double ey = dy >= 0 ? std::fabs(py) * AberrationAdAY : -std::fabs(py) * AberrationAdAY1;
  // The gradient term couples the axes. The x term grows with dy and with sin(dx / 32767), and its
  // coefficient is taken per thousand.
  const double gx = std::sin(dx / 32767) * dy * (dx >= 0 ? AberrationGrAX : AberrationGrAX1) * 0.001;
  const double gy = std::sin(dy / 32767) * dx * (dy >= 0 ? AberrationGrAY : AberrationGrAY1) * 0.001;
  // Off the codes a point stays off them, held only to fit.
  const auto hold = [](double v) { return std::clamp(v, -65536.0, 131071.0) - 32767; };
  // With every term zero this gives x = dx and y = dy. Otherwise the sum is clamped to [-65536,
  // 131071] before the 32767 is taken off, so any output lies in [-98303, 98304].
  x = hold(dx + 32767 + lx + ex + gx);
  y = hold(dy + 32767 + ly + ey + gy);
}

// EXPECT_EQ on doubles: any reordering of the floating-point arithmetic in ApplyFieldCorrection
// fails here, even where the results agree to many digits.
TEST_F(EngineTest, CalibratedCorrectionMatchesThePlainFormulasBitForBit) {
  LinearAdAX = 120.5, LinearAdAY = -40;
  AberrationAdAX = 1.7, AberrationAdAX1 = 2.1, AberrationAdAY = -0.8, AberrationAdAY1 = 0.3;
  AberrationGrAX = 5, AberrationGrAX1 = -3, AberrationGrAY = 2, AberrationGrAY1 = 7;
  for (double x = 0; x <= 65535; x += 4093) {
    for (double y : {0.0, 100.0, 32767.0, 32767.5, 40000.25, 65535.0}) {
      double ax = x, ay = y, px = x, py = y;
      ApplyFieldCorrection(ax, ay);
      PlainCorrection(px, py);
      EXPECT_EQ(ax, px) << x << "," << y;
      EXPECT_EQ(ay, py) << x << "," << y;
    }
  }
}

// The step lists correct whole walks at once; over the whole field, in whole and half
// codes, the batch gives what the plain formulas give point by point, and the very bits
// the single-point correction gives.
TEST_F(EngineTest, BatchCorrectionOverTheWholeFieldMatchesThePlainFormulas) {
  // Each row switches on a different subset of the terms, so that a shortcut taken when a term is
  // zero is covered too.
  const struct {
    const char* name;
    double linear, distortion, distortion1, gradient, gradient1;
  } terms[] = {
      {"every term", 120.5, 1.7, 2.1, 5, -3},
      {"distortion alone", 0, 1.5, 1.5, 0, 0},
      {"gradient alone", 0, 0, 0, 3, 3},
      {"one side only", 0, 0, 4, 0, 6},
  };
  // A step of 257 divides 65535 exactly, giving 256 values per axis (65536 points) that include
  // both edges.
  std::vector<double> field;
  for (double x = 0; x <= 65535; x += 257)
    for (double y = 0; y <= 65535; y += 257) field.insert(field.end(), {x, y});
  // Extra points sit at the edges, at the centre and at half and quarter codes beside it, where
  // the side choice (dx ≥ 0) flips.
  for (double x : {0.0, 32766.5, 32767.0, 32767.25, 32768.0, 65534.5, 65535.0})
    for (double y : {0.0, 0.5, 32767.0, 32767.75, 65535.0}) field.insert(field.end(), {x, y});
  for (const auto& t : terms) {
    SCOPED_TRACE(t.name);
    // The Y linear term is cut to a whole number: 120.5 / 3 becomes 40.
    LinearAdAX = t.linear, LinearAdAY = static_cast<std::int32_t>(t.linear / 3);
    AberrationAdAX = AberrationAdAY = t.distortion;
    AberrationAdAX1 = AberrationAdAY1 = t.distortion1;
    AberrationGrAX = AberrationGrAY = t.gradient;
    AberrationGrAX1 = AberrationGrAY1 = t.gradient1;
    std::vector<double> batch = field;
    ApplyFieldCorrection(batch.data(), batch.size() / 2);
    // off counts points beyond 1e-9 of the plain formulas. notSame counts points that differ in
    // any bit from the single-point call. Only the first five of each are printed.
    std::size_t off = 0, notSame = 0;
    for (std::size_t i = 0; i < field.size(); i += 2) {
      double px = field[i], py = field[i + 1], sx = px, sy = py;
      PlainCorrection(px, py);
      ApplyFieldCorrection(sx, sy);
      if (std::fabs(batch[i] - px) > 1e-9 || std::fabs(batch[i + 1] - py) > 1e-9) {
        if (++off <= 5) ADD_FAILURE() << field[i] << "," << field[i + 1];
      }
      if (batch[i] != sx || batch[i + 1] != sy) {
        if (++notSame <= 5) ADD_FAILURE() << "single " << field[i] << "," << field[i + 1];
      }
    }
    EXPECT_EQ(off, 0u);
    EXPECT_EQ(notSame, 0u);
    // The plain formulas know no mounting, so for flags 1 to 7 the batch is compared only with the
    // single-point call. notSame keeps counting from the unflipped pass.
    for (WORD flip = 1; flip < 8; ++flip) {  // every mounting, batch and single point alike
      FlipFlag = flip;
      batch = field;
      ApplyFieldCorrection(batch.data(), batch.size() / 2);
      for (std::size_t i = 0; i < field.size(); i += 2) {
        double sx = field[i], sy = field[i + 1];
        ApplyFieldCorrection(sx, sy);
        if ((batch[i] != sx || batch[i + 1] != sy) && ++notSame <= 5)
          ADD_FAILURE() << "flip " << flip << ": " << field[i] << "," << field[i + 1];
      }
    }
    // The reset matters: the next row's comparison with PlainCorrection assumes flag 0.
    FlipFlag = 0;
    EXPECT_EQ(notSame, 0u);
  }
}

// The step walk goes from one stored point to the next at once; it stores the codes the
// code-by-code walk with its countdown does.
TEST_F(EngineTest, StepWalkStoresWhatTheCodeByCodeWalkStores) {
  // Reference walk: a Bresenham run along the major axis in rounded codes. It stores the start,
  // then a point each time the countdown reaches 0, reloading it with s, then the end. For x from
  // 0 to 100 with step 5, s = trunc(100 · 5 / 100) + 1 = 6. A line starts with a full countdown
  // and stores 6, 13, 20, …, while a segment stores at once, repeating the start, then 7, 14, ….
  auto codeByCode = [](double xs, double ys, double xe, double ye, std::int32_t step,
                       bool lineStart) {
    std::vector<D2POINT_T> out;
    // A segment of zero length stores nothing, not even its start.
    if (xs == xe && ys == ye) return out;
    auto store = [&](double x, double y) {
      ApplyFieldCorrection(x, y);
      out.push_back({RoundHalfUp(x), RoundHalfUp(y)});
    };
    const std::int64_t x0 = RoundHalfUp(xs), y0 = RoundHalfUp(ys);
    const std::int64_t x1 = RoundHalfUp(xe), y1 = RoundHalfUp(ye);
    const std::int64_t nx = std::llabs(x1 - x0), ny = std::llabs(y1 - y0);
    // When nx equals ny, Y is the major axis.
    const bool xDominant = ny < nx;
    const std::int64_t major = xDominant ? nx : ny, minor = xDominant ? ny : nx;
    store(double(x0), double(y0));
    std::int64_t x = x0, y = y0, e = 2 * minor - major;
    // When start and end round to the same code, major is 0 and the loop does not run. A step of 0
    // gives s = 1. A negative step gives s ≤ -1, so once the countdown goes below zero it never
    // returns to 0 and no intermediate point is stored.
    const std::int64_t s =
        major > 0 ? std::int64_t(major * double(step) / std::sqrt(double(nx * nx + ny * ny))) + 1 : 0;
    std::int64_t countdown = lineStart ? s : 0;
    for (std::int64_t i = 0; i < major; ++i) {
      if (countdown == 0) {
        store(double(x), double(y));
        countdown = s;
      } else {
        --countdown;
      }
      const bool minorStep = e >= 0;
      e += minorStep ? 2 * (minor - major) : 2 * minor;
      const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
      (xDominant ? x : y) += xDominant ? sx : sy;
      if (minorStep) (xDominant ? y : x) += xDominant ? sy : sx;
    }
    // The end is corrected from its unrounded value, so a fractional end rounds only after the
    // correction.
    store(xe, ye);
    return out;
  };
  // The distortion terms make the correction nonlinear, so the walk must store corrected codes,
  // not shifted ones.
  AberrationAdAX = AberrationAdAY = AberrationAdAX1 = AberrationAdAY1 = 1.5;
  // A fixed linear congruential seed replays the same 400 cases on every run. The low 8 bits are
  // dropped.
  std::uint32_t seed = 12345;
  auto next = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % std::uint32_t(range));
  };
  for (int k = 0; k < 400; ++k) {
    const double xs = next(65536), ys = next(65536);
    // Every fifth case is a short move of at most 6 codes. The other cases add a 0, .25, .5 or .75
    // fraction to the end x.
    const double xe = k % 5 == 0 ? xs + next(7) : next(65536) + 0.25 * (k % 4);
    const double ye = k % 7 == 0 ? ys : next(65536);
    // Every eleventh case uses a negative step, and every thirteenth (that is not also an
    // eleventh) uses a step of 0.
    const std::int32_t step = k % 11 == 0 ? -3 : (k % 13 == 0 ? 0 : 1 + next(300));
    for (bool lineStart : {false, true}) {
      std::vector<D2POINT_T> walked;
      if (lineStart)
        CLayerMark::LineStepPoints(walked, xs, ys, xe, ye, step);
      else
        CLayerMark::SegmentStepPoints(walked, xs, ys, xe, ye, step);
      const std::vector<D2POINT_T> expected = codeByCode(xs, ys, xe, ye, step, lineStart);
      ASSERT_EQ(walked.size(), expected.size()) << k << " " << lineStart;
      for (std::size_t i = 0; i < walked.size(); ++i) {
        ASSERT_EQ(walked[i].X, expected[i].X) << k << " " << i;
        ASSERT_EQ(walked[i].Y, expected[i].Y) << k << " " << i;
      }
    }
  }
}

// Every term is proportional to an offset or to the sine of one, so the centre stays at 0 whatever
// the coefficients.
TEST_F(EngineTest, TrigonometricModelIsZeroAtTheCentre) {
  AberrationAdAX = AberrationAdAY = 5;
  double x = 32767, y = 32767;
  ApplyFieldCorrection(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// Regression: a span under 2 codes divided by zero and sent NaN or infinity to the mirrors.
TEST_F(EngineTest, UnusableSpanOrBadCoefficientNeverReachesTheOutputs) {
  LinearAdAX = 3;
  LinearAdPower = 1;
  AberrationAdPower = 3;
  AberrationAdAX = 1;
  // Spans of 0 and 1 must leave the points uncorrected and finite: 20000 maps to 32767 - 20000 =
  // 12767.
  for (int span : {0, 1}) {
    GalvoSpanX = GalvoSpanY = span;
    double x = 32767, y = 32767, a = 20000, b = 32767;
    ApplyFieldCorrection(x, y);
    ApplyFieldCorrection(a, b);
    EXPECT_EQ(x, 0) << span;
    EXPECT_EQ(a, 12767) << span;  // uncorrected
    EXPECT_TRUE(std::isfinite(b));
  }
  GalvoSpanX = GalvoSpanY = 32767;
  // A NaN coefficient must likewise leave x at its uncorrected 12767.
  AberrationAdAX = std::numeric_limits<double>::quiet_NaN();
  double x = 20000, y = 32767;
  ApplyFieldCorrection(x, y);
  EXPECT_EQ(x, 12767);  // left uncorrected
  // The polynomial model still corrects with a usable span (proves the guard is narrow).
  AberrationAdAX = 1;
  // With a usable span and the linear term off, the corner (0, 0) must still move off its
  // uncorrected 32767.
  LinearAdAX = 0;
  double p = 0, q = 0;
  ApplyFieldCorrection(p, q);
  EXPECT_NE(p, 32767);
}

// The box gives centre (1000, 500) and semi-axes 1000 and 500, so the rightmost point is (2000,
// 500). The normalised check holds every point on the curve to 1e-9, and count is the number of
// points, half the doubles.
TEST_F(EngineTest, FullEllipseStartsAndEndsRightmostAndWalksTowardNegativeY) {
  CObjectData object;
  const double box[4] = {0, 0, 2000, 1000};
  ASSERT_GE(object.AddSegment(META_ELLIPSE, 4, box, 1), 0);
  // A short mark step of 20 makes the walk produce many points (more than 10 are required).
  engine->Pens->SetInt("POnStepLong", 20);
  std::int32_t count = 0;
  std::vector<double> points;
  ASSERT_GT(engine->EllipseToPoints(*object.FirstSegment, count, points), 10);
  ASSERT_EQ(points.size(), 2u * count);
  EXPECT_EQ(points[0], 2000);
  EXPECT_EQ(points[1], 500);
  EXPECT_EQ(points[2 * count - 2], 2000);
  EXPECT_EQ(points[2 * count - 1], 500);
  EXPECT_LT(points[3], 500);  // negative y first
  for (int i = 0; i < count; ++i) {
    const double u = (points[2 * i] - 1000) / 1000, v = (points[2 * i + 1] - 500) / 500;
    EXPECT_NEAR(u * u + v * v, 1, 1e-9) << i;
  }
}

TEST_F(EngineTest, ArcDirectionReversesItsPoints) {
  engine->Pens->SetInt("POnStepLong", 20);
  auto arcPoints = [&](double direction) {
    SSegmentVector arc;
    arc.Code = META_ARC;
    arc.PointCount = 5;
    // Box (0, 0)–(2000, 2000): a circle of radius 1000 centred at (1000, 1000), from its rightmost
    // point (2000, 1000) to its bottom (1000, 0). The ninth value is the direction.
    arc.Points = {0, 0, 2000, 2000, 2000, 1000, 1000, 0, direction, 0, 0};
    std::int32_t count = 0;
    std::vector<double> points;
    engine->EllipseToPoints(arc, count, points);
    return points;
  };
  const std::vector<double> forward = arcPoints(1), backward = arcPoints(-1);

  ASSERT_GT(forward.size(), 8u);
  EXPECT_EQ(forward[0], 2000);
  EXPECT_EQ(forward[forward.size() - 2], 1000);  // from the start to the end point
  std::vector<double> reversed;
  // The loop rebuilds the forward points pair by pair from the last. The backward walk must equal
  // it exactly, not merely nearly.
  for (std::size_t i = forward.size(); i >= 2; i -= 2) {
    reversed.push_back(forward[i - 2]);
    reversed.push_back(forward[i - 1]);
  }
  EXPECT_EQ(backward, reversed);
}

TEST_F(EngineTest, ShortOrDegenerateArcs) {
  engine->Pens->SetInt("POnStepLong", 20);
  SSegmentVector arc;
  arc.Code = META_ARC;
  // From (1000, 0) to (999, 0) on the same circle sweeps about 1/1000 rad, less than one step
  // angle, so only the two ends are returned.
  arc.Points = {0, 0, 2000, 2000, 1000, 0, 999, 0, 1, 0, 0};  // a sweep under one step
  std::int32_t count = 0;
  std::vector<double> points;
  EXPECT_EQ(engine->EllipseToPoints(arc, count, points), 2);
  EXPECT_EQ(points, (std::vector<double>{1000, 0, 999, 0}));
  // A box 0.01 wide is refused with -1.
  arc.Points = {5, 5, 5.01, 5.01, 5, 5, 5, 5, 1, 0, 0};
  EXPECT_EQ(engine->EllipseToPoints(arc, count, points), -1);
}

// Engine x of each produced point, read back through the correction (FlipFlag 0: 32767 - x).
std::vector<int> EngineXs(const std::vector<D2POINT_T>& points) {
  // This inverts the flag-0 output of x (32767 - x) back to engine codes.
  std::vector<int> xs;
  for (const D2POINT_T& p : points) xs.push_back(32767 - p.X);
  return xs;
}

TEST_F(EngineTest, StepWalksTakeTheirPointsAsTheListsNeedThem) {
  std::vector<D2POINT_T> line, segment, none;
  // Worked above: s = 6. The line stores 0, 6, 13, …, 97, 100. The segment repeats the start and
  // stores 0, 0, 7, …, 98, 100.
  CLayerMark::LineStepPoints(line, 0, 32767, 100, 32767, 5);
  CLayerMark::SegmentStepPoints(segment, 0, 32767, 100, 32767, 5);
  EXPECT_THAT(EngineXs(line), ElementsAreArray({0, 6, 13, 20, 27, 34, 41, 48, 55, 62, 69, 76,
                                                83, 90, 97, 100}));
  EXPECT_THAT(EngineXs(segment), ElementsAreArray({0, 0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70,
                                                   77, 84, 91, 98, 100}));
  // Equal start and end leave the list empty.
  CLayerMark::SegmentStepPoints(none, 10, 10, 10, 10, 5);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace marking_test
