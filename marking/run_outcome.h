// What a marking run hands back to whoever started it.
#pragma once

#include <cstdint>

// How a run ended: marked to its end, refused before anything was output (the user has been
// told why), or cut short by a stop request. NotRun: a command of the window that started
// no run at all (busy, nothing to mark, the supply still to be started).
enum class RunOutcome { NotRun, Marked, Refused, Stopped };
struct RunResult {
  RunOutcome Outcome = RunOutcome::NotRun;
  // Counter ticks from the start to the park; the curved-surface runs record none.
  std::int64_t MarkTime = 0;
};
