#include "platform/vcl/vcl_memo.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <random>

#include "platform/vcl/vcl_hosted.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"

// Enter belongs to the memo, not to the form's default button; the key is typed here before
// the form's shortcut pass sees it.
class TMemo::Editor : public QPlainTextEdit {
 public:
  bool TypeReturn(QKeyEvent* e) {
    const bool plain = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                       !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!plain) return false;
    keyPressEvent(e);
    return true;
  }

 protected:
  // The frame shows the focus as a focused edit's frame does.
  bool event(QEvent* e) override {
    const bool done = QPlainTextEdit::event(e);
    if (e->type() == QEvent::Paint && hasFocus()) {
      QPainter painter(this);
      QStyleOptionFrame option;
      option.initFrom(this);
      option.rect = rect();
      option.lineWidth = frameWidth();
      option.state |= QStyle::State_Sunken;
      style()->drawPrimitive(QStyle::PE_FrameLineEdit, &option, &painter, this);
    }
    return done;
  }
};

namespace {

class ReturnFilter : public QObject {
 public:
  ReturnFilter(QObject* parent, std::function<bool(QKeyEvent*)> type)
      : QObject(parent), type_(std::move(type)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::KeyPress && type_(static_cast<QKeyEvent*>(event));
  }

 private:
  std::function<bool(QKeyEvent*)> type_;
};

// The widget's text as the class library holds it: GBK, lines separated by CR LF.
AnsiString ToMemoText(QString text) { return vcl::FromQString(text.replace(QChar('\n'), QStringLiteral("\r\n"))); }

QString ToWidgetText(const AnsiString& text) {
  QString q = vcl::ToQString(text);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.replace(QChar('\r'), QChar('\n'));
  return q;
}

// GBK bytes of one character of the document; a block end stands for CR LF.
int ByteCost(QChar c) {
  if (c == QChar::ParagraphSeparator || c == QChar('\n')) return 2;
  return static_cast<int>(vcl::FromQString(QString(c)).size());
}

}  // namespace

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, vcl::MakeWidget()),
      lines_(std::make_unique<TStringList>()),
      font_(std::make_unique<TFont>()),
      edit_(new Editor),
      Lines(lines_.get()),
      Font(font_.get()) {
  SetColor(clWindow);
  edit_->setTabChangesFocus(true);
  vcl::HostWidget(this, edit_);
  // Installed after the host's filter, so it runs first.
  edit_->installEventFilter(new ReturnFilter(edit_, [this](QKeyEvent* e) { return edit_->TypeReturn(e); }));
  vcl::FollowFont(edit_, edit_->viewport(), Font, false);
  SetScrollBars(ssNone);
  SetWordWrap(true);
  SetBounds(0, 0, 185, 89);
  QObject::connect(edit_->document(), &QTextDocument::contentsChange, [this](int from, int, int added) {
    editFrom_ = from;
    editAdded_ = added;
  });
  QObject::connect(edit_, &QPlainTextEdit::textChanged, [this] {
    if (!syncing_) vcl::RunHandler([this] { UserEdited(); });
  });
  lines_->OnChange = [this](TObject*) { LinesChanged(); };
}

TMemo::~TMemo() {
  // The lists outlive the widget's signals otherwise.
  QObject::disconnect(edit_, nullptr, nullptr, nullptr);
  QObject::disconnect(edit_->document(), nullptr, nullptr, nullptr);
  lines_->OnChange = nullptr;
}

void TMemo::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  edit_->setReadOnly(readOnly);
}

void TMemo::SetScrollBars(TScrollStyle style) {
  scrollBars_ = style;
  const bool vertical = style == ssVertical || style == ssBoth;
  const bool horizontal = style == ssHorizontal || style == ssBoth;
  // Without bars of its own the memo still shows one where its lines outgrow it.
  edit_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  edit_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool wrap) {
  wordWrap_ = wrap;
  edit_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetText(const AnsiString& text) {
  if (text == text_) return;
  Display(text);
  TextChanged(text);
}

void TMemo::LinesChanged() {
  if (syncing_) return;
  AnsiString text;
  for (int i = 0; i < lines_->Count(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines_->Strings(i);
  }
  if (text == text_) return;
  Display(text);
  text_ = text;
  if (OnChange) OnChange(this);
}

void TMemo::Display(const AnsiString& text) {
  const QSignalBlocker block(edit_);
  syncing_ = true;
  edit_->setPlainText(ToWidgetText(text));
  syncing_ = false;
}

void TMemo::UserEdited() {
  if (maxLength_ > 0) KeepWithinLimit();
  const AnsiString text = ToMemoText(edit_->toPlainText());
  if (text == text_) return;
  TextChanged(text);
}

// Drops the end of what the last edit put in until the text fits, one whole character at a
// time; text that was already longer (set from code) is left as it was.
void TMemo::KeepWithinLimit() {
  int excess = static_cast<int>(ToMemoText(edit_->toPlainText()).size()) - maxLength_;
  if (excess <= 0) return;
  QTextDocument* doc = edit_->document();
  const int end = std::min(editFrom_ + editAdded_, doc->characterCount() - 1);
  int drop = 0;
  while (excess > 0 && drop < editAdded_ && end - drop > 0) {
    excess -= ByteCost(doc->characterAt(end - drop - 1));
    ++drop;
  }
  if (drop == 0) return;
  QTextCursor cursor(doc);
  cursor.setPosition(end - drop);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  syncing_ = true;
  cursor.removeSelectedText();
  syncing_ = false;
  edit_->setTextCursor(cursor);
}

// Lines take the new text without showing it again.
void TMemo::TextChanged(const AnsiString& text) {
  text_ = text;
  {
    syncing_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{syncing_};
    lines_->SetText(text);
  }
  if (OnChange) OnChange(this);
}

void TMemo::BoundsChanged() { edit_->setGeometry(0, 0, std::max(Width(), 0), std::max(Height(), 0)); }

void TMaskEdit::SetPasswordChar(char c) {
  passwordChar_ = c;
  Edit()->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

namespace vcl {

AnsiString Sha256Hex(std::string_view data) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArray(data.data(), static_cast<qsizetype>(data.size())), QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

AnsiString RandomHex(int count) {
  static const char kDigits[] = "0123456789abcdef";
  std::random_device source;
  AnsiString text;
  for (int i = 0; i < count; ++i) {
    const unsigned byte = source() & 0xFF;
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace vcl
