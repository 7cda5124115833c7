// The containers and tool controls of a main window: panels, the scroll box, speed
// buttons, the spin edit, image lists, the status bar and page controls.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/vcl_stdctrls.h"

class QSpinBox;
class QImage;

enum TPanelBevel { bvNone, bvLowered, bvRaised };

// A container with a bevel and an optional centred caption.
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);
  ~TPanel() override;
  AnsiString ClassName() const override { return "TPanel"; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel bevel) { bevelOuter_ = bevel; Invalidate(); }
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel bevel) { bevelInner_ = bevel; Invalidate(); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment) { alignment_ = alignment; Invalidate(); }

 protected:
  void PaintWidget(QPainter& painter) override;

 private:
  AnsiString caption_;
  TPanelBevel bevelOuter_ = bvRaised, bevelInner_ = bvNone;
  TAlignment alignment_ = taCenter;
  std::unique_ptr<TFont> font_;

 public:
  TFont* const Font;
};

// A plain container without scroll bars: a child (the canvas paint box) may be larger and
// sit at negative Left/Top; the box shows the part inside its client area. A click on it or
// its children gives it the focus (Tab passes it by).
class TScrollBox : public TWinControl {
 public:
  explicit TScrollBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TScrollBox"; }

 protected:
  void PaintWidget(QPainter& painter) override;
};

// A tool button. With a GroupIndex it stays down when clicked and the buttons beside it
// (same parent, same GroupIndex) form an exclusive group; AllowAllUp lets the down one
// come up again. Down set from code runs nothing. A press runs OnMouseDown, the release
// OnMouseUp and then, inside the button, OnClick; a click the run gate refuses
// (vcl::CommandMayRun) leaves Down as it was.
class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  AnsiString ClassName() const override { return "TSpeedButton"; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  bool Down() const { return down_; }
  void SetDown(bool down);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool allow);
  bool Flat() const { return flat_; }
  void SetFlat(bool flat) { flat_ = flat; Invalidate(); }
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int count);
  // Shows the icon of that freedesktop standard name from the icon theme when no glyph is
  // set; false, and no icon, when the theme has none of that name.
  bool SetIconName(const AnsiString& name);
  const AnsiString& IconName() const { return iconName_; }
  bool HasIcon() const;
  // A glyph or a theme icon shows.
  bool HasPicture() const;
  // Where the caption is drawn: the whole button, or right of the picture.
  TRect CaptionRect() const;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 protected:
  void PaintWidget(QPainter& painter) override;
  bool ControlKey(WORD key, TShiftState shift) override;

 private:
  template <typename F>
  void ForEachInGroup(F f);
  // A press that ends on the button: the group's down state, then the click.
  void Press();

  AnsiString caption_;
  bool down_ = false, pressed_ = false, allowAllUp_ = false, flat_ = false;
  int groupIndex_ = 0, numGlyphs_ = 1;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TBitmap> glyph_;
  std::unique_ptr<QImage> icon_;
  AnsiString iconName_;

 public:
  TFont* const Font;
  // The picture; its bottom-left pixel's colour is transparent. With NumGlyphs > 1 it
  // holds that many pictures side by side (up, disabled, ...).
  TBitmap* const Glyph;
};

// The sample spin edit: an integer edit with up/down arrows. A value set (or typed, or
// stepped) is clamped to MinValue..MaxValue unless both are equal; changing the limits
// leaves Value as it is, as in the class library. Every change of Value runs OnChange.
class TCSpinEdit : public TWinControl {
 public:
  explicit TCSpinEdit(TComponent* AOwner);
  AnsiString ClassName() const override { return "TCSpinEdit"; }
  int Value() const { return value_; }
  void SetValue(int value);
  int MinValue() const { return minValue_; }
  void SetMinValue(int value) { minValue_ = value; }
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int value) { maxValue_ = value; }
  int Increment() const { return increment_; }
  void SetIncrement(int increment);
  // Read-only: the operator cannot change the value; code still can.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  // The arrows as the user presses them.
  void StepUp() { SetValue(value_ + increment_); }
  void StepDown() { SetValue(value_ - increment_); }
  AnsiString Text() const { return IntToStr(value_); }
  TNotifyEvent OnChange;

 protected:
  void BoundsChanged() override;

 private:
  int Clamp(int value) const;
  void ShowValue();
  QSpinBox* spin_;
  int value_ = 0, minValue_ = 0, maxValue_ = 0, increment_ = 1;
  bool readOnly_ = false;
};

