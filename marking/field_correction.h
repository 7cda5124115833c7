// Lens-field correction: engine codes (0..65535, centre 32767) become the signed output codes
// the mirrors are written with, after the head's mounting (swap and mirror bits of FlipFlag)
// and the linear, distortion and gradient terms of the lens calibration.
#pragma once

#include <cstddef>
#include <cstdint>

class CLayerMark;

// Engine codes run 0 to kEngineCodeMax per axis, the field's centre at kEngineCentre.
inline constexpr std::int32_t kEngineCentre = 0x7FFF;
inline constexpr std::int32_t kEngineCodeMax = 2 * kEngineCentre + 1;

// Replaces an engine-space point by its output codes (-32767..32768 for a point on them).
// The last two arguments are not used; callers pass the engine and 0.
void ApplyFieldCorrection(double& x, double& y, CLayerMark* engine = nullptr,
                          std::int32_t unused = 0);
// The same for count points given as x, y pairs, the settings read once.
void ApplyFieldCorrection(double* xy, std::size_t count);

// The output codes the direct walks write for count engine points (x, y pairs in, codes out):
// corrected, then cut toward zero to whole codes. The walks and the check of a job before its
// run both take their codes from here, so that the check tests what goes out.
void DirectOutputCodes(const double* xy, std::size_t count, std::int32_t* codes);
inline void DirectOutputCodes(double x, double y, std::int32_t& ox, std::int32_t& oy) {
  const double point[2] = {x, y};
  std::int32_t codes[2];
  DirectOutputCodes(point, 1, codes);
  ox = codes[0], oy = codes[1];
}

// True when no lens term is in use: the correction is then the mounting alone.
bool FieldCorrectionIsPlain();

// Corrected points are held to a band of engine space far around the codes, only so that
// every one stays an integer of the outputs: a point off the codes stays off them whatever
// zero offset is added, and only the galvo output holds a position to the codes (or refuses
// it with the laser on).
inline constexpr double kCorrectedLow = -65536, kCorrectedHigh = 131071;
inline double HoldToCorrectedBand(double v) {
  return v < kCorrectedLow ? kCorrectedLow : (v > kCorrectedHigh ? kCorrectedHigh : v);
}
// The mounting alone: what ApplyFieldCorrection does with every term zero.
inline void ApplyMountingOnly(double& x, double& y, unsigned flipFlag) {
  double u = kEngineCentre - x, v = y - kEngineCentre;
  if (flipFlag & 1) {
    const double t = u;
    u = v, v = t;
  }
  if (flipFlag & 2) v = -v;
  if (flipFlag & 4) u = -u;
  x = HoldToCorrectedBand(u + kEngineCentre) - kEngineCentre;
  y = HoldToCorrectedBand(v + kEngineCentre) - kEngineCentre;
}
