// The machine-wide settings of the marking system: the set "Pass0" of "INI\System.Ini",
// loaded once at start-up, and the run-time globals that ApplySystemParameters derives
// from it for the engine, the hardware outputs and the editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/field_size.h"       // FieldWidthUm, FieldHeightUm: set here, declared there
#include "document/text_fill_flags.h"  // FillTypeFlag, MonoSpaceFlag: likewise
#include "platform/win/wintypes.h"

class CParameterArray;

// The system parameter set; created by LoadSystemParameters, saved by the main window.
extern CParameterArray* SystemParameters;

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
inline constexpr std::int32_t kMostPulsesPerTurn = 1000000;
// The passes per piece mark_loops may ask for.
inline constexpr std::int32_t kMostPassesPerPiece = 10000;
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
// Step, step time and pulses per code of the continuous motion, from qm_lspeed (at most 50)
// along the drum axis, PlsNum and WorkSize.
void ApplyContinuousMotion();

// Builds SystemParameters with every key, loads [Pass0] of "System.ini" and applies it.
// Without the set on file every key has its default; in a set on file each key that is
// missing, empty or outside its dialog's limits takes its own default, named in one box
// that starts with kSystemIniHeldLead. Returns 0.
int LoadSystemParameters();
inline constexpr char kSystemIniHeldLead[] = "System.Ini 中以下参数缺失、为空或超出允许范围，已改为默认值：";
// The calibration dialog's keys of set (ranges, real sizes, correction modes and
// coefficients) held to the limits the dialog lets the operator set: a key outside them (or
// no number) takes its default, a field size beyond its scan size that size. Returns the keys
// held. Start-up, the dialog's loading of a calibration file and its OK all hold with it.
std::vector<std::string> HoldCalibrationLimits(CParameterArray& set);
// Copies the set into the run-time globals and derives the scale factors. Returns 0.
int ApplySystemParameters();
// The value a key of the set starts with; 0 for a name the set does not have.
double SystemParameterDefault(const char* name);
