// Called once per stored or written step, so the trigonometry of the distortion and gradient
// terms comes from tables for whole codes (the same formulas, so the same bits), and terms
// whose coefficients are zero are not computed at all.
#include "marking/field_correction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "marking/layer_mark.h"
#include "marking/system_parameters.h"

namespace {

constexpr double kTwentyDegrees = 0.3490658503988659;
// The lens terms measure a point's distance from the centre in half fields.
constexpr int kHalfField = kEngineCentre;
// |d| = 0 .. the far edge.
constexpr int kTableSize = kEngineCodeMax - kEngineCentre + 1;
static_assert(kTableSize == 32769);

struct AxisTrig {
  double c, s, acosC;
};

AxisTrig ComputeTrig(double absD) {
  const double theta = 2 * absD * kTwentyDegrees * (1.0 / kHalfField);
  const double c = std::cos(theta);
  return {c, std::sin(theta), std::acos(c)};
}

inline double GradientSine(double d) { return std::sin(d / kHalfField); }

// For a whole |d|: the distortion's trigonometry, and the gradient's sine of d and of -d.
struct CodeTrig {
  AxisTrig axis;
  double sine[2];
};

const std::array<CodeTrig, kTableSize>& TrigTable() {
  static const auto table = [] {
    std::array<CodeTrig, kTableSize> t{};
    for (int i = 0; i < kTableSize; ++i)
      t[i] = {ComputeTrig(i), {GradientSine(i), GradientSine(-i)}};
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
  if (WholeCode(a, k)) return TrigTable()[k].axis;
  return ComputeTrig(a);
}

inline double GradientSineOf(double d) {
  int k;
  if (WholeCode(d, k)) return TrigTable()[k < 0 ? -k : k].sine[k < 0];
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
// mirrors; the sum is only held to the band.
inline double Finish(double base, double corrected) {
  return HoldToCorrectedBand(std::isfinite(corrected) ? corrected : base) - kEngineCentre;
}

inline void Correct(const FieldTerms& f, double& x, double& y) {
  double u = kEngineCentre - x, v = y - kEngineCentre;
  if (f.flip & 1) std::swap(u, v);
  if (f.flip & 2) v = -v;
  if (f.flip & 4) u = -u;
  const double X = u + kEngineCentre, Y = v + kEngineCentre;
  const double dx = X - kEngineCentre, dy = Y - kEngineCentre;
  double lx, ly, ex, ey, gx, gy;
  LinearTerm(f, dx, dy, lx, ly);
  DistortionTerm(f, dx, dy, ex, ey);
  GradientTerm(f, dx, dy, gx, gy);
  x = Finish(X, X + lx + ex + gx);
  y = Finish(Y, Y + ly + ey + gy);
}

// The trigonometric distortion for up to kBatch points in steps over the whole batch: the
// table look-ups, the arc cosines one after another, then plain loops without branches that
// run packed. Each point gets the same operations in the same order as Correct gives it.
constexpr std::size_t kBatch = 64;

struct alignas(64) TrigBatch {
  double X[kBatch], Y[kBatch], dx[kBatch], dy[kBatch], lx[kBatch], ly[kBatch];
  double cx[kBatch], sx[kBatch], ax[kBatch], sy[kBatch], ay[kBatch], cc[kBatch];
  double psi[kBatch], root[kBatch], sineX[kBatch], sineY[kBatch];
  int kx[kBatch], ky[kBatch];
  bool whole[kBatch];
};

// The mounting: X, Y and their offsets from the centre.
void MountBatch(const FieldTerms& f, const double* xy, std::size_t n, TrigBatch& b) {
  const bool swap = f.flip & 1;
  const double signU = f.flip & 4 ? -1.0 : 1.0, signV = f.flip & 2 ? -1.0 : 1.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double p = kEngineCentre - xy[2 * i], q = xy[2 * i + 1] - kEngineCentre;
    const double u = (swap ? q : p) * signU, v = (swap ? p : q) * signV;
    b.X[i] = u + kEngineCentre, b.Y[i] = v + kEngineCentre;
    b.dx[i] = b.X[i] - kEngineCentre, b.dy[i] = b.Y[i] - kEngineCentre;
  }
}

// Which offsets are whole codes inside the tables' reach, and those codes.
void WholeCodes(std::size_t n, TrigBatch& b) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128d reach = _mm_set1_pd(kTableSize), sign = _mm_set1_pd(-0.0);
  const auto whole = [&](__m128d v, __m128i& k) {
    k = _mm_cvttpd_epi32(v);
    return _mm_and_pd(_mm_cmpeq_pd(_mm_cvtepi32_pd(k), v),
                      _mm_cmplt_pd(_mm_andnot_pd(sign, v), reach));
  };
  for (; i + 2 <= n; i += 2) {
    __m128i kx, ky;
    const int mask = _mm_movemask_pd(_mm_and_pd(whole(_mm_load_pd(b.dx + i), kx),
                                                whole(_mm_load_pd(b.dy + i), ky)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b.kx + i), kx);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b.ky + i), ky);
    b.whole[i] = mask & 1, b.whole[i + 1] = mask >> 1;
  }
