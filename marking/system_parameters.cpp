#include "marking/system_parameters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/geometry.h"
#include "document/globals.h"
#include "document/parameter_array.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/mark_type.h"
#include "marking/marking_ui.h"

SystemParameterArray* SystemParameters = nullptr;

// The shared hardware state (hardware_state.h).
BYTE ActiveDeviceType = kDeviceYag;
BYTE MarkType = SystemKeyInt("MarkType");
BYTE MarkingFlags = 0;
BYTE LaserIsOn = 0;
std::int64_t MarkStartStamp = 0;

// Each global that mirrors a key starts at the key's default; the scales start as the
// defaults of the field's keys give them.
WORD FlipFlag = SystemKeyInt("FlipFlag");
BYTE HardCtrlFlag = SystemKeyInt("HardCtrlFlag");
std::int32_t LayerColors[7] = {SystemKeyInt("LayerColor0"), SystemKeyInt("LayerColor1"),
                               SystemKeyInt("LayerColor2"), SystemKeyInt("LayerColor3"),
                               SystemKeyInt("LayerColor4"), SystemKeyInt("LayerColor5"),
                               SystemKeyInt("LayerColor6")};
std::int32_t BKColorFlag = SystemKeyInt("BKColorFlag");
std::int32_t ProgressColor = SystemKeyInt("ProgressColor");
std::int32_t ProgressType = SystemKeyInt("ProgressType");

std::int32_t SleepDnDelay = SystemKeyInt("SleepDnDelay");
std::int32_t SleepUpDelay = SystemKeyInt("SleepUpDelay");
double SleepCurrent = SystemKeyNamed("SleepCurrent").value;

double WorkSize = SystemKeyNamed("WorkSize").value;
std::int32_t Posi = SystemKeyInt("Posi");
std::int32_t PlsWidth = SystemKeyInt("PlsWidth");
std::int32_t PlsFreq = SystemKeyInt("PlsFreq");
std::int32_t PlsNum = SystemKeyInt("PlsNum");
std::int32_t Delay = SystemKeyInt("Delay");
std::int32_t PlsPerMM = SystemKeyInt("PlsPerMM");
std::int32_t HomeMethod = SystemKeyInt("HomeMethod");
double ZScale = SystemKeyNamed("ZScale").value;
std::int32_t CvCtrlFlag = SystemKeyInt("CvCtrlFlag");
BYTE CvCtrlByte = static_cast<BYTE>(SystemKeyInt("CvCtrlFlag"));
std::int32_t qm_lspeed = SystemKeyInt("qm_lspeed");
std::int32_t qm_ldelay = SystemKeyInt("qm_ldelay");

namespace {

// An axis's scale as its keys' defaults give it, in the arithmetic of ApplyAxisScale.
struct AxisStart {
  std::int32_t scanUm, span;
  double mmPerCode, umPerCode;
};
consteval AxisStart AxisStartOf(std::string_view volKey, std::string_view sizeKey) {
  const double spanCodes = RangeSpanCodes(SystemKeyNamed(volKey).value);
  const double size = SystemKeyNamed(sizeKey).value;
  const auto scanUm = static_cast<std::int32_t>(1000 * size);
  const auto span = static_cast<std::int32_t>(spanCodes);
  return {scanUm, span, size / spanCodes, static_cast<double>(scanUm) / span};
}
constexpr AxisStart kStartX = AxisStartOf("MarkMaxXVol", "ScanActualSizeX");
constexpr AxisStart kStartY = AxisStartOf("MarkMaxYVol", "ScanActualSizeY");

}  // namespace

std::int32_t ScanSizeXUm = kStartX.scanUm;
std::int32_t ScanSizeYUm = kStartY.scanUm;
std::int32_t GalvoSpanX = kStartX.span;
std::int32_t GalvoSpanY = kStartY.span;
double UmPerCodeX = kStartX.umPerCode;
double UmPerCodeY = kStartY.umPerCode;
double MmPerCodeX = kStartX.mmPerCode;
double MmPerCodeY = kStartY.mmPerCode;
std::int32_t BigAngleForDelay = SystemKeyInt("BigAngleForDelay");

