// What the curved-surface runs and the graduation marking share: which document axis runs
// round the drum, the settled axis moves between pieces, and how a piece generated in the
// object's own frame is put under the lens.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class CObjectData;

namespace curved {

// The drum (circumference) axis of the drawing is Y when CvCtrlFlag bit 0x02 is set, else X.
bool DrumAxisIsY();

// A curved run (a curved mark type) whose stepper pulses through a mask cannot turn the axis
// when the mask is 0, what a fresh installation writes: the beam would burn one spot per
// stroke. True, after a box naming the setting, when the run must not start. Flat work and a
// run with the laser held off pass.
bool RefuseRunWithoutAxis();

// Turns the rotary axis by pulses (less than a turn) and waits the settling Delay.
void TurnAxisBy(std::int64_t pulses);
// Turns the rotary axis to the position, from Posi, and waits the settling Delay.
void TurnAxisTo(std::int64_t position);
// Homes the axis by HomeMethod. A stop asked before still lets it go home (the stop flag is
// kept for the caller); a stop during the move ends it.
void HomeAxis();

// The axis position after ticks tick turns of GradTickAngle: whole pulses of the running
// total, so that a turn of a fractional pulse count per tick does not drift.
std::int64_t TickPulseTotal(const CObjectData& object, std::int64_t ticks);

// Puts frame (the object's Matrix as it was kept) back into the piece and applies it to
// the piece's fresh curves: they take the object's rotation, scale and place.
void ApplyFrame(CObjectData& piece, const double (&frame)[3][3]);
// Shifts the piece along the drum axis by offX (drum X) or offY (drum Y).
void ShiftAlongDrum(CObjectData& piece, double offX, double offY);

// One piece where a run puts it out, with the axis turn (pulses) due before it, if any;
// false ends the walk over the pieces.
using PieceVisit = std::function<bool(CObjectData& piece, std::optional<std::int64_t> turn)>;
// Builds a graduation scale tick by tick in object (a scratch copy: its curves are
// replaced), each in the object's frame and shifted by offX or offY along the drum, the
// turn before every tick but the first one tick angle of whole pulses.
void ForEachTick(CObjectData& object, double offX, double offY, const PieceVisit& visit);

}  // namespace curved
