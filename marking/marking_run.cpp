#include "marking/marking_run.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "document/globals.h"
#include "marking/curved_axis.h"
#include "marking/engine_internal.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/mark_type.h"
#include "marking/marking_ui.h"
#include "platform/win/winclock.h"
#include "platform/win/winprocess.h"

namespace {

// The runs open now, the outermost first.
int runDepth = 0;
// The stop of the run in progress.
bool stopAsked = false;
// A road's run lets its own next start in (a loop's pass).
bool nextStartAllowed = false;

std::function<void()>& RunEndedAction() {
  static auto* action = new std::function<void()>();
  return *action;
}

std::int64_t Frequency() { return PerfFrequency > 0 ? PerfFrequency : win::kPerfFrequency; }

std::int64_t SliceTicks() { return Frequency() * MarkingRun::kSliceMicros / 1000000; }

// A short wait with the laser on, in pieces of 10 µs so that a stop ends it while it lasts.
std::int64_t WaitWatchingStop(std::int64_t tick) {
  const std::int64_t piece = std::max<std::int64_t>(Frequency() / 100000, 1);
  std::int64_t now = win::PerfCounter();
  while (now < tick && !stopAsked) now = win::WaitUntilTick(std::min(tick, now + piece));
  return now;
}

}  // namespace

MarkingRun::MarkingRun(RunStart start, RunMotion motion)
    : start_(start), exceptions_(std::uncaught_exceptions()) {
  if (start_ == RunStart::Join) start_ = runDepth > 0 ? RunStart::Within : RunStart::Window;
  if (start_ == RunStart::Window && runDepth > 0) {
    if (!nextStartAllowed) return;
    nextStartAllowed = false;
  }
  if (motion == RunMotion::MarkType && curved::RefuseRunWithoutAxis()) {
    refused_ = true;
    return;
  }
  if (start_ == RunStart::Window && runDepth == 0) stopAsked = false;
  if (runDepth++ == 0) GalvoOutputRefused = false;
  counted_ = open_ = true;
}

MarkingRun::~MarkingRun() { Close(); }

void MarkingRun::Close() noexcept {
  if (!counted_) return;
  counted_ = false;
  const bool unwinding = std::uncaught_exceptions() > exceptions_;
  if (start_ == RunStart::Window) {
    // An exception leaves nothing burning and the mirrors where a run leaves them.
    if (unwinding || LaserIsOn) LaserOff();
    CLayerMark* engine = EngineInUse();
    if (parkAtOrigin_ || (unwinding && !engine))
      JumpToOrigin(GalvoWalkX(), GalvoWalkY(), 15, 10);
    else if (unwinding)
      engine::ParkBeam(*engine);
  }
  if (closing_) {
    const std::function<void()> closing = std::move(closing_);
    closing_ = nullptr;
    closing();
  }
  if (pointerOff_ && ActiveLaserSource().PointerWhileIdle()) PointerLaserOn();
  if (markEnable_) SetMarkEnableOutput(0);
  if (raised_) SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
  if (--runDepth > 0) return;
  nextStartAllowed = false;
  if (!unwinding) EndGalvoRefusal();
  if (start_ == RunStart::Window) stopAsked = false;
  if (!RunEndedAction()) return;
  const std::function<void()> action = std::move(RunEndedAction());
  RunEndedAction() = nullptr;
  action();
}

void MarkingRun::OnClose(std::function<void()> closing) { closing_ = std::move(closing); }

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

void MarkingRun::AllowStart(bool allowed) { nextStartAllowed = allowed; }

bool MarkingRun::StartAllowed() { return runDepth == 0 || nextStartAllowed; }

void MarkingRun::AskStop() { stopAsked = true; }

bool MarkingRun::StopAsked() { return stopAsked; }

void MarkingRun::PutStop(bool asked) { stopAsked = asked; }

std::int64_t MarkingRun::WaitUntil(std::int64_t tick) {
  if (runDepth == 0) return win::WaitUntilTick(tick);
  const std::int64_t slice = SliceTicks();
  for (;;) {
    const std::int64_t now = win::PerfCounter();
    const std::int64_t left = tick - now;
    if (left <= 0) return now;
    if (left <= slice) {
      // A mirror step's settle with the laser off keeps its length: the park after a stop
      // walks its steps.
      if (!LaserIsOn) return win::WaitUntilTick(tick);
      return stopAsked ? now : WaitWatchingStop(tick);
    }
    if (stopAsked) return now;
    // With the laser on a stop ends the slice too.
    if (LaserIsOn)
      WaitWatchingStop(now + slice);
    else
      win::WaitUntilTick(now + slice);
    marking_ui::ProcessPendingMessages();
  }
}

bool MarkingRun::Sleep(std::int64_t us, const std::function<bool()>& keepWaiting) {
  const MarkingRun waiting(RunStart::Join);
  if (stopAsked) return false;
  if (us <= 0) return true;
  const std::int64_t frequency = Frequency();
  const std::int64_t end = win::PerfCounter() + us * frequency / 1000000;
  for (std::int64_t left = end - win::PerfCounter(); left > 0; left = end - win::PerfCounter()) {
    const std::int64_t sliceUs = std::clamp<std::int64_t>(left * 1000000 / frequency, 1, kSliceMicros);
    // ::Sleep counts whole milliseconds: less than one is waited on the counter.
    if (sliceUs >= 1000)
      ::Sleep(static_cast<DWORD>(sliceUs / 1000));
    else
      win::WaitUntilTick(win::PerfCounter() + sliceUs * frequency / 1000000 + 1);
    marking_ui::ProcessPendingMessages();
    if (stopAsked) return false;
    if (keepWaiting && !keepWaiting()) return true;
  }
  return true;
}

MarkingRun::EarlierStopSetAside::EarlierStopSetAside() : earlier_(stopAsked) { stopAsked = false; }

MarkingRun::EarlierStopSetAside::~EarlierStopSetAside() { stopAsked = stopAsked || earlier_; }

bool MarkingRunInProgress() { return runDepth > 0; }

void AfterMarkingRun(std::function<void()> action) {
  if (runDepth == 0) {
    if (action) action();
    return;
  }
  RunEndedAction() = std::move(action);
}

void ResetMarkingRunForTests() {
  runDepth = 0;
  stopAsked = false;
  nextStartAllowed = false;
  RunEndedAction() = nullptr;
}
