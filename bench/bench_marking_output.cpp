// The marking output path on the simulated port board with its record on: one mirror point
// through OutputGalvoPoint, and the points of a stepped jump, each a step of JumpStepped
// plus its OutputGalvoPoint. The budget is 0.2 µs a point, a small part of a 10 µs step.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench/bench_board.h"
#include "marking/galvo_output.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "platform/win/winclock.h"
#include "platform/win/winlib.h"
#include "platform/win/winpath.h"
#include "platform/winio/winio_api.h"

namespace {

using bench::BindBoard;

// Arg 1: the tests' virtual clock, whose reading costs a few nanoseconds; arg 0: the real
// counter, read once by every recorded port write.
void UseClock(const benchmark::State& state) {
  if (state.range(0))
    win::UseVirtualClock(1);
  else
    win::UseRealClock();
}

// Keeps the record from growing without bound; cleared outside the timed part.
void ClearRecord(benchmark::State& state, winio::SimClearRecordFn clear) {
  state.PauseTiming();
  clear();
  state.ResumeTiming();
}

void BM_OutputGalvoPoint(benchmark::State& state) {
  const auto clear = BindBoard();
  UseClock(state);
  std::int32_t x = 0;
  std::int64_t points = 0;
  for (auto _ : state) {
    OutputGalvoPoint(x, -x);
    x = (x + 7) & 0x7FFF;
    if (++points % 65536 == 0) ClearRecord(state, clear);
  }
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_OutputGalvoPoint)->ArgName("virtual")->Arg(0)->Arg(1);

void BM_JumpSteppedPoint(benchmark::State& state) {
  const auto clear = BindBoard();
  UseClock(state);
  constexpr std::int32_t kFrom = -30000, kTo = 30000;
  const std::int64_t pointsPerJump = (kTo - kFrom) + 1;  // every code, then the end again
  std::int64_t points = 0;
  for (auto _ : state) {
    JumpStepped(kFrom, 100, kTo, -100, 1, 0);
    points += pointsPerJump;
    ClearRecord(state, clear);
  }
  state.SetItemsProcessed(points);
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_JumpSteppedPoint)->ArgName("virtual")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
