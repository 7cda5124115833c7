/*
 * Implements the operations on one curve, stored as a flat array of doubles read by Code.
 * Polygons, polylines and two-point lines hold x,y pairs in order, while ellipses and arcs hold
 * corners and end points at fixed slots, with an arc's direction being the sign of Points[8].
 * Reading end points, reversing and joining follow that layout and return false for codes they do
 * not handle. OffsetPolyline builds a parallel from moved piece lines and their crossings, and
 * ArcBounds boxes an arc by walking the quadrants it passes through.
 */
#include "document/segment.h"

#include <algorithm>
#include <cmath>

// Next is not copied and stays nullptr, so a copy is not linked into the source's chain.
SSegmentVector::SSegmentVector(const SSegmentVector& source)
    : Code(source.Code),
      PointCount(source.PointCount),
      Index(source.Index),
      PenWidth(source.PenWidth),
      Box(source.Box),
      Points(source.Points) {}

// Five polyline points need 10 doubles; an arc needs 11 whatever the count, and a count of zero or
// less needs none.
std::size_t SSegmentVector::DoublesFor(std::int16_t code, std::int32_t count) {
  if (code == META_ARC) return kArcDoubles;
  return count > 0 ? 2 * static_cast<std::size_t>(count) : 0;
}

bool SSegmentVector::GetEndPoints(DPOINT& start, DPOINT& end) const {
  switch (Code) {
    case META_POLYGON:
    case META_POLYLINE:
      if (PointCount < 1 || Points.size() < DoublesFor(Code, PointCount)) return false;
      start = Point(0);
      end = Point(PointCount - 1);
      return true;
    case META_ELLIPSE:
      if (Points.size() < 8) return false;
      start = Point(2);
      end = Point(3);
      return true;
    case META_ARC:
      if (Points.size() < 9) return false;
      // A negative direction value swaps start and end, and Reverse flips that sign, so reversing
      // an arc swaps its reported ends.
      start = Points[8] >= 0 ? Point(2) : Point(3);
      end = Points[8] >= 0 ? Point(3) : Point(2);
      return true;
    case SEG_LINE:
      if (Points.size() < 4) return false;
      start = Point(0);
      end = Point(1);
      return true;
    default:
      return false;
  }
}

bool SSegmentVector::Reverse() {
  switch (Code) {
    case META_POLYGON:
    case META_POLYLINE:
      for (std::int32_t i = 0; i < PointCount / 2; ++i) {
        const std::int32_t j = PointCount - 1 - i;
        std::swap(Points[2 * i], Points[2 * j]);
        std::swap(Points[2 * i + 1], Points[2 * j + 1]);
      }
      return true;
    case META_ARC:
      if (Points.size() < 9) return false;
      Points[8] = -Points[8];
      return true;
    case SEG_LINE:
      if (Points.size() < 4) return false;
      std::swap(Points[0], Points[2]);
      std::swap(Points[1], Points[3]);
      return true;
    default:
      return false;
  }
}

bool SSegmentVector::IsClosed() const {
  if (PointCount < 1) return false;
  return Points[0] == Points[2 * (PointCount - 1)] &&
         Points[1] == Points[2 * (PointCount - 1) + 1];
}

void SSegmentVector::Close() {
  // Ellipse and arc points are corners and ends, not a run: closing would corrupt them.
  if (Code == META_ELLIPSE || Code == META_ARC) return;
  if (PointCount < 1 || IsClosed()) return;
  // Resizing to exactly 2 × PointCount drops any doubles beyond the counted points, so the copy of
  // the first point lands right after the last.
  Points.resize(2 * static_cast<std::size_t>(PointCount));
  Points.push_back(Points[0]);
  Points.push_back(Points[1]);
  ++PointCount;
}

namespace {

bool SamePoint(const DPOINT& a, const DPOINT& b) { return a.x == b.x && a.y == b.y; }

void AppendPoint(std::vector<double>& out, const DPOINT& p) {
  out.push_back(p.x);
  out.push_back(p.y);
}

// Appends points first..last of curve (inclusive, either direction).
void AppendRun(std::vector<double>& out, const SSegmentVector& curve, std::int32_t first,
               std::int32_t last) {
  const std::int32_t step = first <= last ? 1 : -1;
  for (std::int32_t i = first;; i += step) {
    AppendPoint(out, curve.Point(i));
    if (i == last) break;
  }
}

}  // namespace

