// TTimer on a QTimer of the window thread.
#include <QTimer>

#include "platform/vcl/vcl_controls.h"

// TTimer calls its OnTimer handler through vcl::RunHandler from a QTimer that UpdateTimer creates
// once, so the QTimer exists from construction. Each change of Enabled or Interval starts or stops
// it, and Fire raises the event directly under the same conditions.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { UpdateTimer(); }

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned interval) {
  interval_ = interval;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (!timer_) {
    vcl::EnsureQtApplication();  // timers need the window thread's event dispatcher
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
      if (OnTimer) vcl::RunHandler([this] { OnTimer(this); });
    });
  }
  // QTimer takes an int, so the interval is capped at 0x7FFFFFFF ms, and an interval of 0 stops
  // the timer.
  if (enabled_ && interval_ > 0) timer_->start(static_cast<int>(std::min(interval_, 0x7FFFFFFFu)));
  else timer_->stop();
}

bool TTimer::Fire() {
  if (!enabled_ || interval_ == 0 || !OnTimer) return false;
  vcl::RunHandler([this] { OnTimer(this); });
  return true;
}
