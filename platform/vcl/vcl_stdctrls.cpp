// The standard controls on Qt: buttons and boxes paint their own face with the Qt style,
// edits and combo boxes host the Qt widget.
#include "platform/vcl/vcl_stdctrls.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <utility>

#include "platform/vcl/vcl_hosted.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_qt.h"

namespace vcl {
namespace {

// The key an open drop-down list took when Qt asked it first (Esc closing it, Return taking
// its line): the list has closed by the time Qt delivers that key, to the field under it,
// where it must not press the form's cancel or default button as well.
struct ListKey {
  // Key, modifiers and timestamp together name one press, so a later press of the same key does
  // not match it.
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  quint64 timestamp = 0;
};
// One slot for the whole process. A ShortcutOverride inside an open list writes it, and the next
// KeyPress seen by any watched widget reads and clears it.
ListKey gListKey;

// The cast holds because filters are only installed on widgets. A widget inside a drop-down list
// has a popup window as its top level.
bool InOpenList(QObject* watched) {
  return static_cast<QWidget*>(watched)->window()->windowType() == Qt::Popup;
}

// True when the key press is the one an open list took: it is spent.
bool TakenByList(QObject* watched, const QKeyEvent* key) {
  // std::exchange empties the slot on every press. A recorded key can then spend at most one
  // press, and a stale one cannot match a later press.
  const ListKey taken = std::exchange(gListKey, ListKey());
  return !InOpenList(watched) && taken.key == key->key() && taken.modifiers == key->modifiers() &&
         taken.timestamp == key->timestamp();
}

class HostFilter : public QObject {
 public:
  // The filter is a child of the widget it watches, so it is deleted with that widget.
  HostFilter(TControl* control, QObject* parent, std::function<bool(QKeyEvent*)> keyHook)
      : QObject(parent), control_(control), keyHook_(std::move(keyHook)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // ShortcutOverride reaches the list before its KeyPress, so the key is recorded while the list
    // is still open.
    if (event->type() == QEvent::ShortcutOverride && InOpenList(watched)) {
      const auto* key = static_cast<QKeyEvent*>(event);
      gListKey = {key->key(), key->modifiers(), key->timestamp()};
    }
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // The spent check comes first, so a key the list used is kept from the form's DispatchKey
      // and the key hook as well.
      if (TakenByList(watched, key)) return true;
      // Every key of an open list is the list's own.
      if (InOpenList(watched)) return false;
      // A key that DispatchKey takes never reaches the key hook or the Qt widget.
      if (DispatchKey(static_cast<QWidget*>(watched), key)) return true;
      bool consumed = false;
      // The hook runs under RunHandler. Returning true keeps the key from the hosted Qt widget, so
      // a field's key filter can swallow what would otherwise be typed.
      if (keyHook_) RunHandler([&] { consumed = keyHook_(key); });
      return consumed;
    }
    if (event->type() == QEvent::MouseMove) {
      // The global position is mapped into the control's own widget, so a move over any hosted
      // child reports the control's coordinates. The move is never consumed.
      const QPoint p = control_->Widget()->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      TControl* c = control_;
      RunHandler([c, p] { c->MouseMove(TShiftState(), p.x(), p.y()); });
    }
    return false;
  }

 private:
  TControl* control_;
  std::function<bool(QKeyEvent*)> keyHook_;
};

class FontFollower : public QObject {
 public:
  FontFollower(QWidget* inner, QObject* parent, const TFont* font, bool colourOnly,
               const TControl* background)
      : QObject(parent), inner_(inner), font_(font), colourOnly_(colourOnly), background_(background) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Apply runs before every paint and at show, so a change to the TFont appears at the next
    // repaint with no setter being called. Returning false lets the paint go on.
    if (event->type() == QEvent::Paint || event->type() == QEvent::Show) Apply();
    return false;
  }

 private:
  void Apply() {
    const TFont& f = *font_;
    // The face, colour and base last applied are compared first, so unchanged settings do not
    // reset the font and palette on every paint.
    const bool sameFace = f.Name == shown_.Name && f.Size == shown_.Size && f.Style == shown_.Style;
    // With no background control the base is clWindow, and it is only used to detect a change.
    const TColor base = background_ ? background_->Color() : clWindow;
    if (applied_ && f.Color == shown_.Color && sameFace && base == shownBase_) return;
    applied_ = true;
    shown_ = f;
    shownBase_ = base;
    // A colour-only field keeps the toolkit's font until its code sets a face of its own
    // (the marking-run dialog's large count fields).
    static const TFont kUnset;
    // A face counts as set when its name, size or style differs from a default-constructed TFont.
    const bool faceSet = f.Name != kUnset.Name || f.Size != kUnset.Size || !(f.Style == kUnset.Style);
    if (!colourOnly_ || faceSet) inner_->setFont(ToQFont(f));
    QPalette palette = inner_->palette();
    // Text colour is set for the Active and Inactive groups only, so the Disabled look stays the
    // style's own.
    palette.setColor(QPalette::Active, QPalette::Text, ToQColor(f.Color));
    palette.setColor(QPalette::Inactive, QPalette::Text, ToQColor(f.Color));
    // The field's Base colour follows the background control only when one was given.
    if (background_) {
      palette.setColor(QPalette::Active, QPalette::Base, ToQColor(base));
      palette.setColor(QPalette::Inactive, QPalette::Base, ToQColor(base));
    }
    inner_->setPalette(palette);
  }
  QWidget* inner_;
  const TFont* font_;
  bool colourOnly_;
  const TControl* background_;
  bool applied_ = false;
  TFont shown_;
  TColor shownBase_ = clWindow;
};

}  // namespace

