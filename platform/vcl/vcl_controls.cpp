// The control base: geometry, visibility, hints, cursors, the layer's mouse capture and
// the click rules, and the Qt widget that delivers window-system events.
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"
#include "platform/win/winencoding.h"
#include "platform/win/winmessage.h"

namespace vcl {
namespace {

TControl* gCapture = nullptr;

Qt::CursorShape CursorShape(TCursor cursor) {
  switch (cursor) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragCopyCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crNone: return Qt::BlankCursor;
    default: return Qt::ArrowCursor;
  }
}

TMouseButton Button(const QMouseEvent* e) {
  if (e->button() == Qt::RightButton) return mbRight;
  if (e->button() == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

TShiftState Shift(const QMouseEvent* e) {
  TShiftState s;
  const Qt::KeyboardModifiers m = e->modifiers();
  if (m & Qt::ShiftModifier) s << ssShift;
  if (m & Qt::ControlModifier) s << ssCtrl;
  if (m & Qt::AltModifier) s << ssAlt;
  const Qt::MouseButtons b = e->buttons();
  if (b & Qt::LeftButton) s << ssLeft;
  if (b & Qt::RightButton) s << ssRight;
  if (b & Qt::MiddleButton) s << ssMiddle;
  return s;
}

// The control that gets a mouse event (the capture control while there is one) and the
// event's position in its client coordinates.
TControl* MouseTarget(TControl* control, const QMouseEvent* e, int& x, int& y) {
  TControl* target = gCapture ? gCapture : control;
  const QPoint p = target->Widget()->mapFromGlobal(e->globalPosition().toPoint());
  x = p.x();
  y = p.y();
  return target;
}

}  // namespace

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    Application->HandleException(e);
  } catch (...) {
    Application->HandleException(Exception("Unknown exception"));
  }
}

void EnsureQtApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "brevix";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole process
}

bool Headless() {
  if (QGuiApplication::instance()) return QGuiApplication::platformName() == "offscreen";
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform && std::string_view(platform) == "offscreen";
}

QString ToQString(const AnsiString& text) { return QString::fromStdString(win::GbkToUtf8(text)); }
AnsiString FromQString(const QString& text) { return win::Utf8ToGbk(text.toStdString()); }

// ---- ControlWidget ----------------------------------------------------------------------

void ControlWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (control_) RunHandler([&] { control_->PaintWidget(painter); });
}

void ControlWidget::mousePressEvent(QMouseEvent* e) {
  int x, y;
  TControl* target = MouseTarget(control_, e, x, y);
  RunHandler([&] { target->MouseDown(Button(e), Shift(e), x, y); });
}

void ControlWidget::mouseMoveEvent(QMouseEvent* e) {
  int x, y;
  TControl* target = MouseTarget(control_, e, x, y);
  RunHandler([&] { target->MouseMove(Shift(e), x, y); });
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* e) {
  int x, y;
  TControl* target = MouseTarget(control_, e, x, y);
  RunHandler([&] { target->MouseUp(Button(e), Shift(e), x, y); });
}

void ControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  int x, y;
  TControl* target = MouseTarget(control_, e, x, y);
  RunHandler([&] {
    if (target->OnDblClick) target->OnDblClick(target);
    target->MouseDown(Button(e), Shift(e) << ssDouble, x, y);
  });
}

void ControlWidget::TakeGeometry() {
  // Only a window moved or resized by the window system changes the control's bounds.
  if (!control_ || !isWindow()) return;
  const QRect g = geometry();
  TControl* c = control_;
  if (g.x() == c->left_ && g.y() == c->top_ && g.width() == c->width_ && g.height() == c->height_)
    return;
  c->left_ = g.x(), c->top_ = g.y(), c->width_ = g.width(), c->height_ = g.height();
  RunHandler([c] { c->BoundsChanged(); });
}

void ControlWidget::resizeEvent(QResizeEvent*) { TakeGeometry(); }
void ControlWidget::moveEvent(QMoveEvent*) { TakeGeometry(); }

void ControlWidget::closeEvent(QCloseEvent* e) {
  e->ignore();  // the form decides (OnCloseQuery, OnClose) and hides itself
  if (auto* form = dynamic_cast<TForm*>(control_)) RunHandler([form] { form->Close(); });
}

}  // namespace vcl

// ---- TControl ---------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner, vcl::ControlWidget* widget)
    : TComponent(AOwner), widget_(widget) {
  widget_->SetControl(this);
  widget_->hide();
}

TControl::~TControl() {
  if (vcl::gCapture == this) vcl::gCapture = nullptr;
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  delete widget_;
}

QWidget* TControl::Widget() const { return widget_; }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
  const bool window = dynamic_cast<TForm*>(this) != nullptr && !parent_;
  widget_->setParent(parent_ ? parent_->widget_ : nullptr, window ? Qt::Window : Qt::Widget);
  ApplyGeometry();
  SetVisible(visible_);
  BoundsChanged();
}

void TControl::ApplyGeometry() { widget_->setGeometry(left_, top_, std::max(width_, 0), std::max(height_, 0)); }

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left, top_ = top, width_ = width, height_ = height;
  ApplyGeometry();
  BoundsChanged();
}

void TControl::SetVisible(bool visible) {
  const bool changed = visible != visible_;
  visible_ = visible;
  // A control shows only on a parent; a form without parent is a window of its own.
  const bool window = dynamic_cast<TForm*>(this) != nullptr;
  widget_->setVisible(visible_ && (parent_ || window));
  if (changed) VisibleChanged();
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  widget_->setEnabled(enabled);
}

void TControl::SetHint(const AnsiString& hint) {
  hint_ = hint;
  widget_->setToolTip(showHint_ ? vcl::ToQString(hint_) : QString());
}

void TControl::SetShowHint(bool show) {
  showHint_ = show;
  SetHint(hint_);
}

void TControl::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  widget_->setCursor(vcl::CursorShape(cursor));
}

void TControl::SetColor(TColor color) {
  color_ = color;
  Invalidate();
}

void TControl::Invalidate() { widget_->update(); }
void TControl::Repaint() { widget_->repaint(); }
void TControl::PaintWidget(QPainter&) {}

bool TControl::MouseCapture() const { return vcl::gCapture == this; }

void TControl::SetMouseCapture(bool capture) {
  if (capture) vcl::gCapture = this;
  else if (vcl::gCapture == this) vcl::gCapture = nullptr;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!enabled_) return;
  if (button == mbLeft) {
    SetMouseCapture(true);
    clicked_ = true;
  }
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (enabled_ && OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!enabled_) return;
  if (button == mbLeft) {
    SetMouseCapture(false);
    const bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
    if (clicked_ && inside) {
      clicked_ = false;
      Click();
    }
    clicked_ = false;
  }
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

// ---- TWinControl ------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner, vcl::ControlWidget* widget) : TControl(AOwner, widget) {}

TWinControl::~TWinControl() {
  while (!controls_.empty()) delete controls_.back();  // each takes itself out of the list
  if (handle_) win::DestroyMessageWindow(handle_);
}

HWND TWinControl::Handle() {
  if (!handle_) {
    handle_ = win::CreateMessageWindow([this](UINT msg, WPARAM wParam, LPARAM lParam) {
      TMessage message{msg, wParam, lParam, 0};
      vcl::RunHandler([&] { Dispatch(message); });
      return message.Result;
    });
  }
  return handle_;
}

void TWinControl::Dispatch(TMessage&) {}
