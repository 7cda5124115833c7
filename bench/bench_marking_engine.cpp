// The marking engine's hot paths: building the step lists of a large document, marking
// them on the simulated board (engine time per step), the check before a direct piece, the
// message processing of direct marking, and the step period a run holds on the real clock.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_temp_folder.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/parameter_array.h"
#include "mainwindow/window_side.h"
#include "marking/engine_internal.h"
#include "marking/galvo_output.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/mark_seg_vector.h"
#include "marking/marking_run.h"
#include "marking/run_observer.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl.h"
#include "platform/win/winclock.h"
#include "platform/winio/winio_api.h"

namespace {

struct Board {
  winio::SimSetRecordingFn recording = nullptr;
  winio::SimClearRecordFn clear = nullptr;
  winio::SimRecordCountFn count = nullptr;
  winio::SimReadRecordFn read = nullptr;
};

const Board& SimulatedBoard() {
  static const Board board = [] {
    Board b;
    const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "winio.so";
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return b;
    b.recording = reinterpret_cast<winio::SimSetRecordingFn>(dlsym(lib, "SimWinIo_SetRecording"));
    b.clear = reinterpret_cast<winio::SimClearRecordFn>(dlsym(lib, "SimWinIo_ClearRecord"));
    b.count = reinterpret_cast<winio::SimRecordCountFn>(dlsym(lib, "SimWinIo_RecordCount"));
    b.read = reinterpret_cast<winio::SimReadRecordFn>(dlsym(lib, "SimWinIo_ReadRecord"));
    return b;
  }();
  return board;
}

// A program folder of the benchmark's own (the pen file is written there), holding a link
// to the simulated board beside this program.
std::filesystem::path ProgramFolder() {
  static const bool made = [] {
    benchfiles::LinkBesideProgram("winio.so");
    std::filesystem::create_directory(benchfiles::ProgramFolder() + "INI");
    return true;
  }();
  (void)made;
  return benchfiles::ProgramFolder();
}

// Every pen at mark step markStep and jump step 100, the mark wait waitUs, other waits 0.
void WritePens(int markStep, int waitUs) {
  std::ofstream pens(ProgramFolder() / "INI" / kPenFileName);
  for (int pen = 0; pen < kPenCount; ++pen) {
    pens << "[Pass" << pen << "]\n";
    for (const PenKeyDefault& d : kPenDefaults) {
      int value = d.value;
      const std::string key = d.key;
      if (key.find("Delay") != std::string::npos) value = 0;
      if (key == pen_key::kPOnDelayMid) value = waitUs;
      if (key == pen_key::kPOnStepLong) value = markStep;
      if (key == pen_key::kPOffStepLong) value = 100;
      pens << key << "=" << value << "\n";
    }
  }
}

// One engine code per document micrometre; the field's lens terms as given.
void SetField(bool calibrated) {
  UmPerCodeX = UmPerCodeY = 1.0;
  GalvoSpanX = GalvoSpanY = 32767;
  LinearAdAX = calibrated ? 120.5 : 0;
  AberrationAdAX = AberrationAdAX1 = AberrationAdAY = AberrationAdAY1 = calibrated ? 1.5 : 0;
  AberrationGrAX = AberrationGrAX1 = AberrationGrAY = AberrationGrAY1 = calibrated ? 3 : 0;
}

// n objects of one five-point polyline each, spread over the field.
void FillDocument(CLayData& document, int n, double size) {
  for (int i = 0; i < n; ++i) {
    const double x = 2000 + (i % 100) * 280, y = 2000 + (i / 100 % 100) * 280;
    const double p[10] = {x, y, x + size, y, x + size, y + size, x, y + size, x, y};
    document.ObjectAt(document.AddObject(0, 0, 1, nullptr))->AddSegment(META_POLYLINE, 5, p, 1);
  }
}

std::int64_t StoredPoints(const CLayData& document) {
  std::int64_t n = 0;
  for (const CObjectData* o = document.Head; o; o = o->Next)
    for (const CMarkSegVector* r = o->FirstRun; r; r = r->Next) n += r->Count;
  return n;
}

void FreeRuns(CLayData& document) {
  for (CObjectData* o = document.Head; o; o = o->Next) CLayerMark::FreeObjectSegments(o);
}

// The engine with pens of the given mark step and mark wait (µs; 0: the shortest, one tick).
CLayerMark& Engine(int markStep, int waitUs) {
  static CLayerMark engine;
  WritePens(markStep, waitUs);
  engine.ResetParameters(1);
  return engine;
}

// Argument: 0 uncalibrated lens, 1 every correction term in use.
void BM_BuildSegments(benchmark::State& state) {
  ProgramFolder();
  SetField(state.range(0) != 0);
  CLayData document;
  FillDocument(document, 10000, 250);
  CLayerMark& engine = Engine(5, 0);
  std::int64_t steps = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.BuildSegments(&document));
    state.PauseTiming();
    steps += StoredPoints(document);
    state.ResumeTiming();
  }
  state.counters["steps_per_s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
  FreeRuns(document);
}
BENCHMARK(BM_BuildSegments)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One pen change between objects: the pen file is the program's own, every pen written
// through the INI layer (CR LF lines, each pen's full key set), cycled through all pens.
void BM_SelectPen(benchmark::State& state) {
  ProgramFolder();
  CLayerMark& engine = Engine(5, 0);
  CParameterArray pens;
  AddPenDefaults(pens);
  for (int pen = 0; pen < kPenCount; ++pen) {
    pens.SetSectionName((std::string(kPenSectionPrefix) + std::to_string(pen)).c_str());
    pens.SaveToIni(kPenFileName, 0);
  }
  // A file read just after it was written is read again until its time is past a tick.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::int32_t pen = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.SelectPen(pen));
    pen = (pen + 1) % kPenCount;
  }
}
BENCHMARK(BM_SelectPen)->Unit(benchmark::kMicrosecond);