void HostWidget(TControl* control, QWidget* inner, std::function<bool(QKeyEvent*)> keyHook) {
  inner->setParent(control->Widget());
  // The hosted widget fills the control, with a negative width or height clamped to 0.
  inner->setGeometry(0, 0, std::max(control->Width(), 0), std::max(control->Height(), 0));
  WatchWidget(control, inner, keyHook);
  // Only the children that exist now are watched. Children made later, such as a new line edit,
  // need their own WatchWidget call.
  for (QWidget* child : inner->findChildren<QWidget*>()) WatchWidget(control, child, keyHook);
  // Focus given to the control passes to the hosted widget.
  control->Widget()->setFocusProxy(inner);
  inner->show();
}

void WatchWidget(TControl* control, QWidget* widget, std::function<bool(QKeyEvent*)> keyHook) {
  // Mouse tracking lets MouseMove arrive with no button held. Each filter gets its own copy of
  // keyHook, since it is taken by value.
  widget->setMouseTracking(true);
  widget->installEventFilter(new HostFilter(control, widget, std::move(keyHook)));
}

void FollowFont(QWidget* inner, QWidget* painted, const TFont* font, bool colourOnly,
                const TControl* background) {
  // Events on painted trigger Apply on inner. The filter belongs to painted and dies with it.
  painted->installEventFilter(new FontFollower(inner, painted, font, colourOnly, background));
}

QFont ToQFont(const TFont& f) {
  QFont font(ToQString(f.Name));
  // Sizes below 1 become 1 point, because Qt does not accept a point size of 0 or less.
  font.setPointSize(std::max(f.Size, 1));
  font.setBold(f.Style.Contains(fsBold));
  font.setItalic(f.Style.Contains(fsItalic));
  font.setUnderline(f.Style.Contains(fsUnderline));
  font.setStrikeOut(f.Style.Contains(fsStrikeOut));
  return font;
}

void DrawCaption(QPainter& painter, const QRect& r, const AnsiString& text, const TFont& font,
                 TAlignment alignment, bool enabled) {
  painter.setFont(ToQFont(font));
  painter.setPen(enabled ? ToQColor(font.Color) : ToQColor(clGrayText));
  // With TextShowMnemonic, '&' underlines the next character and "&&" shows a single '&'.
  int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
  // taCenter maps to centred and taRightJustify to right; any other alignment draws left.
  flags |= alignment == taCenter ? Qt::AlignHCenter : alignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  painter.drawText(r, flags, ToQString(text));
}

const TFont& DefaultFont() {
  // Every caller shares one default-constructed font.
  static const TFont font;
  return font;
}

namespace {

QStyleOptionButton ButtonOption(const TControl* c, const AnsiString& caption) {
  QStyleOptionButton option;
  // initFrom copies enabled, focus, palette and font metrics from the control's widget. The rect
  // covers the whole control.
  option.initFrom(c->Widget());
  option.rect = QRect(0, 0, c->Width(), c->Height());
  option.text = ToQString(caption);
  return option;
}

// A button, check box or radio button: focused by a click or Tab.
void TakeFocus(TControl* c) { c->Widget()->setFocusPolicy(Qt::StrongFocus); }

}  // namespace

bool PressOnSpace(WORD key, TShiftState shift, const std::function<void()>& press) {
  // Space alone or with Shift presses the control; with Ctrl or Alt the key is left to others.
  // True means the key is spent.
  if (key != VK_SPACE || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return false;
  press();
  return true;
}

namespace {

// The frame round the caption of a focused check box or radio button.
void FrameCaption(const TControl* c, QPainter& painter, const QStyleOptionButton& option,
                  QStyle::SubElement element) {
  if (!c->Widget()->hasFocus()) return;
  const QRect text = c->Widget()->style()->subElementRect(element, &option, c->Widget());
  // The frame is the caption's advance plus 4, capped at the contents rect plus 2 and then clipped
  // to the control. Text of 40 px in a 100 px rect gives 44; text of 120 px gives 102.
  const int width = option.fontMetrics.horizontalAdvance(option.text) + 4;
  DrawFocusFrame(painter, QRect(text.left() - 1, text.top(), std::min(width, text.width() + 2), text.height())
                              .intersected(option.rect));
}

}  // namespace
}  // namespace vcl

// ---- TButton ----------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, vcl::MakeWidget()) {
  SetBounds(0, 0, 75, 25);
  // TakeFocus lets a click or Tab focus the button.
  vcl::TakeFocus(this);
}

