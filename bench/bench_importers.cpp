// The importers: 50-60 MB DXF files of 500,000 LINE, POLYLINE and ARC entities read through both
// passes into one object, and 10 MB HPGL files of both dialects. The inputs are generated
// into a temporary folder, removed at exit.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_temp_folder.h"
#include "document/dxf_import.h"
#include "document/lay_data.h"
#include "document/object_data.h"
#include "document/plot_import.h"

namespace {

using benchfiles::Folder;

// 400,000 LINEs and 100,000 entities more inside the 110 mm field: closed POLYLINEs of four
// vertices (kind 0); the same with a bulge at every vertex, so each polyline is four arcs
// (kind 1); ARCs of 90 to 359 degrees (kind 2).
const std::string& DxfFile(int kind) {
  // Each kind's file is written once per run and its path cached; an empty path means not yet
  // written, so later calls and later benchmark repetitions reuse the same file.
  static std::string paths[3];
  std::string& path = paths[kind];
  if (!path.empty()) return path;
  static const char* const names[3] = {"big.dxf", "bulged.dxf", "arcs.dxf"};
  const std::string file = Folder().File(names[kind]);
  std::ofstream out(file, std::ios::binary);
  out << "  0\nSECTION\n  2\nENTITIES\n";
  // A DXF bulge is the tangent of a quarter of the arc's angle, so 0.4142 turns every edge of the
  // square into a 90 degree arc.
  const char* bulge = kind == 1 ? " 42\n0.4142\n" : "";
  char buffer[640];
  // Entities lie on a 1000-wide grid: i = 1234 gives x = 23.4, y = 0.2, and the last one reaches y
  // = 99.8, inside the field. Every fifth entity (i % 5 == 4) is the non-LINE one, 100,000 of the
  // 500,000.
  for (int i = 0; i < 500000; ++i) {
    const double x = (i % 1000) * 0.1, y = (i / 1000) * 0.2;
    if (i % 5 != 4) {
      std::snprintf(buffer, sizeof buffer,
                    "  0\nLINE\n  5\n%X\n  8\nCONTOUR\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 11\n"
                    "%.6f\n 21\n%.6f\n 31\n0.0\n",
                    i + 0x100, x, y, x + 0.05, y + 0.1);
    } else if (kind == 2) {
      // The end angle wraps past 360: i = 9 gives start 63, span 91, end 154; i = 44 gives start
      // 308, span 98, end 46.
      const int start = (i * 7) % 360, span = 90 + (i / 5) % 270;
      std::snprintf(buffer, sizeof buffer,
                    "  0\nARC\n  5\n%X\n  8\nCONTOUR\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 40\n"
                    "0.04\n 50\n%d.0\n 51\n%d.0\n",
                    i + 0x100, x + 0.05, y + 0.1, start, (start + span) % 360);
    } else {
      std::snprintf(buffer, sizeof buffer,
                    "  0\nPOLYLINE\n  8\n0\n 66\n1\n 70\n1\n  0\nVERTEX\n 10\n%.4f\n 20\n%.4f\n%s"
                    "  0\nVERTEX\n 10\n%.4f\n 20\n%.4f\n%s  0\nVERTEX\n 10\n%.4f\n"
                    " 20\n%.4f\n%s  0\nVERTEX\n 10\n%.4f\n 20\n%.4f\n%s  0\nSEQEND\n",
                    x, y, bulge, x + 0.05, y, bulge, x + 0.05, y + 0.1, bulge, x, y + 0.1,
                    bulge);
    }
    out << buffer;
  }
  out << "  0\nENDSEC\n  0\nEOF\n";
  path = file;
  return path;
}

// ru_maxrss is the process's peak resident size in kB on Linux and never falls, so the difference
// measures how far this benchmark raised the peak above all earlier ones.
long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::size_t CurveBytes(const CObjectData& object) {
  std::size_t bytes = 0;
  for (const SSegmentVector* c = object.FirstSegment; c; c = c->Next) {
    // Points inside the curve are counted with it.
    const std::size_t capacity = c->Points.capacity();
    // Capacities up to kInline live inside the curve and are already in sizeof(SSegmentVector); a
    // larger capacity is counted whole as heap doubles.
    const std::size_t outside = capacity > CurvePoints::kInline ? capacity : 0;
    bytes += sizeof(SSegmentVector) + outside * sizeof(double);
  }
  return bytes;
}

void BM_ReadDxfFile(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string& path = DxfFile(kind);
  // Taken before the first import, so the growth includes the fresh memory that import pulls in.
  const long rssBefore = PeakRssKb();
  std::size_t curves = 0;
  std::int32_t count = 0;
  double firstMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CObjectData object;
    // The reader's return value from the last iteration is reported as the "curves" counter.
    count = ReadDxfFile(&object, path);
    state.PauseTiming();
    // The first import pays for fresh memory, which later ones reuse.
    if (firstMs == 0)
      firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();  // the count walks every curve; the object is freed untimed too
    // Measured while the object is still alive and untimed; ClearSegments frees the curves inside
    // the pause, leaving an empty object for the destructor.
    curves = CurveBytes(object);
    object.ClearSegments();
    state.ResumeTiming();
  }
  static const char* const labels[3] = {"polylines", "bulged polylines", "arcs"};
  state.SetLabel(labels[kind]);
  state.counters["curves"] = count;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.counters["curve_MB"] = curves / 1e6;
  state.counters["peak_rss_growth_MB"] = (PeakRssKb() - rssBefore) / 1024.0;
  state.counters["first_wall_ms"] = firstMs;
}
BENCHMARK(BM_ReadDxfFile)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One 10 MiB file per dialect. The ESC file opens with an escape prefix and SP1 and switches to
// pen 2 once per 1000 groups; x cycles through 0..3999 and y moves up every 4000 groups.
const std::string& PlotFile(bool escape) {
  static std::string paths[2];
  std::string& path = paths[escape];
  if (!path.empty()) return path;
  path = Folder().File(escape ? "esc.plt" : "in.plt");
  std::string text = escape ? "\x1b.IN;SP1;" : "IN;\n";
  char buffer[128];
  // The loop stops at the first group that takes the text past 10 MiB, so the file is slightly
  // larger than that.
  for (int i = 0; text.size() < 10 * 1024 * 1024; ++i) {
    const int x = i % 4000, y = (i / 4000) % 4000;
    if (escape)
      std::snprintf(buffer, sizeof buffer, "PU%d,%d;PD%d,%d,%d,%d;%s", x, y, x + 5, y, x + 5, y + 5,
                    i % 1000 == 999 ? "SP2;" : "");
    else
      std::snprintf(buffer, sizeof buffer, "PU%d %d;\nPD%d %d;\nPD%d %d;\n", x, y, x + 5, y, x + 5,
                    y + 5);
    text += buffer;
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void BM_ReadPlotFile(benchmark::State& state) {
  const bool escape = state.range(0) != 0;
  const std::string& path = PlotFile(escape);
  for (auto _ : state) {
    // Each read gets a new document holding one empty object. The reader fills object 0, and the
    // document is deleted with timing paused.
    ActiveDocument = new CLayData;
    ActiveDocument->AddObject(0, 0, 0, nullptr);
    ReadPlotFile(ActiveDocument->ObjectAt(0), path);
    state.PauseTiming();
    delete ActiveDocument;
    ActiveDocument = nullptr;
    state.ResumeTiming();
  }
  state.SetLabel(escape ? "ESC dialect" : "IN dialect");
  // Bytes processed are iterations times the file size, so the report shows read throughput for
  // each dialect.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadPlotFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
