// The one clock of the system: performance counter at 10 MHz, the busy wait on it, Sleep
// and GetTickCount. Tests switch it to a virtual clock so that long marking runs finish at
// once.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);
DWORD GetTickCount();

namespace win {

inline constexpr std::int64_t kPerfFrequency = 10'000'000;

// Current counter value in ticks (what QueryPerformanceCounter stores).
std::int64_t PerfCounter();

// Every busy wait of the system: returns once the counter reads at least tick, with the
// reading that ended the wait. On the exact virtual clock the clock jumps there at once.
std::int64_t WaitUntilTick(std::int64_t tick);
// Waits for ticks from now (nothing for ticks <= 0); returns the reading that ended it.
std::int64_t WaitForTicks(std::int64_t ticks);

// Stepped virtual clock: each counter read advances it by stepTicks (at least 1 keeps busy
// waits finite); Sleep advances it by the asked time and returns at once.
void UseVirtualClock(std::int64_t stepTicks = 1);
// Exact virtual clock: reads cost nothing and every wait (WaitUntilTick, Sleep, a timed-out
// object wait) moves the clock to its end, so recorded gaps are the waits asked for.
void UseExactClock();
void UseRealClock();
bool IsVirtualClock();
// Moves the virtual clock on by ticks (no effect on the real clock).
void AdvanceVirtualClock(std::int64_t ticks);
// On a virtual clock, calls action once on the calling thread when the clock first reaches
// tick in a wait, a Sleep or an advance: the exact clock stops such a wait at the tick for it
// and then goes on to the wait's end; the stepped clock rings at the end of the wait. Tests press a stop at a counter time with it; the action runs inside whatever read
// the clock (an output, a wait), so it only sets a flag. A later call replaces the alarm;
// null clears it.
void SetVirtualClockAlarm(std::int64_t tick, void (*action)(void*), void* context);

}  // namespace win
