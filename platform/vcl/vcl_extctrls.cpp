// Panels, the scroll box, speed buttons, the spin edit, image lists, the status bar and
// page controls.
#include "platform/vcl/vcl_extctrls.h"

#include <QImage>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTab>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "platform/vcl/vcl_hosted.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"

namespace {

void DrawBevel(QPainter& painter, QRect r, TPanelBevel bevel) {
  if (bevel == bvNone) return;
  const QColor light = vcl::ToQColor(clWhite), dark = vcl::ToQColor(clBtnShadow);
  const QColor topLeft = bevel == bvRaised ? light : dark, bottomRight = bevel == bvRaised ? dark : light;
  painter.setPen(topLeft);
  painter.drawLine(r.left(), r.top(), r.right(), r.top());
  painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
  painter.setPen(bottomRight);
  painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

}  // namespace

// ---- TPanel, TScrollBox -----------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, vcl::MakeWidget()), font_(std::make_unique<TFont>()), Font(font_.get()) {
  SetBounds(0, 0, 185, 41);
}

TPanel::~TPanel() = default;

void TPanel::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  Invalidate();
}

void TPanel::PaintWidget(QPainter& painter) {
  painter.fillRect(0, 0, Width(), Height(), vcl::ToQColor(Color()));
  QRect r(0, 0, Width(), Height());
  DrawBevel(painter, r, bevelOuter_);
  // The outer bevel sits on the edge and the inner bevel one pixel in. The caption box is two
  // pixels in from both: for a 185x41 panel it is x 2, y 2, 181 wide and 37 high.
  DrawBevel(painter, r.adjusted(1, 1, -1, -1), bevelInner_);
  vcl::DrawCaption(painter, r.adjusted(2, 2, -2, -2), caption_, *Font, alignment_, Enabled());
}

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner, vcl::MakeWidget()) {
  // A click on the box or on what it holds gives it the focus: the window's shortcuts then
  // act on what it shows, not on the text field that had the focus.
  Widget()->setFocusPolicy(Qt::ClickFocus);
  SetBounds(0, 0, 185, 41);
}

// Fills only the background colour. The children draw themselves over it.
void TScrollBox::PaintWidget(QPainter& painter) {
  painter.fillRect(0, 0, Width(), Height(), vcl::ToQColor(Color()));
}

// ---- TSpeedButton -----------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner, vcl::MakeWidget()), font_(std::make_unique<TFont>()),
      glyph_(std::make_unique<TBitmap>()), Font(font_.get()), Glyph(glyph_.get()) {
  SetBounds(0, 0, 23, 22);
  // Reached by Tab; a click leaves the focus where it was, so a field being edited keeps it.
  Widget()->setFocusPolicy(Qt::TabFocus);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  Invalidate();
}

// Visits the other TSpeedButton children of the same parent that have this button's GroupIndex,
// and never this one. Nothing is visited when GroupIndex is 0 or there is no parent. Only direct
// children are checked, so a button under another parent is never in the group.
template <typename F>
void TSpeedButton::ForEachInGroup(F f) {
  if (groupIndex_ == 0 || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (other && other != this && other->groupIndex_ == groupIndex_) f(other);
  }
}

// A button outside a group can't be down. Other members are raised by writing their down_
// directly, not through SetDown, so the AllowAllUp guard below never blocks them. Example: A and B
// are in group 1 and A is down. SetDown(true) on B puts B down and A up. SetDown(false) on B
// without AllowAllUp then returns with B still down.
void TSpeedButton::SetDown(bool down) {
  if (groupIndex_ == 0) down = false;
  if (down == down_) return;
  // The down button of a group without AllowAllUp comes up only when another goes down.
  if (down_ && !allowAllUp_) return;
  down_ = down;
  if (down_) ForEachInGroup([](TSpeedButton* other) {
    if (other->down_) {
      other->down_ = false;
      other->Invalidate();
    }
  });
  Invalidate();
}

// Index 0 raises the button. A non-zero index keeps the current Down state and does not check the
// new group.
void TSpeedButton::SetGroupIndex(int index) {
  groupIndex_ = index;
  if (groupIndex_ == 0) down_ = false;
  Invalidate();
}

