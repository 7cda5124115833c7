// The UI script of a test: vcl::UiScript that reports an unexpected interaction, or an
// expectation left over when it goes out of scope, as a GoogleTest failure.
#pragma once

#include <QPoint>
#include <QString>

#include <vector>

#include "platform/vcl/vcl_ui_hook.h"

class QWidget;
class TControl;
class TForm;
class TValueListEditor;

namespace testsupport {

class UiScript : public vcl::UiScript {
 public:
  UiScript();
};

// Makes the QApplication (headless in CTest) before a test builds forms or controls.
void EnsureApplication();

// Input as the window system delivers it, through the window that holds widget: a key to
// that window's focus widget, a click at a point of widget. A window blocked by a modal
// form drops it, as it drops the operator's.
void SystemKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void SystemClick(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key, or a left click at a point of widget, as the X server hands it over: queued in the
// toolkit's window-system events until an event loop takes them (DeliverWindowSystemEvents
// here, as the display's dispatcher would).
void QueueSystemKey(QWidget* widget, int key);
void QueueSystemClick(QWidget* widget, QPoint at);
void DeliverWindowSystemEvents();
// Presses Tab (Shift+Tab when backwards) on form's window presses times and returns the
// control that has the focus after each press.
std::vector<TControl*> TabWalk(TForm& form, int presses, bool backwards = false);

// Types text over the value of a grid row (1 for the first line) as the user does: the
// cell's editor opens, the text replaces what it shows, Enter ends the edit.
// False when no editor opened (a key or the blank row of an empty grid).
bool TypeGridValue(TValueListEditor* grid, int row, const QString& text, int col = 1);

}  // namespace testsupport
