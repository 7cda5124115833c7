/*
 * Draws the calibration dialog's field preview on any canvas. LayoutCalibrationFrame centres a
 * frame sized from the paint-box width, the galvo code span and the voltage ranges.
 * PaintCalibrationSketch then paints the grey box, the hatched frame, the black grid and axes, red
 * rings from LinearRing, and a blue outline that OutlinePoints samples and Bend displaces.
 * LinearRing and Bend both read one Shifts value holding the four position codes in pixels.
 */
#include "markcontrol/calibration_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/geometry.h"
#include "marking/galvo_output.h"

namespace {

// Ring i reaches i tenths of the frame from the centre, so ring 5 spans the whole frame.
constexpr int kGridRings = 5;
constexpr int kEdgeSteps = 40;
constexpr int kHatchPitch = 8;

// Diagonal cross hatching inside the frame's pen band. Only the pixels the paint box has
// are visited: a wide range makes a frame of a million pixels a side.
void Hatch(TCanvas& canvas, const TRect& r, int band) {
  const TRect box = canvas.ClipRect();
  const int top = std::max(r.Top + band, box.Top), bottom = std::min(r.Bottom - band, box.Bottom);
  const int left = std::max(r.Left + band, box.Left), right = std::min(r.Right - band, box.Right);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      // Offsets are taken from the frame corner, which pins the pattern to the frame rather than
      // the clip box; a negative a - b still gives a zero remainder on a line.
      const int a = x - r.Left, b = y - r.Top;
      if ((a + b) % kHatchPitch == 0 || (a - b) % kHatchPitch == 0) canvas.SetPixels(x, y, clBlack);
    }
}

// The red rectangle's half size of ring i along one axis.
int LinearRing(int i, int span, double shift, bool square) {
  // Example: i 5, span 200 and shift 10 give plain 100 and moved 10, so 110; squared, g 10 becomes
  // 100, giving 200, and a negative shift keeps its sign through the ternary.
  const int plain = i * span / 10;
  const double moved = i * span * shift * 0.1 / (span / 2);
  if (!square) return TruncToInt(moved + plain);
  const std::int64_t g = TruncToInt(moved);
  const std::int64_t g2 = g * g;
  return TruncToInt(static_cast<double>(shift < 0 ? -g2 : g2) + plain);
}

struct Shifts {
  double t, u, v, w;
};

// The linear term reaches t at the frame's half size, or |t| with the offset's sign when squared.
// The distortion term scales each axis by the other's normalised offset, squared or cubed, so it
// vanishes on the axes and equals v or w where nx and ny are 1.
TPoint Bend(const CalibrationSketch& s, const Shifts& k, int fw, int fh, int cx, int cy, int px,
            int py) {
  const double ddx = px - cx, ddy = py - cy;
  const int hw = fw / 2, hh = fh / 2;
  double lx, ly;
  if (s.linearPower == 1) {
    lx = k.t * ddx / hw;
    ly = k.u * ddy / hh;
  } else {
    lx = std::fabs(k.t) * ddx * ddx / (static_cast<double>(hw) * hw);
    ly = std::fabs(k.u) * ddy * ddy / (static_cast<double>(hh) * hh);
    if (ddx < 0) lx = -lx;
    if (ddy < 0) ly = -ly;
  }
  const double nx = ddx / (fw * 0.5), ny = ddy / (fh * 0.5);
  double rx, ry;
  if (s.aberrationPower == 2) {
    rx = k.v * nx * ny * ny;
    ry = k.w * ny * nx * nx;
  } else {
    rx = k.v * nx * std::pow(std::fabs(ny), 3);
    ry = k.w * ny * std::pow(std::fabs(nx), 3);
  }
  return Point(TruncToInt(px + lx + rx), TruncToInt(py + ly + ry));
}

// Forty points per side run clockwise from (x0, y0); the last side includes j = 40, so the path
// closes on its start with 161 points in all.
std::vector<TPoint> OutlinePoints(int x0, int y0, int x1, int y1, int fw, int fh) {
  std::vector<TPoint> points;
  for (int j = 0; j < kEdgeSteps; ++j) points.push_back(Point(x0 + fw * j / kEdgeSteps, y0));
  for (int j = 0; j < kEdgeSteps; ++j) points.push_back(Point(x1, y0 + fh * j / kEdgeSteps));
  for (int j = 0; j < kEdgeSteps; ++j) points.push_back(Point(x1 - fw * j / kEdgeSteps, y1));
  for (int j = 0; j <= kEdgeSteps; ++j) points.push_back(Point(x0, y1 - fh * j / kEdgeSteps));
  return points;
}

}  // namespace

