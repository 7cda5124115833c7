// Photo marking: converting a 2000 x 2000 picture by error diffusion (the dither mode
// doubles it to 4000 x 4000 dots), and the dot walk's cost per dot on the exact virtual
// clock, where the waits cost nothing: arg 0 without a bound board (the walk's own work:
// position, lens terms, rounding, the wait and laser calls), arg 1 with the simulated board
// recording every output. Budgets: 50 ms a conversion, 0.2 µs a dot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "bench/bench_board.h"
#include "marking/bitmap_convert.h"
#include "marking/bitmap_mark.h"
#include "marking/bmp_reader.h"
#include "marking/hardware_state.h"
#include "platform/win/winclock.h"

namespace {

// A photograph-like picture: a diagonal gradient with noise.
BmpPicture Photo(int width, int height) {
  BmpPicture p;
  p.Format = 6;
  p.Width = width;
  p.Height = height;
  p.Pixels.resize(static_cast<std::size_t>(width) * height);
  std::mt19937 random(1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int g = std::clamp((x + y) * 255 / (width + height) + static_cast<int>(random() % 41) - 20, 0, 255);
      p.Pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint32_t>(g * 0x010101);
    }
  return p;
}

// Args: the picture's side and the kernel. A conversion after the first reuses the
// matrices' storage, as the dialog's conversions of one picture do.
void BM_DitherConversion(benchmark::State& state) {
  const BmpPicture picture = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  BitmapConverter conv;
  conv.MarkMode = 1;
  conv.DitherMethod = static_cast<std::int32_t>(state.range(1));
  for (auto _ : state) {
    conv.BuildHistogram(picture, 0);
    conv.BuildGreyImage(picture, 2);
    if (conv.BuildDotMatrix() != ConvertResult::Ok) state.SkipWithError("not converted");
    benchmark::DoNotOptimize(conv.DotMatrix.data());
  }
}
BENCHMARK(BM_DitherConversion)
    ->ArgNames({"side", "kernel"})
    ->Args({2000, 0})->Args({2000, 1})->Args({2000, 2})->Args({2000, 3})->Args({2000, 4})
    ->Args({1000, 4})
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

using bench::BindBoard;

void BM_DotWalkPerDot(benchmark::State& state) {
  const auto clear = BindBoard();
  const bool board = state.range(0) != 0;
  win::UseExactClock();
  BitmapConverter dots;
  dots.DotRows = dots.DotCols = 300;
  dots.DotMatrix.assign(300 * 300, 1);
  BitmapRunSettings s;
  s.Step = 3, s.OnDelayUs = 10, s.MidDelayUs = 10;
  std::int64_t count = 0;
  for (auto _ : state) {
    ActiveDeviceType = board ? kDeviceYag : 0;
    MarkBitmapDots(&dots, s, [] { return false; });
    count += 300 * 300;
    state.PauseTiming();
    clear();
    state.ResumeTiming();
  }
  ActiveDeviceType = kDeviceYag;
  state.counters["per_dot"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_DotWalkPerDot)->ArgName("board")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
