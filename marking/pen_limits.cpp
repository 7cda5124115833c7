// The pen limits per device kind and the speed conversions. A limit of one kind is one
// number in its source's row; the dialog's checks and the engine's programming read it here.
#include "marking/pen_limits.h"

#include <cmath>

#include "document/geometry.h"
#include "document/parameter_array.h"
#include "document/pen_keys.h"
#include "marking/laser_source.h"
#include "marking/system_parameters.h"

using namespace pen_key;

namespace {

constexpr double kFallbackMmPerCode = 0.035;
// Codes per second at one code per base delay: 10 µs for marking, 30 µs for jumps.
constexpr double kMarkCodesPerSecond = 100000;
constexpr std::int32_t kMarkBaseUs = 10;
constexpr std::int64_t kJumpCodesPerSecond = 1000000 / 30;
constexpr std::int32_t kJumpBaseUs = 30;

// The steps a mirror can take in one go: the whole code space.
constexpr double kLongestStep = 65535;

constexpr const char* kWaitKeys[] = {kPOffDelayMid, kPOnDelayMid,  kPLongJumpDelay,
                                     kPOnDelayBef,  kPOnDelayEnd, kBigAngleDelay};
constexpr const char* kStepKeys[] = {kPOffStepLong, kPOnStepLong};
constexpr const char* kSpeedKeys[] = {kPlaserspeed, kPlaseroffspeed};

// A replacement that is a whole number stays an integer text, as the dialog writes it.
void PutValue(CParameterArray& pens, const char* key, double v) {
  if (v == std::trunc(v) && std::fabs(v) < 2147483648.0)
    pens.SetInt(key, static_cast<std::int32_t>(v));
  else
    pens.SetFloat(key, v);
}

}  // namespace

const PenKindLimits& PenLimitsFor(std::uint8_t deviceType) {
  return LaserSourceOf(deviceType).Limits();
}

std::vector<PenRange> PenRangesFor(std::uint8_t deviceType) {
  const PenKindLimits& kind = PenLimitsFor(deviceType);
  std::vector<PenRange> ranges;
  for (const PenRange& laser : {kind.power, kind.frequency, kind.pulse})
    if (laser.key) ranges.push_back(laser);
  for (const char* key : kWaitKeys) ranges.push_back({key, 0, kMaxPenWaitUs, 0, kMaxPenWaitUs, 0});
  for (const char* key : kStepKeys) ranges.push_back({key, 1, kLongestStep, 1, kLongestStep, 1});
  for (const char* key : kSpeedKeys)
    ranges.push_back({key, 0, kind.maxSpeed, 0, kind.maxSpeed, 0});
  return ranges;
}

double HeldToRange(const PenRange& range, double v) {
  if (!(v >= range.min)) return range.below;
  if (v > range.max) return range.above;
  return v;
}

std::vector<PenValueHeld> HoldPenToLimits(CParameterArray& pens, std::uint8_t deviceType,
                                          bool keepZeros) {
  std::vector<PenValueHeld> held;
  for (const PenRange& range : PenRangesFor(deviceType)) {
    const int at = pens.IndexOfName(range.key);
    if (at < 0) continue;
    const AnsiString text = pens.ValueFromIndex(at);
    if (keepZeros && text == "0") continue;
    double v = 0;
    if (!TryStrToFloat(text, v)) continue;  // the loader gave it its default
    const double now = HeldToRange(range, v);
    if (now == v) continue;
    PutValue(pens, range.key, now);
    held.push_back({pens.GetSectionName(), range.key, text, now});
  }
  return held;
}

// ---- Speeds ---------------------------------------------------------------------------------

double MeanMmPerCode() {
  const double mean = (MmPerCodeX + MmPerCodeY) / 2;
  return mean == 0 ? kFallbackMmPerCode : mean;
}

double HeldSpeed(double speed, bool isNumber, std::uint8_t deviceType) {
  if (!isNumber || !(speed > 0)) return 1;
  const double fastest = PenLimitsFor(deviceType).maxSpeed;
  return speed > fastest ? fastest : speed;
}

StepAndDelay MarkSpeedSteps(double speed, double mmPerCode) {
  const double r = speed / mmPerCode;
  const auto h = static_cast<std::int32_t>(static_cast<std::int64_t>(r) / 100000);
  const double g = r / kMarkCodesPerSecond;
  if (g < 1) return {1, static_cast<std::int32_t>(kMarkBaseUs / g)};
  // Whether g has a fraction at three decimals.
  if (RoundHalfUp(g * 1000) % 1000 == 0) return {h, kMarkBaseUs};
  return {h + 1, static_cast<std::int32_t>((h + 1) * kMarkBaseUs / g)};
}

StepAndDelay JumpSpeedSteps(double speed, double mmPerCode) {
  const double r = speed / mmPerCode;
  const double d = r / static_cast<double>(kJumpCodesPerSecond);
  if (d < 1) return {1, static_cast<std::int32_t>(kJumpBaseUs / d)};
  return {static_cast<std::int32_t>(static_cast<std::int64_t>(r) / kJumpCodesPerSecond),
          kJumpBaseUs};
}
