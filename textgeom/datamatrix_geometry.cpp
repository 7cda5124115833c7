// Data Matrix geometry. The kit is loaded on the first symbol and kept (loading it cost more
// than encoding); its answer is read only up to its buffer's end and only into the matrix's
// bounds.
#include "textgeom/datamatrix_geometry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "document/object_data.h"
#include "platform/dmbcd/dmbcd.h"
#include "platform/vcl/vcl_system.h"
#include "platform/win/winlib.h"
#include "textgeom/barcode_fill.h"

namespace {

using barcodefill::ModuleRun;
using barcodefill::ModuleRuns;

// The loaded kit; a failed load is tried again at the next symbol, so a kit put in place
// later is found.
struct DataMatrixKit {
  std::mutex lock;
  HMODULE module = nullptr;
  TBar2Ddmf encode = nullptr;
  std::vector<char> text = std::vector<char>(dmbcd::kTextBufferBytes);
};

DataMatrixKit& Kit() {
  static DataMatrixKit kit;
  return kit;
}

// Why the kit gave no symbol goes into the object's BuildFailure.
void RunDataMatrixKit(CObjectData* object, const AnsiString& text, char* answer) {
  // The kit's text buffer holds the text and its zero byte.
  if (text.size() >= static_cast<std::size_t>(dmbcd::kTextBufferBytes)) {
    object->BuildFailure = "Data Matrix: text too long (" + IntToStr(int(text.size())) + ")";
    return;
  }
  DataMatrixKit& kit = Kit();
  const std::lock_guard<std::mutex> hold(kit.lock);
  if (!kit.module) {
    kit.module = LoadLibrary("dmbcd.dll");
    if (!kit.module) {
      object->BuildFailure = "dmbcd.dll: " + win::LastLibraryError();
      return;
    }
    kit.encode = reinterpret_cast<TBar2Ddmf>(GetProcAddress(kit.module, "Bar2Ddmf"));
  }
  if (!kit.encode) return;
  std::fill(kit.text.begin(), kit.text.end(), '\0');
  text.copy(kit.text.data(), text.size());
  std::int32_t length = static_cast<std::int32_t>(text.size());
  std::int32_t shape = object->BarcodeType;
  std::int32_t option = 0;
  const std::int32_t code = kit.encode(kit.text.data(), &length, &shape, &option, answer);
  if (code != 0)
    object->BuildFailure = "Data Matrix: Bar2Ddmf error " + IntToStr(code) + " <" + text + ">";
}

ModuleRuns Runs(char** m, int x, int rows, bool bridge) {
  ModuleRuns runs;
  for (int y = 0; y < rows; ++y) {
    const bool dark = bridge ? (m[x - 1][y] == '1' && m[x][y] == '1') : m[x][y] != '0';
    if (!dark) continue;
    if (!runs.empty() && runs.back().Last == y - 1)
      runs.back().Last = static_cast<std::int16_t>(y);
    else
      runs.push_back({static_cast<std::int16_t>(y), static_cast<std::int16_t>(y)});
  }
  return runs;
}

// Lines at from, from + step, ... below to; returns where the walk stopped.
double AddLinesBelow(CObjectData* object, bool& flag, double from, double to, double step,
                     const ModuleRuns& runs) {
  const std::int64_t count = barcodefill::CountBelow(from, to, step);
  for (std::int64_t k = 0; k < count; ++k) {
    barcodefill::AddRunLines(object, barcodefill::Across::Columns, flag, from + k * step, runs,
                             object->FillInsetY, object->ModuleWidth);
    flag = !flag;
  }
  return from + count * step;
}

// The step between the lines of a module column: the module width less the inset, over
// w / s rounded up; 0 when there is none, and more than a symbol's lines when it is tiny.
double ColumnStep(const CObjectData* object) {
  const double w = object->ModuleWidth, s = object->BarFillSpacing, g = object->FillInset;
  const double q = w / s;
  if (!(q > 0)) return 0;
  if (!WithinFillBound(q)) return w > g ? s : 0;  // so small the count refuses it
  const auto whole = static_cast<std::int64_t>(q);
  const double n = static_cast<double>(whole + (q == static_cast<double>(whole) ? 0 : 1));
  const double step = (w - g) / n;
  return step > 0 ? step : 0;
}

void AddDataMatrixColumn(CObjectData* object, int x, bool& flag, int columns, int rows) {
  char** m = object->DataMatrixModules;
  const double w = object->ModuleWidth, g = object->FillInset;
  const ModuleRuns runs = Runs(m, x, rows, false);
  const double step = ColumnStep(object);
  if (!(step > 0)) return;
  const double xs = x * w + g, xe = (x + 1) * w - g;
  if (x > 0 && g > 0) AddLinesBelow(object, flag, x * w - g, xs, step, Runs(m, x, rows, true));
  const double stop = AddLinesBelow(object, flag, xs, xe, step, runs);
  if (x == columns - 1) {
    barcodefill::AddRunLines(object, barcodefill::Across::Columns, flag, stop, runs,
                             object->FillInsetY, w);
    flag = !flag;
  }
}

// The lines of the whole symbol, counted from its runs before any is drawn.
bool FillWithinBound(const CObjectData* object, int columns, int rows) {
  char** m = object->DataMatrixModules;
  const double w = object->ModuleWidth, g = object->FillInset, step = ColumnStep(object);
  const double perColumn = std::max(0.0, (w - 2 * g) / step) + 2;  // and the closing line
  const double perSeam = g > 0 ? g / step + 1 : 0;
  double lines = 0;
  for (int x = 0; x < columns; ++x) {
    lines += static_cast<double>(Runs(m, x, rows, false).size()) * perColumn;
    if (x > 0 && perSeam > 0)
      lines += static_cast<double>(Runs(m, x, rows, true).size()) * perSeam;
  }
  return WithinFillBound(lines);
}

// The fill refused: each run of dark modules as its outline.
void AddModuleOutlines(CObjectData* object, int columns, int rows) {
  const double w = object->ModuleWidth, g = object->FillInset, e = object->FillInsetY;
  for (int x = 0; x < columns; ++x)
    for (const ModuleRun& run : Runs(object->DataMatrixModules, x, rows, false))
      barcodefill::AddBoxMm(object, x * w + g, run.First * w + e, (x + 1) * w - g,
                            (run.Last + 1) * w - e);
}

}  // namespace

