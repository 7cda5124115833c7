// Painting of an object's curves on a canvas paint box: document micrometres divided by
// ViewScale and rounded half up are the pixels; no offset, y downwards in both.
#include <cstdlib>
#include <vector>

#include "document/globals.h"
#include "document/object_data.h"

namespace {

int Pixel(double v) { return RoundHalfUp(v / ViewScale); }

TBrushStyle BrushStyleOf(std::uint8_t style) { return style == 0 ? bsSolid : bsClear; }

void PaintRun(TCanvas* canvas, const SSegmentVector& curve) {
  const std::int32_t n = curve.PointCount;
  if (n < 1 || curve.Points.size() < SSegmentVector::DoublesFor(curve.Code, n)) return;
  // One polyline call draws exactly what MoveTo and a LineTo per point would.
  thread_local std::vector<TPoint> pixels;
  pixels.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i)
    pixels[i] = TPoint{Pixel(curve.Points[2 * i]), Pixel(curve.Points[2 * i + 1])};
  if (n == 1) {
    canvas->MoveTo(pixels[0].x, pixels[0].y);
    return;
  }
  canvas->Polyline(pixels.data(), n);
  canvas->SetPenPos(pixels[n - 1]);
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
