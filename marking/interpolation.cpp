// Curves become mirror motion on the direct paths: ellipses and arcs become polylines, and a
// polyline is walked step by step with the pen's waits, the laser switched around it.
#include <cmath>
#include <new>

#include "document/geometry.h"
#include "document/parameter_array.h"
#include "document/segment.h"
#include "marking/delay_timer.h"
#include "marking/engine_internal.h"
#include "marking/field_correction.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/mark_type.h"
#include "marking/marking_ui.h"
#include "marking/pen_set.h"

namespace {

constexpr double kTwoPi = 6.2831853071656;
constexpr std::int32_t kBigTurnDegrees = 40;

// The ellipse of half-axes a, b about the centre, as the walk projects onto it.
struct EllipseWalk {
  double a, b;

  void Project(double& px, double& py) const {
    const double k = py < 0 ? -1 : (py > 0 ? 1 : (px >= 0 ? -1 : 1));
    if (px >= a) {
      px = a, py = 0;
    } else if (px <= -a) {
      px = -a, py = 0;
    } else {
      py = k * b * std::sqrt(1 - px * px / (a * a));
    }
  }
  void ProjectEnd(double& px, double& py) const {
    if (py == 0) px = px >= 0 ? a : -a;
    Project(px, py);
  }
  static double StepSign(double px, double py) {
    return py < 0 ? -1 : (py > 0 ? 1 : (px >= 0 ? -1 : 1));
  }
};

// Walks the ellipse from the projected start toward decreasing angle, emitting a point
// whenever the chord from the last emitted one exceeds c (relative to r).
void WalkEllipse(const EllipseWalk& e, double cx, double cy, double sx, double sy,
                 double thetaS, double sweep, double r, double c, std::size_t capacity,
                 std::vector<double>& out) {
  double px = sx, py = sy, lastX = sx, lastY = sy;
  // Each turn moves x by one micrometre: a full turn is 4a of them. The cap keeps a
  // needle-thin ellipse, whose points never move, from walking for ever.
  const double maxTurns = 4 * e.a + 16;
  for (double turn = 0; turn < maxTurns; ++turn) {
    px += EllipseWalk::StepSign(px, py);
    e.Project(px, py);
    double progress = thetaS - VectorAngle(px, py);
    if (progress <= 0) progress += kTwoPi;
    if (progress >= sweep) break;
    if (std::hypot(px - lastX, py - lastY) / r > c) {
      const std::size_t n = out.size();
      if (n >= 2 && out[n - 2] == px + cx && out[n - 1] == py + cy) continue;
      out.push_back(px + cx);
      out.push_back(py + cy);
      lastX = px, lastY = py;
      if (out.size() / 2 >= capacity - 2) break;
    }
  }
}

void ReverseCurvePoints(std::vector<double>& points) {
  const std::size_t n = points.size() / 2;
  for (std::size_t i = 0; i < n / 2; ++i) {
    std::swap(points[2 * i], points[2 * (n - 1 - i)]);
    std::swap(points[2 * i + 1], points[2 * (n - 1 - i) + 1]);
  }
}

double DirectionDegrees(double dx, double dy) {
  double d = VectorAngle(dx, dy) * 180 / kShortPi;
  if (d > 180) d -= 360;
  return d;
}

}  // namespace

std::int32_t CLayerMark::EllipseToPoints(const SSegmentVector& segment, std::int32_t& count,
                                         std::vector<double>& points) const {
  return engine::EllipseToPoints(segment, *Pens, count, points);
}

std::int32_t engine::EllipseToPoints(const SSegmentVector& segment, const CParameterArray& pens,
                                     std::int32_t& count, std::vector<double>& points) {
  count = 0;
  points.clear();
  const bool isArc = segment.Code == META_ARC;
  if (segment.Points.size() < (isArc ? 9u : 8u)) return count = -1;
  const double* curve = segment.Points.data();
  const double x0 = curve[0], y0 = curve[1], x1 = curve[2], y1 = curve[3];
  const EllipseWalk e{(x1 - x0) / 2, (y1 - y0) / 2};
  if (e.a <= 0.01 && e.b <= 0.01) return count = -1;
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, r = (e.a + e.b) / 2;
  double phi = PenArcStepAngle(pens, DBOX(x0, y0, x1, y1));
  if (phi < 0.0005) phi = 0.005;
  double sx = curve[4] - cx, sy = curve[5] - cy, ex = curve[6] - cx, ey = curve[7] - cy;
  e.Project(sx, sy);
  e.ProjectEnd(ex, ey);
  const double thetaS = VectorAngle(sx, sy), thetaE = VectorAngle(ex, ey);
  double sweep = thetaS - thetaE;
  if (thetaE >= thetaS) sweep += kTwoPi;
  double n = std::trunc(sweep / phi);
  try {
    if (!(n > 0)) {
      points = {curve[4], curve[5], curve[6], curve[7]};
      return count = 2;
    }
    if ((sweep - n * phi) * 10 / phi > 5) n += 1;
    const double c = 2 * std::sin(sweep / n / 2);
    const auto capacity = static_cast<std::size_t>(kTwoPi / c + 10);
    points.reserve(2 * capacity + 4);
    points.push_back(curve[4]);
    points.push_back(curve[5]);
    WalkEllipse(e, cx, cy, sx, sy, thetaS, sweep, r, c, capacity, points);
    points.push_back(curve[6]);
    points.push_back(curve[7]);
  } catch (const std::bad_alloc&) {
    points.clear();
    marking_ui::ShowMessageBox("Alloc memory Error(2)", "Serious Error");
    return count = 0;
  }
  if (isArc && curve[8] < 0) ReverseCurvePoints(points);
  count = static_cast<std::int32_t>(points.size() / 2);
  return count;
}

