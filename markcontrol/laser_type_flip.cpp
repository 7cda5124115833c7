// The general settings dialog: its pages and controls, the adjustments by device kind, the
// colour buttons, the sleep-current button, and what OK applies and writes.
#include "markcontrol/laser_type_flip.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "document/globals.h"
#include "document/parameter_array.h"
#include "mainwindow/main_form.h"
#include "markcontrol/mark_commands.h"
#include "platform/vcl/vcl_form_building.h"
#include "platform/win/winpath.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/mark_type.h"
#include "marking/system_parameters.h"

namespace {

using forms::Make;
using forms::MakeCaptioned;
using forms::MakeLabel;

// Builds a captioned check box 20 pixels high, 150 wide unless another width is given.
TCheckBox* MakeCheck(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                     int left, int top, int width = 150) {
  return MakeCaptioned<TCheckBox>(owner, parent, name, caption, left, top, width, 20);
}

// Shown, so that it counts: a box that the advanced page hid counts as unchecked.
bool CountsChecked(const TCheckBox* box) { return box->Checked() && box->Visible(); }

// The box is unchecked as well as hidden because Choices reads chkHiValid through Checked() alone,
// so a hidden inverted-timer box still counts unless it is cleared here.
void UncheckAndHide(TCheckBox* box) {
  box->SetChecked(false);
  box->SetVisible(false);
}

// Only labels, buttons and group boxes take the new caption; a control of any other kind keeps its
// own, with nothing reported.
void SetCaptionOf(TControl* control, const char* caption) {
  if (auto* label = dynamic_cast<TLabel*>(control))
    label->SetCaption(caption);
  else if (auto* button = dynamic_cast<TButton*>(control))
    button->SetCaption(caption);
  else if (auto* group = dynamic_cast<TGroupBox*>(control))
    group->SetCaption(caption);
}

// One adjustment of the device kind's row to the control of its role.
void Apply(const TfrmLaserTypeFlip& form, const ControlChange& change) {
  // A role that SettingsControl maps to no control is skipped, so a device row may name roles this
  // dialog does not have.
  TControl* control = SettingsControl(form, change.role);
  if (!control) return;
  // The changes only show, hide, enable, retitle or re-hint a control; a row cannot disable or
  // hide a tab here, so anything the defaults in FormShow turned on stays on.
  switch (change.what) {
    case ControlChange::Show: control->SetVisible(true); break;
    case ControlChange::Hide: control->SetVisible(false); break;
    case ControlChange::Enable: control->SetEnabled(true); break;
    case ControlChange::Caption: SetCaptionOf(control, change.text); break;
    case ControlChange::Hint: control->SetHint(change.text); break;
    // ShowPage acts only on a tab sheet; given any other control it does nothing.
    case ControlChange::ShowPage:
      if (auto* page = dynamic_cast<TTabSheet*>(control)) page->SetTabVisible(true);
      break;
  }
}

}  // namespace

// ---- Rules ----------------------------------------------------------------------------------

BYTE RebuildHardCtrlFlag(BYTE deviceType, const HardCtrlChoices& c, std::int32_t sleepDown,
                         std::int32_t sleepUp) {
  // The whole flag comes from the device kind's rule; the sleep delays count only when both are
  // positive, so a down delay of 200 with an up delay of 0 passes false.
  return LaserSourceOf(deviceType).HardCtrlFlagFor(c, sleepDown > 0 && sleepUp > 0);
}

// Returns the current to keep for the device kind: unchanged when the kind sends none or puts no
// limit on it, otherwise replaced by the range's fallback when it lies outside the range.
double CorrectSleepCurrent(BYTE deviceType, BYTE hardCtrlFlag, double current) {
  const CLaserSource& source = LaserSourceOf(deviceType);
  // Without supply commands the option's current is not sent, so it is kept as typed.
  if (source.OptionalSupplyControl() && !(hardCtrlFlag & kHardSupplyCommands)) return current;
  const PenRange range = source.SleepCurrentRange();
  // A range without a key puts no limit on the current.
  if (!range.key) return current;
  // With a range of 8 to 20, a current of 25 or 5 becomes range.below and 12 stays 12.
  return current < range.min || current > range.max ? range.below : current;
}

// Pulls v onto the nearer bound and writes it back into the edit so the dialog shows what is kept;
// a value in range leaves the text untouched. With limits 0 to 1000, 1500 becomes 1000.
void HoldField(TEdit* edit, double& v, double min, double max) {
  if (v >= min && v <= max) return;
  v = v < min ? min : max;
  edit->SetText(FloatToStr(v));
}

