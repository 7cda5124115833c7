// The control base: geometry, visibility, hints, cursors, the layer's mouse capture and
// the click rules, and the Qt widget that delivers window-system events.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_qt.h"
#include "platform/win/winencoding.h"
#include "platform/win/winmessage.h"

namespace vcl {
namespace {

// The layer's single capture control. It is cleared by its own left release, by disabling or
// destroying it, and by CancelMouseMode.
TControl* gCapture = nullptr;
// Modal forms shown so far: a press whose handler showed one ends with it.
unsigned gModalCount = 0;

// crDefault, crArrow and any value not listed give the plain arrow.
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

// Any button other than right or middle counts as the left one.
TMouseButton Button(const QMouseEvent* e) {
  if (e->button() == Qt::RightButton) return mbRight;
  if (e->button() == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

// Keyboard modifiers plus the buttons held now. During a press, Qt's buttons() already includes
// the button being pressed.
TShiftState Shift(const QMouseEvent* e) {
  TShiftState s = KeyShift(e->modifiers());
  const Qt::MouseButtons b = e->buttons();
  if (b & Qt::LeftButton) s << ssLeft;
  if (b & Qt::RightButton) s << ssRight;
  if (b & Qt::MiddleButton) s << ssMiddle;
  return s;
}

// The control that gets a mouse event (the capture control while there is one) and the
// event's position in its client coordinates.
TControl* MouseTarget(TControl* control, const QMouseEvent* e, int& x, int& y) {
  // The position comes from the global point, so a captured control gets coordinates relative to
  // itself even when the event arrived at another widget. They are negative or past its size when
  // the mouse is outside it.
  TControl* target = gCapture ? gCapture : control;
  const QPoint p = target->Widget()->mapFromGlobal(e->globalPosition().toPoint());
  x = p.x();
  y = p.y();
  return target;
}

}  // namespace

void RunHandler(const std::function<void()>& handler) {
  // Every exception, including one not derived from std::exception, is caught here, so none
  // unwinds into Qt's event dispatch.
  try {
    handler();
  } catch (const std::exception& e) {
    Application->HandleException(e);
  } catch (...) {
    Application->HandleException(Exception("Unknown exception"));
  }
}

namespace {

// Every text of the program is Chinese, so the standard buttons and dialogs are too,
// whatever the locale, and so are the words Qt takes from the locale (a file's kind).
void MakeQApplication() {
  // QApplication keeps references to argc and argv for its whole life, so they are static and
  // outlive it.
  static int argc = 1;
  static char name[] = "brevix";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole process
  auto* translator = new QTranslator(QCoreApplication::instance());
  // When the translation file is not found, Qt keeps its built-in texts; the Chinese default
  // locale is still set.
  if (translator->load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

// Loading the widgets layer makes the process's application object a QApplication.
[[maybe_unused]] const bool kWidgetsApplication = (SetQtApplicationMaker(&MakeQApplication), true);

}  // namespace

// ---- ControlWidget ----------------------------------------------------------------------

void ControlWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Painting also runs through RunHandler, so an exception thrown while a control paints reaches
  // the exception box.
  if (control_) RunHandler([&] { control_->PaintWidget(painter); });
}

// The modal count rises before anything else, so a press in progress sees a form was shown even
// when nothing holds the capture. The capture is cleared before MouseUp runs, and (-1, -1) fails
// MouseUp's inside test, so the release ends the press without a Click.
void CancelMouseMode() {
  ++gModalCount;
  TControl* c = gCapture;
  if (!c) return;
  gCapture = nullptr;
  RunHandler([c] { c->MouseUp(mbLeft, TShiftState(), -1, -1); });
}

namespace {
ClickUndoScope* gClickUndo = nullptr;
}  // namespace

// The scopes form a stack through outer_. The destructor restores the outer scope, so nested
// scopes must end in reverse order of their making.
ClickUndoScope::ClickUndoScope(TControl* control, std::function<void()> undo)
    : control_(control), undo_(std::move(undo)), outer_(gClickUndo) {
  gClickUndo = this;
}

ClickUndoScope::~ClickUndoScope() { gClickUndo = outer_; }

// The form is the control's parent form. A menu item, which is no control, gets the first form up
// its owner chain. A null command, or one with no form, asks with empty names.
bool CommandMayRun(const TComponent* command) {
  const TComponent* form = nullptr;
  if (auto* control = dynamic_cast<const TControl*>(command))
    form = GetParentForm(const_cast<TControl*>(control));
  for (const TComponent* c = command; c && !form; c = c->Owner())
    if (dynamic_cast<const TForm*>(c)) form = c;
  return CommandMayRun(form ? form->Name() : AnsiString(), command ? command->Name() : AnsiString());
}

void UndoClick(TObject* sender) {
  ClickUndoScope* scope = gClickUndo;
  // The undo runs only for the control whose click the innermost scope covers, and at most once.
  // undo_ is moved out and cleared before it runs, so a second call, even from inside the undo,
  // does nothing.
  if (!scope || !sender || scope->control_ != sender || !scope->undo_) return;
  const std::function<void()> undo = std::move(scope->undo_);
  scope->undo_ = nullptr;
  undo();
}

void ControlWidget::mousePressEvent(QMouseEvent* e) {
  swallowRelease_ = false;
  int x, y;
  TControl* target = MouseTarget(control_, e, x, y);
  // If MouseDown's handler showed a modal form, CancelMouseMode has already delivered this press's
  // release, so the real release that follows is dropped.
  const unsigned modals = gModalCount;
  RunHandler([&] { target->MouseDown(Button(e), Shift(e), x, y); });
  swallowRelease_ = gModalCount != modals;
}

void ControlWidget::mouseMoveEvent(QMouseEvent* e) {
  int x, y;
  TControl* target = MouseTarget(control_, e, x, y);
  RunHandler([&] { target->MouseMove(Shift(e), x, y); });
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* e) {
  // The release of a press that showed a modal form was delivered when the form showed.
  if (swallowRelease_) {
    swallowRelease_ = false;
    return;
  }
  int x, y;
  TControl* target = MouseTarget(control_, e, x, y);
  RunHandler([&] { target->MouseUp(Button(e), Shift(e), x, y); });
}

void ControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  int x, y;
  TControl* target = MouseTarget(control_, e, x, y);
  const unsigned modals = gModalCount;
  RunHandler([&] {
    // OnDblClick runs first, passing the run gate. The press with ssDouble follows only if
    // OnDblClick showed no modal form, matching the rule that such a double click delivers no
    // press afterwards.
    if (target->OnDblClick && CommandMayRun(target)) target->OnDblClick(target);
    if (gModalCount == modals) target->MouseDown(Button(e), Shift(e) << ssDouble, x, y);
  });
  swallowRelease_ = gModalCount != modals;
}

void ControlWidget::TakeGeometry() {
  // Only a window moved or resized by the window system changes the control's bounds.
  if (!control_ || !isWindow()) return;
  const QRect g = geometry();
  TControl* c = control_;
  // Geometry equal to what is stored returns at once. An echo of the layer's own setGeometry
  // therefore reruns neither BoundsChanged nor Realign.
  if (g.x() == c->left_ && g.y() == c->top_ && g.width() == c->width_ && g.height() == c->height_)
    return;
  c->left_ = g.x(), c->top_ = g.y(), c->width_ = g.width(), c->height_ = g.height();
  RunHandler([c] {
    c->BoundsChanged();
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->Realign();
  });
}

void ControlWidget::resizeEvent(QResizeEvent*) { TakeGeometry(); }
void ControlWidget::moveEvent(QMoveEvent*) { TakeGeometry(); }

TShiftState KeyShift(Qt::KeyboardModifiers m) {
  TShiftState s;
  if (m & Qt::ShiftModifier) s << ssShift;
  if (m & Qt::ControlModifier) s << ssCtrl;
  if (m & Qt::AltModifier) s << ssAlt;
  return s;
}

void ControlWidget::keyPressEvent(QKeyEvent* e) {
  // A held Space presses a button once.
  if (e->key() == Qt::Key_Space && e->isAutoRepeat()) {
    e->accept();
    return;
  }
  if (control_) {
    // The control receives the key with the modifier bits 0x2000, 0x4000 and 0x8000 masked off;
    // the modifiers arrive separately. For example, Shift+Down gives 0x2028, and ControlKey gets
    // 0x28.
    const TShortCut shortCut = ShortCutOf(e);
    bool used = false;
    if (shortCut)
      RunHandler([&] { used = control_->ControlKey(shortCut & 0x1FFF, KeyShift(e->modifiers())); });
    if (used) {
      e->accept();
      return;
    }
  }
  // When neither the control nor the form's dispatch used the key, ignoring it lets Qt pass it on
  // to the parent widget.
  if (!DispatchKey(this, e)) e->ignore();
}

void ControlWidget::wheelEvent(QWheelEvent* e) {
  bool used = false;
  // A disabled control takes no wheel turns. An ignored event goes on to the parent widget, as
  // MouseWheel returning false intends.
  if (control_ && control_->Enabled())
    RunHandler([&] { used = control_->MouseWheel(e->angleDelta().y(), KeyShift(e->modifiers())); });
  if (used) e->accept();
  else e->ignore();
}

TShortCut ShortCutOf(const QKeyEvent* e) {
  const int key = e->key();
  int vk = 0;
  // The Qt codes of A..Z and 0..9 are the ASCII capitals and digits, which are also the
  // virtual-key codes.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) vk = key;
  else if (key >= Qt::Key_F1 && key <= Qt::Key_F12) vk = 0x70 + (key - Qt::Key_F1);
  else {
    switch (key) {
      case Qt::Key_Delete: vk = 0x2E; break;
      case Qt::Key_Insert: vk = 0x2D; break;
      case Qt::Key_Return: case Qt::Key_Enter: vk = 0x0D; break;
      case Qt::Key_Escape: vk = 0x1B; break;
      case Qt::Key_Backspace: vk = 0x08; break;
      case Qt::Key_Tab: vk = 0x09; break;
      case Qt::Key_Space: vk = 0x20; break;
      case Qt::Key_PageUp: vk = 0x21; break;
      case Qt::Key_PageDown: vk = 0x22; break;
      case Qt::Key_End: vk = 0x23; break;
      case Qt::Key_Home: vk = 0x24; break;
      case Qt::Key_Left: vk = 0x25; break;
      case Qt::Key_Up: vk = 0x26; break;
      case Qt::Key_Right: vk = 0x27; break;
      case Qt::Key_Down: vk = 0x28; break;
      // Any other key has no code; callers treat 0 as no shortcut at all.
      default: return 0;
    }
  }
  const Qt::KeyboardModifiers m = e->modifiers();
  // The modifiers ride in the top three bits. For example, Ctrl+Shift+S gives 0x53 | 0x4000 |
  // 0x2000 = 0x6053.
  if (m & Qt::ShiftModifier) vk |= 0x2000;
  if (m & Qt::ControlModifier) vk |= 0x4000;
  if (m & Qt::AltModifier) vk |= 0x8000;
  return static_cast<TShortCut>(vk);
}

TControl* ControlOf(QWidget* widget) {
  // The walk goes up Qt's widget parents, so an inner Qt child, such as a combo box's line edit,
  // resolves to the control whose ControlWidget holds it.
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* cw = dynamic_cast<ControlWidget*>(w); cw && cw->Control()) return cw->Control();
  return nullptr;
}

bool TextFieldTakes(QWidget* widget, const QKeyEvent* e) {
  const bool textField = qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                         qobject_cast<QAbstractSpinBox*>(widget) ||
                         (qobject_cast<QComboBox*>(widget) && static_cast<QComboBox*>(widget)->isEditable());
  if (!textField) return false;
  // Qt's own test: the field accepts the override of the keys it edits with.
  QKeyEvent query(QEvent::ShortcutOverride, e->key(), e->modifiers(), e->text(), e->isAutoRepeat(),
                  static_cast<ushort>(e->count()));
  // The query starts ignored. Only a field that edits with this key accepts it, so an accepted
  // query means the field keeps the key for itself.
  query.ignore();
  QCoreApplication::sendEvent(widget, &query);
  // Qt counts a focus move as the keyboard's only while it delivers a Tab, and forgets that
  // it does at the end of any key event, the query's too; so the window is marked here as
  // Qt marks it, or the style draws no focus on a drop-down list Tab reaches from a field.
  const bool ctrlOrAlt = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && !ctrlOrAlt)
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  return query.isAccepted();
}

bool DispatchKey(QWidget* widget, QKeyEvent* e) {
  TForm* form = GetParentForm(ControlOf(widget));
  const TShortCut shortCut = ShortCutOf(e);
  // A key without a form, or one that maps to no shortcut, is left unhandled, so the caller
  // ignores the event.
  if (!form || shortCut == 0) return false;
  const bool fieldKey = TextFieldTakes(widget, e);
  bool handled = false;
  // A key the text field edits with gets only the KeyPreview pass. Menu shortcuts and the Default
  // and Cancel buttons then never take it from the field.
  RunHandler([&] { handled = fieldKey ? form->PreviewKey(shortCut) : form->PressShortCut(shortCut); });
  if (handled) e->accept();
  return handled;
}

void ControlWidget::closeEvent(QCloseEvent* e) {
  e->ignore();  // the form decides (OnCloseQuery, OnClose) and hides itself
  auto* form = dynamic_cast<TForm*>(control_);
  // A form without a close box is closed by its own buttons only, whatever close the
  // window manager still offers.
  if (!form || !form->BorderIcons().Contains(biSystemMenu)) return;
  // The close box calls Close, whose modal and OnCloseQuery rules then decide.
  RunHandler([form] { form->Close(); });
}

void ControlWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Only a top-level window's state changes are checked. Qt's own handling runs first, so the new
  // state is already in place.
  if (e->type() == QEvent::WindowStateChange && isWindow()) UndoMinimiseWhileModal(this);
}

}  // namespace vcl