// Copies the flag to every button in the group as it is at this call, so the group shares one
// AllowAllUp. A button joining the group later keeps its own value.
void TSpeedButton::SetAllowAllUp(bool allow) {
  allowAllUp_ = allow;
  ForEachInGroup([allow](TSpeedButton* other) { other->allowAllUp_ = allow; });
}

void TSpeedButton::SetNumGlyphs(int count) {
  // Examples: 0 becomes 1 and 7 becomes 4.
  numGlyphs_ = std::clamp(count, 1, 4);
  Invalidate();
}

// A left press captures the mouse, so the release reaches this button even off its area, and
// pressed_ draws it sunken. OnMouseDown runs for every button, after that state is set.
void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Enabled()) return;
  if (button == mbLeft) {
    SetMouseCapture(true);
    pressed_ = true;
    Invalidate();
  }
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

// OnMouseUp runs for every button before the release is judged. Only a left release that follows a
// left press goes on. It counts as a click only inside 0..Width-1 by 0..Height-1; outside, the
// button just repaints raised.
void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Enabled()) return;
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
  if (button != mbLeft || !pressed_) return;
  SetMouseCapture(false);
  pressed_ = false;
  const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
  if (!inside) {
    Invalidate();
    return;
  }
  Press();
}

bool TSpeedButton::ControlKey(WORD key, TShiftState shift) {
  // The key test is left to vcl::PressOnSpace, which is handed Press as the action; its result is
  // what this returns.
  return vcl::PressOnSpace(key, shift, [this] { Press(); });
}

// Invalidate comes first, so the raised look after pressed_ is cleared repaints even when the gate
// refuses. For a group button, the down state of this button and of each group member is recorded
// before the toggle. The ClickUndoScope, alive across DoClick, holds a copy of that list; its
// lambda writes back only the buttons that differ. Example: A is down in a group without
// AllowAllUp. A click on B records (B, up) and (A, down), then B goes down and A comes up.
void TSpeedButton::Press() {
  Invalidate();
  // Refused during a run, the toggle keeps the state that still holds.
  if (!vcl::CommandMayRun(this)) return;
  std::vector<std::pair<TSpeedButton*, bool>> before;
  if (groupIndex_ != 0) {
    before.emplace_back(this, down_);
    ForEachInGroup([&before](TSpeedButton* other) { before.emplace_back(other, other->down_); });
    SetDown(!down_);
  }
  const vcl::ClickUndoScope scope(this, [before] {
    for (auto [button, down] : before) {
      if (button->down_ == down) continue;
      button->down_ = down;
      button->Invalidate();
    }
  });
  DoClick();
}

namespace {

// The picture a speed button shows: its glyph, else its theme icon; null when none.
const QImage* PictureOf(const TBitmap* glyph, const QImage* icon) {
  // A glyph counts only when it is non-null with a positive width. Otherwise the theme icon is
  // used, if there is one.
  if (!glyph->Image().isNull() && glyph->Image().width() > 0) return &glyph->Image();
  if (icon && !icon->isNull()) return icon;
  return nullptr;
}

}  // namespace

bool TSpeedButton::HasPicture() const { return PictureOf(Glyph, icon_.get()) != nullptr; }

// With no picture the caption takes the whole button. Otherwise the picture's width is the full
// icon, or one slice of the glyph, and the text starts after a 4-pixel margin, the picture and a
// 4-pixel gap. Example: a 64-pixel glyph with NumGlyphs 4 gives w 16 and textLeft 24. The right
// edge is at least textLeft, so the rectangle never has a negative width.
TRect TSpeedButton::CaptionRect() const {
  const QImage* image = PictureOf(Glyph, icon_.get());
  if (!image) return Rect(0, 0, Width(), Height());
  const int w = image == icon_.get() ? image->width() : image->width() / numGlyphs_;
  const int textLeft = 4 + w + 4;
  return Rect(textLeft, 0, std::max(Width(), textLeft), Height());
}

