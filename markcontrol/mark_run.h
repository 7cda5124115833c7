// What every marking run of the window shares: which engine operation a MarkType takes, the
// engine and document in use, the time texts and the counter.
#pragma once

#include <cstdint>

#include "marking/run_outcome.h"
#include "platform/vcl/vcl.h"

class CLayerMark;
struct DBOX;

// 1 while a mark command runs (direct or flat); a second request meanwhile is refused.
extern BYTE MarkingBusy;
// 1 until the pedal has been seen released once after the pedal option was switched on.
extern BYTE PedalLatch;

namespace markrun {

enum class Route { Document, Indexed, Smart, Segments };

// The type's engine run: indexed, smart, or the document directly, or from its step lists
// when fromSegments is set (flat work of the marking-run dialog).
Route RouteFor(BYTE markType, bool fromSegments);
// The engine LayerMarks[CurrentLayer], or null.
CLayerMark* Engine();
// The box a range preview traces: the selection's, or without one that of every markable
// object; false when there is nothing to trace.
bool RangeBox(DBOX& box);
enum class PedalAction { None, Mark, EndPreview };
// One pedal poll from its two readings 10 ms apart: differing readings are noise; a press
// marks once (the latch holds until a release is read); a press that ends a range preview
// leaves the latch clear, so a pedal still held marks at the next poll.
PedalAction PedalPoll(bool first, bool second, BYTE& latch, bool previewRunning);
// One pass of ActiveDocument on the engine by the route, and how it ended. Refused: the run
// did not start (the user has been told why); the caller ends its run, counting and
// advancing nothing. Without an engine nothing runs.
RunOutcome MarkPass(Route route);

std::int64_t Now();
// Seconds from the stamp to now.
double SecondsSince(std::int64_t stamp, std::int64_t now);
// "%.3f s ".
AnsiString SecondsText(double seconds);
// Whole seconds as hours "h:" minutes "m:" seconds "s", not zero-filled.
AnsiString TotalTimeText(double seconds);

}  // namespace markrun
