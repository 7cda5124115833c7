// Painting of an object's curves on a canvas paint box: document micrometres divided by
// ViewScale and rounded half up are the pixels; no offset, y downwards in both.
#include <cmath>
#include <cstdlib>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "document/globals.h"
#include "document/object_data.h"

namespace {

int Pixel(double v) { return RoundHalfUp(v / ViewScale); }

// Pixel of a point's x and y (xy[0], xy[1]) at once where the processor has it: the same
// division, then RoundHalfUp's floor and first decimal in 32 bits, which hold them while
// the values stay below 2^30; beyond that, and for NaN, the scalar rule.
inline TPoint PointPixel(const double* xy, double scale) {
#ifdef __SSE2__
  const __m128d v = _mm_div_pd(_mm_loadu_pd(xy), _mm_set1_pd(scale));
  const __m128d limit = _mm_set1_pd(1073741824.0);
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
  if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, limit)) == 3) {
    const __m128d one = _mm_set1_pd(1.0);
    __m128d n = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
    n = _mm_sub_pd(n, _mm_and_pd(_mm_cmpgt_pd(n, v), one));
    const __m128d tenths = _mm_mul_pd(_mm_sub_pd(v, n), _mm_set1_pd(10.0));
    const __m128i r =
        _mm_cvttpd_epi32(_mm_add_pd(n, _mm_and_pd(_mm_cmpge_pd(tenths, _mm_set1_pd(5.0)), one)));
    return TPoint{_mm_cvtsi128_si32(r), _mm_cvtsi128_si32(_mm_srli_si128(r, 4))};
  }
#endif
  return TPoint{RoundHalfUp(xy[0] / scale), RoundHalfUp(xy[1] / scale)};
}

// Values certain to land on pixel p: p ± 0.5 pixels drawn in by far more than the rounding
// of the division and of RoundHalfUp can move the edges. None for a pixel far out.
inline void PixelSpan(int p, double scale, double& lo, double& hi) {
  if (std::abs(p) > (1 << 29)) {
    lo = 1, hi = 0;
    return;
  }
  const double a = (p - 0.5) * scale, b = (p + 0.5) * scale;
  const double margin = (std::fabs(a) + std::fabs(b) + scale) * 1e-12;
  lo = a + margin, hi = b - margin;
}

TBrushStyle BrushStyleOf(std::uint8_t style) { return style == 0 ? bsSolid : bsClear; }

void PaintRun(TCanvas* canvas, const SSegmentVector& curve) {
  const std::int32_t n = curve.PointCount;
  if (n < 1 || curve.Points.size() < SSegmentVector::DoublesFor(curve.Code, n)) return;
  // One polyline call draws exactly what MoveTo and a LineTo per point would. A point on
  // the same pixel as the one before it is left out: the line to it has no pixel and moves
  // no dash, so the picture is the same, and a large drawing at a small zoom has many.
  thread_local std::vector<TPoint> pixels;
  pixels.resize(static_cast<std::size_t>(n));
  // A point well inside the last point's pixel needs no division to tell.
  const double* p = curve.Points.data();
  const double scale = ViewScale;
  const bool spans = scale > 0;
  TPoint last = PointPixel(p, scale);
  double xlo = 1, xhi = 0, ylo = 1, yhi = 0;
  if (spans) PixelSpan(last.x, scale, xlo, xhi), PixelSpan(last.y, scale, ylo, yhi);
  pixels[0] = last;
  std::size_t kept = 1;
  for (std::int32_t i = 1; i < n; ++i) {
    const double x = p[2 * i], y = p[2 * i + 1];
    if (x >= xlo && x < xhi && y >= ylo && y < yhi) continue;
    const TPoint at = PointPixel(p + 2 * i, scale);
    if (at == last) continue;
    pixels[kept++] = at;
    if (spans && at.x != last.x) PixelSpan(at.x, scale, xlo, xhi);
    if (spans && at.y != last.y) PixelSpan(at.y, scale, ylo, yhi);
    last = at;
  }
  if (kept == 1) {
    canvas->MoveTo(last.x, last.y);
    return;
  }
  canvas->Polyline(pixels.data(), static_cast<int>(kept));
  canvas->SetPenPos(last);
}

