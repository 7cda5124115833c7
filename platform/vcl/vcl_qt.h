// The Qt widget behind every control: it hands paint, mouse, geometry and close events to
// its control, each through vcl::RunHandler. Layer-internal.
#pragma once

#include <QWidget>

#include "platform/vcl/vcl_controls.h"

class QMouseEvent;

namespace vcl {

class ControlWidget : public QWidget {
 public:
  ControlWidget() { setMouseTracking(true); }
  TControl* Control() const { return control_; }
  void SetControl(TControl* control) { control_ = control; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void TakeGeometry();
  TControl* control_ = nullptr;
};

// A control's widget, made once the QApplication exists.
template <typename W = ControlWidget>
W* MakeWidget() {
  EnsureQtApplication();
  return new W();
}

// True on the headless platform, where no person can answer a dialog.
bool Headless();

}  // namespace vcl
