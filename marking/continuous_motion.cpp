// The continuous curved-surface mode: the drum axis of the drawing goes to the rotary
// stepper in pulses, the other axis to one mirror, walked together along each segment.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "marking/delay_timer.h"
#include "marking/engine_internal.h"
#include "marking/galvo_output.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/interpolation.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/rotary_axis.h"
#include "marking/run_state.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

namespace {

void BoardWord(std::int32_t low, std::int32_t value) {
  PortOut(low, value & 0xFF);
  PortOut(low + 1, (value >> 8) & 0xFF);
}

void SetControlBits(std::int32_t mask, bool on) {
  PortBoard().SetBit(static_cast<WORD>(mask), on);
}

void WriteStepperPort() {
  if (ActiveLaserSource().Stepper() == StepperOutput::MotorPort) {
    PortBoard().WriteLowTo(MotorAdd);
  } else {
    PortBoard().WriteControlHigh();
  }
}

void PulsePort(std::int32_t count, bool directionSet, std::int32_t phaseUs) {
  SetControlBits(MotorDir, directionSet);
  WriteStepperPort();
  for (std::int32_t i = 0; i < count; ++i) {
    SetControlBits(MotorPls, true);
    WriteStepperPort();
    DelayMicroseconds(phaseUs);
    SetControlBits(MotorPls, false);
    WriteStepperPort();
    DelayMicroseconds(phaseUs);
  }
}

void PulseCard(std::int32_t count, bool directionSet) {
  if (PciWriteAnalog) PciWriteAnalog(0, 2, directionSet ? 0x3FFF : 0);
  for (std::int32_t i = 0; i < count; ++i) {
    if (PciWriteOutputLine) PciWriteOutputLine(0, 0, 2, 1);
    DelayMicroseconds(PlsWidth / 2);
    if (PciWriteOutputLine) PciWriteOutputLine(0, 0, 2, 0);
    DelayMicroseconds(PlsWidth / 2);
  }
}

struct ContinuousPoint {
  std::int64_t x, y;
};

ContinuousPoint ToContinuous(std::int32_t x, std::int32_t y) {
  std::int64_t u = std::int64_t{x} - kEngineCentre, v = std::int64_t{y} - kEngineCentre;
  if (FlipFlag & 1) {
    const std::int64_t t = u;
    u = -v, v = -t;
  }
  if (FlipFlag & 2) v = -v;
  if (FlipFlag & 4) u = -u;
  if (CvCtrlFlag & 2) {
    const std::int64_t t = u;
    u = v, v = -t;
  }
  return {static_cast<std::int64_t>(std::trunc(u * ContPulsesPerCode)), v};
}

// Both walks return true when a stop ended them: the beam then stays where it is.
bool MarkStepperDominant(ContinuousPoint a, ContinuousPoint b, std::int32_t direction,
                         RunObserver& run) {
  const std::int64_t nx = std::llabs(b.x - a.x), ny = std::llabs(b.y - a.y);
  const double len = std::sqrt(double(nx * nx + ny * ny));
  std::int64_t v = static_cast<std::int64_t>((nx + 1) * double(qm_lspeed) / len);
  const std::int32_t saved = PlsWidth;
  // A slow speed on a large drum with few pulses a turn would give pulses of seconds (the
  // laser on, the drum still) or overflow: no pulse outlasts the axis's longest.
  if (v >= 1 && PlsNum != 0)
    PlsWidth = static_cast<std::int32_t>(std::min<double>(
        1000000 * (WorkSize / double(v)) / PlsNum, kLongestPulseWidthUs));
  const std::int64_t sy = b.y >= a.y ? 1 : -1;
  std::int64_t y = a.y, e = 2 * ny - nx;
  bool stopped = false;
  for (std::int64_t i = 0; i < nx && !stopped; ++i) {
    PulseStepper(1, direction);
    if (e >= 0) {
      e += 2 * (ny - nx);
      y += sy;
      OutputGalvoRaw(0, static_cast<std::int32_t>(y));
    } else {
      e += 2 * ny;
    }
    stopped = engine::StepStopped(run);
  }
  PlsWidth = saved;
  return stopped;
}

bool MarkGalvoDominant(ContinuousPoint a, ContinuousPoint b, std::int32_t direction,
                       RunObserver& run) {
  const std::int64_t nx = std::llabs(b.x - a.x), ny = std::llabs(b.y - a.y);
  const double len = std::sqrt(double(nx * nx + ny * ny));
  const std::int64_t k = len > 0 ? static_cast<std::int64_t>(ny * double(ContStepCodes) / len) : 0;
  const std::int64_t wait = engine::MicrosToTicks(ContStepMicros);
  const std::int64_t sy = b.y >= a.y ? 1 : -1;
  std::int64_t y = a.y, e = 2 * nx - ny, countdown = 0;
  for (std::int64_t i = 0; i < ny; ++i) {
    if (countdown == 0) {
      engine::WaitTicks(wait);
      OutputGalvoRaw(0, static_cast<std::int32_t>(y));
      countdown = k;
      StampDeadline();
    } else {
      --countdown;
    }
    y += sy;
    if (e >= 0) {
      e += 2 * (nx - ny);
      PulseStepper(1, direction);
    } else {
      e += 2 * nx;
    }
    if (engine::StepStopped(run)) return true;
  }
  return false;
}

}  // namespace

