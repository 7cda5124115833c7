// The curved-surface page of the general settings: the parameter sets in "INI\SETTINGS.INI"
// (chosen, saved at every close, deleted), the motor buttons, the conversions into the
// rotary axis's run-time values, and the rotary-axis test with its stop.
#include "markcontrol/curved_settings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/field_size.h"
#include "document/geometry.h"
#include "document/globals.h"
#include "document/parameter_array.h"
#include "marking/marking_run.h"
#include "platform/vcl/vcl_form_building.h"
#include "platform/win/winpath.h"
#include "markcontrol/laser_type_flip.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/marking_ui.h"
#include "marking/rotary_axis.h"
#include "marking/system_parameters.h"

double CvScaleFactor = 1.0;

namespace {

using forms::Make;
using forms::MakeCaptioned;
using forms::MakeLabel;

// The circumference of the workpiece is taken with this value of pi.
constexpr double kPi = 3.1415926535828;
constexpr std::int32_t kDefaultDiameter = 50;
constexpr std::int32_t kDefaultPulseFreq = 5000;
constexpr std::int32_t kTestPulseFreq = 1000;
// The continuous speed is System.Ini's key, the set carries it there.
constexpr const SystemKey& kLineSpeed = SystemKeyNamed("qm_lspeed");

// The keys of a set that become the axis's pulse time and waits and the continuous speed, with
// the limits their fields hold them to; a set loaded with one outside them takes its default.
struct CurvedLimit {
  const char* key;
  double min, max;
};
constexpr CurvedLimit kCurvedLimits[] = {
    {"cvDiam", kSmallestDiameterMm, kLargestDiameterMm},
    {"MotorPulseFreq", kSlowestPulseFreq, kFastestPulseFreq},
    {"MotorDelay", 0, kLongestSettleDelayUs},
    {"qm_lspeed", kLineSpeed.min, kLineSpeed.max},
};
constexpr const CurvedLimit& kDiameterLimit = kCurvedLimits[0];
constexpr const CurvedLimit& kPulseFreqLimit = kCurvedLimits[1];
constexpr const CurvedLimit& kDelayLimit = kCurvedLimits[2];

struct CurvedKey {
  const char* name;
  std::int32_t value;
};
// The keys the set shares with System.Ini start as they do there.
constexpr CurvedKey kCurvedKeys[] = {
    {"cvDiam", kDefaultDiameter},
    {"cvPartScale", 1},
    {"cvHomeMethod", 0},
    {"cvMarkMethod", 0},
    {"MotorMoundMethod", 0},
    {"MotorPulseFreq", kDefaultPulseFreq},
    {"MotorDelay", 100},
    {"qm_lspeed", SystemKeyInt("qm_lspeed")},
    {"qm_ldelay", SystemKeyInt("qm_ldelay")},
    {"home_position_X", SystemKeyInt("home_position_X")},
    {"home_position_Y", SystemKeyInt("home_position_Y")},
};

constexpr BYTE kMotorReverse = 0x01;
constexpr BYTE kMotorMountX = 0x02;
constexpr BYTE kMotorZChannel = 0x04;

double ScaledZ(double factor, bool alongY) {
  const double perUm = PlsPerMM * factor / UmPerMm;
  return alongY ? perUm * FieldHeightUm / ScanSizeYUm : perUm * FieldWidthUm / ScanSizeXUm;
}

void ApplyRotaryAxis(const CurvedFields& f) {
  WorkSize = f.diameter * kPi;
  PlsFreq = f.pulseFreq;
  Delay = f.delay;
  HomeMethod = f.homeMethod;
  CvScaleFactor = f.scale;
  CvCtrlByte = f.motorFlags;
  CvCtrlFlag = CvCtrlByte;
  PlsPerMM = TruncToInt(PlsNum / WorkSize);
}

}  // namespace

bool IsReservedSettingsSection(const AnsiString& name) {
  const AnsiString upper = UpperCase(name);
  return upper == "COM" || name == "速度参数" || name == "断点线";
}

