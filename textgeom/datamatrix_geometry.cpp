// Data Matrix geometry. The kit is loaded on the first symbol and kept (loading it cost more
// than encoding); its answer is read only up to its buffer's end and only into the matrix's
// bounds.
#include "textgeom/datamatrix_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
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
using barcodefill::WholeOrUp;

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
  // The kit makes no symbol of an empty text: no curves, and nothing wrong to tell.
  if (code != 0 && !text.empty())
    object->BuildFailure = "Data Matrix: Bar2Ddmf error " + IntToStr(code) + " <" + text + ">";
}

// The step between the lines of a module column: the module width less the inset, over
// w / s rounded up; 0 when there is none, and more than a symbol's lines when it is tiny.
double ColumnStep(const CObjectData* object) {
  const double w = object->ModuleWidth, s = object->BarFillSpacing, g = object->FillInset;
  const double q = w / s;
  if (!(q > 0)) return 0;
  if (!WithinFillBound(q)) return w > g ? s : 0;  // so small the count refuses it
  const double step = (w - g) / WholeOrUp(q);
  return step > 0 ? step : 0;
}

// The dark runs of every column, and of every seam (rows dark in both the column and the one
// before it), found in one pass over the matrix; kept between symbols with the fill lines.
class SymbolRuns {
 public:
  void Find(char** m, int columns, int rows) {
    runs_.clear(), seams_.clear();
    runStart_.assign(1, 0), seamStart_.assign(1, 0);
    for (int x = 0; x < columns; ++x) {
      const char* column = m[x];
      const char* before = x > 0 ? m[x - 1] : nullptr;
      AddRuns(runs_, rows, [&](int y) { return column[y] != '0'; });
      if (before)
        AddRuns(seams_, rows, [&](int y) { return column[y] == '1' && before[y] == '1'; });
      runStart_.push_back(runs_.size()), seamStart_.push_back(seams_.size());
    }
  }
  // Each run's ends along its column in document micrometres, inset at both ends.
  void FindEnds(double module, double inset) {
    const auto ends = [&](const ModuleRuns& runs, std::vector<double>& out) {
      out.resize(2 * runs.size());
      for (std::size_t r = 0; r < runs.size(); ++r) {
        out[2 * r] = (runs[r].First * module + inset) * 1000;
        out[2 * r + 1] = ((runs[r].Last + 1) * module - inset) * 1000;
      }
    };
    ends(runs_, runEnds_), ends(seams_, seamEnds_);
  }
  // The ends of column x's runs, low and high of each, first run to last.
  const double* Ends(int x) const { return runEnds_.data() + 2 * runStart_[x]; }
  const double* SeamEnds(int x) const { return seamEnds_.data() + 2 * seamStart_[x]; }

  // The runs of column x, first to last.
  const ModuleRun* Begin(int x) const { return runs_.data() + runStart_[x]; }
  const ModuleRun* End(int x) const { return runs_.data() + runStart_[x + 1]; }
  std::size_t Count(int x) const { return runStart_[x + 1] - runStart_[x]; }
  // The seam runs between column x - 1 and column x.
  std::size_t SeamCount(int x) const { return seamStart_[x + 1] - seamStart_[x]; }

 private:
  // The runs of rows modules where dark(y) holds, first to last. The modules of a symbol
  // are as good as random, so no branch asks whether one is dark: each module writes its
  // run's ends into places that are kept only when it starts or continues a run.
  template <class Dark>
  static void AddRuns(ModuleRuns& runs, int rows, const Dark& dark) {
    constexpr std::size_t kMost = datamatrix::kMatrixRows / 2 + 1, kSpare = kMost;
    ModuleRun found[kMost + 1];
    std::size_t count = 0;
    bool previous = false;
    for (int y = 0; y < rows; ++y) {
      const bool d = dark(y);
      found[count].First = static_cast<std::int16_t>(y);  // kept when a run starts here
      count += d & !previous;
      found[d ? count - 1 : kSpare].Last = static_cast<std::int16_t>(y);
      previous = d;
    }
    runs.insert(runs.end(), found, found + count);
  }

