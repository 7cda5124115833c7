// The lens calibration dialog: opening from the system parameters, the range and
// coefficient rules of its fields, writing back on OK, test squares, stored sets.
#include "markcontrol/scale_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "document/geometry.h"
#include "document/globals.h"
#include "document/parameter_array.h"
#include "marking/marking_run.h"
#include "platform/vcl/vcl_form_building.h"
#include "platform/win/winpath.h"
#include "mainwindow/main_form.h"
#include "markcontrol/calibration_preview.h"
#include "markcontrol/mark_para_set.h"
#include "marking/galvo_output.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/marking_ui.h"
#include "marking/system_parameters.h"

namespace {

using forms::Make;
using forms::MakeCaptioned;
using forms::MakeLabel;

// The text of the box that RefuseInput shows for a field that does not convert.
constexpr const char* kInputErrorText =
    "The data you have just inputed is incorrect,please input again";
// Resolved through CParameterArray::IniPath by both the default-store and default-load buttons.
constexpr const char* kDefaultFile = "DefaultSystem.Ini";
constexpr const char* kCalibrationFilter = "(*.kzt)|*.kzt";
// Leads the list of keys that SaveCalibration reports as held to their limits.
constexpr const char* kStoredHeldLead = "光学校正中以下参数超出允许范围，已改为默认值：";
// The up-downs reach what start-up holds the gradients to.
constexpr auto kGradientLimit = static_cast<std::int16_t>(kLargestGradient);

// The save or open dialog of a .kzt file, starting in the "INI" folder.
bool ChooseCalibrationFile(TOpenDialog& dialog, const char* title) {
  dialog.SetTitle(title);
  dialog.SetDefaultExt(".kzt");
  // The dialogs start in the "INI" folder beside the executable.
  dialog.SetInitialDir(ExePath + "INI");
  dialog.SetFilter(kCalibrationFilter);
  return dialog.Execute();
}

// Keeps a code within ±kRangeCodeMax.
int Held16(int code) { return std::clamp(code, -kRangeCodeMax, kRangeCodeMax); }

// A label's number (the code labels hold only digits).
int LabelNumber(const TLabel* label) { return StrToIntDef(label->Caption(), 0); }

}  // namespace

// ---- Range arithmetic ------------------------------------------------------------------------

int RangeCodeRounded(double volts) { return RoundHalfUp(CodesOfVolts(volts)); }
// Truncates where RangeCodeRounded rounds. The opening and the file load derive the up-down limits
// from the truncated code, while UpdateRangeControls uses the rounded one.
int RangeCodeTruncated(double volts) { return TruncToInt(CodesOfVolts(volts)); }
// The inverse direction: the code times kGalvoSpanVolts, divided by kGalvoCodeSpan.
double VoltsOfCode(int code) { return code * kGalvoSpanVolts / kGalvoCodeSpan; }

// "%f" always prints six decimals, and the text is cut to six characters. Examples: 3.5 gives
// "3.500000", cut to "3.5000"; 10.0 gives "10.000000", cut to "10.000".
AnsiString RangeVoltsText(double volts) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", volts);
  return AnsiString(text).substr(0, 6);
}

// Square i of count has half-side i/count of the range in codes, rounded, so the squares nest
// evenly. A result at or above kGalvoCodeMax is held one below it.
int TestSquareHalf(int i, int count, double volts) {
  const int h = RoundHalfUp(CodesOfVolts(i * volts) / count);
  return h >= kGalvoCodeMax ? kGalvoCodeMax - 1 : h;
}

// The clamp keeps the limit inside ±kRangeCodeMax before it is narrowed to 16 bits.
std::int16_t UpDownLimit(int code) { return static_cast<std::int16_t>(Held16(code)); }

LensCorrectionSnapshot LensCorrectionSnapshot::Take() {
  // The braces fill the snapshot's fields in declaration order, which has to match the order
  // Restore reads them in. The constructor takes this snapshot before FormCreate overwrites these
  // globals from the system parameters.
  return {LinearAdPower,  LinearAdAY,      AberrationAdPower, LinearAdAX,     AberrationAdAX,
          AberrationAdAX1, AberrationAdAY, AberrationAdAY1,   AberrationGrAX, AberrationGrAX1,
          AberrationGrAY, AberrationGrAY1};
}

void LensCorrectionSnapshot::Restore() const {
  LinearAdPower = linearPower;
  LinearAdAY = linearAY;
  AberrationAdPower = aberrationPower;
  LinearAdAX = linearAX;
  AberrationAdAX = abAX;
  AberrationAdAX1 = abAX1;
  AberrationAdAY = abAY;
  AberrationAdAY1 = abAY1;
  AberrationGrAX = grAX;
  AberrationGrAX1 = grAX1;
  AberrationGrAY = grAY;
  AberrationGrAY1 = grAY1;
}

// ---- Building --------------------------------------------------------------------------------

TScaleForm::TScaleForm(TComponent* AOwner) : TForm(AOwner), atOpen_(LensCorrectionSnapshot::Take()) {
  SetName("ScaleForm");
  SetCaption("光学校正");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 644, 465);
  forms::CentreOnScreen(*this);
  // Controls are built before any handler is bound and before DoCreate, so FormCreate finds every
  // member set.
  BuildControls();
  OnCreate = [this](TObject* s) { FormCreate(s); };
  // DoCreate runs OnCreate, so FormCreate loads the values while the form is still being
  // constructed.
  DoCreate();
}

TScaleForm::~TScaleForm() {
  // Frees the private engine made in FormCreate; it stays null when FormCreate returned early.
  delete ScaleLayerMark;
  ScaleLayerMark = nullptr;
}

void TScaleForm::BuildControls() {
  // Axis 1 is X at top 4 and axis 2 is Y at top 110; BuildRangeGroup files each control into the
  // matching member by axis.
  BuildRangeGroup(1, 4);
  BuildRangeGroup(2, 110);
  BuildAberrationGroup();
  BuildLinearGroup();
  BuildGradientGroup();
  pntboxPrev = Make<TPaintBox>(this, this, "pntboxPrev", 340, 4, 297, 297);
  pntboxPrev->OnPaint = [this](TObject* s) { PaintPreview(s); };
  BuildButtons();
}