// The integer goes through the double version; a fractional bound is cut toward zero on the way
// back, so a maximum of 99.5 holds a value at 99.
void HoldField(TEdit* edit, std::int32_t& v, double min, double max) {
  double d = v;
  HoldField(edit, d, min, max);
  v = static_cast<std::int32_t>(d);
}

// The limits are looked up for the key in the current system parameters.
void HoldField(TEdit* edit, SystemIniKey key, std::int32_t& v) {
  const KeyLimits limits = HeldLimits(key, SystemParameters);
  HoldField(edit, v, limits.min, limits.max);
}

// ---- Form -----------------------------------------------------------------------------------

TControl* SettingsControl(const TfrmLaserTypeFlip& d, ControlRole role) {
  // Maps each role to one control of this dialog; the return after the switch covers a role value
  // outside the listed cases.
  switch (role) {
    case ControlRole::SleepGroup: return d.gbSleep;
    case ControlRole::SleepDownLabel: return d.lbSleepDown;
    case ControlRole::SleepUpLabel: return d.lbSleepUp;
    case ControlRole::SleepCurrentLabel: return d.lbSleepCurrent;
    case ControlRole::SleepCurrentEdit: return d.editSleepCurrent;
    case ControlRole::SleepCurrentButton: return d.btnSetSleep;
    case ControlRole::AutoStartOption: return d.chkAutoStartLaserPower;
    case ControlRole::HardCtrlOptions: return d.gbPowerCtrl;
    case ControlRole::AdvancedPage: return d.tsAdvHardware;
  }
  return nullptr;
}

// Builds all three pages and the OK and Cancel buttons; the values are filled in later by
// FillGeneralSettings.
TfrmLaserTypeFlip::TfrmLaserTypeFlip(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmLaserTypeFlip");
  SetCaption("常规设置");
  SetBorderStyle(bsDialog);
  SetBorderIcons({});
  SetBounds(0, 0, 560, 460);
  pcSettings = Make<TPageControl>(this, this, "pcSettings", 4, 4, 552, 410);
  tsOfen = new TTabSheet(this);
  tsOfen->SetName("tsOfen");
  tsOfen->SetCaption("常规设置");
  tsOfen->SetPageControl(pcSettings);
  tsCurved = new TTabSheet(this);
  tsCurved->SetName("tsCurved");
  tsCurved->SetCaption("曲面设置");
  tsCurved->SetPageControl(pcSettings);
  // The curved page stays hidden until cmbxMarkTypeChange finds a curved mark type.
  tsCurved->SetTabVisible(false);
  tsAdvHardware = new TTabSheet(this);
  tsAdvHardware->SetName("tsAdvHardware");
  tsAdvHardware->SetCaption("高级设置");
  tsAdvHardware->SetPageControl(pcSettings);
  pcSettings->SetActivePage(tsOfen);
  // The advanced page's offered options are re-checked each time that page becomes the active one.
  pcSettings->OnChange = [this](TObject* s) {
    if (pcSettings->ActivePage() == tsAdvHardware) tsAdvHardwareShow(s);
  };
  BuildGeneralPage();
  BuildCurvedPage();
  BuildAdvancedPage();
  BtnOk = MakeCaptioned<TButton>(this, this, "BtnOk", "确定", 370, 422, 86, 28);
  BtnOk->SetModalResult(mrOk);
  BtnCancel = MakeCaptioned<TButton>(this, this, "BtnCancel", "取消", 464, 422, 86, 28);
  BtnCancel->SetModalResult(mrCancel);
  BtnCancel->SetCancel(true);
  // Cancel is also the default button, so both Enter and Escape close the dialog without applying
  // anything.
  BtnCancel->SetDefault(true);
  ColorDialog = new TColorDialog(this);
  // The seven pen colours are a working copy; LayerColors changes only when ApplyRunTimeValues
  // copies them back on OK.
  for (int pen = 0; pen < 7; ++pen) PenColours[pen] = LayerColors[pen];
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& can) { FormCloseQuery(s, can); };
  // DoCreate comes last so that the OnCreate handler runs with every control built and every
  // handler assigned.
  DoCreate();
}