bool TButton::ControlKey(WORD key, TShiftState shift) {
  return vcl::PressOnSpace(key, shift, [this] { Click(); });
}

void TButton::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  Invalidate();
}

void TButton::Click() {
  if (!vcl::CommandMayRun(this)) return;  // a refused press does not end the form either
  // The parent form's modal result is set before the button's own click handler runs.
  if (TForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  DoClick();
}

void TButton::PaintWidget(QPainter& painter) {
  QStyleOptionButton option = vcl::ButtonOption(this, caption_);
  // The default button is drawn as the style's default, and the focus frame is inset 4 px inside
  // the face.
  if (default_) option.features |= QStyleOptionButton::DefaultButton;
  Widget()->style()->drawControl(QStyle::CE_PushButton, &option, &painter, Widget());
  if (Widget()->hasFocus()) vcl::DrawFocusFrame(painter, option.rect.adjusted(4, 4, -4, -4));
}

void TBitBtn::SetKind(TBitBtnKind kind) {
  kind_ = kind;
  // Only bkOK and bkCancel set a caption, modal result and role; any other kind only records
  // kind_.
  if (kind == bkOK) {
    SetCaption("OK");
    SetModalResult(mrOk);
    SetDefault(true);
  } else if (kind == bkCancel) {
    SetCaption("Cancel");
    SetModalResult(mrCancel);
    SetCancel(true);
  }
}

// ---- TLabel, TStaticText ------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner)
    : TGraphicControl(AOwner, vcl::MakeWidget()), font_(std::make_unique<TFont>()), Font(font_.get()) {
  SetBounds(0, 0, 65, 13);
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  Invalidate();
}

void TLabel::PaintWidget(QPainter& painter) {
  // A transparent label paints only its caption over whatever is below it.
  if (!transparent_) painter.fillRect(0, 0, Width(), Height(), vcl::ToQColor(Color()));
  vcl::DrawCaption(painter, QRect(0, 0, Width(), Height()), caption_, *Font, alignment_, Enabled());
}

TStaticText::TStaticText(TComponent* AOwner)
    : TWinControl(AOwner, vcl::MakeWidget()), font_(std::make_unique<TFont>()), Font(font_.get()) {
  SetBounds(0, 0, 65, 17);
}

TStaticText::~TStaticText() = default;

void TStaticText::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  Invalidate();
}

void TStaticText::PaintWidget(QPainter& painter) {
  painter.fillRect(0, 0, Width(), Height(), vcl::ToQColor(Color()));
  // The caption is inset 1 px on each side of the filled face.
  vcl::DrawCaption(painter, QRect(1, 0, Width() - 2, Height()), caption_, *Font, alignment_, Enabled());
}

// ---- TEdit ------------------------------------------------------------------------------

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, vcl::MakeWidget()),
      edit_(new QLineEdit),
      font_(std::make_unique<TFont>()),
      Font(font_.get()) {
  // clWindow becomes the field's base through FollowFont, which is given this control as
  // background.
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
  // FilterKey sees each key the form did not take; returning true keeps it from the QLineEdit.
  vcl::HostWidget(this, edit_, [this](QKeyEvent* e) { return FilterKey(e); });
  // In colour-only mode the field keeps Qt's font until the code sets a face on Font.
  vcl::FollowFont(edit_, edit_, Font, true, this);
  QObject::connect(edit_, &QLineEdit::textChanged, [this](const QString& text) {
    const AnsiString gbk = vcl::FromQString(text);
    // The text is converted before RunHandler, so the handler gets its own copy.
    vcl::RunHandler([this, gbk] { TextEdited(gbk); });
  });
}

namespace {

// The character a key press types as the class library reports it (0: none). Tab is the
// form's, to move the focus: a field's key filter never sees it.
char KeyChar(const QKeyEvent* e) {
  // Backspace, Return, Enter and Escape map to their control characters before the key's text is
  // looked at.
  switch (e->key()) {
    case Qt::Key_Backspace: return '\b';
    case Qt::Key_Return: case Qt::Key_Enter: return '\r';
    case Qt::Key_Escape: return '\x1b';
    default: break;
  }
  const QString text = e->text();
  // Only a single printable ASCII character counts. Control characters, non-ASCII and
  // multi-character text give 0, and OnKeyPress is not called.
  if (text.size() != 1 || text[0].unicode() >= 0x80 || text[0].unicode() < 0x20) return 0;
  return static_cast<char>(text[0].unicode());
}

}  // namespace

bool TEdit::FilterKey(QKeyEvent* e) {
  char key = KeyChar(e);
  // Refused during a run, the key is the field's as if it had no handler.
  if (!key || !OnKeyPress || !vcl::CommandMayRun(this)) return false;
  const char typed = key;
  OnKeyPress(this, key);
  // An unchanged key goes on to the QLineEdit as usual.
  if (key == typed) return false;
  // Changed by the handler: 0 swallows the key, another printable character is typed.
  if (static_cast<unsigned char>(key) >= 0x20 && !readOnly_) edit_->insert(QString(QChar(key)));
  return true;
}

