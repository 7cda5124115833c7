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

// The longest stretch a wait inside a run goes without handling the window's messages and
// looking at the stop: 2 ms of counter time.
inline constexpr std::int32_t kStopSliceMicros = 2000;

// Every busy wait of the engine ends here: returns once the counter reads at least tick,
// with the reading that ended the wait. Inside a run a long wait handles the window's
// messages every slice and ends early once StopRequested is set (also one set before it
// began), so Stop and Esc end it within a few ms whatever a settings file asked for.
std::int64_t WaitUntilTickOrStop(std::int64_t tick);

// A wait in milliseconds read from a settings file, outside the busy waits: slept a slice at
// a time with the window's messages handled between, and ended by a stop request, which the
// stop buttons and a termination signal set. The window counts it as a run meanwhile, so its
// commands and its shutdown wait for it. A stop left over from before does not shorten it.
// False when a stop ended it (StopRequested stays set).
bool SleepUntilStopped(std::int32_t ms);
bool SleepUntilStoppedMicros(std::int64_t us);
// A sleep inside a run (a settling time) that a stop ends, a stop already asked included:
// false then.
bool SleepOrStop(std::int32_t ms);
