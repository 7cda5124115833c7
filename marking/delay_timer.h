// The one delay timer the marking loops and the ramped axis move share: a stamp of the
// performance counter that each wait measures against.
#pragma once

#include <cstdint>

extern std::int64_t DelayTimerStamp;

// Stores the counter into the stamp.
void StampDeadline();
// True, and the stamp moved to now, once more than ticks have passed since the stamp.
bool DeadlineElapsed(std::int64_t ticks);
// Waits until DeadlineElapsed(ticks) would hold (a run's wait: a stop may end it), and stamps
// the reading that ended the wait.
void WaitDeadline(std::int64_t ticks);