void TEdit::TextEdited(const AnsiString& text) {
  // A repeated text is ignored, so OnChange fires only on a real change.
  if (text == text_) return;
  text_ = text;
  if (OnChange) OnChange(this);
}

void TEdit::SetText(const AnsiString& text) {
  if (text == text_) return;
  // OnChange runs here, not from the Qt signal, so a handler's exception reaches the
  // caller as it would in the class library.
  {
    // The blocker stops textChanged, so TextEdited runs once, directly, below.
    QSignalBlocker block(edit_);
    edit_->setText(vcl::ToQString(text));
  }
  TextEdited(text);
}

void TEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  edit_->setReadOnly(readOnly);
  // A display field: neither a click nor Tab takes the focus from the control that has
  // it, so that control keeps its keys (a dialog's Esc and F5).
  edit_->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void TEdit::SetMaxLength(int length) {
  maxLength_ = std::max(length, 0);
  // A length of 0 means no limit and is given to Qt as 32767.
  edit_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TEdit::SelectAll() { edit_->selectAll(); }

int TEdit::SelStart() const {
  // With a selection this is its start; otherwise it is the cursor.
  return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

void TEdit::SetSelStart(int start) { edit_->setCursorPosition(std::max(start, 0)); }

int TEdit::SelLength() const { return static_cast<int>(edit_->selectedText().size()); }

void TEdit::SetSelLength(int length) {
  const int start = SelStart();
  // The selection runs from SelStart forward, and a negative length becomes 0.
  edit_->setSelection(start, std::max(length, 0));
}

// Keeps the line edit the control's size after each move or resize.
void TEdit::BoundsChanged() { edit_->setGeometry(0, 0, std::max(Width(), 0), std::max(Height(), 0)); }

// ---- TCheckBox, TRadioButton ------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, vcl::MakeWidget()) {
  SetBounds(0, 0, 97, 17);
  vcl::TakeFocus(this);
}

bool TCheckBox::ControlKey(WORD key, TShiftState shift) {
  return vcl::PressOnSpace(key, shift, [this] { Click(); });
}

void TCheckBox::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  Invalidate();
}

void TCheckBox::SetState(TCheckBoxState state) {
  // Only a real change repaints and fires DoClick, whether the change came from code or a click.
  if (state == state_) return;
  state_ = state;
  Invalidate();
  DoClick();
}

void TCheckBox::Click() {
  if (!vcl::CommandMayRun(this)) return;
  const TCheckBoxState before = state_;
  // The lambda restores the state held before the click. ClickUndoScope decides whether it runs.
  const vcl::ClickUndoScope scope(this, [this, before] {
    state_ = before;
    Invalidate();
  });
  // A click toggles: unchecked, checked, then grayed where allowed.
  if (state_ == cbUnchecked) SetState(cbChecked);
  else if (state_ == cbChecked) SetState(allowGrayed_ ? cbGrayed : cbUnchecked);
  else SetState(cbUnchecked);
}

void TCheckBox::PaintWidget(QPainter& painter) {
  QStyleOptionButton option = vcl::ButtonOption(this, caption_);
  // Grayed is drawn as the style's NoChange state.
  option.state |= state_ == cbChecked ? QStyle::State_On : state_ == cbGrayed ? QStyle::State_NoChange : QStyle::State_Off;
  Widget()->style()->drawControl(QStyle::CE_CheckBox, &option, &painter, Widget());
  vcl::FrameCaption(this, painter, option, QStyle::SE_CheckBoxContents);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner, vcl::MakeWidget()) {
  SetBounds(0, 0, 113, 17);
  vcl::TakeFocus(this);
}

bool TRadioButton::ControlKey(WORD key, TShiftState shift) {
  return vcl::PressOnSpace(key, shift, [this] { Click(); });
}

void TRadioButton::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  Invalidate();
}

void TRadioButton::SetChecked(bool checked) {
  // Setting the same state does nothing and fires no click.
  if (checked == checked_) return;
  checked_ = checked;
  Invalidate();
  // Unchecking fires no click.
  if (!checked) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i));
      // Siblings under the same parent are unchecked directly, without their OnClick. Only this
      // button fires DoClick.
      if (other && other != this && other->checked_) {
        other->checked_ = false;
        other->Invalidate();
      }
    }
  }
  DoClick();
}

// A button of a radio group asks with the group's name: its own is empty.
void TRadioButton::Click() {
  // When the parent is a TRadioGroup, the group is named as the command.
  TControl* command = dynamic_cast<TRadioGroup*>(Parent()) ? static_cast<TControl*>(Parent()) : this;
  if (vcl::CommandMayRun(command)) SetChecked(true);
}

void TRadioButton::PaintWidget(QPainter& painter) {
  QStyleOptionButton option = vcl::ButtonOption(this, caption_);
  option.state |= checked_ ? QStyle::State_On : QStyle::State_Off;
  Widget()->style()->drawControl(QStyle::CE_RadioButton, &option, &painter, Widget());
  vcl::FrameCaption(this, painter, option, QStyle::SE_RadioButtonContents);
}