void TScaleForm::BuildRangeGroup(int axis, int top) {
  const bool x = axis == 1;
  TGroupBox* group = MakeCaptioned<TGroupBox>(this, this, x ? "grpXRange" : "grpYRange",
                                              x ? "调整X方向标记的范围大小" : "调整Y方向标记的范围大小",
                                              8, top, 324, 102);
  TTrackBar* track = Make<TTrackBar>(this, group, x ? "trkbarXRange" : "trkbarYRange", 8, 14, 308, 26);
  // One arrow key moves 2 positions and a page moves 32. Each position stands for TrackStep codes
  // (see ResetSliders).
  track->SetLineSize(2);
  track->SetPageSize(32);
  track->SetFrequency(100);
  track->OnChange = [this](TObject* s) { trkbarRangeChange(s); };
  TLabel* minLabel = MakeLabel(this, group, x ? "labXMinDV" : "labYMinDV", "", 8, 40, 60);
  TLabel* maxLabel = MakeLabel(this, group, x ? "labXMaxDV" : "labYMaxDV", "", 256, 40, 60);
  maxLabel->SetAlignment(taRightJustify);
  MakeLabel(this, group, x ? "labXRangeV" : "labYRangeV", "调整输出范围：", 8, 58, 96);
  TEdit* volts = Make<TEdit>(this, group, x ? "edtXRangeV" : "edtYRangeV", 106, 56, 64, 21);
  MakeLabel(this, group, x ? "labXVolt" : "labYVolt", "V", 174, 58, 12);
  TLabel* code = MakeLabel(this, group, x ? "labXPos" : "labYPos", "", 200, 58, 60);
  MakeLabel(this, group, x ? "labXDist" : "labYDist", "请输入实际尺寸：", 8, 80, 96);
  TEdit* dist = Make<TEdit>(this, group, x ? "edtXRangeDist" : "edtYRangeDist", 106, 78, 64, 21);
  MakeLabel(this, group, x ? "labXMm" : "labYMm", "mm", 174, 80, 24);
  // Both exit rules go through ExitRule, so leaving a field by clicking Cancel runs no check and
  // shows no error box.
  volts->OnExit = ExitRule(&TScaleForm::edtRangeVExit);
  dist->OnExit = ExitRule(&TScaleForm::edtRangeDistExit);
  // Enter moves the focus to edtCFocus, which makes the field run its exit rule.
  for (TEdit* e : {volts, dist}) e->OnKeyPress = [this](TObject* s, char& k) { edtEnterKeyPress(s, k); };
  (x ? grpXRange : grpYRange) = group;
  (x ? trkbarXRange : trkbarYRange) = track;
  (x ? labXMinDV : labYMinDV) = minLabel;
  (x ? labXMaxDV : labYMaxDV) = maxLabel;
  (x ? edtXRangeV : edtYRangeV) = volts;
  (x ? labXPos : labYPos) = code;
  (x ? edtXRangeDist : edtYRangeDist) = dist;
}

namespace {

// A captioned edit with its up-down beside it.
struct Field {
  TEdit* edit;
  TUpDown* updn;
};

Field MakeField(TForm* form, TWinControl* group, const char* edit, const char* updn,
                const char* caption, int left, int top) {
  // The label's name is the edit's name without its first three characters after "lab", e.g.
  // "edtAbAX" becomes "labAbAX".
  MakeLabel(form, group, (AnsiString("lab") + (edit + 3)).c_str(), caption, left, top + 2, 62);
  Field f{Make<TEdit>(form, group, edit, left + 62, top, 58, 21),
          Make<TUpDown>(form, group, updn, left + 120, top, 16, 21)};
  // Associating the up-down with the edit links its position to the edit's text.
  f.updn->SetAssociate(f.edit);
  return f;
}

// The +X, -X, +Y and -Y fields of a group, two to a row.
std::array<Field, 4> MakeQuad(TForm* form, TWinControl* group, const char* kind, int top) {
  // Indices 0 to 3 are +X, −X, +Y and −Y. i%2 picks the column at left 8 or 164, and i/2 moves the
  // field down 24 pixels per row.
  const char* suffix[4] = {"AX", "AX1", "AY", "AY1"};
  const char* caption[4] = {"+X方向：", "-X方向：", "+Y方向：", "-Y方向："};
  std::array<Field, 4> fields{};
  for (int i = 0; i < 4; ++i) {
    const AnsiString name = AnsiString(kind) + suffix[i];
    fields[i] = MakeField(form, group, ("edt" + name).c_str(), ("updn" + name).c_str(), caption[i],
                          i % 2 ? 164 : 8, top + 24 * (i / 2));
  }
  return fields;
}

}  // namespace

void TScaleForm::BuildLockAndTest(TWinControl* group, int top, const char* lockName,
                                  TCheckBox*& lock, Handler lockClick, const char* testName,
                                  TBitBtn*& test, Handler testClick) {
  lock = MakeCaptioned<TCheckBox>(this, group, lockName, "X和Y方向取同一值", 8, top + 2, 150, 20);
  // Takes a member-function pointer, so one builder wires whichever lock and test handlers it is
  // given.
  lock->OnClick = [this, lockClick](TObject* s) { (this->*lockClick)(s); };
  // The test button is right-aligned, 84 pixels in from the group's right edge.
  test = MakeCaptioned<TBitBtn>(this, group, testName, "测试", group->Width() - 84, top, 76, 22);
  test->OnClick = [this, testClick](TObject* s) { (this->*testClick)(s); };
}

