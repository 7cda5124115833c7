// The right-hand project panel (the marking page with the pen list, the hardware page and
// its switches, the hidden pages) and the project initialisation that fits the window to
// the device type and the system parameters.
#include "document/parameter_array.h"
#include "platform/vcl/vcl_form_building.h"
#include "mainwindow/main_form.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/system_parameters.h"

namespace {

struct SwitchEntry {
  const char* name;
  const char* caption;
  int group;
  bool allowAllUp;
};

// The switches of the hardware page, in form order; only the laser switch shows until the
// project initialisation picks the ones of the source.
const SwitchEntry kSwitches[] = {
    {"sbAlign", "指示光", 124, true},        {"spbtnStartLight", "启动", 22, false},
    {"spbtnStopLight", "停止", 22, false},   {"spbnShutterOn", "光闸", 123, true},
    {"sbtEnable", "使能", 111, true},        {"spbtnStatus", "状态", 123, true},
    {"spbtnOneKey", "一键开/关机", 125, true}, {"spbnLaserOn", "激光开", 125, true},
    {"spbtnWorkMode", "休眠/工作", 33, true}};

// The button of each switch a kind's row may name.
const char* SwitchName(SwitchRole role) {
  switch (role) {
    case SwitchRole::Pointer: return "sbAlign";
    case SwitchRole::SupplyStart: return "spbtnStartLight";
    case SwitchRole::SupplyStop: return "spbtnStopLight";
    case SwitchRole::Shutter: return "spbnShutterOn";
    case SwitchRole::Enable: return "sbtEnable";
    case SwitchRole::WorkMode: return "spbtnWorkMode";
  }
  return nullptr;
}

TTabSheet* MakePage(TMainForm& form, const char* name, const char* caption) {
  auto* page = new TTabSheet(&form);
  page->SetName(name);
  page->SetCaption(caption);
  page->SetPageControl(form.CtrlPage);
  return page;
}

// The marker's position sizes the panel; it is never seen.
void MakeWidthMarker(TMainForm& form, TTabSheet* page, const char* name, int left, int top) {
  forms::Make<TStaticText>(&form, page, name, left, top, 4, 4)->SetVisible(false);
}

TSpeedButton* MakeSpeedButton(TMainForm& form, TWinControl* parent, const char* name,
                              const char* caption, const char* hint, TRect bounds) {
  auto* button = forms::MakeCaptioned<TSpeedButton>(&form, parent, name, caption, bounds.Left,
                                                    bounds.Top, bounds.Width(), bounds.Height());
  if (*hint) {
    button->SetHint(hint);
    button->SetShowHint(true);
  }
  return button;
}

TCSpinEdit* MakeSpinEdit(TMainForm& form, TWinControl* parent, const char* name, int top,
                         int maxValue, int increment) {
  auto* edit = forms::Make<TCSpinEdit>(&form, parent, name, 72, top, 100, 22);
  edit->SetMinValue(0);
  edit->SetMaxValue(maxValue);
  edit->SetIncrement(increment);
  return edit;
}

// The align and centre pictures 0 to 8 on white, 16 x 16: dark guide lines and blue blocks.
// 0 to 2 centre in the field (both ways, across, down); 3 to 5 align left, centre, right;
// 6 to 8 align top, middle, bottom.
void DrawAlignPicture(TCanvas& c, int i) {
  const auto fill = [&c](TColor colour, int l, int t, int r, int b) {
    c.Brush->Color = colour;
    c.FillRect(Rect(l, t, r, b));
  };
  if (i <= 2) {
    c.Brush->Color = clGray;
    c.FrameRect(Rect(1, 1, 15, 15));
    if (i != 2) fill(clGray, 7, 2, 9, 14);
    if (i != 1) fill(clGray, 2, 7, 14, 9);
    if (i == 0) fill(clBlue, 5, 5, 11, 11);
    if (i == 1) fill(clBlue, 5, 3, 11, 7);
    if (i == 2) fill(clBlue, 3, 5, 7, 11);
    return;
  }
  const int along = (i - 3) % 3;  // 0 left/top, 1 centre, 2 right/bottom
  const bool horizontal = i <= 5;
  const int line = along == 0 ? 2 : along == 1 ? 7 : 13;
  const int shortStart = along == 0 ? 3 : along == 1 ? 5 : 7;
  if (horizontal) {
    fill(clBlack, line, 1, line + 1, 15);
    fill(clBlue, 3, 3, 13, 7);
    fill(clBlue, shortStart, 9, shortStart + 6, 13);
  } else {
    fill(clBlack, 1, line, 15, line + 1);
    fill(clBlue, 3, 3, 7, 13);
    fill(clBlue, 9, shortStart, 13, shortStart + 6);
  }
}

// Pictures 0 to 8 (align and centre), 9 (switch on) and 10 (switch off).
void FillSwitchPictures(TImageList& list) {
  if (list.Count() > 0) return;
  for (int i = 0; i <= 10; ++i) {
    TBitmap picture;
    picture.SetSize(list.Width(), list.Height());
    picture.Canvas->Brush->Style = bsSolid;
    picture.Canvas->Brush->Color = clWhite;
    picture.Canvas->FillRect(Rect(0, 0, list.Width(), list.Height()));
    if (i <= 8) DrawAlignPicture(*picture.Canvas, i);
    if (i >= 9) {
      picture.Canvas->Brush->Color = i == 9 ? clLime : clRed;
      picture.Canvas->Pen->Color = clBlack;
      picture.Canvas->Ellipse(2, 2, list.Width() - 2, list.Height() - 2);
    }
    list.Add(&picture, nullptr);
  }
}

void PressDown(TSpeedButton* button) {
  button->SetDown(true);
  if (button->OnClick) button->OnClick(button);
}

}  // namespace