// ---- TControl ---------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner, vcl::ControlWidget* widget)
    : TComponent(AOwner), widget_(widget) {
  // The widget stays hidden until SetParent or a form's SetVisible shows it. A control without a
  // parent never shows.
  widget_->SetControl(this);
  widget_->hide();
}

TControl::~TControl() {
  // A control dying while it holds the capture must not stay the target of mouse events. It also
  // leaves both of its parent's lists, which is what lets TWinControl's destructor loop end.
  if (vcl::gCapture == this) vcl::gCapture = nullptr;
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    auto& tabs = parent_->tabList_;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
  }
  delete widget_;
}

QWidget* TControl::Widget() const { return widget_; }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    auto& tabs = parent_->tabList_;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
  }
  parent_ = parent;
  if (parent_) {
    parent_->controls_.push_back(this);
    parent_->tabList_.push_back(this);
  }
  // Only a form without a parent becomes a Qt window; any other control without a parent is a
  // hidden, parentless widget.
  const bool window = dynamic_cast<TForm*>(this) != nullptr && !parent_;
  widget_->setParent(parent_ ? parent_->widget_ : nullptr, window ? Qt::Window : Qt::Widget);
  ApplyGeometry();
  // Qt hides a widget whose parent changes, so visibility is applied again. visible_ itself is
  // unchanged, so VisibleChanged does not run.
  SetVisible(visible_);
  BoundsChanged();
  AlignChanged();
}