// Ellipses and arcs under two pixels either way are skipped at small zoom.
bool BigEnough(int x0, int y0, int x1, int y1) {
  return std::abs(x1 - x0) >= 2 && std::abs(y1 - y0) >= 2;
}

void PaintEllipse(TCanvas* canvas, const SSegmentVector& curve) {
  if (curve.PointCount < 2 || curve.Points.size() < 4) return;
  const int x0 = Pixel(curve.Points[0]), y0 = Pixel(curve.Points[1]);
  const int x1 = Pixel(curve.Points[2]), y1 = Pixel(curve.Points[3]);
  if (BigEnough(x0, y0, x1, y1)) canvas->Ellipse(x0, y0, x1, y1);
}

void PaintArc(TCanvas* canvas, const SSegmentVector& curve) {
  if (curve.Points.size() < 8) return;
  int p[8];
  for (int i = 0; i < 8; ++i) p[i] = Pixel(curve.Points[i]);
  if (!BigEnough(p[0], p[1], p[2], p[3])) return;
  if (p[4] == p[6] && p[5] == p[7]) return;
  canvas->Arc(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

// The outline of a box, for an object that stands as its box.
void PaintBoxOutline(TCanvas* canvas, const DBOX& b) {
  const int x0 = Pixel(b.x0), y0 = Pixel(b.y0), x1 = Pixel(b.x1), y1 = Pixel(b.y1);
  const TPoint corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  canvas->Polyline(corners, 5);
  canvas->SetPenPos(corners[4]);
}

}  // namespace

bool CObjectData::Paint(TCanvas* canvas, std::uint8_t mode) {
  const bool unbuilt = IsUnbuilt() && !Box.IsEmpty();
  if ((SegmentCount < 1 && !unbuilt) || !canvas) return false;
  canvas->Pen->Color = PenColor;
  canvas->Brush->Color = BrushColor;
  canvas->Brush->Style = BrushStyleOf(BrushStyle);
  if (PenColor == kHiddenColor) return true;
  if (mode > 1) return false;
  const TColor colour = mode == 0 ? PenColor : clWhite;
  // An object whose curves could not be built shows as its box, dotted: it is not marked.
  const TPenStyle style = (mode == 0 && (Markable == 0 || unbuilt)) ? psDot : psSolid;
  if (unbuilt) {
    canvas->Pen->Color = colour;
    canvas->Pen->Mode = pmCopy;
    canvas->Pen->Style = style;
    canvas->Pen->Width = 1;
    canvas->Brush->Style = bsClear;
    PaintBoxOutline(canvas, Box);
    return true;
  }
  std::int32_t n = 0;
  for (const SSegmentVector* curve = FirstSegment; curve && n < SegmentCount;
       curve = curve->Next, ++n)
    PaintSegment(canvas, *curve, colour, pmCopy, style);
  return true;
}

bool CObjectData::PaintSegment(TCanvas* canvas, const SSegmentVector& curve, std::int32_t colour,
                               TPenMode penMode, TPenStyle penStyle) {
  if (!canvas) return false;
  canvas->Pen->Color = colour;
  canvas->Pen->Mode = penMode;
  canvas->Pen->Style = penStyle;
  canvas->Pen->Width = curve.PenWidth;
  canvas->Brush->Color = BrushColor;
  canvas->Brush->Style = BrushStyleOf(BrushStyle);
  switch (curve.Code) {
    case META_POLYGON:
    case META_POLYLINE:
    case SEG_LINE:
      PaintRun(canvas, curve);
      return true;
    case META_ELLIPSE:
      PaintEllipse(canvas, curve);
      return true;
    case META_ARC:
      PaintArc(canvas, curve);
      return true;
    default:
      return false;
  }
}
