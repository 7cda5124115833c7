// The Qt widget behind every control: it hands paint, mouse, geometry and close events to
// its control, each through vcl::RunHandler. Layer-internal.
#pragma once

#include <QWidget>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_internal.h"

class QMouseEvent;
class QKeyEvent;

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
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // On a form's window: Tab and Shift+Tab walk the form's own tab order.
  bool focusNextPrevChild(bool next) override;

 private:
  void TakeGeometry();
  TControl* control_ = nullptr;
  bool swallowRelease_ = false;
};

// A control's widget, made once the QApplication exists.
template <typename W = ControlWidget>
W* MakeWidget() {
  EnsureQtApplication();
  return new W();
}

// The class library's shortcut value of a Qt key press (0 for keys it has no code for).
TShortCut ShortCutOf(const QKeyEvent* event);
// The shift state of Qt's keyboard modifiers.
TShiftState KeyShift(Qt::KeyboardModifiers modifiers);
// Hands a key press that reached widget (a control's widget or a Qt widget inside one) to
// the form of that control; true when the form handled it (the event is then accepted).
// A key the focused text field edits with (Del, Ctrl+A/C/V/X/Z, arrows, typing) stays the
// field's: the form sees it only through KeyPreview, never as a menu shortcut or a default
// button.
bool DispatchKey(QWidget* widget, QKeyEvent* event);
// Whether widget is a text field that edits with this key (Qt's shortcut override).
bool TextFieldTakes(QWidget* widget, const QKeyEvent* event);
// The control whose widget is widget or holds it, or null.
TControl* ControlOf(QWidget* widget);

// While a modal window (a form or a box) is open no window of the program stays minimised:
// the windows it blocks take no input, so nothing could bring them or it back. Called when
// the window system changes a window's state; the minimise is undone once it has finished.
void UndoMinimiseWhileModal(QWidget* window);

// Ends the press in progress before a modal form shows: the capture control gets its
// release at (-1, -1) (no click) and loses the capture; a double click being delivered
// delivers no press after its handler.
void CancelMouseMode();

// While it lives, the click of control is being delivered and undo puts back what that
// click changed (see UndoClick).
class ClickUndoScope {
 public:
  ClickUndoScope(TControl* control, std::function<void()> undo);
  ~ClickUndoScope();
  ClickUndoScope(const ClickUndoScope&) = delete;
  ClickUndoScope& operator=(const ClickUndoScope&) = delete;

 private:
  friend void UndoClick(TObject* sender);
  TControl* control_;
  std::function<void()> undo_;
  ClickUndoScope* outer_;
};

}  // namespace vcl