void TScaleForm::BuildAberrationGroup() {
  grpAberration = MakeCaptioned<TGroupBox>(this, this, "grpAberration", "畸变校正", 8, 244, 324, 124);
  radgrpAbAdPower = MakeCaptioned<TRadioGroup>(this, grpAberration, "radgrpAbAdPower", "校正模式选择", 8, 14, 308, 36);
  radgrpAbAdPower->SetColumns(2);
  radgrpAbAdPower->Items->Add("二维模式");
  radgrpAbAdPower->Items->Add("三维模式");
  radgrpAbAdPower->OnClick = [this](TObject* s) { radgrpAbAdPowerClick(s); };
  const auto f = MakeQuad(this, grpAberration, "Ab", 54);
  edtAbAX = f[0].edit, updnAbAX = f[0].updn, edtAbAX1 = f[1].edit, updnAbAX1 = f[1].updn;
  edtAbAY = f[2].edit, updnAbAY = f[2].updn, edtAbAY1 = f[3].edit, updnAbAY1 = f[3].updn;
  BuildLockAndTest(grpAberration, 100, "chkboxAbXequalY", chkboxAbXequalY, &TScaleForm::chkboxAbXequalYClick,
                   "bitbtnAberTest", bitbtnAberTest, &TScaleForm::bitbtnMarkTestClick);
  // The +X and +Y fields only run the coefficient rule. The −X and −Y fields below also copy their
  // values into the run-time globals and redraw the sketch on every change.
  for (TEdit* e : {edtAbAX, edtAbAY}) {
    e->OnExit = ExitRule(&TScaleForm::edtCoefficientExit);
    e->OnKeyPress = [this](TObject* s, char& k) { edtEnterKeyPress(s, k); };
  }
  for (TEdit* e : {edtAbAX1, edtAbAY1}) {
    e->OnExit = ExitRule(&TScaleForm::edtAbAX1Exit);
    e->OnChange = [this](TObject*) { LayoutPreview(); };
  }
  // Exit redraws the sketch; a click also copies the run-time values first.
  for (TUpDown* u : {updnAbAX, updnAbAX1, updnAbAY, updnAbAY1}) {
    u->OnExit = [this](TObject* s) { updnExit(s); };
    u->OnClick = [this](TObject* s) { updnClick(s); };
  }
}

void TScaleForm::BuildLinearGroup() {
  grpLinear = MakeCaptioned<TGroupBox>(this, this, "grpLinear", "线性校正", 340, 305, 296, 102);
  radgrpLiAdPower = MakeCaptioned<TRadioGroup>(this, grpLinear, "radgrpLiAdPower", "校正模式选择", 8, 14, 280, 36);
  radgrpLiAdPower->SetColumns(2);
  radgrpLiAdPower->Items->Add("一维模式");
  radgrpLiAdPower->Items->Add("二维模式");
  radgrpLiAdPower->OnClick = [this](TObject* s) { radgrpLiAdPowerClick(s); };
  Field x = MakeField(this, grpLinear, "edtLiAX", "updnLiAX", "X方向：", 8, 54);
  Field y = MakeField(this, grpLinear, "edtLiAY", "updnLiAY", "Y方向：", 150, 54);
  edtLiAX = x.edit, updnLiAX = x.updn, edtLiAY = y.edit, updnLiAY = y.updn;
  BuildLockAndTest(grpLinear, 76, "chkboxLiXequalY", chkboxLiXequalY, &TScaleForm::chkboxLiXequalYClick,
                   "bitbtnLinerTest", bitbtnLinerTest, &TScaleForm::bitbtnLinerTestClick);
  for (TEdit* e : {edtLiAX, edtLiAY}) {
    e->OnExit = ExitRule(&TScaleForm::edtCoefficientExit);
    e->OnKeyPress = [this](TObject* s, char& k) { edtEnterKeyPress(s, k); };
  }
  // The linear up-downs only redraw on exit and have no click handler; the linear values are not
  // among the run-time values TakeRunTimeValues copies.
  for (TUpDown* u : {updnLiAX, updnLiAY}) u->OnExit = [this](TObject* s) { updnExit(s); };
}

void TScaleForm::BuildGradientGroup() {
  grpGradient = MakeCaptioned<TGroupBox>(this, this, "grpGradient", "梯度矫正", 8, 372, 324, 88);
  const auto f = MakeQuad(this, grpGradient, "Gr", 14);
  edtGrAX = f[0].edit, updnGrAX = f[0].updn, edtGrAX1 = f[1].edit, updnGrAX1 = f[1].updn;
  edtGrAY = f[2].edit, updnGrAY = f[2].updn, edtGrAY1 = f[3].edit, updnGrAY1 = f[3].updn;
  BuildLockAndTest(grpGradient, 60, "chkboxGrXequalY", chkboxGrXequalY, &TScaleForm::chkboxGrXequalYClick,
                   "bitbtnGrideTest", bitbtnGrideTest, &TScaleForm::bitbtnMarkTestClick);
  for (TUpDown* u : {updnGrAX, updnGrAX1, updnGrAY, updnGrAY1}) {
    // The gradient limits are fixed here. Neither SetLimits nor a range change ever touches them.
    u->SetMin(-kGradientLimit);
    u->SetMax(kGradientLimit);
    u->OnClick = [this](TObject* s) { updnClick(s); };
  }
  // The gradient edits share the −X/−Y aberration path: refuse a non-integer, hold the value, then
  // copy the run-time values.
  for (TEdit* e : {edtGrAX, edtGrAX1, edtGrAY, edtGrAY1}) e->OnExit = ExitRule(&TScaleForm::edtGrExit);
}

void TScaleForm::BuildButtons() {
  bitbtnMarkTest = MakeCaptioned<TBitBtn>(this, this, "bitbtnMarkTest", "测试", 8, 216, 76, 24);
  bitbtnMarkTest->OnClick = [this](TObject* s) { bitbtnMarkTestClick(s); };
  // A pixel in the corner: it only takes the focus, so that the edit left runs its rule.
  edtCFocus = Make<TEdit>(this, this, "edtCFocus", 0, 0, 1, 1);
  edtCFocus->SetTabStop(false);  // Tab would lose the focus in a pixel
  bitbtnStop = MakeCaptioned<TBitBtn>(this, this, "bitbtnStop", "停 止", 90, 216, 76, 24);
  // Enabled only while test squares run; the run's close handler disables it again.
  bitbtnStop->SetEnabled(false);
  bitbtnStop->OnClick = [this](TObject* s) { bitbtnStopClick(s); };
  spbnParameterA = Make<TSpeedButton>(this, this, "spbnParameterA", 172, 216, 76, 24);
  spbnParameterA->SetCaption("标记参数");
  spbnParameterA->OnClick = [this](TObject* s) { spbnParameterAClick(s); };
  struct Plain { const char* name; const char* caption; TButton** button; void (TScaleForm::*click)(TObject*); };
  // Four plain buttons from left 340, 74 pixels apart, each bound to its member handler through
  // the captured pointer.
  const Plain plain[] = {{"btnSetAsDefault", "置默认值", &btnSetAsDefault, &TScaleForm::btnSetAsDefaultClick},
                         {"btnLoadDefault", "调默认值", &btnLoadDefault, &TScaleForm::btnLoadDefaultClick},
                         {"Button1", "引入", &Button1, &TScaleForm::Button1Click},
                         {"Button2", "保存", &Button2, &TScaleForm::Button2Click}};
  int left = 340;
  for (const Plain& p : plain) {
    *p.button = MakeCaptioned<TButton>(this, this, p.name, p.caption, left, 412, 70, 22);
    (*p.button)->OnClick = [this, click = p.click](TObject* s) { (this->*click)(s); };
    left += 74;
  }
  bitbtnOK = MakeCaptioned<TBitBtn>(this, this, "bitbtnOK", "确定", 460, 438, 84, 24);
  // OK closes with mrOk unless bitbtnOKClick resets the result to mrNone.
  bitbtnOK->SetModalResult(mrOk);
  bitbtnOK->OnClick = [this](TObject* s) { bitbtnOKClick(s); };
  bitbtnCancel = MakeCaptioned<TBitBtn>(this, this, "bitbtnCancel", "取消", 552, 438, 84, 24);
  bitbtnCancel->SetModalResult(mrCancel);
  // Cancel and Escape close with mrCancel and save nothing; mnuOpticalAdjustClick then restores
  // the correction values.
  bitbtnCancel->SetCancel(true);
}

