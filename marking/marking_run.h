// A marking run: what every road that drives the mirrors, the laser or the rotary axis opens
// (the run dialog's pieces, the direct command and its loop, the curved runs, the bitmap run,
// the calibration squares, the red light and range trace, the preview, the axis moves and the
// hardware page's waits). It alone starts a run, owns its stop, offers its waits and closes
// it, so no road keeps a part of these rules of its own.
#pragma once

#include <cstdint>
#include <functional>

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
  // Part of the run in progress where one is (a wait the road's own run asked for), else a
  // start of its own.
  Join,
};

// What the run marks with: nothing (a trace, a wait, an axis move), flat strokes whatever the
// mark type, or the mark type's motion, whose curved types need an axis that can turn.
enum class RunMotion : BYTE { None, Flat, MarkType };

class MarkingRun {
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

  // The road's own closing steps (its window back to idle), run once when the run ends however
  // it ends: after the laser is off (and the beam parked, when an exception ends the run) and
  // before the machine's outputs are put back. A later call replaces the earlier.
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
  // True when a Window start would open now: no run in progress, or its road let one in.
  static bool StartAllowed();

  // ---- The stop: asked, tested and cleared here only ------------------------------------------
  // The stop buttons, Esc, F11, a termination request and the galvo guard: ends the run in
  // progress and every wait and walk of it within a few milliseconds.
  static void AskStop();
  static bool StopAsked();

  // ---- The waits, all with one rule --------------------------------------------------------
  // Inside a run a stop ends a wait: one asked before it too, and none is cleared by it. A wait
  // longer than a slice (kSliceMicros) handles the window's messages every slice; a shorter
  // one with the laser on still ends at a stop; a short one with the laser off (a mirror
  // step's settle) keeps its length, so a park walked after a stop keeps its steps. Outside a
  // run a wait keeps its length and handles nothing.
  static constexpr std::int32_t kSliceMicros = 2000;
  // The busy wait: returns once the counter reads at least tick, or at the stop, with the
  // reading that ended it.
  static std::int64_t WaitUntil(std::int64_t tick);
  // A wait of us microseconds (a settle, a pause, a wake-up) slept a slice at a time with the
  // window's messages handled between; it counts as a run meanwhile, so the window's commands
  // and its shutdown wait for it. False when a stop ended it; keepWaiting, when given, may end
  // it early (true then).
  static bool Sleep(std::int64_t us, const std::function<bool()>& keepWaiting = {});
  static bool SleepMs(std::int32_t ms, const std::function<bool()>& keepWaiting = {}) {
    return Sleep(std::int64_t{ms} * 1000, keepWaiting);
  }

  // A move that a stop asked before it must not cut short (the axis going home after a run):
  // the earlier stop is set aside for the move, so only a stop asked during it ends it, and
  // comes back after it.
  class EarlierStopSetAside {
   public:
    EarlierStopSetAside();
    ~EarlierStopSetAside();
    EarlierStopSetAside(const EarlierStopSetAside&) = delete;
    EarlierStopSetAside& operator=(const EarlierStopSetAside&) = delete;

   private:
    bool earlier_;
  };

  // For the galvo guard alone: it asks its own stop and, once the run has ended, puts back
  // the stop as it stood before.
  static void PutStop(bool asked);

 private:
  static void AllowStart(bool allowed);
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
  std::function<void()> closing_;
};

// While a run (any start, wait or engine walk) is in progress the document and the engine
// must stay as they are: commands that would free or replace them test this and refuse.
bool MarkingRunInProgress();
// Runs action once no run is in progress any more: at once when none is, else when the last
// run closes (after its closing steps). One action is kept; a later call replaces it.
void AfterMarkingRun(std::function<void()> action);
// Every test begins with no run open and no stop asked.
void ResetMarkingRunForTests();
