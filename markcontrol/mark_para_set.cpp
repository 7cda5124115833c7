// The pen parameter dialog: the form by device kind, showing and reading a set, the speed
// conversions, the limit check, choosing and saving a section.
#include "markcontrol/mark_para_set.h"

#include <cmath>
#include <vector>

#include "document/geometry.h"
#include "document/parameter_array.h"
#include "document/pen_keys.h"
#include "platform/vcl/vcl_form_building.h"
#include "platform/win/winpath.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/pen_set.h"
#include "marking/system_parameters.h"

namespace {

// The set file SetFile returns while BitmapMode is nonzero, so loading and saving a section in
// bitmap mode both go through this name.
constexpr char kBitmapFileName[] = "LayerPaBmpE.ini";
// The file FormShow lists the sections from in bitmap mode; that list feeds the section combo box.
constexpr char kBitmapSectionsFile[] = "LayerPaBmpE.INI";

using forms::Make;
using forms::MakeLabel;

// A caption and its field are shown or hidden together, so a field never stays visible without its
// label.
void ShowBoth(TControl* caption, TControl* field, bool visible) {
  caption->SetVisible(visible);
  field->SetVisible(visible);
}

// One laser field as the kind's row shows it; what the row leaves alone stays as built.
void ShowField(const PenFieldLook& look, const PenRange& range, TLabel* caption, TEdit* field) {
  // A field is hidden when the row does not show it, or when HardCtrlFlag lacks any bit of
  // shownWith. For example, shownWith 0x3 with flag 0x1 gives 0x1 != 0x3, so the field is hidden.
  // A shownWith of 0 always passes the bit test.
  if (!look.shown || (HardCtrlFlag & look.shownWith) != look.shownWith) {
    ShowBoth(caption, field, false);
    return;
  }
  // A null caption keeps the caption given when the control was built.
  if (look.caption) caption->SetCaption(look.caption);
  const char* hint = look.hint;
  // Free fields keep their enabled state. The other modes open the field only for ByAdjustPlsWidth
  // with AdjustPlsWidth nonzero; any other non-Free mode always locks it.
  if (look.edit != PenFieldEdit::Free) {
    const bool open = look.edit == PenFieldEdit::ByAdjustPlsWidth && AdjustPlsWidth != 0;
    field->SetEnabled(open);
    caption->SetEnabled(open);
    // A locked field shows its lockedHint when it has one, and the ordinary hint otherwise.
    if (!open && look.lockedHint) hint = look.lockedHint;
  }
  // The hint text is formatted with the range. A null hint leaves the field's existing hint in
  // place.
  if (hint) field->SetHint(PenFieldHint(hint, range));
}

// The value is meaningful only when this returns true.
bool IsNumber(const AnsiString& text, double& value) { return TryStrToFloat(text, value); }

// Replaces a text that is no number by the range's fallback; the value is what the text
// now says.
double NumberOr(AnsiString& text, const PenRange& range, bool& replaced) {
  // A valid number leaves replaced untouched, so one flag gathers the rewrites of several fields.
  double value = 0;
  if (IsNumber(text, value)) return value;
  text = FloatToStr(range.notNumber);
  replaced = true;
  return range.notNumber;
}

// The flag is set even when the new text equals the old one.
void Replace(AnsiString& text, double by, bool& replaced) {
  text = FloatToStr(by);
  replaced = true;
}

// The field held to the nearest limit of its range; returns the value it now holds.
double HoldPenField(AnsiString& text, const PenRange& range, bool& replaced) {
  // A non-number first becomes range.notNumber, and that fallback is then held to min and max like
  // any typed value. For example, with range 0..100, "120" becomes "100" and 100 is returned.
  const double v = NumberOr(text, range, replaced);
  // The comma operator rewrites the text and then returns the limit itself.
  if (v < range.min) return Replace(text, range.min, replaced), range.min;
  if (v > range.max) return Replace(text, range.max, replaced), range.max;
  return v;
}

void CheckPulseInPeriod(LaserFieldTexts& f, const PenRange& pulse, double frequency,
                        bool& replaced) {
  // The pulse width gets only the non-number fallback here; it is never held to the pulse range's
  // min and max.
  const double width = NumberOr(f.pulse, pulse, replaced);
  if (frequency > 0) {
    // 2000000 / f is the period in half microseconds: a width that reaches it is cut to
    // 98 % of the period.
    const double period = 2000000 / frequency;
    // The width in µs is doubled to compare it with the period in half µs. For example, at 20000
    // Hz the period is 100 (50 µs), and a 60 µs width gives 120 >= 100, so it is cut to trunc(100
    // × 0.49) = 49 µs.
    if (2 * width >= period) {
      const auto cut = static_cast<std::int64_t>(std::trunc(std::trunc(period) * 0.49));
      // The cut reaches 0 only at very high frequencies, where the period is below about 2.04; the
      // width then becomes 5 instead.
      Replace(f.pulse, cut == 0 ? 5 : static_cast<double>(cut), replaced);
    }
  } else if (width != 0) {
    // When there is no positive frequency (a kind without a frequency key passes 0), any nonzero
    // width becomes 0.
    Replace(f.pulse, 0, replaced);
  }
}

// Power is checked first, then frequency, so the held frequency, not the typed one, decides the
// pulse check.
void CheckLaserFields(BYTE deviceType, LaserFieldTexts& f, bool& replaced) {
  const PenKindLimits& kind = PenLimitsFor(deviceType);
  if (kind.power.key) HoldPenField(f.power, kind.power, replaced);
  const double frequency = kind.frequency.key ? HoldPenField(f.frequency, kind.frequency, replaced) : 0;
  // A kind with neither rule leaves the pulse text as typed, even when it is no number.
  if (kind.pulseWithinPeriod) {
    CheckPulseInPeriod(f, kind.pulse, frequency, replaced);
  } else if (kind.fixedPulse != 0) {
    // Any other number, the non-number fallback included, is replaced by the kind's fixed pulse.
    if (NumberOr(f.pulse, kind.pulse, replaced) != kind.fixedPulse)
      Replace(f.pulse, kind.fixedPulse, replaced);
  }
}

}  // namespace

