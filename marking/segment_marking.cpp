// Marking one piece of flat work from the stored runs: each object with its own pen and
// repeat count, the laser switched at the borders between jump and mark runs, the ends of
// polylines and jumps slowed by a wait ramp. The inner loop only writes stored integers.
#include "document/lay_data.h"
#include "marking/curved_axis.h"
#include "marking/delay_timer.h"
#include "marking/engine_internal.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/mark_seg_vector.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"
#include "marking/pen_set.h"
#include "document/parameter_array.h"
#include "document/geometry.h"

namespace {

struct RunTiming {
  engine::PenTiming pen;
  std::int64_t firstPulse = 0;
};

RunTiming ReadRunTiming(const CParameterArray& pens) {
  return {engine::ReadPenTiming(pens), engine::FirstPulseWait(pens)};
}

struct Ramp {
  std::int64_t markStart, markStep, jumpStart;
};

Ramp RampOf(std::int64_t c, const engine::PenTiming& t) {
  Ramp r{c, 20, c};
  if (ActiveLaserSource().SwitchesByPulseTrain()) {
    if (t.markWait < 240) {
      r.markStart = c - (RoundHalfUp(double(240 - t.markWait)) / 10 + 5);
      r.markStep = t.markStep == 1 ? 50 : 75;
    }
    if (t.jumpWait < 100) r.jumpStart = c - (RoundHalfUp(double(100 - t.jumpWait)) / 10 + 3);
  } else {
    if (t.markWait <= 100) r.markStart = c - ((101 - t.markWait) / 10 + 5);
    r.jumpStart = c - (t.jumpStep + 5);
  }
  return r;
}

constexpr std::int64_t kJumpRampStep = 50;

// The laser flag and the wait of the last point, kept across the runs of one call.
struct LaserRunState {
  bool laser = false;
  std::int64_t wait = 0;
};

// The first-pulse wait stamps even when it is 0: the next mark step's wait counts from the
// laser being on, not from before a source's own switching time.
void SwitchOn(const RunTiming& t, std::int64_t onWait) {
  engine::WaitTicks(onWait);
  LaserOn();
  engine::WaitTicks(t.firstPulse);
}

void MarkRun(const CMarkSegVector& run, const RunTiming& t, LaserRunState& s, RunObserver& observer) {
  const Ramp ramp = RampOf(run.Count, t.pen);
  const std::int32_t* xs = run.X;
  const std::int32_t* ys = run.Y;
  for (std::int64_t j = 0; j < run.Count; ++j) {
    if (run.RunKind == kRunJump) {
      if (s.laser) {
        s.laser = false;
        s.wait = t.pen.endWait;
        engine::WaitTicks(s.wait);
        LaserOff();
        continue;
      }
      OutputGalvoPoint(xs[j], ys[j]);
      s.wait = (j < ramp.jumpStart || j == 0) ? t.pen.jumpWait : s.wait + kJumpRampStep;
      engine::WaitTicks(s.wait);
    } else if (!s.laser) {
      OutputGalvoPoint(xs[j], ys[j]);
      s.laser = true;
      if (run.RunKind == kRunMarkLast) s.wait = t.pen.onWait;
      SwitchOn(t, t.pen.onWait);
    } else {
      if (run.RunKind == kRunMarkLast)
        s.wait = (j < ramp.markStart || j == 0) ? t.pen.markWait : s.wait + ramp.markStep;
      else
        s.wait = t.pen.markWait;
      OutputGalvoPoint(xs[j], ys[j]);
      GalvoPosX = xs[j] + zero_x, GalvoPosY = ys[j] + zero_y;
      engine::WaitTicks(s.wait);
      // A long stroke (a large circle, a slow pen) must not keep the beam on past a stop:
      // the caller's end of the pass switches the laser off.
      if (engine::StepStopped(observer)) return;
    }
  }
}

// The last stroke gets its end wait before the laser goes off, and the flag follows the
// laser, so a pass that starts without a jump switches it on again.
void EndPass(const RunTiming& t, LaserRunState& s) {
  if (s.laser) engine::WaitTicks(t.pen.endWait);
  LaserOff();
  s.laser = false;
}

}  // namespace

RunResult CLayerMark::MarkFromSegments(CLayData* document) {
  const MarkingRun running(RunStart::Within, RunMotion::MarkType);
  if (!running || RefuseStepListsOutsideField(document))
    return {RunOutcome::Refused, LastMarkTime = 0};
  BeamFromGalvo();
  MarkStartStamp = engine::CounterNow();
  if (document) StartProgress(*document);
  VertexCount = 0;
  LaserRunState state;
  RunObserver& run = Run();
  std::int32_t i = 0;
  for (CObjectData* o = document ? document->Head : nullptr; o && i < document->ObjectCount;
       o = o->Next, ++i) {
    if (!IsMarkableObject(*o) || !o->FirstRun) continue;
    SelectPen(o->PenIndex);
    const RunTiming t = ReadRunTiming(*Pens);
    const std::int32_t passes = o->RepeatCount < 2 ? 1 : o->RepeatCount;
    for (std::int32_t pass = 0; pass < passes; ++pass) {
      StampDeadline();
      for (const CMarkSegVector* segments = o->FirstRun; segments; segments = segments->Next) {
        MarkRun(*segments, t, state, run);
        // A stop inside a stroke: the laser off first, the window's messages after.
        if (run.StopRequested()) break;
        run.PumpMessages();
        if (run.StopRequested()) break;
      }
      EndPass(t, state);
      if (run.StopRequested()) break;
    }
    run.PumpMessages();
    if (run.StopRequested()) break;
  }
  engine::ParkBeam(*this);
  LastMarkTime = engine::CounterNow() - MarkStartStamp;
  return Ended(LastMarkTime);
}