void TSpeedButton::PaintWidget(QPainter& painter) {
  // The button looks sunken while Down or while held. A down button that isn't held is filled
  // clSilver. A flat button shows a bevel only when sunken, and sunken contents move one pixel
  // right and down.
  const bool sunken = down_ || pressed_;
  const QRect r(0, 0, Width(), Height());
  painter.fillRect(r, vcl::ToQColor(down_ && !pressed_ ? clSilver : Color()));
  if (!flat_ || sunken) DrawBevel(painter, r, sunken ? bvLowered : bvRaised);
  const int offset = sunken ? 1 : 0;
  // A theme icon has its own transparency; a glyph's is keyed by its bottom-left pixel.
  const QImage* image = PictureOf(Glyph, icon_.get());
  const bool themeIcon = image && image == icon_.get();
  if (image) {
    // A theme icon is one picture. A glyph holds numGlyphs_ slices side by side, and a disabled
    // button takes the second slice when there is more than one. Example: a 64-wide glyph with 4
    // slices gives w 16, and disabled copies x 16..31.
    const int pictures = themeIcon ? 1 : numGlyphs_;
    const int w = image->width() / pictures;
    const int part = !Enabled() && pictures > 1 ? 1 : 0;
    QImage picture = image->copy(part * w, 0, w, image->height()).convertToFormat(QImage::Format_ARGB32);
    if (!themeIcon) {
      // The comparison below uses the full ARGB32 value of each pixel after conversion.
      const QRgb transparent = picture.pixel(0, picture.height() - 1);
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          if (picture.pixel(x, y) == transparent) picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    // With no caption the picture is centred: width 23 and w 16 give left 3. With a caption it is
    // 4 pixels from the left, matching CaptionRect.
    const int left = caption_.empty() ? (Width() - w) / 2 : 4;
    painter.drawImage(left + offset, (Height() - picture.height()) / 2 + offset, picture);
  }
  if (!caption_.empty()) {
    const TRect c = CaptionRect();
    const QRect tr(c.Left, c.Top, c.Width(), c.Height());
    vcl::DrawCaption(painter, tr.translated(offset, offset), caption_, *Font,
                     image ? taLeftJustify : taCenter, Enabled());
  }
  if (Widget()->hasFocus()) vcl::DrawFocusFrame(painter, r.adjusted(3, 3, -3, -3));
}

// ---- TCSpinEdit -------------------------------------------------------------------------

TCSpinEdit::TCSpinEdit(TComponent* AOwner) : TWinControl(AOwner, vcl::MakeWidget()), spin_(new QSpinBox) {
  SetColor(clWindow);
  SetBounds(0, 0, 121, 22);
  // The full int range stops QSpinBox from limiting what is typed; limits are applied only by
  // Clamp in SetValue.
  spin_->setRange(INT_MIN, INT_MAX);
  vcl::HostWidget(this, spin_);
  // Each change the spin box reports goes through vcl::RunHandler into SetValue, which clamps it
  // and writes the clamped value back.
  QObject::connect(spin_, &QSpinBox::valueChanged, [this](int value) {
    vcl::RunHandler([this, value] { SetValue(value); });
  });
}

int TCSpinEdit::Clamp(int value) const {
  // The class library's check: no limits while both are equal.
  if (minValue_ == maxValue_) return value;
  if (value < minValue_) return minValue_;
  if (value > maxValue_) return maxValue_;
  return value;
}

void TCSpinEdit::ShowValue() {
  // Blocking valueChanged keeps this write from coming back into SetValue through the connection
  // made in the constructor.
  const QSignalBlocker block(spin_);
  spin_->setValue(value_);
}

// OnChange runs only when the clamped value differs from the stored one. Example: the range is
// 1..10, Value is 10 and the user types 15. Clamp gives 10, which is unchanged, so the field is
// reset to 10 and OnChange does not run.
void TCSpinEdit::SetValue(int value) {
  value = Clamp(value);
  if (value == value_) {
    ShowValue();  // a typed value out of range shows the clamped one
    return;
  }
  value_ = value;
  ShowValue();
  if (OnChange) OnChange(this);
}

void TCSpinEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  spin_->setReadOnly(readOnly);  // no typing, arrows, wheel or step keys
}

void TCSpinEdit::SetIncrement(int increment) {
  increment_ = increment;
  // Sets the step of the spin box's own arrows; StepUp and StepDown use increment_ directly.
  spin_->setSingleStep(increment);
}

// The hosted spin box covers the whole control; sizes below zero are passed as 0.
void TCSpinEdit::BoundsChanged() { spin_->setGeometry(0, 0, std::max(Width(), 0), std::max(Height(), 0)); }

