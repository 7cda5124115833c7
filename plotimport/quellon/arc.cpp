// Arc routines: start angle and sweep of an arc record, and walking it in steps. The
// rounded constants of quellon_internal.h are part of the results callers compare with.
#include <cmath>

#include "plotimport/quellon/quellon_internal.h"

namespace quellon {

double PointDistance(ArcPoint p, ArcPoint q) { return std::hypot(q.x - p.x, q.y - p.y); }

double DirectionAngle(ArcPoint p, ArcPoint q) {
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  if (std::fabs(dx) >= 0.0001) return std::atan2(dy, dx);
  if (dy >= 0.0001) return kHalfPi;
  if (dy <= -0.0001) return -kHalfPi;
  return 0;
}

double TriangleAngle(double a, double b, double c) {
  if (a < 0.001 || b < 0.001 || c < 0.001) return 0;
  const double slack = a + b - c;
  if (slack < -0.0001 || std::fabs(slack) <= 0.0001) return kPi;  // the points lie on a line
  const double h = (a * a + b * b - c * c) / (2 * a * b);
  if (h <= -1 + 1e-6) return kPi;
  // Near +1 (a short chord of a large circle) the angle is small, not a half turn.
  if (h >= 1) return 0;
  return std::acos(h);
}

double ArcSideTest(ArcPoint centre, ArcPoint start, ArcPoint end) {
  const double v = (centre.x - end.x) * (start.y - end.y) - (start.x - end.x) * (centre.y - end.y);
  return std::fabs(v) < 0.00001 ? 0 : v;
}

}  // namespace quellon

using namespace quellon;

extern "C" {

void RV_COMPLE_ANGLE(const ArcRecord* arc, double* startAngle, double* sweep) {
  const double r = PointDistance(arc->centre, arc->start);
  const double chord = PointDistance(arc->start, arc->end);
  double angle = DirectionAngle(arc->centre, arc->start) * kDegreesPerRadian;
  if (angle < 0) angle += 360;
  double swept = 360;  // start and end coincide: a full circle
  if (chord >= 0.0001) {
    swept = TriangleAngle(r, r, chord) * kDegreesPerRadian;
    const double side = ArcSideTest(arc->centre, arc->start, arc->end);
    if (arc->direction == 1 ? side < 0 : side > 0) swept = std::fabs(360 - swept);
  }
  *startAngle = angle;
  *sweep = swept;
}

std::int32_t RV_COMPLIE_ARC(QuellonPointCallback callback, const ArcRecord* arc, double step) {
  double startAngle = 0, sweep = 0;
  RV_COMPLE_ANGLE(arc, &startAngle, &sweep);
  const double r = PointDistance(arc->centre, arc->start);
  if (sweep == 0 || arc->direction == 0) return 0;
  if (!(step >= 0.01)) step = 0.01;
  double angle = startAngle * kRadiansPerDegree;
  const double angleStep = step / r * arc->direction;
  const double steps = (r * sweep * kRadiansPerDegree) / step;
  // Truncated; a count beyond the int range (or none at all) is not walked point by point.
  const long long n = steps >= 1 && steps < 2147483647.0 ? static_cast<long long>(steps) : 0;

  double point[2] = {arc->start.x, arc->start.y};
  if (!callback(point)) return 0;
  for (long long i = 1; i < n; ++i) {
    angle += angleStep;
    point[0] = arc->centre.x + r * std::cos(angle);
    point[1] = arc->centre.y + r * std::sin(angle);
    if (!callback(point)) return 0;
  }
  point[0] = arc->end.x;
  point[1] = arc->end.y;
  return callback(point) ? 1 : 0;
}

}  // extern "C"
