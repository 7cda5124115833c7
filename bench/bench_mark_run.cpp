// The marking-run dialog's own cost: from F5 on the dialog to the engine's first step for a
// drawing of 1,000 objects with their step lists built, and what a whole piece costs beyond
// the engine's marking of it. The simulated card is bound from the program folder and keeps
// no record (the engine's own work and the card's calls), virtual clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "bench/bench_temp_folder.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/segment.h"
#include "mainwindow/main_form.h"
#include "markcontrol/mark_form.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/mark_seg_vector.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_ui_hook.h"
#include "platform/win/winclock.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Job {
  CLayData document;
  CLayerMark engine;
  std::int64_t steps = 0;
  bool bound = false;
  Job() {
    benchfiles::LinkBesideProgram("PCI-Dask.so");
    Application->Initialize();
    RegisterSubsystems();  // the window's message pump, as in the program
    win::UseVirtualClock(1);
    ActiveDeviceType = kDevicePci6208;
    bound = BindHardwareLibraries(1) == 0;
    MarkType = 1;
    SleepUpDelay = 0;
    UmPerCodeX = UmPerCodeY = 1.0;
    GalvoSpanX = GalvoSpanY = 32767;
    PerfFrequency = win::kPerfFrequency;
    for (int i = 0; i < 1000; ++i) {
      const double x = 2000 + (i % 40) * 700, y = 2000 + (i / 40) * 700, s = 500;
      const double p[10] = {x, y, x + s, y, x + s, y + s, x, y + s, x, y};
      document.ObjectAt(document.AddObject(0, 0, 1, nullptr))->AddSegment(META_POLYLINE, 5, p, 1);
    }
    ActiveDocument = &document;
    CurrentLayer = 0;
    LayerMarks[0] = &engine;
    engine.BuildSegments(&document);
    for (const CObjectData* o = document.Head; o; o = o->Next)
      for (const CMarkSegVector* r = o->FirstRun; r; r = r->Next) steps += r->Count;
  }
};

Job& TheJob() {
  static Job job;
  return job;
}

// F5 on the dialog up to the engine's first message check, which follows its first step:
// the run is stopped there, so the time is the dialog's preparation and one step.
void BM_F5ToFirstStep(benchmark::State& state) {
  Job& job = TheJob();
  if (!job.bound) return state.SkipWithError("the simulated card is not beside the program");
  Tmark_Form1 form(nullptr);
  form.CountLimit = 1 << 30;
  Clock::time_point first;
  vcl::SetProcessMessagesCallback([&] {
    if (MarkingRun::StopAsked()) return;
    first = Clock::now();
    MarkingRun::AskStop();
  });
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    WORD f5 = VK_F5;
    form.FormKeyDown(&form, f5);
    state.SetIterationTime(std::chrono::duration<double>(first - start).count());
  }
  vcl::SetProcessMessagesCallback(nullptr);
  benchmark::DoNotOptimize(job.steps);
}
BENCHMARK(BM_F5ToFirstStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole piece from the dialog (argument 1) against the engine's marking alone (0); the
// difference per step is the run's own overhead.
void BM_PieceOfSteps(benchmark::State& state) {
  Job& job = TheJob();
  if (!job.bound) return state.SkipWithError("the simulated card is not beside the program");
  Tmark_Form1 form(nullptr);
  form.CountLimit = 1 << 30;
  for (auto _ : state) {
    if (state.range(0)) form.RunOnePiece();
    else job.engine.MarkFromSegments(&job.document);
  }
  state.counters["time_per_step"] = benchmark::Counter(
      double(job.steps) * double(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PieceOfSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
