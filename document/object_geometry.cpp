// Transforms, moves, scales and rotations of an object's curves, curve ordering for short
// jumps, and closing, welding and thinning of polylines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/progress_meter.h"
#include "document/nearest_grid.h"
#include "document/object_data.h"

namespace {

// The points of a run through the matrix, and its box of them in the same walk: the sums of
// TransformPoint and the comparisons of BoxFromPoints, in their order. A large drawing's
// points are read once instead of twice.
void TransformRun(const double (&m)[3][3], SSegmentVector& curve) {
  // A run with no points has nothing to seed the box from, so it keeps its old box; reading p[0]
  // here would run off an empty point array.
  if (curve.PointCount < 1) return;
  const double m00 = m[0][0], m01 = m[0][1], m10 = m[1][0], m11 = m[1][1], m20 = m[2][0],
               m21 = m[2][1];
  double* p = curve.Points.data();
  // Both coordinates are read before either is written, because the new y still needs the old x.
  const auto move = [&](std::int32_t i) {
    const double x = p[2 * i], y = p[2 * i + 1];
    p[2 * i] = x * m00 + y * m10 + m20;
    p[2 * i + 1] = x * m01 + y * m11 + m21;
  };
  move(0);
  // The box is seeded from the first moved point, not from an empty box, so min and max always
  // start from a real value. Example: points (0,0) and (1,2) shifted by 10 in x give the box
  // (10,0)–(11,2).
  double x0 = p[0], y0 = p[1], x1 = p[0], y1 = p[1];
  for (std::int32_t i = 1; i < curve.PointCount; ++i) {
    move(i);
    const double x = p[2 * i], y = p[2 * i + 1];
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  curve.Box = DBOX(x0, y0, x1, y1);
}

}  // namespace

void CObjectData::SetIdentity(double matrix[3][3]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) matrix[r][c] = r == c ? 1.0 : 0.0;
}

// The point is the row [x y 1] times OperandMatrix, so row 2 carries the shift. Example: with an
// identity whose [2][0] is 5, the point (1,1) becomes (6,1).
void CObjectData::TransformPoint(double& x, double& y) const {
  const double nx = x * OperandMatrix[0][0] + y * OperandMatrix[1][0] + OperandMatrix[2][0];
  const double ny = x * OperandMatrix[0][1] + y * OperandMatrix[1][1] + OperandMatrix[2][1];
  x = nx;
  y = ny;
}

// Uses the accumulated Matrix rather than OperandMatrix and leaves out row 2, so a vector is
// turned and scaled but never shifted.
void CObjectData::TransformVector(double& x, double& y) const {
  const double nx = x * Matrix[0][0] + y * Matrix[1][0];
  const double ny = x * Matrix[0][1] + y * Matrix[1][1];
  x = nx;
  y = ny;
}

// An object without curves that stands as its box: the box goes where its curves would.
void CObjectData::FollowStoredBox() {
  // Acts only for an unbuilt object with a non-empty box; a built object's box comes from its
  // curves.
  if (!IsUnbuilt() || Box.IsEmpty()) return;
  DBOX moved = kSegmentEmptyBox;
  // All four corners are moved because after a rotation any of them can be the extreme; the new
  // box is the axis-aligned box around them.
  for (const DPOINT corner : {DPOINT(Box.x0, Box.y0), DPOINT(Box.x1, Box.y0),
                              DPOINT(Box.x0, Box.y1), DPOINT(Box.x1, Box.y1)}) {
    double x = corner.x, y = corner.y;
    TransformPoint(x, y);
    moved.Include(DBOX(x, y, x, y));
  }
  Box = moved;
  NoteObjectBoxChanged();
  // The centre follows the same matrix rather than being taken again from the new box.
  TransformPoint(Centre.x, Centre.y);
}