void TControl::ApplyGeometry() {
  // Children sit below the parent's ClientTop. For example, with a menu bar of 20 pixels, a child
  // with Top 5 is placed at y 25 in the widget.
  const int offset = parent_ ? parent_->ClientTop() : 0;
  if (auto* form = dynamic_cast<TForm*>(this)) form->HoldSizeToBorder();
  // Negative sizes reach Qt as 0, but the stored width and height keep the values code gave.
  widget_->setGeometry(left_, top_ + offset, std::max(width_, 0), std::max(height_, 0));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Unchanged bounds return at once. This also ends the chain of SetBounds, Realign and SetBounds
  // when the layout is already settled.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  if (left != left_ || top != top_)
    if (auto* form = dynamic_cast<TForm*>(this)) form->placed_ = true;
  left_ = left, top_ = top, width_ = width, height_ = height;
  ApplyGeometry();
  BoundsChanged();
  // The control first lays out its own children in its new size. Then, if it is aligned itself,
  // its parent lays it out again.
  if (auto* w = dynamic_cast<TWinControl*>(this)) w->Realign();
  if (align_ != alNone) AlignChanged();
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  AlignChanged();
}

void TControl::AlignChanged() {
  if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
  const bool changed = visible != visible_;
  visible_ = visible;
  // A control shows only on a parent; a form without parent is a window of its own.
  const bool window = dynamic_cast<TForm*>(this) != nullptr;
  // The widget is shown only on a parent or as a form's own window; the flag is kept either way
  // for a later SetParent.
  widget_->setVisible(visible_ && (parent_ || window));
  if (changed) VisibleChanged();
  if (changed && align_ != alNone) AlignChanged();
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  widget_->setEnabled(enabled);
  // A control being disabled loses the mouse capture, as the window system cancels the
  // mouse mode of a window it disables: a disabled control takes no press to end it.
  if (!enabled && vcl::gCapture == this) vcl::gCapture = nullptr;
  if (enabled) vcl::TakeBackLostFocus(this);
}