// ---- Opening ---------------------------------------------------------------------------------

void TScaleForm::ResetSliders() {
  // Track positions are codes divided by TrackStep, so the slider bounds are the code bounds (plus
  // one) over the step.
  TrackStep = kTrackStep;
  for (TTrackBar* t : {trkbarXRange, trkbarYRange}) {
    t->SetMax((kRangeCodeMax + 1) / TrackStep);
    t->SetMin((kRangeCodeMin + 1) / TrackStep);
  }
  for (TLabel* l : {labXMinDV, labYMinDV}) l->SetCaption(IntToStr(kRangeCodeMin + 1));
  for (TLabel* l : {labXMaxDV, labYMaxDV}) l->SetCaption(IntToStr(kRangeCodeMax + 1));
}

void TScaleForm::ShowAxisRange(int axis) {
  const double volts = Volts(axis);
  const bool tracking = TrackEnabled;
  // With tracking off, setting the position only updates the code label. The slider's rounded code
  // is not written back over the exact volts.
  TrackEnabled = false;
  (axis == 1 ? trkbarXRange : trkbarYRange)->SetPosition(TruncToInt(CodesOfVolts(volts) / TrackStep));
  TrackEnabled = tracking;
  // The volts edit shows four decimals here, while slider and field changes show RangeVoltsText's
  // six characters.
  VoltsEdit(axis)->SetText(Format("%.4f", volts));
  (axis == 1 ? labXPos : labYPos)->SetCaption(IntToStr(RangeCodeRounded(volts)));
}

void TScaleForm::SetLimits(TUpDown* updn, int code, int divisor) {
  // The divisor scales the limit: 1 for the aberration up-downs and 10 for the linear ones, which
  // get a tenth of the code.
  const std::int16_t limit = UpDownLimit(code / divisor);
  updn->SetMin(static_cast<std::int16_t>(-limit));
  updn->SetMax(limit);
  // A value the new limits leave outside is shown as the field now holds it.
  int shown = 0;
  if (TryStrToInt(updn->Associate()->Text(), shown) && shown != updn->Position())
    updn->SetPosition(shown);
}

double TScaleForm::ShowValue(TUpDown* updn, TEdit* edit, double value) {
  // A value outside the up-down's range puts the position at the nearer bound and returns that
  // bound; the edit text is not set on this path. A NaN fails both comparisons and goes to Min.
  // Example: limits ±100 and value 150 give position 100 and return 100.
  if (updn && !(value >= updn->Min() && value <= updn->Max())) {
    updn->SetPosition(value > updn->Max() ? updn->Max() : updn->Min());
    return updn->Position();
  }
  // In range: the position is the rounded value and the edit shows the exact value. With no
  // up-down, only the edit is set.
  if (updn) updn->SetPosition(RoundHalfUp(value));
  edit->SetText(FloatToStr(value));
  return value;
}

void TScaleForm::FormCreate(TObject*) {
  CLayerMark* engine = EngineInUse();
  if (!engine || !engine->Pens) return;  // without a pen engine the dialog is not shown
  // A private engine built from the pens of the engine in use. The test squares and the pen dialog
  // use it; the destructor deletes it.
  ScaleLayerMark = new CLayerMark(*engine->Pens);
  const SystemParameterArray& set = *SystemParameters;
  ResetSliders();
  // The stored key times kVoltsPerRangeUnit gives volts. SaveCalibration writes volts back times
  // 20000.
  XRangeVolt = set.GetInt("MarkMaxXVol") * kVoltsPerRangeUnit;
  YRangeVolt = set.GetInt("MarkMaxYVol") * kVoltsPerRangeUnit;
  ShowAxisRange(1);
  ShowAxisRange(2);
  edtXRangeDist->SetText(FloatToStr(set.GetFloat("ScanActualSizeX")));
  edtYRangeDist->SetText(FloatToStr(set.GetFloat("ScanActualSizeY")));
  AberrationAdPower = set.GetInt("AberrationAdPower");
  // Aberration powers 2 and 3 map to items 0 and 1 ("二维"/"三维"); linear powers 1 and 2 map to items
  // 0 and 1 below.
  radgrpAbAdPower->SetItemIndex(AberrationAdPower - 2);
  const int xCode = RangeCodeTruncated(XRangeVolt), yCode = RangeCodeTruncated(YRangeVolt);
  SetLimits(updnAbAX, xCode, 1);
  SetLimits(updnAbAX1, xCode, 1);
  SetLimits(updnAbAY, yCode, 1);
  SetLimits(updnAbAY1, yCode, 1);
  struct Coefficient { SystemIniKey key; TUpDown* updn; TEdit* edit; };
  const auto show = [&](const Coefficient& c) { return ShowValue(c.updn, c.edit, set.GetFloat(c.key)); };
  AberrationAdAX = show({"AberrationAdAX", updnAbAX, edtAbAX});
  AberrationAdAX1 = show({"AberrationAdAX1", updnAbAX1, edtAbAX1});
  AberrationAdAY = show({"AberrationAdAY", updnAbAY, edtAbAY});
  AberrationAdAY1 = show({"AberrationAdAY1", updnAbAY1, edtAbAY1});
  chkboxAbXequalY->SetChecked(false);
  LinearAdPower = set.GetInt("LinearAdPower");
  radgrpLiAdPower->SetItemIndex(LinearAdPower - 1);
  // The linear up-downs get a tenth of the code as their limit.
  SetLimits(updnLiAX, xCode, 10);
  SetLimits(updnLiAY, yCode, 10);
  AberrationGrAX = show({"AberrationGrAX", updnGrAX, edtGrAX});
  AberrationGrAX1 = show({"AberrationGrAX1", updnGrAX1, edtGrAX1});
  AberrationGrAY = show({"AberrationGrAY", updnGrAY, edtGrAY});
  AberrationGrAY1 = show({"AberrationGrAY1", updnGrAY1, edtGrAY1});
  LinearAdAX = show({"LinearAdAX", updnLiAX, edtLiAX});
  // LinearAdAY is an integer, so the shown value is truncated toward zero.
  LinearAdAY = TruncToInt(show({"LinearAdAY", updnLiAY, edtLiAY}));
  chkboxLiXequalY->SetChecked(false);
  // From here on, slider moves write volts back and update the dependent controls.
  TrackEnabled = true;
  // The first test is one square until a test button sets another count.
  TestCount = 1;
  LayoutPreview();
}

