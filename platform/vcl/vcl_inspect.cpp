// The form check's view of the controls: the same rooms, fonts and pictures the controls'
// paint code uses.
#include "platform/vcl/vcl_inspect.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>

#include <algorithm>

#include "platform/vcl/vcl_hosted.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_memo.h"
#include "platform/vcl/vcl_qt.h"
#include "platform/vcl/vcl_valuelist.h"

namespace vcl {
namespace {

// The control's whole client rectangle from its own origin; a 75 by 25 button gives (0, 0, 75,
// 25).
QRect Whole(const TControl* c) { return QRect(0, 0, c->Width(), c->Height()); }

QString Shown(const AnsiString& caption) { return ToQString(StripHotkey(caption)); }

// The label room of a button-like control drawn by the Qt style.
QRect StyleRoom(const TControl* c, const AnsiString& caption, QStyle::SubElement element) {
  // The option takes the widget's state, palette and font and spans the whole control, so
  // subElementRect measures the label room the style would paint in.
  QStyleOptionButton option;
  option.initFrom(c->Widget());
  option.rect = Whole(c);
  option.text = ToQString(caption);
  return c->Widget()->style()->subElementRect(element, &option, c->Widget());
}

}  // namespace

// Types are tried in this order and the first match sets the room and font; a control of none of
// them returns false with view untouched.
bool ViewCaption(const TControl* c, CaptionView& view) {
  AnsiString caption;
  if (const auto* label = dynamic_cast<const TLabel*>(c)) {
    caption = label->Caption();
    view.room = Whole(c);
    view.font = ToQFont(*label->Font);
  } else if (const auto* text = dynamic_cast<const TStaticText*>(c)) {
    caption = text->Caption();
    // One pixel in on each side, so a static text 100 wide is drawn in x 1 to 98.
    view.room = QRect(1, 0, c->Width() - 2, c->Height());
    view.font = ToQFont(*text->Font);
  } else if (const auto* button = dynamic_cast<const TButton*>(c)) {
    caption = button->Caption();
    view.room = StyleRoom(c, caption, QStyle::SE_PushButtonContents);
    // Buttons, check boxes and radio buttons are measured in the Qt widget's font, since the style
    // paints them with it.
    view.font = c->Widget()->font();
  } else if (const auto* box = dynamic_cast<const TCheckBox*>(c)) {
    caption = box->Caption();
    view.room = StyleRoom(c, caption, QStyle::SE_CheckBoxContents);
    view.font = c->Widget()->font();
  } else if (const auto* radio = dynamic_cast<const TRadioButton*>(c)) {
    caption = radio->Caption();
    view.room = StyleRoom(c, caption, QStyle::SE_RadioButtonContents);
    view.font = c->Widget()->font();
  } else if (const auto* speed = dynamic_cast<const TSpeedButton*>(c)) {
    caption = speed->Caption();
    // The speed button works out its own caption rectangle, which is taken over as it is.
    const TRect r = speed->CaptionRect();
    view.room = QRect(r.Left, r.Top, r.Width(), r.Height());
    view.font = ToQFont(*speed->Font);
  } else if (const auto* group = dynamic_cast<const TGroupBox*>(c)) {
    caption = group->Caption();
    // Drawn from x = 10 on the frame, which ends 1 pixel inside the right edge.
    view.room = QRect(10, 0, std::max(c->Width() - 12, 0), 13);
    // The group box caption uses the default font, not a font of the group's own.
    view.font = ToQFont(DefaultFont());
  } else if (const auto* panel = dynamic_cast<const TPanel*>(c)) {
    caption = panel->Caption();
    // Two pixels in on every side: a 100 by 40 panel gives (2, 2, 96, 36).
    view.room = Whole(c).adjusted(2, 2, -2, -2);
    view.font = ToQFont(*panel->Font);
  } else {
    return false;
  }
  view.text = Shown(caption);
  // A caption that strips to nothing returns false, even though room and font have been set.
  return !view.text.isEmpty();
}

bool IsButton(const TControl* c) {
  return dynamic_cast<const TButton*>(c) || dynamic_cast<const TSpeedButton*>(c);
}

bool ShowsPicture(const TControl* c) {
  const auto* speed = dynamic_cast<const TSpeedButton*>(c);
  return speed && speed->HasPicture();
}

bool IsContainer(const TControl* c) {
  return dynamic_cast<const TPanel*>(c) || dynamic_cast<const TGroupBox*>(c) ||
         dynamic_cast<const TScrollBox*>(c) || dynamic_cast<const TPageControl*>(c) ||
         dynamic_cast<const TTabSheet*>(c);
}

bool TakesKeys(const TControl* c) {
  // A read-only edit takes no keys; TMaskEdit derives from TEdit, so it takes this branch as well.
  if (const auto* edit = dynamic_cast<const TEdit*>(c)) return !edit->ReadOnly();
  return IsButton(c) || dynamic_cast<const TCheckBox*>(c) || dynamic_cast<const TRadioButton*>(c) ||
         dynamic_cast<const TComboBox*>(c) || dynamic_cast<const TListBox*>(c) ||
         dynamic_cast<const TMemo*>(c) || dynamic_cast<const TValueListEditor*>(c) ||
         dynamic_cast<const TCSpinEdit*>(c) || dynamic_cast<const TTrackBar*>(c) ||
         dynamic_cast<const TUpDown*>(c) || dynamic_cast<const TPageControl*>(c);
}

TControl* FocusedControl(const TForm* form) {
  const QWidget* window = form->Widget()->window();
  // With no focus widget in the window, the window itself stands in; ControlOf maps the widget
  // back to its control.
  return ControlOf(window->focusWidget() ? window->focusWidget() : const_cast<QWidget*>(window));
}

bool ShowsPartOfChildren(const TControl* c) { return dynamic_cast<const TScrollBox*>(c) != nullptr; }

bool ViewList(const TControl* c, ListView& view) {
  if (const auto* list = dynamic_cast<const TListBox*>(c)) {
    view.rows = list->Items->Count();
    // Whole rows only, with the item height kept at least 1 so a zero height cannot divide by
    // zero: 100 / 16 gives 6.
    view.shown = list->Height() / std::max(list->ItemHeight(), 1);
    view.scrolls = list->ScrollBarShown();
    return true;
  }
  if (dynamic_cast<const TComboBox*>(c)) {
    // The Qt combo box lives inside the host widget; without it the control is not treated as a
    // list.
    const auto* combo = c->Widget()->findChild<QComboBox*>();
    if (!combo) return false;
    view.rows = combo->count();
    // For a combo, shown is the most rows its drop-down shows, not what fits in the control.
    view.shown = combo->maxVisibleItems();
    // It counts as scrolling unless its vertical bar is always off; with no view it does not
    // scroll.
    view.scrolls = combo->view() && combo->view()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    return true;
  }
  if (dynamic_cast<const TMemo*>(c)) {
    const auto* edit = c->Widget()->findChild<QPlainTextEdit*>();
    if (!edit) return false;
    // Rows are the document's blocks, one per line break, not the wrapped lines on screen.
    view.rows = edit->document()->blockCount();
    // Viewport height over line spacing: 85 pixels at a spacing of 17 shows 5 rows.
    view.shown = edit->viewport()->height() / std::max(QFontMetrics(edit->font()).lineSpacing(), 1);
    view.scrolls = edit->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    return true;
  }
  if (const auto* grid = dynamic_cast<const TValueListEditor*>(c)) {
    const auto* table = c->Widget()->findChild<QTableWidget*>();
    if (!table) return false;
    view.rows = grid->RowCount();
    const int rowHeight = std::max(table->verticalHeader()->defaultSectionSize(), 1);
    // The whole control height is divided by the table's default row height, floored at 1.
    view.shown = c->Height() / rowHeight;
    view.scrolls = table->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    return true;
  }
  return false;
}

}  // namespace vcl
