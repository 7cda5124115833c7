// The simulated port board on the innermost marking path: one galvo point is eight recorded
// OutPort calls through a bound function pointer, each reading the counter once.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "bench/bench_temp_folder.h"
#include "platform/win/winclock.h"
#include "platform/winio/winio_api.h"

namespace {

struct Board {
  winio::OutPortFn out = nullptr;
  winio::SimClearRecordFn clear = nullptr;
  winio::SimSetRecordingFn recording = nullptr;
  winio::SimSetLogFn log = nullptr;
};

// winio.so lies beside this program, in the build's program folder.
const Board& LoadBoard() {
  static const Board board = [] {
    Board b;
    const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "winio.so";
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return b;
    b.out = reinterpret_cast<winio::OutPortFn>(dlsym(lib, "OutPort"));
    b.clear = reinterpret_cast<winio::SimClearRecordFn>(dlsym(lib, "SimWinIo_ClearRecord"));
    b.recording = reinterpret_cast<winio::SimSetRecordingFn>(dlsym(lib, "SimWinIo_SetRecording"));
    b.log = reinterpret_cast<winio::SimSetLogFn>(dlsym(lib, "SimWinIo_SetLog"));
    return b;
  }();
  return board;
}

void OutputPoint(winio::OutPortFn out, int x, int y) {
  out(0x2A0, x & 0xFF);
  out(0x2A1, (x >> 8) & 0xFF);
  out(0x2A2, x & 0xFF);
  out(0x2A3, (x >> 8) & 0xFF);
  out(0x2A4, y & 0xFF);
  out(0x2A5, (y >> 8) & 0xFF);
  out(0x2A6, y & 0xFF);
  out(0x2A7, (y >> 8) & 0xFF);
}

// Arguments: recording on (1) or off (0); the virtual (1) or the real (0) clock.
void BM_GalvoPoint(benchmark::State& state) {
  const Board& board = LoadBoard();
  if (!board.out || !board.clear || !board.recording) {
    state.SkipWithError("winio.so not found beside the program");
    return;
  }
  if (state.range(1))
    win::UseVirtualClock(1);
  else
    win::UseRealClock();
  board.recording(state.range(0) != 0);
  board.clear();
  int i = 0;
  for (auto _ : state) {
    OutputPoint(board.out, i, -i);
    if ((++i & 0x3FFFF) == 0) board.clear();  // runs of 262144 points, the record cleared between
  }
  state.SetItemsProcessed(state.iterations());
  board.clear();
  board.recording(true);
  win::UseRealClock();
}
BENCHMARK(BM_GalvoPoint)
    ->ArgNames({"recorded", "virtual"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0});

// A record that only grows: every 16384 points need a fresh block of memory from the kernel.
void BM_GalvoPointGrowingRecord(benchmark::State& state) {
  const Board& board = LoadBoard();
  if (!board.out || !board.clear) {
    state.SkipWithError("winio.so not found beside the program");
    return;
  }
  win::UseVirtualClock(1);
  board.clear();
  int i = 0;
  for (auto _ : state) OutputPoint(board.out, i, -i), ++i;
  state.SetItemsProcessed(state.iterations());
  board.clear();
  win::UseRealClock();
}
BENCHMARK(BM_GalvoPointGrowingRecord)->Iterations(2'000'000);

// The text record (BREVIX_HARDWARE_LOG) on, into a file of a temporary folder, without the
// test record and on the real clock: what the record costs a running program per output.
// The counter "per_output" is the calling thread's CPU time per output; the record's own
// thread makes the lines and writes them, and a wall time above the CPU time is the caller
// waiting for that thread (outputs without pause, faster than it writes, fill the buffer).
void BM_GalvoPointLogged(benchmark::State& state) {
  const Board& board = LoadBoard();
  if (!board.out || !board.recording || !board.log) {
    state.SkipWithError("winio.so not found beside the program");
    return;
  }
  win::UseRealClock();
  board.recording(false);
  const std::string path = benchfiles::Folder().File("hardware.log");
  board.log(state.range(0) ? path.c_str() : nullptr);
  int i = 0;
  for (auto _ : state) OutputPoint(board.out, i, -i), ++i;
  board.log(nullptr);  // after the timed loop: writes out the rest and closes the file
  state.SetItemsProcessed(state.iterations() * 8);
  state.counters["per_output"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 8,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::filesystem::remove(path);
  board.recording(true);
}
BENCHMARK(BM_GalvoPointLogged)->ArgName("logged")->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

// The counter read that every recorded call makes, for comparison: real and virtual clock.
void BM_PerfCounter(benchmark::State& state) {
  if (state.range(0))
    win::UseVirtualClock(1);
  else
    win::UseRealClock();
  for (auto _ : state) benchmark::DoNotOptimize(win::PerfCounter());
  win::UseRealClock();
}
BENCHMARK(BM_PerfCounter)->ArgName("virtual")->Arg(0)->Arg(1);

}  // namespace
