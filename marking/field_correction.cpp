// Called once per stored or written step, so the trigonometry of the distortion and gradient
// terms comes from tables for whole codes (the same formulas, so the same bits), and terms
// whose coefficients are zero are not computed at all.
#include "marking/field_correction.h"

#include <array>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The whole code a value is, if it is one inside the tables' reach.
inline bool WholeCode(double a, int& k) {
  if (!(a > -kTableSize && a < kTableSize)) return false;
  k = static_cast<int>(a);
  return k == a;
}

inline AxisTrig TrigOf(double d) {
  const double a = std::fabs(d);
  int k;
  if (WholeCode(a, k)) return TrigTable()[k];
  return ComputeTrig(a);
}

inline double GradientSine(double d) { return std::sin(d / 32767); }

// sin(d / 32767) for d = -32768 .. 32768.
const std::array<double, 2 * kTableSize - 1>& GradientSineTable() {
  static const auto table = [] {
    std::array<double, 2 * kTableSize - 1> t{};
    for (int i = 0; i < 2 * kTableSize - 1; ++i) t[i] = GradientSine(i - (kTableSize - 1));
    return t;
  }();
  return table;
}

inline double GradientSineOf(double d) {
  int k;
  if (WholeCode(d, k)) return GradientSineTable()[k + (kTableSize - 1)];
  return GradientSine(d);
}

// The correction's settings, read once for a batch of points.
struct FieldTerms {
  unsigned flip;
  double hx, hy;
  bool spanX, spanY;  // a span under 2 codes leaves no field to scale by
  std::int32_t linearPower, distortionPower;
  double linearX, linearY;
  double distortionX, distortionX1, distortionY, distortionY1;
  double gradientX, gradientX1, gradientY, gradientY1;
};

FieldTerms CurrentTerms() {
  return {FlipFlag,        GalvoSpanX / 2.0, GalvoSpanY / 2.0, GalvoSpanX >= 2, GalvoSpanY >= 2,
          LinearAdPower,   AberrationAdPower, LinearAdAX,     double(LinearAdAY),
          AberrationAdAX,  AberrationAdAX1,  AberrationAdAY,   AberrationAdAY1, AberrationGrAX,
          AberrationGrAX1, AberrationGrAY,   AberrationGrAY1};
}

inline void LinearTerm(const FieldTerms& f, double dx, double dy, double& lx, double& ly) {
  const double hx = f.hx, hy = f.hy;
  lx = ly = 0;
  if (f.linearPower == 1) {
    if (f.linearX != 0 && f.spanX) lx = dx * f.linearX / hx;
    if (f.linearY != 0 && f.spanY) ly = dy * f.linearY / hy;
    return;
  }
  if (f.linearX != 0 && f.spanX) {
    lx = dx * dx * f.linearX / hx / hx;
    if (dx < 0) lx = -lx;
  }
  if (f.linearY != 0 && f.spanY) {
    ly = dy * dy * f.linearY / hy / hy;
    if (dy < 0) ly = -ly;
  }
}

inline void TrigDistortion(double dx, double dy, double& px, double& py) {
  const AxisTrig tx = TrigOf(dx), ty = TrigOf(dy);
  const double cc = tx.c * ty.c;
  const double psi = std::acos(cc);
  double d = std::sqrt(1 - cc * cc);
  if (d == 0) d = 1;
  px = 16 * tx.s * psi / d - 16 * tx.acosC;
  py = 16 * ty.s * tx.c * psi / d - 16 * ty.acosC;
}

inline void PolynomialDistortion(const FieldTerms& f, double dx, double dy, double& px,
                                 double& py) {
  const double hx = f.hx, hy = f.hy;
  px = py = 0;
  if (!f.spanX || !f.spanY) return;
  const double qy = hy * 0.25, t = dy * 0.25;
  const double t3 = t * t * t, qy3 = qy * qy * qy;
  px = dx * t3 / qy3 / hx;
  const double qx = hx * 0.25, s = dx * 0.25;
  const double s3 = s * s * s, qx3 = qx * qx * qx;
  py = dy * s3 / qx3 / hy;
}

inline void DistortionTerm(const FieldTerms& f, double dx, double dy, double& ex, double& ey) {
  ex = ey = 0;
  const double ax = dx >= 0 ? f.distortionX : f.distortionX1;
  const double ay = dy >= 0 ? f.distortionY : f.distortionY1;
  if (ax == 0 && ay == 0) return;
  double px, py;
  if (f.distortionPower == 2)
    TrigDistortion(dx, dy, px, py);
  else
    PolynomialDistortion(f, dx, dy, px, py);
  ex = dx >= 0 ? std::fabs(px) * ax : -std::fabs(px) * ax;
  ey = dy >= 0 ? std::fabs(py) * ay : -std::fabs(py) * ay;
}

