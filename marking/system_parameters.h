// The machine-wide settings of the marking system: the set "Pass0" of "INI\System.Ini",
// loaded once at start-up, and the run-time globals that ApplySystemParameters derives
// from it for the engine, the hardware outputs and the editor.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "document/field_size.h"       // FieldWidthUm, FieldHeightUm: set here, declared there
#include "document/parameter_array.h"
#include "document/text_fill_flags.h"  // FillTypeFlag, MonoSpaceFlag: likewise
#include "marking/galvo_output.h"      // the mirror codes the offsets' rows are held to
#include "platform/win/wintypes.h"

class SystemParameterArray;

// The system parameter set; created by LoadSystemParameters, saved by the main window.
extern SystemParameterArray* SystemParameters;

// Head mounting, fills, texts and the laser-source options.
extern WORD FlipFlag;
extern BYTE HardCtrlFlag;
extern std::int32_t LayerColors[7];
extern std::int32_t BKColorFlag;
extern std::int32_t ProgressColor;
extern std::int32_t ProgressType;

// Idle (sleep) state of the source.
extern std::int32_t SleepDnDelay;
extern std::int32_t SleepUpDelay;
extern double SleepCurrent;
// The longest wake-up wait SleepUpDelay may ask for, its dialog giving none: 10 s, in the
// unit the active kind's row reads it in (milliseconds; the CO2 source's microseconds).
std::int32_t LongestSleepUpDelay();
// A SleepUpDelay outside 0 .. LongestSleepUpDelay (or no number) gives the default 600.
std::int32_t HeldSleepUpDelay(double v);

// The range a value is held to.
struct KeyLimits {
  double min, max;
};

// Rotary axis and curved-surface work.
// What the settings dialog lets the operator give the axis, and what start-up holds the
// keys of the set to: the pulse time ends at the ramp's start period (5000 µs, 200 pulses a
// second), the workpiece is 1 to 1000 mm across, a settling wait lasts at most a second.
inline constexpr std::int32_t kShortestPulseWidthUs = 1;
inline constexpr std::int32_t kLongestPulseWidthUs = 5000;
inline constexpr std::int32_t kSlowestPulseFreq = 1000000 / kLongestPulseWidthUs;
inline constexpr std::int32_t kFastestPulseFreq = 1000000 / kShortestPulseWidthUs;
inline constexpr std::int32_t kLongestSettleDelayUs = 1000000;
inline constexpr double kSmallestDiameterMm = 1, kLargestDiameterMm = 1000;
// The dialog stores the whole millimetres of the circumference (WorkSize).
inline constexpr double kShortestCircumferenceMm =
    static_cast<std::int32_t>(kSmallestDiameterMm * std::numbers::pi);
inline constexpr double kLongestCircumferenceMm =
    static_cast<std::int32_t>(kLargestDiameterMm * std::numbers::pi) + 1;
inline constexpr std::int32_t kMostPulsesPerTurn = 1000000;
// The passes per piece mark_loops may ask for.
inline constexpr std::int32_t kMostPassesPerPiece = 10000;
// What the calibration dialog lets the operator give each axis: a drive range of 3 V to 10 V
// (the keys in units of 50 µV), a scan size of 1 to 1000 mm, gradients up to 400 either way.
inline constexpr double kLowestRangeVol = 60000, kHighestRangeVol = 200000;
inline constexpr double kVoltsPerRangeUnit = 0.00005;
// The codes a range key reaches either side of the centre: those of as many volts (exact for
// a whole key), then scaled to its unit.
constexpr double RangeCodes(double rangeVol) {
  return CodesOfVolts(rangeVol) * kVoltsPerRangeUnit;
}
// The codes across the field, both sides of the centre.
constexpr double RangeSpanCodes(double rangeVol) { return 2 * RangeCodes(rangeVol); }
// The whole codes of the lowest and the highest range; the highest is also the most a 16-bit
// control of the dialog holds.
inline constexpr int kRangeCodeMin = static_cast<int>(RangeCodes(kLowestRangeVol));
inline constexpr int kRangeCodeMax = static_cast<int>(RangeCodes(kHighestRangeVol));
static_assert(kRangeCodeMin == 9830 && kRangeCodeMax == 32767);
inline constexpr double kSmallestFieldMm = 1, kLargestFieldMm = 1000;
// The work size along the drum that the settings dialog and start-up hold the field to: at
// most the circumference of the largest workpiece.
inline constexpr double kLargestWorkSizeMm = kLongestCircumferenceMm;
inline constexpr KeyLimits kDrumWorkSizeLimits{kSmallestFieldMm, kLargestWorkSizeMm};
inline constexpr double kLargestGradient = 400;