AnsiString GetShortHint(const AnsiString& hint) {
  const std::size_t bar = hint.find('|');
  // For example, "Open|Opens a file" gives "Open", and GetLongHint gives "Opens a file".
  return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

AnsiString GetLongHint(const AnsiString& hint) {
  const std::size_t bar = hint.find('|');
  return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

TForm* GetParentForm(TControl* control) {
  while (control && !dynamic_cast<TForm*>(control)) control = control->Parent();
  return static_cast<TForm*>(control);
}

void TControl::SetHint(const AnsiString& hint) {
  hint_ = hint;
  // The tooltip carries only the short part, and is empty while ShowHint is false. SetShowHint
  // reapplies it through here.
  widget_->setToolTip(showHint_ ? vcl::ToQString(GetShortHint(hint_)) : QString());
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
  // Taking the capture replaces whichever control held it. Releasing clears it only if this
  // control holds it.
  if (capture) vcl::gCapture = this;
  else if (vcl::gCapture == this) vcl::gCapture = nullptr;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A disabled control ignores presses and runs no OnMouseDown. A left press takes the capture and
  // arms the click that a release inside will complete.
  if (!enabled_) return;
  if (button == mbLeft) {
    SetMouseCapture(true);
    clicked_ = true;
  }
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (enabled_ && OnMouseMove) OnMouseMove(this, shift, x, y);
  // The status-line hint is that of the nearest control up the parent chain that has one,
  // taken after the handler as the class library's idle pass does, so a hint the handler
  // sets shows at once.
  const TControl* c = this;
  while (c && c->hint_.empty()) c = c->parent_;
  Application->SetHint(c ? GetLongHint(c->hint_) : AnsiString());
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!enabled_) return;
  if (button == mbLeft) {
    SetMouseCapture(false);
    // The test uses client coordinates. For example, with a width of 80, x 80 is already outside,
    // and the release at (-1, -1) from CancelMouseMode always fails it.
    const bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
    if (clicked_ && inside) {
      clicked_ = false;
      Click();
    }
    // A release outside also disarms the click, so a later release cannot complete a stale press.
    clicked_ = false;
  }
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
  // The popup follows OnMouseUp. A disabled control returned above, so it gets no context menu.
  if (button == mbRight) ContextPopup(x, y);
}

void TControl::ContextPopup(int x, int y) {
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, Point(x, y), handled);
  if (handled) return;
  // A menu that is no longer alive is passed over. The search continues up the parents, but the
  // position and PopupComponent are always those of the control clicked.
  for (TControl* c = this; c; c = c->parent_) {
    TPopupMenu* menu = c->popupMenu_;
    if (!menu || !vcl::PopupMenuAlive(menu)) continue;
    const QPoint at = widget_->mapToGlobal(QPoint(x, y));
    menu->SetPopupComponent(this);
    menu->Popup(at.x(), at.y());
    return;
  }
}