// ---- TImageList -------------------------------------------------------------------------

struct TImageList::Picture {
  QImage image;  // ARGB32, alpha 0 where transparent
};

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}
TImageList::~TImageList() = default;

// Pictures are stored at the list's size, so a new size drops them all; setting the same size
// keeps them. Sizes below 1 become 1.
void TImageList::SetWidth(int width) {
  if (width == width_) return;
  width_ = std::max(width, 1);
  Clear();
}

void TImageList::SetHeight(int height) {
  if (height == height_) return;
  height_ = std::max(height, 1);
  Clear();
}

// The new picture starts fully transparent at the list's size. Only the overlap with the source is
// copied, and copied pixels are made opaque. Example: a 20x10 source in a 16x16 list fills columns
// 0..15 of rows 0..9, and rows 10..15 stay transparent. Where the mask's RGB is white, the pixel
// stays transparent. A null image adds a blank picture. The result is the new picture's index,
// Count() - 1.
int TImageList::Add(const TBitmap* image, const TBitmap* mask) {
  auto picture = std::make_unique<Picture>();
  picture->image = QImage(width_, height_, QImage::Format_ARGB32);
  picture->image.fill(Qt::transparent);
  if (image && !image->Image().isNull()) {
    const QImage& src = image->Image();
    const QImage* m = mask && !mask->Image().isNull() ? &mask->Image() : nullptr;
    for (int y = 0; y < std::min(height_, src.height()); ++y)
      for (int x = 0; x < std::min(width_, src.width()); ++x) {
        const bool clear = m && x < m->width() && y < m->height() && (m->pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        if (!clear) picture->image.setPixel(x, y, src.pixel(x, y) | 0xFF000000u);
      }
  }
  images_.push_back(std::move(picture));
  return Count() - 1;
}

int TImageList::AddMasked(const TBitmap* image, TColor maskColor) {
  const int index = Add(image, nullptr);
  // QColor::rgb() carries alpha 255 and copied pixels are opaque, so they can match. The
  // transparent padding has alpha 0 and never matches.
  const QRgb mask = vcl::ToQColor(maskColor).rgb();
  QImage& img = images_.back()->image;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) == mask) img.setPixel(x, y, qRgba(0, 0, 0, 0));
  return index;
}

void TImageList::Delete(int index) {
  // Pictures after index move down by one.
  if (index < 0 || index >= Count()) throw EInvalidOperation("Image index out of range");
  images_.erase(images_.begin() + index);
}

void TImageList::Clear() { images_.clear(); }

// A null canvas or a bad index draws nothing. Pixels with alpha 0 are skipped. Each colour is
// packed with red in the low byte and blue in the third: red 0x12, green 0x34 and blue 0x56 give
// TColor 0x563412.
void TImageList::Draw(TCanvas* canvas, int x, int y, int index) const {
  if (!canvas || index < 0 || index >= Count()) return;
  const QImage& img = images_[static_cast<std::size_t>(index)]->image;
  for (int py = 0; py < img.height(); ++py)
    for (int px = 0; px < img.width(); ++px) {
      const QRgb p = img.pixel(px, py);
      if (qAlpha(p) == 0) continue;
      canvas->SetPixels(x + px, y + py, static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16)));
    }
}

// The bitmap is resized to the list's size and filled white before drawing, so transparent pixels
// come out white. A null bitmap or bad index leaves it untouched.
void TImageList::GetBitmap(int index, TBitmap* image) const {
  if (!image || index < 0 || index >= Count()) return;
  image->SetSize(width_, height_);
  image->Canvas->Brush->Color = clWhite;
  image->Canvas->Brush->Style = bsSolid;
  image->Canvas->FillRect(Rect(0, 0, width_, height_));
  Draw(image->Canvas, 0, 0, index);
}

// ---- TStatusBar -------------------------------------------------------------------------

void TStatusPanel::SetText(const AnsiString& text) {
  // The same text does not repaint the bar.
  if (text == text_) return;
  text_ = text;
  bar_->Invalidate();
}

void TStatusPanel::SetWidth(int width) {
  // A negative width counts as 0.
  width_ = std::max(width, 0);
  bar_->Invalidate();
}

void TStatusPanel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  bar_->Invalidate();
}