TRect LayoutCalibrationFrame(const CalibrationSketch& s) {
  // 64-bit arithmetic keeps the box width times the code span from overflowing int.
  const std::int64_t k = static_cast<std::int64_t>(s.width - 57) * kGalvoCodeSpan /
                         (static_cast<std::int64_t>(s.abAX) + s.liAX + kGalvoCodeSpan);
  const int fw = TruncToInt(static_cast<double>(k) * s.xVolt * 2 * (1 / kGalvoSpanVolts));
  const int fh = TruncToInt(static_cast<double>(k) * s.yVolt * 2 * (1 / kGalvoSpanVolts));
  const int left = (s.width - fw) / 2, top = (s.height - fh) / 2;
  return Rect(left, top, left + fw, top + fh);
}

bool PaintCalibrationSketch(TCanvas& canvas, const CalibrationSketch& s, const TRect& frame) {
  canvas.Pen->Color = clBlack;
  canvas.Pen->Width = 2;
  canvas.Pen->Style = psSolid;
  canvas.Brush->Color = clGray;
  canvas.Brush->Style = bsSolid;
  // The grey fill comes first, so each false return still leaves a cleared box.
  canvas.FillRect(Rect(0, 0, s.width, s.height));

  // Wide differences of a wild frame would overflow the pixel arithmetic below.
  const std::int64_t fw64 = static_cast<std::int64_t>(frame.Right) - frame.Left;
  const std::int64_t fh64 = static_cast<std::int64_t>(frame.Bottom) - frame.Top;
  if (fw64 < 2 || fh64 < 2 || fw64 > 1000000 || fh64 > 1000000) return false;
  const int fw = static_cast<int>(fw64), fh = static_cast<int>(fh64);
  const double cX = std::trunc(CodesOfVolts(s.xVolt)), cY = std::trunc(CodesOfVolts(s.yVolt));
  // A code becomes pixels as code times frame size over the range's codes plus one: liAX 100, fw
  // 240 and cX 999 give t = 24.
  const Shifts k{s.liAX * static_cast<double>(fw) / (cX + 1), s.liAY * static_cast<double>(fh) / (cY + 1),
                 s.abAX * static_cast<double>(fw) / (cX + 1), s.abAY * static_cast<double>(fh) / (cY + 1)};
  if (!std::isfinite(k.t) || !std::isfinite(k.u) || !std::isfinite(k.v) || !std::isfinite(k.w))
    return false;

  const int cx = s.width / 2, cy = s.height / 2;
  canvas.Brush->Color = clWhite;
  canvas.Rectangle(frame);
  // Band 2 equals the pen width, so the hatching stays inside the border.
  Hatch(canvas, frame, 2);

  canvas.Pen->Width = 1;
  canvas.Brush->Style = bsClear;
  for (int i = 1; i <= kGridRings; ++i)
    canvas.Rectangle(cx - i * fw / 10, cy - i * fh / 10, cx + i * fw / 10, cy + i * fh / 10);
  canvas.MoveTo(cx - fw / 2, cy);
  canvas.LineTo(cx + fw / 2, cy);
  canvas.MoveTo(cx, cy - fh / 2);
  canvas.LineTo(cx, cy + fh / 2);

  canvas.Pen->Color = clRed;
  // Squared rings pair with Bend's squared branch, because both key on linearPower being other
  // than 1.
  const bool square = s.linearPower != 1;
  for (int i = 1; i <= kGridRings; ++i) {
    const int dx = LinearRing(i, fw, k.t, square), dy = LinearRing(i, fh, k.u, square);
    canvas.Rectangle(cx - dx, cy - dy, cx + dx, cy + dy);
    if (i != kGridRings) continue;
    canvas.Pen->Color = clBlue;
    const int ax = i * fw / 10, ay = i * fh / 10;
    const auto outline = OutlinePoints(cx - ax, cy - ay, cx + ax, cy + ay, fw, fh);
    for (std::size_t j = 0; j < outline.size(); ++j) {
      const TPoint p = Bend(s, k, fw, fh, cx, cy, outline[j].x, outline[j].y);
      if (j == 0)
        canvas.MoveTo(p.x, p.y);
      else
        canvas.LineTo(p.x, p.y);
    }
    canvas.Pen->Color = clRed;
  }
  return true;
}