engine::CurveWalk engine::CurveWalkOf(const SSegmentVector& curve, const CParameterArray& pens,
                                      std::vector<double>& scratch) {
  if (IsPointRun(curve.Code)) {
    const auto n = static_cast<std::int32_t>(curve.Points.size() / 2);
    return {true, curve.Points.data(), curve.PointCount < n ? curve.PointCount : n};
  }
  if (curve.Code != META_ELLIPSE && curve.Code != META_ARC) return {};
  const CurvePoints& p = curve.Points;
  if (p.size() < 4 || !(p[0] < p[2] && p[1] < p[3])) return {};
  std::int32_t count = 0;
  if (EllipseToPoints(curve, pens, count, scratch) <= 1) return {};
  return {true, scratch.data(), count};
}

void CLayerMark::StepSegment(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             std::int32_t step, std::int64_t wait) {
  engine::DirectStroke stroke(x1, y1, x2, y2, step);
  if (stroke.Empty()) return;
  StampDeadline();
  std::int32_t ox, oy;
  if (stroke.Short()) {
    // Shorter than one step: still one step, to the end. Skipping it would leave the
    // mirrors behind the beam: a jump would switch the laser on at the wrong place, and
    // an arc, whose chords are all shorter than the mark step, would not be drawn at all.
    DirectOutputCodes(x2, y2, ox, oy);
    engine::WaitTicks(wait);
    OutputGalvoPoint(ox, oy);
    PreviewPoint(ox, oy);
    StampDeadline();
    return;
  }
  for (std::int64_t x, y; stroke.Next(x, y);) {
    DirectOutputCodes(static_cast<double>(x), static_cast<double>(y), ox, oy);
    engine::WaitTicks(wait);
    OutputGalvoPoint(ox, oy);
    StampDeadline();
    PreviewPoint(ox, oy);
    // A stop ends the stroke where it is: its end written now would be slewed to with the
    // laser still on.
    if (engine::StepStopped(Run())) return;
  }
  DirectOutputCodes(x2, y2, ox, oy);
  OutputGalvoPoint(ox, oy);
  PreviewPoint(ox, oy);
  StampDeadline();
}

void CLayerMark::JumpTo(std::int32_t x, std::int32_t y, std::int32_t step, std::int64_t wait) {
  if (Motion().continuous)
    MoveContinuous(BeamX, BeamY, x, y, 0, 0, 0);
  else
    StepSegment(BeamX, BeamY, x, y, step, wait);
  BeamX = x, BeamY = y;
}

void CLayerMark::MarkTo(std::int32_t x, std::int32_t y, std::int32_t start, std::int32_t end,
                        const engine::PenTiming& t) {
  if (Motion().continuous)
    MoveContinuous(BeamX, BeamY, x, y, 1, start, end);
  else
    StepSegment(BeamX, BeamY, x, y, t.markStep, t.markWait);
  BeamX = x, BeamY = y;
}

void CLayerMark::MarkPolyline(std::int32_t count, const double* points, std::int32_t raw) {
  const engine::PenTiming t = engine::ReadPenTiming(*Pens);
  double px = BeamX, py = BeamY;
  if (count >= 1) engine::PointAt(points, raw, 0, px, py);
  StampDeadline();
  if (count == 2) {
    double qx, qy;
    engine::PointAt(points, raw, 1, qx, qy);
    JumpTo(engine::EngineCode(px), engine::EngineCode(py), t.jumpStep, t.jumpWait);
    StampDeadline();
    engine::WaitTicks(t.onWait);
    // A stop during the jump leaves the laser off: the stroke is not begun.
    if (Run().StopRequested()) return;
    LaserOn();
    MarkTo(engine::EngineCode(qx), engine::EngineCode(qy), 1, 1, t);
    StampDeadline();
    engine::WaitTicks(t.endWait);
    LaserOff();
    return;
  }
  double previous = 0;
  for (std::int32_t i = 1; i < count; ++i) {
    double qx, qy;
    engine::PointAt(points, raw, i, qx, qy);
    const double direction = DirectionDegrees(qx - px, qy - py);
    std::int32_t turn = 0;
    if (i == 1) {
      engine::WaitTicks(t.endWait);
      LaserOff();
      JumpTo(engine::EngineCode(px), engine::EngineCode(py), t.jumpStep, t.jumpWait);
      StampDeadline();
      engine::WaitTicks(t.onWait);
      if (Run().StopRequested()) break;
      LaserOn();
      StampDeadline();
      engine::WaitTicks(t.longJumpWait);
    } else {
      turn = std::abs(RoundHalfUp(direction) - RoundHalfUp(previous));
      if (turn > 180) turn = 360 - turn;
      if (turn >= kBigTurnDegrees) engine::WaitTicks(t.bigAngleWait);
    }
    const bool big = turn >= kBigTurnDegrees;
    const std::int32_t start = i == 1 ? 1 : (i == count - 1 ? 0 : big);
    const std::int32_t end = i == 1 ? 0 : (i == count - 1 ? 1 : big);
    MarkTo(engine::EngineCode(qx), engine::EngineCode(qy), start, end, t);
    StampDeadline();
    px = qx, py = qy, previous = direction;
    ++VertexCount;
    if (engine::StepStopped(Run())) break;
  }
  StampDeadline();
  engine::WaitTicks(t.endWait);
  LaserOff();
}
