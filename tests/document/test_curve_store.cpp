// The curve store: a curve's points inside the curve, in its object's arena or on the heap,
// and the object's curves made, removed, copied and rebuilt through it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "document/curve_points.h"
#include "document/object_data.h"

namespace {

std::vector<double> Ramp(std::size_t n, double from = 0) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = from + static_cast<double>(i);
  return v;
}

TEST(CurvePoints, GrowsFromInsideTheCurveThroughLentStorageToTheHeap) {
  std::vector<double> expected;
  CurvePoints p;
  double lent[12];
  p.LendStorage(lent, 12);
  for (int i = 0; i < 40; ++i) {
    p.push_back(i * 0.5);
    expected.push_back(i * 0.5);
    ASSERT_EQ(p, expected) << "after " << i + 1;
    if (i < 12) {
      EXPECT_EQ(p.data(), lent);
    }
  }
  EXPECT_NE(p.data(), lent);  // outgrown: the lent block is left to its owner
  p.resize(3);
  p.resize(5, 7.0);
  EXPECT_EQ(p, (std::vector<double>{0, 0.5, 1, 7, 7}));
}

TEST(CurvePoints, AssignInsertEraseAndCopyKeepTheirValues) {
  CurvePoints p{1, 2, 3, 4};
  const std::vector<double> tail = Ramp(6, 10);
  p.insert(p.begin() + 2, tail.data(), tail.data() + tail.size());
  EXPECT_EQ(p, (std::vector<double>{1, 2, 10, 11, 12, 13, 14, 15, 3, 4}));
  p.erase(p.begin() + 1, p.begin() + 3);
  EXPECT_EQ(p, (std::vector<double>{1, 11, 12, 13, 14, 15, 3, 4}));
  // Assigning a run of its own points (a shift down) is a move within the buffer.
  p.assign(p.data() + 2, p.data() + 6);
  EXPECT_EQ(p, (std::vector<double>{12, 13, 14, 15}));
  CurvePoints copy = p;
  copy[0] = -1;
  EXPECT_EQ(p[0], 12);
  p = p;
  EXPECT_EQ(p, (std::vector<double>{12, 13, 14, 15}));
  p = Ramp(100);
  EXPECT_EQ(p.ToVector(), Ramp(100));
  p.assign(3, 2.5);
  EXPECT_EQ(p, (std::vector<double>{2.5, 2.5, 2.5}));
}

// Curves of every size, removed, welded and closed between adds, leave every other curve's
// points as added; ASan sees any overlap of arena pieces or a lost heap block.
TEST(CurveStore, CurvesKeepTheirPointsThroughRemovalsAndRebuilds) {
  CObjectData object;
  std::vector<std::vector<double>> expected;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 300; ++i) {
      // 2 to 700 points: inside the curve, from the arena and (over 8 KB) from the heap.
      const std::size_t points = 2 + static_cast<std::size_t>((i * 37) % 700);
      const std::vector<double> p = Ramp(2 * points, 1000.0 * i);
      ASSERT_EQ(object.AddSegment(META_POLYLINE, static_cast<std::int32_t>(points), p.data(), 1),
                static_cast<std::int32_t>(expected.size()));
      expected.push_back(p);
      if (i % 7 == 3) {  // a removed curve's place is used again by a later one
        object.DeleteSegment(static_cast<std::int32_t>(expected.size()) - 2);
        expected.erase(expected.end() - 2);
      }
    }
    ASSERT_EQ(object.SegmentCount, static_cast<std::int32_t>(expected.size()));
    std::size_t k = 0;
    for (const SSegmentVector* c = object.FirstSegment; c; c = c->Next, ++k) {
      ASSERT_EQ(c->Points, expected[k]) << "curve " << k << " of round " << round;
      ASSERT_EQ(c->PointCount, static_cast<std::int32_t>(expected[k].size() / 2));
    }
    const CObjectData copy(object);
    object.ClearSegments();
    EXPECT_EQ(object.FirstSegment, nullptr);
    k = 0;
    for (const SSegmentVector* c = copy.FirstSegment; c; c = c->Next, ++k)
      ASSERT_EQ(c->Points, expected[k]) << "copy, curve " << k;
    EXPECT_EQ(k, expected.size());
    expected.clear();
  }
}