void AddCurvedKeys(CParameterArray& set) {
  for (const CurvedKey& key : kCurvedKeys)
    if (set.IndexOfName(key.name) < 0) set.AddInt(key.name, key.value);
}

void ResetCurvedKeys(CParameterArray& set) {
  AddCurvedKeys(set);
  for (const CurvedKey& key : kCurvedKeys) set.SetInt(key.name, key.value);
}

bool LoadCurvedSet(CParameterArray& set, std::vector<std::string>& defaulted) {
  AddCurvedKeys(set);
  const bool whole = set.LoadFromIni(kCurvedSettingsFile, defaulted);
  for (const std::string& name : defaulted)
    for (const CurvedKey& key : kCurvedKeys)
      if (name == key.name) set.SetInt(key.name, key.value);
  return whole;
}

std::vector<std::string> HoldCurvedKeys(CParameterArray& set) {
  std::vector<std::string> held;
  for (const CurvedLimit& limit : kCurvedLimits) {
    double v = 0;
    if (TryStrToFloat(set.Values(limit.key), v) && v >= limit.min && v <= limit.max) continue;
    for (const CurvedKey& key : kCurvedKeys)
      if (std::string(key.name) == limit.key) set.SetInt(key.name, key.value);
    held.push_back(limit.key);
  }
  return held;
}

void StoreCurvedFields(CParameterArray& set, const CurvedFields& f) {
  set.SetInt("home_position_X", f.homeX);
  set.SetInt("home_position_Y", f.homeY);
  set.SetFloat("cvDiam", f.diameter);
  set.SetFloat("cvPartScale", f.scale);
  set.SetInt("cvHomeMethod", f.homeMethod);
  // cvMarkMethod and MotorMoundMethod have no control: they keep what was loaded.
  set.SetInt("MotorPulseFreq", f.pulseFreq);
  set.SetInt("MotorDelay", f.delay);
  set.SetInt("qm_lspeed", f.lineSpeed);
  set.SetInt("qm_ldelay", f.lineDelay);
}

void ApplyCurvedRunTime(const CurvedFields& f) {
  qm_lspeed = f.lineSpeed;
  qm_ldelay = f.lineDelay;
  PlsWidth = 1000000 / (f.pulseFreq > 0 ? f.pulseFreq : kDefaultPulseFreq);
  ApplyRotaryAxis(f);
  ZScale = ScaledZ(CvScaleFactor, (CvCtrlFlag & kMotorZChannel) != 0);
}

void ApplyCurvedOnOk(const CurvedFields& f) {
  ApplyRotaryAxis(f);
  qm_lspeed = f.lineSpeed;
  ApplyContinuousMotion();
  ZScale = ScaledZ(1.0, (CvCtrlFlag & kMotorMountX) != 0);
}

// ---- The page --------------------------------------------------------------------------------

