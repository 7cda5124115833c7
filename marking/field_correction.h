// Lens-field correction: engine codes (0..65535, centre 32767) become the signed output codes
// the mirrors are written with, after the head's mounting (swap and mirror bits of FlipFlag)
// and the linear, distortion and gradient terms of the lens calibration.
#pragma once

#include <cstddef>
#include <cstdint>

class CLayerMark;

// Replaces an engine-space point by its output codes (-32767..32768). The last two
// arguments are not used; callers pass the engine and 0.
void ApplyFieldCorrection(double& x, double& y, CLayerMark* engine = nullptr,
                          std::int32_t unused = 0);
// The same for count points given as x, y pairs, the settings read once.
void ApplyFieldCorrection(double* xy, std::size_t count);

// True when no lens term is in use: the correction is then the mounting and the clamp alone.
bool FieldCorrectionIsPlain();

// A point on the mirror codes that the lens terms take off them is held only as far as
// keeps it an integer of the outputs: it stays off them whatever zero offset is added, so
// that the output's guard refuses it rather than write it at the rail. In engine space; any
// other point is clamped to the code space (0 .. 65535) as the mounting alone clamps it.
inline constexpr double kCorrectedLow = -65536, kCorrectedHigh = 131071;
// The mounting and the clamp alone: what ApplyFieldCorrection does with every term zero.
inline void ApplyMountingOnly(double& x, double& y, unsigned flipFlag) {
  double u = 32767 - x, v = y - 32767;
  if (flipFlag & 1) {
    const double t = u;
    u = v, v = t;
  }
  if (flipFlag & 2) v = -v;
  if (flipFlag & 4) u = -u;
  const double X = u + 32767, Y = v + 32767;
  x = (X < 0 ? 0 : (X > 65535 ? 65535 : X)) - 32767;
  y = (Y < 0 ? 0 : (Y > 65535 ? 65535 : Y)) - 32767;
}