// The galvo axis of the motion goes out as y of OutputGalvoRaw, x held at 0.
void engine::ContinuousOutputCodes(std::int32_t x, std::int32_t y, std::int64_t& ox,
                                   std::int64_t& oy) {
  ox = 0, oy = ToContinuous(x, y).y;
  if (CvCtrlFlag & 2) std::swap(ox, oy);
}

void OutputGalvoRaw(std::int32_t x, std::int32_t y) {
  if (CvCtrlFlag & 2) std::swap(x, y);
  const HardwareLibrary library = ActiveLaserSource().Library();
  if (library == HardwareLibrary::Card) {
    OutputGalvoPoint(x, y);
    return;
  }
  if (library != HardwareLibrary::PortBoard || !PortOut) return;
  std::int32_t ox = 0, oy = 0;
  if (!GalvoOutputCodes(x, y, ox, oy)) return;
  BoardWord(0x2A0, ox);
  BoardWord(0x2A2, ox);
  BoardWord(0x2A4, oy);
  BoardWord(0x2A6, oy);
}

void PulseStepper(std::int32_t count, std::int32_t direction) {
  const bool forward = direction > 0;
  const bool directionSet = !forward != ((CvCtrlFlag & 1) != 0);
  for (std::int32_t i = 0; i < count; ++i) Posi += forward ? 1 : -1;
  switch (ActiveLaserSource().Stepper()) {
    case StepperOutput::CardLines:
      PulseCard(count, directionSet);
      break;
    case StepperOutput::ControlHigh:
      PulsePort(count, directionSet, PlsWidth / 2);
      break;
    case StepperOutput::MotorPort:
      PulsePort(count, directionSet, PlsWidth);
      break;
    case StepperOutput::None:
      break;
  }
}

void CLayerMark::MoveContinuous(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                std::int32_t y2, std::int32_t mark, std::int32_t start,
                                std::int32_t end) {
  const ContinuousPoint a = ToContinuous(x1, y1), b = ToContinuous(x2, y2);
  if (!mark) {
    // A stop ends the axis move and the settling time; the mirror still takes its point
    // with the laser off (the park after a stop needs it).
    MoveRotaryAxisTo(static_cast<std::int32_t>(b.x));
    RunState::SleepMs(100);
    OutputGalvoRaw(0, static_cast<std::int32_t>(b.y));
    return;
  }
  if (!(end == 1 && start == 0)) {
    OutputGalvoRaw(0, static_cast<std::int32_t>(a.y));
    // The mirror's settle before the stroke, the laser off: the run's wait, kept whole.
    DelayMicroseconds(2000);
  }
  const std::int32_t direction = b.x > a.x ? 1 : -1;
  const bool stopped = std::llabs(b.x - a.x) > std::llabs(b.y - a.y)
                           ? MarkStepperDominant(a, b, direction, Run())
                           : MarkGalvoDominant(a, b, direction, Run());
  // A stop ends the stroke where the beam is: its end written now would be slewed to with the
  // laser still on. The caller switches the laser off next, handling nothing before.
  if (stopped) return;
  OutputGalvoRaw(0, static_cast<std::int32_t>(b.y));
}