// ---- Rules ----------------------------------------------------------------------------------

double SpeedFieldValue(const AnsiString& text) {
  // HeldSpeed gets whether the text parsed as well as the value, so an empty or non-numeric text
  // is settled there for the active device type.
  double v = 0;
  const bool isNumber = TryStrToFloat(text, v);
  return HeldSpeed(v, isNumber, ActiveDeviceType);
}

// The texts are corrected in place; the caller must copy them back into its fields. The result is
// true when any laser text was rewritten.
bool CheckPenLimits(BYTE deviceType, LaserFieldTexts& fields) {
  bool replaced = false;
  CheckLaserFields(deviceType, fields, replaced);
  return replaced;
}

// Only numbers above kMaxPenWaitUs are cut. Non-numbers and negatives pass unchanged.
bool CheckPenDelays(DelayFieldTexts& f) {
  bool replaced = false;
  for (AnsiString* text : {&f.bigAngleDelay, &f.onDelayBef, &f.longJumpDelay, &f.onDelayEnd}) {
    double v = 0;
    if (IsNumber(*text, v) && v > kMaxPenWaitUs) Replace(*text, kMaxPenWaitUs, replaced);
  }
  return replaced;
}

// WholePart accepts a decimal text and truncates it toward zero, so "20000.7" stores 20000. Int
// needs integer text, and StrToInt raises EConvertError for "1.5".
void WritePenFields(CParameterArray& pens, const PenFieldTexts& f) {
  using namespace pen_key;
  enum class As { Float, WholePart, Int };
  struct Field {
    const char* key;
    const AnsiString& text;
    As as;
  };
  const Field fields[kPenKeyCount] = {
      {kLaserPower, f.laserPower, As::Float},      {kQFrequency, f.qFrequency, As::WholePart},
      {kPulseOcuS, f.pulseOcuS, As::WholePart},    {kPOnDelayMid, f.onDelayMid, As::Int},
      {kPOnStepLong, f.onStep, As::Float},         {kPOffDelayMid, f.offDelayMid, As::Int},
      {kPOffStepLong, f.offStep, As::Float},       {kPOnDelayBef, f.onDelayBef, As::Int},
      {kPOnDelayEnd, f.onDelayEnd, As::Int},       {kBigAngleDelay, f.bigAngleDelay, As::Int},
      {kPLongJumpDelay, f.longJumpDelay, As::Int}, {kPlaserspeed, f.markSpeed, As::Int},
      {kPlaseroffspeed, f.jumpSpeed, As::Int}};
  // Every field converts before the first is written: a set is never left half changed.
  double values[kPenKeyCount];
  for (int i = 0; i < kPenKeyCount; ++i) {
    const Field& field = fields[i];
    if (field.as == As::Int) {
      values[i] = StrToInt(field.text);
      continue;
    }
    const double v = StrToFloat(field.text);
    // This keeps the later int32 cast in range. A NaN also fails the test and throws.
    if (field.as == As::WholePart && !(std::fabs(v) < 2147483648.0))
      throw EConvertError("'" + field.text + "' is not a valid integer value");
    values[i] = field.as == As::WholePart ? std::trunc(v) : v;
  }
  // Float fields are stored with SetFloat; WholePart and Int fields are stored as int32.
  for (int i = 0; i < kPenKeyCount; ++i) {
    if (fields[i].as == As::Float)
      pens.SetFloat(fields[i].key, values[i]);
    else
      pens.SetInt(fields[i].key, static_cast<std::int32_t>(values[i]));
  }
  pens.SetModified(0);
}