std::int32_t LinearAdPower = SystemKeyInt("LinearAdPower");
double LinearAdAX = SystemKeyNamed("LinearAdAX").value;
std::int32_t LinearAdAY = SystemKeyInt("LinearAdAY");
std::int32_t AberrationAdPower = SystemKeyInt("AberrationAdPower");
double AberrationAdAX = SystemKeyNamed("AberrationAdAX").value;
double AberrationAdAX1 = SystemKeyNamed("AberrationAdAX1").value;
double AberrationAdAY = SystemKeyNamed("AberrationAdAY").value;
double AberrationAdAY1 = SystemKeyNamed("AberrationAdAY1").value;
double AberrationGrAX = SystemKeyNamed("AberrationGrAX").value;
double AberrationGrAX1 = SystemKeyNamed("AberrationGrAX1").value;
double AberrationGrAY = SystemKeyNamed("AberrationGrAY").value;
double AberrationGrAY1 = SystemKeyNamed("AberrationGrAY1").value;

double LaserOnTotSeconds = SystemKeyNamed("LaserOnTotSeconds").value;
std::int32_t LaserOnTotTimes = SystemKeyInt("LaserOnTotTimes");
BYTE PedalEnabled = SystemKeyInt("PedalEnabled");
BYTE OnlyMarkSelectedFlag = SystemKeyInt("OnlyMarkSelectedFlag");

std::int32_t home_position_X = SystemKeyInt("home_position_X");
std::int32_t home_position_Y = SystemKeyInt("home_position_Y");
std::int32_t position_zero = SystemKeyInt("position_zero");
std::int32_t zero_x = SystemKeyInt("zero_x");
std::int32_t zero_y = SystemKeyInt("zero_y");

std::int32_t MarkRepeatCount = SystemKeyInt("mark_loops");
std::int32_t MarkPauseMode = SystemKeyInt("mark_f");

std::int32_t LimitValue = SystemKeyInt("LimitValue");
bool SystemParametersLoaded = false;

double DxfUnitsPerMm = 1.0;

std::int32_t ContStepCodes = 1;
std::int32_t ContStepMicros = 166;
double ContPulsesPerCode = 0.0;