TStatusPanel* TStatusPanels::Items(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("List index out of bounds (" + IntToStr(index) + ")");
  return panels_[static_cast<std::size_t>(index)].get();
}

TStatusPanel* TStatusPanels::Add() {
  // Each panel is owned by this collection and bound to the same bar, so its setters repaint that
  // bar.
  panels_.push_back(std::unique_ptr<TStatusPanel>(new TStatusPanel(bar_)));
  bar_->Invalidate();
  return panels_.back().get();
}

void TStatusPanels::Clear() {
  panels_.clear();
  bar_->Invalidate();
}

TStatusBar::TStatusBar(TComponent* AOwner)
    : TWinControl(AOwner, vcl::MakeWidget()), panels_(new TStatusPanels(this)), font_(std::make_unique<TFont>()),
      Panels(panels_.get()), Font(font_.get()) {
  SetBounds(0, 0, 200, 19);
}

TStatusBar::~TStatusBar() = default;

// left is the sum of the widths of the earlier panels. The last panel runs to the bar's right
// edge, but never left of its own start. Example: widths 50, 80 and 50 in a 200-wide bar give
// panel 2 the range 130..200; in a 100-wide bar it is 130..130, with no width.
TRect TStatusBar::PanelRect(int index) const {
  int left = 0;
  for (int i = 0; i < index; ++i) left += Panels->Items(i)->Width();
  const bool last = index == Panels->Count() - 1;
  const int right = last ? std::max(Width(), left) : left + Panels->Items(index)->Width();
  return Rect(left, 0, right, Height());
}

void TStatusBar::PaintWidget(QPainter& painter) {
  painter.fillRect(0, 0, Width(), Height(), vcl::ToQColor(Color()));
  // SimplePanel hides the panels and shows only SimpleText, 2 pixels in from each side.
  if (simplePanel_) {
    vcl::DrawCaption(painter, QRect(2, 0, Width() - 4, Height()), simpleText_, *Font, taLeftJustify);
    return;
  }
  for (int i = 0; i < Panels->Count(); ++i) {
    const TRect r = PanelRect(i);
    // Each panel is sunken, starts 2 pixels below the top and ends 2 pixels short on the right,
    // leaving a gap before the next one.
    const QRect q(r.Left, r.Top + 2, r.Width() - 2, r.Height() - 2);
    DrawBevel(painter, q, bvLowered);
    const TStatusPanel* p = Panels->Items(i);
    vcl::DrawCaption(painter, q.adjusted(2, 0, -2, 0), p->Text(), *Font, p->Alignment());
  }
}

// ---- TPageControl, TTabSheet --------------------------------------------------------------

namespace {
// Height of the tab row. Pages sit below it.
constexpr int kTabHeight = 20;
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner, vcl::MakeWidget()) {}

TTabSheet::~TTabSheet() {
  // Taking the page out of its control's list keeps the control from holding a pointer to a
  // destroyed page.
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  if (pageControl_) pageControl_->Invalidate();
}

// Moving to another control takes the page out of the old list first, then appends it to the new
// one.
void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == pageControl_) return;
  if (pageControl_) pageControl_->RemovePage(this);
  pageControl_ = control;
  if (pageControl_) pageControl_->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool visible) {
  tabVisible_ = visible;
  if (pageControl_) pageControl_->Invalidate();
}

// The page's position in its control's list, or -1 without a control.
int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner, vcl::MakeWidget()) {
  SetBounds(0, 0, 289, 193);
  // Reached by Tab only: a click on a page's label or speed button leaves the focus be.
  Widget()->setFocusPolicy(Qt::TabFocus);
}

TPageControl::~TPageControl() {
  // Clearing each page's back pointer stops the pages' destructors from calling RemovePage on this
  // destroyed control. The pages themselves are not deleted here.
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EInvalidOperation("List index out of bounds (" + IntToStr(index) + ")");
  return pages_[static_cast<std::size_t>(index)];
}

// The page is appended and reparented. The first page added becomes active when none is.
void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  page->SetParent(this);
  if (!active_) active_ = page;
  LayOut();
}

