// Every marking, tracing and parking path ends here, once per mirror step: nothing is
// allocated and nothing is called but the bound output function and the counter.
#include "marking/galvo_output.h"

#include <algorithm>
#include <cstdlib>

#include "document/globals.h"
#include "marking/delay_timer.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/marking_ui.h"
#include "marking/pen_set.h"
#include "marking/run_state.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

std::int32_t GalvoPosX = 0;
std::int32_t GalvoPosY = 0;
bool GalvoOutputRefused = false;
bool GalvoHeldBeyond = false;

namespace {

// The stop flag as it stood when the guard asked its own stop.
bool stopBeforeRefusal = false;

bool LaserFiring() { return LaserIsOn != 0 && !(MarkingFlags & kMarkingLaserSuppressed); }

void RefuseRun() {
  LaserOff();
  if (!GalvoOutputRefused) stopBeforeRefusal = RunState::StopAsked();
  GalvoOutputRefused = true;
  RunState::AskStop();
}

// A code past the edge would wrap to the opposite edge of the field in 16 bits.
std::int32_t ClampCode(std::int64_t code) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(code, kGalvoCodeMin, kGalvoCodeMax));
}

void WriteCardPoint(std::int32_t x, std::int32_t y) {
  GalvoPosX = x;
  GalvoPosY = y;
  if (!PciWriteAnalog) return;
  PciWriteAnalog(0, 0, static_cast<std::int16_t>(x));
  PciWriteAnalog(0, 1, static_cast<std::int16_t>(y));
}

void WriteBoardPoint(std::int32_t x, std::int32_t y) {
  if (const winio::OutPortFn out = PortOut) {
    const std::int32_t xl = x & 0xFF, xh = (x >> 8) & 0xFF;
    const std::int32_t yl = y & 0xFF, yh = (y >> 8) & 0xFF;
    out(0x2A0, xl);
    out(0x2A1, xh);
    out(0x2A2, xl);
    out(0x2A3, xh);
    out(0x2A4, yl);
    out(0x2A5, yh);
    out(0x2A6, yl);
    out(0x2A7, yh);
  }
  GalvoPosX = x;
  GalvoPosY = y;
}

// One axis of the walk: where it stands, its signed step and its distance.
struct Axis {
  std::int64_t pos;
  std::int64_t inc;
  std::int64_t dist;
};

// Bresenham on the lattice; the error terms are 64-bit because step × distance leaves
// the 32-bit range for long jumps with large steps.
void WalkLattice(Axis& major, Axis& minor, std::int64_t majorEnd, std::int64_t step,
                 bool majorIsX, std::int32_t delayUs) {
  const std::int64_t r = major.dist % step;
  const std::int64_t target = major.inc > 0 ? majorEnd - r : majorEnd + r;
  std::int64_t e = 2 * minor.dist - step * major.dist;
  const std::int64_t incStraight = 2 * step * minor.dist;
  const std::int64_t incDiagonal = 2 * step * (minor.dist - major.dist);
  while (major.pos != target) {
    if (engine::LatticeMinorMoves(e)) {
      e += incDiagonal;
      minor.pos += minor.inc;
    } else {
      e += incStraight;
    }
    major.pos += major.inc;
    const auto x = static_cast<std::int32_t>(majorIsX ? major.pos : minor.pos);
    const auto y = static_cast<std::int32_t>(majorIsX ? minor.pos : major.pos);
    OutputGalvoPoint(x, y);
    DelayMicroseconds(delayUs);
  }
}

}  // namespace

bool GalvoPointBeyond(double x, double y) {
  const double ox = x + zero_x, oy = y + zero_y;
  // NaN compares false both ways: beyond.
  return !(ox >= kGalvoCodeMin && ox <= kGalvoCodeTop && oy >= kGalvoCodeMin &&
           oy <= kGalvoCodeTop);
}

bool GalvoOutputCodes(std::int64_t x, std::int64_t y, std::int32_t& ox, std::int32_t& oy) {
  const std::int64_t cx = x + zero_x, cy = y + zero_y;
  const bool beyond = GalvoCodeBeyond(cx) || GalvoCodeBeyond(cy);
  if (beyond && LaserFiring()) {
    RefuseRun();
    return false;
  }
  GalvoHeldBeyond = beyond;
  ox = ClampCode(cx);
  oy = ClampCode(cy);
  return true;
}

bool GalvoAllowsLaserOn() {
  if (MarkingFlags & kMarkingLaserSuppressed) return true;
  if (GalvoOutputRefused) return false;  // a road that has not yet seen the stop
  if (!GalvoHeldBeyond) return true;
  RefuseRun();
  return false;
}

void EndGalvoRefusal() {
  if (!GalvoOutputRefused) return;
  GalvoOutputRefused = false;
  RunState::PutStop(stopBeforeRefusal);
  marking_ui::ShowMessageBox("标刻点超出振镜范围：激光已关闭，标刻已停止。", "标刻");
}

std::int32_t GalvoWalkX() { return GalvoPosX - zero_x; }
std::int32_t GalvoWalkY() { return GalvoPosY - zero_y; }

void OutputGalvoPoint(std::int32_t x, std::int32_t y) {
  std::int32_t ox, oy;
  if (!GalvoOutputCodes(x, y, ox, oy)) return;
  switch (ActiveLaserSource().Library()) {
    case HardwareLibrary::Card:
      WriteCardPoint(ox, oy);
      break;
    case HardwareLibrary::PortBoard:
      WriteBoardPoint(ox, oy);
      break;
    case HardwareLibrary::None:
      break;
  }
}

void JumpStepped(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                 std::int32_t step, std::int32_t delayUs) {
  const auto held = [](std::int32_t v, std::int32_t zero) {
    return static_cast<std::int32_t>(ClampCode(std::int64_t{v} + zero) - zero);
  };
  x1 = held(x1, zero_x), y1 = held(y1, zero_y), x2 = held(x2, zero_x), y2 = held(y2, zero_y);
  const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
  if (dx == 0 && dy == 0) return;
  // A step below one code would never reach the end.
  const std::int64_t s = std::clamp<std::int32_t>(step, 1, kGalvoCodeMax);
  Axis ax{x1, dx >= 0 ? s : -s, std::abs(dx)};
  Axis ay{y1, dy >= 0 ? s : -s, std::abs(dy)};
  if (ay.dist < ax.dist)
    WalkLattice(ax, ay, x2, s, true, delayUs);
  else
    WalkLattice(ay, ax, y2, s, false, delayUs);
  OutputGalvoPoint(x2, y2);
  DelayMicroseconds(delayUs);
}

void JumpToOrigin(std::int32_t x, std::int32_t y, std::int32_t step, std::int32_t delayUs) {
  JumpStepped(x, y, 0, 0, step, delayUs);
}

std::uint64_t MicrosecondsToTicks(std::int64_t us) {
  if (us <= 0) return 0;
  const auto f = static_cast<std::uint64_t>(PerfFrequency);
  const auto u = static_cast<std::uint64_t>(us);
  const std::uint64_t s = u / 1000000, ms = (u % 1000000) / 1000, micro = u % 1000;
  return s * f + (f / 100) * ms / 10 + (f / 100000) * micro / 10;
}

bool DelayMicroseconds(std::int32_t us) {
  if (us <= 0) return false;
  const std::int64_t start = win::PerfCounter();
  RunState::WaitUntil(start + static_cast<std::int64_t>(MicrosecondsToTicks(us)));
  return true;
}