// ---- The keys of the set --------------------------------------------------------------------
// A key of System.Ini: its name, whether the set holds a real, the value it starts with (the
// run-time global that mirrors it starts there too), and the limits that its dialog and the
// start-up hold it to where they are fixed (a key limited by other keys has none here, or only
// those it has whatever they are: HeldLimits adds theirs). Start-up holds every row with
// limits; values from unsetLow to unsetHigh pass all the same, applying the set having a
// replacement of its own for them.
struct SystemKey {
  const char* name;
  bool real;
  double value;
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  double unsetLow = std::numeric_limits<double>::infinity();
  double unsetHigh = -std::numeric_limits<double>::infinity();
  constexpr bool Limited() const {
    return min > -std::numeric_limits<double>::infinity() ||
           max < std::numeric_limits<double>::infinity();
  }
};
// Every key in the order it is registered and written. qm_lspeed is the continuous
// curved-surface speed in mm/s.
inline constexpr SystemKey kSystemKeys[] = {
    {"LaserType", false, 1},         {"FlipFlag", false, 0},
    {"FillTypeFlag", false, 1},      {"MonoSpaceFlag", false, 1},
    {"HardCtrlFlag", false, 0},      {"LayerColor0", false, 255},
    {"LayerColor1", false, 255},     {"LayerColor2", false, 255},
    {"LayerColor3", false, 255},     {"LayerColor4", false, 255},
    {"LayerColor5", false, 255},     {"LayerColor6", false, 255},
    {"SleepDnDelay", false, 20000},  {"SleepUpDelay", false, 600},
    {"SleepCurrent", true, 8.0},     {"BKColorFlag", false, 16777215},
    {"ProgressColor", false, 255},   {"ProgressType", false, 0},
    // A WorkSize not above 0 becomes 50 mm when applied.
    {"WorkSize", true, 150.0, kShortestCircumferenceMm, kLongestCircumferenceMm,
     -std::numeric_limits<double>::infinity(), 0},
    {"Posi", false, 0},
    {"PlsWidth", false, 50, kShortestPulseWidthUs, kLongestPulseWidthUs},
    {"PlsFreq", false, 2000},
    // A PlsNum of 0 becomes 10000 when applied.
    {"PlsNum", false, 21600, 1, kMostPulsesPerTurn, 0, 0},
    {"Delay", false, 100, 0, kLongestSettleDelayUs},
    {"PlsPerMM", false, 100},        {"Dir", false, 16384},
    {"Pls", false, 32768},           {"HomeMethod", false, 0},
    {"ZScale", true, 1.0},           {"CvCtrlFlag", false, 0},
    {"MarkMaxX", true, 110.0},       {"MarkMaxY", true, 110.0},
    {"MarkMaxXVol", false, 100000, kLowestRangeVol, kHighestRangeVol},
    {"MarkMaxYVol", false, 100000, kLowestRangeVol, kHighestRangeVol},
    {"ScanActualSizeX", true, 110.0, kSmallestFieldMm, kLargestFieldMm},
    {"ScanActualSizeY", true, 110.0, kSmallestFieldMm, kLargestFieldMm},
    {"BigAngleForDelay", false, 135}, {"MarkScaleX", true, 100.0},
    {"MarkScaleY", true, 100.0},     {"DisplayScaleX", true, 100.0},
    {"DisplayScaleY", true, 100.0},  {"LinearAdPower", false, 1, 1, 2},
    {"LinearAdAX", true, 0.0},       {"LinearAdAY", true, 0.0},
    {"AberrationAdPower", false, 2, 2, 3},
    {"AberrationAdAX", true, 0.0},   {"AberrationAdAX1", true, 0.0},
    {"AberrationAdAY", true, 0.0},   {"AberrationAdAY1", true, 0.0},
    {"AberrationGrAX", true, 0.0, -kLargestGradient, kLargestGradient},
    {"AberrationGrAX1", true, 0.0, -kLargestGradient, kLargestGradient},
    {"AberrationGrAY", true, 0.0, -kLargestGradient, kLargestGradient},
    {"AberrationGrAY1", true, 0.0, -kLargestGradient, kLargestGradient},
    {"LaserOnTotSeconds", true, 0.0},
    {"LaserOnTotTimes", false, 0},   {"PedalEnabled", false, 0},
    {"OnlyMarkSelectedFlag", false, 0}, {"RedBoxErrorOffXPerUnit", true, 0.0},
    {"RedBoxErrorOffYPerUnit", true, 0.0}, {"MarkType", false, 1},
    // The park position and the zero offsets are mirror codes.
    {"home_position_X", false, 0, kGalvoCodeMin, kGalvoCodeMax},
    {"home_position_Y", false, 0, kGalvoCodeMin, kGalvoCodeMax},
    {"position_zero", false, 1},     {"mark_loops", false, 1, 1, kMostPassesPerPiece},
    {"mark_f", false, 3},
    {"zero_x", false, 0, kGalvoCodeMin, kGalvoCodeMax},
    {"zero_y", false, 0, kGalvoCodeMin, kGalvoCodeMax},
    {"qm_lspeed", false, 20, 1, 50},
    {"qm_ldelay", false, 2000},      {"LimitValue", false, 16384},
};
// The key of that name; a name the table lacks does not compile.
consteval const SystemKey& SystemKeyNamed(std::string_view name) {
  for (const SystemKey& key : kSystemKeys)
    if (name == key.name) return key;
  throw "System.Ini has no key of that name";
}
// A key's default as an integer key's global holds it.
consteval std::int32_t SystemKeyInt(std::string_view name) {
  return static_cast<std::int32_t>(SystemKeyNamed(name).value);
}

