// Helpers shared by the layer's own sources (core and widgets): the C locale, GBK rules and
// the Qt edge.
#pragma once

#include <locale.h>

#include <QColor>
#include <QString>

class QMessageBox;

#include "platform/vcl/vcl_graphics.h"
#include "platform/vcl/vcl_run_gate.h"
#include "platform/vcl/vcl_ui_hook.h"

class TControl;

namespace vcl {

// The "C" locale, for conversions that must not follow the process locale.
locale_t CLocale();
// True for a byte that starts a two-byte GBK character.
inline bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// |value| as decimal digits d1 d2 ... (no trailing zeros) and the exponent e of
// 0.d1d2... x 10^e, rounded to 15 significant digits, the class library's precision for
// doubles. Zero has no digits.
struct Decimal {
  std::string digits;
  int exponent = 0;
  bool negative = false;
};
Decimal ToDecimal(double value);

// GBK text to and from Qt's strings: the only place where the two meet.
QString ToQString(const AnsiString& text);
AnsiString FromQString(const QString& text);

// A colour as Qt paints it.
QColor ToQColor(TColor color);

// A file dialog filter in the class library's form ("Text|*.txt|...") as Qt takes it.
QString QtFilter(const AnsiString& filter);
// Holds a message box wide enough for its whole caption.
void WidenForCaption(QMessageBox& box);

// Runs the test callback of Application->ProcessMessages, if one is set.
void RunProcessMessagesCallback();

// True on the headless platform, where no person can answer a dialog.
bool Headless();
// What the widgets layer hands the core when it is loaded: how the Qt application object
// is made (a QApplication, so the widgets can live in it), and the real dialogs shown for
// an interaction no hook answers.
void SetQtApplicationMaker(void (*make)());
// The layer's own Qt dialog of the request's kind (its real, a form's loop, is ShowUi's).
void SetRealUi(int (*show)(UiRequest& request));

// The interactions ShowUi is showing now, nested ones each (TForm::CloseAllForTermination).
int InteractionsShowing();
// While a termination closes what is open, ShowUi shows nothing: every interaction gets
// DefaultAnswer at once, with a line on stderr.
void HoldInteractionsForTermination(bool hold);
bool InteractionsHeldForTermination();
// Every real box, dialog and popup menu shown now ends as its Cancel or Esc would end it.
void CloseRealDialogsForTermination();

// A control enabled in an active window that lost its focus (its focused control was disabled
// when nothing else could take it, as while a run holds every button) gives the focus back
// to the form's first tab stop, so Space works again without a Tab first.
void TakeBackLostFocus(TControl* enabled);

}  // namespace vcl
