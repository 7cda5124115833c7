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
// Those codes span the mirror drive's 20 V, ±10 V about the centre.
inline constexpr std::int32_t kGalvoCodeSpan = kGalvoCodeMax - kGalvoCodeMin;
inline constexpr double kGalvoSpanVolts = 20;
inline constexpr double kCodesPerVolt = kGalvoCodeSpan / kGalvoSpanVolts;
static_assert(kCodesPerVolt == 65535 * 0.05);
// The codes a drive of volts reaches from the centre.
constexpr double CodesOfVolts(double volts) { return volts * kCodesPerVolt; }
// The lens correction's codes reach one past the top (engine code 65535 less the centre, the
// field's far edge at the largest range); that one goes out held at the top, where a 16-bit
// word would wrap it to the field's other side.
inline constexpr std::int32_t kGalvoCodeTop = kGalvoCodeMax + 1;
// A code past what the outputs put out, the field's far edge aside: the output would hold it
// at the end of its range, so that every such point would burn on one spot. The laser never
// fires there.
inline constexpr bool GalvoCodeBeyond(std::int64_t code) {
  return code < kGalvoCodeMin || code > kGalvoCodeTop;
}

// True when an output point (codes before the zero offsets) lies beyond the codes once the
// offsets are added; NaN too. Every road's check before a run asks this.
bool GalvoPointBeyond(double x, double y);

// The last guard of every run, and the only place a mirror position is held to the codes. A
// point beyond the codes while the laser is on is not written (nor is the laser switched on
// while the mirrors stand held for such a point): the laser goes off, a stop is asked and the
// run ends as refused; until it has ended the laser is not switched on again. Cleared when a
// run starts and once it has ended.
extern bool GalvoOutputRefused;
// The last point written lay beyond the codes and stands held at their end.
extern bool GalvoHeldBeyond;
// The codes point (x, y) goes out as, offsets added and held to the 16-bit range; false,
// after the guard has acted, when it must not go out.
bool GalvoOutputCodes(std::int64_t x, std::int64_t y, std::int32_t& ox, std::int32_t& oy);
// Asked before the laser goes on: false while the guard has refused the run, and (the guard
// acting) while GalvoHeldBeyond.
bool GalvoAllowsLaserOn();
// Ends what the guard started once the outermost run is over: the box, and the stop it
// asked taken back.
void EndGalvoRefusal();

// Writes (x + zero_x, y + zero_y), held to the 16-bit range, as one mirror position; through
// the guard above.
void OutputGalvoPoint(std::int32_t x, std::int32_t y);
// Walks from (x1, y1) to (x2, y2) on a lattice of step codes, writing each point and
// waiting delayUs after it; the end point is always written exactly. Equal ends: nothing.
// Ends past the outputs' range are first held where the output holds them (zero offsets
// added), so that no step of the walk goes out at the same held code as the last.
void JumpStepped(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                 std::int32_t step, std::int32_t delayUs);
void JumpToOrigin(std::int32_t x, std::int32_t y, std::int32_t step, std::int32_t delayUs);
// Busy-waits us microseconds; false at once when us is 0 or less.
bool DelayMicroseconds(std::int32_t us);
// The counter ticks of a wait of us microseconds, split and rounded as DelayMicroseconds does.
std::uint64_t MicrosecondsToTicks(std::int64_t us);
