// The three barcode symbols at the object dialog's defaults (module 2.0, height 2.0, one
// column, fill spacing 0.1 mm, no inset), and beside them the same symbols through libzint's
// vector output, so the ratio is measured in one run.
#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_temp_folder.h"
#include "document/object_data.h"
#include "platform/dmbcd/dmbcd.h"
#include "platform/win/winlib.h"
#include "platform/win/winpath.h"
#include "textgeom/barcode_geometry.h"
#include "textgeom/barcode_t1dbarcodes.h"
#include "textgeom/datamatrix_geometry.h"
#include "textgeom/pdf417_geometry.h"

namespace {

const char kText[] = "Brevix serial 000123 lot 42";

// A program folder of the benchmark's own, holding a link to the Data Matrix kit beside
// this program.
void ProgramFolder() {
  static const bool made = [] {
    benchfiles::LinkBesideProgram("dmbcd.so");
    win::ResetProgramFolder();
    std::atexit(ReleaseDataMatrixKit);  // before the folder goes
    return true;
  }();
  (void)made;
}

enum Symbol { kDataMatrix, kPdf417, kCode128 };

CObjectData DialogDefaults(Symbol symbol) {
  CObjectData object;
  object.Kind = symbol == kDataMatrix ? okDataMatrix : (symbol == kPdf417 ? okPdf417 : okLinearBarcode);
  object.BarcodeType = symbol == kCode128 ? bcCode128B : 0;
  object.BarcodeColumns = 1;
  return object;
}

void Make(CObjectData& object, Symbol symbol) {
  switch (symbol) {
    case kDataMatrix: MakeDataMatrix(&object, kText); break;
    case kPdf417: MakePdf417(&object, kText); break;
    case kCode128: MakeLinearBarcode(&object, kText); break;
  }
}

// Second argument 0: no fill, the like-for-like case for libzint, whose output has none;
// -1: no fill and no human-readable text (libzint gives its text as strings, not outlines).
// Data Matrix and PDF417 symbols are made of their fill lines only, so they have no
// unfilled form.
void BM_BarcodeSymbol(benchmark::State& state) {
  ProgramFolder();
  const auto symbol = static_cast<Symbol>(state.range(0));
  CObjectData object = DialogDefaults(symbol);
  if (state.range(1) <= 0) object.BarFillSpacing = 0;
  if (state.range(1) < 0) object.FontName.clear();
  for (auto _ : state) {
    object.ClearSegments();
    Make(object, symbol);
    benchmark::DoNotOptimize(object.SegmentCount);
  }
  if (object.SegmentCount == 0) state.SkipWithError("no curves (is the kit beside the program?)");
  state.counters["curves"] = object.SegmentCount;
}
BENCHMARK(BM_BarcodeSymbol)
    ->ArgNames({"dm0_pdf1_c128_2", "filled"})
    ->Args({kDataMatrix, 1})
    ->Args({kPdf417, 1})
    ->Args({kCode128, 1})
    ->Args({kCode128, 0})
    ->Args({kCode128, -1})
    ->Unit(benchmark::kMicrosecond);

// The kit's encoding alone: one Bar2Ddmf call for the text.
void BM_DataMatrixKit(benchmark::State& state) {
  ProgramFolder();
  HMODULE kit = LoadLibrary("dmbcd.dll");
  const auto encode = kit ? reinterpret_cast<TBar2Ddmf>(GetProcAddress(kit, "Bar2Ddmf")) : nullptr;
  if (!encode) return state.SkipWithError("no kit (is it beside the program?)");
  std::vector<char> text(dmbcd::kTextBufferBytes), answer(dmbcd::kAnswerBufferBytes);
  std::strcpy(text.data(), kText);
  std::int32_t length = static_cast<std::int32_t>(std::strlen(kText)), shape = 0, option = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(encode(text.data(), &length, &shape, &option, answer.data()));
    benchmark::ClobberMemory();
  }
  FreeLibrary(kit);
}
BENCHMARK(BM_DataMatrixKit)->Unit(benchmark::kMicrosecond);

// The Data Matrix geometry alone: the curves of the kit's answer for the text, got once.
void BM_DataMatrixGeometry(benchmark::State& state) {
  ProgramFolder();
  HMODULE kit = LoadLibrary("dmbcd.dll");
  const auto encode = kit ? reinterpret_cast<TBar2Ddmf>(GetProcAddress(kit, "Bar2Ddmf")) : nullptr;
  std::vector<char> text(dmbcd::kTextBufferBytes), answer(dmbcd::kAnswerBufferBytes);
  std::strcpy(text.data(), kText);
  std::int32_t length = static_cast<std::int32_t>(std::strlen(kText)), shape = 0, option = 0;
  const bool encoded = encode && encode(text.data(), &length, &shape, &option, answer.data()) == 0;
  if (kit) FreeLibrary(kit);
  if (!encoded) {
    state.SkipWithError("no symbol (is the kit beside the program?)");
    return;
  }
  CObjectData object = DialogDefaults(kDataMatrix);
  for (auto _ : state) {
    object.ClearSegments();
    AddDataMatrixAnswer(&object, answer.data());
    benchmark::DoNotOptimize(object.SegmentCount);
  }
  state.counters["curves"] = object.SegmentCount;
}
BENCHMARK(BM_DataMatrixGeometry)->Unit(benchmark::kMicrosecond);

// The same symbol, encoded and laid out as rectangles by libzint.
void BM_ZintVectorSymbol(benchmark::State& state) {
  const auto symbol = static_cast<Symbol>(state.range(0));
  const int symbology = symbol == kDataMatrix ? BARCODE_DATAMATRIX
                        : symbol == kPdf417   ? BARCODE_PDF417
                                              : BARCODE_CODE128;
  const auto* text = reinterpret_cast<const unsigned char*>(kText);
  int rectangles = 0;
  for (auto _ : state) {
    zint_symbol* z = ZBarcode_Create();
    z->symbology = symbology;
    if (symbol == kPdf417) z->option_2 = 1;  // one data column, as the dialog's default
    if (ZBarcode_Encode_and_Buffer_Vector(z, text, static_cast<int>(std::strlen(kText)), 0) >= 5) {
      state.SkipWithError(z->errtxt);
      ZBarcode_Delete(z);
      break;
    }
    rectangles = 0;
    for (const zint_vector_rect* r = z->vector->rectangles; r; r = r->next) ++rectangles;
    benchmark::DoNotOptimize(rectangles);
    ZBarcode_Delete(z);
  }
  state.counters["rectangles"] = rectangles;
}
BENCHMARK(BM_ZintVectorSymbol)
    ->ArgName("dm0_pdf1_c128_2")
    ->Arg(kDataMatrix)
    ->Arg(kPdf417)
    ->Arg(kCode128)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
