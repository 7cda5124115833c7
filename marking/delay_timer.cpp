#include "marking/delay_timer.h"

#include <algorithm>
#include <limits>

#include "document/globals.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/marking_ui.h"
#include "platform/win/winclock.h"

std::int64_t DelayTimerStamp = 0;

namespace {

std::int64_t Frequency() { return PerfFrequency > 0 ? PerfFrequency : win::kPerfFrequency; }

// Sleeps us in slices of at most kStopSliceMicros, the messages handled after each; false as
// soon as a stop is asked.
bool SleptWithoutStop(std::int64_t us) {
  const std::int64_t frequency = Frequency();
  const std::int64_t end = win::PerfCounter() + us * frequency / 1000000;
  for (std::int64_t left = end - win::PerfCounter(); left > 0; left = end - win::PerfCounter()) {
    const std::int64_t leftUs = left * 1000000 / frequency;
    const std::int64_t sliceUs = std::clamp<std::int64_t>(leftUs, 1, kStopSliceMicros);
    // Sleep counts whole milliseconds: less than one is waited on the counter.
    if (sliceUs >= 1000)
      Sleep(static_cast<DWORD>(sliceUs / 1000));
    else
      win::WaitUntilTick(win::PerfCounter() + sliceUs * frequency / 1000000 + 1);
    marking_ui::ProcessPendingMessages();
    if (StopRequested) return false;
  }
  return true;
}

}  // namespace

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
  const std::int64_t slice = Frequency() * kStopSliceMicros / 1000000;
  for (;;) {
    const std::int64_t now = win::PerfCounter();
    if (StopRequested) return now;
    if (tick - now <= slice) return win::WaitUntilTick(tick);
    win::WaitUntilTick(now + slice);
    marking_ui::ProcessPendingMessages();
  }
}

bool SleepUntilStopped(std::int32_t ms) { return SleepUntilStoppedMicros(std::int64_t{ms} * 1000); }

bool SleepUntilStoppedMicros(std::int64_t us) {
  if (us <= 0) return true;
  MarkingRunGuard waiting;
  StopRequested = 0;
  return SleptWithoutStop(us);
}

bool SleepOrStop(std::int32_t ms) {
  if (StopRequested) return false;
  return ms <= 0 || SleptWithoutStop(std::int64_t{ms} * 1000);
}