// Moves only the first pointsToMove points and leaves the box to the caller; Points must hold at
// least 2 * pointsToMove doubles.
void CObjectData::TransformCurvePoints(SSegmentVector& curve, int pointsToMove) {
  // The matrix in locals: stores into the points could alias it and would reload it for
  // every point. The same sums in the same order as TransformPoint.
  const double m00 = OperandMatrix[0][0], m01 = OperandMatrix[0][1], m10 = OperandMatrix[1][0],
               m11 = OperandMatrix[1][1], m20 = OperandMatrix[2][0], m21 = OperandMatrix[2][1];
  double* p = curve.Points.data();
  for (int i = 0; i < pointsToMove; ++i) {
    const double x = p[2 * i], y = p[2 * i + 1];
    p[2 * i] = x * m00 + y * m10 + m20;
    p[2 * i + 1] = x * m01 + y * m11 + m21;
  }
}

// Matrix becomes Matrix × operand, so the new step follows every earlier one in TransformPoint's
// row convention. With apply false, OperandMatrix holds the step alone, for the Move, Scale and
// Rotate walks to use on the curves; with apply true it holds the whole product and the curves are
// moved here.
void CObjectData::ApplyTransform(bool apply, double m00, double m01, double m10, double m11,
                                 double m20, double m21) {
  const double operand[3][3] = {{m00, m01, 0}, {m10, m11, 0}, {m20, m21, 1}};
  // The product goes to a temporary because Matrix is still being read while it is formed.
  double product[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      product[r][c] = Matrix[r][0] * operand[0][c] + Matrix[r][1] * operand[1][c] +
                      Matrix[r][2] * operand[2][c];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      Matrix[r][c] = product[r][c];
      OperandMatrix[r][c] = apply ? product[r][c] : operand[r][c];
    }
  if (!apply) return;
  std::int32_t n = 0;
  // The walk stops at a null link or after SegmentCount curves, whichever comes first.
  for (SSegmentVector* curve = FirstSegment; curve && n < SegmentCount; curve = curve->Next, ++n) {
    if (IsPointRun(curve->Code) || curve->Code == META_ELLIPSE) {
      TransformRun(OperandMatrix, *curve);
    } else if (curve->Code == META_ARC) {
      TransformCurvePoints(*curve, 4);
      curve->Box = ArcSegmentBox(curve->Points);
    }
  }
  UpdateBounds();
}

// With absolute set, the box's x0, y0 corner goes to (x, y); otherwise (x, y) is the shift.
// Example: Box.x0 = 10 and x = 25 give dx = 15 when absolute and 25 when not.
void CObjectData::MoveBy(double x, double y, bool absolute, ProgressMeter* gauge) {
  const double dx = absolute ? x - Box.x0 : x;
  const double dy = absolute ? y - Box.y0 : y;
  ApplyTransform(false, 1, 0, 0, 1, dx, dy);
  // The walk that moves the curves gathers the box UpdateBounds would: a large drawing's
  // curves are walked once.
  DBOX box = Box;
  std::int32_t n = 0;
  for (SSegmentVector* curve = FirstSegment; curve && n < SegmentCount; curve = curve->Next) {
    // n is counted before the gauge is set, so the gauge reads 1 at the first curve and the curve
    // count at the last.
    ++n;
    if (gauge) gauge->SetDone(n);
    MoveSegment(*curve);
    // The first curve's box replaces the old object box, so the old box never enters the union.
    if (n == 1)
      box = curve->Box;
    else
      box.Include(curve->Box);
  }
  // For an unbuilt object this moves the stored box; when curves were walked, their gathered box
  // then takes over.
  FollowStoredBox();
  if (n > 0) {
    Box = box;
    NoteObjectBoxChanged();
    // The centre is the middle of the new box here, not the old centre moved.
    Centre = DPOINT((Box.x0 + Box.x1) / 2, (Box.y0 + Box.y1) / 2);
  }
}

void CObjectData::MoveSegment(SSegmentVector& curve) {
  if (IsPointRun(curve.Code)) {
    // A run of no or one point is left where it is.
    if (curve.PointCount <= 1) return;
    TransformRun(OperandMatrix, curve);
  } else if (curve.Code == META_ELLIPSE || curve.Code == META_ARC) {
    TransformCurvePoints(curve, 4);
    if (curve.Code == META_ELLIPSE)
      curve.Box = DBOX(curve.Points[0], curve.Points[1], curve.Points[2], curve.Points[3]);
    else
      curve.Box = ArcSegmentBox(curve.Points);
  }
}

