// The main window's canvas: a full repaint (red border, every object, selection frame) of a
// large drawing at the fitted view, and a move drag of a large selection by its centre mark
// through the canvas's mouse events (each step moves the XOR frame; the release moves the
// objects).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_temp_folder.h"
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
  ActiveDocument->View = form->LayerView;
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

// The window and a drawing of count objects of vertices points each, all selected, with the
// mouse pressed on the selection's centre mark.
struct MoveDrag {
  TMainForm* form = nullptr;
  int cx = 0, cy = 0;
  MoveDrag(int count, int vertices) {
    ExePath = benchfiles::ProgramFolder();  // the undo snapshots go there
    vcl::EnsureQtApplication();
    form = new TMainForm(nullptr);
    form->scrboxLayerPaint->SetAlign(alNone);
    form->scrboxLayerPaint->SetBounds(0, 0, 1200, 900);
    FieldWidthUm = FieldHeightUm = static_cast<int>(kField);
    ActiveDocument = new CLayData;
    ActiveDocument->View = form->LayerView;
    FillDrawing(*ActiveDocument, count, vertices);
    form->FitView();
    for (int i = 0; i < count; ++i) ActiveDocument->ToggleSelect(i);
    ActiveDocument->SelectionBounds();
    form->RefreshSelBoxPx();
    // Shrunk to the middle so that the frame can move both ways.
    form->ScaleSelection(form->SelBoxPx[0], form->SelBoxPx[1], 0.5, 0.5, 0);
    cx = static_cast<int>(form->SelBoxPx[0] + form->SelBoxPx[2]) / 2;
    cy = static_cast<int>(form->SelBoxPx[1] + form->SelBoxPx[3]) / 2;
    CurrentTool = tcArrow;
    DragState = dsIdle;
    form->pboxLayer->MouseMove(TShiftState(), cx, cy);
    form->pboxLayer->MouseDown(mbLeft, TShiftState{ssLeft}, cx, cy);
  }
  ~MoveDrag() {
    DragState = dsIdle;
    delete ActiveDocument;
    ActiveDocument = nullptr;
    delete form;
  }
};

// One mouse move of the drag: the frame erased and drawn again in XOR, the status text.
void BM_MoveDragStep(benchmark::State& state) {
  MoveDrag drag(static_cast<int>(state.range(0)), 100);
  if (DragState != dsMovePressed) state.SkipWithError("the press missed the centre mark");
  int step = 0;
  for (auto _ : state) {
    const int d = 1 + step++ % 40;
    drag.form->pboxLayer->MouseMove(TShiftState{ssLeft}, drag.cx + d, drag.cy - d);
  }
  state.SetItemsProcessed(state.iterations());
  if (DragState != dsMoving) state.SkipWithError("the selection frame did not move");
}
BENCHMARK(BM_MoveDragStep)->Arg(10000)->Unit(benchmark::kMillisecond);

// The move of the objects at the release, without the undo snapshot taken before it.
void BM_MoveDragFinalMove(benchmark::State& state) {
  MoveDrag drag(static_cast<int>(state.range(0)), 100);
  int sign = 1;
  for (auto _ : state) {
    drag.form->MoveSelection(sign * 5, sign * 3, 0);
    sign = -sign;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 100);
}
BENCHMARK(BM_MoveDragFinalMove)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole release: the undo snapshot of the drawing, then the move.
void BM_MoveDragRelease(benchmark::State& state) {
  MoveDrag drag(static_cast<int>(state.range(0)), 100);
  int sign = 1;
  for (auto _ : state) {
    drag.form->pboxLayer->MouseMove(TShiftState{ssLeft}, drag.cx + sign * 5, drag.cy);
    drag.form->pboxLayer->MouseUp(mbLeft, TShiftState(), drag.cx + sign * 5, drag.cy);
    state.PauseTiming();
    ActiveDocument->HistoryPos = ActiveDocument->HistoryTop = 0;  // keep one snapshot file
    drag.form->RefreshSelBoxPx();
    drag.cx = static_cast<int>(drag.form->SelBoxPx[0] + drag.form->SelBoxPx[2]) / 2;
    drag.form->pboxLayer->MouseMove(TShiftState(), drag.cx, drag.cy);
    drag.form->pboxLayer->MouseDown(mbLeft, TShiftState{ssLeft}, drag.cx, drag.cy);
    state.ResumeTiming();
    sign = -sign;
  }
}
BENCHMARK(BM_MoveDragRelease)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
