#include "marking/rotary_axis.h"

#include <algorithm>
#include <cstdlib>

#include "document/geometry.h"
#include "marking/delay_timer.h"
#include "marking/galvo_output.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/marking_ui.h"
#include "marking/run_state.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

namespace {

int axisMoves = 0;  // moves in progress: a ramped train counts again inside its move

class AxisMoving {
 public:
  AxisMoving() { ++axisMoves; }
  ~AxisMoving() { --axisMoves; }
  AxisMoving(const AxisMoving&) = delete;
  AxisMoving& operator=(const AxisMoving&) = delete;
};

// The signed pulses of a move after homing and the reduction to less than a turn; 0 when
// nothing moves. Arithmetic is 64-bit so no counter value can overflow it.
std::int64_t PulsesOfMove(std::int32_t amount, std::int32_t home) {
  const std::int64_t n = PlsNum;
  if (n == 0) return 0;
  std::int64_t pulses = amount;
  if (home == 1) {
    if (amount != 1 && amount != 2) {
      Posi = 0;
      return 0;
    }
    const std::int64_t posi = Posi % n;
    Posi = static_cast<std::int32_t>(posi);
    if (amount == 2 || (-n / 2 < posi && posi < n / 2))
      pulses = -posi;
    else
      pulses = posi >= 0 ? n - posi : -n - posi;
  }
  return pulses % n;
}

// After each pulse of a move: the window's messages (Esc among them the gate's stop); true
// once a stop is asked.
bool MoveEnds() {
  marking_ui::ProcessPendingMessages();
  return RunState::StopAsked();
}

void WaitDeadlineUs(std::int64_t us) {
  WaitDeadline(static_cast<std::int64_t>(MicrosecondsToTicks(us)));
}

void SetMotorBits(std::int32_t mask, bool on) {
  PortBoard().SetBit(static_cast<WORD>(mask), on);
}

// Card: direction on analogue channel 2, pulses on digital line 2.
void StepAxisPci(std::int64_t count, int d, bool directionSet) {
  if (PciWriteAnalog) PciWriteAnalog(0, 2, directionSet ? 0x3FFF : 0);
  for (std::int64_t i = 0; i < count; ++i) {
    if (PciWriteOutputLine) PciWriteOutputLine(0, 0, 2, 1);
    DelayMicroseconds(PlsWidth);
    if (PciWriteOutputLine) PciWriteOutputLine(0, 0, 2, 0);
    DelayMicroseconds(PlsWidth);
    Posi += d;
    if (MoveEnds()) break;
  }
}

void WriteMotorPort() { PortBoard().WriteLowTo(MotorAdd); }

// The MotorAdd port (CO2): the low byte of the control word.
void StepAxisAtPort(std::int64_t count, int d, bool directionSet) {
  SetMotorBits(MotorDir, directionSet);
  WriteMotorPort();
  for (std::int64_t i = 0; i < count; ++i) {
    SetMotorBits(MotorPls, true);
    WriteMotorPort();
    DelayMicroseconds(PlsWidth);
    SetMotorBits(MotorPls, false);
    WriteMotorPort();
    DelayMicroseconds(PlsWidth);
    Posi += d;
    if (MoveEnds()) break;
  }
}

void StepAxisRamped(std::int64_t count, int d, bool directionSet) {
  SetMotorBits(MotorDir, directionSet);
  PortBoard().WriteControlHigh();
  std::int32_t pulses = static_cast<std::int32_t>(count);
  Posi += d * RampMove(pulses, 100, 5000, PlsWidth);
}

}  // namespace

void MoveRotaryAxisTo(std::int32_t position) {
  if (PlsNum == 0) return;
  MoveRotaryAxis(static_cast<std::int32_t>(position % PlsNum - std::int64_t{Posi}), 0);
}

void MoveRotaryAxis(std::int32_t amount, std::int32_t home) {
  const StepperOutput stepper = ActiveLaserSource().Stepper();
  if (stepper == StepperOutput::None) return;
  if (stepper == StepperOutput::ControlHigh) MarkStartStamp = win::PerfCounter();
  std::int64_t pulses = PulsesOfMove(amount, home);
  if (pulses == 0) return;
  const int d = pulses > 0 ? 1 : -1;
  pulses = std::abs(pulses);
  const bool directionSet = (d == 1) == ((CvCtrlByte & 0x01) != 0);
  const AxisMoving moving;
  if (stepper == StepperOutput::CardLines)
    StepAxisPci(pulses, d, directionSet);
  else if (stepper == StepperOutput::MotorPort)
    StepAxisAtPort(pulses, d, directionSet);
  else
    StepAxisRamped(pulses, d, directionSet);
}

std::int32_t RampMove(std::int32_t& pulses, std::int32_t rampMs, double startPeriod,
                      double endPeriod) {
  const std::int64_t count = std::abs(std::int64_t{pulses});
  const double rampTime = rampMs * 1000.0;
  std::int64_t g = TruncToInt(startPeriod);
  // Periods that add up to nothing would divide by zero: the ramp is then one step.
  const double periods = startPeriod + endPeriod;
  std::int64_t rampSteps = periods > 0 ? TruncToInt(2 * rampTime / periods) : 1;
  rampSteps = std::max<std::int64_t>(rampSteps, 1);
  const std::int64_t m = TruncToInt(startPeriod - endPeriod) / rampSteps + 1;
  if (count <= 2 * rampSteps) rampSteps = count / 2;
  const int unit = pulses < 0 ? -1 : 1;
  std::int32_t done = 0;
  const AxisMoving moving;
  StampDeadline();
  for (std::int64_t i = 0; i < count; ++i) {
    SetMotorBits(MotorPls, true);
    PortBoard().WriteControlHigh();
    WaitDeadlineUs(g / 2);
    DelayMicroseconds(8);
    done += unit;
    if (i <= rampSteps)
      g = std::max<std::int64_t>(g - m, TruncToInt(endPeriod));
    else if (count - i <= rampSteps)
      g = std::min<std::int64_t>(g + m, TruncToInt(startPeriod));
    SetMotorBits(MotorPls, false);
    PortBoard().WriteControlHigh();
    if (MoveEnds()) break;
    WaitDeadlineUs(g);
  }
  pulses = done;
  return done;
}

bool AxisMoveInProgress() { return axisMoves > 0; }