// A key of System.Ini named at compile time: a name the table lacks does not compile, and no
// text made at run time can stand for one. Every read, write and hold of the set takes one.
class SystemIniKey {
 public:
  consteval SystemIniKey(const char* name) : row_(&SystemKeyNamed(name)) {}
  // The key of a row of kSystemKeys, for walking the table.
  static constexpr SystemIniKey Of(const SystemKey& row) { return SystemIniKey(&row); }
  constexpr const SystemKey& Row() const { return *row_; }
  constexpr const char* Name() const { return row_->name; }
  constexpr bool operator==(const SystemIniKey& other) const { return row_ == other.row_; }

 private:
  constexpr explicit SystemIniKey(const SystemKey* row) : row_(row) {}
  const SystemKey* row_;
};

// What start-up holds a key of set to, and the dialog's field for it: its row's limits, and
// where others limit it theirs too: the wake-up wait by the active source's unit, the park
// position by the zero offset, so that the mirrors rest on the codes. Without a set the
// offsets are 0.
KeyLimits HeldLimits(SystemIniKey key, const SystemParameterArray* set);

// A list of keys written in place: for (SystemIniKey key : SystemIniKeys{"zero_x", "zero_y"}).
using SystemIniKeys = std::initializer_list<SystemIniKey>;

// The seven pens' colours.
inline constexpr SystemIniKey kLayerColorKeys[7] = {"LayerColor0", "LayerColor1", "LayerColor2",
                                                    "LayerColor3", "LayerColor4", "LayerColor5",
                                                    "LayerColor6"};

// The set of System.Ini's keys. Its values are read and written by a key of the table only,
// never by a name: a misspelt key does not compile. A key whose line was taken out of the set
// gets it back when it is written.
class SystemParameterArray : private CParameterArray {
 public:
  // Every key of the table at its default, in the table's order; section "Pass0".
  SystemParameterArray();
  SystemParameterArray(const SystemParameterArray&) = default;

  // An empty value, or one that is no number, reads as 0.
  std::int32_t GetInt(SystemIniKey key) const { return CParameterArray::GetInt(key.Name()); }
  double GetFloat(SystemIniKey key) const { return CParameterArray::GetFloat(key.Name()); }
  // The value as the text the set holds.
  AnsiString Values(SystemIniKey key) const { return CParameterArray::Values(key.Name()); }
  void SetInt(SystemIniKey key, std::int32_t value);
  void SetFloat(SystemIniKey key, double value);
  // An empty text takes the line out, as the string list does.
  void SetValues(SystemIniKey key, const AnsiString& text) {
    CParameterArray::SetValues(key.Name(), text);
  }
  // The key's value back to its row's default.
  void SetDefault(SystemIniKey key);

  using CParameterArray::Count;
  using CParameterArray::Delete;
  using CParameterArray::GetSectionName;
  using CParameterArray::IndexOfName;
  using CParameterArray::LoadFromIni;
  using CParameterArray::Names;
  using CParameterArray::SaveToIni;
  using CParameterArray::SetText;
  using CParameterArray::Text;
};