void TControl::Click() {
  // A click from the user passes the run gate; DoClick, used by code, bypasses it.
  if (vcl::CommandMayRun(this)) DoClick();
}

void TControl::DoClick() {
  if (OnClick) OnClick(this);
}

// ---- TWinControl ------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner, vcl::ControlWidget* widget) : TControl(AOwner, widget) {}

TWinControl::~TWinControl() {
  // The form's active control is cleared so that it does not point at a freed control.
  if (TForm* form = GetParentForm(this); form && form->activeControl_ == this) form->activeControl_ = nullptr;
  while (!controls_.empty()) delete controls_.back();  // each takes itself out of the list
  // The message window exists only if Handle was ever asked for.
  if (handle_) win::DestroyMessageWindow(handle_);
}

HWND TWinControl::Handle() {
  if (!handle_) {
    // Each message runs through RunHandler. If the handler throws, Result keeps the value it had,
    // 0 unless the handler set it before throwing.
    handle_ = win::CreateMessageWindow([this](UINT msg, WPARAM wParam, LPARAM lParam) {
      TMessage message{msg, wParam, lParam, 0};
      vcl::RunHandler([&] { Dispatch(message); });
      return message.Result;
    });
  }
  return handle_;
}

void TWinControl::Dispatch(TMessage&) {}