// Clearing a very large object keeps only part of its blocks; the object is built again
// in what is kept and in new ones.
TEST(CurveStore, ClearingALargeObjectAndBuildingAgain) {
  CObjectData object;
  const std::vector<double> p = Ramp(24);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 120000; ++i) object.AddSegment(META_POLYLINE, 12, p.data(), 1);
    ASSERT_EQ(object.SegmentCount, 120000);
    EXPECT_EQ(object.FirstSegment->Points, p);
    EXPECT_EQ(object.LastSegment->Points, p);
    object.ClearSegments();
  }
}

// A large object's blocks, given back, are handed out again: two objects built at once
// after it must not share one, nor keep its points.
TEST(CurveStore, LargeObjectsBuiltInBlocksAnotherGaveBack) {
  const auto build = [](CObjectData& object, int i, double base) {
    const std::vector<double> p = Ramp(40, base + i);
    object.AddSegment(META_POLYLINE, 20, p.data(), 1);
  };
  constexpr int kCurves = 60000;  // about 25 MB each
  {
    CObjectData gone;
    for (int i = 0; i < kCurves; ++i) build(gone, i, -1e6);
  }
  CObjectData a, b;
  for (int i = 0; i < kCurves; ++i) build(a, i, 0), build(b, i, 1e6);
  int i = 0;
  for (const SSegmentVector *ca = a.FirstSegment, *cb = b.FirstSegment; ca && cb;
       ca = ca->Next, cb = cb->Next, ++i) {
    ASSERT_EQ(ca->Points, Ramp(40, i)) << i;
    ASSERT_EQ(cb->Points, Ramp(40, 1e6 + i)) << i;
  }
  EXPECT_EQ(i, kCurves);
}

TEST(CurveStore, GrowingALentCurveAndWeldingKeepPoints) {
  CObjectData object;
  const double a[6] = {0, 0, 10, 0, 10, 10};
  const double b[6] = {10, 10, 0, 10, 0, 5};
  object.AddSegment(META_POLYLINE, 3, a, 1);
  object.AddSegment(META_POLYLINE, 3, b, 1);
  object.WeldPolylines();
  ASSERT_EQ(object.SegmentCount, 1);
  EXPECT_EQ(object.FirstSegment->Points, (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10, 0, 5}));
  EXPECT_EQ(object.FirstSegment->PointCount, 5);
  // A third curve after the weld uses the freed place; the welded one is untouched.
  const double c[4] = {5, 5, 6, 6};
  object.AddSegment(META_POLYLINE, 2, c, 1);
  EXPECT_EQ(object.FirstSegment->Points, (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10, 0, 5}));
  EXPECT_EQ(object.LastSegment->Points, (std::vector<double>{5, 5, 6, 6}));
  const double d[6] = {1, 1, 1, 1, 3, 1};  // one repeated point is dropped
  object.AddSegment(META_POLYLINE, 3, d, 1);
  EXPECT_EQ(object.LastSegment->Points, (std::vector<double>{1, 1, 3, 1}));
  const double single[4] = {2, 2, 2, 2};  // one point: never kept
  EXPECT_EQ(object.AddSegment(META_POLYLINE, 2, single, 1), 2);
  EXPECT_EQ(object.SegmentCount, 3);
  // Closing grows curves whose points fill their room; clearing then gives that back (the
  // leak check at exit sees it otherwise), and the object is used again.
  object.ClosePolylines();
  EXPECT_EQ(object.LastSegment->Points, (std::vector<double>{1, 1, 3, 1, 1, 1}));
  object.ClearSegments();
  object.AddSegment(META_POLYLINE, 3, a, 1);
  EXPECT_EQ(object.FirstSegment->Points, (std::vector<double>{0, 0, 10, 0, 10, 10}));
}

// Two objects fed the same lines, one through the batch and one curve at a time, must hold
// the same curves in the same places: fields, boxes (bit for bit, NaN too), the freed places
// reused first and the arena's block breaks where one at a time puts them.
class TwoPointBatch : public ::testing::Test {
 protected:
  CObjectData batched, single;
  std::vector<const void*> freedBatched, freedSingle;