inline void GradientTerm(const FieldTerms& f, double dx, double dy, double& gx, double& gy) {
  const double ax = dx >= 0 ? f.gradientX : f.gradientX1;
  const double ay = dy >= 0 ? f.gradientY : f.gradientY1;
  gx = ax != 0 ? GradientSineOf(dx) * dy * ax * 0.001 : 0;
  gy = ay != 0 ? GradientSineOf(dy) * dx * ay * 0.001 : 0;
}

// A term that is not a finite number leaves the axis uncorrected rather than reach the
// mirrors; the result is held to the code space.
inline double Finish(double base, double corrected) {
  const double v = std::isfinite(corrected) ? corrected : base;
  if (v < 0) return 0 - 32767.0;
  if (v > 65535) return 65535 - 32767.0;
  return v - 32767;
}

inline void Correct(const FieldTerms& f, double& x, double& y) {
  double u = 32767 - x, v = y - 32767;
  if (f.flip & 1) std::swap(u, v);
  if (f.flip & 2) v = -v;
  if (f.flip & 4) u = -u;
  const double X = u + 32767, Y = v + 32767;
  const double dx = X - 32767, dy = Y - 32767;
  double lx, ly, ex, ey, gx, gy;
  LinearTerm(f, dx, dy, lx, ly);
  DistortionTerm(f, dx, dy, ex, ey);
  GradientTerm(f, dx, dy, gx, gy);
  x = Finish(X, X + lx + ex + gx);
  y = Finish(Y, Y + ly + ey + gy);
}

// The trigonometric distortion for up to kBatch points in steps over the whole batch, so the
// arc cosines follow one another and the roots and divisions run packed: each point gets
// the same operations in the same order as Correct gives it.
constexpr std::size_t kBatch = 64;

// px and py of points i and i + 1 at once (packed roots and divisions round as single ones).
inline std::size_t TrigPairs(std::size_t n, const double* cc, const double* psi, const double* sx,
                             const double* cx, const double* ax, const double* sy,
                             const double* ay, double* px, double* py) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128d one = _mm_set1_pd(1), sixteen = _mm_set1_pd(16), zero = _mm_setzero_pd();
  for (; i + 2 <= n; i += 2) {
    const __m128d c = _mm_loadu_pd(cc + i), angle = _mm_loadu_pd(psi + i);
    __m128d d = _mm_sqrt_pd(_mm_sub_pd(one, _mm_mul_pd(c, c)));
    const __m128d none = _mm_cmpeq_pd(d, zero);
    d = _mm_or_pd(_mm_and_pd(none, one), _mm_andnot_pd(none, d));
    const __m128d x = _mm_div_pd(_mm_mul_pd(_mm_mul_pd(sixteen, _mm_loadu_pd(sx + i)), angle), d);
    _mm_storeu_pd(px + i, _mm_sub_pd(x, _mm_mul_pd(sixteen, _mm_loadu_pd(ax + i))));
    const __m128d y = _mm_div_pd(
        _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(sixteen, _mm_loadu_pd(sy + i)), _mm_loadu_pd(cx + i)),
                   angle),
        d);
    _mm_storeu_pd(py + i, _mm_sub_pd(y, _mm_mul_pd(sixteen, _mm_loadu_pd(ay + i))));
  }
#endif
  return i;
}

// LinearTerm for one axis of a batch; plain loops, so the divisions run packed.
void LinearAxis(double coefficient, bool span, std::int32_t power, double h, const double* d,
                std::size_t n, double* out) {
  if (coefficient == 0 || !span) {
    for (std::size_t i = 0; i < n; ++i) out[i] = 0;
  } else if (power == 1) {
    for (std::size_t i = 0; i < n; ++i) out[i] = d[i] * coefficient / h;
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const double v = d[i] * d[i] * coefficient / h / h;
      out[i] = d[i] < 0 ? -v : v;
    }
  }
}