void TfrmLaserTypeFlip::BuildCurvedPage() {
  TTabSheet* page = tsCurved;
  MakeLabel(this, page, "lbParaName", "参数列表", 8, 10, 60);
  cbParaName = Make<TComboBox>(this, page, "cbParaName", 72, 8, 150, 21);
  cbParaName->OnChange = [this](TObject* s) { cbParaNameChange(s); };
  BitBtnSave = MakeCaptioned<TButton>(this, page, "BitBtnSave", "保存", 230, 6, 60, 24);
  BitBtnSave->OnClick = [this](TObject* s) { BitBtnSaveClick(s); };
  bitbtnDel = MakeCaptioned<TButton>(this, page, "bitbtnDel", "删除", 296, 6, 60, 24);
  bitbtnDel->OnClick = [this](TObject* s) { bitbtnDelClick(s); };

  const struct {
    TEdit** edit;
    const char* name;
    const char* caption;
  } edits[] = {{&editDiam, "editDiam", "直径(毫米)"},
               {&editScale, "editScale", "修正系数"},
               {&editPulseFreq, "editPulseFreq", "速度(脉冲/秒)"},
               {&editDelay, "editDelay", "稳定延时(微秒)"},
               {&qm_lspeedEdit, "qm_lspeed", "连续曲面速度"},
               {&qm_ldelayEdit, "qm_ldelay", "稳定延时"}};
  int top = 40;
  for (const auto& e : edits) {
    MakeLabel(this, page, (std::string("lb") + e.name).c_str(), e.caption, 8, top + 2);
    *e.edit = Make<TEdit>(this, page, e.name, 120, top, 80, 21);
    top += 28;
  }
  // The hidden delay is kept in the set; nothing uses it.
  qm_ldelayEdit->SetVisible(false);
  if (auto* label = dynamic_cast<TControl*>(FindComponent("lbqm_ldelay"))) label->SetVisible(false);
  MakeLabel(this, page, "lbHomeMethod", "回原点方式", 8, top + 2);
  cbHomeMethod = Make<TComboBox>(this, page, "cbHomeMethod", 120, top, 110, 21);
  cbHomeMethod->SetStyle(csDropDownList);
  for (const char* method : {"0:不回原点", "1:最短距离", "2:原路返回 "}) cbHomeMethod->Items->Add(method);
  cbHomeMethod->SetItemIndex(0);

  cbMonoSpace = MakeCaptioned<TCheckBox>(this, page, "cbMonoSpace", "字符串是否等间距", 260, 40,
                                         150, 20);
  auto* work = MakeCaptioned<TGroupBox>(this, page, "gbWorkSize", "工作尺寸", 260, 68, 270, 80);
  work->SetHint("一个轴的尺寸 必须等于振镜的工作尺寸！！");
  MakeLabel(this, work, "lbWorkSizeX", "X轴尺寸(mm)", 8, 22);
  leWorkSizeX = Make<TEdit>(this, work, "leWorkSizeX", 130, 20, 80, 21);
  MakeLabel(this, work, "lbWorkSizeY", "Y轴尺寸(mm)", 8, 50);
  leWorkSizeY = Make<TEdit>(this, work, "leWorkSizeY", 130, 48, 80, 21);

  gbMotor = MakeCaptioned<TGroupBox>(this, page, "gbMotor", "电机参数", 260, 156, 270, 110);
  auto toggle = [this](const char* name, const char* labelName, const char* label,
                       const char* caption, int top, int group) {
    MakeLabel(this, gbMotor, labelName, label, 8, top + 4, 60);
    auto* button = MakeCaptioned<TSpeedButton>(this, gbMotor, name, caption, 80, top, 70, 24);
    button->SetGroupIndex(group);
    button->SetAllowAllUp(true);
    return button;
  };
  spMotorDir = toggle("spMotorDir", "lbMotorDir", "方向", "正转", 20, 1);
  spMotorDir->OnClick = [this](TObject* s) { spMotorDirClick(s); };
  spMotorMount = toggle("spMotorMount", "lbMotorMount", "位置", "Y轴", 48, 2);
  spMotorMount->OnClick = [this](TObject* s) { spMotorMountClick(s); };
  spbtZChan = toggle("spbtZChan", "lbZChan", "旋转轴", "= X轴", 76, 3);
  spbtZChan->OnClick = [this](TObject* s) { spbtZChanClick(s); };
  // The rotary-axis choice is carried, never shown.
  lbZChan = dynamic_cast<TLabel*>(FindComponent("lbZChan"));
  lbZChan->SetVisible(false);
  spbtZChan->SetVisible(false);
}