// ---- Field rules -----------------------------------------------------------------------------

void TScaleForm::UpdateRangeControls(int axis) {
  const double volts = Volts(axis);
  // Shows the six-character volts text, then re-limits the up-downs tied to this axis's rounded
  // code.
  VoltsEdit(axis)->SetText(RangeVoltsText(volts));
  const int code = RangeCodeRounded(volts);
  if (axis == 1) {
    SetLimits(updnLiAX, code, 10);
    SetLimits(updnAbAY, code, 1);
  } else {
    SetLimits(updnLiAY, code, 10);
    SetLimits(updnAbAX, code, 1);
  }
  LayoutPreview();
}

void TScaleForm::trkbarRangeChange(TObject* Sender) {
  auto* track = dynamic_cast<TTrackBar*>(Sender);
  if (!track) return;
  const int axis = track == trkbarXRange ? 1 : 2;
  // The top slider position times the step can pass kRangeCodeMax, since the maximum position is
  // (kRangeCodeMax+1)/TrackStep, so the code is capped.
  const int code = std::min(track->Position() * TrackStep, kRangeCodeMax);
  (axis == 1 ? labXPos : labYPos)->SetCaption(IntToStr(code));
  // The label follows the slider even while tracking is off; only the volts wait for tracking.
  if (!TrackEnabled) return;
  Volts(axis) = VoltsOfCode(code);
  UpdateRangeControls(axis);
}

void TScaleForm::RefuseInput(TEdit* edit) {
  // The flag tells bitbtnOKClick that a rule refused its field while the focus was being cleared.
  inputRefused_ = true;
  Application->MessageBox(kInputErrorText, "Input Error", MB_OK);
  SetActiveControl(edit);
  edit->SelectAll();
}

void TScaleForm::edtRangeVExit(TObject* Sender) {
  auto* edit = dynamic_cast<TEdit*>(Sender);
  if (!edit) return;
  const int axis = edit == edtXRangeV ? 1 : 2;
  double v = 0;
  if (!TryStrToFloat(edit->Text(), v) || !std::isfinite(v)) {
    RefuseInput(edit);
    return;
  }
  // Out of range, the volts are set to fixed ends: above kRangeCodeMax to 10 V and below
  // kRangeCodeMin to 3 V, with the code held to match.
  int code = RangeCodeTruncated(v);
  if (code > kRangeCodeMax) {
    code = kRangeCodeMax;
    v = 10.0;
  } else if (code < kRangeCodeMin) {
    code = kRangeCodeMin;
    v = 3.0;
  }
  Volts(axis) = v;
  // Tracking is off while the slider moves, so its change handler does not replace the typed
  // volts. The position is the code divided by TrackStep, truncated.
  TrackEnabled = false;
  (axis == 1 ? trkbarXRange : trkbarYRange)->SetPosition(code / TrackStep);
  UpdateRangeControls(axis);
  TrackEnabled = true;
}

void TScaleForm::edtRangeDistExit(TObject* Sender) {
  auto* edit = dynamic_cast<TEdit*>(Sender);
  if (!edit) return;
  double d = 0;
  // Only checked here; the distance is read again when the calibration is saved.
  if (!TryStrToFloat(edit->Text(), d) || !std::isfinite(d)) RefuseInput(edit);
}

TUpDown* TScaleForm::UpDownOf(TEdit* edit) const {
  // Searches all ten up-downs by their associate and returns null for an edit without one.
  for (TUpDown* u : {updnAbAX, updnAbAX1, updnAbAY, updnAbAY1, updnLiAX, updnLiAY, updnGrAX,
                     updnGrAX1, updnGrAY, updnGrAY1})
    if (u->Associate() == edit) return u;
  return nullptr;
}

double& TScaleForm::RunTimeOf(TEdit* edit) const {
  if (edit == edtAbAX1) return AberrationAdAX1;
  if (edit == edtAbAY1) return AberrationAdAY1;
  if (edit == edtGrAX) return AberrationGrAX;
  if (edit == edtGrAY) return AberrationGrAY;
  if (edit == edtGrAX1) return AberrationGrAX1;
  // Any edit other than the five named falls through to AberrationGrAY1, so callers pass only the
  // six run-time edits.
  return AberrationGrAY1;
}

bool TScaleForm::CoefficientRule(TEdit* edit, TUpDown* updn) {
  int value = 0;
  // Unlike RefuseInput, a non-integer here gets no message box: it only marks the refusal and
  // returns the focus.
  if (!TryStrToInt(edit->Text(), value)) {
    inputRefused_ = true;
    SetActiveControl(edit);
    edit->SelectAll();
    return false;
  }
  // Held at both ends: below the minimum the mirror is driven as far past as above it.
  if (updn && value != updn->Position()) edit->SetText(IntToStr(updn->Position()));
  LayoutPreview();
  return true;
}

void TScaleForm::TakeRunTimeValues() {
  for (TEdit* edit : {edtAbAX1, edtAbAY1, edtGrAX, edtGrAX1, edtGrAY, edtGrAY1}) {
    int shown = 0;
    // A field that is no integer leaves its global as it was.
    if (TryStrToInt(edit->Text(), shown)) RunTimeOf(edit) = shown;
  }
}

TNotifyEvent TScaleForm::ExitRule(Handler rule) {
  return [this, rule](TObject* sender) {
    // A rule is skipped when the focus is moving to Cancel, so cancelling never shows an input
    // error.
    if (ActiveControl() != bitbtnCancel) (this->*rule)(sender);
  };
}

