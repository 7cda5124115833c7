// TCanvas: figures rasterised pixel by pixel on the surface's image with the GDI rules
// (end pixels, right and bottom edges left out; ROP2 pen modes on RGB values; cosmetic
// pen patterns). Only the part inside the image is touched, so a figure on a canvas far
// larger than its image costs what its visible part costs. The image's pixels are taken
// once per figure and written directly; a line is clipped to the image before its walk.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "platform/vcl/vcl_graphics.h"
#include "platform/vcl/vcl_internal.h"

namespace vcl {
struct CanvasTarget {
  QImage* image = nullptr;
  std::uint8_t* bits = nullptr;  // the image's 32-bit pixels, valid for one canvas operation
  std::ptrdiff_t stride = 0;     // bytes per image line
  TPoint origin;  // canvas point of image pixel (0, 0)
  int left = 0, top = 0, right = 0, bottom = 0;  // drawable canvas area, right/bottom excluded

  bool Inside(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  // Byte offset of a canvas point inside the drawable area.
  std::ptrdiff_t Offset(long long x, long long y) const {
    return static_cast<std::ptrdiff_t>(y - origin.y) * stride +
           static_cast<std::ptrdiff_t>(x - origin.x) * 4;
  }
  std::uint32_t* At(std::ptrdiff_t offset) const {
    return reinterpret_cast<std::uint32_t*>(bits + offset);
  }
  std::uint32_t* Pixel(int x, int y) const { return At(Offset(x, y)); }
};
}  // namespace vcl

namespace vcl {
namespace {

constexpr double kEps = 1e-9;

// TColor (0x00BBGGRR) to and from the image's 0xAARRGGBB.
std::uint32_t ToRgb(TColor color) {
  const auto c = static_cast<std::uint32_t>(ColorToRGB(color));
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
TColor FromRgb(std::uint32_t p) {
  return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
}

std::uint32_t Combine(TPenMode mode, std::uint32_t dst, std::uint32_t pen) {
  std::uint32_t r = 0;
  switch (mode) {
    case pmBlack: r = 0; break;
    case pmWhite: r = 0xFFFFFF; break;
    case pmNop: r = dst; break;
    case pmNot: r = ~dst; break;
    case pmCopy: r = pen; break;
    case pmNotCopy: r = ~pen; break;
    case pmMergePenNot: r = pen | ~dst; break;
    case pmMaskPenNot: r = pen & ~dst; break;
    case pmMergeNotPen: r = ~pen | dst; break;
    case pmMaskNotPen: r = ~pen & dst; break;
    case pmMerge: r = pen | dst; break;
    case pmNotMerge: r = ~(pen | dst); break;
    case pmMask: r = pen & dst; break;
    case pmNotMask: r = ~(pen & dst); break;
    case pmXor: r = pen ^ dst; break;
    case pmNotXor: r = ~(pen ^ dst); break;
  }
  return 0xFF000000u | (r & 0xFFFFFF);
}

// The pen modes as pixel operations; copy and XOR, the ones the system draws with, get
// their own loops. Colours from ToRgb have no bits above the RGB ones.
struct CopyOp {
  std::uint32_t operator()(std::uint32_t, std::uint32_t pen) const { return 0xFF000000u | pen; }
};
struct XorOp {
  std::uint32_t operator()(std::uint32_t dst, std::uint32_t pen) const {
    return 0xFF000000u | ((dst ^ pen) & 0xFFFFFF);
  }
};
struct ModeOp {
  TPenMode mode;
  std::uint32_t operator()(std::uint32_t dst, std::uint32_t pen) const {
    return Combine(mode, dst, pen);
  }
};
template <typename F>
void WithOp(TPenMode mode, F&& f) {
  if (mode == pmCopy) f(CopyOp{});
  else if (mode == pmXor) f(XorOp{});
  else f(ModeOp{mode});
}

// Which pixels of a styled line are drawn; position counts pixels along the figure.
struct PenPattern {
  std::array<int, 6> dashes{};  // on, off, on, off ...; count 0: solid
  int count = 0;
  int period = 0;

  explicit PenPattern(const TPen& pen) {
    TPenStyle style = pen.Width > 1 ? psSolid : pen.Style;
    auto set = [&](std::initializer_list<int> d) {
      std::copy(d.begin(), d.end(), dashes.begin());
      count = static_cast<int>(d.size());
    };
    switch (style) {
      case psDash: set({18, 6}); break;
      case psDot: set({3, 3}); break;
      case psDashDot: set({9, 6, 3, 6}); break;
      case psDashDotDot: set({9, 3, 3, 3, 3, 3}); break;
      default: break;
    }
    for (int i = 0; i < count; ++i) period += dashes[i];
  }
  bool Solid() const { return count == 0; }
  bool On(long long position) const {
    if (Solid()) return true;
    int p = static_cast<int>(((position % period) + period) % period);
    for (int i = 0; i < count; ++i) {
      if (p < dashes[i]) return i % 2 == 0;
      p -= dashes[i];
    }
    return true;
  }
};

// Walks a styled pattern pixel by pixel from a position, without a division per pixel.
struct PatternCursor {
  const PenPattern& pattern;
  int dash = 0;  // index into dashes; even ones are drawn
  int left = 0;  // pixels left in this dash

  PatternCursor(const PenPattern& p, long long position) : pattern(p) {
    int at = static_cast<int>(((position % p.period) + p.period) % p.period);
    while (at >= p.dashes[dash]) at -= p.dashes[dash++];
    left = p.dashes[dash] - at;
  }
  bool On() const { return dash % 2 == 0; }
  void Next() {
    if (--left > 0) return;
    if (++dash == pattern.count) dash = 0;
    left = pattern.dashes[dash];
  }
};

// Sets pixels for one figure: the pen colour where the pattern is on, the brush colour in
// the gaps when the brush is solid (the opaque background), each through the pen mode.
struct Painter {
  const CanvasTarget& t;
  TPenMode mode;
  std::uint32_t pen;
  std::uint32_t gap;
  bool gaps;
  PenPattern pattern;

  Painter(const CanvasTarget& target, const TPen& p, const TBrush& b)
      : t(target), mode(p.Mode), pen(ToRgb(p.Color)), gap(ToRgb(b.Color)),
        gaps(b.Style == bsSolid), pattern(p) {}

  void Set(int x, int y, std::uint32_t rgb) const {
    std::uint32_t* px = t.Pixel(x, y);
    *px = Combine(mode, *px, rgb);
  }
  void Stroke(int x, int y, long long position) const {
    if (!t.Inside(x, y)) return;
    if (pattern.On(position)) Set(x, y, pen);
    else if (gaps) Set(x, y, gap);
  }
  // Horizontal span x0..x1 (inclusive) of one colour, clipped.
  void Span(int y, int x0, int x1, std::uint32_t rgb) const {
    if (y < t.top || y >= t.bottom) return;
    x0 = std::max(x0, t.left);
    x1 = std::min(x1, t.right - 1);
    if (x0 > x1) return;
    std::uint32_t* row = t.Pixel(x0, y);
    const int n = x1 - x0 + 1;
    WithOp(mode, [&](auto op) {
      for (int i = 0; i < n; ++i) row[i] = op(row[i], rgb);
    });
  }
};

// ---- Lines -------------------------------------------------------------------------------

// Minor-axis step of the line pixel i: i * minor / major rounded to nearest, halves up.
long long MinorStep(long long i, long long minor, long long major) {
  return (2 * i * minor + major) / (2 * major);
}

long long CeilDiv(long long a, long long b) {  // b > 0
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The first pixel index in lo..hi whose minor step is at least k (hi + 1 when none):
// MinorStep(i) >= k  <=>  2 i minor + major >= 2 major k.
long long FirstStepAtLeast(long long k, long long lo, long long hi, long long minor,
                           long long major) {
  const long long need = major * (2 * k - 1);
  const long long i = minor == 0 ? (need <= 0 ? lo : hi + 1) : CeilDiv(need, 2 * minor);
  return std::clamp(i, lo, hi + 1);
}

// The axes of the line from a towards b: pixel i lies at major a + sMaj i and minor
// a + sMin MinorStep(i), for i in 0..n-1 (the end pixel left out).
struct LineAxes {
  long long n = 0, minor = 0;
  bool xMajor = true;
  int sMaj = 1, sMin = 1;
  long long aMaj = 0, aMin = 0;

  LineAxes(TPoint a, TPoint b) {
    const long long dx = b.x - a.x, dy = b.y - a.y;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    n = std::max(adx, ady);
    xMajor = adx >= ady;
    sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
    sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    aMaj = xMajor ? a.x : a.y;
    aMin = xMajor ? a.y : a.x;
    minor = xMajor ? ady : adx;
  }
  long long Minor(long long i) const { return aMin + sMin * MinorStep(i, minor, n); }
};

// The part of a line inside the target: pixels from..to of the unclipped walk, the byte
// offset of pixel from, and the incremental state that steps the minor axis exactly as
// MinorStep does (rem is (2 i minor + n) mod 2n).
struct LineRun {
  long long from = 0, to = -1;
  std::ptrdiff_t offset = 0, majStep = 0, minStep = 0;
  long long rem = 0, inc = 0, wrap = 0;

  // To the next pixel; without a branch, as the minor steps come irregularly.
  void Step() {
    offset += majStep;
    rem += inc;
    if (rem >= wrap) rem -= wrap, offset += minStep;
  }
};

// Sets the offset and stepping state of the run at its pixel from.
void StartRun(const CanvasTarget& t, const LineAxes& l, LineRun& run) {
  const bool first = run.from == 0;  // pixel 0 is the start point, without a division
  const long long maj = l.aMaj + l.sMaj * run.from, min = first ? l.aMin : l.Minor(run.from);
  run.offset = l.xMajor ? t.Offset(maj, min) : t.Offset(min, maj);
  const std::ptrdiff_t x = 4, y = t.stride;
  run.majStep = l.sMaj * (l.xMajor ? x : y);
  run.minStep = l.sMin * (l.xMajor ? y : x);
  run.wrap = 2 * l.n;
  run.inc = 2 * l.minor;
  run.rem = first ? l.n : (2 * run.from * l.minor + l.n) % run.wrap;
}

bool ClipLine(const CanvasTarget& t, const LineAxes& l, TPoint a, TPoint b, LineRun& run) {
  if (l.n == 0) return false;
  if (t.Inside(a.x, a.y) && t.Inside(b.x, b.y)) {
    // Every pixel lies in the box of the end points: nothing to clip.
    run.from = 0;
    run.to = l.n - 1;
    StartRun(t, l, run);
    return true;
  }
  // Both end points beyond one edge: no pixel either.
  if ((a.x < t.left && b.x < t.left) || (a.x >= t.right && b.x >= t.right) ||
      (a.y < t.top && b.y < t.top) || (a.y >= t.bottom && b.y >= t.bottom))
    return false;
  const long long majLo = l.xMajor ? t.left : t.top, majHi = (l.xMajor ? t.right : t.bottom) - 1;
  const long long minLo = l.xMajor ? t.top : t.left, minHi = (l.xMajor ? t.bottom : t.right) - 1;
  // i range from the major axis, then narrowed by the minor one (the step is monotone in i).
  long long lo = l.sMaj > 0 ? majLo - l.aMaj : l.aMaj - majHi;
  long long hi = l.sMaj > 0 ? majHi - l.aMaj : l.aMaj - majLo;
  lo = std::max(lo, 0LL);
  hi = std::min(hi, l.n - 1);
  if (lo > hi) return false;
  const long long kLo = l.sMin > 0 ? minLo - l.aMin : l.aMin - minHi;
  const long long kHi = l.sMin > 0 ? minHi - l.aMin : l.aMin - minLo;
  run.from = FirstStepAtLeast(kLo, lo, hi, l.minor, l.n);
  run.to = FirstStepAtLeast(kHi + 1, lo, hi, l.minor, l.n) - 1;
  if (run.from > run.to) return false;
  StartRun(t, l, run);
  return true;
}

// Everything a figure of lines needs, fixed once per canvas operation.
struct LinePen {
  const CanvasTarget& t;
  PenPattern pattern;
  std::uint32_t pen, gap;
  bool gaps;
  int width;

  LinePen(const CanvasTarget& target, const TPen& p, const TBrush& b)
      : t(target), pattern(p), pen(ToRgb(p.Color)), gap(ToRgb(b.Color)),
        gaps(b.Style == bsSolid), width(p.Width) {}
};

template <typename Op>
void ThinRun(const LinePen& lp, Op op, LineRun r) {
  for (long long i = r.from; i <= r.to; ++i) {
    std::uint32_t* px = lp.t.At(r.offset);
    *px = op(*px, lp.pen);
    r.Step();
  }
}

template <typename Op>
void StyledRun(const LinePen& lp, Op op, LineRun r, long long position) {
  PatternCursor dash(lp.pattern, position + r.from);
  for (long long i = r.from; i <= r.to; ++i) {
    std::uint32_t* px = lp.t.At(r.offset);
    if (dash.On()) *px = op(*px, lp.pen);
    else if (lp.gaps) *px = op(*px, lp.gap);
    dash.Next();
    r.Step();
  }
}

// A wide pen stamps a square at every pixel of the walk, each covered pixel set once.
// Along the major axis the squares over one position come from consecutive pixels whose
// minor steps differ by at most one, so they cover one unbroken span across.
template <typename Op>
void WideLine(const LinePen& lp, Op op, const LineAxes& l) {
  if (l.n == 0) return;
  const CanvasTarget& t = lp.t;
  const int lo = -(lp.width - 1) / 2, hi = lp.width / 2;
  const long long last = l.aMaj + l.sMaj * (l.n - 1);
  const long long majLo = l.xMajor ? t.left : t.top, majHi = (l.xMajor ? t.right : t.bottom) - 1;
  const long long minLo = l.xMajor ? t.top : t.left, minHi = (l.xMajor ? t.bottom : t.right) - 1;
  const long long first = std::max(std::min(l.aMaj, last) + lo, majLo);
  const long long end = std::min(std::max(l.aMaj, last) + hi, majHi);
  for (long long m = first; m <= end; ++m) {
    // The pixels whose major position lies in m - hi .. m - lo.
    long long i0 = l.sMaj > 0 ? m - hi - l.aMaj : l.aMaj - m + lo;
    long long i1 = l.sMaj > 0 ? m - lo - l.aMaj : l.aMaj - m + hi;
    i0 = std::max(i0, 0LL);
    i1 = std::min(i1, l.n - 1);
    if (i0 > i1) continue;
    const long long m0 = l.Minor(i0), m1 = l.Minor(i1);
    const long long a = std::max(std::min(m0, m1) + lo, minLo);
    const long long b = std::min(std::max(m0, m1) + hi, minHi);
    if (a > b) continue;
    std::ptrdiff_t offset = l.xMajor ? t.Offset(m, a) : t.Offset(a, m);
    const std::ptrdiff_t step = l.xMajor ? t.stride : 4;
    for (long long k = a; k <= b; ++k, offset += step) {
      std::uint32_t* px = t.At(offset);
      *px = op(*px, lp.pen);
    }
  }
}

// Coordinates are kept to 27 bits, as GDI keeps them, so no sum or difference overflows.
int Clamp(int v) { return std::clamp(v, -(1 << 27), 1 << 27); }
TPoint Clamp(TPoint p) { return Point(Clamp(p.x), Clamp(p.y)); }

// The lines through points[0..count-1], end pixel left out, pattern positions running on
// from pattern across them; psClear moves the pattern all the same.
void StrokeLines(const CanvasTarget& t, const TPen& pen, const TBrush& brush, const TPoint* points,
                 int count, long long& pattern) {
  const LinePen lp(t, pen, brush);
  const bool draw = pen.Style != psClear;
  WithOp(pen.Mode, [&](auto op) {
    for (int k = 1; k < count; ++k) {
      const TPoint a = Clamp(points[k - 1]), b = Clamp(points[k]);
      const LineAxes l(a, b);
      LineRun run;
      if (draw && lp.width > 1) WideLine(lp, op, l);
      else if (draw && ClipLine(t, l, a, b, run)) {
        if (lp.pattern.Solid()) ThinRun(lp, op, run);
        else StyledRun(lp, op, run, pattern);
      }
      pattern += l.n;
    }
  });
}

// ---- Ellipses ----------------------------------------------------------------------------

struct EllipseBox {
  double cx, cy, a, b;
  int x1, y1, x2, y2;  // x2, y2 excluded
  EllipseBox(int l, int t, int r, int bo)
      : cx((static_cast<double>(l) + r) / 2), cy((static_cast<double>(t) + bo) / 2),
        a((static_cast<double>(r) - l) / 2), b((static_cast<double>(bo) - t) / 2),
        x1(l), y1(t), x2(r), y2(bo) {}
  bool Empty() const { return x2 <= x1 || y2 <= y1; }

  // Inside pixels of one row (or column): [from, to]; the pixel nearest the centre when
  // the row is too thin to hold a pixel centre.
  static void Span(double centre, double along, double acrossCentre, double across, int pos,
                   int& from, int& to) {
    const double t = (pos + 0.5 - acrossCentre) / across;
    const double half = along * std::sqrt(std::max(0.0, 1 - t * t));
    from = static_cast<int>(std::ceil(centre - half - 0.5 - kEps));
    to = static_cast<int>(std::floor(centre + half - 0.5 + kEps));
    if (from > to) {
      from = static_cast<int>(std::floor(centre - 0.5));
      to = static_cast<int>(std::ceil(centre - 0.5));
    }
  }
  void Row(int y, int& from, int& to) const { Span(cx, a, cy, b, y, from, to); }
  void Column(int x, int& from, int& to) const { Span(cy, b, cx, a, x, from, to); }
};

// Marks of an ellipse over the drawable part of its box: 1 outline, 2 interior.
struct EllipseMask {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> cells;
  std::uint8_t& At(int x, int y) {
    return cells[static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x - left)];
  }
  bool Has(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
};

void MarkInside(EllipseMask& m, const EllipseBox& e, std::uint8_t value) {
  for (int y = std::max(m.top, e.y1); y < std::min(m.top + m.height, e.y2); ++y) {
    int from, to;
    e.Row(y, from, to);
    for (int x = std::max(from, m.left); x <= std::min(to, m.left + m.width - 1); ++x) m.At(x, y) = value;
  }
}

void MarkBoundary(EllipseMask& m, const EllipseBox& e) {
  int from, to;
  for (int y = std::max(m.top, e.y1); y < std::min(m.top + m.height, e.y2); ++y) {
    e.Row(y, from, to);
    if (m.Has(from, y)) m.At(from, y) = 1;
    if (m.Has(to, y)) m.At(to, y) = 1;
  }
  for (int x = std::max(m.left, e.x1); x < std::min(m.left + m.width, e.x2); ++x) {
    e.Column(x, from, to);
    if (m.Has(x, from)) m.At(x, from) = 1;
    if (m.Has(x, to)) m.At(x, to) = 1;
  }
}

// The outline (pen width w grows inward) and interior of an ellipse within the target.
bool BuildEllipse(const CanvasTarget& t, const EllipseBox& e, int w, EllipseMask& m) {
  m.left = std::max(e.x1, t.left);
  m.top = std::max(e.y1, t.top);
  m.width = std::min(e.x2, t.right) - m.left;
  m.height = std::min(e.y2, t.bottom) - m.top;
  if (m.width <= 0 || m.height <= 0) return false;
  m.cells.assign(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height), 0);
  MarkInside(m, e, 1);
  const int s = std::max(w, 1) - 1;
  const EllipseBox inner(e.x1 + s, e.y1 + s, e.x2 - s, e.y2 - s);
  if (inner.Empty()) return true;
  MarkInside(m, inner, 2);
  MarkBoundary(m, inner);
  return true;
}

double Angle(const EllipseBox& e, double x, double y) {
  const double a = std::atan2(-(y - e.cy), x - e.cx);  // on screen y grows downward
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

double AngleFrom(double start, double angle) {
  double d = angle - start;
  while (d < 0) d += 2 * std::numbers::pi;
  while (d >= 2 * std::numbers::pi) d -= 2 * std::numbers::pi;
  return d;
}

// Strokes the outline pixels whose angle from start lies within sweep, in angle order so
// that a styled pen runs along the curve.
void StrokeOutline(const Painter& p, EllipseMask& m, const EllipseBox& e, double start, double sweep) {
  std::vector<std::pair<double, TPoint>> pixels;
  for (int y = m.top; y < m.top + m.height; ++y)
    for (int x = m.left; x < m.left + m.width; ++x) {
      if (m.At(x, y) != 1) continue;
      const double d = AngleFrom(start, Angle(e, x + 0.5, y + 0.5));
      if (d <= sweep + kEps) pixels.emplace_back(d, Point(x, y));
    }
  std::sort(pixels.begin(), pixels.end(),
            [](const auto& l, const auto& r) { return l.first < r.first; });
  long long position = 0;
  for (const auto& [d, pt] : pixels) p.Stroke(pt.x, pt.y, position++);
}

void Normalise(int& a, int& b) {
  a = Clamp(a);
  b = Clamp(b);
  if (a > b) std::swap(a, b);
}

// Strokes len pixels from (x, y) in steps of (dx, dy), one of them 0, pattern positions
// from pos on; only the part inside the target is visited.
void StrokeRun(const Painter& p, int x, int y, int dx, int dy, long long len, long long pos) {
  if (len <= 0) return;
  long long lo = 0, hi = len - 1;
  auto clip = [&](long long start, int step, long long min, long long max, bool moving) {
    if (!moving) {
      if (start < min || start > max) lo = 1, hi = 0;
      return;
    }
    const long long a = step > 0 ? min - start : start - max;
    const long long b = step > 0 ? max - start : start - min;
    lo = std::max(lo, a);
    hi = std::min(hi, b);
  };
  clip(x, dx, p.t.left, p.t.right - 1, dx != 0);
  clip(y, dy, p.t.top, p.t.bottom - 1, dy != 0);
  for (long long i = lo; i <= hi; ++i)
    p.Stroke(static_cast<int>(x + dx * i), static_cast<int>(y + dy * i), pos + i);
}

}  // namespace
}  // namespace vcl

TCanvas::TCanvas(vcl::CanvasSurface* surface) : surface_(surface) {}
TCanvas::~TCanvas() = default;

bool TCanvas::Prepare(vcl::CanvasTarget& t) const {
  t.image = surface_ ? surface_->PrepareImage(t.origin) : nullptr;
  if (!t.image || t.image->isNull()) return false;
  if (t.image->depth() != 32) *t.image = t.image->convertToFormat(QImage::Format_RGB32);
  t.bits = t.image->bits();  // detaches a shared image once, not per pixel
  t.stride = static_cast<std::ptrdiff_t>(t.image->bytesPerLine());
  t.left = t.origin.x;
  t.top = t.origin.y;
  t.right = t.origin.x + t.image->width();
  t.bottom = t.origin.y + t.image->height();
  return true;
}

void TCanvas::SetPenPos(TPoint pos) { MoveTo(pos.x, pos.y); }

void TCanvas::MoveTo(int x, int y) {
  penPos_ = Point(x, y);
  patternPos_ = 0;
}

void TCanvas::LineTo(int x, int y) {
  vcl::CanvasTarget t;
  const TPoint line[] = {penPos_, Point(x, y)};
  penPos_ = line[1];
  if (!Prepare(t)) return;
  vcl::StrokeLines(t, pen_, brush_, line, 2, patternPos_);
  surface_->ImageChanged();
}

void TCanvas::Polyline(const TPoint* points, int count) {
  vcl::CanvasTarget t;
  if (count < 2 || !Prepare(t)) return;
  long long pattern = 0;
  vcl::StrokeLines(t, pen_, brush_, points, count, pattern);
  surface_->ImageChanged();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  Polyline(points.data(), static_cast<int>(points.size()));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  vcl::CanvasTarget t;
  vcl::Normalise(x1, x2);
  vcl::Normalise(y1, y2);
  if (x2 <= x1 || y2 <= y1 || !Prepare(t)) return;
  const vcl::Painter p(t, pen_, brush_);
  const std::uint32_t fill = vcl::ToRgb(brush_.Color);
  const bool filled = brush_.Style == bsSolid;
  if (pen_.Style == psClear) {  // without a pen GDI fills one pixel less each way
    for (int y = std::max(y1, t.top); filled && y < std::min(y2 - 1, t.bottom); ++y) p.Span(y, x1, x2 - 2, fill);
  } else if (pen_.Width > 1) {
    const int w = pen_.Width;
    for (int y = std::max(y1, t.top); y < std::min(y2, t.bottom); ++y) {
      const bool band = y < y1 + w || y >= y2 - w;
      if (band) {
        p.Span(y, x1, x2 - 1, p.pen);
        continue;
      }
      p.Span(y, x1, std::min(x1 + w, x2) - 1, p.pen);
      p.Span(y, std::max(x2 - w, x1 + w), x2 - 1, p.pen);
      if (filled) p.Span(y, x1 + w, x2 - w - 1, fill);
    }
  } else {
    // The outline runs clockwise from the top-left corner, so a styled pen walks around it.
    const int w = x2 - x1, h = y2 - y1;
    long long pos = 0;
    auto run = [&](int x, int y, int dx, int dy, int len) {
      vcl::StrokeRun(p, x, y, dx, dy, len, pos);
      pos += std::max(len, 0);
    };
    run(x1, y1, 1, 0, w);
    run(x2 - 1, y1 + 1, 0, 1, h - 1);
    if (h > 1) run(x2 - 2, y2 - 1, -1, 0, w - 1);
    if (w > 1) run(x1, y2 - 2, 0, -1, h - 2);
    for (int y = std::max(y1 + 1, t.top); filled && y < std::min(y2 - 1, t.bottom); ++y)
      p.Span(y, x1 + 1, x2 - 2, fill);
  }
  surface_->ImageChanged();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  vcl::CanvasTarget t;
  vcl::Normalise(x1, x2);
  vcl::Normalise(y1, y2);
  const vcl::EllipseBox e(x1, y1, x2, y2);
  vcl::EllipseMask m;
  if (e.Empty() || !Prepare(t) || !vcl::BuildEllipse(t, e, pen_.Width, m)) return;
  const vcl::Painter p(t, pen_, brush_);
  if (brush_.Style == bsSolid) {
    const std::uint32_t fill = vcl::ToRgb(brush_.Color);
    for (int y = m.top; y < m.top + m.height; ++y)
      for (int x = m.left; x < m.left + m.width; ++x)
        if (m.At(x, y) == 2 || (pen_.Style == psClear && m.At(x, y) == 1)) p.Set(x, y, fill);
  }
  if (pen_.Style != psClear) vcl::StrokeOutline(p, m, e, 0, 2 * std::numbers::pi);
  surface_->ImageChanged();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  vcl::CanvasTarget t;
  vcl::Normalise(x1, x2);
  vcl::Normalise(y1, y2);
  const vcl::EllipseBox e(x1, y1, x2, y2);
  vcl::EllipseMask m;
  if (pen_.Style == psClear || e.Empty() || !Prepare(t) || !vcl::BuildEllipse(t, e, pen_.Width, m))
    return;
  const double start = vcl::Angle(e, x3 + 0.5, y3 + 0.5);
  double sweep = vcl::AngleFrom(start, vcl::Angle(e, x4 + 0.5, y4 + 0.5));
  if (sweep < vcl::kEps) sweep = 2 * std::numbers::pi;  // the same ray: the whole ellipse
  vcl::StrokeOutline(vcl::Painter(t, pen_, brush_), m, e, start, sweep);
  surface_->ImageChanged();
}

void TCanvas::FrameRect(const TRect& r) {
  vcl::CanvasTarget t;
  int x1 = r.Left, x2 = r.Right, y1 = r.Top, y2 = r.Bottom;
  vcl::Normalise(x1, x2);
  vcl::Normalise(y1, y2);
  if (brush_.Style == bsClear || x2 <= x1 || y2 <= y1 || !Prepare(t)) return;
  TPen copy;
  const vcl::Painter p(t, copy, brush_);  // the brush pattern, not affected by the pen mode
  const std::uint32_t c = vcl::ToRgb(brush_.Color);
  p.Span(y1, x1, x2 - 1, c);
  if (y2 - 1 > y1) p.Span(y2 - 1, x1, x2 - 1, c);
  for (int y = std::max(y1 + 1, t.top); y < std::min(y2 - 1, t.bottom); ++y) {
    p.Span(y, x1, x1, c);
    if (x2 - 1 > x1) p.Span(y, x2 - 1, x2 - 1, c);
  }
  surface_->ImageChanged();
}

void TCanvas::FillRect(const TRect& r) {
  vcl::CanvasTarget t;
  int x1 = r.Left, x2 = r.Right, y1 = r.Top, y2 = r.Bottom;
  vcl::Normalise(x1, x2);
  vcl::Normalise(y1, y2);
  if (brush_.Style == bsClear || x2 <= x1 || y2 <= y1 || !Prepare(t)) return;
  TPen copy;
  const vcl::Painter p(t, copy, brush_);
  const std::uint32_t c = vcl::ToRgb(brush_.Color);
  for (int y = std::max(y1, t.top); y < std::min(y2, t.bottom); ++y) p.Span(y, x1, x2 - 1, c);
  surface_->ImageChanged();
}

namespace vcl {
namespace {
QFont MakeFont(const TFont& f) {
  EnsureQtApplication();
  QFont font(ToQString(f.Name));
  font.setPixelSize(std::max(1, (std::abs(f.Size) * 96 + 36) / 72));
  font.setBold(f.Style.Contains(fsBold));
  font.setItalic(f.Style.Contains(fsItalic));
  font.setUnderline(f.Style.Contains(fsUnderline));
  font.setStrikeOut(f.Style.Contains(fsStrikeOut));
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}
}  // namespace
}  // namespace vcl

int TCanvas::TextWidth(const AnsiString& text) const {
  return QFontMetrics(vcl::MakeFont(font_)).horizontalAdvance(vcl::ToQString(text));
}

int TCanvas::TextHeight(const AnsiString&) const {
  return QFontMetrics(vcl::MakeFont(font_)).height();
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  vcl::CanvasTarget t;
  const int width = TextWidth(text);
  if (Prepare(t)) {
    const QFont font = vcl::MakeFont(font_);
    QPainter painter(t.image);
    painter.translate(-t.origin.x, -t.origin.y);
    const QFontMetrics metrics(font);
    if (brush_.Style == bsSolid)
      painter.fillRect(x, y, width, metrics.height(), QColor::fromRgb(vcl::ToRgb(brush_.Color)));
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(vcl::ToRgb(font_.Color)));
    painter.drawText(x, y + metrics.ascent(), vcl::ToQString(text));
    painter.end();
    surface_->ImageChanged();
  }
  MoveTo(x + width, y);
}

TColor TCanvas::Pixels(int x, int y) const {
  vcl::CanvasTarget t;
  if (!Prepare(t) || !t.Inside(x, y)) return -1;
  return vcl::FromRgb(*t.Pixel(x, y));
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  vcl::CanvasTarget t;
  if (!Prepare(t) || !t.Inside(x, y)) return;
  *t.Pixel(x, y) = 0xFF000000u | vcl::ToRgb(color);
  surface_->ImageChanged();
}

TRect TCanvas::ClipRect() const {
  vcl::CanvasTarget t;
  if (!Prepare(t)) return TRect{};
  return Rect(t.left, t.top, t.right, t.bottom);
}

// ---- Colours and bitmaps ----------------------------------------------------------------

namespace vcl {
QColor ToQColor(TColor color) { return QColor::fromRgb(ToRgb(color)); }
}  // namespace vcl

TColor ColorToRGB(TColor color) {
  if (color >= 0) return color & 0xFFFFFF;
  // The classic Windows defaults of the system colours used by forms and controls.
  switch (color & 0xFF) {
    case 0x00: return 0xC8D0D4;  // scroll bar
    case 0x01: return 0x808000;  // background
    case 0x05: return 0xFFFFFF;  // window
    case 0x08: return 0x000000;  // window text
    case 0x0A: return 0xC8D0D4;  // active border
    case 0x0D: return 0x6A240A;  // highlight
    case 0x0E: return 0xFFFFFF;  // highlight text
    case 0x0F: return 0xC8D0D4;  // button face
    case 0x10: return 0x808080;  // button shadow
    case 0x11: return 0x808080;  // grey text
    case 0x12: return 0x000000;  // button text
    case 0x18: return 0xE1FFFF;  // info background
    default: return 0x000000;
  }
}

TBitmap::TBitmap() : image_(std::make_unique<QImage>()), Canvas(new TCanvas(this)) {}

TBitmap::~TBitmap() { delete Canvas; }

int TBitmap::Width() const { return image_->width(); }
int TBitmap::Height() const { return image_->height(); }
const QImage& TBitmap::Image() const { return *image_; }

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  QImage next(width, height, QImage::Format_RGB32);
  next.fill(0xFFFFFFFFu);
  if (!image_->isNull()) {
    QPainter painter(&next);
    painter.drawImage(0, 0, *image_);
  }
  *image_ = std::move(next);
}

QImage* TBitmap::PrepareImage(TPoint& origin) {
  origin = Point(0, 0);
  return image_->isNull() ? nullptr : image_.get();
}
