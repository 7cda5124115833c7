// The one clock of the system: performance counter at 10 MHz, Sleep and GetTickCount.
// Tests switch it to a virtual clock so that long marking runs finish at once.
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

// Virtual clock: each counter read advances it by stepTicks (at least 1 keeps busy
// waits finite); Sleep advances it by the asked time and returns at once.
void UseVirtualClock(std::int64_t stepTicks = 1);
void UseRealClock();
bool IsVirtualClock();
// Moves the virtual clock on by ticks (no effect on the real clock).
void AdvanceVirtualClock(std::int64_t ticks);

}  // namespace win
