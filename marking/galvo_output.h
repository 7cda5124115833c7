// The lowest operations of the scan head: write one mirror position (output codes, 0 at
// the field centre) to the card or the port board, jump the beam in equal timed steps, and
// busy-wait a number of microseconds on the performance counter.
#pragma once

#include <cstdint>

// The last output codes written, zero offsets included.
extern std::int32_t GalvoPosX;
extern std::int32_t GalvoPosY;
// Where a walk from the last point starts: GalvoPosX/Y less the zero offsets, which every
// written point gets again (starting from GalvoPosX itself would count them twice).
std::int32_t GalvoWalkX();
std::int32_t GalvoWalkY();

// The range the 16-bit mirror outputs can hold.
inline constexpr std::int32_t kGalvoCodeMin = -32768;
inline constexpr std::int32_t kGalvoCodeMax = 32767;

// Writes (x + zero_x, y + zero_y), held to the 16-bit range, as one mirror position.
void OutputGalvoPoint(std::int32_t x, std::int32_t y);
// Walks from (x1, y1) to (x2, y2) on a lattice of step codes, writing each point and
// waiting delayUs after it; the end point is always written exactly. Equal ends: nothing.
void JumpStepped(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                 std::int32_t step, std::int32_t delayUs);
void JumpToOrigin(std::int32_t x, std::int32_t y, std::int32_t step, std::int32_t delayUs);
// Busy-waits us microseconds; false at once when us is 0 or less.
bool DelayMicroseconds(std::int32_t us);
// The counter ticks of a wait of us microseconds, split and rounded as DelayMicroseconds does.
std::uint64_t MicrosecondsToTicks(std::int64_t us);
