// The UI hook, its script and the real Qt dialogs shown when no hook is installed.
#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/vcl/vcl_dialogs.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"
#include "platform/win/winencoding.h"

namespace vcl {
namespace {

UiHook* gHook = nullptr;
std::function<void()> gProcessCallback;

QMessageBox::Icon BoxIcon(UINT flags) {
  switch (flags & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

// A message box sizes itself by its text only; a short text under a long caption would cut
// the caption off, so a spacer in its grid holds it open for the whole caption.
void WidenForCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const int titleBarExtras = 120;  // icon and buttons of the window frame
  const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + titleBarExtras;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                grid->rowCount(), 0, 1, grid->columnCount());
}

namespace {

// The buttons of a box style with the ID each returns.
std::vector<std::pair<QMessageBox::StandardButton, int>> BoxButtons(UINT flags) {
  using B = QMessageBox;
  switch (flags & 0x0F) {
    case MB_OKCANCEL: return {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
    case MB_YESNO: return {{B::Yes, IDYES}, {B::No, IDNO}};
    case MB_RETRYCANCEL: return {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
    default: return {{B::Ok, IDOK}};
  }
}

int RealMessageBox(const UiRequest& r) {
  QMessageBox box(BoxIcon(r.flags), ToQString(r.caption), ToQString(r.text));
  const auto buttons = BoxButtons(r.flags);
  for (const auto& [button, id] : buttons) box.addButton(button);
  const std::size_t def = std::min<std::size_t>((r.flags >> 8) & 0x0F, buttons.size() - 1);
  box.setDefaultButton(buttons[def].first);
  WidenForCaption(box);
  const int clicked = box.exec();
  for (const auto& [button, id] : buttons)
    if (clicked == button) return id;
  return DefaultAnswer(r);
}

}  // namespace

// "Text|*.txt|All|*.*" -> "Text (*.txt);;All (*.*)"; a description that already shows its
// pattern ("Drawings(*.vq)|*.vq") is taken as it stands.
QString QtFilter(const AnsiString& filter) {
  QStringList parts = ToQString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(';', ' ');
    if (parts[i].contains("(" + patterns + ")")) out << parts[i];
    else out << parts[i] + " (" + patterns + ")";
  }
  return out.join(";;");
}

namespace {

int RealFileDialog(UiRequest& r, bool save) {
  const auto* dialog = dynamic_cast<const TOpenDialog*>(r.component);
  QString start = dialog ? ToQString(dialog->InitialDir()) : QString();
  if (!r.value.empty()) start = ToQString(r.value);
  // The layer asks about overwriting itself, through the hook.
  const QString chosen = save ? QFileDialog::getSaveFileName(nullptr, ToQString(r.caption), start, QtFilter(r.text),
                                                             nullptr, QFileDialog::DontConfirmOverwrite)
                              : QFileDialog::getOpenFileName(nullptr, ToQString(r.caption), start, QtFilter(r.text));
  if (chosen.isEmpty()) return 0;
  r.value = FromQString(chosen);
  return 1;
}

int RealShow(UiRequest& r) {
  if (r.real) return r.real();
  switch (r.kind) {
    case UiKind::MessageBox:
    case UiKind::ShowMessage:
    case UiKind::Exception:
      return RealMessageBox(r);
    case UiKind::OpenDialog: return RealFileDialog(r, false);
    case UiKind::SaveDialog: return RealFileDialog(r, true);
    case UiKind::ColorDialog: {
      const QColor c = QColorDialog::getColor(ToQColor(r.color));
      if (!c.isValid()) return 0;
      r.color = static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
      return 1;
    }
    case UiKind::InputQuery: {
      bool ok = false;
      const QString text = QInputDialog::getText(nullptr, ToQString(r.caption), ToQString(r.text),
                                                 QLineEdit::Normal, ToQString(r.value), &ok);
      if (ok) r.value = FromQString(text);
      return ok ? 1 : 0;
    }
    case UiKind::ShowModal: return mrCancel;
    case UiKind::PopupMenu: return 0;
  }
  return 0;
}

std::string Quoted(const AnsiString& gbk) {
  if (gbk == UiScript::kAny) return "<any>";
  return "\"" + win::GbkToUtf8(gbk) + "\"";
}

}  // namespace

const char* UiKindName(UiKind kind) {
  switch (kind) {
    case UiKind::MessageBox: return "message box";
    case UiKind::ShowMessage: return "ShowMessage";
    case UiKind::ShowModal: return "ShowModal";
    case UiKind::OpenDialog: return "open dialog";
    case UiKind::SaveDialog: return "save dialog";
    case UiKind::ColorDialog: return "colour dialog";
    case UiKind::InputQuery: return "input query";
    case UiKind::Exception: return "exception box";
    case UiKind::PopupMenu: return "popup menu";
  }
  return "?";
}

UiHook* SetUiHook(UiHook* hook) {
  UiHook* previous = gHook;
  gHook = hook;
  return previous;
}

UiHook* CurrentUiHook() { return gHook; }

int DefaultAnswer(const UiRequest& r) {
  switch (r.kind) {
    case UiKind::MessageBox:
      switch (r.flags & 0x0F) {
        case MB_OKCANCEL: case MB_YESNOCANCEL: case MB_RETRYCANCEL: return IDCANCEL;
        case MB_YESNO: return IDNO;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDOK;
      }
    case UiKind::ShowMessage: case UiKind::Exception: return IDOK;
    case UiKind::ShowModal: return mrCancel;
    default: return 0;
  }
}

std::string DescribeUi(const UiRequest& r) {
  std::string d = std::string(UiKindName(r.kind)) + " caption " + Quoted(r.caption) + " text " + Quoted(r.text);
  if (r.kind == UiKind::MessageBox) d += " flags 0x" + IntToHex(r.flags, 1);
  return d;
}

int ShowUi(UiRequest& request) {
  if (gHook) return gHook->Show(request);
  if (Headless()) {
    // Nobody can answer on the headless platform: say what was shown and stop.
    std::fprintf(stderr, "vcl: unscripted %s\n", DescribeUi(request).c_str());
    std::fflush(stderr);
    std::abort();
  }
  return RealShow(request);
}

void SetProcessMessagesCallback(std::function<void()> callback) { gProcessCallback = std::move(callback); }

void RunProcessMessagesCallback() {
  if (gProcessCallback) gProcessCallback();
}

// ---- UiScript ---------------------------------------------------------------------------

UiScript::UiScript(Reporter reporter) : reporter_(std::move(reporter)), previous_(SetUiHook(this)) {}

UiScript::~UiScript() {
  Finish();
  SetUiHook(previous_);
}

UiScript& UiScript::Expect(UiKind kind, const AnsiString& caption, const AnsiString& text, int result) {
  return Expect(kind, caption, text, [result](UiRequest&) { return result; });
}

UiScript& UiScript::Expect(UiKind kind, const AnsiString& caption, const AnsiString& text, Answer answer) {
  expected_.push_back({kind, caption, text, std::move(answer)});
  return *this;
}

bool UiScript::Matches(const Expectation& e, const UiRequest& r) {
  return e.kind == r.kind && (e.caption == kAny || e.caption == r.caption) &&
         (e.text == kAny || e.text == r.text);
}

std::string UiScript::Describe(const Expectation& e) {
  return std::string(UiKindName(e.kind)) + " caption " + Quoted(e.caption) + " text " + Quoted(e.text);
}

int UiScript::Show(UiRequest& request) {
  const std::string shown = DescribeUi(request);
  shown_.push_back(shown);
  if (expected_.empty() || !Matches(expected_.front(), request)) {
    const std::string wanted = expected_.empty() ? "nothing" : Describe(expected_.front());
    reporter_("unexpected " + shown + "; expected " + wanted);
    return DefaultAnswer(request);
  }
  Answer answer = std::move(expected_.front().answer);
  expected_.pop_front();
  return answer(request);
}

void UiScript::Finish() {
  if (expected_.empty()) return;
  std::string message = "expected but not shown:";
  for (const Expectation& e : expected_) message += "\n  " + Describe(e);
  if (!shown_.empty()) {
    message += "\nshown:";
    for (const std::string& s : shown_) message += "\n  " + s;
  }
  expected_.clear();
  reporter_(message);
}

}  // namespace vcl
