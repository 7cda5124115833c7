/*
 * Exercises CLayData, the document that keeps its CObjectData in a list linked through Head, Tail
 * and Next, numbers each object by Index and looks it up through ObjectAt. The tests check that
 * adding, deleting, reordering and nearest-neighbour ordering keep the list, the numbering and the
 * lookup table in step. They also check that selection state (SelectedIndexes, SelectedCount, each
 * object's Selected flag and SelectionBox) matches simple reference models. Hit tests and
 * rectangle selection must follow objects as they are moved, grown, appended or renumbered. The
 * fixture resets the shared document globals before each test because tests set ViewScale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "tests/support/document_globals.h"

namespace {

// The list, its numbering and the index table agree.
void ExpectTableMatchesList(const CLayData& doc) {
  // Walks the list from Head. Each node must be what ObjectAt returns for its position and must
  // carry that position as its Index. After the walk, the count must equal ObjectCount, the last
  // node must be Tail, and ObjectAt one past the end must give null.
  std::int32_t i = 0;
  const CObjectData* last = nullptr;
  for (CObjectData* o = doc.Head; o; last = o, o = o->Next, ++i) {
    // ASSERT_EQ returns from this helper on the first mismatch, so a broken table stops before its
    // nodes' Index values are read.
    ASSERT_EQ(doc.ObjectAt(i), o) << i;
    EXPECT_EQ(o->Index, i);
  }
  EXPECT_EQ(i, doc.ObjectCount);
  EXPECT_EQ(doc.Tail, last);
  EXPECT_EQ(doc.ObjectAt(i), nullptr);
}

// A document of boxes, each a closed polyline (x0, y0)-(x1, y1).
struct BoxDocument : testing::Test {
  // Without this reset, a ViewScale set by one test would carry into the next.
  void SetUp() override { testsupport::ResetDocumentGlobals(); }
  std::int32_t AddBox(double x0, double y0, double x1, double y1) {
    // Ten values for five points: the fifth repeats the first, so the outline is closed.
    const double p[] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    // Returns the new object's index, which counts up from 0, or a negative value when the object
    // is refused.
    return doc.AddObject(META_POLYLINE, 5, 1, p);
  }
  std::int32_t AddLine(double x0, double y0, double x1, double y1) {
    const double p[] = {x0, y0, x1, y1};
    return doc.AddObject(META_POLYLINE, 2, 1, p);
  }
  void Select(std::initializer_list<int> indexes) {
    for (int i : indexes) doc.ToggleSelect(i);
    // Recomputes SelectionBox after the toggles, since the tests read it straight after selecting.
    doc.SelectionBounds();
  }
  std::vector<std::int32_t> Indexes() const {
    std::vector<std::int32_t> out;
    // Reads each node's stored Index in list order, so a renumbering slip shows up as a gap or a
    // repeat.
    for (CObjectData* o = doc.Head; o; o = o->Next) out.push_back(o->Index);
    return out;
  }
  CLayData doc;
};

TEST_F(BoxDocument, AddObjectKinds) {
  // Code 0 with no points still makes an object at index 0, but it has no curves and keeps the
  // constructor's empty box, whose x0 is 9.9e10.
  EXPECT_EQ(doc.AddObject(0, 0, 1, nullptr), 0);
  EXPECT_EQ(doc.Head->SegmentCount, 0);
  EXPECT_EQ(doc.Head->Box.x0, 9.9e10);

  // The ellipse from corners (0,0)-(2000,1000) becomes a 361-point polyline: one point per degree
  // plus a closing repeat. Its centre is (1000,500), so the point at angle 0 is (2000,500), at
  // values 0 and 1. Point 360, at values 720 and 721, equals it.
  const double ellipse[] = {0, 0, 2000, 1000};
  EXPECT_EQ(doc.AddObject(META_ELLIPSE, 2, 1, ellipse), 1);
  const SSegmentVector* curve = doc.Tail->FirstSegment;
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->Code, META_POLYLINE);
  EXPECT_EQ(curve->PointCount, 361);
  EXPECT_EQ(curve->Points[0], 2000);
  EXPECT_EQ(curve->Points[1], 500);
  EXPECT_EQ(curve->Points[720], 2000);
  EXPECT_EQ(curve->Points[721], 500);

  // The start and end points are both (10,5), so the arc sweeps nothing and adds no curve. The
  // object is still created, at index 2.
  const double flatArc[] = {0, 0, 10, 10, 10, 5, 10, 5};
  EXPECT_EQ(doc.AddObject(META_ARC, 4, 1, flatArc), 2);
  EXPECT_EQ(doc.Tail->SegmentCount, 0);
  // Box (0,0)-(1000,1000) has its centre at (500,500). The arc runs from (1000,500), at angle 0,
  // to (500,1000), at angle 90.
  const double quarter[] = {0, 0, 1000, 1000, 1000, 500, 500, 1000};
  EXPECT_EQ(doc.AddObject(META_ARC, 4, 1, quarter), 3);
  EXPECT_EQ(doc.Tail->FirstSegment->PointCount, 91);  // 0..89 degrees, then 90
  EXPECT_EQ(doc.ObjectCount, 4);
}

// Positions, hit-test results and the file's object count are 16-bit.
TEST_F(BoxDocument, RefusesObjectsBeyondSixteenBits) {
  // Fills the document to kMaxObjects. The next plain add is refused with -2, while a copy is
  // refused with -1. Neither refusal changes the count or the tail.
  for (int i = 0; i < kMaxObjects; ++i) ASSERT_EQ(doc.AddObject(0, 0, 1, nullptr), i);
  EXPECT_EQ(doc.AddObject(0, 0, 1, nullptr), -2);
  EXPECT_EQ(doc.AddObjectCopy(*doc.Head), -1);
  EXPECT_EQ(doc.ObjectCount, kMaxObjects);
  EXPECT_EQ(doc.Tail->Index, kMaxObjects - 1);
}

TEST_F(BoxDocument, DeleteRenumbersAndKeepsTail) {
  AddBox(0, 0, 1, 1);
  AddBox(2, 2, 3, 3);
  AddBox(4, 4, 5, 5);
  // Only three objects exist, so index 3 is refused with -1. A successful delete returns the index
  // it removed.
  EXPECT_EQ(doc.DeleteObject(3), -1);
  EXPECT_EQ(doc.DeleteObject(0), 0);
  EXPECT_EQ(Indexes(), (std::vector<std::int32_t>{0, 1}));
  // This deletes the box at 4..5, which was renumbered to 1. Only the box at 2..3 remains: Head
  // and Tail meet, Next is cleared, and Bounds is recomputed to start at x 2.
  EXPECT_EQ(doc.DeleteObject(1), 1);
  EXPECT_EQ(doc.Tail, doc.Head);
  EXPECT_EQ(doc.Tail->Next, nullptr);
  EXPECT_EQ(doc.Bounds.x0, 2);
  EXPECT_EQ(doc.ObjectAt(1), nullptr);
  EXPECT_EQ(doc.ObjectAt(-1), nullptr);
}

// Each index deletes its own object once, whatever the order; others are passed over.
TEST_F(BoxDocument, DeleteObjectsTakesEachNamedObjectOnce) {
  // Each case lists the indexes passed, the number expected to go, and the x0 of every survivor in
  // list order.
  struct Case {
    std::vector<std::int32_t> indexes;
    std::int32_t deleted;
    std::vector<double> left;  // x0 of the boxes that stay
  };
  // The cases cover a mixed order, the same index three times, indexes out of range on both sides,
  // every object, and an empty list.
  const Case cases[] = {
      {{4, 0, 2}, 3, {1, 3}},
      {{1, 1, 1}, 1, {0, 2, 3, 4}},
      {{-1, 5, 70000}, 0, {0, 1, 2, 3, 4}},
      {{0, 1, 2, 3, 4}, 5, {}},
      {{}, 0, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    CLayData five;
    for (int x = 0; x < 5; ++x) {
      // Box x runs from x to x+0.5, so x0 alone names which of the five objects survived.
      const double p[] = {1.0 * x, 0, x + 0.5, 0, x + 0.5, 1, 1.0 * x, 1, 1.0 * x, 0};
      five.AddObject(META_POLYLINE, 5, 1, p);
    }
    EXPECT_EQ(five.DeleteObjects(c.indexes), c.deleted);
    std::vector<double> left;
    for (CObjectData* o = five.Head; o; o = o->Next) left.push_back(o->Box.x0);
    EXPECT_EQ(left, c.left);
    ExpectTableMatchesList(five);
    // Bounds is only compared when something was removed and something is left.
    if (c.deleted > 0 && !c.left.empty()) {
      EXPECT_EQ(five.Bounds.x0, c.left.front());
    }
  }
}

TEST_F(BoxDocument, BoundsTruncateTowardZero) {
  AddBox(10.7, -10.7, 20.9, 30.2);
  AddBox(-10.7, 5, 0, 6);
  EXPECT_EQ(doc.UpdateBounds(), 2);
  EXPECT_EQ(doc.Bounds.x0, -10);
  EXPECT_EQ(doc.Bounds.y0, -10);
  EXPECT_EQ(doc.Bounds.x1, 20);
  EXPECT_EQ(doc.Bounds.y1, 30);
  CLayData empty;
  EXPECT_EQ(empty.UpdateBounds(), 0);
}

// MarkableBounds returns how many markable objects it gathered into the box. An unmarkable object
// alone gives 0 and resets the box to ±9.9e30. A second, markable box at 6..9 gives 1 with x0 6.
TEST_F(BoxDocument, MarkableBounds) {
  DBOX box(1, 2, 3, 4);
  EXPECT_EQ(doc.MarkableBounds(box), 0);
  EXPECT_EQ(box.x0, 1);  // empty document: untouched
  AddBox(0, 0, 5, 5);
  doc.Head->Markable = 0;
  EXPECT_EQ(doc.MarkableBounds(box), 0);
  EXPECT_EQ(box.x0, 9.9e30);
  EXPECT_EQ(box.y1, -9.9e30);
  AddBox(6, 6, 9, 9);
  doc.Tail->PenColor = 0xFFFFFF;  // hidden objects count
  EXPECT_EQ(doc.MarkableBounds(box), 1);
  EXPECT_EQ(box.x0, 6);
}

TEST_F(BoxDocument, ToggleSelectKeepsArrayAndFlagsTogether) {
  AddBox(0, 0, 1, 1);
  AddBox(2, 2, 3, 3);
  AddBox(4, 4, 5, 5);
  // Index 3 does not exist: the call returns the current selection count, 0, and changes nothing.
  // Each valid toggle returns the new count, and SelectedIndexes keeps the order of selection.
  EXPECT_EQ(doc.ToggleSelect(3), 0);
  EXPECT_EQ(doc.ToggleSelect(2), 1);
  EXPECT_EQ(doc.ToggleSelect(0), 2);
  EXPECT_EQ(doc.SelectedIndexes, (std::vector<std::int32_t>{2, 0}));
  doc.SelectionBounds();
  EXPECT_EQ(doc.SelectionBox.x0, 0);
  EXPECT_EQ(doc.SelectionBox.x1, 5);
  EXPECT_EQ(doc.ToggleSelect(2), 1);
  EXPECT_EQ(doc.ObjectAt(2)->Selected, 0);
  // Deselecting the last object resets SelectionBox to ±1e10 without a call to SelectionBounds.
  EXPECT_EQ(doc.ToggleSelect(0), 0);
  EXPECT_TRUE(doc.SelectedIndexes.empty());
  EXPECT_EQ(doc.SelectionBox.x0, 1e10);
  EXPECT_EQ(doc.SelectionBox.y1, -1e10);
}

// Deselecting leaves gaps that reads close: whatever mix of toggles, reads, reorders and
// rubber bands comes, the order seen is the one a plain erase per deselect would give.
TEST_F(BoxDocument, SelectionOrderMatchesEraseOnEveryRead) {
  // The model is the reference order: an index is appended on select and erased on deselect.
  constexpr int kCount = 40;
  for (int i = 0; i < kCount; ++i) AddBox(i * 10, 0, i * 10 + 5, 5);
  ViewScale = 1.0;
  std::vector<std::int32_t> model;
  std::uint32_t random = 12345;
  // A fixed-seed linear congruential generator keeps the 600 steps the same on every run. The high
  // bits are used because the low bits of such a generator repeat quickly.
  const auto next = [&random](std::uint32_t n) {
    random = random * 1103515245u + 12345u;
    return (random >> 16) % n;
  };
  for (int step = 0; step < 600; ++step) {
    // Action 0 (1 in 20) reverses the list, action 1 selects by rectangle, and the rest toggle one
    // object.
    const std::uint32_t action = next(20);
    if (action == 0) {
      // Reorder by reversing the list: every entry is written through the iterators.
      std::vector<std::int32_t> order;
      for (int i = kCount - 1; i >= 0; --i) order.push_back(i);
      ASSERT_TRUE(doc.ReorderObjects(order));
      // Reversal moves the object at m to kCount-1-m. The selection keeps its order and only the
      // numbers change.
      for (std::int32_t& m : model) m = kCount - 1 - m;
    } else if (action == 1) {
      // Rectangle x0..x0+26 holds the boxes whose x0 is x0, x0+10 or x0+20, because each box is 5
      // wide.
      const auto x0 = static_cast<std::int32_t>(next(kCount)) * 10;
      doc.SelectInRect(x0, 0, x0 + 26, 6);  // two or three objects toggle
      for (std::int32_t i = 0; i < kCount; ++i) {
        const DBOX& box = doc.ObjectAt(i)->Box;  // reorders move objects to other indexes
        if (box.x0 < x0 || box.x1 > x0 + 26) continue;
        // std::erase returns how many entries it removed. A result of 0 means the object was not
        // selected, so it is appended, as a toggle would do.
        if (std::erase(model, i) == 0) model.push_back(i);
      }
    } else {
      const auto index = static_cast<std::int32_t>(next(kCount));
      doc.ToggleSelect(index);
      if (std::erase(model, index) == 0) model.push_back(index);
    }
    // The count is checked every step, but the full order only every seventh step or after a
    // reorder or rectangle. Several deselect gaps can therefore build up between reads.
    ASSERT_EQ(doc.SelectedCount, static_cast<std::int32_t>(model.size())) << step;
    if (step % 7 == 0 || action <= 1) {
      ASSERT_EQ(doc.SelectedIndexes, model) << step;
      if (!model.empty()) {
        ASSERT_EQ(doc.SelectedIndexes.back(), model.back()) << step;
      }
    }
  }
  for (std::int32_t i = 0; i < kCount; ++i)
    EXPECT_EQ(doc.ObjectAt(i)->Selected, std::erase(model, i) == 1 ? 1 : 0) << i;
}

TEST_F(BoxDocument, SelectInRectAndHitTest) {
  // Rectangle and point coordinates are multiplied by ViewScale, so 10..20 covers 100..200. Box 0
  // fits exactly and box 1 sticks out. Box 2 lies inside but is hidden, so the rectangle selects
  // only box 0, and the call returns 1.
  ViewScale = 10.0;
  AddBox(100, 100, 200, 200);   // touches the rectangle's edges from inside
  AddBox(150, 150, 400, 400);   // sticks out
  AddBox(120, 120, 130, 130);   // hidden
  doc.Tail->PenColor = 0xFFFFFF;
  EXPECT_EQ(doc.SelectInRect(20, 20, 10, 10), 1);  // corners given in reverse order
  EXPECT_EQ(doc.SelectedIndexes, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(doc.SelectionBox.x1, 200);
  // The return value counts toggled objects, not the selection size: this call returns 1 while
  // SelectedCount drops to 0.
  EXPECT_EQ(doc.SelectInRect(10, 10, 20, 20), 1);  // toggles it off again
  EXPECT_EQ(doc.SelectedCount, 0);
  EXPECT_EQ(doc.Head->Selected, 0);

  std::vector<std::uint16_t> hits;
  // (20,20) maps to (200,200), which lies on box 0's corner and within box 1's extent. (12,12)
  // maps to (120,120), which is inside box 0 and on the hidden box. (0,0) maps to (0,0) and
  // reaches nothing.
  EXPECT_EQ(doc.HitTest(20, 20, hits), 2);  // on both boxes' edges
  EXPECT_EQ(hits, (std::vector<std::uint16_t>{0, 1}));
  EXPECT_EQ(doc.HitTest(12, 12, hits), 1);  // the hidden box is never hit
  EXPECT_EQ(doc.HitTest(0, 0, hits), 0);
}

// Hit tests read a box index beside the list: it follows every way a box or the list changes.
TEST_F(BoxDocument, HitTestFollowsBoxAndListChanges) {
  ViewScale = 1.0;
  AddBox(0, 0, 10, 10);
  AddBox(100, 100, 110, 110);
  std::vector<std::uint16_t> hits;
  // Each change after this point must reach the index the hit test has just built, or the stale
  // boxes would still be found.
  ASSERT_EQ(doc.HitTest(5, 5, hits), 1);  // the index is built here
  doc.Head->MoveBy(200, 0, true, nullptr);
  EXPECT_EQ(doc.HitTest(5, 5, hits), 0) << "moved away";
  EXPECT_EQ(doc.HitTest(205, 5, hits), 1) << "moved to";
  const double p[] = {300, 300, 310, 310};
  doc.Head->AddSegment(META_POLYLINE, 2, p, 1);
  EXPECT_EQ(doc.HitTest(305, 305, hits), 1) << "a curve added";
  doc.Head->ClearSegments();
  EXPECT_EQ(doc.HitTest(205, 5, hits), 0) << "curves cleared";
  AddBox(0, 0, 10, 10);
  EXPECT_EQ(doc.HitTest(5, 5, hits), 1) << "appended";
  EXPECT_EQ(hits, (std::vector<std::uint16_t>{2}));
  // Deleting object 0 renumbers the box appended above from 2 to 1.
  doc.DeleteObject(0);
  EXPECT_EQ(doc.HitTest(5, 5, hits), 1) << "renumbered after a delete";
  EXPECT_EQ(hits, (std::vector<std::uint16_t>{1}));
  // Rectangle selection uses the same index: after the delete, the box at 100..110 is object 0.
  EXPECT_EQ(doc.SelectInRect(90, 90, 120, 120), 1);
  EXPECT_EQ(doc.SelectedIndexes, (std::vector<std::int32_t>{0}));
}

TEST_F(BoxDocument, SelectInRectMatchesSequentialToggles) {
  for (int i = 0; i < 6; ++i) AddBox(i * 10, 0, i * 10 + 5, 5);
  Select({4, 1, 5});
  // Objects 0..3 lie inside: 1 goes, 0, 2 and 3 are appended in list order.
  EXPECT_EQ(doc.SelectInRect(0, 0, 36, 6), 4);
  EXPECT_EQ(doc.SelectedIndexes, (std::vector<std::int32_t>{4, 5, 0, 2, 3}));
  EXPECT_EQ(doc.ObjectAt(1)->Selected, 0);
  EXPECT_EQ(doc.SelectionBox.x0, 0);
}

// Each case names an alignment, a reference box (object 0, selected first) and a second box, with
// both boxes' expected corners. When the aligned box would leave the field, both boxes are shifted
// back together. Example: AlignHorLeft would put the 20000-wide box at 100000..120000; both move
// 10000 left, ending at 90000..110000. The vertical cases stop at y 1, while the horizontal ones
// stop at 0.
TEST_F(BoxDocument, AlignmentsKeepObjectsInTheField) {
  struct Case {
    bool (CLayData::*align)();
    double ref[4], other[4];
    double refExpected[4], otherExpected[4];
  } cases[] = {
      {&CLayData::AlignHorLeft, {100000, 0, 105000, 10}, {0, 20, 20000, 30},
       {90000, 0, 95000, 10}, {90000, 20, 110000, 30}},
      {&CLayData::AlignHorRight, {0, 0, 5000, 10}, {20000, 20, 28000, 30},
       {3000, 0, 8000, 10}, {0, 20, 8000, 30}},
      {&CLayData::AlignHorCenter, {1000, 0, 3000, 10}, {50000, 20, 54000, 30},
       {1000, 0, 3000, 10}, {0, 20, 4000, 30}},
      {&CLayData::AlignVerTop, {0, 108000, 10, 109000}, {20, 0, 30, 5000},
       {0, 105000, 10, 106000}, {20, 105000, 30, 110000}},
      {&CLayData::AlignVerCenter, {0, 1000, 10, 3000}, {20, 50000, 30, 54000},
       {0, 1001, 10, 3001}, {20, 1, 30, 4001}},
      {&CLayData::AlignVerBottom, {0, 0, 10, 3000}, {20, 20000, 30, 28000},
       {0, 5001, 10, 8001}, {20, 1, 30, 8001}},
  };
  for (const Case& c : cases) {
    CLayData d;
    const double* boxes[] = {c.ref, c.other};
    for (const double* b : boxes) {
      const double p[] = {b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3], b[0], b[1]};
      d.AddObject(META_POLYLINE, 5, 1, p);
    }
    d.ToggleSelect(0);
    EXPECT_FALSE((d.*c.align)());  // one selected object is not enough
    d.ToggleSelect(1);
    ASSERT_TRUE((d.*c.align)());
    const DBOX& r = d.ObjectAt(0)->Box;
    const DBOX& o = d.ObjectAt(1)->Box;
    EXPECT_EQ((std::vector<double>{r.x0, r.y0, r.x1, r.y1}),
              (std::vector<double>(c.refExpected, c.refExpected + 4)));
    EXPECT_EQ((std::vector<double>{o.x0, o.y0, o.x1, o.y1}),
              (std::vector<double>(c.otherExpected, c.otherExpected + 4)));
  }
}

// Regression: after reordering, the indexes used to keep their old values.
TEST_F(BoxDocument, OrderNearestRenumbersAndKeepsTies) {
  AddLine(0, 0, 10, 0);
  AddLine(100, 0, 110, 0);
  AddLine(20, 0, 30, 0);   // tie with the next at distance 10 from (10, 0)
  AddLine(0, 0, 0, 5);     // start (0, 0) is also 10 away
  EXPECT_EQ(doc.OrderNearest(), 0);
  std::vector<double> starts;
  for (CObjectData* o = doc.Head; o; o = o->Next) starts.push_back(o->FirstSegment->Points[0]);
  EXPECT_EQ(starts, (std::vector<double>{0, 20, 0, 100}));
  ExpectTableMatchesList(doc);
  // The object now at index 2 keeps its end (0,5): objects are only moved, never turned.
  EXPECT_EQ(doc.ObjectAt(2)->FirstSegment->Points[3], 5);

  CLayData blocked;
  const double p[] = {0, 0, 1, 1};
  blocked.AddObject(META_POLYLINE, 2, 1, p);
  blocked.AddObject(0, 0, 1, nullptr);  // no end points: order stays
  blocked.AddObject(META_POLYLINE, 2, 1, p);
  // An object with no end points makes the call return -1 and leave the order as it was. An empty
  // document also returns -1.
  EXPECT_EQ(blocked.OrderNearest(), -1);
  EXPECT_EQ(CLayData().OrderNearest(), -1);
}

// The order found on the grid is the one of a scan of every start, ties to the earliest:
// clustered, repeated and far-off points, with starts on the cells' edges.
TEST_F(BoxDocument, OrderNearestMatchesAFullScan) {
  std::uint32_t seed = 12345;
  // A fixed-seed generator makes the 1500 lines the same on every run.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  struct Line { double x0, y0, x1, y1; };
  std::vector<Line> lines;
  for (int i = 0; i < 1500; ++i) {
    // Every 7th x and every 11th y is multiplied by 50, so those lines lie far off, while the rest
    // cluster within 0..2000.
    const double x = double(next() % 2000) * (i % 7 == 0 ? 50.0 : 1.0);
    const double y = double(next() % 2000) * (i % 11 == 0 ? 50.0 : 1.0);
    lines.push_back({x, y, x + double(next() % 300), y + double(next() % 300)});
    if (i % 13 == 0) lines.push_back(lines.back());  // equal starts: the earlier first
  }
  for (const Line& l : lines) AddLine(l.x0, l.y0, l.x1, l.y1);
  std::vector<std::size_t> expected{0};
  std::vector<bool> placed(lines.size(), false);
  placed[0] = true;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const Line& e = lines[expected.back()];
    std::size_t best = lines.size();
    double bestDistance = 0;
    // A brute-force reference: from the last placed line's end, it picks the unplaced line with
    // the nearest start.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (placed[i]) continue;
      const double dx = lines[i].x0 - e.x1, dy = lines[i].y0 - e.y1;
      // The strict < keeps the earliest index on equal distances, which is the tie rule the
      // document must follow.
      if (best == lines.size() || dx * dx + dy * dy < bestDistance) {
        best = i;
        bestDistance = dx * dx + dy * dy;
      }
    }
    placed[best] = true;
    expected.push_back(best);
  }
  std::vector<CObjectData*> objects;
  // The object pointers are captured before ordering, so the result can be compared by identity
  // rather than by Index.
  for (CObjectData* o = doc.Head; o; o = o->Next) objects.push_back(o);
  ASSERT_EQ(doc.OrderNearest(), 0);
  std::size_t at = 0;
  for (CObjectData* o = doc.Head; o; o = o->Next, ++at)
    ASSERT_EQ(o, objects[expected[at]]) << "at " << at;
  ExpectTableMatchesList(doc);
}

// Within one object either end of a curve may come first: the nearest end wins, the curve
// turned when that is its end, ties to the earlier curve.
TEST_F(BoxDocument, CurveOrderMatchesAFullScan) {
  std::uint32_t seed = 777;
  // The values come from the same kind of fixed-seed generator, and fmod keeps coordinates within
  // 0..3000 and lengths within ±200.
  auto next = [&seed] { return double((seed = seed * 1664525u + 1013904223u) >> 8); };
  struct Line { double x0, y0, x1, y1; };
  std::vector<Line> lines;
  for (int i = 0; i < 1200; ++i) {
    const double x = std::fmod(next(), 3000), y = std::fmod(next(), 3000);
    lines.push_back({x, y, x + std::fmod(next(), 400) - 200, y + std::fmod(next(), 400) - 200});
    // The twin has the same ends swapped, so either of its ends can be the nearer one.
    if (i % 17 == 0) lines.push_back({lines.back().x1, lines.back().y1, x, y});  // reversed twin
  }
  CObjectData object;
  for (const Line& l : lines) {
    const double p[] = {l.x0, l.y0, l.x1, l.y1};
    object.AddSegment(META_POLYLINE, 2, p, 1);
  }
  std::vector<Line> expected{lines[0]};
  std::vector<bool> placed(lines.size(), false);
  placed[0] = true;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const Line& e = expected.back();
    std::size_t best = lines.size();
    double bestDistance = 0;
    bool reverse = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (placed[i]) continue;
      // Both ends are measured. The curve is reversed only when its end is strictly nearer (de <
      // ds), so a tie keeps its direction.
      auto sq = [](double dx, double dy) { return dx * dx + dy * dy; };
      const double ds = sq(lines[i].x0 - e.x1, lines[i].y0 - e.y1);
      const double de = sq(lines[i].x1 - e.x1, lines[i].y1 - e.y1);
      if (best == lines.size() || std::min(ds, de) < bestDistance) {
        best = i;
        bestDistance = std::min(ds, de);
        reverse = de < ds;
      }
    }
    placed[best] = true;
    const Line& l = lines[best];
    expected.push_back(reverse ? Line{l.x1, l.y1, l.x0, l.y0} : l);
  }
  ASSERT_EQ(object.OrderSegmentsNearest(), 0);
  std::size_t at = 0;
  for (const SSegmentVector* c = object.FirstSegment; c; c = c->Next, ++at) {
    // Comparing the start points is enough: a wrongly reversed curve would begin at its other end.
    ASSERT_EQ(c->Points[0], expected[at].x0) << "at " << at;
    ASSERT_EQ(c->Points[1], expected[at].y0) << "at " << at;
  }
  EXPECT_EQ(at, lines.size());
}

TEST_F(BoxDocument, ReorderObjectsKeepsTheSelectionOnItsObjects) {
  for (int i = 0; i < 4; ++i) AddBox(i * 10.0, 0, i * 10.0 + 5, 5);
  Select({3, 1});
  CObjectData* third = doc.ObjectAt(3);
  // A list shorter than the object count, or one with a repeated index, is refused.
  EXPECT_FALSE(doc.ReorderObjects({0, 1, 2}));
  EXPECT_FALSE(doc.ReorderObjects({0, 1, 1, 3}));
  // The list names old indexes in their new order: old 3 becomes the head and old 1 becomes the
  // last object. The selection {3, 1} therefore reads {0, 3} in its original order.
  ASSERT_TRUE(doc.ReorderObjects({3, 2, 0, 1}));
  EXPECT_EQ(doc.Head, third);
  EXPECT_EQ(doc.SelectedIndexes, (std::vector<std::int32_t>{0, 3}));
  EXPECT_EQ(doc.Tail->Index, 3);
  ExpectTableMatchesList(doc);
}

}  // namespace
