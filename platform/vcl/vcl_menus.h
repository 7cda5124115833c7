// Menus: items with captions, shortcuts, check marks and sub-menus; the main menu of a form
// and pop-up menus; shortcut values and their texts as the class library encodes them.
#pragma once

#include <QPointer>
#include <vector>

#include "platform/vcl/vcl_controls.h"

class QMenu;
class QMenuBar;

// Virtual-key codes of the keys menus use (the Windows values).
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_TAB = 0x09;
inline constexpr WORD VK_RETURN = 0x0D;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_SPACE = 0x20;
inline constexpr WORD VK_PRIOR = 0x21;
inline constexpr WORD VK_NEXT = 0x22;
inline constexpr WORD VK_END = 0x23;
inline constexpr WORD VK_HOME = 0x24;
inline constexpr WORD VK_LEFT = 0x25;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_RIGHT = 0x27;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr WORD VK_INSERT = 0x2D;
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_F1 = 0x70;
inline constexpr WORD VK_F2 = 0x71;
inline constexpr WORD VK_F3 = 0x72;
inline constexpr WORD VK_F4 = 0x73;
inline constexpr WORD VK_F5 = 0x74;
inline constexpr WORD VK_F6 = 0x75;
inline constexpr WORD VK_F7 = 0x76;
inline constexpr WORD VK_F8 = 0x77;
inline constexpr WORD VK_F9 = 0x78;
inline constexpr WORD VK_F10 = 0x79;
inline constexpr WORD VK_F11 = 0x7A;
inline constexpr WORD VK_F12 = 0x7B;

// A shortcut is the key code with the modifier bits above it.
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD key, TShiftState shift);
// "Ctrl+A", "Del", "Shift+Ctrl+F5"; empty for 0 or a key without a name.
AnsiString ShortCutToText(TShortCut shortCut);
// The reverse of ShortCutToText (without regard to case); 0 when the text is not one.
TShortCut TextToShortCut(const AnsiString& text);
// The text without its '&' accelerator marks ("&&" stays one '&').
AnsiString StripHotkey(const AnsiString& caption);

// One menu item; it owns its sub-items (freeing it frees them). A caption of "-" is a
// separator. Click runs OnClick when the item is enabled and the run gate lets it
// (vcl::CommandMayRun).
class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  AnsiString ClassName() const override { return "TMenuItem"; }

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption) { caption_ = caption; Changed(); }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut shortCut) { shortCut_ = shortCut; Changed(); }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool radio) { radioItem_ = radio; Changed(); }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index) { groupIndex_ = index; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; Changed(); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; Changed(); }
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint) { hint_ = hint; }
  bool IsLine() const { return caption_ == "-"; }

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const;
  TMenuItem* operator[](int index) const { return Items(index); }
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out (the caller then owns it); Delete frees it.
  void Remove(TMenuItem* item);
  void Delete(int index);
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  // The first item in this subtree (depth first) with that shortcut, or null.
  TMenuItem* FindShortCut(TShortCut shortCut);

  virtual void Click();
  TNotifyEvent OnClick;

 private:
  friend class TMenu;
  void Changed();

  AnsiString caption_, hint_;
  TShortCut shortCut_ = 0;
  bool checked_ = false, radioItem_ = false, visible_ = true, enabled_ = true;
  int groupIndex_ = 0;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
  class TMenu* menu_ = nullptr;  // set on the root item
};

// A menu: the root item Items holds the top-level items.
class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  AnsiString ClassName() const override { return "TMenu"; }

  // Clicks the first item with that shortcut when it and all its parents are visible
  // and enabled; true when it did.
  bool IsShortCut(TShortCut shortCut);

 private:
  friend class TMenuItem;
  virtual void ItemsChanged() {}

 public:
  TMenuItem* const Items;
};

// The menu bar of a form (TForm::SetMenu), shown as a Qt menu bar rebuilt on every change.
class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  AnsiString ClassName() const override { return "TMainMenu"; }
  // The form calls this when the menu becomes or stops being its menu bar.
  void AttachTo(QWidget* window);
  int BarHeight() const;
  // Makes the bar as wide as its form.
  void FitTo(int width);

 private:
  void ItemsChanged() override;
  void Rebuild();
  QPointer<QMenuBar> bar_;
  bool rebuildPending_ = false;
  int barHeight_ = 0;
};

// A menu shown at a screen point; the showing goes through the UI hook (kind PopupMenu,
// caption the menu's Name), so tests answer it with a function that clicks an item.
class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  AnsiString ClassName() const override { return "TPopupMenu"; }
  void Popup(int x, int y);
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* component) { popupComponent_ = component; }
  TNotifyEvent OnPopup;

 private:
  TComponent* popupComponent_ = nullptr;
};

namespace vcl {
// True while the pop-up menu exists (controls keep a plain pointer to theirs).
bool PopupMenuAlive(const TPopupMenu* menu);
// Fills a Qt menu with the visible items of item; choosing one clicks it.
void FillQtMenu(QMenu* menu, TMenuItem* item);
}  // namespace vcl