// The direct runs' check of a job's points against the mirror codes with a zero offset set,
// on 10,000 squares of 250 codes (10 million codes of line). Argument 0: uncalibrated lens,
// only the corners are tested; 1: every correction term in use, every code the walk writes
// at the default mark step (5).
void BM_DirectCheckWithOffset(benchmark::State& state) {
  SetField(state.range(0) != 0);
  zero_x = 100;
  CLayData document;
  FillDocument(document, 10000, 250);
  CParameterArray pens;
  AddPenDefaults(pens);
  std::int64_t codes = 0;
  for (auto _ : state) {
    for (const CObjectData* o = document.Head; o; o = o->Next)
      benchmark::DoNotOptimize(engine::CurvesLeaveCodes(*o, pens, false));
    codes += 10000 * 4 * 250;
  }
  state.counters["time_per_code"] =
      benchmark::Counter(double(codes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  zero_x = 0;
}
BENCHMARK(BM_DirectCheckWithOffset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Stops a run at its first written point, noting when that was.
class StopAtFirstPoint : public RunObserver {
 public:
  void PreviewPoint(std::int32_t, std::int32_t, bool) override {
    if (MarkingRun::StopAsked()) return;
    at = std::chrono::steady_clock::now();
    MarkingRun::AskStop();
  }
  std::chrono::steady_clock::time_point at;
};

// A pass of the direct road (the loop's piece) over 65,535 squares of 250 codes, from its
// start to its first written point: what the check before it costs. Arguments: the piece (0
// the first, each by a fresh engine; 1 the next of the same engine, nothing changed) and the
// lens (1 every correction term in use; 0 uncalibrated). Virtual clock, no device.
void BM_DirectLoopPiece(benchmark::State& state) {
  ProgramFolder();
  ActiveDeviceType = 0;
  win::UseVirtualClock(1);
  SetField(state.range(1) != 0);
  FieldWidthUm = FieldHeightUm = 32767;
  MarkType = 1;
  CLayData document;
  FillDocument(document, 65535, 250);
  WritePens(5, 0);
  StopAtFirstPoint observer;
  auto engine = std::make_unique<CLayerMark>();
  const auto fresh = [&] {
    engine = std::make_unique<CLayerMark>();
    engine->ResetParameters(1);
    engine->Observer = &observer;
  };
  fresh();
  if (state.range(0) == 1) engine->MarkDocument(&document);
  for (auto _ : state) {
    if (state.range(0) == 0) fresh();
    MarkingRun::PutStop(false);
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = engine->MarkDocument(&document);
    if (result.Outcome != RunOutcome::Stopped) state.SkipWithError("the piece did not mark");
    state.SetIterationTime(std::chrono::duration<double>(observer.at - start).count());
  }
  MarkingRun::PutStop(false);
  win::UseRealClock();
  ActiveDeviceType = kDeviceYag;
  SetField(false);
}
BENCHMARK(BM_DirectLoopPiece)
    ->ArgNames({"next", "lens"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Zero delays on the virtual clock, recording off. Argument 1: the simulated YAG board, so
// each step includes its eight port writes; 0: no device, the engine's own work alone
// (the output call, the wait on the counter, laser switching, the stop test).
void BM_MarkFromSegments(benchmark::State& state) {
  ProgramFolder();
  const Board& board = SimulatedBoard();
  ActiveDeviceType = kDeviceYag;
  if (!board.recording || BindHardwareLibraries(1) != 0) {
    state.SkipWithError("winio.so not found beside the program");
    return;
  }
  board.recording(false);
  if (state.range(0) == 0) ActiveDeviceType = 0;
  win::UseVirtualClock(1);
  SetField(false);
  // One polyline of square loops from and back to the field centre, where the beam stands
  // and parks: no jump runs and no park walk, so only stepping remains (jump and end
  // ramps are waits, not engine work).
  CLayData document;
  std::vector<double> loop;
  for (int i = 0; i < 10; ++i)
    loop.insert(loop.end(), {16383, 16383, 30383, 16383, 30383, 30383, 16383, 30383});
  loop.insert(loop.end(), {16383, 16383});
  document.ObjectAt(document.AddObject(0, 0, 1, nullptr))
      ->AddSegment(META_POLYLINE, static_cast<std::int32_t>(loop.size() / 2), loop.data(), 1);
  GalvoPosX = GalvoPosY = 0;
  position_zero = 0;
  CLayerMark& engine = Engine(1, 0);
  engine.BuildSegments(&document);
  const std::int64_t perPiece = StoredPoints(document);
  std::int64_t steps = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.MarkFromSegments(&document));
    steps += perPiece;
  }
  state.counters["time_per_step"] =
      benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  FreeRuns(document);
  win::UseRealClock();
  ActiveDeviceType = kDeviceYag;
}
BENCHMARK(BM_MarkFromSegments)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What direct marking pays after every written step: handling pending window messages
// (with the application's Qt event loop in place) and testing the stop flag.
// Argument 0: a 10 µs step alone; 1: with the walk's message processing after it; 2: the
// raw message processing alone. The cost per step is the difference of 1 and 0.
void BM_DirectStepMessages(benchmark::State& state) {
  win::UseRealClock();
  Application->Initialize();
  InstallClassLibraryWindowSide();  // the window's message pump, as in the program
  for (auto _ : state) {
    if (state.range(0) != 2) DelayMicroseconds(10);
    if (state.range(0) == 1) engine::ProcessStepMessages(PlainRunObserver());
    if (state.range(0) == 2) PlainRunObserver().PumpMessages();
    benchmark::DoNotOptimize(PlainRunObserver().StopRequested());
  }
}
BENCHMARK(BM_DirectStepMessages)->Arg(0)->Arg(1)->Arg(2);

// 100,000 steps at a 10 µs step delay on the real clock: the median interval between
// written points, from the board's own time stamps.
void BM_StepPeriodRealClock(benchmark::State& state) {
  ProgramFolder();
  const Board& board = SimulatedBoard();
  ActiveDeviceType = kDeviceYag;
  if (!board.recording || !board.read || BindHardwareLibraries(1) != 0) {
    state.SkipWithError("winio.so not found beside the program");
    return;
  }
  win::UseRealClock();
  SetField(false);
  CLayData document;
  // Twenty lines of 15,000 codes at mark step 1 (a stored point every 3 codes).
  for (int i = 0; i < 20; ++i) {
    const double y = 2000 + i * 100;
    const double p[4] = {10000, y, 25000, y};
    document.ObjectAt(document.AddObject(0, 0, 1, nullptr))->AddSegment(META_POLYLINE, 2, p, 1);
  }
  CLayerMark& engine = Engine(1, 10);
  engine.BuildSegments(&document);
  double median = 0;
  std::int64_t points = 0;
  for (auto _ : state) {
    board.clear();
    board.recording(true);
    engine.MarkFromSegments(&document);
    board.recording(false);
    std::vector<SimWinIoEntry> record(board.count());
    record.resize(board.read(0, record.data(), record.size()));
    std::vector<std::int64_t> ticks, gaps;
    for (const SimWinIoEntry& e : record)
      if (e.kind == winio::kOut && e.port == 0x2A0) ticks.push_back(e.tick);
    for (std::size_t i = 1; i < ticks.size(); ++i) gaps.push_back(ticks[i] - ticks[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    median = gaps.empty() ? 0 : double(gaps[gaps.size() / 2]) * 1e6 / win::kPerfFrequency;
    points = static_cast<std::int64_t>(ticks.size());
  }
  state.counters["median_us"] = median;
  state.counters["points"] = double(points);
  FreeRuns(document);
}
BENCHMARK(BM_StepPeriodRealClock)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
