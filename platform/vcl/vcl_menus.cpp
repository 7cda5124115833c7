// Menu items, menus, shortcut texts and the Qt menus that show them.
#include "platform/vcl/vcl_menus.h"

#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <set>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"

namespace {

// Names of the keys that are not a letter or digit.
struct KeyName {
  WORD key;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"},  {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},   {VK_LEFT, "Left"},   {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},   {VK_INSERT, "Ins"},  {VK_DELETE, "Del"},
};

// Letters and digits are their own code, so 'A' (0x41) gives "A". F-keys count from VK_F1, so
// VK_F5 (0x74) gives 0x74 - 0x70 + 1 = 5, which is "F5". Any other key not in kKeyNames gives an
// empty text, which callers take as "no name".
AnsiString KeyText(WORD key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return AnsiString(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F12) return "F" + IntToStr(key - VK_F1 + 1);
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  return AnsiString();
}

}  // namespace

TShortCut ShortCut(WORD key, TShiftState shift) {
  // A key above 0xFF would run into the modifier bits, so it gives 0 (no shortcut). For example,
  // ShortCut('S', Ctrl) is 0x53 | 0x4000 = 0x4053.
  if (key & 0xFF00) return 0;
  TShortCut result = key;
  if (shift.Contains(ssShift)) result |= scShift;
  if (shift.Contains(ssCtrl)) result |= scCtrl;
  if (shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

AnsiString ShortCutToText(TShortCut shortCut) {
  // Only the low byte is the key. Modifiers are written in the fixed order Shift, Ctrl, Alt, so
  // 0x6074 reads "Shift+Ctrl+F5". Bits from 0x100 to 0x1FFF are ignored.
  const AnsiString key = KeyText(shortCut & 0xFF);
  if (key.empty()) return AnsiString();
  AnsiString text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + key;
}

TShortCut TextToShortCut(const AnsiString& text) {
  // This tries all 8 modifier sets with key codes 1 to 255 (2040 candidates) and compares each
  // text without regard to case. The first match wins. A text with modifiers in another order,
  // such as "Ctrl+Shift+A", is never produced, so it gives 0. An empty text gives 0 as well.
  for (unsigned mods = 0; mods < 8; ++mods) {
    for (unsigned key = 1; key < 256; ++key) {
      TShortCut sc = static_cast<TShortCut>(key);
      if (mods & 1) sc |= scShift;
      if (mods & 2) sc |= scCtrl;
      if (mods & 4) sc |= scAlt;
      const AnsiString t = ShortCutToText(sc);
      if (!t.empty() && SameText(t, text)) return sc;
    }
  }
  return 0;
}

AnsiString StripHotkey(const AnsiString& caption) {
  AnsiString out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // A GBK lead byte and the byte after it are copied as one pair, and the second byte is never
    // examined as a mark. A lead byte at the very end is copied alone below.
    if (vcl::IsGbkLead(static_cast<unsigned char>(caption[i])) && i + 1 < caption.size()) {
      out += caption.substr(i++, 2);
      continue;
    }
    // A lone '&' is dropped, and "&&" keeps one '&'. For example, "&&&File" becomes "&File". A
    // trailing '&' is dropped.
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += caption[++i];
      continue;
    }
    out += caption[i];
  }
  return out;
}

// ---- TMenuItem --------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Each child's destructor removes it from items_, which is how Clear ends. Detaching from the
// parent afterwards keeps the parent from holding this pointer.
TMenuItem::~TMenuItem() {
  Clear();
  if (parent_) parent_->Remove(this);
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Menu index out of range");
  return items_[static_cast<std::size_t>(index)];
}

// Gives -1 for a root item or a detached item.
int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

int TMenuItem::IndexOf(const TMenuItem* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  // An item has at most one parent, so moving one needs Remove first. An index equal to Count()
  // appends, which is what Add relies on.
  if (!item || item->parent_) throw EInvalidOperation("Menu inserted twice");
  if (index < 0 || index > Count()) throw EInvalidOperation("Menu index out of range");
  items_.insert(items_.begin() + index, item);
  // The parent is linked before Changed, so the walk to the root reaches the menu through the new
  // parent.
  item->parent_ = this;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  const auto it = std::find(items_.begin(), items_.end(), item);
  // Removing an item that is not here does nothing and notifies no one.
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  Changed();
}

// The freed item leaves items_ through its own destructor, which calls Remove.
void TMenuItem::Delete(int index) { delete Items(index); }

void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();  // each takes itself out
}

void TMenuItem::SetChecked(bool checked) {
  // Only direct siblings with RadioItem set and the same groupIndex_ are unchecked. Unchecking an
  // item leaves the others alone.
  checked_ = checked;
  // A checked radio item unchecks the other radio items of its group.
  if (checked && radioItem_ && parent_) {
    for (TMenuItem* other : parent_->items_)
      if (other != this && other->radioItem_ && other->groupIndex_ == groupIndex_) other->checked_ = false;
  }
  Changed();
}

TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut) {
  // The search is pre-order: an item is tested before its own sub-items, and an earlier sibling's
  // whole subtree before any later sibling.
  for (TMenuItem* item : items_) {
    if (item->shortCut_ == shortCut) return item;
    if (TMenuItem* found = item->FindShortCut(shortCut)) return found;
  }
  return nullptr;
}

void TMenuItem::Click() {
  if (enabled_ && OnClick && vcl::CommandMayRun(this)) OnClick(this);
}

void TMenuItem::Changed() {
  // Only the root carries menu_, so a change inside a subtree that hangs under no menu notifies
  // nothing.
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  if (root->menu_) root->menu_->ItemsChanged();
}

// ---- TMenu ------------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), Items(new TMenuItem(nullptr)) { Items->menu_ = this; }