void TfrmLaserTypeFlip::BuildRotaryPanel() {
  const struct {
    TSpeedButton** button;
    const char* name;
    const char* caption;
  } buttons[] = {{&sbtnMove, "sbtnMove", "测试"},
                 {&spbnStop, "spbnStop", "停止"},
                 {&sbHome, "sbHome", "归零"},
                 {&SpeedButton3, "SpeedButton3", "置零"}};
  int left = 8;
  for (const auto& b : buttons) {
    *b.button = MakeCaptioned<TSpeedButton>(this, pnlRotary, b.name, b.caption, left, 16, 64, 28);
    left += 72;
  }
  spbnStop->SetEnabled(false);
  sbtnMove->OnClick = [this](TObject* s) { sbtnMoveClick(s); };
  spbnStop->OnClick = [this](TObject* s) { spbnStopClick(s); };
  spbnStop->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    spbnStopMouseDown(s, b, sh, x, y);
  };
  sbHome->OnClick = [this](TObject* s) { sbHomeClick(s); };
  SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
}

// The set list holds the curved-surface sets of the settings file; the set "Default" is
// loaded, or made from the defaults when the file does not hold it whole.
void TfrmLaserTypeFlip::FormCreate(TObject*) {
  CurvedSet = std::make_unique<CParameterArray>("Default");
  CParameterArray sections("Default");
  TStringList names;
  sections.ReadIniSections(&names, kCurvedSettingsFile);
  cbParaName->Items->Clear();
  for (int i = 0; i < names.Count(); ++i)
    if (!IsReservedSettingsSection(names.Strings(i))) cbParaName->Items->Add(names.Strings(i));
  if (cbParaName->Items->Count() > 0) cbParaName->SetItemIndex(0);
  std::vector<std::string> defaulted;
  if (!LoadCurvedSet(*CurvedSet, defaulted)) ResetCurvedKeys(*CurvedSet);
  HoldLoadedSet(defaulted);
  ShowCurvedSet();
}

TfrmLaserTypeFlip::~TfrmLaserTypeFlip() = default;

void TfrmLaserTypeFlip::ShowCurvedSet() {
  const CParameterArray& set = *CurvedSet;
  editDiam->SetText(FloatToStr(set.GetFloat("cvDiam")));
  editScale->SetText(FloatToStr(set.GetFloat("cvPartScale")));
  const int method = set.GetInt("cvHomeMethod");
  cbHomeMethod->SetItemIndex(method >= 0 && method < cbHomeMethod->Items->Count() ? method : 0);
  editPulseFreq->SetText(IntToStr(set.GetInt("MotorPulseFreq")));
  editDelay->SetText(IntToStr(set.GetInt("MotorDelay")));
  qm_lspeedEdit->SetText(IntToStr(set.GetInt("qm_lspeed")));
  qm_ldelayEdit->SetText(IntToStr(set.GetInt("qm_ldelay")));
  home_position_x->SetText(IntToStr(SystemParameters ? SystemParameters->GetInt("home_position_X") : 0));
  home_position_y->SetText(IntToStr(SystemParameters ? SystemParameters->GetInt("home_position_Y") : 0));
  cmbxMarkTypeChange(this);
  // A set carries no motor buttons: they keep their states, their captions follow them.
  spMotorDirClick(this);
  spMotorMountClick(this);
  spbtZChanClick(this);
}

void TfrmLaserTypeFlip::cbParaNameChange(TObject*) {
  const AnsiString name = cbParaName->Text();
  if (cbParaName->Items->IndexOf(name) < 0) return;
  CurvedSet->SetSectionName(name);
  std::vector<std::string> defaulted;
  if (!LoadCurvedSet(*CurvedSet, defaulted)) return;
  HoldLoadedSet(defaulted);
  ShowCurvedSet();
}

// Opening loads a set twice (the first of the file, then the one last used): its box is
// shown once.
void TfrmLaserTypeFlip::HoldLoadedSet(std::vector<std::string> held) {
  for (std::string& key : HoldCurvedKeys(*CurvedSet))
    if (std::find(held.begin(), held.end(), key) == held.end()) held.push_back(std::move(key));
  const AnsiString name = CurvedSet->GetSectionName();
  if (held.empty() || std::find(heldReported_.begin(), heldReported_.end(), name) !=
                          heldReported_.end())
    return;
  heldReported_.push_back(name);
  const std::string lead = std::string(kCurvedSettingsFile) + " 中参数组 " + name +
                           " 的以下参数缺失、为空或超出允许范围，已改为默认值：";
  marking_ui::ShowHeldValues(lead.c_str(), held);
}