  ModuleRuns runs_, seams_;
  std::vector<std::size_t> runStart_, seamStart_;
  std::vector<double> runEnds_, seamEnds_;
};

// The symbol's fill lines, gathered and handed to the object a batch at a time: one call per
// batch, not per line, from a buffer kept between symbols that does not grow with them.
class FillLines {
 public:
  explicit FillLines(CObjectData* object) : object_(object), buffer_(Buffer()) {}
  ~FillLines() { Flush(); }

  // One line at x per run of a column, given by the runs' ends: first run to last, each from
  // its low end, when forward; otherwise last to first, each from its high end.
  void AddColumn(bool forward, double x, const double* ends, std::size_t runs) {
    if (count_ + runs > kBatch) Flush();
    double* out = buffer_ + 4 * count_;
    count_ += runs;
    const double at = x * 1000;
    if (forward) {
      for (std::size_t r = 0; r < runs; ++r, out += 4)
        out[0] = at, out[1] = ends[2 * r], out[2] = at, out[3] = ends[2 * r + 1];
    } else {
      for (std::size_t r = runs; r-- > 0; out += 4)
        out[0] = at, out[1] = ends[2 * r + 1], out[2] = at, out[3] = ends[2 * r];
    }
  }

  void Flush() {
    if (count_ > 0) object_->AddTwoPointLines(buffer_, count_, 1);
    count_ = 0;
  }

 private:
  // Lines a batch holds: more than a column of the matrix can add at once.
  static constexpr std::size_t kBatch = 4096;
  static_assert(kBatch >= datamatrix::kMatrixRows);
  static double* Buffer() {
    thread_local std::unique_ptr<double[]> buffer(new double[4 * kBatch]);
    return buffer.get();
  }

  CObjectData* object_;
  double* buffer_;  // the thread's, found once: finding it is a call and a check each time
  std::size_t count_ = 0;
};

// Lines at from, from + step, ... short of from + span, over the runs given by their ends;
// returns where the walk stopped. The count comes from span / step, the same in every column,
// so that a span of whole steps never gains a line on its far end by rounding.
double AddLinesBelow(FillLines& out, bool& flag, double from, double span, double step,
                     const double* ends, std::size_t runs) {
  const double n = span > 0 ? WholeOrUp(span / step) : 0;
  const std::int64_t count = WithinFillBound(n) ? static_cast<std::int64_t>(n) : 0;
  for (std::int64_t k = 0; k < count; ++k) {
    out.AddColumn(flag, from + k * step, ends, runs);
    flag = !flag;
  }
  return from + count * step;
}

void AddDataMatrixColumn(const CObjectData* object, const SymbolRuns& runs, FillLines& out,
                         int x, bool& flag, int columns, double step) {
  const double w = object->ModuleWidth, g = object->FillInset;
  const double xs = x * w + g;
  if (x > 0 && g > 0)
    AddLinesBelow(out, flag, x * w - g, 2 * g, step, runs.SeamEnds(x), runs.SeamCount(x));
  const double stop = AddLinesBelow(out, flag, xs, w - 2 * g, step, runs.Ends(x), runs.Count(x));
  if (x == columns - 1) {
    out.AddColumn(flag, stop, runs.Ends(x), runs.Count(x));
    flag = !flag;
  }
}

// The lines of the whole symbol, counted from its runs before any is drawn.
bool MatrixFillWithinBound(const CObjectData* object, const SymbolRuns& runs, int columns) {
  const double w = object->ModuleWidth, g = object->FillInset, step = ColumnStep(object);
  const double perColumn = std::max(0.0, (w - 2 * g) / step) + 2;  // and the closing line
  const double perSeam = g > 0 ? g / step + 1 : 0;
  double lines = 0;
  for (int x = 0; x < columns; ++x) {
    lines += static_cast<double>(runs.Count(x)) * perColumn;
    if (x > 0 && perSeam > 0) lines += static_cast<double>(runs.SeamCount(x)) * perSeam;
  }
  return WithinFillBound(lines);
}

