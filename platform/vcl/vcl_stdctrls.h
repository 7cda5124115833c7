// The standard controls: buttons, labels, edits, check boxes, radio buttons and groups,
// combo and list boxes, group boxes. Values set from code fire handlers where the class
// library does: TEdit Text (OnChange), TCheckBox/TRadioButton Checked and TRadioGroup
// ItemIndex (OnClick); TComboBox and TListBox ItemIndex do not. The operator's presses,
// choices and key handlers ask the run gate first (vcl::CommandMayRun); what it refuses
// leaves the control as it was.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/vcl_controls.h"

class QLineEdit;
class QComboBox;
class QScrollBar;
class QKeyEvent;

using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A push button. Click sets the form's ModalResult to the button's (as the class library
// does, also when it is mrNone) before OnClick. Enter on the form clicks the Default
// button, Esc the Cancel button. Like the check box and the radio button, it takes the
// focus by a click or Tab, shows it with a dotted frame, and Space clicks it.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  AnsiString ClassName() const override { return "TButton"; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; Invalidate(); }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  void Click() override;

 protected:
  void PaintWidget(QPainter& painter) override;
  bool ControlKey(WORD key, TShiftState shift) override;

 private:
  AnsiString caption_;
  TModalResult modalResult_ = mrNone;
  bool default_ = false, cancel_ = false;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel };

// A push button of a standard kind: bkOK and bkCancel set the caption ("OK", "Cancel"), the
// modal result and the Default or Cancel flag. The picture of the kind is not drawn.
class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* AOwner) : TButton(AOwner) {}
  AnsiString ClassName() const override { return "TBitBtn"; }
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind kind);

 private:
  TBitBtnKind kind_ = bkCustom;
};

// Text drawn on its parent.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);
  ~TLabel() override;
  AnsiString ClassName() const override { return "TLabel"; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment) { alignment_ = alignment; Invalidate(); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent) { transparent_ = transparent; Invalidate(); }

 protected:
  void PaintWidget(QPainter& painter) override;

 private:
  AnsiString caption_;
  TAlignment alignment_ = taLeftJustify;
  bool transparent_ = true;
  std::unique_ptr<TFont> font_;

 public:
  TFont* const Font;
};

// A label with a window of its own (sunken or plain border).
class TStaticText : public TWinControl {
 public:
  explicit TStaticText(TComponent* AOwner);
  ~TStaticText() override;
  AnsiString ClassName() const override { return "TStaticText"; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment) { alignment_ = alignment; Invalidate(); }

 protected:
  void PaintWidget(QPainter& painter) override;

 private:
  AnsiString caption_;
  TAlignment alignment_ = taLeftJustify;
  std::unique_ptr<TFont> font_;

 public:
  TFont* const Font;
};

// A one-line edit. Every change of Text, typed or set from code, runs OnChange; setting
// the same text again does not. OnKeyPress sees each typed character ('\b' for
// backspace, '\r' for Enter) after the menu shortcuts; setting Key to 0 drops it. A
// read-only edit is a display field: a click or Tab gives it no focus.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);
  AnsiString ClassName() const override { return "TEdit"; }
  AnsiString Text() const { return text_; }
  void SetText(const AnsiString& text);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length);
  void SelectAll();
  // Caret position and selection, in characters from 0; setting SelStart clears the
  // selection, SelLength then selects from the caret.
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  TNotifyEvent OnChange;
  TKeyPressEvent OnKeyPress;

 protected:
  void BoundsChanged() override;
  QLineEdit* Edit() const { return edit_; }

 private:
  void TextEdited(const AnsiString& text);
  bool FilterKey(QKeyEvent* e);
  QLineEdit* edit_;
  AnsiString text_;
  bool readOnly_ = false;
  int maxLength_ = 0;
  std::unique_ptr<TFont> font_;

 public:
  // Font->Color is the colour the text is drawn in; the face stays the widget's own.
  TFont* const Font;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box; a click toggles it; every change of State, by a click or from code, runs
// OnClick.
class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TCheckBox"; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool allow) { allowGrayed_ = allow; }
  void Click() override;

 protected:
  void PaintWidget(QPainter& painter) override;
  bool ControlKey(WORD key, TShiftState shift) override;

 private:
  AnsiString caption_;
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
};

// A radio button; checking it unchecks the radio buttons beside it (same parent) and runs
// its OnClick; unchecking runs nothing.
class TRadioButton : public TWinControl {
 public:
  explicit TRadioButton(TComponent* AOwner);
  AnsiString ClassName() const override { return "TRadioButton"; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  void Click() override;

 protected:
  void PaintWidget(QPainter& painter) override;
  bool ControlKey(WORD key, TShiftState shift) override;

 private:
  AnsiString caption_;
  bool checked_ = false;
};

// A framed box with a caption that holds other controls.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TGroupBox"; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);

