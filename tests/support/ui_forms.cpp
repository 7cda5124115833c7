// The parts of the UI script that work forms: they need the widgets layer.
#include "tests/support/ui_script.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_inspect.h"
#include "platform/vcl/vcl_valuelist.h"

namespace testsupport {

void EnsureApplication() { Application->Initialize(); }

void SystemKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  // A top-level widget without a native window has no handle, and the key is then dropped without
  // any error.
  QWindow* window = widget->window()->windowHandle();
  if (window) QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
}

void SystemClick(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers) {
  QWidget* top = widget->window();
  QWindow* window = top->windowHandle();
  // QWindow coordinates are relative to the top-level widget, so the point is first mapped from
  // widget into top.
  if (window) QTest::mouseClick(window, Qt::LeftButton, modifiers, widget->mapTo(top, at));
}

void QueueSystemKey(QWidget* widget, int key) {
  QWindow* window = widget->window()->windowHandle();
  if (!window) return;
  // The press and the release are only queued here, and neither reaches a widget until
  // DeliverWindowSystemEvents or an event loop runs.
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, type, key, Qt::NoModifier);
}

void QueueSystemClick(QWidget* widget, QPoint at) {
  QWidget* top = widget->window();
  QWindow* window = top->windowHandle();
  if (!window) return;
  const QPointF local = widget->mapTo(top, at);
  const QPointF global = top->mapToGlobal(local);
  using Delivery = QWindowSystemInterface::AsynchronousDelivery;
  // The buttons argument is the state after the event: LeftButton is held on press and NoButton on
  // release. Both events name LeftButton as the button that changed.
  QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::LeftButton,
                                                     Qt::LeftButton, QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::NoButton,
                                                     Qt::LeftButton, QEvent::MouseButtonRelease);
}

void DeliverWindowSystemEvents() { QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents); }

std::vector<TControl*> TabWalk(TForm& form, int presses, bool backwards) {
  std::vector<TControl*> focused;
  for (int i = 0; i < presses; ++i) {
    SystemKey(form.Widget(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    // The focus is read after every press, so a dropped key shows up as the same control twice.
    focused.push_back(vcl::FocusedControl(&form));
  }
  return focused;
}

bool TypeGridValue(TValueListEditor* grid, int row, const QString& text, int col) {
  auto* table = grid->Widget()->findChild<QTableWidget*>();
  if (!table) return false;
  // Callers count rows from 1 and the table counts from 0, so row 1 is table row 0.
  table->setCurrentCell(row - 1, col);
  // Opened as a double click opens it: a key could be a shortcut of the form's menu. After
  // a repaint of the main window the view has been seen to refuse the first request.
  QTableWidgetItem* item = table->item(row - 1, col);
  QLineEdit* editor = nullptr;
  // A cell with no item skips the loop, and at most two edit requests are made before giving up.
  for (int attempt = 0; item && !editor && attempt < 2; ++attempt) {
    table->editItem(item);
    editor = qobject_cast<QLineEdit*>(table->indexWidget(table->model()->index(row - 1, col)));
  }
  if (!editor) return false;
  editor->selectAll();
  // Since all the text is selected, one Backspace clears it before the new characters go in.
  QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(editor, &erase);
  for (QChar c : text) {
    // Each character is sent as a key event that carries only text, so the editor inserts it
    // whatever the key code.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(editor, &key);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(editor, &enter);
  // Processing events lets the commit from Return take effect, and the closed editor is deleted
  // later, so DeferredDelete events are flushed to free it before returning.
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return true;
}

}  // namespace testsupport