void TPageControl::RemovePage(TTabSheet* page) {
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  // When the active page leaves, the first remaining page becomes active, or none when the list is
  // empty.
  if (active_ == page) active_ = pages_.empty() ? nullptr : pages_.front();
  LayOut();
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // A page of another control is ignored. Null is accepted and shows no page. No OnChanging or
  // OnChange runs here.
  if (page && page->pageControl_ != this) return;
  active_ = page;
  LayOut();
}

int TPageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
  // An index out of range makes no page active.
  SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr);
}

// Every page fills the area below the tabs inside a 2-pixel border, and only the active page is
// visible. Example: a 289x193 control places pages at (2, 22), 285x169.
void TPageControl::LayOut() {
  for (TTabSheet* page : pages_) {
    page->SetBounds(2, kTabHeight + 2, std::max(Width() - 4, 0), std::max(Height() - kTabHeight - 4, 0));
    page->SetVisible(page == active_);
  }
  Invalidate();
}

void TPageControl::BoundsChanged() { LayOut(); }

// Tabs run left to right from x 2. Each is its caption's width without the hotkey marker, in the
// default font PaintWidget also uses, plus 16 pixels. A hidden tab takes no space and gives an
// empty rectangle, as does an index past the last page.
TRect TPageControl::TabRect(int index) const {
  int left = 2;
  for (int i = 0; i < PageCount(); ++i) {
    const TTabSheet* page = pages_[static_cast<std::size_t>(i)];
    if (!page->TabVisible()) {
      if (i == index) return TRect();
      continue;
    }
    const QFontMetrics metrics(vcl::ToQFont(vcl::DefaultFont()));
    const int width = metrics.horizontalAdvance(vcl::ToQString(StripHotkey(page->Caption()))) + 16;
    if (i == index) return Rect(left, 0, left + width, kTabHeight);
    left += width;
  }
  return TRect();
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Only a left press on a tab other than the active one changes the page. A hidden tab's empty
  // rectangle can never contain the point. The base class still gets every press.
  if (Enabled() && button == mbLeft) {
    for (int i = 0; i < PageCount(); ++i) {
      const TRect r = TabRect(i);
      if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom || pages_[static_cast<std::size_t>(i)] == active_)
        continue;
      ChangeTo(pages_[static_cast<std::size_t>(i)]);
      break;
    }
  }
  TWinControl::MouseDown(button, shift, x, y);
}

void TPageControl::ChangeTo(TTabSheet* page) {
  // The change goes ahead unless OnChanging sets allow to false.
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  SetActivePage(page);
  if (OnChange) OnChange(this);
}

bool TPageControl::ControlKey(WORD key, TShiftState shift) {
  // Only Left and Right without Ctrl or Alt are handled. The walk starts next to the active page
  // and skips hidden tabs. Past either end nothing changes, but the key still counts as used. With
  // no active page, Right starts at page 0 and Left finds nothing.
  if ((key != VK_LEFT && key != VK_RIGHT) || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return false;
  const int step = key == VK_RIGHT ? 1 : -1;
  for (int i = ActivePageIndex() + step; i >= 0 && i < PageCount(); i += step) {
    if (!pages_[static_cast<std::size_t>(i)]->TabVisible()) continue;
    ChangeTo(pages_[static_cast<std::size_t>(i)]);
    break;
  }
  return true;
}

void TPageControl::PaintWidget(QPainter& painter) {
  painter.fillRect(0, 0, Width(), Height(), vcl::ToQColor(Color()));
  // A raised frame surrounds the page area below the tabs. The active tab is drawn full height and
  // the others start 2 pixels lower, so the active one stands out. The focus frame is drawn on the
  // active tab only.
  DrawBevel(painter, QRect(0, kTabHeight, Width(), Height() - kTabHeight), bvRaised);
  for (int i = 0; i < PageCount(); ++i) {
    const TRect r = TabRect(i);
    if (r.Width() == 0) continue;
    const bool active = pages_[static_cast<std::size_t>(i)] == active_;
    const QRect q(r.Left, r.Top + (active ? 0 : 2), r.Width(), r.Height() - (active ? 0 : 2));
    DrawBevel(painter, q, bvRaised);
    vcl::DrawCaption(painter, q, pages_[static_cast<std::size_t>(i)]->Caption(), vcl::DefaultFont(), taCenter);
    if (active && Widget()->hasFocus()) vcl::DrawFocusFrame(painter, q.adjusted(3, 3, -3, -3));
  }
}