#endif
  for (; i < n; ++i) b.whole[i] = WholeCode(b.dx[i], b.kx[i]) && WholeCode(b.dy[i], b.ky[i]);
}

// The tables' values for each point; whole codes (all but a walk's ends) from the tables.
void LookUpBatch(std::size_t n, TrigBatch& b) {
  WholeCodes(n, b);
  const CodeTrig* table = TrigTable().data();
  for (std::size_t i = 0; i < n; ++i) {
    AxisTrig tx, ty;
    if (b.whole[i]) {
      const int kx = b.kx[i], ky = b.ky[i];
      const CodeTrig& x = table[kx < 0 ? -kx : kx];
      const CodeTrig& y = table[ky < 0 ? -ky : ky];
      tx = x.axis, ty = y.axis;
      b.sineX[i] = x.sine[kx < 0], b.sineY[i] = y.sine[ky < 0];
    } else {
      tx = TrigOf(b.dx[i]), ty = TrigOf(b.dy[i]);
      b.sineX[i] = GradientSineOf(b.dx[i]), b.sineY[i] = GradientSineOf(b.dy[i]);
    }
    b.cx[i] = tx.c, b.sx[i] = tx.s, b.ax[i] = tx.acosC, b.sy[i] = ty.s, b.ay[i] = ty.acosC;
    b.cc[i] = tx.c * ty.c;
  }
}

// sqrt(1 - cc * cc), 1 where that is 0; packed roots round as single ones.
void RootBatch(std::size_t n, TrigBatch& b) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128d one = _mm_set1_pd(1), zero = _mm_setzero_pd();
  for (; i + 2 <= n; i += 2) {
    const __m128d c = _mm_load_pd(b.cc + i);
    const __m128d d = _mm_sqrt_pd(_mm_sub_pd(one, _mm_mul_pd(c, c)));
    const __m128d none = _mm_cmpeq_pd(d, zero);
    _mm_store_pd(b.root + i, _mm_or_pd(_mm_and_pd(none, one), _mm_andnot_pd(none, d)));
  }
#endif
  for (; i < n; ++i) {
    const double d = std::sqrt(1 - b.cc[i] * b.cc[i]);
    b.root[i] = d == 0 ? 1 : d;
  }
}

// LinearTerm for one axis of a batch.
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