void TfrmLaserTypeFlip::BuildGeneralPage() {
  TTabSheet* page = tsOfen;
  gbFlip = MakeCaptioned<TGroupBox>(this, page, "gbFlip", "翻转", 8, 8, 250, 48);
  gbFlip->SetHint("设置坐标轴的翻转");
  cbXY = MakeCheck(this, gbFlip, "cbXY", "XY轴", 8, 20, 70);
  cbY = MakeCheck(this, gbFlip, "cbY", "Y轴", 88, 20, 70);
  cbX = MakeCheck(this, gbFlip, "cbX", "X轴", 168, 20, 70);
  rgFillType = Make<TRadioGroup>(this, page, "rgFillType", 8, 60, 250, 44);
  rgFillType->SetColumns(2);
  rgFillType->Items->Add("双向");
  rgFillType->Items->Add("单向");
  // The picked colour goes only into BackgroundColour; the paint box gets it when OK reaches
  // RefreshWindow.
  bbtnSet = MakeCaptioned<TButton>(this, page, "bbtnSet", "背景颜色", 8, 110, 100, 26);
  bbtnSet->OnClick = [this](TObject* s) { bbtnSetClick(s); };
  gbProgress = MakeCaptioned<TGroupBox>(this, page, "gbProgress", "进度条设置", 8, 142, 250, 52);
  bitbtProgressColor = MakeCaptioned<TButton>(this, gbProgress, "bitbtProgressColor", "颜色", 8, 20, 60, 24);
  bitbtProgressColor->OnClick = [this](TObject* s) { bitbtProgressColorClick(s); };
  cbProgressType = Make<TComboBox>(this, gbProgress, "cbProgressType", 76, 20, 164, 21);
  cbProgressType->SetStyle(csDropDownList);
  // The item index is the progress type stored on OK; RefreshWindow hands the gauge only the types
  // from gkText through gkNeedle.
  for (const char* kind : {"#只有文字", "#水平进度条", "#垂直进度条", "#圆饼", "#指针", "#无进度显示"})
    cbProgressType->Items->Add(kind);
  cmbxMarkType = Make<TComboBox>(this, page, "cmbxMarkType", 8, 200, 250, 21);
  cmbxMarkType->SetStyle(csDropDownList);
  // One line per mark type, the index its number.
  constexpr const char* kTypeNames[] = {"请选择打标类型", "#平面打标", "#分度曲面打标", "#连续曲面打标",
                                        "#智能曲面打标  "};
  // Adding a mark type without a line here fails the build instead of shifting the list against
  // the type numbers.
  static_assert(std::size(kTypeNames) == kMarkTypeEnd, "a mark type without its line");
  for (const char* type : kTypeNames) cmbxMarkType->Items->Add(type);
  cmbxMarkType->OnChange = [this](TObject* s) { cmbxMarkTypeChange(s); };

  gbLayerColor = MakeCaptioned<TGroupBox>(this, page, "gbLayerColor", "层颜色设置", 270, 8, 260, 150);
  cbLayerColor = Make<TListBox>(this, gbLayerColor, "cbLayerColor", 8, 20, 150, 120);
  // Owner-drawn so that cbLayerColorDrawItem can paint each row in its pen's colour.
  cbLayerColor->SetStyle(lbOwnerDrawFixed);
  cbLayerColor->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState st) {
    cbLayerColorDrawItem(c, i, r, st);
  };
  btLayerColor = MakeCaptioned<TButton>(this, gbLayerColor, "btLayerColor", "颜色", 166, 20, 80, 24);
  btLayerColor->OnClick = [this](TObject* s) { btLayerColorClick(s); };

  gbSleep = MakeCaptioned<TGroupBox>(this, page, "gbSleep", "休眠设置", 270, 164, 260, 150);
  lbSleepDown = MakeLabel(this, gbSleep, "lbSleepDown", "下降延时(ms)", 8, 22);
  editSleepDownDelay = Make<TEdit>(this, gbSleep, "editSleepDownDelay", 130, 20, 80, 21);
  lbSleepUp = MakeLabel(this, gbSleep, "lbSleepUp", "上升延时(ms)", 8, 48);
  editSleepUpDelay = Make<TEdit>(this, gbSleep, "editSleepUpDelay", 130, 46, 80, 21);
  lbSleepCurrent = MakeLabel(this, gbSleep, "lbSleepCurrent", "休眠电流(A)", 8, 74);
  editSleepCurrent = Make<TEdit>(this, gbSleep, "editSleepCurrent", 130, 72, 80, 21);
  btnSetSleep = MakeCaptioned<TButton>(this, gbSleep, "btnSetSleep", "设置休眠电流", 8, 98, 110, 24);
  // Stays disabled unless the device kind's row enables it in FormShow.
  btnSetSleep->SetEnabled(false);
  btnSetSleep->OnClick = [this](TObject* s) { btnSetSleepClick(s); };
  chkAutoStartLaserPower = MakeCheck(this, gbSleep, "chkAutoStartLaserPower", "启动后自动点灯", 8, 126);
  chkAutoStartLaserPower->SetEnabled(false);

  gbHome = MakeCaptioned<TGroupBox>(this, page, "gbHome", "振镜初始位置", 8, 230, 250, 52);
  MakeLabel(this, gbHome, "lbHomeX", "X:", 8, 22, 18);
  home_position_x = Make<TEdit>(this, gbHome, "home_position_x", 28, 20, 80, 21);
  MakeLabel(this, gbHome, "lbHomeY", "Y:", 124, 22, 18);
  home_position_y = Make<TEdit>(this, gbHome, "home_position_y", 144, 20, 80, 21);
  chkSleepLevel = MakeCheck(this, page, "chkSleepLevel", "休眠电平", 8, 290);
  // Hidden unless the device kind's row has a gate polarity setting.
  chkSleepLevel->SetVisible(false);
}