bool SSegmentVector::Join(const SSegmentVector& other) {
  const std::int32_t a = PointCount;
  const std::int32_t b = other.PointCount;
  if (a <= 1 || b <= 1) return false;
  if (!IsPointRun(Code) || !IsPointRun(other.Code)) return false;
  const DPOINT aFirst = Point(0), aLast = Point(a - 1);
  const DPOINT bFirst = other.Point(0), bLast = other.Point(b - 1);
  std::vector<double> joined;
  joined.reserve(2 * static_cast<std::size_t>(a + b - 1));
  // Each branch writes the shared point once, between the two runs. This (0,0),(1,0) and other
  // (1,0),(2,0) meet at aLast and bFirst, giving (0,0),(1,0),(2,0): a + b − 1 = 3 points. When
  // both curves start or both end there, other is read backwards.
  if (SamePoint(aFirst, bFirst)) {
    AppendRun(joined, other, b - 1, 0);
    AppendRun(joined, *this, 1, a - 1);
  } else if (SamePoint(aFirst, bLast)) {
    AppendRun(joined, other, 0, b - 1);
    AppendRun(joined, *this, 1, a - 1);
  } else if (SamePoint(aLast, bFirst)) {
    AppendRun(joined, *this, 0, a - 1);
    AppendRun(joined, other, 1, b - 1);
  } else if (SamePoint(aLast, bLast)) {
    AppendRun(joined, *this, 0, a - 1);
    AppendRun(joined, other, b - 2, 0);
  } else {
    return false;
  }
  Points = std::move(joined);
  PointCount = a + b - 1;
  return true;
}