void TfrmLaserTypeFlip::BitBtnSaveClick(TObject*) {
  AnsiString name = cbParaName->Text();
  if (name.empty()) {
    name = "Default";
    cbParaName->SetText(name);
  }
  // The serial port's and the trimming sections are not sets: writing the set's keys into
  // them would mix two owners' settings in one section.
  if (IsReservedSettingsSection(name) || !CurvedSet->SetSectionName(name)) {
    Application->MessageBox("参数名称 " + name + " 不能使用，请另取名称", "错误", MB_OK | MB_ICONERROR);
    return;
  }
  if (cbParaName->Items->IndexOf(name) < 0) cbParaName->Items->Add(name);
  if (!ApplyCurvedSet(true)) return;
  if (!CurvedSet->SaveToIni(kCurvedSettingsFile, 0))
    Application->MessageBox("无法写入设置文件 " + win::DisplayPath(CParameterArray::IniPath(kCurvedSettingsFile)),
                            "错误", MB_OK | MB_ICONERROR);
}

void TfrmLaserTypeFlip::bitbtnDelClick(TObject*) {
  const int index = cbParaName->ItemIndex();
  if (index < 0) return;
  if (Application->MessageBox("真的要删除它吗？", "问题", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  CurvedSet->EraseIniSection(cbParaName->Items->Strings(index), kCurvedSettingsFile);
  cbParaName->Items->Delete(index);
  if (cbParaName->Items->Count() > 0) cbParaName->SetItemIndex(0);
}

// Every close saves and applies the set, OK or Cancel. A field that does not convert keeps
// the dialog open on OK; Cancel still closes, and then the set is neither saved nor applied.
void TfrmLaserTypeFlip::FormCloseQuery(TObject*, bool& CanClose) {
  const bool ok = ModalResult() == mrOk;
  if (ok && !ReadNumbers()) {
    CanClose = false;
    return;
  }
  const bool converts = ReadCurvedFields(ok).has_value();
  CanClose = converts || !ok;
  if (!converts) return;
  const AnsiString name = cbParaName->Text();
  if (IsReservedSettingsSection(name)) {
    ApplyCurvedSet(false);  // the values act; the other owner's section stays as it is
    return;
  }
  BitBtnSaveClick(this);
}

std::optional<CurvedFields> TfrmLaserTypeFlip::ReadCurvedFields(bool report) {
  CurvedFields f;
  try {
    f.diameter = StrToFloat(editDiam->Text());
    f.scale = StrToFloat(editScale->Text());
    f.pulseFreq = StrToInt(editPulseFreq->Text());
    f.delay = StrToInt(editDelay->Text());
    f.lineSpeed = StrToInt(qm_lspeedEdit->Text());
    f.lineDelay = StrToInt(qm_ldelayEdit->Text());
    ReadPark(f.homeX, f.homeY);
  } catch (const EConvertError& e) {
    if (report) Application->ShowException(e);
    return std::nullopt;
  }
  // What is taken in place of a value the axis cannot use or bear is shown.
  if (!(f.diameter > 0)) {
    f.diameter = kDefaultDiameter;
    editDiam->SetText(FloatToStr(f.diameter));
  }
  HoldField(editDiam, f.diameter, kDiameterLimit.min, kDiameterLimit.max);
  if (f.pulseFreq <= 0) {
    f.pulseFreq = kDefaultPulseFreq;
    editPulseFreq->SetText(IntToStr(f.pulseFreq));
  }
  HoldField(editPulseFreq, f.pulseFreq, kPulseFreqLimit.min, kPulseFreqLimit.max);
  HoldField(editDelay, f.delay, kDelayLimit.min, kDelayLimit.max);
  if (f.lineSpeed < kLineSpeed.min) {
    f.lineSpeed = static_cast<std::int32_t>(kLineSpeed.value);
    qm_lspeedEdit->SetText(IntToStr(f.lineSpeed));
  }
  HoldField(qm_lspeedEdit, "qm_lspeed", f.lineSpeed);
  f.homeMethod = cbHomeMethod->ItemIndex() < 0 ? 0 : cbHomeMethod->ItemIndex();
  f.motorFlags = MotorFlags();
  return f;
}

bool TfrmLaserTypeFlip::ApplyCurvedSet(bool report) {
  const std::optional<CurvedFields> f = ReadCurvedFields(report);
  if (!f) return false;
  StoreCurvedFields(*CurvedSet, *f);
  ApplyCurvedRunTime(*f);
  return true;
}

BYTE TfrmLaserTypeFlip::MotorFlags() const {
  return static_cast<BYTE>((spMotorDir->Down() ? kMotorReverse : 0) |
                           (spMotorMount->Down() ? kMotorMountX : 0) |
                           (spbtZChan->Down() ? kMotorZChannel : 0));
}

void TfrmLaserTypeFlip::spMotorDirClick(TObject*) {
  spMotorDir->SetCaption(spMotorDir->Down() ? "反转" : "正转");
}

void TfrmLaserTypeFlip::spMotorMountClick(TObject*) {
  const bool down = spMotorMount->Down();
  spMotorMount->SetCaption(down ? "X轴" : "Y轴");
  leWorkSizeX->SetEnabled(!down);
  leWorkSizeY->SetEnabled(down);
  // The axis across the drum marks the scan head's size, to the micrometre.
  if (down)
    leWorkSizeX->SetText(FloatToStr(ScanSizeXUm * 0.001));
  else
    leWorkSizeY->SetText(FloatToStr(ScanSizeYUm * 0.001));
}

void TfrmLaserTypeFlip::spbtZChanClick(TObject*) {
  spbtZChan->SetCaption(spbtZChan->Down() ? "= Y轴" : "= X轴");
}

namespace {

// The stop button is live and holds the mouse while a test move runs, on every way out. The
// move is a run of its own (its entry is taken first), so the window's commands wait for it.
class StopButtonLive {
 public:
  explicit StopButtonLive(TSpeedButton* stop) : stop_(stop) {
    stop_->SetEnabled(true);
    stop_->SetMouseCapture(true);
  }
  ~StopButtonLive() {
    stop_->SetEnabled(false);
    stop_->SetMouseCapture(false);
  }
  StopButtonLive(const StopButtonLive&) = delete;
  StopButtonLive& operator=(const StopButtonLive&) = delete;

 private:
  TSpeedButton* stop_;
};

}  // namespace

// One turn less one pulse at the page's speed.
void TfrmLaserTypeFlip::sbtnMoveClick(TObject*) {
  const MarkingRun run(RunStart::Window);
  if (!run) return;
  int freq = 0;
  if (!TryStrToInt(editPulseFreq->Text(), freq) || freq <= 0) {
    freq = kTestPulseFreq;
    editPulseFreq->SetText(IntToStr(freq));
  }
  HoldField(editPulseFreq, freq, kPulseFreqLimit.min, kPulseFreqLimit.max);
  PlsFreq = freq;
  PlsWidth = 1000000 / PlsFreq;
  CvCtrlByte = MotorFlags();
  CvCtrlFlag = CvCtrlByte;
  StopButtonLive live(spbnStop);
  MoveRotaryAxis(PlsNum - 1, 0);
}

void TfrmLaserTypeFlip::spbnStopClick(TObject*) { MarkingRun::AskStop(); }

void TfrmLaserTypeFlip::spbnStopMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  MarkingRun::AskStop();
}

void TfrmLaserTypeFlip::sbHomeClick(TObject*) {
  const MarkingRun run(RunStart::Window);
  if (!run) return;
  StopButtonLive live(spbnStop);
  MoveRotaryAxis(HomeMethod, 1);
}

void TfrmLaserTypeFlip::SpeedButton3Click(TObject*) { Posi = 0; }