// The distortion and gradient terms and the sums, held as Finish holds them, for points from
// begin to n.
template <bool distortion>
void FinishPoints(const FieldTerms& f, double* xy, std::size_t begin, std::size_t n,
                  const TrigBatch& b) {
  for (std::size_t i = begin; i < n; ++i) {
    const double dx = b.dx[i], dy = b.dy[i];
    const bool right = dx >= 0, up = dy >= 0;
    const double kx = right ? f.distortionX : f.distortionX1;
    const double ky = up ? f.distortionY : f.distortionY1;
    double ex = 0, ey = 0;
    if constexpr (distortion) {
      const double px = 16 * b.sx[i] * b.psi[i] / b.root[i] - 16 * b.ax[i];
      const double py = 16 * b.sy[i] * b.cx[i] * b.psi[i] / b.root[i] - 16 * b.ay[i];
      if (kx != 0 || ky != 0) {
        ex = right ? std::fabs(px) * kx : -std::fabs(px) * kx;
        ey = up ? std::fabs(py) * ky : -std::fabs(py) * ky;
      }
    }
    const double gax = right ? f.gradientX : f.gradientX1;
    const double gay = up ? f.gradientY : f.gradientY1;
    const double gx = gax != 0 ? b.sineX[i] * dy * gax * 0.001 : 0;
    const double gy = gay != 0 ? b.sineY[i] * dx * gay * 0.001 : 0;
    xy[2 * i] = Finish(b.X[i], b.X[i] + b.lx[i] + ex + gx);
    xy[2 * i + 1] = Finish(b.Y[i], b.Y[i] + b.ly[i] + ey + gy);
  }
}

// FinishPoints four points at a time; returns how many it did. Choices become masks: both
// sides are computed and one is kept, which gives the chosen side's bits (-a * k is -(a * k)).
// Plain vector arithmetic, so the same code runs as pairs where nothing wider is at hand.
// Every helper taking or giving lanes is always inlined: a call between the AVX2 copy and a
// helper built without it would pass the lanes one way and take them back another.
using Lanes = double __attribute__((vector_size(32)));
using LaneMask = std::int64_t __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 4;

[[gnu::always_inline]] inline Lanes LoadLanes(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline Lanes Pick(const LaneMask& mask, const Lanes& yes, const Lanes& no) {
  return reinterpret_cast<Lanes>((mask & reinterpret_cast<LaneMask>(yes)) |
                                 (~mask & reinterpret_cast<LaneMask>(no)));
}

// fabs of each lane: the sign bit cleared.
[[gnu::always_inline]] inline Lanes Magnitude(const Lanes& v) {
  return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) &
                                 std::numeric_limits<std::int64_t>::max());
}

template <bool distortion>
[[gnu::always_inline]] inline std::size_t FinishLanes(const FieldTerms& f, double* xy,
                                                      std::size_t n, const TrigBatch& b) {
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const Lanes dx = LoadLanes(b.dx + i), dy = LoadLanes(b.dy + i);
    const LaneMask right = dx >= 0, up = dy >= 0;
    Lanes ex{}, ey{};
    if constexpr (distortion) {
      const Lanes kx = Pick(right, Lanes{} + f.distortionX, Lanes{} + f.distortionX1);
      const Lanes ky = Pick(up, Lanes{} + f.distortionY, Lanes{} + f.distortionY1);
      const Lanes psi = LoadLanes(b.psi + i), root = LoadLanes(b.root + i);
      const Lanes px = 16 * LoadLanes(b.sx + i) * psi / root - 16 * LoadLanes(b.ax + i);
      const Lanes py =
          16 * LoadLanes(b.sy + i) * LoadLanes(b.cx + i) * psi / root - 16 * LoadLanes(b.ay + i);
      const LaneMask any = (kx != 0) | (ky != 0);
      ex = Pick(any, Pick(right, Magnitude(px) * kx, -Magnitude(px) * kx), Lanes{});
      ey = Pick(any, Pick(up, Magnitude(py) * ky, -Magnitude(py) * ky), Lanes{});
    }
    const Lanes gax = Pick(right, Lanes{} + f.gradientX, Lanes{} + f.gradientX1);
    const Lanes gay = Pick(up, Lanes{} + f.gradientY, Lanes{} + f.gradientY1);
    const Lanes gx = Pick(gax != 0, LoadLanes(b.sineX + i) * dy * gax * 0.001, Lanes{});
    const Lanes gy = Pick(gay != 0, LoadLanes(b.sineY + i) * dx * gay * 0.001, Lanes{});
    const auto finish = [&](const Lanes& base, const Lanes& corrected)
                              __attribute__((always_inline)) {
      Lanes v = Pick(Magnitude(corrected) <= std::numeric_limits<double>::max(), corrected, base);
      v = Pick(v < kCorrectedLow, Lanes{} + kCorrectedLow, v);
      v = Pick(v > kCorrectedHigh, Lanes{} + kCorrectedHigh, v);
      return v - kEngineCentre;
    };
    const Lanes X = LoadLanes(b.X + i), Y = LoadLanes(b.Y + i);
    const Lanes x = finish(X, X + LoadLanes(b.lx + i) + ex + gx);
    const Lanes y = finish(Y, Y + LoadLanes(b.ly + i) + ey + gy);
    for (std::size_t k = 0; k < kLanes; ++k) xy[2 * (i + k)] = x[k], xy[2 * (i + k) + 1] = y[k];
  }
  return i;
}

