// The window's side of aligning and centring: the undo step, the selection frame erased
// and drawn again around the move, and the flyout buttons whose option a long press picks.
#include "editing/align_handlers.h"

#include "document/edit_step.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "editing/align_commands.h"
#include "mainwindow/main_form.h"

namespace {

// Shown by EnoughToAlign only when asked to say so, for a selection of fewer than two objects.
constexpr const char* kTooFewObjects =
    "本项操作只针对两个以上选中的对象，当前没有足够的对象被选中\n请先选择操作对象再试！";

using Alignment = bool (CLayData::*)();

// One button of a flyout bar: its component name, its picture's index in ImglstPaintDown, its hint
// and the click handler AttachAlignCommands binds to it.
struct FlyoutOption {
  const char* name;
  int image;
  const char* hint;
  TMainForm::FormCommand handler;
};
// A main toolbar button with its hidden bar; flyoutTag is what a press stores in FlyoutTag, one
// more than the entry's index, and startOption is the main button's first Tag.
struct Flyout {
  const char* button;
  const char* bar;
  BYTE flyoutTag;
  int startOption;
  FlyoutOption options[3];
};

// Entries follow FlyoutIndex, and each options list follows the order of kHorizontal, kVertical
// and kCentrings, since one Tag picks from both.
const Flyout kFlyouts[] = {
    {"spbnToolAlignH", "toolbarAlignH", 1, 1,
     {{"toolbtnAlignHLeft", 3, "左对齐", &toolbtnAlignHLeftClick},
      {"toolbtnAlignHCenter", 4, "垂直方向中对齐", &toolbtnAlignHCenterClick},
      {"toolbtnAlignHRight", 5, "右对齐", &toolbtnAlignHRightClick}}},
    {"spbnToolAlignV", "toolbarAlignV", 2, 1,
     {{"toolbtnAlignVTop", 6, "上对齐", &toolbtnAlignVTopClick},
      {"toolbtnAlignVCenter", 7, "水平方向中对齐", &toolbtnAlignVCenterClick},
      {"toolbtnAlignVBottom", 8, "下对齐", &toolbtnAlignVBottomClick}}},
    {"spbnToolPosition", "toolbarPosition", 3, 0,
     {{"toolbtnPosCenter", 0, "自动居中", &toolbtnPosCenterClick},
      {"toolbtnPosHCenter", 1, "水平自动居中", &toolbtnPosHCenterClick},
      {"toolbtnPosVCenter", 2, "垂直自动居中", &toolbtnPosVCenterClick}}},
};
enum FlyoutIndex { kAlignH = 0, kAlignV = 1, kPosition = 2 };

constexpr Alignment kHorizontal[] = {&CLayData::AlignHorLeft, &CLayData::AlignHorCenter,
                                     &CLayData::AlignHorRight};
constexpr Alignment kVertical[] = {&CLayData::AlignVerTop, &CLayData::AlignVerCenter,
                                   &CLayData::AlignVerBottom};
constexpr CentreAxes kCentrings[] = {CentreAxes::Both, CentreAxes::XOnly, CentreAxes::YOnly};

// Looks the bar up by name; null until MakeFlyout has made it.
TPanel* Bar(const TMainForm& form, FlyoutIndex f) {
  return dynamic_cast<TPanel*>(form.FindComponent(kFlyouts[f].bar));
}
TSpeedButton* MainButton(const TMainForm& form, FlyoutIndex f) {
  return form.Button(kFlyouts[f].button);
}
// The main button's option, held to the three there are.
int OptionOf(const TMainForm& form, FlyoutIndex f) {
  const TSpeedButton* b = MainButton(form, f);
  const int tag = b ? b->Tag() : 0;
  // A missing button, or a Tag such as 5 or -1, counts as option 0.
  return tag >= 0 && tag < 3 ? tag : 0;
}
// A release that ends a long press opened the bar: the click runs nothing.
bool EndsLongPress(TMainForm& form, FlyoutIndex f) {
  // The click follows the mouse-up; a visible bar means the timer already fired during the press
  // and opened it, so this click only ends that press.
  form.timProcess->SetEnabled(false);
  const TPanel* bar = Bar(form, f);
  return bar && bar->Visible();
}

// Every alignment needs a reference object and one to move. Only the horizontal flyout
// button says so; the menu items and the vertical button stay silent.
enum class TooFew { Silent, Say };
bool EnoughToAlign(TooFew tooFew) {
  if (ActiveDocument->SelectedCount >= 2) return true;
  if (tooFew == TooFew::Say) Application->MessageBox(kTooFewObjects, "操作不当", MB_OK);
  return false;
}

void RunAlignment(TMainForm& form, Alignment align, TooFew tooFew = TooFew::Silent) {
  // ActiveDocument is checked before EnoughToAlign, which reads it.
  if (!ActiveDocument || !EnoughToAlign(tooFew)) return;
  // The undo step is taken before the frame is touched or anything moves, even when the alignment
  // then changes nothing.
  CEditStep step(*ActiveDocument);
  step.Take();
  TCanvas* canvas = form.pboxLayer->Canvas;
  form.DrawSelectionFrame(canvas);  // erases the old frame
  // The pixel box is refreshed only when the alignment reports a change; otherwise the second draw
  // puts back the same frame it just removed.
  if ((ActiveDocument->*align)()) form.RefreshSelBoxPx();
  form.DrawSelectionFrame(canvas);
  ActiveDocument->UpdateBounds();
  form.pboxLayer->Invalidate();
}

// No undo step here: RunCentring takes one first, and the CenterSelection overload below takes
// none.
void CentreOn(TMainForm& form, CentreAxes axes) {
  if (!ActiveDocument || !CenterSelection(*ActiveDocument, axes)) return;
  form.RefreshSelBoxPx();
  form.pboxLayer->Invalidate();
}

void RunCentring(TMainForm& form, CentreAxes axes) {
  // An empty selection is refused before the step, so it records no undo step.
  if (!ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  CEditStep step(*ActiveDocument);
  step.Take();
  CentreOn(form, axes);
}

void PressMain(TMainForm& form, FlyoutIndex f) {
  // A press arms a one-second timer; if it fires before the release, timProcessTimer opens the bar
  // of the flyout this tag names.
  form.FlyoutTag = kFlyouts[f].flyoutTag;
  form.timProcess->SetInterval(1000);
  form.timProcess->SetEnabled(true);
}
void ReleaseMain(TMainForm& form) {
  form.timProcess->SetEnabled(false);
  // 255 means no press pending; as a signed char it is -1, outside the range the timer accepts.
  form.FlyoutTag = 255;
}

// The option becomes the main button's, with its picture and hint; nothing runs.
void ChooseOption(TMainForm& form, FlyoutIndex f, int option) {
  TSpeedButton* main = MainButton(form, f);
  if (!main) return;
  main->SetTag(option);
  if (TPanel* bar = Bar(form, f)) bar->SetVisible(false);
  const FlyoutOption& o = kFlyouts[f].options[option];
  // The old picture is emptied before the chosen one is drawn into the glyph.
  main->Glyph->SetSize(0, 0);
  form.ImglstPaintDown->GetBitmap(o.image, main->Glyph);
  main->SetHint(o.hint);
  main->Invalidate();
}

void MakeFlyout(TMainForm& form, FlyoutIndex f) {
  const Flyout& fly = kFlyouts[f];
  TSpeedButton* main = MainButton(form, f);
  if (!main) return;
  // The button starts on its start option, which the down state of the option buttons below
  // matches.
  main->SetTag(fly.startOption);
  // The button shows the picture of its option (its hint says which).
  if (fly.options[fly.startOption].image < form.ImglstPaintDown->Count()) {
    // The caption is cleared only once a picture is set, so a missing picture leaves the text
    // showing.
    form.ImglstPaintDown->GetBitmap(fly.options[fly.startOption].image, main->Glyph);
    main->SetCaption("");
  }
  // The bar is owned by the form, which frees it along with its other components.
  auto* bar = new TPanel(&form);
  bar->SetName(fly.bar);
  bar->SetParent(&form);
  const TPanel* left = form.pnlToolLeft;
  // The bar sits right of the left tool panel, level with the main button: three 28-pixel cells
  // plus 2 pixels on each side make 88 pixels.
  bar->SetBounds(left->Left() + left->Width(), left->Top() + main->Top(), 3 * 28 + 4, 28);
  for (int i = 0; i < 3; ++i) {
    const FlyoutOption& o = fly.options[i];
    auto* option = new TSpeedButton(&form);
    option->SetName(o.name);
    option->SetParent(bar);
    // Buttons of 26 by 24 at x 2, 30 and 58.
    option->SetBounds(2 + 28 * i, 2, 26, 24);
    // Without the picture the button shows its number, 1 to 3.
    if (o.image < form.ImglstPaintDown->Count()) form.ImglstPaintDown->GetBitmap(o.image, option->Glyph);
    else option->SetCaption(IntToStr(i + 1));
    option->SetHint(o.hint);
    option->SetShowHint(true);
    // Group indexes 20, 21 and 22 make each bar a group of its own in which one button stays down.
    option->SetGroupIndex(20 + f);
    option->SetTag(i);
    option->SetDown(i == fly.startOption);
  }
  bar->SetVisible(false);
}

}  // namespace

// Both axes, with no undo step of its own.
void CenterSelection(TMainForm& form) { CentreOn(form, CentreAxes::Both); }

// Menu alignments stay silent when fewer than two objects are selected.
void mnuAlignHorLeftClick(TMainForm& form, TObject*) {
  RunAlignment(form, &CLayData::AlignHorLeft);
}
void mnuAlignHorCenterClick(TMainForm& form, TObject*) {
  RunAlignment(form, &CLayData::AlignHorCenter);
}
void mnuAlignHorRightClick(TMainForm& form, TObject*) {
  RunAlignment(form, &CLayData::AlignHorRight);
}
void mnuAlignVerUpClick(TMainForm& form, TObject*) { RunAlignment(form, &CLayData::AlignVerTop); }
void mnuAlignVerCenterClick(TMainForm& form, TObject*) {
  RunAlignment(form, &CLayData::AlignVerCenter);
}
void mnuAlignVerDownClick(TMainForm& form, TObject*) {
  RunAlignment(form, &CLayData::AlignVerBottom);
}
// Bound to the menu item named N7 in AttachAlignCommands.
void mnuSetSenterClick(TMainForm& form, TObject*) { RunCentring(form, CentreAxes::Both); }
void mnuHorCenterClick(TMainForm& form, TObject*) { RunCentring(form, CentreAxes::XOnly); }
void mnuVerCenterClick(TMainForm& form, TObject*) { RunCentring(form, CentreAxes::YOnly); }

void spbnToolAlignHClick(TMainForm& form, TObject*) {
  if (EndsLongPress(form, kAlignH)) return;
  // The main button's Tag picks left, centre or right.
  RunAlignment(form, kHorizontal[OptionOf(form, kAlignH)], TooFew::Say);
}
void spbnToolAlignVClick(TMainForm& form, TObject*) {
  if (EndsLongPress(form, kAlignV)) return;
  RunAlignment(form, kVertical[OptionOf(form, kAlignV)]);
}
void spbnToolPositionClick(TMainForm& form, TObject*) {
  if (EndsLongPress(form, kPosition)) return;
  // Tag 0, 1 or 2 centres on both axes, on x only or on y only.
  RunCentring(form, kCentrings[OptionOf(form, kPosition)]);
}

void spbnToolAlignHMouseDown(TMainForm& form, TObject*, TMouseButton, TShiftState, int, int) {
  // Each press and release pair arms and disarms the long-press timer for its flyout.
  PressMain(form, kAlignH);
}
void spbnToolAlignHMouseUp(TMainForm& form, TObject*, TMouseButton, TShiftState, int, int) {
  ReleaseMain(form);
}
void spbnToolAlignVMouseDown(TMainForm& form, TObject*, TMouseButton, TShiftState, int, int) {
  PressMain(form, kAlignV);
}
void spbnToolAlignVMouseUp(TMainForm& form, TObject*, TMouseButton, TShiftState, int, int) {
  ReleaseMain(form);
}
void spbnToolPositionMouseDown(TMainForm& form, TObject*, TMouseButton, TShiftState, int, int) {
  PressMain(form, kPosition);
}
void spbnToolPositionMouseUp(TMainForm& form, TObject*, TMouseButton, TShiftState, int, int) {
  ReleaseMain(form);
}

void timProcessTimer(TMainForm& form, TObject*) {
  // FlyoutTag 255 reads as -1 here and does nothing; 1 to 3 name flyouts 0 to 2.
  const auto tag = static_cast<signed char>(form.FlyoutTag);
  if (tag > 0 && tag <= 3) {
    // Stopped so the bar opens once per press.
    form.timProcess->SetEnabled(false);
    const auto f = static_cast<FlyoutIndex>(tag - 1);
    // The option matching the main button's Tag is shown pressed in the opened bar.
    if (TSpeedButton* option = form.Button(kFlyouts[f].options[OptionOf(form, f)].name))
      option->SetDown(true);
    if (TPanel* bar = Bar(form, f)) bar->SetVisible(true);
  }
  // Cleared in every case, so a later tick without a new press opens nothing.
  form.FlyoutTag = 255;
}

// Picking an option only sets the main button; its next click runs it.
void toolbtnAlignHLeftClick(TMainForm& form, TObject*) { ChooseOption(form, kAlignH, 0); }
void toolbtnAlignHCenterClick(TMainForm& form, TObject*) { ChooseOption(form, kAlignH, 1); }
void toolbtnAlignHRightClick(TMainForm& form, TObject*) { ChooseOption(form, kAlignH, 2); }
void toolbtnAlignVTopClick(TMainForm& form, TObject*) { ChooseOption(form, kAlignV, 0); }
void toolbtnAlignVCenterClick(TMainForm& form, TObject*) { ChooseOption(form, kAlignV, 1); }
void toolbtnAlignVBottomClick(TMainForm& form, TObject*) { ChooseOption(form, kAlignV, 2); }
void toolbtnPosCenterClick(TMainForm& form, TObject*) { ChooseOption(form, kPosition, 0); }
void toolbtnPosHCenterClick(TMainForm& form, TObject*) { ChooseOption(form, kPosition, 1); }
void toolbtnPosVCenterClick(TMainForm& form, TObject*) { ChooseOption(form, kPosition, 2); }

void AttachAlignCommands(TMainForm& form) {
  // The flyouts, with their option buttons, are made before the clicks are bound by name below.
  for (FlyoutIndex f : {kAlignH, kAlignV, kPosition}) MakeFlyout(form, f);
  form.BindClicks({{"mnuAlignHorLeft", &mnuAlignHorLeftClick},
                   {"mnuAlignHorCenter", &mnuAlignHorCenterClick},
                   {"mnuAlignHorRight", &mnuAlignHorRightClick},
                   {"mnuAlignVerUp", &mnuAlignVerUpClick},
                   {"mnuAlignVerCenter", &mnuAlignVerCenterClick},
                   {"mnuAlignVerDown", &mnuAlignVerDownClick},
                   {"N7", &mnuSetSenterClick},
                   {"mnuHorCenter", &mnuHorCenterClick},
                   {"mnuVerCenter", &mnuVerCenterClick},
                   {"spbnToolAlignH", &spbnToolAlignHClick},
                   {"spbnToolAlignV", &spbnToolAlignVClick},
                   {"spbnToolPosition", &spbnToolPositionClick}});
  // Each option button gets the handler from its table entry.
  for (const Flyout& fly : kFlyouts)
    for (const FlyoutOption& o : fly.options) form.BindClicks({{o.name, o.handler}});
  using Mouse = void (*)(TMainForm&, TObject*, TMouseButton, TShiftState, int, int);
  const struct { const char* name; Mouse down, up; } presses[] = {
      {"spbnToolAlignH", &spbnToolAlignHMouseDown, &spbnToolAlignHMouseUp},
      {"spbnToolAlignV", &spbnToolAlignVMouseDown, &spbnToolAlignVMouseUp},
      {"spbnToolPosition", &spbnToolPositionMouseDown, &spbnToolPositionMouseUp},
  };
  TMainForm* w = &form;
  for (const auto& p : presses) {
    TSpeedButton* b = form.Button(p.name);
    // A button the form does not have gets no press handlers.
    if (!b) continue;
    // Copied out so each handler holds the function pointers themselves, not a reference into the
    // presses array, which ends with this call.
    const Mouse down = p.down, up = p.up;
    b->OnMouseDown = [w, down](TObject* s, TMouseButton m, TShiftState sh, int x, int y) {
      down(*w, s, m, sh, x, y);
    };
    b->OnMouseUp = [w, up](TObject* s, TMouseButton m, TShiftState sh, int x, int y) {
      up(*w, s, m, sh, x, y);
    };
  }
  // The timer starts off, so it fires only after a press enables it.
  form.timProcess->SetEnabled(false);
  form.timProcess->OnTimer = [w](TObject* s) { timProcessTimer(*w, s); };
}
