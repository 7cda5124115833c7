// The red-light box (the job's range traced with jumps until stopped, the laser output off)
// and the marked frame of the lens calibration, with the check of its points.
#include <cmath>

#include "document/geometry.h"
#include "document/parameter_array.h"
#include "marking/engine_internal.h"
#include "marking/field_correction.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/mark_type.h"
#include "marking/marking_run.h"
#include "marking/pen_set.h"
#include "marking/system_parameters.h"

namespace {

double SystemFloat(SystemIniKey key) {
  return SystemParameters ? SystemParameters->GetFloat(key) : 0.0;
}

// A corner as output codes: widened away from the centre by the range error, corrected.
D2POINT_T BoxCorner(double x, double y, std::int32_t raw, double widenX, double widenY) {
  if (!raw) x = engine::EngineX(x), y = engine::EngineY(y);
  x += (x - kEngineCentre) * widenX;
  y += (y - kEngineCentre) * widenY;
  ApplyFieldCorrection(x, y, nullptr, 0);
  return {RoundHalfUp(x), RoundHalfUp(y)};
}

}  // namespace

std::int32_t CLayerMark::RedBoxPreview(double x0, double y0, double x1, double y1,
                                       std::int32_t raw) {
  const engine::RedLightJump jump = engine::ReadRedLightJump(*Pens);
  if (x1 < x0 || y1 < y0) return 0;
  // The trace ends at its stop: the stop is its own, and taken back when it closes.
  const MarkingRun running(RunStart::Join);
  LaserOff();
  const double wx = SystemFloat("RedBoxErrorOffXPerUnit");
  const double wy = SystemFloat("RedBoxErrorOffYPerUnit");
  const D2POINT_T a = BoxCorner(x0, y0, raw, wx, wy), b = BoxCorner(x1, y1, raw, wx, wy);
  const D2POINT_T corners[4] = {{a.X, a.Y}, {b.X, a.Y}, {b.X, b.Y}, {a.X, b.Y}};
  std::int32_t bx = GalvoWalkX(), by = GalvoWalkY();
  RunObserver& run = Run();
  while (!run.StopRequested()) {
    for (const D2POINT_T& c : corners) {
      JumpStepped(bx, by, c.X, c.Y, jump.step, jump.waitUs);
      bx = c.X, by = c.Y;
      run.PumpMessages();
      if (run.StopRequested()) break;
    }
  }
  LaserOff();
  JumpToOrigin(bx, by, 15, 10);
  return 1;
}

bool CLayerMark::FrameLeavesCodes(double x0, double y0, double x1, double y1,
                                  std::int32_t raw) {
  double frame[10] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
  for (int i = 0; i < 5; ++i) engine::PointAt(frame, raw, i, frame[2 * i], frame[2 * i + 1]);
  return engine::PathLeavesCodes(frame, 5, false, engine::kEveryCode);
}

std::int32_t CLayerMark::MarkFrame(double x0, double y0, double x1, double y1,
                                   std::int32_t raw) {
  // A lens test: flat strokes whatever the mark type, never the axis.
  const MarkingRun running(RunStart::Within, RunMotion::Flat);
  struct Flat {
    CLayerMark& engine;
    explicit Flat(CLayerMark& e) : engine(e) { engine.SetMotion(kMarkFlat); }
    ~Flat() { engine.SetMotion(kMotionOfMarkType); }
  } flat(*this);
  ClearSegments();
  BeamFromGalvo();
  const double frame[10] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
  MarkPolyline(5, frame, raw);
  return 1;
}