void TfrmLaserTypeFlip::BuildAdvancedPage() {
  TTabSheet* page = tsAdvHardware;
  // Shown only for a variant whose options page is on, as FormShow decides.
  gbPowerCtrl = MakeCaptioned<TGroupBox>(this, page, "gbPowerCtrl", "YAG", 8, 8, 300, 130);
  chkQCtrlFlag = MakeCheck(this, gbPowerCtrl, "chkQCtrlFlag", "控制声光", 8, 20);
  chkHiValid = MakeCheck(this, gbPowerCtrl, "chkHiValid", "声光频率有效电平（高/低）", 8, 46, 260);
  chkPowerCtrlFlag = MakeCheck(this, gbPowerCtrl, "chkPowerCtrlFlag", "控制功率", 8, 72);
  chkPowerCtrlFlag->OnClick = [this](TObject* s) { chkPowerCtrlFlagClick(s); };
  chkFeedbackFlag = MakeCheck(this, gbPowerCtrl, "chkFeedbackFlag", "报警反馈", 8, 98);
  // The rotary-axis test buttons live on this panel.
  pnlRotary = Make<TPanel>(this, page, "pnlRotary", 8, 146, 300, 60);
  // Shown by cmbxMarkTypeChange for curved mark types only.
  pnlRotary->SetVisible(false);
  BuildRotaryPanel();
}

// The variant's defaults come first and the device row's changes second, so the row can show or
// enable what the defaults left hidden.
void TfrmLaserTypeFlip::FormShow(TObject*) {
  // Cleared first so that repeated showings do not add the seven rows again.
  cbLayerColor->Items->Clear();
  for (int pen = 0; pen < 7; ++pen) cbLayerColor->Items->Add(Format("第%d层", pen));
  const bool advanced = CurrentYagVariant().optionsPage;
  gbPowerCtrl->SetVisible(advanced);
  tsAdvHardware->SetTabVisible(advanced);
  const LaserKindRow& row = ActiveLaserSource().Row();
  for (const ControlChange& change : row.settings) Apply(*this, change);
  if (row.gatePolaritySetting) chkSleepLevel->SetVisible(true);
}

// A curved type shows the curved page and forces the advanced page into view; a flat type hides
// the curved page but leaves the advanced page as it was. The Z-channel controls are hidden on
// every change.
void TfrmLaserTypeFlip::cmbxMarkTypeChange(TObject*) {
  const bool curved = MarkTypeRowOf(cmbxMarkType->ItemIndex()).curved;
  tsCurved->SetTabVisible(curved);
  if (curved) tsAdvHardware->SetTabVisible(true);
  pnlRotary->SetVisible(curved);
  spbtZChan->SetVisible(false);
  lbZChan->SetVisible(false);
}

// On cancel the colour passed in is left untouched and false is returned.
bool TfrmLaserTypeFlip::PickColour(TColor& colour) {
  ColorDialog->SetColor(colour);
  if (!ColorDialog->Execute()) return false;
  colour = ColorDialog->Color();
  return true;
}

