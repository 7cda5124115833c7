// The state of the marking run in progress, below the sources, the outputs and the axis that
// ask it: the stop, how many runs and waits are open, the start a road lets in, and the waits
// with their one rule. The run's scope, its opening refusals and closing steps, is the run
// object above the engine (marking_run.h), which counts itself here.
#pragma once

#include <cstdint>
#include <functional>

class RunState {
 public:
  // ---- The stop: asked, tested and cleared here only ------------------------------------------
  // The stop buttons, Esc, F11, a close box, a termination request and the galvo guard: ends
  // the run in progress and every wait and walk of it within a few milliseconds.
  static void AskStop() { stopAsked_ = true; }
  // Read at every step of every walk: inline.
  static bool StopAsked() { return stopAsked_; }
  // For the galvo guard alone: it asks its own stop and, once the run has ended, puts back
  // the stop as it stood before.
  static void PutStop(bool asked);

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

  // ---- The waits, all with one rule --------------------------------------------------------
  // Inside a run a stop ends a wait: one asked before it too, and none is cleared by it. A wait
  // longer than a slice (kSliceMicros) handles the window's messages every slice; a shorter
  // one with the laser on still ends at a stop; a short one with the laser off (a mirror
  // step's settle) keeps its length, so a park walked after a stop keeps its steps.
  static constexpr std::int32_t kSliceMicros = 2000;
  // The busy wait: returns once the counter reads at least tick, or at the stop, with the
  // reading that ended it. Outside a run it keeps its length and handles nothing.
  static std::int64_t WaitUntil(std::int64_t tick);
  // A wait of us microseconds (a settle, a pause, a wake-up) slept a slice at a time with the
  // window's messages handled between. False when a stop ended it; keepWaiting, when given,
  // may end it early (true then). Outside a run it is a quiet wait (below).
  static bool Sleep(std::int64_t us, const std::function<bool()>& keepWaiting = {});
  static bool SleepMs(std::int32_t ms, const std::function<bool()>& keepWaiting = {}) {
    return Sleep(std::int64_t{ms} * 1000, keepWaiting);
  }

  // A wait of the window that marks nothing (a work-mode change, the idle timer's sleep) while
  // no run is in progress: it touches no output of its own and has no closing steps. It counts
  // as in progress, so no run starts meanwhile, but it handles none of the operator's input
  // nor any request from outside: they act once it has ended, in the order they came. While it
  // lasts the window shows that it is busy and what (what, GBK) it waits for; the program's
  // end ends it at once, and none begins once that is asked.
  // Inside a run it is part of that run, its waits handling the window's messages as the
  // run's do.
  class QuietWait {
   public:
    explicit QuietWait(const char* what = nullptr);
    ~QuietWait();
    QuietWait(const QuietWait&) = delete;
    QuietWait& operator=(const QuietWait&) = delete;

   private:
    bool counted_;
  };

  // True when a window's start would open now: nothing in progress, or its road let one in,
  // and the program's end not asked.
  static bool StartAllowed();
  // A quiet wait holds the machine, not a run.
  static bool QuietWaitInProgress();

  // ---- The program's end ---------------------------------------------------------------------
  // Asked when the window is to close once what is in progress has ended (a termination signal,
  // Exit during a run): the run is asked to stop, a quiet wait ends at once, and nothing starts
  // from then on, no run nor wait, so that nothing queued meanwhile holds the close up. A close
  // called off (its save question cancelled) takes it back.
  static void AskEnd();
  static void TakeBackEnd();
  static bool EndAsked();

 protected:
  // The run object's counting. Enter is the start guard: a window's start is refused while
  // anything is in progress, unless the run in progress let its road's next start in once.
  // Clears a stop left over from before when it opens the outermost run.
  static bool Enter(bool window);
  // True when the run leaving was the outermost.
  static bool Leave();
  // What waits for the end of every run (the window's close), once the outermost has closed.
  static void RunEndedAction();
  static void AllowStart(bool allowed);

 private:
  friend void ResetMarkingRunForTests();
  // The stop of the run in progress.
  static inline bool stopAsked_ = false;
};

// While a run or a wait is in progress the document and the engine must stay as they are:
// commands that would free or replace them test this and refuse.
bool MarkingRunInProgress();
// Runs action once nothing is in progress any more: at once when nothing is, else when the
// last run or wait closes (after its closing steps). One action is kept; a later call
// replaces it.
void AfterMarkingRun(std::function<void()> action);
// What the window shows while a quiet wait lasts: told what it waits for when the wait begins,
// null when it has ended. None: nothing is shown.
void ShowQuietWaitWith(std::function<void(const char* what)> show);
// Every test begins with no run open, no stop or end asked.
void ResetMarkingRunForTests();
