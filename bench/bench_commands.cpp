// The window's commands over a large drawing: Refresh (drops objects without curves), Select
// all, Deselect (at once and one object at a time) and Delete of the whole selection, each
// from a freshly built document.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/bench_temp_folder.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "editing/selection_handlers.h"
#include "mainwindow/main_form.h"

namespace {

constexpr double kField = 110000.0;

TMainForm& Form() {
  static TMainForm* form = [] {
    ExePath = benchfiles::ProgramFolder();  // the undo snapshots go there
    vcl::EnsureQtApplication();
    auto* f = new TMainForm(nullptr);
    f->scrboxLayerPaint->SetAlign(alNone);
    f->scrboxLayerPaint->SetBounds(0, 0, 1200, 900);
    FieldWidthUm = FieldHeightUm = static_cast<int>(kField);
    return f;
  }();
  return *form;
}

// A new document of count small squares; every second one has no curve when gaps is set.
void NewDrawing(int count, bool gaps, bool selectAll) {
  delete ActiveDocument;
  ActiveDocument = new CLayData;
  ActiveDocument->View = Form().LayerView;
  const int perRow = static_cast<int>(std::ceil(std::sqrt(count)));
  const double pitch = kField / perRow;
  for (int i = 0; i < count; ++i) {
    const double x = (i % perRow) * pitch, y = (i / perRow) * pitch, s = pitch * 0.8;
    const double p[10] = {x, y, x + s, y, x + s, y + s, x, y + s, x, y};
    ActiveDocument->AddObject(gaps && i % 2 ? 0 : META_POLYLINE, 5, 1, gaps && i % 2 ? nullptr : p);
  }
  if (selectAll)
    for (int i = 0; i < count; ++i) ActiveDocument->ToggleSelect(i);
  ActiveDocument->SelectionBounds();
}

template <typename Command>
void RunCommand(benchmark::State& state, bool gaps, bool selectAll, Command command) {
  TMainForm& form = Form();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    NewDrawing(count, gaps, selectAll);
    state.ResumeTiming();
    command(form);
  }
  state.SetItemsProcessed(state.iterations() * count);
  delete ActiveDocument;
  ActiveDocument = nullptr;
}

void BM_Refresh(benchmark::State& state) {
  RunCommand(state, true, true, [](TMainForm& f) { f.spbnRefreshClick(&f); });
}
void BM_SelectAll(benchmark::State& state) {
  RunCommand(state, false, false, [](TMainForm& f) { SelectAllClick(f, &f); });
}
void BM_Deselect(benchmark::State& state) {
  RunCommand(state, false, true, [](TMainForm& f) { UnSelectClick(f, &f); });
}
// Each object deselected on its own, in the order it was selected.
void BM_DeselectOneAtATime(benchmark::State& state) {
  RunCommand(state, false, true, [](TMainForm&) {
    for (std::int32_t i = 0; i < ActiveDocument->ObjectCount; ++i) ActiveDocument->ToggleSelect(i);
  });
}
// Includes the undo snapshot Delete writes first; BM_UndoSnapshot shows that part alone.
void BM_DeleteSelection(benchmark::State& state) {
  RunCommand(state, false, true, [](TMainForm& f) { popDeleteClick(f, &f); });
}
void BM_UndoSnapshot(benchmark::State& state) {
  RunCommand(state, false, true, [](TMainForm&) { ActiveDocument->SaveHistory(1); });
}

#define BREVIX_COMMAND_BENCH(fn) \
  BENCHMARK(fn)->Arg(10000)->Arg(50000)->Iterations(3)->Unit(benchmark::kMillisecond)
BREVIX_COMMAND_BENCH(BM_Refresh);
BREVIX_COMMAND_BENCH(BM_SelectAll);
BREVIX_COMMAND_BENCH(BM_Deselect);
// Up to a full list: deselecting one at a time should grow linearly with the count.
BREVIX_COMMAND_BENCH(BM_DeselectOneAtATime)->Arg(65535);
BREVIX_COMMAND_BENCH(BM_DeleteSelection);
BREVIX_COMMAND_BENCH(BM_UndoSnapshot);

}  // namespace