void TfrmLaserTypeFlip::bbtnSetClick(TObject*) {
  TColor colour = static_cast<TColor>(BackgroundColour);
  if (PickColour(colour)) BackgroundColour = static_cast<std::int32_t>(colour);
}

void TfrmLaserTypeFlip::bitbtProgressColorClick(TObject*) {
  TColor colour = static_cast<TColor>(ProgressBarColour);
  if (PickColour(colour)) ProgressBarColour = static_cast<std::int32_t>(colour);
}

// Without a selected row, or with an index past the seventh pen, nothing happens; after a pick the
// list is repainted in the new colour.
void TfrmLaserTypeFlip::btLayerColorClick(TObject*) {
  const int pen = cbLayerColor->ItemIndex();
  if (pen < 0 || pen > 6) return;
  TColor colour = static_cast<TColor>(PenColours[pen]);
  if (!PickColour(colour)) return;
  PenColours[pen] = static_cast<std::int32_t>(colour);
  cbLayerColor->Invalidate();
}

// Each row is filled with its pen's working colour, not LayerColors, so picks show before OK.
void TfrmLaserTypeFlip::cbLayerColorDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState) {
  if (Index < 0 || Index > 6) return;
  TCanvas* canvas = cbLayerColor->Canvas;
  canvas->Brush->Color = static_cast<TColor>(PenColours[Index]);
  canvas->FillRect(Rect);
  canvas->TextOut(Rect.Left + 2, Rect.Top, cbLayerColor->Items->Strings(Index));
}

// Sends the sleep current at once, without waiting for OK. A current outside the range is replaced
// by range.below and shown with one decimal; the value goes out in tenths rounded, so 12.34 A
// gives 123.84 and then 123.
void TfrmLaserTypeFlip::btnSetSleepClick(TObject*) {
  const CLaserSource& source = ActiveLaserSource();
  if (!source.SetsSleepCurrent()) return;
  const PenRange range = source.SleepCurrentRange();
  double current = StrToFloat(editSleepCurrent->Text());
  if (current < range.min || current > range.max) {
    current = range.below;
    editSleepCurrent->SetText(FormatFloat("0.0", current));
  }
  SetLaserPowerMode(0, static_cast<std::int32_t>(current * 10 + 0.5));
}

// Only for a source whose supply control is optional: the sleep group and the auto-start box
// follow the power control box.
void TfrmLaserTypeFlip::chkPowerCtrlFlagClick(TObject*) {
  if (!ActiveLaserSource().OptionalSupplyControl()) return;
  gbSleep->SetVisible(chkPowerCtrlFlag->Checked());
  chkAutoStartLaserPower->SetVisible(chkPowerCtrlFlag->Checked());
}

// Each box whose option the variant does not offer is cleared and hidden; this handler never shows
// a box again.
void TfrmLaserTypeFlip::tsAdvHardwareShow(TObject*) {
  const BYTE offered = CurrentYagVariant().offeredOptions;
  const std::pair<TCheckBox*, BYTE> boxes[] = {{chkQCtrlFlag, kHardQSwitchTiming},
                                               {chkHiValid, kHardInvertTimer},
                                               {chkPowerCtrlFlag, kHardSupplyCommands},
                                               {chkFeedbackFlag, kHardFeedback}};
  for (const auto& [box, option] : boxes)
    if (!(offered & option)) UncheckAndHide(box);
}

// The fields follow HardCtrlChoices' order; the timer polarity and the auto-start box are read as
// checked whether or not they are shown.
HardCtrlChoices TfrmLaserTypeFlip::Choices() const {
  return {CountsChecked(chkQCtrlFlag), chkHiValid->Checked(), CountsChecked(chkPowerCtrlFlag),
          chkAutoStartLaserPower->Checked(), CountsChecked(chkFeedbackFlag)};
}

