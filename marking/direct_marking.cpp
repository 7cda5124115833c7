// Direct marking: every markable object straight from its curves with its own pen, repeated
// by its repeat count, the progress advanced per curve, the stop flag obeyed, the beam parked.
#include "document/lay_data.h"
#include "document/segment.h"
#include "marking/engine_internal.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/marking_run.h"

// Ellipses and arcs are stepped into scratch, so scratch must live until MarkPolyline returns; a
// curve the walk does not produce marks nothing.
void CLayerMark::MarkCurve(const SSegmentVector& curve) {
  std::vector<double> scratch;
  const engine::CurveWalk walk = engine::CurveWalkOf(curve, *Pens, scratch);
  if (walk.walked) MarkPolyline(walk.count, walk.points, 0);
}

// Counts one curve, reports it, and lets the window handle messages so that a stop press is seen
// before the result is read.
bool CLayerMark::AdvanceProgress(std::int32_t& progress) {
  ++progress;
  RunObserver& run = Run();
  run.AdvanceProgress(progress);
  run.PumpMessages();
  return run.StopRequested();
}

void CLayerMark::MarkObjectPasses(CObjectData& object, std::int32_t& progress) {
  // A repeat count of 0, 1 or a negative number still gives one pass.
  const std::int32_t passes = object.RepeatCount < 2 ? 1 : object.RepeatCount;
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    std::int32_t n = 0;
    // Ends at whichever comes first: the end of the linked list or SegmentCount curves.
    for (const SSegmentVector* c = object.FirstSegment; c && n < object.SegmentCount;
         c = c->Next, ++n) {
      if (!FillFilterSkips(object, *c)) MarkCurve(*c);
      // Skipped curves still advance progress, so the run reaches the total ProgressTotal counted;
      // a stop breaks only this pass, and the check after the loop ends the remaining passes.
      if (AdvanceProgress(progress)) break;
    }
    if (Run().StopRequested()) break;
  }
}

RunResult CLayerMark::MarkDocument(CLayData* document) {
  const MarkingRun running(RunStart::Within, RunMotion::MarkType);
  // A refused run reports zero mark time and leaves the beam where it is.
  if (!running || RefuseUnreachable(document, {&engine::LeavesFieldOrCodes}))
    return {RunOutcome::Refused, LastMarkTime = 0};
  BeamFromGalvo();
  MarkStartStamp = engine::CounterNow();
  if (document) StartProgress(*document);
  VertexCount = 0;
  Run().ClearPreview();
  std::int32_t progress = 0, i = 0;
  // A null document runs no iterations but still parks the beam and reports an ended run.
  for (CObjectData* o = document ? document->Head : nullptr; o && i < document->ObjectCount;
       o = o->Next, ++i) {
    if (!IsMarkableObject(*o)) continue;
    SelectPen(o->PenIndex);
    MarkObjectPasses(*o, progress);
    Run().PumpMessages();
    if (Run().StopRequested()) break;
  }
  // The beam is parked after a stop as well as after a full run, and this time is counted in
  // LastMarkTime.
  engine::ParkBeam(*this);
  LastMarkTime = engine::CounterNow() - MarkStartStamp;
  return Ended(LastMarkTime);
}

void CLayerMark::MarkObject(CObjectData* object, std::int32_t& progress) {
  const MarkingRun running(RunStart::Within, RunMotion::MarkType);
  if (!running) return;
  Run().ClearPreview();
  if (!object) return;
  std::int32_t n = 0;
  for (const SSegmentVector* c = object->FirstSegment; c && n < object->SegmentCount;
       c = c->Next, ++n) {
    const bool skipped = FillFilterSkips(*object, *c);
    if (!skipped) MarkCurve(*c);
    ++progress;
    // Unlike MarkDocument, neither progress reporting nor parking happens here. Messages are
    // pumped after a skipped curve and between curves, but not after the last marked one. On a
    // stop the laser is switched off before returning.
    if (skipped || (c->Next && n + 1 < object->SegmentCount)) {
      Run().PumpMessages();
      if (Run().StopRequested()) {
        LaserOff();
        return;
      }
    }
  }
}