void TMainForm::BuildProjectPanel() {
  pScrollBoxPrj = forms::Make<TPanel>(this, this, "pScrollBoxPrj", 0, 0, 294, 500);
  pScrollBoxPrj->SetAlign(alRight);
  CtrlPage = forms::Make<TPageControl>(this, pScrollBoxPrj, "CtrlPage", 0, 0, 286, 493);
  tsCommCtrl = MakePage(*this, "tsCommCtrl", "打标");
  tsHardCtrl = MakePage(*this, "tsHardCtrl", "硬件系统");
  tsPavrik = MakePage(*this, "tsPavrik", "手动调阻");
  tsDolmera = MakePage(*this, "tsDolmera", "岱河组");
  tspicture = MakePage(*this, "tspicture", "工件照片");
  MakeWidthMarker(*this, tsCommCtrl, "tsCommCtrlWidth", 276, 483);
  MakeWidthMarker(*this, tsHardCtrl, "tsHardCtrlWidth", 262, 404);
  MakeWidthMarker(*this, tsPavrik, "tsPavrikWidth", 262, 404);
  MakeWidthMarker(*this, tsDolmera, "tsDolmeraWidth", 262, 404);
  BuildMarkingPage();
  BuildHardwarePage();
}

// The marking page: the mark, pen and stop buttons, the loop panel, the progress gauge, the
// short hardware information, the pen list and the hidden controls.
void TMainForm::BuildMarkingPage() {
  using forms::Make;
  using forms::MakeCaptioned;
  pnlRight = Make<TPanel>(this, tsCommCtrl, "pnlRight", 0, 0, 200, 200);
  pnlRight->SetAlign(alClient);
  MakeSpeedButton(*this, pnlRight, "spbnMarkTest", "标记", "F5 为快捷键", Rect(8, 8, 98, 38));
  MakeSpeedButton(*this, pnlRight, "SpBnLayerAdjust", "参数", "F7 为快捷键", Rect(102, 8, 192, 38));
  TSpeedButton* stop = MakeSpeedButton(*this, pnlRight, "spbnStop", "停止", "", Rect(196, 8, 270, 38));
  stop->SetEnabled(false);
  stop->SetVisible(false);

  gbLoopMark = MakeCaptioned<TGroupBox>(this, pnlRight, "gbLoopMark", "循环打标", 4, 44, 266, 80);
  forms::MakeLabel(this, gbLoopMark, "lbLoopNum", "次数", 8, 24, 60);
  spnedtLoopNum = MakeSpinEdit(*this, gbLoopMark, "spnedtLoopNum", 20, 999999, 50);
  forms::MakeLabel(this, gbLoopMark, "lbDelayTime", "间隔(ms)", 8, 52, 60);
  spnedtDelayTime = MakeSpinEdit(*this, gbLoopMark, "spnedtDelayTime", 48, 60000, 100);
  TSpeedButton* loop = MakeSpeedButton(*this, gbLoopMark, "spbnAutoMark", "循环标记", "",
                                       Rect(180, 20, 258, 70));
  loop->SetGroupIndex(10);
  loop->SetAllowAllUp(true);
  loop->SetVisible(false);

  auto* gauge = Make<TCGauge>(this, pnlRight, "cgaugProgress", 8, 130, 262, 20);
  gauge->SetKind(gkText);
  gauge->SetMaxValue(200);
  gauge->SetVisible(false);
  stHardInfoShort = Make<TStaticText>(this, pnlRight, "stHardInfoShort", 8, 156, 262, 20);
  stHardInfoShort->Font->Color = clBlack;
  lbLayerPara = Make<TListBox>(this, pnlRight, "lbLayerPara", 8, 182, 180, 7 * 20 + 4);
  lbLayerPara->SetStyle(lbOwnerDrawFixed);
  lbLayerPara->SetItemHeight(20);
  for (int pen = 0; pen < 7; ++pen) lbLayerPara->Items->Add("Layer" + IntToStr(pen));
  lbLayerPara->SetVisible(false);

  MemoInfo = Make<TMemo>(this, pnlRight, "MemoInfo", 8, 332, 262, 80);
  MemoInfo->SetVisible(false);
  for (const char* name : {"Button1", "Button2"}) {
    const bool make = name[6] == '1';
    auto* button = MakeCaptioned<TButton>(this, pnlRight, name, make ? "生成" : "以前打标方式",
                                          make ? 8 : 96, 418, make ? 84 : 110, 25);
    button->SetVisible(false);
  }
}