// ---- TGroupBox, TRadioGroup ---------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, vcl::MakeWidget()) { SetBounds(0, 0, 185, 105); }

void TGroupBox::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  Invalidate();
}

void TGroupBox::PaintWidget(QPainter& painter) {
  painter.fillRect(0, 0, Width(), Height(), vcl::ToQColor(Color()));
  painter.setPen(vcl::ToQColor(clBtnShadow));
  // The frame starts 6 px down so the caption box sits across its top line.
  painter.drawRect(0, 6, Width() - 1, Height() - 7);
  if (caption_.empty()) return;
  painter.setFont(vcl::ToQFont(vcl::DefaultFont()));
  const QString text = vcl::ToQString(caption_);
  // The caption box starts 8 px from the left, is the text width plus 4 and 13 px high, and is
  // filled to hide the frame behind the text.
  const QRect r(8, 0, painter.fontMetrics().horizontalAdvance(text) + 4, 13);
  painter.fillRect(r, vcl::ToQColor(Color()));
  vcl::DrawCaption(painter, r.adjusted(2, 0, 0, 0), caption_, vcl::DefaultFont(), taLeftJustify, Enabled());
}

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TGroupBox(AOwner), items_(std::make_unique<TStringList>()), Items(items_.get()) {
  items_->OnChange = [this](TObject*) {
    // A shrunk list pulls the index to the last item: index 4 with 3 items gives 2, and with no
    // items gives -1.
    if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
    UpdateButtons();
  };
}

// Clearing OnChange keeps changes made to items_ during teardown from rebuilding a group that is
// being destroyed.
TRadioGroup::~TRadioGroup() { items_->OnChange = nullptr; }

// at throws std::out_of_range for a bad index.
TRadioButton* TRadioGroup::Buttons(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

void TRadioGroup::UpdateButtons() {
  // updating_ makes ButtonClick ignore the clicks that SetChecked fires during the rebuild.
  updating_ = true;
  while (static_cast<int>(buttons_.size()) > items_->Count()) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (static_cast<int>(buttons_.size()) < items_->Count()) {
    // Buttons have no owner. The group deletes them itself when items shrink.
    auto* button = new TRadioButton(nullptr);
    button->SetParent(this);
    button->OnClick = [this](TObject* sender) { ButtonClick(sender); };
    buttons_.push_back(button);
  }
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->SetCaption(items_->Strings(static_cast<int>(i)));
    buttons_[i]->SetChecked(static_cast<int>(i) == itemIndex_);
  }
  updating_ = false;
  ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  const int columns = std::max(columns_, 1);
  // Rows round up, and buttons fill column by column. With 5 buttons in 2 columns there are 3
  // rows, so button 3 goes to column 1, row 0.
  const int rows = (static_cast<int>(buttons_.size()) + columns - 1) / columns;
  const int top = 15, left = 8;
  const int colWidth = (Width() - 2 * left) / columns;
  // Row height is the space below the 15 px top divided by rows, at least 1. Each button is capped
  // at 17 px high.
  const int rowHeight = std::max((Height() - top - 4) / rows, 1);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const int col = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
    buttons_[i]->SetBounds(left + col * colWidth, top + row * rowHeight, colWidth, std::min(rowHeight, 17));
  }
}

void TRadioGroup::BoundsChanged() { ArrangeButtons(); }

void TRadioGroup::SetColumns(int columns) {
  // Columns are held between 1 and 16.
  columns_ = std::clamp(columns, 1, 16);
  ArrangeButtons();
}

void TRadioGroup::ButtonClick(TObject* sender) {
  if (updating_) return;
  const auto it = std::find(buttons_.begin(), buttons_.end(), sender);
  // A sender that is not one of the group's buttons is ignored.
  if (it == buttons_.end()) return;
  itemIndex_ = static_cast<int>(it - buttons_.begin());
  DoClick();
}

void TRadioGroup::SetItemIndex(int index) {
  // Out-of-range indexes are clamped, so 10 with 3 items selects item 2 and anything below -1
  // selects none.
  index = std::clamp(index, -1, items_->Count() - 1);
  if (index == itemIndex_) return;
  if (itemIndex_ >= 0) {
    updating_ = true;
    buttons_[static_cast<std::size_t>(itemIndex_)]->SetChecked(false);
    updating_ = false;
  }
  itemIndex_ = index;
  // Checking the button fires its DoClick, then ButtonClick, then the group's DoClick. A
  // programmatic index therefore runs OnClick too, while -1 runs nothing.
  if (itemIndex_ >= 0) buttons_[static_cast<std::size_t>(itemIndex_)]->SetChecked(true);  // runs OnClick
}

