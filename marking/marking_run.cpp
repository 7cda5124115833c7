/*
 * Opens and closes one marking run around a road's work. The constructor turns a Join start into
 * Within or Window, refuses a Window start that is not allowed or a curved run whose axis cannot
 * turn, and enters the run state. Only the outermost run clears the galvo refusal and turns the
 * laser off. Close, run by the destructor, turns the laser off and parks the beam for Window
 * starts, runs the road's closing steps, puts back the pointer, the mark-enable output and the
 * priority, and leaves the run state.
 */
#include "marking/marking_run.h"

#include <exception>
#include <utility>

#include "marking/curved_axis.h"
#include "marking/engine_internal.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "platform/win/winprocess.h"

namespace {

// Created on first use and never destroyed, so a run that closes late in the program still finds
// it.
std::function<void(bool)>& LaserSwitchView() {
  static auto* view = new std::function<void(bool)>();
  return *view;
}

}  // namespace

void ShowLaserSwitchWith(std::function<void(bool on)> show) { LaserSwitchView() = std::move(show); }

MarkingRun::MarkingRun(RunStart start, RunMotion motion)
    : start_(start), exceptions_(std::uncaught_exceptions()) {
  if (start_ == RunStart::Join) start_ = MarkingRunInProgress() ? RunStart::Within : RunStart::Window;
  const bool window = start_ == RunStart::Window;
  if (window && !StartAllowed()) return;
  if (motion == RunMotion::MarkType && curved::RefuseRunWithoutAxis()) {
    refused_ = true;
    return;
  }
  // Read before Enter so that it only sees the runs already open.
  const bool outermost = !MarkingRunInProgress();
  if (!Enter(window)) return;
  counted_ = open_ = true;
  // A nested run leaves the laser and the galvo refusal as the outer run set them.
  if (!outermost) return;
  GalvoOutputRefused = false;
  // A run starts with the laser off, also one the hand switch left on, and with a suppressed
  // output (a trace) too: nothing it does before its first stroke fires the beam.
  if (LaserIsOn || LaserOutputOn()) LaserOff();
}

MarkingRun::~MarkingRun() { Close(); }

void MarkingRun::Close() noexcept {
  // counted_ is set only after Enter succeeded, so a run that never opened leaves nothing, and a
  // second Close does nothing.
  if (!counted_) return;
  counted_ = false;
  // A run built with none in flight and closed during a throw sees 1 > 0.
  const bool unwinding = std::uncaught_exceptions() > exceptions_;
  if (start_ == RunStart::Window) {
    // An exception leaves nothing burning and the mirrors where a run leaves them.
    if (unwinding || LaserIsOn || LaserOutputOn()) LaserOff();
    CLayerMark* engine = EngineInUse();
    if (parkAtOrigin_ || (unwinding && !engine))
      JumpToOrigin(GalvoWalkX(), GalvoWalkY(), 15, 10);
    else if (unwinding)
      engine::ParkBeam(*engine);
  }
  // The steps are moved out first, so a step that calls OnClose does not change the list being
  // walked.
  const std::vector<std::function<void()>> closing = std::move(closing_);
  closing_.clear();
  for (const std::function<void()>& step : closing) step();
  if (pointerOff_ && ActiveLaserSource().PointerWhileIdle()) PointerLaserOn();
  if (markEnable_) SetMarkEnableOutput(0);
  if (raised_) SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
  // Only when Leave returns true do the galvo refusal, the stop, the switch view and the end
  // action follow.
  if (!Leave()) return;
  if (!unwinding) EndGalvoRefusal();
  if (start_ == RunStart::Window) PutStop(false);
  if (LaserSwitchView()) LaserSwitchView()(LaserOutputOn());
  RunEndedAction();
}

void MarkingRun::OnClose(std::function<void()> closing) { closing_.push_back(std::move(closing)); }

bool MarkingRun::WakeSource() { return WaitWakeUp(); }

void MarkingRun::EnableMarkOutput() {
  SetMarkEnableOutput(1);
  markEnable_ = true;
}

void MarkingRun::PointerOffForRun() {
  if (!ActiveLaserSource().PointerWhileIdle()) return;
  PointerLaserOff();
  pointerOff_ = true;
}

void MarkingRun::RaisePriority() {
  SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  raised_ = true;
}

void MarkingRun::LowerPriority() {
  if (!raised_) return;
  SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
  raised_ = false;
}
