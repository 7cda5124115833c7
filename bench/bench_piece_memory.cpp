// Loop marking on the simulated board as the program runs it: ten pieces of 1,000 hatched
// TrueType texts from the marking-run dialog, with the libraries bound from the program
// folder and no hardware log. Shows the resident memory after each piece (it must stay
// flat: the board keeps no record unless a test asks), the time per written step, and the
// gap from a piece's last run to the dialog being ready for the next piece.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_memory.h"
#include "bench/bench_flat_job.h"
#include "bench/bench_temp_folder.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/regeneration.h"
#include "mainwindow/main_form.h"
#include "markcontrol/mark_form.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/mark_seg_vector.h"
#include "marking/pen_set.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_ui_hook.h"
#include "platform/win/winclock.h"

namespace {

using benchmemory::ResidentMB;

struct TextJob {
  CLayData document;
  CLayerMark engine;
  std::int64_t steps = 0;
  bool bound = false;

  TextJob() {
    benchfiles::LinkBesideProgram("winio.so");
    benchfiles::LinkBesideProgram("PCI-Dask.so");
    std::filesystem::create_directory(benchfiles::ProgramFolder() + "INI");
    Application->Initialize();
    RegisterSubsystems();  // the text generators and the window's message pump
    win::UseExactClock();  // waits end at once: the time is the work per step
    ActiveDeviceType = kDevicePci6208;  // the card's library, then the board's, both kept
    bound = BindHardwareLibraries(1) == 0;
    ActiveDeviceType = kDeviceYag;
    bound = BindHardwareLibraries(1) == 0 && bound;
    benchflat::UseFlatField();
    for (int i = 0; i < 1000; ++i) {
      CObjectData& o = *document.ObjectAt(document.AddObject(0, 0, 0, nullptr));
      o.Kind = okText;
      o.FontName = "WenQuanYi Zen Hei";
      o.TextHeight = 0.6;
      o.Fill1Spacing = 0.04;
      const AnsiString text = "LOT " + std::to_string(100000 + i);
      o.Text = text;
      const double x = 1000 + (i % 25) * 1000.0, y = 1000 + (i / 25) * 700.0;  // may overlap
      o.Box = DBOX(x, y, x + 1100, y + 600);
      GenerateCurvesSafely(o, text);
      o.ApplyTransform(true, 1, 0, 0, 1, 0, 0);  // back where it stood, as after a piece
      o.MoveBy(x, y, true, nullptr);
    }
    ActiveDocument = &document;
    benchflat::BuildFlatJob(engine, &document, false);  // a piece's time is the work per step
    for (const CObjectData* o = document.Head; o; o = o->Next)
      for (const CMarkSegVector* r = o->FirstRun; r; r = r->Next) steps += r->Count;
  }
};

// One iteration is the given number of pieces; counters give the memory after the first and
// the last piece, the growth over the first, the time per step and the largest gap.
void BM_PiecesOfThousandTexts(benchmark::State& state) {
  static TextJob job;
  if (!job.bound) return state.SkipWithError("the simulated libraries are not beside the program");
  if (job.steps == 0) return state.SkipWithError("the texts have no curves (font missing?)");
  ActiveDeviceType = state.range(1) ? kDeviceYag : kDevicePci6208;
  Tmark_Form1 form(nullptr);
  form.CountLimit = 1 << 30;
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastRun;  // the engine lets messages run after every run
  vcl::SetProcessMessagesCallback([&lastRun] { lastRun = Clock::now(); });
  double first = 0, last = 0, peak = 0, gap = 0;
  for (auto _ : state) {
    for (int piece = 0; piece < state.range(0); ++piece) {
      form.RunOnePiece();
      gap = std::max(gap, std::chrono::duration<double, std::milli>(Clock::now() - lastRun).count());
      last = ResidentMB();
      if (piece == 0) first = last;
      peak = std::max(peak, last);
    }
  }
  vcl::SetProcessMessagesCallback(nullptr);
  ActiveDeviceType = kDeviceYag;
  state.counters["steps_per_piece"] = double(job.steps);
  state.counters["gap_after_piece_ms"] = gap;
  state.counters["rss_first_MB"] = first;
  state.counters["rss_last_MB"] = last;
  state.counters["rss_growth_pct"] = first > 0 ? (peak - first) * 100 / first : 0;
  state.counters["time_per_step"] = benchmark::Counter(
      double(job.steps) * double(state.range(0)) * double(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Arguments: pieces (1 for a quick look; 10 is the figure); the board (1) or the card (0),
// whose difference is what the board's port writes cost per step over the card's calls.
BENCHMARK(BM_PiecesOfThousandTexts)
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
