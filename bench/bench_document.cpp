// Hot paths of the document model: painting a large drawing, hit tests and rubber-band
// selection over a full document, and adding curves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/document_view.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "platform/vcl/vcl_controls.h"

namespace {

constexpr double kField = 110000.0;

class BoxView : public DocumentView {
 public:
  explicit BoxView(TPaintBox& box) : box_(box) {}
  TCanvas* Canvas() override { return box_.Canvas; }
  void Invalidate() override { box_.Invalidate(); }

 private:
  TPaintBox& box_;
};

// A zigzag polyline of count vertices across the field, shifted by row.
std::vector<double> Zigzag(int count, int row) {
  std::vector<double> points;
  points.reserve(2 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    points.push_back(kField * i / count);
    points.push_back(std::fmod(row * 110.0 + (i % 2) * 900.0, kField));
  }
  return points;
}

void BM_PaintAllMillionVertices(benchmark::State& state) {
  vcl::EnsureQtApplication();
  TPaintBox box(nullptr);
  box.SetBounds(0, 0, 1000, 1000);
  ViewScale = kField / 1000;
  CLayData doc;
  for (int row = 0; row < 1000; ++row) {
    const std::vector<double> p = Zigzag(1000, row);
    doc.AddObject(META_POLYLINE, 1000, 1, p.data());
  }
  BoxView view(box);
  doc.View = &view;
  for (auto _ : state) benchmark::DoNotOptimize(doc.PaintAll());
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_PaintAllMillionVertices)->Unit(benchmark::kMillisecond);

// 65,535 small boxes on a 256 x 256 grid over the field.
std::unique_ptr<CLayData> FullDocument() {
  auto doc = std::make_unique<CLayData>();
  const double pitch = kField / 256;
  for (int i = 0; i < kMaxObjects; ++i) {
    const double x = (i % 256) * pitch, y = (i / 256) * pitch;
    const double p[] = {x, y, x + pitch / 2, y, x + pitch / 2, y + pitch / 2, x, y};
    doc->AddObject(META_POLYLINE, 4, 1, p);
  }
  return doc;
}

void BM_HitTest65535(benchmark::State& state) {
  const std::unique_ptr<CLayData> doc = FullDocument();
  ViewScale = kField / 1000;
  std::vector<std::uint16_t> hits(kMaxObjects);
  int px = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc->HitTest(px, px, hits.data()));
    px = (px + 7) % 1000;
  }
}
BENCHMARK(BM_HitTest65535)->Unit(benchmark::kMicrosecond);

// range(0): 0 a small band of the field, 1 the whole field (every object toggles each time).
void BM_SelectInRect65535(benchmark::State& state) {
  const std::unique_ptr<CLayData> doc = FullDocument();
  ViewScale = kField / 1000;
  const bool whole = state.range(0) == 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(whole ? doc->SelectInRect(-1, -1, 1001, 1001)
                                   : doc->SelectInRect(100, 100, 300, 140));
}
BENCHMARK(BM_SelectInRect65535)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AddSegmentPoints(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<double> p = Zigzag(count, 3);
  CObjectData object;
  // Cleared (untimed) after about a million points, as a generator clears before it rebuilds.
  const int clearEvery = std::max(1, 1000000 / count);
  int added = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(object.AddSegment(META_POLYLINE, count, p.data(), 1));
    if (++added == clearEvery) {
      state.PauseTiming();
      object.ClearSegments();
      added = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddSegmentPoints)->Arg(4)->Arg(1000)->Arg(100000);

}  // namespace