 protected:
  void PaintWidget(QPainter& painter) override;

 private:
  AnsiString caption_;
};

// A group box with one radio button per line of Items, laid out in Columns. Setting
// ItemIndex to another item from code checks its button and runs OnClick, as a click does.
class TRadioGroup : public TGroupBox {
 public:
  explicit TRadioGroup(TComponent* AOwner);
  ~TRadioGroup() override;
  AnsiString ClassName() const override { return "TRadioGroup"; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  int Columns() const { return columns_; }
  void SetColumns(int columns);
  // The button of an item (platform code and tests).
  TRadioButton* Buttons(int index) const;

 protected:
  void BoundsChanged() override;

 private:
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClick(TObject* sender);

  std::unique_ptr<TStringList> items_;
  std::vector<TRadioButton*> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;

 public:
  TStrings* const Items;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// A combo box. A choice by the user runs OnClick then OnChange, typing runs OnChange;
// ItemIndex and Text set from code run nothing.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;
  AnsiString ClassName() const override { return "TComboBox"; }
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style);
  int ItemIndex() const;
  void SetItemIndex(int index);
  AnsiString Text() const;
  void SetText(const AnsiString& text);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int count);
  // A choice as the user makes it (tests): selects the item and runs the handlers.
  void Choose(int index);
  TNotifyEvent OnChange;

 protected:
  void BoundsChanged() override;

 private:
  void ItemsChanged();
  // What the box holds as code and the operator's allowed choices and typing left it; a
  // choice refused during a run shows it again.
  void Hold();
  void ShowHeld();
  void Typed();
  std::unique_ptr<TStringList> items_;
  QComboBox* combo_;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  int heldIndex_ = -1;
  AnsiString heldText_;

 public:
  TStrings* const Items;
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
enum TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused };
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;

// A list box. Owner-drawn styles paint each visible item by OnDrawItem on Canvas, whose
// brush and font are set for the item first (highlight colours when selected). A mouse
// press selects the item under it and the click runs OnClick; ItemIndex set from code
// runs nothing and scrolls its line into view. TopIndex scrolls. With more lines than it
// shows whole, the list has a vertical scroll bar at its right edge and scrolls by the
// wheel (three lines a notch); the arrow, page, Home and End keys move the selection,
// keep it in view and run OnClick.
// MultiSelect keeps a selected flag per line; ItemIndex is then the focused line, moved by
// clicks and by code without changing any flag. With ExtendedSelect (the default) a plain
// press selects only the line under it, Ctrl toggles it and Shift selects the range from
// the line of the last plain or Ctrl press; without it every press toggles the line. The
// flags stay with line positions when the lines change (new ones unselected; Clear drops
// them all).
class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;
  AnsiString ClassName() const override { return "TListBox"; }
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle style) { style_ = style; Invalidate(); }
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int index);
  // The item at a client point, -1 when none.
  int ItemAtPos(TPoint pos, bool existing) const;
  TRect ItemRect(int index) const;
  bool MultiSelect() const { return multiSelect_; }
  // Switching clears every flag.
  void SetMultiSelect(bool multi);
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool extended) { extendedSelect_ = extended; }
  // Whether a line is selected (the ItemIndex line when not MultiSelect); EStringListError
  // out of range. Setting runs nothing.
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  // Selected lines; -1 when not MultiSelect.
  int SelCount() const;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  bool ScrollBarShown() const;
  // Whole lines the list shows at once.
  int VisibleLines() const;
  TDrawItemEvent OnDrawItem;

 protected:
  void PaintWidget(QPainter& painter) override;
  void BoundsChanged() override;
  bool MouseWheel(int delta, TShiftState shift) override;
  bool ControlKey(WORD key, TShiftState shift) override;

 private:
  class Surface;
  void UpdateScrollBar();
  void ScrollIntoView(int index);
  void DrawItems();
  void CheckLine(int index) const;
  void PressSelect(int index, TShiftState shift);
  bool Highlighted(int index) const;
  std::unique_ptr<TStringList> items_;
  std::unique_ptr<Surface> surface_;
  QScrollBar* bar_;
  TListBoxStyle style_ = lbStandard;
  int itemHeight_ = 16;
  int itemIndex_ = -1;
  int topIndex_ = 0;
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  int anchor_ = -1;
  std::vector<bool> selected_;

 public:
  TStrings* const Items;
  TCanvas* const Canvas;
};