// Pictures of one size, drawn by index.
class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* AOwner);
  ~TImageList() override;
  AnsiString ClassName() const override { return "TImageList"; }
  int Width() const { return width_; }
  void SetWidth(int width);
  int Height() const { return height_; }
  void SetHeight(int height);
  int Count() const { return static_cast<int>(images_.size()); }
  // Adds the picture (cut or padded to Width x Height) and returns its index; the mask,
  // when given, marks transparent pixels white.
  int Add(const TBitmap* image, const TBitmap* mask);
  // Adds with every pixel of maskColor transparent.
  int AddMasked(const TBitmap* image, TColor maskColor);
  void Delete(int index);
  void Clear();
  // Draws picture index on the canvas at (x, y), leaving transparent pixels.
  void Draw(TCanvas* canvas, int x, int y, int index) const;
  // Copies picture index into the bitmap (transparent pixels white).
  void GetBitmap(int index, TBitmap* image) const;

 private:
  struct Picture;
  std::vector<std::unique_ptr<Picture>> images_;
  int width_ = 16, height_ = 16;
};

// One panel of a status bar.
class TStatusPanel {
 public:
  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& text);
  int Width() const { return width_; }
  void SetWidth(int width);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);

 private:
  friend class TStatusBar;
  friend class TStatusPanels;
  explicit TStatusPanel(class TStatusBar* bar) : bar_(bar) {}
  class TStatusBar* bar_;
  AnsiString text_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

class TStatusPanels {
 public:
  int Count() const { return static_cast<int>(panels_.size()); }
  TStatusPanel* Items(int index) const;
  TStatusPanel* operator[](int index) const { return Items(index); }
  TStatusPanel* Add();
  void Clear();

 private:
  friend class TStatusBar;
  explicit TStatusPanels(class TStatusBar* bar) : bar_(bar) {}
  class TStatusBar* bar_;
  std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// A status line of panels side by side (the last one takes the rest of the width); with
// SimplePanel it shows SimpleText alone.
class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;
  AnsiString ClassName() const override { return "TStatusBar"; }
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool simple) { simplePanel_ = simple; Invalidate(); }
  const AnsiString& SimpleText() const { return simpleText_; }
  void SetSimpleText(const AnsiString& text) { simpleText_ = text; Invalidate(); }
  // Where panel index lies in the bar's client area.
  TRect PanelRect(int index) const;

 protected:
  void PaintWidget(QPainter& painter) override;

 private:
  std::unique_ptr<TStatusPanels> panels_;
  std::unique_ptr<TFont> font_;
  bool simplePanel_ = false;
  AnsiString simpleText_;

 public:
  TStatusPanels* const Panels;
  TFont* const Font;
};

class TPageControl;

// One page of a page control; its controls show while it is the active page.
class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  AnsiString ClassName() const override { return "TTabSheet"; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* control);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool visible);
  int PageIndex() const;

 private:
  friend class TPageControl;
  AnsiString caption_;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};

// Pages with a row of tabs (one per page with TabVisible). A tab clicked by the user runs
// OnChanging (which may refuse) and OnChange; ActivePage set from code runs neither.
class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  AnsiString ClassName() const override { return "TPageControl"; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return active_; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  // The tab rectangles in client coordinates (empty for a hidden tab).
  TRect TabRect(int index) const;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

  TNotifyEvent OnChange;
  std::function<void(TObject* Sender, bool& AllowChange)> OnChanging;

 protected:
  void PaintWidget(QPainter& painter) override;
  void BoundsChanged() override;
  // Left and Right, with the focus, go to the tab beside the active one as a click does.
  bool ControlKey(WORD key, TShiftState shift) override;

 private:
  friend class TTabSheet;
  // The user's change of page: OnChanging may refuse it, OnChange follows it.
  void ChangeTo(TTabSheet* page);
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void LayOut();
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
};