// The fill refused: each run of dark modules as its outline.
void AddModuleOutlines(CObjectData* object, const SymbolRuns& runs, int columns) {
  const double w = object->ModuleWidth, g = object->FillInset, e = object->FillInsetY;
  for (int x = 0; x < columns; ++x)
    for (const ModuleRun* run = runs.Begin(x); run != runs.End(x); ++run)
      barcodefill::AddBoxMm(object, x * w + g, run->First * w + e, (x + 1) * w - g,
                            (run->Last + 1) * w - e);
}

// The modules an answer sets: columns and rows from the origin, within the matrix.
void AnswerExtent(const char* answer, int& columns, int& rows) {
  int i = 0, j = 0, widest = 0;
  const std::size_t length = strnlen(answer, dmbcd::kAnswerBufferBytes);
  for (std::size_t at = 0; at < length; ++at) {
    if (answer[at] == '\r') {
      ++at, ++j, i = 0;
      continue;
    }
    widest = std::max(widest, ++i);
  }
  columns = std::min(2 * widest, datamatrix::kMatrixColumns);
  rows = std::min(2 * (j + 1), datamatrix::kMatrixRows);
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

namespace {

// One matrix per thread, kept between symbols light: a symbol clears the modules its answer
// set when it is done, not the whole matrix.
struct Matrix {
  std::vector<char> cells =
      std::vector<char>(std::size_t{datamatrix::kMatrixColumns} * datamatrix::kMatrixRows, '0');
  std::vector<char*> columns = std::vector<char*>(datamatrix::kMatrixColumns);
  std::vector<char> answer = std::vector<char>(dmbcd::kAnswerBufferBytes);
  SymbolRuns runs;
  Matrix() {
    for (int x = 0; x < datamatrix::kMatrixColumns; ++x)
      columns[x] = cells.data() + std::size_t{datamatrix::kMatrixRows} * x;
  }
};

Matrix& ThreadMatrix() {
  thread_local Matrix matrix;
  return matrix;
}

}  // namespace

void AddDataMatrixAnswer(CObjectData* object, const char* answer) {
  Matrix& matrix = ThreadMatrix();
  struct MatrixScope {
    CObjectData* object;
    Matrix& matrix;
    int columns = 0, rows = 0;  // the modules set
    ~MatrixScope() {
      for (int x = 0; x < columns; ++x) std::fill_n(matrix.columns[x], rows, '0');
      object->DataMatrixModules = nullptr;
    }
  } scope{object, matrix};
  object->DataMatrixModules = matrix.columns.data();
  AnswerExtent(answer, scope.columns, scope.rows);
  std::int32_t columns = 0, rows = 0;
  ParseDataMatrixRows(object, answer, columns, rows);
  const double step = ColumnStep(object);
  if (!(object->BarFillSpacing > 0) || !(step > 0)) return;
  matrix.runs.Find(matrix.columns.data(), columns, rows);
  if (!MatrixFillWithinBound(object, matrix.runs, columns))
    return AddModuleOutlines(object, matrix.runs, columns);
  matrix.runs.FindEnds(object->ModuleWidth, object->FillInsetY);
  FillLines lines(object);
  bool flag = true;
  for (int x = 0; x < columns; ++x)
    AddDataMatrixColumn(object, matrix.runs, lines, x, flag, columns, step);
}

void MakeDataMatrix(CObjectData* object, const AnsiString& text) {
  std::vector<char>& answer = ThreadMatrix().answer;
  std::fill(answer.begin(), answer.end(), '\0');
  RunDataMatrixKit(object, text, answer.data());
  AddDataMatrixAnswer(object, answer.data());
}
