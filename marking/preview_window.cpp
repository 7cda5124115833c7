// The engine's side of the preview window: a paint box fitted to the field's proportions,
// on which every written point is drawn as a line from the last one (white while the
// laser is on, red for jumps).
#include <algorithm>
#include <cmath>

#include "document/geometry.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl.h"

bool CLayerMark::FitPreview(int left, int top, int right, int bottom) {
  if (!Preview) return false;
  const int w = right - left - 6, h = bottom - top - 6;
  if (w <= 10 || h <= 10) return false;
  double a = double(ScanSizeXUm) / double(ScanSizeYUm);
  if (!std::isfinite(a) || a <= 0) a = 1;  // no scan field size: a square box
  int width, height;
  if (a > double(w) / h) {
    width = w, height = static_cast<int>(w / a);
  } else {
    height = h, width = static_cast<int>(h * a);
  }
  Preview->SetBounds(left + (w - width) / 2 + 3, top + (h - height) / 2 + 3, width, height);
  ClearPreview();
  return true;
}

bool CLayerMark::AttachPreview(TPaintBox* box, int left, int top, int right, int bottom) {
  Preview = box;
  FitPreview(left, top, right, bottom);
  if (!box) return true;
  const double sx = double(GalvoSpanX) / std::max(1, box->Width() - 6);
  const double sy = double(GalvoSpanY) / std::max(1, box->Height() - 6);
  PreviewScale = std::max(sx, sy);
  return true;
}

void CLayerMark::ClearPreview() {
  if (!Preview) return;
  TCanvas* canvas = Preview->Canvas;
  canvas->Pen->Color = clGray;
  canvas->Pen->Style = psDot;
  canvas->Brush->Color = clBlack;
  canvas->Brush->Style = bsSolid;
  canvas->Rectangle(0, 0, Preview->Width(), Preview->Height());
  canvas->Pen->Color = clWhite;
  canvas->Pen->Style = psSolid;
  canvas->Brush->Style = bsClear;
}

bool CLayerMark::PreviewLine(std::int32_t x, std::int32_t y) {
  if (!Preview) return true;
  const double scale = PreviewScale > 0 ? PreviewScale : 1;
  const std::int32_t px =
      RoundHalfUp((x + 0x7FFF - (0xFFFF - GalvoSpanX) / 2) / scale + 3);
  const std::int32_t py =
      RoundHalfUp((0x7FFF - y - (0xFFFF - GalvoSpanY) / 2) / scale + 3);
  TCanvas* canvas = Preview->Canvas;
  canvas->Pen->Color = LaserIsOn ? clWhite : clRed;
  canvas->LineTo(px, py);
  return true;
}
