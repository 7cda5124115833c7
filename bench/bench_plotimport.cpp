// Plot import: a 10 MB DXF and a 10 MB HPGL file converted to G-code, and 10 MB of G-code
// parsed into motion items. The inputs are generated into a temporary folder, removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_temp_folder.h"
#include "plotimport/quellon/quellon.h"

namespace {

// Each generator appends until its text reaches at least this size, so the inputs end slightly
// past it; the DXF and HPGL byte counters report this figure rather than the actual file size.
constexpr std::size_t kInputBytes = 10 * 1024 * 1024;

using benchfiles::Folder;

// Binary mode keeps the "\n" line ends exactly as generated.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// One DXF group: the code right-aligned to three columns, then the value, each on its own line;
// Pair(8, "LINES") gives "  8\nLINES\n", and the min keeps codes of three or more digits such as
// 330 from underflowing the padding.
std::string Pair(int code, const std::string& value) {
  const std::string number = std::to_string(code);
  return std::string(3 - std::min<std::size_t>(3, number.size()), ' ') + number + "\n" + value + "\n";
}

// Four entities (a line, a closed four-vertex polyline, an arc and a circle) share one
// handle/owner/layer header; coordinates vary with i, e.g. i = 1234 gives x "234.25" and y
// "457.5".
std::string Entities(int i) {
  const std::string x = std::to_string(i % 1000) + ".25", y = std::to_string(i % 777) + ".5";
  const std::string head = Pair(5, "1F") + Pair(330, "1") + Pair(100, "AcDbEntity") + Pair(8, "LINES");
  return Pair(0, "LINE") + head + Pair(100, "AcDbLine") + Pair(10, x) + Pair(20, y) + Pair(30, "0.0") +
         Pair(11, y) + Pair(21, x) + Pair(31, "0.0") +
         Pair(0, "LWPOLYLINE") + head + Pair(100, "AcDbPolyline") + Pair(90, "4") + Pair(70, "1") +
         Pair(10, x) + Pair(20, y) + Pair(10, y) + Pair(20, x) + Pair(10, "1.5") + Pair(20, y) +
         Pair(10, x) + Pair(20, "2.5") +
         Pair(0, "ARC") + head + Pair(100, "AcDbCircle") + Pair(10, x) + Pair(20, y) + Pair(30, "0.0") +
         Pair(40, "12.5") + Pair(100, "AcDbArc") + Pair(50, "350.0") + Pair(51, "10.0") +
         Pair(0, "CIRCLE") + head + Pair(100, "AcDbCircle") + Pair(10, y) + Pair(20, x) +
         Pair(30, "0.0") + Pair(40, "3.0");
}

// Built once on first call inside the temporary folder; entities are wrapped in an ENTITIES
// section and closed with EOF.
const std::string& DxfFile() {
  static const std::string path = [] {
    std::string text = Pair(0, "SECTION") + Pair(2, "ENTITIES");
    for (int i = 0; text.size() < kInputBytes; ++i) text += Entities(i);
    text += Pair(0, "ENDSEC") + Pair(0, "EOF");
    Write(Folder().File("bench.dxf"), text);
    return Folder().File("bench.dxf");
  }();
  return path;
}

// Each step is a pen-up move and a three-point pen-down; from i = 0, every thousandth step also
// selects pen 1 + i % 7 (i = 1000 gives SP7) and adds a label ended by ETX.
const std::string& PltFile() {
  static const std::string path = [] {
    std::string text = "IN;SP1;";
    for (int i = 0; text.size() < kInputBytes; ++i) {
      const std::string x = std::to_string(i % 40000), y = std::to_string((i * 7) % 40000);
      text += "PU" + x + "," + y + ";PD" + y + "," + x + "," + x + "," + x + "," + y + "," + y + ";";
      if (i % 1000 == 0) text += "SP" + std::to_string(1 + i % 7) + ";LBLABEL PD TEXT\x03;";
    }
    Write(Folder().File("bench.plt"), text + "PU;");
    return Folder().File("bench.plt");
  }();
  return path;
}

// Kept in memory because the G-code benchmark hands the parser a buffer, not a file; each step has
// a rapid, a feed, an R-form arc, an IJ-form arc and a spindle line.
const std::string& GcodeText() {
  static const std::string text = [] {
    std::string gcode = "G90\n";
    for (int i = 0; gcode.size() < kInputBytes; ++i) {
      const std::string x = std::to_string(i % 1000) + ".125", y = std::to_string(i % 333) + ".5";
      gcode += "G00 X" + x + " Y" + y + " Z0.000\nG01 X" + y + " Y" + x + " F1500\n";
      gcode += "G02 X" + x + " Y" + y + " R25.000\nG03 X" + y + " Y" + x + " I-3.5 J2.25\nM03 S200\n";
    }
    return gcode;
  }();
  return text;
}

// Called for each motion item; counts it in the 64-bit total behind context->spare and hands back
// the context's state unchanged.
std::int32_t CountItem(MotionItem*, ConversionContext* context) {
  ++*reinterpret_cast<std::int64_t*>(context->spare);
  return context->state;
}

// A fresh context per iteration starts each conversion from zeroed fields, while every iteration
// adds to the same item total.
ConversionContext Context(std::int64_t* items) {
  ConversionContext context{};
  context.spare = items;
  context.itemCallback = &CountItem;
  context.xScale = context.yScale = 0.1;
  return context;
}

void BM_DxfToGcode10MB(benchmark::State& state) {
  const std::string& input = DxfFile();
  const std::string output = Folder().File("dxf.tg");
  std::int64_t items = 0;
  for (auto _ : state) {
    ConversionContext context = Context(&items);
    benchmark::DoNotOptimize(RV_DXF2CNC_FILE(input.c_str(), output.c_str(), &context));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kInputBytes));
  // The total spans all iterations, so dividing gives the items of one conversion.
  state.counters["items"] = static_cast<double>(items) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DxfToGcode10MB)->Unit(benchmark::kMillisecond);

void BM_PltToGcode10MB(benchmark::State& state) {
  const std::string& input = PltFile();
  const std::string output = Folder().File("plt.tg");
  std::int64_t items = 0;
  for (auto _ : state) {
    ConversionContext context = Context(&items);
    benchmark::DoNotOptimize(RV_PLT2CNC_FILE(input.c_str(), output.c_str(), &context));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kInputBytes));
  state.counters["items"] = static_cast<double>(items) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PltToGcode10MB)->Unit(benchmark::kMillisecond);

void BM_ParseGcode10MB(benchmark::State& state) {
  const std::string& text = GcodeText();
  std::int64_t items = 0;
  for (auto _ : state) {
    ConversionContext context = Context(&items);
    benchmark::DoNotOptimize(
        RV_ASSAY_CNC_BUFFER(text.data(), static_cast<std::int32_t>(text.size()), &context));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["items"] = static_cast<double>(items) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParseGcode10MB)->Unit(benchmark::kMillisecond);

}  // namespace
