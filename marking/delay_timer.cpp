#include "marking/delay_timer.h"

#include <algorithm>
#include <limits>

#include "document/globals.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/marking_ui.h"
#include "platform/win/winclock.h"

std::int64_t DelayTimerStamp = 0;

void StampDeadline() { DelayTimerStamp = win::PerfCounter(); }

bool DeadlineElapsed(std::int64_t ticks) {
  const std::int64_t now = win::PerfCounter();
  if (now - DelayTimerStamp <= ticks) return false;
  DelayTimerStamp = now;
  return true;
}

void WaitDeadline(std::int64_t ticks) {
  // "More than ticks": the first reading that passes is stamp + ticks + 1.
  std::int64_t end = 0;
  if (__builtin_add_overflow(DelayTimerStamp, ticks, &end) ||
      __builtin_add_overflow(end, 1, &end))
    end = ticks < 0 ? DelayTimerStamp : std::numeric_limits<std::int64_t>::max();
  DelayTimerStamp = WaitUntilTickOrStop(end);
}

std::int64_t WaitUntilTickOrStop(std::int64_t tick) {
  // Waits outside a run (start-up, parking) keep their length: a stop left over from the
  // last run must not shorten them.
  if (!MarkingRunInProgress()) return win::WaitUntilTick(tick);
  const std::int64_t slice = (PerfFrequency > 0 ? PerfFrequency : win::kPerfFrequency) / 100;
  for (;;) {
    const std::int64_t now = win::PerfCounter();
    if (tick - now <= slice) return win::WaitUntilTick(tick);
    const std::int64_t reached = win::WaitUntilTick(now + slice);
    marking_ui::ProcessPendingMessages();
    if (StopRequested) return reached;
  }
}

bool SleepUntilStopped(std::int32_t ms) {
  if (ms <= 0) return true;
  MarkingRunGuard waiting;
  StopRequested = 0;
  const std::int64_t frequency = PerfFrequency > 0 ? PerfFrequency : win::kPerfFrequency;
  const std::int64_t end = win::PerfCounter() + std::int64_t{ms} * frequency / 1000;
  for (std::int64_t left = end - win::PerfCounter(); left > 0; left = end - win::PerfCounter()) {
    Sleep(static_cast<DWORD>(std::clamp<std::int64_t>(left * 1000 / frequency, 1, 10)));
    marking_ui::ProcessPendingMessages();
    if (StopRequested) return false;
  }
  return true;
}