void TWinControl::Realign() {
  // The guard stops re-entry. Each child's SetBounds calls AlignChanged, which asks this parent to
  // realign while it is still doing so.
  if (aligning_) return;
  aligning_ = true;
  // r shrinks as each edge control takes its strip, and the client control gets what is left.
  TRect r = ClientRect();
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->align_ == a && c->visible_) list.push_back(c);
    // Along an edge, the control nearer to it comes first.
    std::stable_sort(list.begin(), list.end(), [a](const TControl* x, const TControl* y) {
      switch (a) {
        case alTop: return x->top_ < y->top_;
        case alBottom: return x->top_ + x->height_ > y->top_ + y->height_;
        case alLeft: return x->left_ < y->left_;
        case alRight: return x->left_ + x->width_ > y->left_ + y->width_;
        default: return false;
      }
    });
    for (TControl* c : list) {
      switch (a) {
        // For example, a client area of 200x100 and a top control of height 20: the control gets
        // (0, 0, 200, 20) and r.Top becomes 20, so a client control gets (0, 20, 200, 80).
        case alTop: c->SetBounds(r.Left, r.Top, r.Width(), c->height_); r.Top += c->height_; break;
        case alBottom: c->SetBounds(r.Left, r.Bottom - c->height_, r.Width(), c->height_); r.Bottom -= c->height_; break;
        case alLeft: c->SetBounds(r.Left, r.Top, c->width_, r.Height()); r.Left += c->width_; break;
        case alRight: c->SetBounds(r.Right - c->width_, r.Top, c->width_, r.Height()); r.Right -= c->width_; break;
        // Every alClient control gets the same remaining rectangle, so several of them overlap.
        default: c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); break;
      }
    }
  }
  aligning_ = false;
}

void TWinControl::ClientTopChanged() {
  // A changed ClientTop moves every child's widget offset, so each is placed again before the
  // layout reruns.
  for (TControl* c : controls_) c->ApplyGeometry();
  Realign();
}

bool TWinControl::CanFocus() const {
  // Every control up the chain must be visible and enabled. A form's Visible stays false until it
  // is shown, so controls on a hidden form cannot take the focus.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const {
  const TForm* form = GetParentForm(const_cast<TWinControl*>(this));
  return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  TForm* form = GetParentForm(this);
  // A control outside any form, or the form itself, is silently left as it is. A control on a form
  // that cannot focus throws.
  if (!form || form == this) return;
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  form->SetActiveControl(this);
}
