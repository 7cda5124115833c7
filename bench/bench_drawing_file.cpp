// Drawing files and the undo ring at the size of a large job: save and load of 10,000
// vector objects of 100 points, one undo snapshot of that drawing, and (with the text
// generators) the load of 1,000 TrueType text objects, each regenerated.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/lay_data.h"
#include "platform/win/winpath.h"
#ifdef BREVIX_BENCH_TEXTGEOM
#include "textgeom/textgeom.h"
#endif

namespace {

// A fresh program folder for the files of this run.
const AnsiString& Folder() {
  static const AnsiString folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brevix-bench-file-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    setenv("BREVIX_PROGRAM_DIR", (pattern + "/").c_str(), 1);
    win::ResetProgramFolder();
    ExePath = pattern + "/";
    return ExePath;
  }();
  return folder;
}

void FillVectorDrawing(CLayData& doc) {
  std::vector<double> points(200);
  for (int object = 0; object < 10000; ++object) {
    for (int i = 0; i < 100; ++i) {
      points[2 * i] = (object % 100) * 1000.0 + i * 9.0;
      points[2 * i + 1] = (object / 100) * 1000.0 + std::fmod(i * 37.0, 900.0);
    }
    doc.AddObject(META_POLYLINE, 100, 1, points.data());
  }
}

CLayData& VectorDrawing() {
  static CLayData* doc = [] {
    auto* d = new CLayData;
    FillVectorDrawing(*d);
    return d;
  }();
  return *doc;
}

void BM_SaveTenThousandVectorObjects(benchmark::State& state) {
  const AnsiString path = Folder() + "vector.vq";
  CLayData& doc = VectorDrawing();
  for (auto _ : state) benchmark::DoNotOptimize(doc.Save(path));
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_SaveTenThousandVectorObjects)->Unit(benchmark::kMillisecond);

void BM_LoadTenThousandVectorObjects(benchmark::State& state) {
  const AnsiString path = Folder() + "vector.vq";
  if (VectorDrawing().Save(path) != 0) state.SkipWithError("save failed");
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CLayData>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(doc->Load(path, 0));
    state.PauseTiming();  // freeing the drawing is not part of reading it
    if (doc->ObjectCount != 10000) state.SkipWithError("objects lost");
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadTenThousandVectorObjects)->Unit(benchmark::kMillisecond);

void BM_UndoSnapshotTenThousandObjects(benchmark::State& state) {
  Folder();
  CLayData& doc = VectorDrawing();
  for (auto _ : state) doc.SaveHistory(1);
  if (doc.HistoryTop == 0) state.SkipWithError("no snapshot written");
}
BENCHMARK(BM_UndoSnapshotTenThousandObjects)->Unit(benchmark::kMillisecond);

#ifdef BREVIX_BENCH_TEXTGEOM
void BM_LoadThousandTrueTypeTexts(benchmark::State& state) {
  RegisterTextGeometry();
  const AnsiString path = Folder() + "texts.vq";
  {
    CLayData doc;
    for (int i = 0; i < 1000; ++i) {
      CObjectData& o = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
      o.Kind = okText;
      o.FontName = "WenQuanYi Zen Hei";
      o.TextHeight = 3;
      o.Text = "LOT " + std::to_string(100000 + i);
      o.Box = DBOX((i % 20) * 5000.0, (i / 20) * 2000.0, (i % 20) * 5000.0 + 4000,
                   (i / 20) * 2000.0 + 1000);
    }
    if (doc.Save(path) != 0) state.SkipWithError("save failed");
  }
  std::int64_t curves = 0;
  for (auto _ : state) {
    CLayData doc;
    benchmark::DoNotOptimize(doc.Load(path, 0));
    if (doc.ObjectCount != 1000) state.SkipWithError("texts lost");
    curves = 0;
    for (const CObjectData* o = doc.Head; o; o = o->Next) curves += o->SegmentCount;
  }
  state.counters["curves"] = static_cast<double>(curves);
}
BENCHMARK(BM_LoadThousandTrueTypeTexts)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