// The copy is taken before SelectPen(0). Success returns at once; a failure brings back both the
// copied values and its section name.
void ReloadPen0AfterConfirm(CLayerMark& engine) {
  // A failed reload leaves zeros in the set, which the next dialog would show.
  const CParameterArray confirmed(*engine.Pens);
  if (engine.SelectPen(0)) return;
  engine.Pens->Assign(confirmed);
  engine.Pens->SetSectionName(confirmed.GetSectionName());
}

// ---- Form -----------------------------------------------------------------------------------

TfrmMarkParaSet::TfrmMarkParaSet(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmMarkParaSet");
  SetCaption("参数调整");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 420, 330);
  BuildControls();
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& can) { FormCloseQuery(s, can); };
  // DoCreate runs last, so FormCreate finds every control already built and can hide or relabel
  // them.
  DoCreate();
}

void TfrmMarkParaSet::BuildControls() {
  // Every field made here, the speed fields included, gets the key filter and the exit handling.
  auto edit = [this](TWinControl* parent, const char* name, int left, int top) {
    TEdit* e = Make<TEdit>(this, parent, name, left, top, 80, 21);
    e->OnKeyPress = [this](TObject* s, char& k) { EdtPOnStepKeyPress(s, k); };
    e->OnExit = [this](TObject* s) { EdtPOnStepExit(s); };
    return e;
  };
  gbPower = Make<TGroupBox>(this, this, "gbPower", 8, 8, 196, 110);
  gbPower->SetCaption("功率参数");
  lbLaserPower = MakeLabel(this, gbPower, "lbLaserPower", "功率(%)", 8, 22, 80);
  EdtLaserPower = edit(gbPower, "EdtLaserPower", 100, 20);
  lbLaserQFreq = MakeLabel(this, gbPower, "lbLaserQFreq", "频率(Hz)", 8, 50, 80);
  EdtLaserQFreq = edit(gbPower, "EdtLaserQFreq", 100, 48);
  lbPulseWidth = MakeLabel(this, gbPower, "lbPulseWidth", "脉宽(us)", 8, 78, 80);
  EdtPulseWidth = edit(gbPower, "EdtPulseWidth", 100, 76);

  gbAdvanced = Make<TGroupBox>(this, this, "gbAdvanced", 8, 124, 196, 138);
  gbAdvanced->SetCaption("高级参数(us)");
  struct Delay { const char* label; const char* caption; const char* name; const char* hint; TEdit** field; };
  // Each row builds one label and one field and stores the field through its member pointer. Rows
  // are 28 pixels apart, at tops 22, 50, 78 and 106.
  const Delay delays[] = {
      {"lbBigADelay", "拐角延时", "EdtBigADelay", "两线之间夹角大于135度时，增加的时间", &EdtBigADelay},
      {"lbPOnDelayBef", "跳跃延时", "EdtPOnDelayBef", "发送指令结束与出激光之间的时间", &EdtPOnDelayBef},
      {"lbPLongJump", "激光开延时", "EdtPLongJump", "出激光后与发出指令之间的时间", &EdtPLongJump},
      {"lbPOnDelayEnd", "激光关延时", "EdtPOnDelayEnd", "指令发送结束后与关闭激光之间的时间", &EdtPOnDelayEnd}};
  int top = 22;
  for (const Delay& d : delays) {
    MakeLabel(this, gbAdvanced, d.label, d.caption, 8, top + 2, 80);
    *d.field = edit(gbAdvanced, d.name, 100, top);
    (*d.field)->SetHint(d.hint);
    (*d.field)->SetShowHint(true);
    top += 28;
  }

  gbSets = Make<TGroupBox>(this, this, "gbSets", 212, 8, 196, 138);
  cbLayerPaName = Make<TComboBox>(this, gbSets, "cbLayerPaName", 8, 20, 140, 21);
  cbLayerPaName->SetStyle(csDropDownList);
  cbLayerPaName->OnChange = [this](TObject* s) { cbLayerPaNameChange(s); };
  spbnSave = Make<TSpeedButton>(this, gbSets, "spbnSave", 156, 18, 32, 24);
  spbnSave->SetCaption("存盘");
  spbnSave->SetHint("存盘");
  spbnSave->SetShowHint(true);
  spbnSave->OnClick = [this](TObject* s) { spbnSaveClick(s); };
  MakeLabel(this, gbSets, "lbMarkSpeed", "标刻速度", 8, 56, 88);
  leMarkSpeed = edit(gbSets, "leMarkSpeed", 100, 54);
  MakeLabel(this, gbSets, "lbJumpSpeed", "空走速度", 8, 86, 88);
  leJumpSpeed = edit(gbSets, "leJumpSpeed", 100, 84);
  // A length of 4 keeps typed speeds at 9999 or below.
  for (TEdit* speed : {leMarkSpeed, leJumpSpeed}) speed->SetMaxLength(4);
  // The defaults are set before OnChange is hooked, so building the form does not recompute any
  // step or delay.
  leMarkSpeed->SetText("100");
  leJumpSpeed->SetText("1000");
  leMarkSpeed->OnChange = [this](TObject* s) { leMarkSpeedChange(s); };
  leJumpSpeed->OnChange = [this](TObject* s) { leJumpSpeedChange(s); };

  gbBasic = Make<TGroupBox>(this, this, "gbBasic", 212, 152, 196, 110);
  gbBasic->SetCaption("基本参数");
  // The group stays hidden, yet ShowSet and WritePenFields still read and write its fields, and
  // the speed handlers fill them.
  gbBasic->SetVisible(false);
  MakeLabel(this, gbBasic, "lbPOnStep", "标刻步长", 8, 22, 88);
  EdtPOnStep = edit(gbBasic, "EdtPOnStep", 100, 20);
  MakeLabel(this, gbBasic, "lbPOnDelayMid", "标刻延时", 8, 46, 88);
  EdtPOnDelayMid = edit(gbBasic, "EdtPOnDelayMid", 100, 44);
  MakeLabel(this, gbBasic, "lbPOffStep", "空走步长", 8, 70, 88);
  EdtPOffStep = edit(gbBasic, "EdtPOffStep", 100, 68);
  MakeLabel(this, gbBasic, "lbPOffDelay", "空走延时", 8, 94, 88);
  EdtPOffDelay = edit(gbBasic, "EdtPOffDelay", 100, 92);

  BitBtnExit = Make<TBitBtn>(this, this, "BitBtnExit", 212, 280, 90, 28);
  BitBtnExit->SetCaption("确认");
  // Closing with this result is still subject to FormCloseQuery.
  BitBtnExit->SetModalResult(mrOk);
  BitBtnExit->OnClick = [this](TObject* s) { BitBtnExitClick(s); };
  // Both Esc and Enter cancel: only "确认" checks and stores the values.
  BitBtn1 = Make<TBitBtn>(this, this, "BitBtn1", 312, 280, 90, 28);
  BitBtn1->SetCaption("取消");
  BitBtn1->SetModalResult(mrCancel);
  BitBtn1->SetCancel(true);
  BitBtn1->SetDefault(true);
}