void TScaleForm::edtCoefficientExit(TObject* Sender) {
  auto* edit = dynamic_cast<TEdit*>(Sender);
  if (edit) CoefficientRule(edit, UpDownOf(edit));
}

// The fields whose exit sets a run-time value: a text that is no integer is refused with
// the input box and leaves the value as it was; a number takes the value the field shows
// once its rule has held it.
void TScaleForm::edtAbAX1Exit(TObject* Sender) {
  auto* edit = dynamic_cast<TEdit*>(Sender);
  if (!edit) return;
  int value = 0;
  if (!TryStrToInt(edit->Text(), value)) {
    RefuseInput(edit);
    return;
  }
  CoefficientRule(edit, UpDownOf(edit));
  // Copies all six run-time fields, not only the one left.
  TakeRunTimeValues();
}

void TScaleForm::edtGrExit(TObject* Sender) { edtAbAX1Exit(Sender); }

void TScaleForm::edtEnterKeyPress(TObject* Sender, char& Key) {
  if (!Sender || Key != '\r') return;
  // The key is swallowed so Enter does not reach the dialog's default handling; moving the focus
  // then runs the field's exit rule.
  Key = 0;
  SetActiveControl(edtCFocus);
}

void TScaleForm::updnExit(TObject* Sender) {
  if (Sender) LayoutPreview();
}

void TScaleForm::updnClick(TObject* Sender) {
  if (!Sender) return;
  TakeRunTimeValues();
  LayoutPreview();
}

void TScaleForm::radgrpAbAdPowerClick(TObject* Sender) {
  if (!Sender) return;
  // Item 0 gives power 2 and item 1 gives 3.
  AberrationAdPower = radgrpAbAdPower->ItemIndex() + 2;
  LayoutPreview();
}

void TScaleForm::radgrpLiAdPowerClick(TObject* Sender) {
  if (!Sender) return;
  // Item 0 gives power 1 and item 1 gives 2.
  LinearAdPower = radgrpLiAdPower->ItemIndex() + 1;
  LayoutPreview();
}

namespace {

// An X=Y lock: the Y up-downs follow the X ones whether it is set or cleared.
void Lock(TCheckBox* box, std::initializer_list<std::pair<TUpDown*, TUpDown*>> pairs) {
  for (const auto& [x, y] : pairs) {
    // The Y up-down is disabled while the lock is set and enabled when it is cleared. Either way
    // it takes the X position.
    y->SetEnabled(!box->Checked());
    y->SetPosition(x->Position());
  }
}

}  // namespace

void TScaleForm::chkboxAbXequalYClick(TObject* Sender) {
  if (!Sender) return;
  Lock(chkboxAbXequalY, {{updnAbAX, updnAbAY}, {updnAbAX1, updnAbAY1}});
  // After the lock, the Y values are copied into the run-time globals. The linear lock below
  // copies nothing, since the linear values are not run-time fields.
  TakeRunTimeValues();
}

void TScaleForm::chkboxLiXequalYClick(TObject* Sender) {
  if (Sender) Lock(chkboxLiXequalY, {{updnLiAX, updnLiAY}});
}

void TScaleForm::chkboxGrXequalYClick(TObject* Sender) {
  if (!Sender) return;
  Lock(chkboxGrXequalY, {{updnGrAX, updnGrAY}, {updnGrAX1, updnGrAY1}});
  TakeRunTimeValues();
}

// ---- Writing back ----------------------------------------------------------------------------

bool TScaleForm::SaveCalibration() {
  // Without a system parameter set, nothing is saved and the dialog stays open.
  if (!SystemParameters) return false;
  // Every field converts before the first key is written: a refused field writes nothing.
  double dX = 0, dY = 0;
  for (auto [edit, value] : {std::pair{edtXRangeDist, &dX}, std::pair{edtYRangeDist, &dY}})
    if (!TryStrToFloat(edit->Text(), *value) || !std::isfinite(*value)) {
      RefuseInput(edit);
      return false;
    }
  // These five are read from their texts. The +X/+Y aberration, +Y gradient and linear values are
  // taken from their up-down positions instead.
  int abAX1 = 0, abAY1 = 0, grAX = 0, grAX1 = 0, grAY1 = 0;
  for (auto [edit, value] : {std::pair{edtAbAX1, &abAX1}, std::pair{edtAbAY1, &abAY1},
                             std::pair{edtGrAX, &grAX}, std::pair{edtGrAX1, &grAX1},
                             std::pair{edtGrAY1, &grAY1}})
    if (!TryStrToInt(edit->Text(), *value)) {
      RefuseInput(edit);
      return false;
    }
  SystemParameterArray& set = *SystemParameters;
  // Volts are capped at 10 and stored times 20000, rounded. Examples: 7.5 V stores 150000, and 12
  // V is capped to 200000.
  set.SetInt("MarkMaxXVol", RoundHalfUp(std::min(XRangeVolt, 10.0) * 20000));
  set.SetInt("MarkMaxYVol", RoundHalfUp(std::min(YRangeVolt, 10.0) * 20000));
  set.SetFloat("ScanActualSizeX", dX);
  // The actual size is written both as the scan size and as the mark maximum, and the mark scales
  // are reset to 100.
  set.SetFloat("MarkMaxX", dX);
  set.SetFloat("ScanActualSizeY", dY);
  set.SetFloat("MarkMaxY", dY);
  set.SetFloat("MarkScaleX", 100);
  set.SetFloat("MarkScaleY", 100);
  set.SetInt("AberrationAdPower", radgrpAbAdPower->ItemIndex() + 2);
  set.SetFloat("AberrationAdAX", updnAbAX->Position());
  set.SetFloat("AberrationAdAX1", abAX1);
  set.SetFloat("AberrationAdAY", updnAbAY->Position());
  set.SetFloat("AberrationAdAY1", abAY1);
  set.SetFloat("AberrationGrAX", grAX);
  set.SetFloat("AberrationGrAX1", grAX1);
  set.SetFloat("AberrationGrAY", updnGrAY->Position());
  set.SetFloat("AberrationGrAY1", grAY1);
  set.SetInt("LinearAdPower", radgrpLiAdPower->ItemIndex() + 1);
  set.SetFloat("LinearAdAX", updnLiAX->Position());
  set.SetFloat("LinearAdAY", updnLiAY->Position());
  // What start-up would hold the keys to, they are held to now: the run-time values follow.
  marking_ui::ShowHeldValues(kStoredHeldLead, HoldCalibrationLimits(set));
  // The labels read 32768 at 10 V; the limit is a 16-bit mirror code.
  LimitValue = std::min(std::max(LabelNumber(labXPos), LabelNumber(labYPos)), kRangeCodeMax);
  // Applied last, so the run-time values follow the set as it was held.
  ApplySystemParameters();
  return true;
}