// Any edit that is not a number shows the conversion error and gives no numbers, so OK goes no
// further and nothing has been changed.
std::optional<GeneralNumbers> TfrmLaserTypeFlip::ReadNumbers() {
  GeneralNumbers n;
  try {
    n.sleepDown = StrToInt(editSleepDownDelay->Text());
    n.sleepUp = StrToInt(editSleepUpDelay->Text());
    n.sleepCurrent = StrToFloat(editSleepCurrent->Text());
    if (MarkTypeRowOf(cmbxMarkType->ItemIndex()).curved) {
      // The field the mount leaves enabled; the other shows the scan head's size.
      n.drumAlongY = spMotorMount->Down();
      // The spMotorMount button picks which work-size edit holds the drum's size.
      TEdit* drum = n.drumAlongY ? leWorkSizeY : leWorkSizeX;
      n.drumWorkSize = StrToFloat(drum->Text());
      // The drum size is held within kDrumWorkSizeLimits, and the edit shows any value pulled
      // back.
      HoldField(drum, n.drumWorkSize, kDrumWorkSizeLimits.min, kDrumWorkSizeLimits.max);
    }
    ReadPark(n.homeX, n.homeY);
  } catch (const EConvertError& e) {
    Application->ShowException(e);
    return std::nullopt;
  }
  // The up delay is held to the limits the system parameters give for its key, after every
  // conversion has succeeded.
  HoldField(editSleepUpDelay, "SleepUpDelay", n.sleepUp);
  return n;
}

// StrToInt may throw; ReadNumbers calls this inside its try, so a bad text ends the whole read.
void TfrmLaserTypeFlip::ReadPark(std::int32_t& x, std::int32_t& y) {
  x = StrToInt(home_position_x->Text());
  y = StrToInt(home_position_y->Text());
  HoldField(home_position_x, "home_position_X", x);
  HoldField(home_position_y, "home_position_Y", y);
}


// ---- Opening and applying -------------------------------------------------------------------

namespace {

// Read and written under the program's folder, ExePath.
constexpr char kSystemIni[] = "INI\\SYSTEM.INI";

// The size in millimetres with no decimal places.
AnsiString WholeMillimetres(std::int32_t um) { return FormatFloat("0.", um / UmPerMm); }

// Hiding touches only the tab; showing it also makes the device row's switches visible, and never
// hides a switch.
void ShowHardwareTab(TMainForm& window, bool visible) {
  if (auto* tab = dynamic_cast<TTabSheet*>(window.FindComponent("tsHardCtrl")))
    tab->SetTabVisible(visible);
  if (!visible) return;
  for (SwitchRole role : ActiveLaserSource().Row().hardwarePage.switches)
    if (TSpeedButton* button = HardwareSwitch(window, role)) button->SetVisible(true);
}

}  // namespace

// Bits 0x01, 0x02 and 0x04 of FlipFlag are the XY, Y and X boxes, the same layout
// ApplyRunTimeValues builds back.
void FillGeneralSettings(TfrmLaserTypeFlip& d, TMainForm& window) {
  d.cbXY->SetChecked(FlipFlag & 0x01);
  d.cbY->SetChecked(FlipFlag & 0x02);
  d.cbX->SetChecked(FlipFlag & 0x04);
  // A fill flag of 2 selects the second row; any other value selects the first.
  d.rgFillType->SetItemIndex(FillTypeFlag == 2 ? 1 : 0);
  d.BackgroundColour = static_cast<std::int32_t>(window.scrboxLayerPaint->Color());
  d.ProgressBarColour = ProgressColor;
  d.cbProgressType->SetItemIndex(ProgressType);
  d.chkQCtrlFlag->SetChecked(HardCtrlFlag & kHardQSwitchTiming);
  d.chkPowerCtrlFlag->SetChecked(HardCtrlFlag & kHardSupplyCommands);
  // The sleep group is shown only when supply commands are on.
  d.gbSleep->SetVisible(HardCtrlFlag & kHardSupplyCommands);
  d.chkAutoStartLaserPower->SetChecked(HardCtrlFlag & kHardAutoStart);
  d.chkHiValid->SetChecked(HardCtrlFlag & kHardInvertTimer);
  d.chkFeedbackFlag->SetChecked(HardCtrlFlag & kHardFeedback);
  d.editSleepDownDelay->SetText(IntToStr(SleepDnDelay));
  d.editSleepUpDelay->SetText(IntToStr(SleepUpDelay));
  d.editSleepCurrent->SetText(FormatFloat("0.0", SleepCurrent));
  d.cmbxMarkType->SetItemIndex(MarkType);
  // Mono-space shows checked only when a mark type is in use.
  d.cbMonoSpace->SetChecked(MarkTypeInUse().type != kMarkTypeNone && (MonoSpaceFlag & 0x01));
  d.leWorkSizeX->SetText(WholeMillimetres(FieldWidthUm));
  d.leWorkSizeY->SetText(WholeMillimetres(FieldHeightUm));
  // The mount first: showing the set runs its handler, which puts the scan head's size into
  // the field across the drum and must leave the work size along it.
  d.spMotorMount->SetDown(CvCtrlByte & 0x02);
  d.home_position_x->SetText(IntToStr(SystemParameters ? SystemParameters->GetInt("home_position_X") : 0));
  d.home_position_y->SetText(IntToStr(SystemParameters ? SystemParameters->GetInt("home_position_Y") : 0));
  const TIniFile ini(ExePath + kSystemIni);
  const AnsiString name = ini.ReadString("Pass0", "cvParaName", "Default");
  d.cbParaName->SetText(name);
  const int listed = d.cbParaName->Items->IndexOf(name);
  // A name not in the list selects the first entry, or none when the list is empty; the text is
  // then set again so the typed name is kept whatever the selection did.
  d.cbParaName->SetItemIndex(listed >= 0 ? listed : (d.cbParaName->Items->Count() > 0 ? 0 : -1));
  d.cbParaName->SetText(name);
  // Both change handlers are run by hand so the dependent controls follow the loaded values.
  d.cbParaNameChange(&d);
  d.cmbxMarkTypeChange(&d);
  // The motor buttons from the run-time flags, each with its handler.
  d.spMotorDir->SetDown(CvCtrlByte & 0x01);
  d.spMotorDirClick(&d);
  d.spbtZChan->SetDown(CvCtrlByte & 0x04);
  d.spbtZChanClick(&d);
  // The mount is set again and its handler run, after the mark type handler, so its fields come
  // last.
  d.spMotorMount->SetDown(CvCtrlByte & 0x02);
  d.spMotorMountClick(&d);
  // The sleep-level box shows the source's gate polarity as on for any non-zero value.
  d.chkSleepLevel->SetChecked(ActiveLaserSource().GatePolarity() != 0);
}