void TfrmMarkParaSet::FormCreate(TObject*) {
  // FormShow keeps a BitmapMode of 1 that the caller sets after creation.
  BitmapMode = 0;
  gbPower->SetVisible(true);
  const CLaserSource& source = ActiveLaserSource();
  const PenDialogLook& look = source.Row().pen;
  // The power group is hidden when the row does not show it, or when the row needs hardware
  // control and HardCtrlFlag is 0.
  if (!look.shown || (look.needsHardCtrl && HardCtrlFlag == 0)) gbPower->SetVisible(false);
  const PenKindLimits& limits = source.Limits();
  ShowField(look.power, limits.power, lbLaserPower, EdtLaserPower);
  ShowField(look.frequency, limits.frequency, lbLaserQFreq, EdtLaserQFreq);
  ShowField(look.pulse, limits.pulse, lbPulseWidth, EdtPulseWidth);
  for (TEdit* e : {EdtLaserPower, EdtLaserQFreq, EdtPulseWidth}) e->SetShowHint(true);
}

void TfrmMarkParaSet::FormShow(TObject*) {
  // ParamSet must be set before the dialog is shown.
  if (!ParamSet) throw Exception("No target layer parameter class");
  // Any value other than 1 is taken as 0.
  if (BitmapMode != 1) BitmapMode = 0;
  forms::CentreOnScreen(*this);
  Modified = 0;
  ShowSet();
  // The flag is cleared again after ShowSet, so the set just shown counts as unmodified whatever
  // its text changes set off.
  Modified = 0;
  cbLayerPaName->Items->Clear();
  if (BitmapMode) {
    ParamSet->ReadIniSections(cbLayerPaName->Items, kBitmapSectionsFile);
  } else {
    for (int pen = 0; pen < kPenCount; ++pen)
      cbLayerPaName->Items->Add(kPenSectionPrefix + IntToStr(pen));
  }
  // A section name that is not in the list gives index -1, so no item is chosen.
  cbLayerPaName->SetItemIndex(cbLayerPaName->Items->IndexOf(ParamSet->GetSectionName()));
  ShowSetCaption();
}