// ---- TComboBox --------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner, vcl::MakeWidget()), items_(std::make_unique<TStringList>()), combo_(new QComboBox),
      Items(items_.get()) {
  SetColor(clWindow);
  SetBounds(0, 0, 145, 21);
  combo_->setEditable(true);
  // The box starts editable, and typed text is never added to the list.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  vcl::HostWidget(this, combo_);
  items_->OnChange = [this](TObject*) { ItemsChanged(); };
  // Qt has changed the box when it reports the choice: a refused one is put back.
  QObject::connect(combo_, &QComboBox::activated, [this](int) {
    vcl::RunHandler([this] {
      // A refused choice puts back the index and text from the last Hold.
      if (!vcl::CommandMayRun(this)) return ShowHeld();
      // Hold records the accepted choice as the new state to return to.
      Hold();
      DoClick();
      if (OnChange) OnChange(this);
    });
  });
  QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this](const QString&) {
    vcl::RunHandler([this] { Typed(); });
  });
}

void TComboBox::Hold() {
  // heldIndex_ and heldText_ keep the last state set by code or by an accepted action.
  heldIndex_ = combo_->currentIndex();
  heldText_ = vcl::FromQString(combo_->currentText());
}

void TComboBox::ShowHeld() {
  const QSignalBlocker block(combo_);
  // A held index past the list's end shows no selection.
  combo_->setCurrentIndex(heldIndex_ < combo_->count() ? heldIndex_ : -1);
  if (combo_->isEditable()) combo_->setEditText(vcl::ToQString(heldText_));
}

void TComboBox::Typed() {
  // Typing updates the held state and fires OnChange without asking the run gate.
  Hold();
  if (OnChange) OnChange(this);
}

TComboBox::~TComboBox() { items_->OnChange = nullptr; }

void TComboBox::SetStyle(TComboBoxStyle style) {
  style_ = style;
  // Nothing changes when editability already matches the style.
  if (combo_->isEditable() == (style != csDropDownList)) return;
  const QSignalBlocker block(combo_);
  const int index = combo_->currentIndex();
  combo_->setEditable(style != csDropDownList);
  combo_->setCurrentIndex(index);
  // Becoming editable creates a new line edit, which must be watched and connected again like the
  // first.
  if (combo_->lineEdit()) {
    vcl::WatchWidget(this, combo_->lineEdit());
    QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this](const QString&) {
      vcl::RunHandler([this] { Typed(); });
    });
  }
  Hold();
}

void TComboBox::ItemsChanged() {
  const QSignalBlocker block(combo_);
  const int index = combo_->currentIndex();
  const QString text = combo_->currentText();
  // The Qt list is rebuilt from Items. The old index is kept if still in range, else -1, and an
  // editable box keeps its text when nothing is selected.
  combo_->clear();
  for (int i = 0; i < items_->Count(); ++i) combo_->addItem(vcl::ToQString(items_->Strings(i)));
  combo_->setCurrentIndex(index < items_->Count() ? index : -1);
  if (combo_->isEditable() && combo_->currentIndex() < 0) combo_->setEditText(text);
  Hold();
}

int TComboBox::ItemIndex() const { return combo_->currentIndex(); }

void TComboBox::SetItemIndex(int index) {
  const QSignalBlocker block(combo_);
  combo_->setCurrentIndex(index >= 0 && index < items_->Count() ? index : -1);
  // A negative index also clears an editable box's text.
  if (index < 0 && combo_->isEditable()) combo_->setEditText(QString());
  Hold();
}

AnsiString TComboBox::Text() const { return vcl::FromQString(combo_->currentText()); }

void TComboBox::SetText(const AnsiString& text) {
  const QSignalBlocker block(combo_);
  const int index = combo_->findText(vcl::ToQString(text));
  // A found text is selected. A missing one gives -1 in a drop-down list, while an editable box
  // just shows the text.
  if (index >= 0 || !combo_->isEditable()) combo_->setCurrentIndex(index);
  if (combo_->isEditable()) combo_->setEditText(vcl::ToQString(text));
  Hold();
}

void TComboBox::SetDropDownCount(int count) {
  // At least one line is shown.
  dropDownCount_ = std::max(count, 1);
  combo_->setMaxVisibleItems(dropDownCount_);
}

void TComboBox::Choose(int index) {
  // Choose picks an item as the operator would, so it asks the run gate and then fires OnClick and
  // OnChange.
  if (!vcl::CommandMayRun(this)) return;
  SetItemIndex(index);
  DoClick();
  if (OnChange) OnChange(this);
}

void TComboBox::BoundsChanged() { combo_->setGeometry(0, 0, std::max(Width(), 0), std::max(Height(), 0)); }

// ---- TListBox ---------------------------------------------------------------------------

// The image the items are drawn into, the size of the client area.
class TListBox::Surface : public vcl::CanvasSurface {
 public:
  explicit Surface(TListBox* box) : box_(box) {}
  QImage* PrepareImage(TPoint& origin) override {
    origin = Point(0, 0);
    const QSize size(std::max(box_->Width(), 1), std::max(box_->Height(), 1));
    // The image is only made again on a size change, filled with the colour of that moment.
    // DrawItems repaints its contents each time.
    if (image_.size() != size) {
      image_ = QImage(size, QImage::Format_RGB32);
      image_.fill(vcl::ToQColor(box_->Color()));
    }
    return &image_;
  }
  const QImage& Image() const { return image_; }

