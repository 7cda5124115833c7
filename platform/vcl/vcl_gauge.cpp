// TCGauge: the sample progress gauge (bars, pie, needle, text), painted with Qt.
#include <QPainter>

#include <cmath>
#include <numbers>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"

// Starts as a 100 by 100 square at the owner's origin.
TCGauge::TCGauge(TComponent* AOwner) : TGraphicControl(AOwner, vcl::MakeWidget()) {
  SetBounds(0, 0, 100, 100);
}

void TCGauge::SetKind(TCGaugeKind kind) { kind_ = kind; Invalidate(); }
void TCGauge::SetForeColor(TColor color) { foreColor_ = color; Invalidate(); }
void TCGauge::SetBackColor(TColor color) { backColor_ = color; Invalidate(); }
void TCGauge::SetShowText(bool show) { showText_ = show; Invalidate(); }

// Keeps minValue_ <= progress_ <= maxValue_: a minimum above the maximum throws, and raising the
// minimum drags progress up with it, e.g. with range 0..100 and progress 10, SetMinValue(30)
// leaves progress 30.
void TCGauge::SetMinValue(int value) {
  if (value == minValue_) return;
  if (value > maxValue_)
    throw EInvalidOperation("Value must be between " + IntToStr(INT32_MIN) + " and " + IntToStr(maxValue_));
  minValue_ = value;
  if (progress_ < value) progress_ = value;
  Invalidate();
}

void TCGauge::SetMaxValue(int value) {
  if (value == maxValue_) return;
  if (value < minValue_)
    throw EInvalidOperation("Value must be between " + IntToStr(minValue_) + " and " + IntToStr(INT32_MAX));
  maxValue_ = value;
  if (progress_ > value) progress_ = value;
  Invalidate();
}

// Out-of-range values are clamped rather than rejected, so with range 0..100, SetProgress(150)
// stores 100; repaints only when the stored value changes.
void TCGauge::SetProgress(int value) {
  value = std::clamp(value, minValue_, maxValue_);
  if (value == progress_) return;
  progress_ = value;
  Invalidate();
}

// Uses 64-bit arithmetic so max - min cannot overflow even for INT32_MIN..INT32_MAX. Division
// truncates, so progress 1 in 0..3 gives 33. An empty range (min == max) gives 0.
int TCGauge::PercentDone() const {
  const long long range = static_cast<long long>(maxValue_) - minValue_;
  if (range <= 0) return 0;
  return static_cast<int>((static_cast<long long>(progress_) - minValue_) * 100 / range);
}

void TCGauge::PaintWidget(QPainter& painter) {
  const int w = Width(), h = Height();
  const QColor fore = vcl::ToQColor(foreColor_), back = vcl::ToQColor(backColor_);
  const double part = PercentDone() / 100.0;
  // Pie and needle cover only part of the rectangle, so the corners take the control's Color; for
  // the bars, the back colour is the unfilled track.
  painter.fillRect(0, 0, w, h, kind_ == gkPie || kind_ == gkNeedle ? vcl::ToQColor(Color()) : back);
  switch (kind_) {
    case gkHorizontalBar: painter.fillRect(0, 0, static_cast<int>(w * part), h, fore); break;
    case gkVerticalBar: {
      // Fills upward from the bottom: with h 100 and 25%, filled is 25 and the rectangle spans
      // rows 75..99.
      const int filled = static_cast<int>(h * part);
      painter.fillRect(0, h - filled, w, filled, fore);
      break;
    }
    case gkPie:
      painter.setBrush(back);
      painter.drawEllipse(0, 0, w - 1, h - 1);
      painter.setBrush(fore);
      // Qt angles are sixteenths of a degree. The pie starts at 12 o'clock (90 * 16), and the
      // negative span runs clockwise, so 50% sweeps -2880, down the right half.
      painter.drawPie(0, 0, w - 1, h - 1, 90 * 16, -static_cast<int>(360 * 16 * part));
      break;
    case gkNeedle: {
      painter.setBrush(back);
      // The ellipse box is twice the control's height, so only its upper half, the 0..180 degree
      // pie, falls inside the control.
      painter.drawPie(0, 0, w - 1, 2 * h - 2, 0, 180 * 16);
      // The angle runs from pi at 0% (needle pointing left) to 0 at 100% (pointing right); at 50%
      // it is pi/2, so the needle ends at (w/2, 0).
      const double a = std::numbers::pi * (1 - part);
      painter.setPen(fore);
      painter.drawLine(w / 2, h - 1, static_cast<int>(w / 2 + std::cos(a) * w / 2),
                       static_cast<int>(h - 1 - std::sin(a) * (h - 1)));
      break;
    }
    case gkText: break;
  }
  if (showText_) {
    painter.setPen(vcl::ToQColor(clBlack));
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QString::number(PercentDone()) + "%");
  }
}