void TfrmMarkParaSet::ShowSet() {
  using namespace pen_key;
  const CParameterArray& s = *ParamSet;
  EdtLaserPower->SetText(FormatFloat("0.0", s.GetFloat(kLaserPower)));
  EdtLaserQFreq->SetText(IntToStr(s.GetInt(kQFrequency)));
  EdtPulseWidth->SetText(FormatFloat("0", s.GetFloat(kPulseOcuS)));
  EdtPOnDelayMid->SetText(IntToStr(s.GetInt(kPOnDelayMid)));
  EdtPOnStep->SetText(FloatToStr(s.GetFloat(kPOnStepLong)));
  EdtPOffDelay->SetText(IntToStr(s.GetInt(kPOffDelayMid)));
  EdtPOffStep->SetText(FloatToStr(s.GetFloat(kPOffStepLong)));
  EdtPOnDelayBef->SetText(IntToStr(s.GetInt(kPOnDelayBef)));
  EdtPOnDelayEnd->SetText(IntToStr(s.GetInt(kPOnDelayEnd)));
  EdtBigADelay->SetText(IntToStr(s.GetInt(kBigAngleDelay)));
  EdtPLongJump->SetText(IntToStr(s.GetInt(kPLongJumpDelay)));
  // A speed that differs from what its field shows recomputes that speed's step and delay.
  leMarkSpeed->SetText(IntToStr(s.GetInt(kPlaserspeed)));
  // The speeds are set last, so any step and delay they recompute replace the stored values just
  // shown.
  leJumpSpeed->SetText(IntToStr(s.GetInt(kPlaseroffspeed)));
}