void TScaleForm::bitbtnOKClick(TObject* Sender) {
  if (!Sender) return;
  // The edit being left runs its rule first; a refused text keeps the dialog open.
  inputRefused_ = false;
  SetActiveControl(nullptr);
  // mrNone cancels the close that OK's mrOk would otherwise cause.
  if (inputRefused_ || !SaveCalibration()) SetModalResult(mrNone);
}

// ---- Sketch ----------------------------------------------------------------------------------

CalibrationSketch TScaleForm::Sketch() const {
  // Built from the up-down positions and run-time values each time, so layout and paint see the
  // same geometry.
  CalibrationSketch s;
  s.width = pntboxPrev->Width();
  s.height = pntboxPrev->Height();
  s.liAX = updnLiAX->Position();
  s.liAY = updnLiAY->Position();
  s.abAX = updnAbAX->Position();
  s.abAY = updnAbAY->Position();
  s.linearPower = LinearAdPower;
  s.aberrationPower = AberrationAdPower;
  s.xVolt = XRangeVolt;
  s.yVolt = YRangeVolt;
  return s;
}

void TScaleForm::LayoutPreview() {
  // Painting uses the rectangle stored here, so each change lays out first and then invalidates.
  PreviewRect = LayoutCalibrationFrame(Sketch());
  pntboxPrev->Invalidate();
}

void TScaleForm::PaintPreview(TObject* Sender) {
  if (Sender) PaintCalibrationSketch(*pntboxPrev->Canvas, Sketch(), PreviewRect);
}

// ---- Test squares ----------------------------------------------------------------------------

void TScaleForm::MarkTestSquares() {
  // Without the private engine (FormCreate returned early) nothing is marked.
  if (!ScaleLayerMark) return;
  // A lens test: flat squares whatever the mark type, parked at the origin however they end.
  MarkingRun run(RunStart::Window, RunMotion::Flat);
  if (!run) return;
  // However the squares end, the values are put back.
  struct Restore {
    // Captured when the run starts. The destructor writes these back on every return below,
    // including the out-of-range one.
    double linearAX = LinearAdAX, abAX = AberrationAdAX, abAY = AberrationAdAY;
    std::int32_t linearAY = LinearAdAY;
    ~Restore() {
      LinearAdAX = linearAX;
      LinearAdAY = linearAY;
      AberrationAdAX = abAX;
      AberrationAdAY = abAY;
    }
  } restore;
  // The test marks with the values the up-downs show now, not with the committed values.
  LinearAdAX = updnLiAX->Position();
  LinearAdAY = updnLiAY->Position();
  AberrationAdAX = updnAbAX->Position();
  AberrationAdAY = updnAbAY->Position();
  // The corners of square i in engine codes.
  const auto square = [this](int i) {
    // With a count of 5, the squares have 1/5 to 5/5 of the range as half-sides and nest around
    // kEngineCentre.
    const int hx = TestSquareHalf(i, TestCount, XRangeVolt);
    const int hy = TestSquareHalf(i, TestCount, YRangeVolt);
    return std::array<double, 4>{double(kEngineCentre - hx), double(kEngineCentre - hy),
                                 double(kEngineCentre + hx), double(kEngineCentre + hy)};
  };
  // Every square is checked before the first is marked.
  for (int i = 1; i <= TestCount; ++i) {
    const auto [x0, y0, x1, y1] = square(i);
    // All squares are checked before any is marked, so an out-of-range set marks none.
    if (CLayerMark::FrameLeavesCodes(x0, y0, x1, y1, 1)) {
      Application->MessageBox("测试方框超出振镜范围，不能标刻：请减小范围或零点偏移。", "标刻",
                              MB_OK | MB_ICONWARNING);
      return;
    }
  }
  run.ParkAtOrigin();
  run.PointerOffForRun();
  bitbtnStop->SetEnabled(true);
  // Stop is enabled only for this run and disabled however the run closes.
  run.OnClose([this] { bitbtnStop->SetEnabled(false); });
  SetLaserPowerMode(0, -1);
  // The squares are marked with pen 0 of the private engine.
  ScaleLayerMark->SelectPen(0);
  for (int i = 1; i <= TestCount; ++i) {
    const auto [x0, y0, x1, y1] = square(i);
    ScaleLayerMark->MarkFrame(x0, y0, x1, y1, 1);
    // A stop is checked after each square, so the remaining squares are skipped.
    if (MarkingRun::StopAsked()) break;
  }
}