TMenu::~TMenu() {
  // menu_ is cleared first so that the Changed calls made while the children are freed do not
  // reach this menu in the middle of its destruction.
  Items->menu_ = nullptr;
  delete Items;
}

bool TMenu::IsShortCut(TShortCut shortCut) {
  // 0 is refused because FindShortCut(0) would match any item that has no shortcut.
  if (shortCut == 0) return false;
  TMenuItem* item = Items->FindShortCut(shortCut);
  if (!item) return false;
  // A hidden or disabled item, or one under a hidden or disabled parent, does not fire.
  for (const TMenuItem* i = item; i && i != Items; i = i->Parent())
    if (!i->Visible() || !i->Enabled()) return false;
  // Click still checks OnClick and the run gate, so true can come back without a handler having
  // run.
  item->Click();
  return true;
}

// ---- Qt menus ---------------------------------------------------------------------------

namespace vcl {

namespace {
QString ActionText(const TMenuItem* item) {
  QString text = ToQString(item->Caption());
  // Qt shows the text after the tab as the shortcut column. '&' in the caption stays for Qt to use
  // as the mnemonic mark.
  if (item->ShortCut()) text += '\t' + ToQString(ShortCutToText(item->ShortCut()));
  return text;
}
}  // namespace

void FillQtMenu(QMenu* menu, TMenuItem* item) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    // A hidden item is skipped together with all its sub-items.
    if (!child->Visible()) continue;
    if (child->IsLine()) {
      menu->addSeparator();
      continue;
    }
    // An item with sub-items becomes a submenu, so its own OnClick is never reached from Qt.
    if (child->Count() > 0) {
      QMenu* sub = menu->addMenu(ToQString(child->Caption()));
      sub->setEnabled(child->Enabled());
      FillQtMenu(sub, child);
      continue;
    }
    QAction* action = menu->addAction(ActionText(child));
    action->setEnabled(child->Enabled());
    // Only a checked item is made checkable, so unchecked items show no check box.
    action->setCheckable(child->Checked());
    action->setChecked(child->Checked());
    QObject::connect(action, &QAction::triggered, [child] { RunHandler([child] { child->Click(); }); });
    QObject::connect(action, &QAction::hovered, [child] {
      RunHandler([child] { Application->SetHint(GetLongHint(child->Hint())); });
    });
  }
}

}  // namespace vcl

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

TMainMenu::~TMainMenu() {
  // A menu freed before its form leaves the form without a menu bar.
  if (bar_) {
    // The bar's parent widget is the window given to AttachTo.
    auto* form = dynamic_cast<TForm*>(vcl::ControlOf(bar_->parentWidget()));
    if (form && form->Menu() == this) form->SetMenu(nullptr);
  }
  // bar_ is a QPointer, so it is null if the window already destroyed the bar, and delete then
  // does nothing.
  delete bar_;
}

void TMainMenu::AttachTo(QWidget* window) {
  // Reattaching drops the old bar, and a null window only detaches.
  delete bar_;
  bar_ = nullptr;
  if (!window) return;
  bar_ = new QMenuBar(window);
  Rebuild();
  // Fixed once, so the forms's client area does not move when the items change.
  barHeight_ = std::max(bar_->sizeHint().height(), bar_->fontMetrics().height() + 4);
  FitTo(window->width());
  bar_->show();
}

// Gives 0 when no bar exists, so the form reserves no space for one.
int TMainMenu::BarHeight() const { return bar_ ? barHeight_ : 0; }

void TMainMenu::FitTo(int width) {
  if (bar_) bar_->setGeometry(0, 0, std::max(width, 0), barHeight_);
}

void TMainMenu::ItemsChanged() {
  // Rebuilt later: the change may come from a handler of an action the rebuild deletes.
  if (!bar_ || rebuildPending_) return;
  // The flag folds any number of changes into one queued Rebuild. Queuing on bar_ ties the call to
  // the bar's lifetime.
  rebuildPending_ = true;
  QMetaObject::invokeMethod(bar_, [this] { Rebuild(); }, Qt::QueuedConnection);
}

void TMainMenu::Rebuild() {
  // The flag is cleared even when bar_ is gone, so a later attach can schedule rebuilds again.
  rebuildPending_ = false;
  if (!bar_) return;
  // clear() deletes the old actions, which is why a rebuild never runs inside a change.
  bar_->clear();
  for (int i = 0; i < Items->Count(); ++i) {
    TMenuItem* top = Items->Items(i);
    if (!top->Visible()) continue;
    QMenu* menu = bar_->addMenu(vcl::ToQString(top->Caption()));
    menu->setEnabled(top->Enabled());
    vcl::FillQtMenu(menu, top);
  }
}

namespace {
std::set<const TPopupMenu*>& LivePopupMenus() {
  // As a function-local static, the set is built on first use, before any popup menu registers.
  static std::set<const TPopupMenu*> menus;
  return menus;
}
}  // namespace

bool vcl::PopupMenuAlive(const TPopupMenu* menu) { return LivePopupMenus().count(menu) > 0; }

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) { LivePopupMenus().insert(this); }
TPopupMenu::~TPopupMenu() { LivePopupMenus().erase(this); }

void TPopupMenu::Popup(int x, int y) {
  // OnPopup runs before the Qt menu is built, so items it changes show at once.
  if (OnPopup) OnPopup(this);
  vcl::UiRequest request;
  request.kind = vcl::UiKind::PopupMenu;
  request.caption = Name();
  request.component = this;
  // Each run builds a fresh QMenu from the current items, runs it modally at (x, y), and destroys
  // it on return.
  request.real = [this, x, y] {
    QMenu menu;
    vcl::FillQtMenu(&menu, Items);
    menu.exec(QPoint(x, y));
    return 1;
  };
  vcl::ShowUi(request);
}