void CObjectData::ScaleBy(double cx, double cy, double fx, double fy) {
  // The shift (1 − f)·c keeps the centre fixed. Example: cx = 10, fx = 2: x = 10 stays at 10, and
  // x = 15 goes to 30 − 10 = 20.
  ApplyTransform(false, fx, 0, 0, fy, (1 - fx) * cx, (1 - fy) * cy);
  std::int32_t n = 0;
  for (SSegmentVector* curve = FirstSegment; curve && n < SegmentCount; curve = curve->Next, ++n)
    ScaleSegment(*curve, fx, fy);
  FollowStoredBox();
  UpdateBounds();
}

void CObjectData::ScaleSegment(SSegmentVector& curve, double fx, double fy) {
  // Both factors at or near zero, or both exactly 1, leave the curve untouched.
  if (std::fabs(fx) <= 1e-10 && std::fabs(fy) <= 1e-10) return;
  if (fx == 1.0 && fy == 1.0) return;
  if (IsPointRun(curve.Code)) {
    if (curve.PointCount < 1) return;
    TransformRun(OperandMatrix, curve);
  } else if (curve.Code == META_ELLIPSE) {
    if (curve.PointCount <= 1) return;
    TransformCurvePoints(curve, 4);
    // Taken as they come: a negative factor leaves this box inverted.
    curve.Box = DBOX(curve.Points[0], curve.Points[1], curve.Points[2], curve.Points[3]);
  } else if (curve.Code == META_ARC) {
    TransformCurvePoints(curve, 4);
    curve.Box = ArcSegmentBox(curve.Points);
  }
}

void CObjectData::RotateBy(double cx, double cy, double degrees) {
  // Degrees become radians through kShortPi. The rows (c, s) and (−s, c) send (1,0) to (cos, sin),
  // and the shift keeps (cx, cy) in place. Example: 90° about the origin sends (1,0) to (0,1).
  const double r = degrees * kShortPi / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  ApplyTransform(false, c, s, -s, c, (1 - c) * cx + s * cy, (1 - c) * cy - s * cx);
  std::int32_t n = 0;
  for (SSegmentVector* curve = FirstSegment; curve && n < SegmentCount; curve = curve->Next, ++n)
    RotateSegment(*curve);
  FollowStoredBox();
  UpdateBounds();
}

void CObjectData::RotateSegment(SSegmentVector& curve) {
  // Only point runs of at least two points are turned here; ellipses, arcs and single points keep
  // their points.
  if (!IsPointRun(curve.Code) || curve.PointCount < 2) return;
  TransformRun(OperandMatrix, curve);
}

// Start of the first curve and end of the last; false, leaving both outputs untouched, when the
// list is empty or either curve gives no ends.
bool CObjectData::GetEndPoints(DPOINT& start, DPOINT& end) const {
  if (SegmentCount < 1 || !FirstSegment || !LastSegment) return false;
  DPOINT firstStart, firstEnd, lastStart, lastEnd;
  if (!FirstSegment->GetEndPoints(firstStart, firstEnd)) return false;
  if (!LastSegment->GetEndPoints(lastStart, lastEnd)) return false;
  start = firstStart;
  end = lastEnd;
  return true;
}

namespace {

struct Candidate {
  SSegmentVector* curve = nullptr;
  bool hasEnds = false;
  DPOINT start, end;
};

}  // namespace