namespace {

// The dialog's choices into the run-time values, in the order they act.
void ApplyRunTimeValues(TfrmLaserTypeFlip& d, const GeneralNumbers& n, TMainForm& window) {
  // The values are applied one after another in this order; later steps read what earlier ones
  // set.
  ActiveLaserSource().SetGatePolarity(d.chkSleepLevel->Checked() ? 1 : 0);
  FlipFlag = static_cast<WORD>((d.cbXY->Checked() ? 0x01 : 0) | (d.cbY->Checked() ? 0x02 : 0) |
                               (d.cbX->Checked() ? 0x04 : 0));
  // The second row stores 2 and any other selection 1, the reverse of the mapping in
  // FillGeneralSettings.
  FillTypeFlag = d.rgFillType->ItemIndex() == 1 ? 2 : 1;
  MonoSpaceFlag = d.cbMonoSpace->Checked() ? 1 : 0;
  BKColorFlag = d.BackgroundColour;
  ProgressColor = d.ProgressBarColour;
  ProgressType = d.cbProgressType->ItemIndex();
  SleepDnDelay = n.sleepDown;
  SleepUpDelay = HeldSleepUpDelay(n.sleepUp);
  SleepCurrent = n.sleepCurrent;
  // Rebuilt after the sleep delays are stored, since it takes the new delays.
  HardCtrlFlag = RebuildHardCtrlFlag(ActiveDeviceType, d.Choices(), SleepDnDelay, SleepUpDelay);
  if (ActiveLaserSource().OptionalSupplyControl())
    ShowHardwareTab(window, HardCtrlFlag & kHardSupplyCommands);
  // Corrected after the new flag exists, because the correction depends on the supply-command bit.
  SleepCurrent = CorrectSleepCurrent(ActiveDeviceType, HardCtrlFlag, SleepCurrent);
  MarkType = static_cast<BYTE>(d.cmbxMarkType->ItemIndex());
  ShowDirectRunButtons(window);
  // Called after MarkType is stored, with the drum's direction and size read from the dialog.
  SetMarkingField(MarkType, n.drumAlongY, n.drumWorkSize);
  for (int pen = 0; pen < 7; ++pen) LayerColors[pen] = d.PenColours[pen];
}

// One integer value for one system parameter key, so tables of keys can be written in one loop.
struct KeyValue {
  SystemIniKey key;
  std::int32_t value;
};

// The run-time values into the system parameters (the keys the set holds), then the file.
void WriteSystemParameters(const GeneralNumbers& n) {
  // SystemParameters must be set; every write below goes into it before the file is saved.
  SystemParameterArray& p = *SystemParameters;
  p.SetInt("WorkSize", static_cast<std::int32_t>(WorkSize));
  p.SetInt("HardCtrlFlag", HardCtrlFlag);
  p.SetInt("SleepDnDelay", SleepDnDelay);
  p.SetInt("SleepUpDelay", SleepUpDelay);
  p.SetFloat("SleepCurrent", SleepCurrent);
  // When the source takes a sleep current and sleep delays are on, the current goes out in tenths:
  // 8.0 A is sent as 80.
  if (ActiveLaserSource().SetsSleepCurrent() && (HardCtrlFlag & kHardSleepDelays))
    SetLaserPowerMode(0, static_cast<std::int32_t>(SleepCurrent * 10 + 0.5));
  for (int pen = 0; pen < 7; ++pen) p.SetInt(kLayerColorKeys[pen], LayerColors[pen]);
  const KeyValue flags[] = {
      {"FlipFlag", FlipFlag},           {"FillTypeFlag", FillTypeFlag},
      {"BKColorFlag", BKColorFlag},     {"ProgressColor", ProgressColor},
      {"ProgressType", ProgressType},   {"MonoSpaceFlag", MonoSpaceFlag},
      {"MarkType", MarkType}};
  // The byte and word flags are widened to 32-bit integers for the parameter set.
  for (const auto& [key, value] : flags) p.SetInt(key, value);
  // With its decimals: a measured field of 110.5 mm stays 110.5 mm.
  p.SetFloat("MarkMaxX", FieldWidthUm / static_cast<double>(UmPerMm));
  p.SetFloat("MarkMaxY", FieldHeightUm / static_cast<double>(UmPerMm));
  const KeyValue axis[] = {
      {"PlsFreq", PlsFreq}, {"PlsNum", PlsNum},         {"PlsWidth", PlsWidth},
      {"Delay", Delay},     {"HomeMethod", HomeMethod}, {"CvCtrlFlag", CvCtrlFlag}};
  for (const auto& [key, value] : axis) p.SetInt(key, value);
  p.SetFloat("ZScale", ZScale);
  p.SetInt("qm_lspeed", qm_lspeed);
  p.SetInt("qm_ldelay", qm_ldelay);
  p.SetInt("home_position_X", n.homeX);
  p.SetInt("home_position_Y", n.homeY);
  // The next start reads what was confirmed, also after a crash.
  if (!p.SaveToIni("System.Ini", 0))
    Application->MessageBox("无法写入设置文件 " + win::DisplayPath(CParameterArray::IniPath("System.Ini")), "错误",
                            MB_OK | MB_ICONERROR);
}

// Fits the view, then repaints the paint box in the stored background colour; the gauge, if found,
// always takes the new colour but changes kind only for a type in the gauge's range.
void RefreshWindow(TMainForm& window) {
  window.FitView();
  window.scrboxLayerPaint->SetColor(static_cast<TColor>(BKColorFlag));
  if (auto* gauge = dynamic_cast<TCGauge*>(window.FindComponent("cgaugProgress"))) {
    gauge->SetForeColor(static_cast<TColor>(ProgressColor));
    if (ProgressType >= gkText && ProgressType <= gkNeedle)
      gauge->SetKind(static_cast<TCGaugeKind>(ProgressType));
  }
  window.scrboxLayerPaint->Repaint();
}

}  // namespace

// Returns false, with no value changed, when a number cannot be read, the curved fields are
// refused, or the cvParaName entry cannot be written; after that point it always returns true.
bool ApplyGeneralSettings(TfrmLaserTypeFlip& d, TMainForm& window) {
  const std::optional<GeneralNumbers> n = d.ReadNumbers();
  if (!n) return false;
  // The curved fields are read before anything changes, so a refusal leaves the current settings
  // as they are.
  const std::optional<CurvedFields> curvedFields = d.ReadCurvedFields(true);
  if (!curvedFields) return false;
  // Written first: when the file cannot take it, nothing else has changed yet.
  try {
    TIniFile(ExePath + kSystemIni).WriteString("Pass0", "cvParaName", d.cbParaName->Text());
  } catch (const Exception& e) {
    Application->ShowException(e);
    return false;
  }
  ApplyRunTimeValues(d, *n, window);
  ApplyCurvedOnOk(*curvedFields);  // with the field size just set
  // Written after the curved fields are applied so the saved field size and axis values are the
  // new ones.
  WriteSystemParameters(*n);
  RefreshWindow(window);
  return true;
}