PenFieldTexts TfrmMarkParaSet::FieldTexts() const {
  // The order must match PenFieldTexts, which WritePenFields reads by field. Note that
  // EdtPOffDelay supplies the off delay.
  return {EdtLaserPower->Text(),  EdtLaserQFreq->Text(), EdtPulseWidth->Text(),
          EdtPOnDelayMid->Text(), EdtPOnStep->Text(),    EdtPOffDelay->Text(),
          EdtPOffStep->Text(),    EdtPOnDelayBef->Text(), EdtPOnDelayEnd->Text(),
          EdtBigADelay->Text(),   EdtPLongJump->Text(),  leMarkSpeed->Text(),
          leJumpSpeed->Text()};
}

// Because WritePenFields converts every field before writing any, a conversion error leaves
// ParamSet exactly as it was.
bool TfrmMarkParaSet::ReadSet() {
  try {
    WritePenFields(*ParamSet, FieldTexts());
  } catch (const EConvertError& e) {
    Application->ShowException(e);
    return false;
  }
  return true;
}

void TfrmMarkParaSet::ShowSetCaption() { SetCaption("参数：" + ParamSet->GetSectionName()); }

const char* TfrmMarkParaSet::SetFile() const { return BitmapMode ? kBitmapFileName : kPenFileName; }

void TfrmMarkParaSet::leMarkSpeedChange(TObject*) {
  // The conversion runs on every text change, and it uses the mean millimetres per code.
  const StepAndDelay s = MarkSpeedSteps(SpeedFieldValue(leMarkSpeed->Text()), MeanMmPerCode());
  EdtPOnStep->SetText(IntToStr(s.step));
  EdtPOnDelayMid->SetText(IntToStr(s.delayUs));
}

void TfrmMarkParaSet::leJumpSpeedChange(TObject*) {
  const StepAndDelay s = JumpSpeedSteps(SpeedFieldValue(leJumpSpeed->Text()), MeanMmPerCode());
  EdtPOffStep->SetText(IntToStr(s.step));
  EdtPOffDelay->SetText(IntToStr(s.delayUs));
}

void TfrmMarkParaSet::EdtPOnStepKeyPress(TObject*, char& Key) {
  // Only digits, the point and backspace get through; a minus sign is dropped. Pasted text does
  // not go through this filter.
  if ((Key >= '0' && Key <= '9') || Key == '.' || Key == '\b') return;
  Key = 0;
}

void TfrmMarkParaSet::EdtPOnStepExit(TObject* Sender) {
  auto* edit = dynamic_cast<TEdit*>(Sender);
  if (!edit) return;
  double value = 0;
  if (TryStrToFloat(edit->Text(), value)) {
    // A negative value that reached the field is turned into its magnitude.
    edit->SetText(FloatToStr(std::fabs(value)));
  } else {
    // A non-number keeps the focus and is selected for retyping.
    edit->SetFocus();
    edit->SelectAll();
  }
  // The set counts as modified on any exit, even when nothing changed.
  Modified = 1;
}