void SSegmentVector::BoxFromPoints() {
  if (PointCount < 1) return;
  // Locals: stores into Box could alias the points and would keep the loop in memory.
  const double* p = Points.data();
  double x0 = p[0], y0 = p[1], x1 = p[0], y1 = p[1];
  for (std::int32_t i = 1; i < PointCount; ++i) {
    const double x = p[2 * i], y = p[2 * i + 1];
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  Box = DBOX(x0, y0, x1, y1);
}

namespace {

// A piece's line a·x + b·y + c = 0, moved by the offset.
struct Line {
  double a, b, c;
};

Line MovedPiece(const SSegmentVector& curve, std::int32_t i, double offsetUm) {
  const DPOINT p = curve.Point(i), q = curve.Point(i + 1);
  Line line{q.y - p.y, p.x - q.x, 0.0};
  line.c = p.y * (q.x - p.x) - p.x * line.a;
  // Subtracting the normal's length times the offset shifts the line by offsetUm along (a, b). For
  // p (0,0), q (10,0) and 2 mm: a = 0, b = −10, c = −20000, giving the line y = −2000.
  line.c -= std::sqrt(line.a * line.a + line.b * line.b) * offsetUm;
  return line;
}

// The perpendicular to piece line through point p: b·x − a·y − (b·px − a·py) = 0.
Line PerpendicularThrough(const Line& piece, const DPOINT& p) {
  return {piece.b, -piece.a, -(piece.b * p.x - piece.a * p.y)};
}

void AddCorner(const Line& l, const Line& m, std::int32_t& count, std::vector<double>& out) {
  double x = 0.0, y = 0.0;
  // Parallel neighbours have no corner; a crossing at the origin is a real corner.
  if (!LineIntersection(l.a, l.b, l.c, m.a, m.b, m.c, x, y)) return;
  out.push_back(x);
  out.push_back(y);
  ++count;
}

}  // namespace

void OffsetPolyline(const SSegmentVector& curve, double distanceMm, std::int32_t& count,
                    std::vector<double>& points) {
  const std::int32_t n = curve.PointCount;
  if (n < 2) return;
  count = 0;
  points.clear();
  const double offsetUm = distanceMm * 1000.0;
  std::vector<Line> pieces;
  pieces.reserve(n - 1);
  for (std::int32_t i = 0; i + 1 < n; ++i) pieces.push_back(MovedPiece(curve, i, offsetUm));

  // The first and last points of a closed curve coincide, so the corner there is where the last
  // piece meets the first. The n − 1 corners then get a closing copy of the first: a five-point
  // square gives four corners and five points.
  if (curve.IsClosed()) {
    AddCorner(pieces[0], pieces[n - 2], count, points);
    for (std::int32_t j = 1; j <= n - 2; ++j) AddCorner(pieces[j - 1], pieces[j], count, points);
    if (count > 0) {
      points.push_back(points[0]);
      points.push_back(points[1]);
      ++count;
    }
    return;
  }
  // An open end has no neighbouring piece, so the moved first piece is cut by the perpendicular
  // through the first point, leaving that end exactly the offset away; the last end is found the
  // same way.
  AddCorner(pieces[0], PerpendicularThrough(pieces[0], curve.Point(0)), count, points);
  for (std::int32_t j = 1; j <= n - 2; ++j) AddCorner(pieces[j - 1], pieces[j], count, points);
  AddCorner(pieces[n - 2], PerpendicularThrough(pieces[n - 2], curve.Point(n - 1)), count,
            points);
}

namespace {

// Points on the centre lines still get a quadrant: straight above the centre is 1, and level with
// it is 3 when left of the centre and 4 otherwise.
int Quadrant(double x, double y, double cx, double cy) {
  if (x >= cx && y > cy) return 1;
  if (x < cx && y > cy) return 2;
  if (x < cx) return 3;
  return 4;
}

}  // namespace

void ArcBounds(double bx0, double by0, double bx1, double by1, double sx, double sy, double ex,
               double ey, double& minX, double& minY, double& maxX, double& maxY) {
  const double left = std::min(bx0, bx1), right = std::max(bx0, bx1);
  const double top = std::min(by0, by1), bottom = std::max(by0, by1);
  const double cx = (bx0 + bx1) / 2, cy = (by0 + by1) / 2;
  const int qs = Quadrant(sx, sy, cx, cy);
  const int qe = Quadrant(ex, ey, cx, cy);
  minX = std::min(sx, ex);
  maxX = std::max(sx, ex);
  minY = std::min(sy, ey);
  maxY = std::max(sy, ey);
  if (qs == qe) {
    // Within one quadrant the decreasing-angle arc moves toward larger x in quadrants 1 and 2 and
    // toward smaller x in 3 and 4. An end lying the other way means the arc runs nearly all the
    // way round and takes the whole box; so does an arc whose ends share an x.
    const bool direct = (qs <= 2) ? ex > sx : ex < sx;
    if (!direct) {
      minX = left, maxX = right, minY = top, maxY = bottom;
    }
    return;
  }
  // Walk toward decreasing angle: 1 -> 4 -> 3 -> 2 -> 1, widening at each axis crossed.
  for (int q = qs; q != qe; q = (q == 1) ? 4 : q - 1) {
    // Leaving quadrant 1 crosses the right-most point, leaving 4 the smaller-y one, leaving 3 the
    // left-most, and leaving 2 the larger-y one. A start in 1 and an end in 3 sets maxX to right
    // and minY to top.
    switch (q) {
      case 1: maxX = right; break;
      case 4: minY = top; break;
      case 3: minX = left; break;
      case 2: maxY = bottom; break;
    }
  }
}

void ArcSegmentBounds(double bx0, double by0, double bx1, double by1, double sx, double sy,
                      double ex, double ey, double& minX, double& minY, double& maxX,
                      double& maxY) {
  ArcBounds(bx0, by0, bx1, by1, sx, sy, ex, ey, minX, minY, maxX, maxY);
  minX = RoundHalfUp(minX);
  minY = RoundHalfUp(minY);
  maxX = RoundHalfUp(maxX);
  maxY = RoundHalfUp(maxY);
}

DBOX ArcSegmentBox(std::span<const double> p) {
  // p must hold at least eight doubles: box corners at 0 to 3, start at 4 and 5, end at 6 and 7.
  DBOX box;
  ArcSegmentBounds(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], box.x0, box.y0, box.x1,
                   box.y1);
  return box;
}