  void Add(const std::vector<double>& lines, std::uint8_t pen = 1) {
    batched.Changed = single.Changed = 0;
    std::int32_t expected = single.SegmentCount - 1;
    for (std::size_t i = 0; i < lines.size(); i += 4)
      expected = single.AddSegment(META_POLYLINE, 2, lines.data() + i, pen);
    EXPECT_EQ(batched.AddTwoPointLines(lines.data(), lines.size() / 4, pen), expected);
    EXPECT_EQ(batched.Changed, single.Changed);
    ExpectSame();
  }
  void Delete(std::int32_t index) {
    freedBatched.push_back(batched.SegmentAt(index));
    freedSingle.push_back(single.SegmentAt(index));
    batched.DeleteSegment(index);
    single.DeleteSegment(index);
  }
  static bool SameBits(const void* a, const void* b, std::size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
  }
  static std::size_t Find(const std::vector<const void*>& places, const void* p) {
    for (std::size_t i = 0; i < places.size(); ++i)
      if (places[i] == p) return i;
    return places.size();
  }
  // Whether q was carved from the arena right after p.
  static bool Follows(const void* p, const void* q) {
    constexpr std::ptrdiff_t kNode =
        (sizeof(SSegmentVector) + alignof(double) - 1) / alignof(double) * alignof(double);
    return static_cast<const char*>(q) - static_cast<const char*>(p) == kNode;
  }
  void ExpectSame() {
    ASSERT_EQ(batched.SegmentCount, single.SegmentCount);
    EXPECT_TRUE(SameBits(&batched.Box, &single.Box, sizeof(DBOX)));
    const SSegmentVector *a = batched.FirstSegment, *b = single.FirstSegment;
    const SSegmentVector *lastA = nullptr, *lastB = nullptr;
    for (std::int32_t k = 0; k < single.SegmentCount;
         ++k, lastA = a, lastB = b, a = a->Next, b = b->Next) {
      ASSERT_TRUE(a && b) << "curve " << k;
      EXPECT_EQ(a->Code, b->Code) << k;
      EXPECT_EQ(a->PointCount, b->PointCount) << k;
      EXPECT_EQ(a->Index, b->Index) << k;
      EXPECT_EQ(a->PenWidth, b->PenWidth) << k;
      EXPECT_TRUE(SameBits(&a->Box, &b->Box, sizeof(DBOX))) << k;
      ASSERT_EQ(a->Points.size(), b->Points.size()) << k;
      EXPECT_TRUE(SameBits(a->Points.data(), b->Points.data(), 8 * b->Points.size())) << k;
      EXPECT_EQ(Find(freedBatched, a), Find(freedSingle, b)) << "freed place, curve " << k;
      if (lastA) {
        EXPECT_EQ(Follows(lastA, a), Follows(lastB, b)) << "arena layout, curve " << k;
      }
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(batched.LastSegment, lastA);
  }
};

TEST_F(TwoPointBatch, GivesTheCurvesOfOneLineAtATime) {
  const double nan = std::nan("");
  // All single points into an empty object: nothing kept, the box untouched.
  Add({5, 5, 5, 5, -1, 2, -1, 2});
  EXPECT_EQ(batched.SegmentCount, 0);
  // A batch over many arena blocks, with repeated lines, single points, a NaN end and both
  // directions along each axis.
  std::vector<double> lines;
  for (int i = 0; i < 3000; ++i) {
    const double x = i * 0.5, y = (i * 7919) % 1000 - 500.0;
    if (i % 97 == 5)
      lines.insert(lines.end(), {x, y, x, y});
    else if (i % 89 == 3)
      lines.insert(lines.end(), {nan, y, x, y + 1});
    else if (i % 83 == 11)
      lines.insert(lines.end(), {x, y, nan, nan});
    else if (i % 79 == 13)
      lines.insert(lines.end(), {-0.0, 0.0, 0.0, -1.0});
    else if (i % 2)
      lines.insert(lines.end(), {x, y, x + 3, y - 2});
    else
      lines.insert(lines.end(), {x, y + 4, x, y});
    if (i % 101 == 7) lines.insert(lines.end(), lines.end() - 4, lines.end());  // repeated
  }
  Add(lines);
  ASSERT_GT(batched.SegmentCount, 2900);
  // Freed places are used first, then the arena, the batch beginning with single points.
  Delete(10), Delete(200), Delete(0);
  Add({1, 1, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}, 3);
  // A batch that ends in single points leaves no gap before the next curve.
  Add({9, 9, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12});
  Add({20, 20, 21, 22});
  // Rebuilt in the blocks a clear keeps.
  batched.ClearSegments(), single.ClearSegments();
  freedBatched.clear(), freedSingle.clear();
  Add(std::vector<double>(lines.begin(), lines.begin() + 4 * 700));
  // Signed zeros keep the sign the one-at-a-time box keeps, the first line's too.
  batched.ClearSegments(), single.ClearSegments();
  Add({-0.0, 0.0, 0.0, 1.0, 0.0, -0.0, -0.0, 2.0, 0.0, 0.0, -0.0, -0.0});
}

}  // namespace