namespace {

double DefaultOf(SystemIniKey key) { return key.Row().value; }

// The set reads a value that is not a number as 0; the checks below catch what would
// divide by zero.
std::int32_t Int(SystemIniKey key) { return SystemParameters->GetInt(key); }

double Real(SystemIniKey key) {
  const double value = SystemParameters->GetFloat(key);
  return std::isfinite(value) ? value : DefaultOf(key);
}

// After the scan sizes, the mark type and the drum's axis.
void ApplyField() {
  const bool drumY = (CvCtrlByte & 0x02) != 0;
  SetMarkingField(MarkType, drumY, drumY ? Real("MarkMaxY") : Real("MarkMaxX"));
}

// The span in codes and the scale of one axis. A drive range too small for one code, or
// a scan size of no micrometre, would divide by zero: those take the defaults.
void ApplyAxisScale(SystemIniKey volKey, SystemIniKey sizeKey, std::int32_t& scanUm,
                    std::int32_t& span, double& mmPerCode, double& umPerCode) {
  double spanCodes = RangeSpanCodes(Int(volKey));
  if (spanCodes < 1.0) spanCodes = RangeSpanCodes(DefaultOf(volKey));
  double size = Real(sizeKey);
  if (TruncToInt(1000 * size) <= 0) size = DefaultOf(sizeKey);
  scanUm = TruncToInt(1000 * size);
  span = TruncToInt(spanCodes);
  mmPerCode = size / spanCodes;
  umPerCode = static_cast<double>(scanUm) / span;
}

void ApplyCorrection() {
  BigAngleForDelay = Int("BigAngleForDelay");
  LinearAdPower = Int("LinearAdPower");
  LinearAdAX = Real("LinearAdAX");
  LinearAdAY = TruncToInt(Real("LinearAdAY"));
  AberrationAdPower = Int("AberrationAdPower");
  AberrationAdAX = Real("AberrationAdAX");
  AberrationAdAX1 = Real("AberrationAdAX1");
  AberrationAdAY = Real("AberrationAdAY");
  AberrationAdAY1 = Real("AberrationAdAY1");
  AberrationGrAX = Real("AberrationGrAX");
  AberrationGrAX1 = Real("AberrationGrAX1");
  AberrationGrAY = Real("AberrationGrAY");
  AberrationGrAY1 = Real("AberrationGrAY1");
}

void ApplyOptions() {
  PedalEnabled = static_cast<BYTE>(Int("PedalEnabled"));
  OnlyMarkSelectedFlag = static_cast<BYTE>(Int("OnlyMarkSelectedFlag"));
  FlipFlag = static_cast<WORD>(Int("FlipFlag"));
  FillTypeFlag = static_cast<WORD>(Int("FillTypeFlag"));
  MonoSpaceFlag = static_cast<WORD>(Int("MonoSpaceFlag"));
  HardCtrlFlag = static_cast<BYTE>(Int("HardCtrlFlag"));
  for (int pen = 0; pen < 7; ++pen) LayerColors[pen] = Int(kLayerColorKeys[pen]);
  BKColorFlag = Int("BKColorFlag");
  ProgressColor = Int("ProgressColor");
  ProgressType = Int("ProgressType");
  LaserOnTotTimes = Int("LaserOnTotTimes");
  LaserOnTotSeconds = Real("LaserOnTotSeconds");
  SleepDnDelay = Int("SleepDnDelay");
  SleepUpDelay = Int("SleepUpDelay");
  SleepCurrent = Real("SleepCurrent");
}

void CheckSleepCurrent() {
  const PenRange range = ActiveLaserSource().SleepCurrentRange();
  // Written so that a NaN from the file is held too.
  if (range.key && !(SleepCurrent >= range.min && SleepCurrent <= range.max))
    SleepCurrent = range.below;
}

void ApplyAxisAndRun() {
  MarkType = static_cast<BYTE>(Int("MarkType"));
  home_position_X = Int("home_position_X");
  home_position_Y = Int("home_position_Y");
  position_zero = Int("position_zero");
  MarkRepeatCount = Int("mark_loops");
  MarkPauseMode = Int("mark_f");
  WorkSize = Real("WorkSize");
  Posi = Int("Posi");
  PlsFreq = Int("PlsFreq");
  PlsNum = Int("PlsNum");
  Delay = Int("Delay");
  PlsPerMM = Int("PlsPerMM");
  PlsWidth = Int("PlsWidth");
  HomeMethod = Int("HomeMethod");
  CvCtrlFlag = Int("CvCtrlFlag");
  CvCtrlByte = static_cast<BYTE>(CvCtrlFlag);
  ZScale = Real("ZScale");
  if (!(WorkSize > 0)) WorkSize = 50.0;
  if (PlsNum == 0) PlsNum = 10000;
}

}  // namespace