template <bool distortion>
std::size_t FinishLanesPlain(const FieldTerms& f, double* xy, std::size_t n, const TrigBatch& b) {
  return FinishLanes<distortion>(f, xy, n, b);
}

#if defined(__GNUC__) && defined(__x86_64__)
template <bool distortion>
[[gnu::target("avx2")]] std::size_t FinishLanesWide(const FieldTerms& f, double* xy,
                                                    std::size_t n, const TrigBatch& b) {
  return FinishLanes<distortion>(f, xy, n, b);
}
#endif

template <bool distortion>
void FinishBatch(const FieldTerms& f, double* xy, std::size_t n, const TrigBatch& b) {
#if defined(__GNUC__) && defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  const std::size_t done = wide ? FinishLanesWide<distortion>(f, xy, n, b)
                                : FinishLanesPlain<distortion>(f, xy, n, b);
#else
  const std::size_t done = FinishLanesPlain<distortion>(f, xy, n, b);
#endif
  FinishPoints<distortion>(f, xy, done, n, b);
}

void CorrectTrigBatch(const FieldTerms& f, double* xy, std::size_t n) {
  TrigBatch b;
  const bool distortion = f.distortionX != 0 || f.distortionX1 != 0 || f.distortionY != 0 ||
                          f.distortionY1 != 0;
  MountBatch(f, xy, n, b);
  LookUpBatch(n, b);
  LinearAxis(f.linearX, f.spanX, f.linearPower, f.hx, b.dx, n, b.lx);
  LinearAxis(f.linearY, f.spanY, f.linearPower, f.hy, b.dy, n, b.ly);
  if (distortion) {
    for (std::size_t i = 0; i < n; ++i) b.psi[i] = std::acos(b.cc[i]);
    RootBatch(n, b);
  }
  distortion ? FinishBatch<true>(f, xy, n, b) : FinishBatch<false>(f, xy, n, b);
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
  // A batch pays for itself from a few points on: a walk's single point goes alone.
  constexpr std::size_t kFewPoints = 4;
  if (f.distortionPower != 2 || count < kFewPoints) {
    for (std::size_t i = 0; i < count; ++i) Correct(f, xy[2 * i], xy[2 * i + 1]);
    return;
  }
  for (std::size_t at = 0; at < count; at += kBatch) {
    const std::size_t n = count - at < kBatch ? count - at : kBatch;
    CorrectTrigBatch(f, xy + 2 * at, n);
  }
}

void DirectOutputCodes(const double* xy, std::size_t count, std::int32_t* codes) {
  // Corrected in batches, which read the settings once and share the table look-ups; every
  // corrected value lies in the band, so it fits the codes' type.
  double batch[2 * kBatch];
  for (std::size_t at = 0; at < count; at += kBatch) {
    const std::size_t n = count - at < kBatch ? count - at : kBatch;
    std::copy(xy + 2 * at, xy + 2 * (at + n), batch);
    ApplyFieldCorrection(batch, n);
    for (std::size_t k = 0; k < 2 * n; ++k)
      codes[2 * at + k] = static_cast<std::int32_t>(batch[k]);
  }
}

void CLayerMark::ToGalvoSpace(double& x, double& y) const {
  double a = x, b = y;
  if (FlipFlag & 4) a = -a;
  if (FlipFlag & 2) b = -b;
  if (FlipFlag & 1) std::swap(a, b);
  x = kEngineCentre - a;
  y = b + kEngineCentre;
}
