// Drawing files and the undo ring at the size of a large job: save and load of 10,000
// vector objects of 100 points, one undo snapshot of that drawing, and (with the text
// generators) the load of 1,000 TrueType text objects, each regenerated. At the limits: an
// edit's snapshot and the save of one imported object of 37 M points, and the open of a
// drawing of 65,535 objects with its peak memory beside the memory the drawing keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_temp_folder.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "platform/win/winpath.h"
#ifdef BREVIX_BENCH_TEXTGEOM
#include "textgeom/textgeom.h"
#endif

namespace {

// A fresh program folder for the files of this run, removed at exit (the ring of the
// largest drawing alone holds gigabytes).
const AnsiString& Folder() {
  static const AnsiString folder = [] {
    ExePath = benchfiles::ProgramFolder();
    win::ResetProgramFolder();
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

// One object as a DXF import of 400,000 LINEs and 100,000 closed polylines bulged into four
// quarter arcs at one point per degree leaves it: 500,000 curves, 36.9 M points.
CLayData& ImportedDrawing() {
  static CLayData* doc = [] {
    auto* d = new CLayData;
    CObjectData& o = *d->ObjectAt(d->AddObject(0, 0, 0, nullptr));
    std::vector<double> lines(4 * 400000);
    for (std::size_t i = 0; i < 400000; ++i) {
      const double x = (i % 1000) * 100.0, y = (i / 1000) * 200.0;
      lines[4 * i] = x, lines[4 * i + 1] = y, lines[4 * i + 2] = x + 50, lines[4 * i + 3] = y + 100;
    }
    o.AddTwoPointLines(lines.data(), 400000, 1);
    std::vector<double> ring(2 * 361);
    for (int i = 0; i < 100000; ++i) {
      const double cx = (i % 1000) * 100.0 + 25, cy = (i / 1000) * 200.0 + 50;
      for (int a = 0; a <= 360; ++a) {
        ring[2 * a] = cx + 35 * std::cos(a * M_PI / 180);
        ring[2 * a + 1] = cy + 35 * std::sin(a * M_PI / 180);
      }
      o.AddSegment(META_POLYLINE, 361, ring.data(), 1);
    }
    o.UpdateBounds();
    d->UpdateBounds();
    return d;
  }();
  return *doc;
}

// An edit's snapshot of it. kind 0: the ring's files are there from earlier edits and
// are written over; kind 1: the file a snapshot goes to is new (the first ten edits after
// the import).
void BM_UndoSnapshotImportedDrawing(benchmark::State& state) {
  Folder();
  CLayData& doc = ImportedDrawing();
  const bool fresh = state.range(0) == 1;
  for (int i = 0; i < 10 && !fresh; ++i) doc.SaveHistory(1);
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      const std::string next = std::to_string((doc.HistoryTop + 1) % 10);
      std::filesystem::remove(Folder() + "His/LayerHis" + next + ".tmp");
      state.ResumeTiming();
    }
    doc.SaveHistory(1);
  }
  if (doc.HistoryTop == 0) state.SkipWithError("no snapshot written");
  state.SetLabel(fresh ? "new file" : "written over");
}
BENCHMARK(BM_UndoSnapshotImportedDrawing)
    ->ArgName("fresh")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SaveImportedDrawing(benchmark::State& state) {
  const AnsiString path = Folder() + "imported.vq";
  CLayData& doc = ImportedDrawing();
  for (auto _ : state) benchmark::DoNotOptimize(doc.Save(path));
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_SaveImportedDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// kB of a "Vm...:" line of /proc/self/status.
double StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field));
  return 0;
}

// 65,535 closed squares (five points each): 105 MB. The peak is counted from the resident
// memory before the open (the peak mark reset), the drawing's own memory is what the open
// leaves resident.
void BM_OpenLargestDrawing(benchmark::State& state) {
  const AnsiString path = Folder() + "largest.vq";
  {
    CLayData doc;
    for (int i = 0; i < 65535; ++i) {
      const double x = (i % 256) * 400.0, y = (i / 256) * 400.0;
      const double square[10] = {x, y, x + 300, y, x + 300, y + 300, x, y + 300, x, y};
      doc.AddObject(META_POLYLINE, 5, 1, square);
    }
    if (doc.Save(path) != 0) state.SkipWithError("save failed");
  }
  double peak = 0, kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak mark
    const double before = StatusKb("VmRSS:");
    auto doc = std::make_unique<CLayData>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(doc->Load(path, 0));
    state.PauseTiming();
    peak = StatusKb("VmHWM:") - before;
    kept = StatusKb("VmRSS:") - before;
    if (doc->ObjectCount != 65535) state.SkipWithError("objects lost");
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.counters["peak_MB"] = peak / 1024;
  state.counters["document_MB"] = kept / 1024;
  state.counters["peak_ratio"] = kept > 0 ? peak / kept : 0;
}
BENCHMARK(BM_OpenLargestDrawing)->Unit(benchmark::kMillisecond);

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