void ApplyContinuousMotion() {
  double mmPerCode = (CvCtrlByte & 0x02) ? MmPerCodeY : MmPerCodeX;
  if (mmPerCode == 0) mmPerCode = 0.035;
  constexpr const SystemKey& speedKey = SystemKeyNamed("qm_lspeed");
  if (qm_lspeed > speedKey.max) qm_lspeed = static_cast<std::int32_t>(speedKey.max);
  // No speed would make the step times infinite.
  if (qm_lspeed < speedKey.min) qm_lspeed = static_cast<std::int32_t>(speedKey.value);
  const double speed = qm_lspeed;
  const std::int32_t codesPerSecond = TruncToInt(speed / mmPerCode);
  const std::int32_t base = 1000000 / 101;
  const double ratio = speed / mmPerCode / base;
  if (ratio < 1.0) {
    ContStepCodes = 1;
    ContStepMicros = TruncToInt(100 / ratio);
  } else {
    ContStepCodes = codesPerSecond / base;
    ContStepMicros = 100;
  }
  ContPulsesPerCode = PlsNum * mmPerCode / WorkSize;
}

namespace {

void ApplyLimitValue() {
  if (!SystemParametersLoaded) {
    LimitValue = Int("LimitValue");
    SystemParametersLoaded = true;
    return;
  }
  SystemParameters->SetInt("LimitValue", LimitValue);
}

// ---- The calibration dialog's limits --------------------------------------------------------
// A hand-edited System.Ini or calibration file must not drive the mirrors past what the
// calibration dialog lets the operator set: each key outside its limits takes its default,
// and whoever holds it names it.

double RawValue(const SystemParameterArray& set, SystemIniKey key) {
  double v = 0;
  return TryStrToFloat(set.Values(key), v) ? v : std::nan("");
}

// A key outside its limits takes its default, or the given value, and its name is added.
void HoldKey(SystemParameterArray& set, SystemIniKey key, KeyLimits limits,
             std::vector<std::string>& held, const double* replacement = nullptr) {
  const double v = RawValue(set, key);
  if (v >= limits.min && v <= limits.max) return;
  if (replacement)
    set.SetFloat(key, *replacement);
  else
    set.SetDefault(key);
  held.push_back(key.Name());
}

// A key outside the limits of its row takes its default.
void HoldKey(SystemParameterArray& set, SystemIniKey key, std::vector<std::string>& held) {
  HoldKey(set, key, {key.Row().min, key.Row().max}, held);
}

// The range code of the larger range: what the dialog's up-downs reach at most. A range
// changed in the dialog sets their limits from the rounded code (opening truncates it, one
// code less), and they are 16-bit.
double LargestRangeCode(const SystemParameterArray& set) {
  const double vol = std::max(RawValue(set, "MarkMaxXVol"), RawValue(set, "MarkMaxYVol"));
  return std::min(std::round(RangeCodes(vol)), static_cast<double>(kRangeCodeMax));
}

// The keys that others limit, once those are held: a park position the offset moves off the
// codes would rest the mirrors at a rail.
void HoldKeysOthersLimit(SystemParameterArray& set, std::vector<std::string>& held) {
  for (SystemIniKey key : SystemIniKeys{"home_position_X", "home_position_Y", "SleepUpDelay"})
    HoldKey(set, key, HeldLimits(key, &set), held);
}

// The mark type as HoldMarkType leaves it.
int HeldMarkType(const SystemParameterArray& set) {
  const double type = RawValue(set, "MarkType");
  return IsKnownMarkType(type) ? static_cast<int>(type) : TruncToInt(DefaultOf("MarkType"));
}

// A field wider than the scan head covers would pass the field check and still send the
// mirrors past the calibrated span. The calibration dialog writes the field as the scan sizes;
// the settings dialog gives flat work the scan head's field and a curved type the scan head's
// size across the drum, its work size along it. A key that breaks its rule takes the scan size.
void HoldFieldKeys(SystemParameterArray& set, bool byMarkType, std::vector<std::string>& held) {
  // The settings dialog writes the field in whole micrometres.
  constexpr double kWithin = 0.001;
  const bool curved = byMarkType && MarkTypeRowOf(HeldMarkType(set)).curved;
  const bool drumY = (set.GetInt("CvCtrlFlag") & 0x02) != 0;
  const struct {
    SystemIniKey key, scanKey;
    bool drum;
  } axes[] = {{"MarkMaxX", "ScanActualSizeX", curved && !drumY},
              {"MarkMaxY", "ScanActualSizeY", curved && drumY}};
  for (const auto& axis : axes) {
    const double scan = RawValue(set, axis.scanKey);
    if (axis.drum)
      HoldKey(set, axis.key, kDrumWorkSizeLimits, held, &scan);
    else
      HoldKey(set, axis.key, {scan - kWithin, scan + kWithin}, held, &scan);
  }
}

// The calibration dialog's keys but the field.
void HoldCalibrationKeys(SystemParameterArray& set, std::vector<std::string>& held) {
  for (SystemIniKey key :
       SystemIniKeys{"MarkMaxXVol", "MarkMaxYVol", "ScanActualSizeX", "ScanActualSizeY"})
    HoldKey(set, key, held);
  const double code = LargestRangeCode(set);
  for (SystemIniKey key :
       SystemIniKeys{"AberrationAdAX", "AberrationAdAX1", "AberrationAdAY", "AberrationAdAY1"})
    HoldKey(set, key, {-code, code}, held);
  const double linear = std::trunc(code / 10);
  for (SystemIniKey key : SystemIniKeys{"LinearAdAX", "LinearAdAY"})
    HoldKey(set, key, {-linear, linear}, held);
  for (SystemIniKey key : SystemIniKeys{"AberrationGrAX", "AberrationGrAX1", "AberrationGrAY",
                                        "AberrationGrAY1", "AberrationAdPower", "LinearAdPower"})
    HoldKey(set, key, held);
}

}  // namespace

