// The one delay timer the marking loops and the ramped axis move share: a stamp of the
// performance counter that each wait measures against.
#pragma once

#include <cstdint>

extern std::int64_t DelayTimerStamp;

// Stores the counter into the stamp.
void StampDeadline();
// True, and the stamp moved to now, once more than ticks have passed since the stamp.
bool DeadlineElapsed(std::int64_t ticks);
// Waits until DeadlineElapsed(ticks) would hold, and stamps the reading that ended the wait.
void WaitDeadline(std::int64_t ticks);

// Every busy wait of the engine ends here: returns once the counter reads at least tick,
// with the reading that ended the wait. Inside a run a long wait handles the window's
// messages every 10 ms of counter time and ends early once StopRequested is set, so Stop
// and Esc end it within 50 ms whatever a settings file asked for.
std::int64_t WaitUntilTickOrStop(std::int64_t tick);

// A wait in milliseconds read from a settings file, outside the busy waits: slept a slice of
// at most 10 ms at a time with the window's messages handled between, and ended by a stop
// request, which the stop buttons and a termination signal set. The window counts it as a
// run meanwhile, so its commands and its shutdown wait for it. A stop left over from before
// does not shorten it. False when a stop ended it.
bool SleepUntilStopped(std::int32_t ms);
