// The track bar on a Qt slider; the up-down control paints its two arrows itself.
#include "platform/vcl/vcl_comctrls.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include "platform/vcl/vcl_hosted.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_qt.h"

// ---- TTrackBar ---------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* AOwner)
    : TWinControl(AOwner, vcl::MakeWidget()), slider_(new QSlider(Qt::Horizontal)) {
  // Starts at 150 by 45 pixels until the form sets its own bounds.
  SetBounds(0, 0, 150, 45);
  slider_->setTickPosition(QSlider::TicksBelow);
  vcl::HostWidget(this, slider_);
  // A move of the slider runs through RunHandler: when CommandMayRun refuses, ShowState puts the
  // slider back at position_; otherwise SetPosition clamps the value and may fire OnChange.
  QObject::connect(slider_, &QSlider::valueChanged, [this](int value) {
    vcl::RunHandler([this, value] {
      if (vcl::CommandMayRun(this)) SetPosition(value);
      else ShowState();  // refused during a run: the slider goes back
    });
  });
  ShowState();
}

void TTrackBar::ShowState() {
  // The blocker keeps setRange and setValue from emitting valueChanged, which would re-enter
  // SetPosition for a change the code made itself.
  const QSignalBlocker block(slider_);
  slider_->setRange(min_, max_);
  slider_->setValue(position_);
  slider_->setSingleStep(lineSize_);
  slider_->setPageStep(pageSize_);
  slider_->setTickInterval(frequency_);
}

void TTrackBar::SetMin(int value) {
  min_ = value;
  // Max follows min upward so std::clamp gets lo <= hi; e.g. max 5 with a new min of 10 gives max
  // 10, and the position is clamped to 10.
  if (max_ < min_) max_ = min_;
  SetPosition(position_);
  ShowState();
}

void TTrackBar::SetMax(int value) {
  max_ = value;
  if (min_ > max_) min_ = max_;
  SetPosition(position_);
  ShowState();
}

void TTrackBar::SetPosition(int value) {
  value = std::clamp(value, min_, max_);
  // An unchanged position still refreshes the slider, without firing OnChange.
  if (value == position_) {
    ShowState();
    return;
  }
  position_ = value;
  ShowState();
  if (OnChange) OnChange(this);
}

void TTrackBar::SetLineSize(int value) {
  lineSize_ = value;
  ShowState();
}

void TTrackBar::SetPageSize(int value) {
  pageSize_ = value;
  ShowState();
}

void TTrackBar::BoundsChanged() {
  // Negative sizes are passed to Qt as 0.
  slider_->setGeometry(0, 0, std::max(Width(), 0), std::max(Height(), 0));
}

// ---- TUpDown -----------------------------------------------------------------------------

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner, vcl::MakeWidget()) {
  SetBounds(0, 0, 16, 21);
  // A click on an arrow leaves the focus in the field it steps.
  Widget()->setFocusPolicy(Qt::TabFocus);
}

bool TUpDown::ControlKey(WORD key, TShiftState shift) {
  // Returns false for any other key or when Ctrl or Alt is held, and true once it has stepped.
  if ((key != VK_UP && key != VK_DOWN) || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return false;
  if (key == VK_UP) StepUp();
  else StepDown();
  return true;
}

int TUpDown::Held(int value) const {
  // Limits set the wrong way round still bound the position.
  const int lo = std::min<int>(min_, max_), hi = std::max<int>(min_, max_);
  // E.g. min 10 and max 0 give bounds 0 to 10, so 15 becomes 10.
  return std::clamp(value, lo, hi);
}

std::int16_t TUpDown::Position() const {
  int typed = 0;
  // A whole number typed in the associated edit wins over the stored position, clamped by Held;
  // text that is not a number falls back to position_.
  if (associate_ && TryStrToInt(associate_->Text(), typed))
    return static_cast<std::int16_t>(Held(typed));
  return position_;
}

void TUpDown::SetPosition(int value) {
  position_ = static_cast<std::int16_t>(Held(value));
  if (associate_) associate_->SetText(IntToStr(position_));
}

void TUpDown::SetAssociate(TEdit* edit) {
  associate_ = edit;
  if (associate_) associate_->SetText(IntToStr(position_));
}

void TUpDown::Step(int by) {
  if (!Enabled() || !vcl::CommandMayRun(this)) return;
  // A step starts from the value the edit shows, and OnChanging sees that position and may veto
  // the step by clearing allow.
  position_ = Position();
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  // E.g. position 5 stepped by +1 becomes 6 after Held, the edit shows "6", then OnClick fires.
  SetPosition(position_ + by);
  if (OnClick) OnClick(this);
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && Enabled()) {
    // With a height of 21, half is 10: rows 0 to 9 step up, rows 10 to 20 step down.
    if (y < Height() / 2)
      StepUp();
    else
      StepDown();
  }
  // OnMouseDown fires for every button, enabled or not.
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TUpDown::PaintWidget(QPainter& painter) {
  const int w = Width(), h = Height(), half = h / 2;
  painter.fillRect(0, 0, w, h, vcl::ToQColor(Color()));
  painter.setPen(vcl::ToQColor(clBtnShadow));
  painter.drawRect(0, 0, w - 1, half - 1);
  painter.drawRect(0, half, w - 1, h - half - 1);
  painter.setPen(Qt::NoPen);
  painter.setBrush(vcl::ToQColor(Enabled() ? clBlack : clBtnShadow));
  const int cx = w / 2;
  // With half 10, the up arrow has its base at y 7 and its apex at y 4; the down arrow has its
  // base at y 13 and its apex at y 16.
  const QPoint up[3] = {{cx - 3, half - 3}, {cx + 3, half - 3}, {cx, half - 6}};
  const QPoint down[3] = {{cx - 3, half + 3}, {cx + 3, half + 3}, {cx, half + 6}};
  painter.drawPolygon(up, 3);
  painter.drawPolygon(down, 3);
  if (Widget()->hasFocus()) vcl::DrawFocusFrame(painter, QRect(2, 2, w - 4, h - 4));
}