TSpeedButton* HardwareSwitch(const TMainForm& form, SwitchRole role) {
  const char* name = SwitchName(role);
  return name ? form.Button(name) : nullptr;
}

// The hardware page: the switches of the laser source and the status lamps.
void TMainForm::BuildHardwarePage() {
  gbCtrl = forms::MakeCaptioned<TGroupBox>(this, tsHardCtrl, "gbCtrl", "硬件控制", 8, 8, 254, 346);
  int top = 20;
  for (const SwitchEntry& e : kSwitches) {
    auto* button = forms::Make<TSpeedButton>(this, gbCtrl, e.name, 16, top, 110, 30);
    button->SetCaption(e.caption);
    button->Font->Color = clRed;
    button->SetGroupIndex(e.group);
    button->SetAllowAllUp(e.allowAllUp);
    button->SetVisible(false);
    top += 36;
  }
  Button("spbnLaserOn")->SetVisible(true);
  ImglstPaintDown->SetWidth(16);
  ImglstPaintDown->SetHeight(16);
  FillSwitchPictures(*ImglstPaintDown);
  pHardwareInfo = forms::Make<TPanel>(this, tsHardCtrl, "pHardwareInfo", 8, 360, 254, 52);
}

void TMainForm::menuInitProjClick(TObject*) {
  ShowStatusCounters();
  lbLayerPara->SetVisible(true);
  tsPavrik->SetTabVisible(false);
  tsDolmera->SetTabVisible(false);
  if (TSpeedButton* data = Button("btDataStatus")) data->SetVisible(tsDolmera->TabVisible());

  // 0 is the card, as the hardware binding takes it.
  CLaserSource& source =
      LaserSourceOf(ActiveDeviceType == 0 ? BYTE{kDevicePci6208} : ActiveDeviceType);
  source.AtLayout();
  const HardwarePageLook& page = source.Row().hardwarePage;
  const bool shown = !page.switches.empty() && (HardCtrlFlag & page.needs) == page.needs;
  if (page.laidOut) tsHardCtrl->SetTabVisible(shown);
  if (page.laidOut && shown) {
    for (SwitchRole role : page.switches) HardwareSwitch(*this, role)->SetVisible(true);
    // The operator starts the supply: the work-mode switch follows the sleep option, and
    // the start at start-up presses "启动" once.
    if (source.SupplyStartedByOperator()) {
      Button("spbtnWorkMode")->SetDown((HardCtrlFlag & kHardSleepDelays) == 0);
      TSpeedButton* start = Button("spbtnStartLight");
      if ((HardCtrlFlag & kHardAutoStart) && !start->Down()) PressDown(start);
    }
  }
  tspicture->SetTabVisible(false);
  // The switches the source has stand one under the other.
  int top = 20;
  for (const SwitchEntry& e : kSwitches) {
    TSpeedButton* button = Button(e.name);
    if (!button->Visible()) continue;
    button->SetTop(top);
    top += 36;
  }

  TMenuItem* pedal = MenuItem("mnuPedalEnabled");
  pedal->SetChecked(PedalEnabled >= 5);
  PedalEnabled = pedal->Checked() ? 5 : 0;
  timSystem->SetEnabled(pedal->Checked());
  MenuItem("mnuMarkSelected")->SetChecked(OnlyMarkSelectedFlag == 1);

  CtrlPage->SetActivePage(tsCommCtrl);
  if (auto* gauge = dynamic_cast<TCGauge*>(FindComponent("cgaugProgress"))) {
    gauge->SetForeColor(static_cast<TColor>(ProgressColor));
    if (ProgressType >= gkText && ProgressType <= gkNeedle)
      gauge->SetKind(static_cast<TCGaugeKind>(ProgressType));
  }
  scrboxLayerPaint->SetColor(static_cast<TColor>(BKColorFlag));
  scrboxLayerPaint->Repaint();

  // The panel fits the width markers of the pages whose tabs show.
  int w = 0, h = 0;
  for (int i = 0; i < CtrlPage->PageCount(); ++i) {
    TTabSheet* page = CtrlPage->Pages(i);
    if (!page->TabVisible()) continue;
    auto* marker = dynamic_cast<TControl*>(FindComponent(Format("%sWidth", page->Name())));
    if (!marker) continue;
    if (marker->Left() > w - 10) w = marker->Left() + 10;
    if (marker->Top() > h - 10) h = marker->Top() + 10;
  }
  CtrlPage->SetWidth(w);
  CtrlPage->SetHeight(h);
  pScrollBoxPrj->SetWidth(w + 8);
  scrboxLayerPaint->Repaint();
}
