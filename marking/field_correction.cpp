// Called once per stored or written step, so the per-axis trigonometry of the distortion
// model comes from tables for whole codes (the same formulas, so the same bits), and terms
// whose coefficients are zero are not computed at all.
#include "marking/field_correction.h"

#include <array>
#include <cmath>

#include "marking/layer_mark.h"
#include "marking/system_parameters.h"

namespace {

constexpr double kTwentyDegrees = 0.3490658503988659;
constexpr int kTableSize = 32769;  // |d| = 0 .. 32768

struct AxisTrig {
  double c, s, acosC;
};

AxisTrig ComputeTrig(double absD) {
  const double theta = 2 * absD * kTwentyDegrees * (1.0 / 32767);
  const double c = std::cos(theta);
  return {c, std::sin(theta), std::acos(c)};
}

const std::array<AxisTrig, kTableSize>& TrigTable() {
  static const auto table = [] {
    std::array<AxisTrig, kTableSize> t{};
    for (int i = 0; i < kTableSize; ++i) t[i] = ComputeTrig(i);
    return t;
  }();
  return table;
}

AxisTrig TrigOf(double d) {
  const double a = std::fabs(d);
  if (a < kTableSize && a == std::floor(a)) return TrigTable()[static_cast<int>(a)];
  return ComputeTrig(a);
}

// A span under 2 codes leaves no field to scale by.
bool SpanUsable(std::int32_t span) { return span >= 2; }

void LinearTerm(double dx, double dy, double hx, double hy, double& lx, double& ly) {
  lx = ly = 0;
  if (LinearAdPower == 1) {
    if (LinearAdAX != 0 && SpanUsable(GalvoSpanX)) lx = dx * LinearAdAX / hx;
    if (LinearAdAY != 0 && SpanUsable(GalvoSpanY)) ly = dy * LinearAdAY / hy;
    return;
  }
  if (LinearAdAX != 0 && SpanUsable(GalvoSpanX)) {
    lx = dx * dx * LinearAdAX / hx / hx;
    if (dx < 0) lx = -lx;
  }
  if (LinearAdAY != 0 && SpanUsable(GalvoSpanY)) {
    ly = dy * dy * LinearAdAY / hy / hy;
    if (dy < 0) ly = -ly;
  }
}

void TrigDistortion(double dx, double dy, double& px, double& py) {
  const AxisTrig tx = TrigOf(dx), ty = TrigOf(dy);
  const double cc = tx.c * ty.c;
  const double psi = std::acos(cc);
  double d = std::sqrt(1 - cc * cc);
  if (d == 0) d = 1;
  px = 16 * tx.s * psi / d - 16 * tx.acosC;
  py = 16 * ty.s * tx.c * psi / d - 16 * ty.acosC;
}

void PolynomialDistortion(double dx, double dy, double hx, double hy, double& px, double& py) {
  px = py = 0;
  if (!SpanUsable(GalvoSpanX) || !SpanUsable(GalvoSpanY)) return;
  const double qy = hy * 0.25, t = dy * 0.25;
  const double t3 = t * t * t, qy3 = qy * qy * qy;
  px = dx * t3 / qy3 / hx;
  const double qx = hx * 0.25, s = dx * 0.25;
  const double s3 = s * s * s, qx3 = qx * qx * qx;
  py = dy * s3 / qx3 / hy;
}

void DistortionTerm(double dx, double dy, double hx, double hy, double& ex, double& ey) {
  ex = ey = 0;
  const double ax = dx >= 0 ? AberrationAdAX : AberrationAdAX1;
  const double ay = dy >= 0 ? AberrationAdAY : AberrationAdAY1;
  if (ax == 0 && ay == 0) return;
  double px, py;
  if (AberrationAdPower == 2)
    TrigDistortion(dx, dy, px, py);
  else
    PolynomialDistortion(dx, dy, hx, hy, px, py);
  ex = dx >= 0 ? std::fabs(px) * ax : -std::fabs(px) * ax;
  ey = dy >= 0 ? std::fabs(py) * ay : -std::fabs(py) * ay;
}

void GradientTerm(double dx, double dy, double& gx, double& gy) {
  const double ax = dx >= 0 ? AberrationGrAX : AberrationGrAX1;
  const double ay = dy >= 0 ? AberrationGrAY : AberrationGrAY1;
  gx = ax != 0 ? std::sin(dx / 32767) * dy * ax * 0.001 : 0;
  gy = ay != 0 ? std::sin(dy / 32767) * dx * ay * 0.001 : 0;
}

// A term that is not a finite number leaves the axis uncorrected rather than reach the
// mirrors; the result is held to the code space.
double Finish(double base, double corrected) {
  const double v = std::isfinite(corrected) ? corrected : base;
  if (v < 0) return 0 - 32767.0;
  if (v > 65535) return 65535 - 32767.0;
  return v - 32767;
}

}  // namespace

bool FieldCorrectionIsPlain() {
  return LinearAdAX == 0 && LinearAdAY == 0 && AberrationAdAX == 0 && AberrationAdAX1 == 0 &&
         AberrationAdAY == 0 && AberrationAdAY1 == 0 && AberrationGrAX == 0 &&
         AberrationGrAX1 == 0 && AberrationGrAY == 0 && AberrationGrAY1 == 0;
}

void ApplyFieldCorrection(double& x, double& y, CLayerMark*, std::int32_t) {
  double u = 32767 - x, v = y - 32767;
  if (FlipFlag & 1) std::swap(u, v);
  if (FlipFlag & 2) v = -v;
  if (FlipFlag & 4) u = -u;
  const double X = u + 32767, Y = v + 32767;
  const double dx = X - 32767, dy = Y - 32767;
  const double hx = GalvoSpanX / 2.0, hy = GalvoSpanY / 2.0;
  double lx, ly, ex, ey, gx, gy;
  LinearTerm(dx, dy, hx, hy, lx, ly);
  DistortionTerm(dx, dy, hx, hy, ex, ey);
  GradientTerm(dx, dy, gx, gy);
  x = Finish(X, X + lx + ex + gx);
  y = Finish(Y, Y + ly + ey + gy);
}

void CLayerMark::ToGalvoSpace(double& x, double& y) const {
  double a = x, b = y;
  if (FlipFlag & 4) a = -a;
  if (FlipFlag & 2) b = -b;
  if (FlipFlag & 1) std::swap(a, b);
  x = 32767 - a;
  y = b + 32767;
}