void TScaleForm::RunTest(int count) {
  // Moving the focus first makes a pending field rule run before the warning appears.
  SetActiveControl(edtCFocus);
  if (Application->MessageBox("\n该操作将启动激光进行测试标刻！\n\n确定要继续吗？", "警告",
                              MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  // The count stays set after the test; the sketch does not use it.
  TestCount = count;
  MarkTestSquares();
}

void TScaleForm::bitbtnMarkTestClick(TObject* Sender) {
  if (Sender) RunTest(1);
}

void TScaleForm::bitbtnLinerTestClick(TObject* Sender) {
  // The linear test marks 5 nested squares; the other tests mark one.
  if (Sender) RunTest(5);
}

void TScaleForm::bitbtnStopClick(TObject* Sender) {
  if (Sender) MarkingRun::AskStop();
}

void TScaleForm::spbnParameterAClick(TObject* Sender) {
  if (!Sender || !ScaleLayerMark) return;
  try {
    // The dialog is freed when the scope ends, on the exception path too.
    auto dialog = std::make_unique<TfrmMarkParaSet>(this);
    dialog->ParamSet = ScaleLayerMark->Pens;
    // Only an OK reloads pen 0 into the private engine.
    if (dialog->ShowModal() == mrOk) ReloadPen0AfterConfirm(*ScaleLayerMark);
  } catch (const std::exception&) {
    Application->MessageBox("参数类出错，请退出程序，重新启动计算机再试！", "严重错误", MB_OK);
  }
}

// ---- Stored sets -----------------------------------------------------------------------------

bool TScaleForm::StoreSet(const AnsiString& path) {
  // The dialog's values are committed to the system parameters first. A refused field writes no
  // file.
  if (!SaveCalibration()) return false;
  if (SaveWholeSet(*SystemParameters, path)) return true;
  Application->MessageBox("无法写入设置文件 " + win::DisplayPath(path), "错误", MB_OK | MB_ICONERROR);
  return false;
}

void TScaleForm::btnSetAsDefaultClick(TObject* Sender) {
  if (!Sender) return;
  if (Application->MessageBox("\n该操作将改变系统的默认出厂设置！\n\n确定要继续吗？", "警告",
                              MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  // Runs only after the operator confirms the warning.
  StoreSet(CParameterArray::IniPath(kDefaultFile));
}

void TScaleForm::Button2Click(TObject* Sender) {
  if (!Sender) return;
  TSaveDialog dialog(this);
  if (ChooseCalibrationFile(dialog, "保存")) StoreSet(dialog.FileName());
}

void TScaleForm::btnLoadDefaultClick(TObject* Sender) {
  if (Sender) LoadCalibration(CParameterArray::IniPath(kDefaultFile));
}

void TScaleForm::Button1Click(TObject* Sender) {
  if (!Sender) return;
  TOpenDialog dialog(this);
  if (ChooseCalibrationFile(dialog, "导入")) LoadCalibration(dialog.FileName());
}

void TScaleForm::LoadCalibration(const AnsiString& path) {
  if (!SystemParameters) return;
  CalibrationValues read = ReadCalibrationFile(path);
  // The sliders are reset even when the file lacks the first key and the load stops right after.
  ResetSliders();
  if (!read.Has(ckMarkMaxXVol)) return;
  // Holds the read values to their limits and returns the names of those it held, shown after the
  // load.
  const std::vector<std::string> named = HoldCalibrationValues(read, *SystemParameters);
  // Each step takes its keys in the order they were read; the first value that was no
  // number ends the load there, with what came before it in place.
  struct Stop {};
  const auto value = [&](CalibrationKey key) {
    // The first missing key throws Stop. Everything shown before it stays, and the rest keeps its
    // old values.
    if (!read.Has(key)) throw Stop{};
    return read.value[key];
  };
  bool whole = true;
  try {
    XRangeVolt = value(ckMarkMaxXVol) * kVoltsPerRangeUnit;
    YRangeVolt = value(ckMarkMaxYVol) * kVoltsPerRangeUnit;
    ShowAxisRange(1);
    ShowAxisRange(2);
    edtXRangeDist->SetText(FloatToStr(value(ckMarkMaxX)));
    edtYRangeDist->SetText(FloatToStr(value(ckMarkMaxY)));
    AberrationAdPower = TruncToInt(value(ckAberrationAdPower));
    radgrpAbAdPower->SetItemIndex(AberrationAdPower - 2);
    const int xCode = RangeCodeTruncated(XRangeVolt), yCode = RangeCodeTruncated(YRangeVolt);
    SetLimits(updnAbAX, yCode, 1);
    SetLimits(updnAbAY, xCode, 1);
    AberrationAdAX = ShowValue(updnAbAX, edtAbAX, value(ckAberrationAdAX));
    // No up-down is passed, so the −X/−Y aberration fields show the exact value without limits.
    AberrationAdAX1 = ShowValue(nullptr, edtAbAX1, value(ckAberrationAdAX1));
    AberrationAdAY = ShowValue(updnAbAY, edtAbAY, value(ckAberrationAdAY));
    AberrationAdAY1 = ShowValue(nullptr, edtAbAY1, value(ckAberrationAdAY1));
    chkboxAbXequalY->SetChecked(false);
    LinearAdPower = TruncToInt(value(ckLinearAdPower));
    radgrpLiAdPower->SetItemIndex(LinearAdPower - 1);
    SetLimits(updnLiAX, xCode, 10);
    SetLimits(updnLiAY, yCode, 10);
    AberrationGrAX = ShowValue(updnGrAX, edtGrAX, value(ckAberrationGrAX));
    AberrationGrAX1 = ShowValue(updnGrAX1, edtGrAX1, value(ckAberrationGrAX1));
    AberrationGrAY = ShowValue(updnGrAY, edtGrAY, value(ckAberrationGrAY));
    AberrationGrAY1 = ShowValue(updnGrAY1, edtGrAY1, value(ckAberrationGrAY1));
    LinearAdAX = ShowValue(updnLiAX, edtLiAX, value(ckLinearAdAX));
    LinearAdAY = TruncToInt(ShowValue(updnLiAY, edtLiAY, value(ckLinearAdAY)));
    chkboxLiXequalY->SetChecked(false);
  } catch (const Stop&) {
    whole = false;
  }
  // Runs after both a whole and a partial load, so the slider tracking and the sketch are always
  // restored.
  TrackEnabled = true;
  LayoutPreview();
  const std::string lead = win::DisplayPath(path) + kHeldKeysTail;
  marking_ui::ShowHeldValues(lead.c_str(), named);
  // Reported after the held-values notice, naming the first text that was no number and its key.
  if (!whole)
    Application->HandleException(EConvertError("'" + read.badText + "' is not a valid number (" +
                                               read.badKey + ")"));
}

// ---- The menu command ------------------------------------------------------------------------

void mnuOpticalAdjustClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  // The pedal and sleep timers stay off while the dialog is open, so neither can act during
  // calibration.
  form.timSystem->SetEnabled(false);
  form.timSleep->SetEnabled(false);
  auto dialog = std::make_unique<TScaleForm>(&form);
  // Null when FormCreate found no engine with pens; then the dialog is not shown.
  if (dialog->ScaleLayerMark) {
    if (dialog->ShowModal() == mrOk) {
      // On OK, the view's field takes the new scan size and the view is refitted.
      FieldWidthUm = ScanSizeXUm;
      FieldHeightUm = ScanSizeYUm;
      form.FitView();
    } else {
      // Cancel puts back the correction values held when the dialog opened.
      dialog->RestoreCorrection();
    }
  }
  TMenuItem* pedal = form.MenuItem("mnuPedalEnabled");
  // The pedal timer resumes only if the pedal menu item exists and is checked; the sleep timer
  // always resumes.
  form.timSystem->SetEnabled(pedal && pedal->Checked());
  form.timSleep->SetEnabled(true);
}