std::vector<std::string> HoldCalibrationLimits(SystemParameterArray& set) {
  std::vector<std::string> held;
  HoldCalibrationKeys(set, held);
  HoldFieldKeys(set, false, held);
  return held;
}

namespace {

// ---- Every row with limits, held at start-up ------------------------------------------------
// Among them the waits and pulse times of every axis move (PlsWidth, Delay), the pulse count
// and circumference of the continuous motion (PlsNum, WorkSize), the passes of every piece
// (mark_loops: 0 of them counted pieces without marking or looking at a stop), the
// calibration's ranges and sizes, the mirror codes of the park position and the offsets.
void HoldRows(SystemParameterArray& set, std::vector<std::string>& held) {
  for (const SystemKey& row : kSystemKeys) {
    if (!row.Limited()) continue;
    const SystemIniKey key = SystemIniKey::Of(row);
    const double v = RawValue(set, key);
    if (v >= row.unsetLow && v <= row.unsetHigh) continue;
    HoldKey(set, key, held);
  }
}

// A number the settings dialog's list of types does not hold would be taken as curved by some
// windows and as flat by others.
void HoldMarkType(SystemParameterArray& set, std::vector<std::string>& held) {
  if (IsKnownMarkType(RawValue(set, "MarkType"))) return;
  set.SetDefault("MarkType");
  held.push_back("MarkType");
}

// The rows first, then what other keys limit (held by the rows already).
std::vector<std::string> HoldToDialogLimits(SystemParameterArray& set) {
  std::vector<std::string> held;
  HoldRows(set, held);
  HoldCalibrationKeys(set, held);
  HoldFieldKeys(set, true, held);
  HoldKeysOthersLimit(set, held);
  HoldMarkType(set, held);
  return held;
}

}  // namespace

SystemParameterArray::SystemParameterArray() : CParameterArray("Pass0") {
  for (const SystemKey& row : kSystemKeys) {
    AddInt(row.name, TruncToInt(row.value));
    if (row.real) CParameterArray::SetFloat(row.name, row.value);
  }
}

void SystemParameterArray::SetInt(SystemIniKey key, std::int32_t value) {
  if (CParameterArray::SetInt(key.Name(), value) != 0) AddInt(key.Name(), value);
}