const char* NibbleOfLetter(char letter) {
  static const char* const kNibbles[16] = {"0000", "0001", "0010", "0011", "0100", "0101",
                                           "0110", "0111", "1000", "1001", "1010", "1011",
                                           "1100", "1101", "1110", "1111"};
  return letter >= 'A' && letter <= 'P' ? kNibbles[letter - 'A'] : kNibbles[0];
}

void ReleaseDataMatrixKit() {
  DataMatrixKit& kit = Kit();
  const std::lock_guard<std::mutex> hold(kit.lock);
  if (kit.module) FreeLibrary(kit.module);
  kit.module = nullptr;
  kit.encode = nullptr;
}

void ParseDataMatrixRows(CObjectData* object, const char* answer, std::int32_t& columns,
                         std::int32_t& rows) {
  using datamatrix::kMatrixColumns;
  using datamatrix::kMatrixRows;
  char** m = object->DataMatrixModules;
  int i = 0, j = 0;
  const std::size_t length = strnlen(answer, dmbcd::kAnswerBufferBytes);
  for (std::size_t at = 0; at < length; ++at) {
    if (answer[at] == '\r') {
      if (columns == 0) columns = std::min(2 * i, kMatrixColumns);
      ++at;  // the LF
      i = 0;
      ++j;
      continue;
    }
    const char* bits = NibbleOfLetter(answer[at]);
    if (2 * i + 1 < kMatrixColumns && 2 * j + 1 < kMatrixRows) {
      m[2 * i][2 * j] = bits[0];
      m[2 * i + 1][2 * j] = bits[1];
      m[2 * i][2 * j + 1] = bits[2];
      m[2 * i + 1][2 * j + 1] = bits[3];
    }
    ++i;
  }
  if (rows == 0) rows = std::min(2 * j, kMatrixRows);
}

void MakeDataMatrix(CObjectData* object, const AnsiString& text) {
  using datamatrix::kMatrixColumns;
  using datamatrix::kMatrixRows;
  // One matrix per thread, kept between symbols: making its columns anew cost as much as
  // the rest of a small symbol. Every symbol starts from a light matrix.
  struct Matrix {
    std::vector<char> cells = std::vector<char>(std::size_t{kMatrixColumns} * kMatrixRows);
    std::vector<char*> columns = std::vector<char*>(kMatrixColumns);
    Matrix() {
      for (int x = 0; x < kMatrixColumns; ++x) columns[x] = cells.data() + std::size_t{kMatrixRows} * x;
    }
  };
  thread_local Matrix matrix;
  std::fill(matrix.cells.begin(), matrix.cells.end(), '0');
  struct MatrixScope {
    CObjectData* object;
    ~MatrixScope() { object->DataMatrixModules = nullptr; }
  } scope{object};
  object->DataMatrixModules = matrix.columns.data();

  std::int32_t columns = 0, rows = 0;
  bool flag = true;
  std::vector<char> answer(dmbcd::kAnswerBufferBytes, '\0');
  RunDataMatrixKit(object, text, answer.data());
  ParseDataMatrixRows(object, answer.data(), columns, rows);
  if (!(object->BarFillSpacing > 0) || !(ColumnStep(object) > 0)) return;
  if (!FillWithinBound(object, columns, rows)) return AddModuleOutlines(object, columns, rows);
  for (int x = 0; x < columns; ++x) AddDataMatrixColumn(object, x, flag, columns, rows);
}
