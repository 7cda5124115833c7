#include "marking/run_state.h"

#include <algorithm>
#include <utility>

#include "document/globals.h"
#include "marking/hardware_state.h"
#include "marking/marking_ui.h"
#include "platform/win/winclock.h"

namespace {

// The runs and waits open now.
int runDepth = 0;
// The outermost of them is a quiet wait of the window, not a run.
bool quietOutermost = false;
// A road's run lets its own next start in (a loop's pass).
bool nextStartAllowed = false;
// The window closes once what is in progress has ended.
bool endAsked = false;

// What a quiet wait shows when it names nothing it waits for.
constexpr const char* kQuietWaitText = "正在等待激光器...";

std::function<void(const char*)>& QuietWaitView() {
  static auto* view = new std::function<void(const char*)>();
  return *view;
}

std::function<void()>& EndedAction() {
  static auto* action = new std::function<void()>();
  return *action;
}

bool InRun() { return runDepth > 0 && !quietOutermost; }

std::int64_t Frequency() { return PerfFrequency > 0 ? PerfFrequency : win::kPerfFrequency; }

std::int64_t SliceTicks() { return Frequency() * RunState::kSliceMicros / 1000000; }

// A short wait with the laser on, in pieces of 10 µs so that a stop ends it while it lasts.
std::int64_t WaitWatchingStop(std::int64_t tick) {
  const std::int64_t piece = std::max<std::int64_t>(Frequency() / 100000, 1);
  std::int64_t now = win::PerfCounter();
  while (now < tick && !RunState::StopAsked()) now = win::WaitUntilTick(std::min(tick, now + piece));
  return now;
}

// Sleeps us microseconds a slice at a time, handling between the slices what pump handles;
// false as soon as stopped() says so after a slice.
bool SleepInSlices(std::int64_t us, void (*pump)(), bool (*stopped)(),
                   const std::function<bool()>& keepWaiting) {
  const std::int64_t frequency = Frequency();
  const std::int64_t end = win::PerfCounter() + us * frequency / 1000000;
  for (std::int64_t left = end - win::PerfCounter(); left > 0; left = end - win::PerfCounter()) {
    const std::int64_t sliceUs =
        std::clamp<std::int64_t>(left * 1000000 / frequency, 1, RunState::kSliceMicros);
    // ::Sleep counts whole milliseconds: less than one is waited on the counter.
    if (sliceUs >= 1000)
      ::Sleep(static_cast<DWORD>(sliceUs / 1000));
    else
      win::WaitUntilTick(win::PerfCounter() + sliceUs * frequency / 1000000 + 1);
    pump();
    if (stopped()) return false;
    if (keepWaiting && !keepWaiting()) return true;
  }
  return true;
}

}  // namespace

void RunState::PutStop(bool asked) { stopAsked_ = asked; }

RunState::EarlierStopSetAside::EarlierStopSetAside() : earlier_(stopAsked_) { stopAsked_ = false; }

RunState::EarlierStopSetAside::~EarlierStopSetAside() { stopAsked_ = stopAsked_ || earlier_; }

std::int64_t RunState::WaitUntil(std::int64_t tick) {
  if (!InRun()) return win::WaitUntilTick(tick);
  const std::int64_t slice = SliceTicks();
  for (;;) {
    const std::int64_t now = win::PerfCounter();
    const std::int64_t left = tick - now;
    if (left <= 0) return now;
    if (left <= slice) {
      // A mirror step's settle with the laser off keeps its length: the park after a stop
      // walks its steps.
      if (!LaserIsOn) return win::WaitUntilTick(tick);
      return stopAsked_ ? now : WaitWatchingStop(tick);
    }
    if (stopAsked_) return now;
    // With the laser on a stop ends the slice too.
    if (LaserIsOn)
      WaitWatchingStop(now + slice);
    else
      win::WaitUntilTick(now + slice);
    marking_ui::ProcessPendingMessages();
  }
}

bool RunState::Sleep(std::int64_t us, const std::function<bool()>& keepWaiting) {
  if (!InRun()) {
    // Nothing waits for the program's end: that is what holds the close up.
    if (endAsked) return false;
    const QuietWait quiet;
    if (us <= 0) return true;
    return SleepInSlices(us, &marking_ui::ProcessMessagesWithoutInput, [] { return endAsked; },
                         keepWaiting);
  }
  if (stopAsked_) return false;
  if (us <= 0) return true;
  return SleepInSlices(us, &marking_ui::ProcessPendingMessages, [] { return RunState::StopAsked(); },
                       keepWaiting);
}

RunState::QuietWait::QuietWait(const char* what) : counted_(runDepth == 0 && !endAsked) {
  if (!counted_) return;
  ++runDepth;
  quietOutermost = true;
  if (QuietWaitView()) QuietWaitView()(what ? what : kQuietWaitText);
}

RunState::QuietWait::~QuietWait() {
  if (!counted_) return;
  Leave();
  if (QuietWaitView()) QuietWaitView()(nullptr);
  RunEndedAction();
}

bool RunState::StartAllowed() { return !endAsked && (runDepth == 0 || nextStartAllowed); }

bool RunState::QuietWaitInProgress() { return runDepth > 0 && quietOutermost; }

void RunState::AskEnd() {
  endAsked = true;
  stopAsked_ = true;
}

void RunState::TakeBackEnd() { endAsked = false; }

bool RunState::EndAsked() { return endAsked; }

bool RunState::Enter(bool window) {
  if (window && runDepth > 0) {
    if (!nextStartAllowed) return false;
    nextStartAllowed = false;
  }
  if (window && runDepth == 0) stopAsked_ = false;
  ++runDepth;
  return true;
}

bool RunState::Leave() {
  if (--runDepth > 0) return false;
  nextStartAllowed = false;
  quietOutermost = false;
  return true;
}

void RunState::RunEndedAction() {
  if (runDepth > 0 || !EndedAction()) return;
  const std::function<void()> action = std::move(EndedAction());
  EndedAction() = nullptr;
  action();
}

void RunState::AllowStart(bool allowed) { nextStartAllowed = allowed; }

bool MarkingRunInProgress() { return runDepth > 0; }

void AfterMarkingRun(std::function<void()> action) {
  if (runDepth == 0) {
    if (action) action();
    return;
  }
  EndedAction() = std::move(action);
}

void ShowQuietWaitWith(std::function<void(const char* what)> show) {
  QuietWaitView() = std::move(show);
}

void ResetMarkingRunForTests() {
  runDepth = 0;
  quietOutermost = false;
  endAsked = false;
  RunState::stopAsked_ = false;
  nextStartAllowed = false;
  EndedAction() = nullptr;
}