void CorrectTrigBatch(const FieldTerms& f, double* xy, std::size_t n) {
  double X[kBatch], Y[kBatch], lx[kBatch], ly[kBatch], gx[kBatch], gy[kBatch];
  double dxs[kBatch], dys[kBatch];
  double cx[kBatch], sx[kBatch], ax[kBatch], sy[kBatch], ay[kBatch], cc[kBatch], psi[kBatch];
  double px[kBatch], py[kBatch];
  const AxisTrig* trig = TrigTable().data();
  const double* sine = GradientSineTable().data() + (kTableSize - 1);
  const bool gradientX = f.gradientX != 0 || f.gradientX1 != 0;
  const bool gradientY = f.gradientY != 0 || f.gradientY1 != 0;
  for (std::size_t i = 0; i < n; ++i) {
    double u = 32767 - xy[2 * i], v = xy[2 * i + 1] - 32767;
    if (f.flip & 1) std::swap(u, v);
    if (f.flip & 2) v = -v;
    if (f.flip & 4) u = -u;
    X[i] = u + 32767, Y[i] = v + 32767;
    const double dx = X[i] - 32767, dy = Y[i] - 32767;
    dxs[i] = dx, dys[i] = dy;
    int kx, ky;
    AxisTrig tx, ty;
    double sineX, sineY;
    if (WholeCode(dx, kx) && WholeCode(dy, ky)) {
      tx = trig[kx < 0 ? -kx : kx], ty = trig[ky < 0 ? -ky : ky];
      sineX = sine[kx], sineY = sine[ky];
    } else {
      tx = TrigOf(dx), ty = TrigOf(dy);
      sineX = GradientSineOf(dx), sineY = GradientSineOf(dy);
    }
    const double gax = dx >= 0 ? f.gradientX : f.gradientX1;
    const double gay = dy >= 0 ? f.gradientY : f.gradientY1;
    gx[i] = gradientX && gax != 0 ? sineX * dy * gax * 0.001 : 0;
    gy[i] = gradientY && gay != 0 ? sineY * dx * gay * 0.001 : 0;
    cx[i] = tx.c, sx[i] = tx.s, ax[i] = tx.acosC, sy[i] = ty.s, ay[i] = ty.acosC;
    cc[i] = tx.c * ty.c;
  }
  LinearAxis(f.linearX, f.spanX, f.linearPower, f.hx, dxs, n, lx);
  LinearAxis(f.linearY, f.spanY, f.linearPower, f.hy, dys, n, ly);
  for (std::size_t i = 0; i < n; ++i) psi[i] = std::acos(cc[i]);
  for (std::size_t i = TrigPairs(n, cc, psi, sx, cx, ax, sy, ay, px, py); i < n; ++i) {
    double d = std::sqrt(1 - cc[i] * cc[i]);
    d = d == 0 ? 1 : d;
    px[i] = 16 * sx[i] * psi[i] / d - 16 * ax[i];
    py[i] = 16 * sy[i] * cx[i] * psi[i] / d - 16 * ay[i];
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = X[i] - 32767, dy = Y[i] - 32767;
    const double kx = dx >= 0 ? f.distortionX : f.distortionX1;
    const double ky = dy >= 0 ? f.distortionY : f.distortionY1;
    double ex = 0, ey = 0;
    if (kx != 0 || ky != 0) {
      ex = dx >= 0 ? std::fabs(px[i]) * kx : -std::fabs(px[i]) * kx;
      ey = dy >= 0 ? std::fabs(py[i]) * ky : -std::fabs(py[i]) * ky;
    }
    xy[2 * i] = Finish(X[i], X[i] + lx[i] + ex + gx[i]);
    xy[2 * i + 1] = Finish(Y[i], Y[i] + ly[i] + ey + gy[i]);
  }
}

}  // namespace

bool FieldCorrectionIsPlain() {
  return LinearAdAX == 0 && LinearAdAY == 0 && AberrationAdAX == 0 && AberrationAdAX1 == 0 &&
         AberrationAdAY == 0 && AberrationAdAY1 == 0 && AberrationGrAX == 0 &&
         AberrationGrAX1 == 0 && AberrationGrAY == 0 && AberrationGrAY1 == 0;
}

void ApplyFieldCorrection(double& x, double& y, CLayerMark*, std::int32_t) {
  Correct(CurrentTerms(), x, y);
}

void ApplyFieldCorrection(double* xy, std::size_t count) {
  const FieldTerms f = CurrentTerms();
  if (f.distortionPower != 2) {
    for (std::size_t i = 0; i < count; ++i) Correct(f, xy[2 * i], xy[2 * i + 1]);
    return;
  }
  for (std::size_t at = 0; at < count; at += kBatch) {
    const std::size_t n = count - at < kBatch ? count - at : kBatch;
    CorrectTrigBatch(f, xy + 2 * at, n);
  }
}

void CLayerMark::ToGalvoSpace(double& x, double& y) const {
  double a = x, b = y;
  if (FlipFlag & 4) a = -a;
  if (FlipFlag & 2) b = -b;
  if (FlipFlag & 1) std::swap(a, b);
  x = 32767 - a;
  y = b + 32767;
}