 private:
  TListBox* box_;
  QImage image_;
};

TListBox::TListBox(TComponent* AOwner)
    : TWinControl(AOwner, vcl::MakeWidget()), items_(std::make_unique<TStringList>()),
      surface_(std::make_unique<Surface>(this)), bar_(new QScrollBar(Qt::Vertical, Widget())),
      Items(items_.get()), Canvas(new TCanvas(surface_.get())) {
  Widget()->setFocusPolicy(Qt::StrongFocus);
  bar_->hide();
  // The bar's value is topIndex_. An unchanged value does not repaint.
  QObject::connect(bar_, &QScrollBar::valueChanged, [this](int value) {
    if (value == topIndex_) return;
    topIndex_ = value;
    Invalidate();
  });
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
  items_->OnChange = [this](TObject*) {
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    if (anchor_ >= items_->Count()) anchor_ = -1;
    // Resizing keeps the flags of surviving lines, and new lines start unselected.
    if (multiSelect_) selected_.resize(static_cast<std::size_t>(items_->Count()), false);
    UpdateScrollBar();
    Invalidate();
  };
}

TListBox::~TListBox() {
  items_->OnChange = nullptr;
  delete Canvas;
}

void TListBox::SetItemHeight(int height) {
  // A height of 0 or less is ignored, though the bar and view still update.
  if (height > 0) itemHeight_ = height;
  UpdateScrollBar();
  Invalidate();
}

void TListBox::SetItemIndex(int index) {
  itemIndex_ = index >= 0 && index < items_->Count() ? index : -1;
  ScrollIntoView(itemIndex_);
  Invalidate();
}

void TListBox::SetTopIndex(int index) {
  // The top index is held between 0 and the last item.
  topIndex_ = std::clamp(index, 0, std::max(items_->Count() - 1, 0));
  UpdateScrollBar();
  Invalidate();
}

// Only full lines count, at least 1: a height of 97 with 13 px lines gives 7.
int TListBox::VisibleLines() const { return std::max(Height() / itemHeight_, 1); }

bool TListBox::ScrollBarShown() const { return !bar_->isHidden(); }

void TListBox::UpdateScrollBar() {
  const int count = items_->Count();
  const int lines = VisibleLines();
  // The bar is needed only when items exceed the full lines. Without it, topIndex_ is pulled back
  // to the last item.
  const bool needed = count > Height() / itemHeight_;
  if (!needed) topIndex_ = std::min(topIndex_, std::max(count - 1, 0));
  const int width = Widget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The blocker keeps setValue from firing valueChanged.
  const QSignalBlocker block(bar_);
  bar_->setGeometry(std::max(Width() - width, 0), 0, std::min(width, Width()), std::max(Height(), 0));
  // The range is 0 to count minus lines, but never below topIndex_, so setValue does not move it.
  // 10 items in 7 lines give 0 to 3.
  bar_->setRange(0, std::max(count - lines, topIndex_));
  bar_->setPageStep(lines);
  bar_->setSingleStep(1);
  bar_->setValue(topIndex_);
  bar_->setVisible(needed);
}

void TListBox::ScrollIntoView(int index) {
  if (index < 0) return;
  const int lines = VisibleLines();
  if (index < topIndex_) topIndex_ = index;
  else if (index >= topIndex_ + lines) topIndex_ = index - lines + 1;
  UpdateScrollBar();
}

void TListBox::BoundsChanged() { UpdateScrollBar(); }

bool TListBox::MouseWheel(int delta, TShiftState) {
  if (!ScrollBarShown()) return false;
  // One notch is 120. A smaller delta still counts as one notch either way, so -240 gives -2 and
  // moves the view 6 lines down.
  const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : delta < 0 ? -1 : 0);
  bar_->setValue(bar_->value() - 3 * notches);  // moves topIndex_ through the bar
  return true;
}

