// Text geometry: a TrueType line with two hatch fills, a PDF417 symbol filled and refused,
// and a long stroke-font text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/globals.h"
#include "document/object_data.h"
#include "platform/win/winpath.h"
#include "textgeom/pdf417_geometry.h"
#include "textgeom/text_object.h"

namespace {

// 50 Latin letters and 50 Chinese characters (GBK), one line.
std::string MixedLine() {
  const std::string latin = "Brevix Laser 2024 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcd";
  const std::string chinese = "激光标刻控制系统中文字体测试";
  std::string line;
  for (std::size_t i = 0; line.size() < 50; ++i) line += latin[i % latin.size()];
  for (std::size_t i = 0; i < 50; ++i) line += chinese.substr((i % (chinese.size() / 2)) * 2, 2);
  return line;
}

void BM_TrueTypeLineWithTwoFills(benchmark::State& state) {
  CObjectData object;
  object.FontName = "WenQuanYi Zen Hei";
  object.TextHeight = 10;
  object.Fill1Spacing = 0.05;
  object.Fill1Angle = 0;
  object.Fill2Spacing = 0.05;
  object.Fill2Angle = 90;
  const std::string text = MixedLine();
  for (auto _ : state) {
    object.ClearSegments();
    MakeText(&object, text, 0);
    benchmark::DoNotOptimize(object.SegmentCount);
  }
  state.counters["curves"] = object.SegmentCount;
}
BENCHMARK(BM_TrueTypeLineWithTwoFills)->Unit(benchmark::kMillisecond);

// A PDF417 symbol of 4 columns filled at a working spacing (1), and at a denormal one (0),
// whose fill is refused for its outlines before a line is made.
void BM_Pdf417Symbol(benchmark::State& state) {
  CObjectData object;
  object.Kind = okPdf417;
  object.BarcodeColumns = 4;
  object.ModuleWidth = 0.3;
  object.BarHeight = 0.9;
  object.FillInset = 0.025;
  object.BarFillSpacing = state.range(0) ? 0.05 : 1e-310;
  for (auto _ : state) {
    object.ClearSegments();
    MakePdf417(&object, "Brevix serial 000123 lot 42");
    benchmark::DoNotOptimize(object.SegmentCount);
  }
  state.counters["curves"] = object.SegmentCount;
}
BENCHMARK(BM_Pdf417Symbol)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void PutU16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void AddU16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

// A stroke font of the printable ASCII letters, each three strokes of eight points (about
// the size of a simplex Hershey glyph), in a fresh program folder.
std::filesystem::path WriteStrokeFont() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brevix-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const std::filesystem::path folder = pattern;
  std::filesystem::create_directories(folder / "Fonts");
  setenv("BREVIX_PROGRAM_DIR", (folder.string() + "/").c_str(), 1);
  win::ResetProgramFolder();
  ExePath = win::ProgramFolder();
  std::string index(131072, '\0'), font(8 * 128, '\0');
  for (unsigned c = 0x20; c < 0x7F; ++c) {
    PutU16(index, 2 * (0x2000 + c), 8 * c);
    const auto at = static_cast<unsigned>(font.size());
    PutU16(font, 8 * c, at & 0xFFFF);
    PutU16(font, 8 * c + 2, at >> 16);
    for (int s = 0; s < 3; ++s) {
      if (s > 0) AddU16(font, 0xF0F0);
      for (int p = 0; p < 8; ++p) {
        AddU16(font, static_cast<unsigned>((c * 7 + p * 11 + s * 5) % 120));
        AddU16(font, static_cast<unsigned>(static_cast<std::int16_t>(-100 + (p * 13 + s) % 120)) & 0xFFFF);
      }
    }
    AddU16(font, 0xF1F1);
  }
  std::ofstream(folder / "Fonts" / "Chinese.set", std::ios::binary) << index;
  std::ofstream(folder / "Fonts" / "bench.znf", std::ios::binary) << font;
  return folder;
}

void BM_StrokeText1000(benchmark::State& state) {
  const std::filesystem::path folder = WriteStrokeFont();
  if (folder.empty()) {
    state.SkipWithError("cannot make a program folder");
    return;
  }
  CObjectData object;
  object.FontName = "bench.znf";
  object.TextHeight = 3;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(0x21 + i % 94);
  for (auto _ : state) {
    object.ClearSegments();
    MakeText(&object, text, 0);
    benchmark::DoNotOptimize(object.SegmentCount);
  }
  state.counters["curves"] = object.SegmentCount;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_StrokeText1000)->Unit(benchmark::kMillisecond);

}  // namespace