extern double WorkSize;
extern std::int32_t Posi;
extern std::int32_t PlsWidth;
extern std::int32_t PlsFreq;
extern std::int32_t PlsNum;
extern std::int32_t Delay;
extern std::int32_t PlsPerMM;
extern std::int32_t HomeMethod;
extern double ZScale;
extern std::int32_t CvCtrlFlag;
// Low byte of CvCtrlFlag: 0x01 reverses the rotary direction, 0x02 makes Y the rotary axis.
extern BYTE CvCtrlByte;
extern std::int32_t qm_lspeed;
extern std::int32_t qm_ldelay;

// The field and its relation to galvo codes.
extern std::int32_t ScanSizeXUm;
extern std::int32_t ScanSizeYUm;
extern std::int32_t GalvoSpanX;
extern std::int32_t GalvoSpanY;
extern double UmPerCodeX;
extern double UmPerCodeY;
extern double MmPerCodeX;
extern double MmPerCodeY;
extern std::int32_t BigAngleForDelay;

// Lens-field correction.
extern std::int32_t LinearAdPower;
extern double LinearAdAX;
extern std::int32_t LinearAdAY;
extern std::int32_t AberrationAdPower;
extern double AberrationAdAX;
extern double AberrationAdAX1;
extern double AberrationAdAY;
extern double AberrationAdAY1;
extern double AberrationGrAX;
extern double AberrationGrAX1;
extern double AberrationGrAY;
extern double AberrationGrAY1;

// Counters and operating options.
extern double LaserOnTotSeconds;
extern std::int32_t LaserOnTotTimes;
extern BYTE PedalEnabled;
extern BYTE OnlyMarkSelectedFlag;

// Park position and output offsets, in output codes (0 is the field centre).
extern std::int32_t home_position_X;
extern std::int32_t home_position_Y;
extern std::int32_t position_zero;
extern std::int32_t zero_x;
extern std::int32_t zero_y;

// The marking-run dialog's passes per piece and what it does between pieces.
extern std::int32_t MarkRepeatCount;
extern std::int32_t MarkPauseMode;

// Radius of a circular field in galvo codes; the global is the master copy after start-up.
extern std::int32_t LimitValue;
extern bool SystemParametersLoaded;

// DXF drawing units per millimetre, 1.0 whenever the set is applied (read by the DXF import).
extern double DxfUnitsPerMm;

// Continuous curved-surface motion.
extern std::int32_t ContStepCodes;
extern std::int32_t ContStepMicros;
extern double ContPulsesPerCode;
// Step, step time and pulses per code of the continuous motion, from qm_lspeed (held to its
// limits: above them the fastest, below them the default) along the drum axis, PlsNum and
// WorkSize.
void ApplyContinuousMotion();

// Builds SystemParameters with every key, loads [Pass0] of "System.ini" and applies it.
// Without the set on file every key has its default; in a set on file each key that is
// missing, empty or outside its dialog's limits takes its own default, named in one box
// that starts with kSystemIniHeldLead. Returns 0.
int LoadSystemParameters();
inline constexpr char kSystemIniHeldLead[] = "System.Ini 中以下参数缺失、为空或超出允许范围，已改为默认值：";
// The same box's lead for another file of the set: its name, then this.
inline constexpr char kHeldKeysTail[] = " 中以下参数缺失、为空或超出允许范围，已改为默认值：";
static_assert(std::string_view(kSystemIniHeldLead).substr(10) == kHeldKeysTail);
// The calibration dialog's keys of set (ranges, real sizes, correction modes and
// coefficients) held to the limits the dialog lets the operator set: a key outside them (or
// no number) takes its default, a field size other than its scan size that size (the dialog
// writes both). Returns the keys held. The dialog's loading of a calibration file and its OK
// hold with it; start-up holds the same keys, and the field by the mark type.
std::vector<std::string> HoldCalibrationLimits(SystemParameterArray& set);
// Copies the set into the run-time globals and derives the scale factors. Returns 0.
int ApplySystemParameters();
// The marking field (FieldWidthUm, FieldHeightUm) of a mark type: flat work marks the scan
// head's calibrated field; a curved type the scan head's size across the drum and the work
// size (mm) along it, the drum along Y when drumAlongY (CvCtrlFlag bit 0x02). A work size of
// no micrometre takes the scan size.
void SetMarkingField(int markType, bool drumAlongY, double drumWorkSizeMm);
// The value a key of the set starts with.
double SystemParameterDefault(SystemIniKey key);