bool TListBox::ControlKey(WORD key, TShiftState shift) {
  const int count = items_->Count();
  if (count == 0 || shift.Contains(ssAlt) || shift.Contains(ssCtrl)) return false;
  const int lines = VisibleLines();
  const int at = itemIndex_;
  int to;
  switch (key) {
    // With no current line, Up, Page Up and Page Down go to 0; Down goes from -1 to 0.
    case VK_UP: to = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: to = at + 1; break;
    case VK_PRIOR: to = at < 0 ? 0 : at - (lines - 1); break;
    case VK_NEXT: to = at < 0 ? 0 : at + (lines - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: return false;
  }
  if (!vcl::CommandMayRun(this)) return true;  // the list's key, refused: nothing moves
  to = std::clamp(to, 0, count - 1);
  // A move that lands on the same line is still spent but fires no click.
  if (to == at) return true;
  // With multiple selection, the selection is updated with the shift state before the current line
  // moves.
  if (multiSelect_) PressSelect(to, shift);
  SetItemIndex(to);
  DoClick();
  return true;
}

TRect TListBox::ItemRect(int index) const {
  // Lines above the top get a negative top. The width leaves out the scroll bar when it is shown.
  const int top = (index - topIndex_) * itemHeight_;
  return Rect(0, top, Width() - (ScrollBarShown() ? bar_->width() : 0), top + itemHeight_);
}

int TListBox::ItemAtPos(TPoint pos, bool existing) const {
  // A point left of or above the list, or over the scroll bar, is no line.
  if (pos.y < 0 || pos.x < 0 || pos.x >= ItemRect(0).Right) return -1;
  const int index = topIndex_ + pos.y / itemHeight_;
  if (index < items_->Count()) return index;
  // With existing false, a point past the last item gives Count.
  return existing ? -1 : items_->Count();
}

void TListBox::SetMultiSelect(bool multi) {
  multiSelect_ = multi;
  // Any switch clears every selection flag and the anchor.
  selected_.assign(multi ? static_cast<std::size_t>(items_->Count()) : 0, false);
  anchor_ = -1;
  Invalidate();
}

void TListBox::CheckLine(int index) const {
  if (index < 0 || index >= items_->Count())
    throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

bool TListBox::Selected(int index) const {
  CheckLine(index);
  return Highlighted(index);
}

void TListBox::SetSelected(int index, bool selected) {
  CheckLine(index);
  if (multiSelect_)
    selected_[static_cast<std::size_t>(index)] = selected;
  else if (selected)
    itemIndex_ = index;
  else if (itemIndex_ == index)
    itemIndex_ = -1;
  Invalidate();
}

int TListBox::SelCount() const {
  // Single selection reports -1, not a count.
  if (!multiSelect_) return -1;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TListBox::PressSelect(int index, TShiftState shift) {
  const std::size_t at = static_cast<std::size_t>(index);
  // Without extended selection a press toggles just that line.
  if (!extendedSelect_) {
    selected_[at] = !selected_[at];
  } else if (shift.Contains(ssShift) && anchor_ >= 0) {
    // Shift with an anchor selects from the anchor to the line. Ctrl with it adds to what was
    // selected, and the anchor stays.
    if (!shift.Contains(ssCtrl)) std::fill(selected_.begin(), selected_.end(), false);
    const auto [from, to] = std::minmax(anchor_, index);
    std::fill(selected_.begin() + from, selected_.begin() + to + 1, true);
  } else if (shift.Contains(ssCtrl)) {
    selected_[at] = !selected_[at];
    anchor_ = index;
  } else {
    // A plain press selects only this line and makes it the anchor.
    std::fill(selected_.begin(), selected_.end(), false);
    selected_[at] = true;
    anchor_ = index;
  }
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A pick refused during a run leaves the selection; its click is refused as well.
  if (Enabled() && button == mbLeft && vcl::CommandMayRun(this)) {
    const int index = ItemAtPos(Point(x, y), true);
    if (index >= 0) {
      if (multiSelect_) PressSelect(index, shift);
      SetItemIndex(index);
    }
  }
  TWinControl::MouseDown(button, shift, x, y);
}

bool TListBox::Highlighted(int index) const {
  // Callers check the range first; this indexes selected_ unchecked.
  return multiSelect_ ? selected_[static_cast<std::size_t>(index)] : index == itemIndex_;
}

void TListBox::DrawItems() {
  Canvas->Brush->Color = Color();
  Canvas->Brush->Style = bsSolid;
  Canvas->FillRect(ClientRect());
  for (int i = topIndex_; i < items_->Count(); ++i) {
    const TRect r = ItemRect(i);
    // Drawing stops at the first line starting below the bottom.
    if (r.Top >= Height()) break;
    TOwnerDrawState state;
    Canvas->Brush->Color = Color();
    Canvas->Brush->Style = bsSolid;
    *Canvas->Font = vcl::DefaultFont();
    // The focused state is only reported in multi-select.
    if (multiSelect_ && i == itemIndex_) state << odFocused;
    if (Highlighted(i)) {
      state << odSelected;
      Canvas->Brush->Color = clHighlight;
      Canvas->Font->Color = clHighlightText;
    }
    if (!Enabled()) state << odDisabled;
    // When not lbStandard and a handler is set, the handler draws the whole line, its background
    // included.
    if (style_ != lbStandard && OnDrawItem) {
      OnDrawItem(this, i, r, state);
    } else {
      Canvas->FillRect(r);
      Canvas->TextOut(r.Left + 2, r.Top, items_->Strings(i));
    }
  }
}

void TListBox::PaintWidget(QPainter& painter) {
  DrawItems();
  // The list image goes under the scroll bar, which is a child widget drawn over it.
  painter.drawImage(0, 0, surface_->Image());
  if (!Widget()->hasFocus()) return;
  // The focus frame goes round the current line, or round the first line shown (an empty
  // one too) when the current line is none or scrolled away.
  const bool shown = itemIndex_ >= topIndex_ && itemIndex_ < topIndex_ + VisibleLines();
  const TRect r = ItemRect(shown ? itemIndex_ : topIndex_);
  vcl::DrawFocusFrame(painter, QRect(r.Left, r.Top, r.Width(), r.Height()));
}