void TfrmMarkParaSet::cbLayerPaNameChange(TObject*) {
  const int chosen = cbLayerPaName->ItemIndex();
  // An index of -1 (no choice) does nothing.
  if (chosen < 0) return;
  if (Modified == 1 &&
      Application->MessageBox("当前参数已经改变，要保存它吗？", "问题",
                              MB_YESNO | MB_ICONQUESTION) == IDYES) {
    // Saved under the section the values belong to, not the one just chosen.
    cbLayerPaName->SetItemIndex(-1);
    // SaveSet renames the set only for an index >= 0, so the save keeps the current section name.
    SaveSet();
    cbLayerPaName->SetItemIndex(chosen);
  }
  const AnsiString section = cbLayerPaName->Items->Strings(chosen);
  // A copy is taken before loading, so a failed load can bring the values back.
  const CParameterArray before(*ParamSet);
  if (LoadPenFileSection(*ParamSet, SetFile(), section.c_str(), BitmapMode != 0)) {
    ShowSet();
    Modified = 0;
  } else {
    // A section the file lacks loads as zeros; the set is the caller's pen, so it keeps its
    // values, as the fields keep theirs.
    ParamSet->Assign(before);
    // After a failed load the set carries kFirstPenSection as its name, not the name it had
    // before.
    ParamSet->SetSectionName(kFirstPenSection);
  }
  ShowSetCaption();
}

bool TfrmMarkParaSet::SaveSet() {
  // Focus leaves the field being edited first, so that field's exit handling has run before the
  // texts are read.
  SetActiveControl(nullptr);
  const int chosen = cbLayerPaName->ItemIndex();
  if (chosen >= 0) ParamSet->SetSectionName(cbLayerPaName->Items->Strings(chosen));
  if (!ReadSet()) return false;
  // A failed write leaves Modified set and names the file the set was to be written to.
  if (!ParamSet->SaveToIni(SetFile(), 0)) {
    Application->MessageBox("无法写入设置文件 " + win::DisplayPath(CParameterArray::IniPath(SetFile())), "错误",
                            MB_OK | MB_ICONERROR);
    return false;
  }
  Modified = 0;
  ShowSetCaption();
  return true;
}

void TfrmMarkParaSet::spbnSaveClick(TObject* Sender) {
  // A call without a sender saves nothing.
  if (Sender) SaveSet();
}

void TfrmMarkParaSet::CheckLimits() {
  // The checks work on copies of the texts; all seven are written back afterwards, changed or not.
  LaserFieldTexts fields{EdtLaserPower->Text(), EdtLaserQFreq->Text(), EdtPulseWidth->Text()};
  DelayFieldTexts delays{EdtBigADelay->Text(), EdtPOnDelayBef->Text(), EdtPLongJump->Text(),
                         EdtPOnDelayEnd->Text()};
  const bool laser = CheckPenLimits(ActiveDeviceType, fields);
  // The bitwise | makes sure the delays are checked even when a laser field was already reset.
  LimitReset = laser | CheckPenDelays(delays) ? 1 : 0;
  EdtLaserPower->SetText(fields.power);
  EdtLaserQFreq->SetText(fields.frequency);
  EdtPulseWidth->SetText(fields.pulse);
  EdtBigADelay->SetText(delays.bigAngleDelay);
  EdtPOnDelayBef->SetText(delays.onDelayBef);
  EdtPLongJump->SetText(delays.longJumpDelay);
  EdtPOnDelayEnd->SetText(delays.onDelayEnd);
  // The message appears once the corrected texts are already in the fields.
  if (LimitReset) ShowMessage("参数设置不当，自动复位为默认值");
}

void TfrmMarkParaSet::BitBtnExitClick(TObject*) {
  SetActiveControl(nullptr);
  CheckLimits();
  // Corrected values are saved even after a reset. The dialog is marked stored only when both the
  // save and the reread succeed.
  stored_ = SaveSet() && ReadSet();
}

// After a reset the corrected values stay in view until a "确认" that resets nothing: no
// button and no close box closes the dialog meanwhile. "确认" is also held back when the set
// could not be stored.
void TfrmMarkParaSet::FormCloseQuery(TObject*, bool& CanClose) {
  // A reset blocks every close, whatever the modal result. Without a reset, cancel always closes,
  // while "确认" closes only once the set was stored.
  CanClose = LimitReset == 0 && (ModalResult() != mrOk || stored_);
}
