// A marking run's scope: what every road that drives the mirrors, the laser or the rotary axis
// opens (the run dialog's pieces, the direct command and its loop, the curved runs, the bitmap
// run, the calibration squares, the red light and range trace, the preview, the axis moves).
// It alone starts a run and closes it; its state (the stop, the waits, what is in progress)
// is RunState's, which the sources and outputs below the engine ask. The outermost run opens
// with the laser off whatever the hand switch had it at, and closes with it off, the window's
// switch showing what the output is.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "marking/run_state.h"
#include "platform/win/wintypes.h"

// How a road opens its run.
enum class RunStart : BYTE {
  // A start from the window: refused while any run, start or run's wait is in progress, so
  // that nothing a message does inside one (a second click, F5, a timer) begins another.
  // Clears a stop left over from before, and clears the stop again when it closes.
  Window,
  // A part of the run in progress (an engine walk inside a road's run), or an engine run of
  // its own: never refused, the stop left as it stands.
  Within,
  // Part of the run in progress where one is (the range trace inside the road's run), else a
  // start of its own.
  Join,
};

// What the run marks with: nothing (a trace, an axis move), flat strokes whatever the
// mark type, or the mark type's motion, whose curved types need an axis that can turn.
enum class RunMotion : BYTE { None, Flat, MarkType };

class MarkingRun : public RunState {
 public:
  explicit MarkingRun(RunStart start, RunMotion motion = RunMotion::None);
  ~MarkingRun();
  MarkingRun(const MarkingRun&) = delete;
  MarkingRun& operator=(const MarkingRun&) = delete;

  // False when the run did not open: another one holds the machine, or (Refused) a curved
  // run whose axis cannot turn, after a box naming the setting. Test it before anything is
  // put out.
  explicit operator bool() const { return open_; }
  bool Refused() const { return refused_; }

  // Adds a step to the road's own closing (its window back to idle), run once when the run
  // ends however it ends, the steps in the order they were added: after the laser is off (and
  // the beam parked, when an exception ends the run) and before the machine's outputs are put
  // back.
  void OnClose(std::function<void()> closing);
  // Waits the source's wake-up (SleepUpDelay in the kind's reading), the messages handled;
  // false when a stop ended it: the run must not mark.
  bool WakeSource();
  // The mark-enable output on for the run; off again when it closes.
  void EnableMarkOutput();
  // The pointer laser off for the run where the kind shows it while idle; on again at the close.
  void PointerOffForRun();
  // The beam parked at the origin when the run closes, however it ends (a lens test's squares).
  void ParkAtOrigin() { parkAtOrigin_ = true; }
  // The process raised for a flat pass; back to normal at once with Lower, or at the close.
  void RaisePriority();
  void LowerPriority();
  // Runs pass, in which the road of this run may open one Window start of its own (a loop's
  // next pass); a message handled inside that pass, or once it is over, still cannot.
  template <typename F>
  auto Pass(F&& pass) {
    struct Allowance {
      explicit Allowance(bool open) { AllowStart(open); }
      ~Allowance() { AllowStart(false); }
      Allowance(const Allowance&) = delete;
      Allowance& operator=(const Allowance&) = delete;
    } allowance(open_);
    return pass();
  }

 private:
  void Close() noexcept;

  RunStart start_;
  bool open_ = false;
  bool refused_ = false;
  bool counted_ = false;
  bool markEnable_ = false;
  bool pointerOff_ = false;
  bool raised_ = false;
  bool parkAtOrigin_ = false;
  int exceptions_ = 0;
  std::vector<std::function<void()>> closing_;
};

// What the window shows of the laser's output (the hand switch): told when a run has closed,
// with the output's state. None: nothing is shown.
void ShowLaserSwitchWith(std::function<void(bool on)> show);