void SystemParameterArray::SetFloat(SystemIniKey key, double value) {
  if (IndexOfName(key.Name()) < 0) AddInt(key.Name(), 0);
  CParameterArray::SetFloat(key.Name(), value);
}

void SystemParameterArray::SetDefault(SystemIniKey key) {
  if (key.Row().real)
    SetFloat(key, key.Row().value);
  else
    SetInt(key, TruncToInt(key.Row().value));
}

int LoadSystemParameters() {
  delete SystemParameters;
  SystemParameters = new SystemParameterArray;
  // Each key the file lacks or leaves empty keeps its default alone: a set of an older
  // version, or one hand-edited key, must not take the scan head's calibration with it.
  std::vector<std::string> named;
  if (!SystemParameters->LoadFromIni("System.ini", named)) {
    // No set on file: a fresh install starts from the defaults without a word.
    delete SystemParameters;
    SystemParameters = new SystemParameterArray;
  }
  for (std::string& key : HoldToDialogLimits(*SystemParameters))
    if (std::find(named.begin(), named.end(), key) == named.end()) named.push_back(std::move(key));
  marking_ui::ShowHeldValues(kSystemIniHeldLead, named);
  return ApplySystemParameters();
}

int ApplySystemParameters() {
  if (!SystemParameters) return 0;
  zero_x = Int("zero_x");
  zero_y = Int("zero_y");
  qm_lspeed = Int("qm_lspeed");
  qm_ldelay = Int("qm_ldelay");
  ApplyAxisScale("MarkMaxXVol", "ScanActualSizeX", ScanSizeXUm, GalvoSpanX, MmPerCodeX,
                 UmPerCodeX);
  ApplyAxisScale("MarkMaxYVol", "ScanActualSizeY", ScanSizeYUm, GalvoSpanY, MmPerCodeY,
                 UmPerCodeY);
  ApplyCorrection();
  DxfUnitsPerMm = 1.0;
  ApplyOptions();
  CheckSleepCurrent();
  ApplyAxisAndRun();
  ApplyField();
  ApplyContinuousMotion();
  ApplyLimitValue();
  return 0;
}

double SystemParameterDefault(SystemIniKey key) { return DefaultOf(key); }

void SetMarkingField(int markType, bool drumAlongY, double drumWorkSizeMm) {
  FieldWidthUm = ScanSizeXUm;
  FieldHeightUm = ScanSizeYUm;
  if (!MarkTypeRowOf(markType).curved) return;
  // A field of no width would divide the canvas scale by zero.
  const std::int32_t drum = TruncToInt(UmPerMm * drumWorkSizeMm);
  if (drum > 0) (drumAlongY ? FieldHeightUm : FieldWidthUm) = drum;
}

std::int32_t LongestSleepUpDelay() {
  return 10000000 / ActiveLaserSource().Row().sleepUpDelayMicros;
}

std::int32_t HeldSleepUpDelay(double v) {
  const KeyLimits limits = HeldLimits("SleepUpDelay", nullptr);
  return v >= limits.min && v <= limits.max ? static_cast<std::int32_t>(v)
                                            : TruncToInt(DefaultOf("SleepUpDelay"));
}

KeyLimits HeldLimits(SystemIniKey key, const SystemParameterArray* set) {
  if (key == "SleepUpDelay") return {0, static_cast<double>(LongestSleepUpDelay())};
  KeyLimits limits{key.Row().min, key.Row().max};
  struct Park {
    SystemIniKey home, zero;
  };
  for (const Park& park : {Park{"home_position_X", "zero_x"}, Park{"home_position_Y", "zero_y"}}) {
    if (key != park.home) continue;
    const double offset = set ? RawValue(*set, park.zero) : 0;
    limits.min = std::max(limits.min, kGalvoCodeMin - offset);
    limits.max = std::min(limits.max, kGalvoCodeMax - offset);
  }
  return limits;
}
