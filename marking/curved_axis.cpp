#include "marking/curved_axis.h"

#include <algorithm>
#include <cmath>

#include "document/object_data.h"
#include "marking/galvo_output.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/mark_type.h"
#include "marking/marking_ui.h"
#include "marking/rotary_axis.h"
#include "marking/run_state.h"
#include "marking/system_parameters.h"

namespace curved {

bool DrumAxisIsY() { return (CvCtrlByte & 0x02) != 0; }

bool RefuseRunWithoutAxis() {
  if (!MarkTypeInUse().curved || (MarkingFlags & kMarkingLaserSuppressed)) return false;
  const StepperOutput stepper = ActiveLaserSource().Stepper();
  const bool masked = stepper == StepperOutput::ControlHigh || stepper == StepperOutput::MotorPort;
  if (!masked || MotorPls != 0) return false;
  marking_ui::ShowMessageBox(
      "注册表 Hardware 中的 MotorPls（旋转轴脉冲输出）为 0，旋转轴不能转动，不能进行曲面标刻。",
      "标刻");
  return true;
}

void TurnAxisBy(std::int64_t pulses) {
  // A move never reaches a full turn, so reducing first keeps any distance in range.
  if (PlsNum != 0) pulses %= PlsNum;
  MoveRotaryAxis(static_cast<std::int32_t>(pulses), 0);
  DelayMicroseconds(Delay);
}

void TurnAxisTo(std::int64_t position) { TurnAxisBy(position - Posi); }

void HomeAxis() {
  const RunState::EarlierStopSetAside home;
  MoveRotaryAxis(HomeMethod, 1);
}

std::int64_t TickPulseTotal(const CObjectData& object, std::int64_t ticks) {
  const long double exact =
      static_cast<long double>(ticks) * object.GradTickAngle * PlsNum / 360.0L;
  if (!std::isfinite(exact)) return 0;
  // A total that is whole in decimal (3 ticks of 1.2 degrees at 10000 pulses: 100) may fall
  // a hair short in binary; it must not lose its last pulse to the truncation.
  constexpr long double kLimit = 1e15L;
  const long double held = std::clamp(exact, -kLimit, kLimit);
  const long double nearest = std::round(held);
  if (std::fabs(held - nearest) < 1e-6L) return static_cast<std::int64_t>(nearest);
  return static_cast<std::int64_t>(std::trunc(held));
}

void ApplyFrame(CObjectData& piece, const double (&frame)[3][3]) {
  std::copy(&frame[0][0], &frame[0][0] + 9, &piece.Matrix[0][0]);
  piece.ApplyTransform(true, 1, 0, 0, 1, 0, 0);
}

void ShiftAlongDrum(CObjectData& piece, double offX, double offY) {
  if (DrumAxisIsY())
    piece.MoveBy(0, offY, false);
  else
    piece.MoveBy(offX, 0, false);
}

}  // namespace curved
