// The one table of a pen's limits per device kind and the conversions of the pen dialog's
// speeds into steps and waits. The pen dialog checks its fields against it and the engine
// holds every pen read from a file to it, so the two can never disagree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CParameterArray;

// The range one key is held to: a value under min takes below, one over max takes above
// (each the nearest limit or the key's default). notNumber is what the pen dialog puts into
// a laser field whose text is no number. A null key: the kind does not use the value.
struct PenRange {
  const char* key = nullptr;
  double min = 0, max = 0;
  double below = 0, above = 0;
  double notNumber = 0;
};

// One device kind's row: its three laser values and its fastest speed.
struct PenKindLimits {
  std::uint8_t deviceType;
  PenRange power, frequency, pulse;
  // The pen dialog holds the pulse field at this value when it is not 0 (fibre: the duty
  // is not the operator's to set).
  double fixedPulse;
  double maxSpeed;  // mm/s, for both speed fields
  // The pulse width is checked against the period the frequency gives (YAG: µs of a
  // Q-switch pulse); 0 Hz asks for no width.
  bool pulseWithinPeriod = false;
};

// The fastest speed of every kind, mm/s.
inline constexpr double kFastestPenSpeed = 7000;

// The row of a device kind, kept by its laser source; the card's and that of a type without a
// source hold no laser ranges.
const PenKindLimits& PenLimitsFor(std::uint8_t deviceType);
// Every range a pen of this kind is held to: its laser values, the six waits, the two steps
// and the two speeds.
std::vector<PenRange> PenRangesFor(std::uint8_t deviceType);
// v held to the range (NaN counts as below).
double HeldToRange(const PenRange& range, double v);

// The longest wait a pen may ask for, in µs: longer than any the speed conversions give
// for a field the calibration dialog accepts, far shorter than a laser left on one spot.
inline constexpr std::int32_t kMaxPenWaitUs = 100000;

// A value of a pen set that was outside its range, and what it became.
struct PenValueHeld {
  std::string section, key, was;
  double now;
};
// Holds every key of the set to the ranges of the device kind; returns what it replaced. A
// text that is no number is left to the loader, which gives the key its default.
// keepZeros leaves the text "0" alone (what a load puts into a key the file lacks).
std::vector<PenValueHeld> HoldPenToLimits(CParameterArray& pens, std::uint8_t deviceType,
                                          bool keepZeros = false);

// ---- Speeds ---------------------------------------------------------------------------------

// Millimetres per mirror code that the speed conversions use: the mean of the two axes,
// 0.035 when that is 0.
double MeanMmPerCode();
// A speed in mm/s as the conversions take it: not above 0 (or no number) counts as 1, above
// the kind's fastest as the fastest.
double HeldSpeed(double speed, bool isNumber, std::uint8_t deviceType);

// A step length in mirror codes and the wait per step in microseconds.
struct StepAndDelay {
  std::int32_t step = 1;
  std::int32_t delayUs = 10;
  bool operator==(const StepAndDelay&) const = default;
};
// Mark speed on a 10 µs base, jump speed on a 30 µs base; mmPerCode above 0.
StepAndDelay MarkSpeedSteps(double speed, double mmPerCode);
StepAndDelay JumpSpeedSteps(double speed, double mmPerCode);
