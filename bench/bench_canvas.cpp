// The main window's canvas: a full repaint (red border, every object, selection frame) of a
// large drawing at the fitted view.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "mainwindow/main_form.h"

namespace {

constexpr double kField = 110000.0;

// count small zigzag polylines of vertices points each, spread over the field.
void FillDrawing(CLayData& doc, int count, int vertices) {
  const int perRow = static_cast<int>(std::ceil(std::sqrt(count)));
  const double pitch = kField / perRow;
  std::vector<double> p(2 * static_cast<std::size_t>(vertices));
  for (int i = 0; i < count; ++i) {
    const double x = (i % perRow) * pitch, y = (i / perRow) * pitch;
    for (int v = 0; v < vertices; ++v) {
      p[2 * v] = x + pitch * 0.9 * v / (vertices - 1);
      p[2 * v + 1] = y + (v % 2) * pitch * 0.8;
    }
    doc.AddObject(META_POLYLINE, vertices, 1, p.data());
  }
}

// The document holds at most 65,535 objects, so the million vertices come as 62,500
// objects of 16 vertices.
void BM_RepaintFittedView(benchmark::State& state) {
  vcl::EnsureQtApplication();
  auto* form = new TMainForm(nullptr);
  form->scrboxLayerPaint->SetAlign(alNone);
  form->scrboxLayerPaint->SetBounds(0, 0, 1200, 900);
  FieldWidthUm = FieldHeightUm = static_cast<int>(kField);
  ActiveDocument = new CLayData;
  ActiveDocument->View = form->pboxLayer;
  FillDrawing(*ActiveDocument, static_cast<int>(state.range(0)), 16);
  form->FitView();
  for (int i = 0; i < 100; ++i) ActiveDocument->ToggleSelect(i);
  ActiveDocument->SelectionBounds();
  form->RefreshSelBoxPx();
  for (auto _ : state) form->pboxLayer->Repaint();
  state.SetItemsProcessed(state.iterations() * state.range(0) * 16);
  delete ActiveDocument;
  ActiveDocument = nullptr;
  delete form;
}
BENCHMARK(BM_RepaintFittedView)->Arg(62500)->Unit(benchmark::kMillisecond);

}  // namespace
