#include "marking/delay_timer.h"

#include "platform/win/winclock.h"

std::int64_t DelayTimerStamp = 0;

namespace {

std::int64_t Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

void StampDeadline() { DelayTimerStamp = Now(); }

bool DeadlineElapsed(std::int64_t ticks) {
  const std::int64_t now = Now();
  if (now - DelayTimerStamp <= ticks) return false;
  DelayTimerStamp = now;
  return true;
}