// Greedy chain: from the end of the first curve that has ends, each place goes to the curve with
// the nearest start or end, reversed when its end is the nearer. Curves before that first one keep
// their places at the front. Returns 0, also for an empty list, or -1.
std::int32_t CObjectData::OrderSegmentsNearest() {
  if (SegmentCount < 1 || !FirstSegment) return 0;
  std::vector<Candidate> candidates;
  std::int32_t n = 0;
  for (SSegmentVector* curve = FirstSegment; curve && n < SegmentCount; curve = curve->Next, ++n) {
    Candidate c;
    c.curve = curve;
    c.hasEnds = curve->GetEndPoints(c.start, c.end);
    candidates.push_back(c);
  }
  std::size_t first = 0;
  while (first < candidates.size() && !candidates[first].hasEnds) ++first;
  // -1 when no curve has ends or the only one that has is the last.
  if (first + 1 >= candidates.size()) return -1;

  std::vector<SSegmentVector*> order;
  for (std::size_t i = 0; i <= first; ++i) order.push_back(candidates[i].curve);
  // Either end of a curve may come first.
  std::vector<DPOINT> ends;
  std::vector<std::size_t> ids;
  for (std::size_t i = first + 1; i < candidates.size(); ++i)
    if (candidates[i].hasEnds) {
      ends.insert(ends.end(), {candidates[i].start, candidates[i].end});
      // Each candidate enters the grid twice, once per end, both times under its own index.
      ids.insert(ids.end(), {i, i});
    }
  NearestGrid grid(std::move(ends), std::move(ids), candidates.size());
  DPOINT e = candidates[first].end;
  for (std::size_t place = first + 1; place < candidates.size(); ++place) {
    const std::size_t best = grid.TakeNearest(e);
    // A curve after the first with no ends never enters the grid, so the grid runs dry before
    // every place is filled and -1 comes back; the links stay as they were, but curves already
    // taken keep any reversal.
    if (best == grid.none()) return -1;
    Candidate& winner = candidates[best];
    // Example: e = (0,0), start (10,0), end (1,0): the end is nearer, so the curve is reversed and
    // e becomes (10,0), its far end.
    const bool reverse = SquaredDistance(e, winner.end) < SquaredDistance(e, winner.start);
    if (reverse) winner.curve->Reverse();
    e = reverse ? winner.start : winner.end;
    order.push_back(winner.curve);
  }
  // Links are rewritten only once every place is filled, and the last curve's Next is cleared.
  FirstSegment = order.front();
  for (std::size_t i = 0; i + 1 < order.size(); ++i) order[i]->Next = order[i + 1];
  LastSegment = order.back();
  LastSegment->Next = nullptr;
  return 0;
}

void CObjectData::ClosePolylines() {
  std::int32_t n = 0;
  for (SSegmentVector* curve = FirstSegment; curve && n < SegmentCount; curve = curve->Next, ++n)
    curve->Close();
}

void CObjectData::WeldPolylines() {
  // Each curve a tries to take in every later curve b; after a join, later curves are tried
  // against a's new ends, but curves passed over earlier are not tried again. This walk is bounded
  // by null links only.
  for (SSegmentVector* a = FirstSegment; a; a = a->Next) {
    SSegmentVector* previous = a;
    SSegmentVector* b = a->Next;
    while (b) {
      SSegmentVector* following = b->Next;
      if (a->Join(*b)) {
        // b is unlinked before it is destroyed, and LastSegment steps back to the curve before it
        // when b was last.
        previous->Next = following;
        if (LastSegment == b) LastSegment = previous;
        DestroySegment(b);
        --SegmentCount;
        Changed = 1;
      } else {
        previous = b;
      }
      b = following;
    }
  }
}

// Removes every curve of exactly two points, whatever its code; previous stays null while the head
// is removed, so FirstSegment moves on.
void CObjectData::RemoveFillLines() {
  SSegmentVector* previous = nullptr;
  SSegmentVector* curve = FirstSegment;
  while (curve) {
    SSegmentVector* following = curve->Next;
    if (curve->PointCount == 2) {
      if (previous)
        previous->Next = following;
      else
        FirstSegment = following;
      if (LastSegment == curve) LastSegment = previous;
      DestroySegment(curve);
      --SegmentCount;
      Changed = 1;
    } else {
      previous = curve;
    }
    curve = following;
  }
}
