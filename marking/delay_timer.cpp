/*
 * One counter stamp is shared by three calls: StampDeadline sets it, DeadlineElapsed polls against
 * it and moves it only once the interval has passed, and WaitDeadline blocks through RunState and
 * stamps the reading that ended the wait.
 */
#include "marking/delay_timer.h"

#include <limits>

#include "marking/run_state.h"
#include "platform/win/winclock.h"

std::int64_t DelayTimerStamp = 0;

void StampDeadline() { DelayTimerStamp = win::PerfCounter(); }

bool DeadlineElapsed(std::int64_t ticks) {
  const std::int64_t now = win::PerfCounter();
  // The test is strict: with stamp 100 and ticks 10, a reading of 110 returns false and leaves the
  // stamp alone, while 111 returns true and restamps.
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
  DelayTimerStamp = RunState::WaitUntil(end);
}
