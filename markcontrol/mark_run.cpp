/*
 * Implements the helpers every marking run of the window shares. RouteFor looks up the MarkType's
 * row to pick an engine operation, and MarkPass runs one pass of ActiveDocument on the current
 * layer's engine by that route. PedalPoll turns two pedal readings into one action and keeps the
 * caller's latch. RangeBox finds the box a range preview traces. The time helpers turn
 * performance-counter stamps into seconds and display texts. MarkingBusy and PedalLatch are
 * defined here and shared with the window's commands and timers.
 */
#include "markcontrol/mark_run.h"

#include <cstdio>

#include "document/globals.h"
#include "document/lay_data.h"
#include "marking/layer_mark.h"
#include "marking/mark_type.h"
#include "platform/win/winclock.h"

BYTE MarkingBusy = 0;
BYTE PedalLatch = 0;

namespace markrun {

// Only a Document row consults fromSegments. Indexed and smart types take their own route whatever
// the caller asks.
Route RouteFor(BYTE markType, bool fromSegments) {
  switch (MarkTypeRowOf(markType).run) {
    case EngineRun::Indexed: return Route::Indexed;
    case EngineRun::Smart: return Route::Smart;
    case EngineRun::Document: break;
  }
  return fromSegments ? Route::Segments : Route::Document;
}

CLayerMark* Engine() { return EngineInUse(); }

PedalAction PedalPoll(bool first, bool second, BYTE& latch, bool previewRunning) {
  // Readings that disagree are treated as noise and leave the latch as it was.
  if (first != second) return PedalAction::None;
  // Example: poll 1 reads pressed with no preview, so it sets the latch and returns Mark. Poll 2,
  // still pressed, returns None. Poll 3 reads released and clears the latch, so the next press
  // marks again.
  if (!first) {
    latch = 0;
    return PedalAction::None;
  }
  if (latch != 0) return PedalAction::None;
  // A press that ends a range preview leaves the latch clear: held on, it marks at the next
  // poll, so one press both ends the preview and starts the piece.
  latch = previewRunning ? 0 : 1;
  return previewRunning ? PedalAction::EndPreview : PedalAction::Mark;
}

bool RangeBox(DBOX& box) {
  if (!ActiveDocument) return false;
  CLayData& document = *ActiveDocument;
  // With a selection, its bounds are refreshed before they are read. A box inverted on either axis
  // counts as nothing to trace.
  if (document.SelectedCount > 0) {
    document.UpdateBounds();
    box = document.SelectionBox;
    return box.x0 <= box.x1 && box.y0 <= box.y1;
  }
  // Without a selection, the markable objects' bounds are used; a result of zero or less means
  // nothing to trace.
  return document.MarkableBounds(box) > 0;
}

RunOutcome MarkPass(Route route) {
  CLayerMark* engine = Engine();
  if (!engine) return RunOutcome::NotRun;
  switch (route) {
    case Route::Indexed: return engine->MarkDocumentIndexed(ActiveDocument).Outcome;
    case Route::Smart: return engine->MarkDocumentSmart(ActiveDocument).Outcome;
    case Route::Segments: return engine->MarkFromSegments(ActiveDocument).Outcome;
    case Route::Document: return engine->MarkDocument(ActiveDocument).Outcome;
  }
  // Reached only for a Route value outside the four enumerators.
  return RunOutcome::NotRun;
}

std::int64_t Now() { return win::PerfCounter(); }

double SecondsSince(std::int64_t stamp, std::int64_t now) {
  // A non-positive PerfFrequency falls back to the fixed constant, so the division never uses
  // zero. Example: 3,000,000 ticks at 10,000,000 per second gives 0.3 s.
  const std::int64_t frequency = PerfFrequency > 0 ? PerfFrequency : win::kPerfFrequency;
  return static_cast<double>(now - stamp) / static_cast<double>(frequency);
}

AnsiString SecondsText(double seconds) {
  char text[64];
  // Example: 1.23456 gives "1.235 s ", trailing space included.
  std::snprintf(text, sizeof text, "%.3f s ", seconds);
  return text;
}

AnsiString TotalTimeText(double seconds) {
  // Truncates to whole seconds. Example: 3725.9 becomes 3725, then 3725/3600 = 1, 3725%3600/60 = 2
  // and 3725%60 = 5, giving "1h:2m:5s".
  const auto t = static_cast<long long>(seconds);
  return std::to_string(t / 3600) + "h:" + std::to_string(t % 3600 / 60) + "m:" +
         std::to_string(t % 60) + "s";
}

}  // namespace markrun
