// Bar2Ddmf: an ECC 200 Data Matrix encoder. The text is encoded in ASCII encodation (digit
// pairs, upper shift for bytes above 127), padded, given its Reed-Solomon check words and
// placed module by module straight into the answer; no image is drawn. Nothing is written
// beyond the answer buffer: a symbol whose answer would not fit is refused.
#include "platform/dmbcd/dmbcd.h"

#include <array>
#include <cstring>
#include <span>

namespace {

enum Result : std::int32_t {
  kOk = 0,
  kBadArguments = 1,
  kEncodeFailed = 2,
  kTooLarge = 3,
  kNonStandard = 4,
};

// One symbol size: modules, the modules of one data region, the data and check codewords
// and the blocks these are interleaved over.
struct SymbolSize {
  int rows, cols;
  int regionRows, regionCols;
  int dataWords, checkWords, blocks;
};

// ISO/IEC 16022:2006, Table 7 (ECC 200 symbol attributes), square sizes then rectangular.
constexpr SymbolSize kSquare[] = {
    {10, 10, 8, 8, 3, 5, 1},          {12, 12, 10, 10, 5, 7, 1},
    {14, 14, 12, 12, 8, 10, 1},       {16, 16, 14, 14, 12, 12, 1},
    {18, 18, 16, 16, 18, 14, 1},      {20, 20, 18, 18, 22, 18, 1},
    {22, 22, 20, 20, 30, 20, 1},      {24, 24, 22, 22, 36, 24, 1},
    {26, 26, 24, 24, 44, 28, 1},      {32, 32, 14, 14, 62, 36, 1},
    {36, 36, 16, 16, 86, 42, 1},      {40, 40, 18, 18, 114, 48, 1},
    {44, 44, 20, 20, 144, 56, 1},     {48, 48, 22, 22, 174, 68, 1},
    {52, 52, 24, 24, 204, 84, 2},     {64, 64, 14, 14, 280, 112, 2},
    {72, 72, 16, 16, 368, 144, 4},    {80, 80, 18, 18, 456, 192, 4},
    {88, 88, 20, 20, 576, 224, 4},    {96, 96, 22, 22, 696, 272, 4},
    {104, 104, 24, 24, 816, 336, 6},  {120, 120, 18, 18, 1050, 408, 6},
    {132, 132, 20, 20, 1304, 496, 8}, {144, 144, 22, 22, 1558, 620, 10},
};
constexpr SymbolSize kRectangular[] = {
    {8, 18, 6, 16, 5, 7, 1},    {8, 32, 6, 14, 10, 11, 1},  {12, 26, 10, 24, 16, 14, 1},
    {12, 36, 10, 16, 22, 18, 1}, {16, 36, 14, 16, 32, 24, 1}, {16, 48, 14, 22, 49, 28, 1},
};

// The 144 x 144 symbol is refused: its blocks are of two lengths, which the kit this
// library stands in for did not make, and texts that need it are refused like longer ones.
constexpr int kRefusedSymbolRows = 144;

constexpr int kMaxCodewords = 1558 + 620;
// The mapping matrix of the largest symbol made, 132 x 132: 6 x 6 regions of 20 x 20.
constexpr unsigned kMappingCells = 120 * 120;
constexpr int kMaxBlockCheckWords = 68;

// GF(256) over the field polynomial x^8 + x^5 + x^3 + x^2 + 1 (0x12D), as ECC 200 uses;
// exp runs over two periods so that a sum of two logarithms needs no reduction.
struct Field {
  std::array<std::uint8_t, 510> exp{};
  std::array<int, 256> log{};
  constexpr Field() {
    int v = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = exp[i + 255] = static_cast<std::uint8_t>(v);
      log[v] = i;
      v <<= 1;
      if (v & 0x100) v ^= 0x12D;
    }
  }
  constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) const {
    return a && b ? exp[log[a] + log[b]] : 0;
  }
};
constexpr Field kField;

// The generator polynomial of n check words, the product of (x - 2^i) for i = 1 .. n: the
// logarithms of its coefficients, lowest first without the leading 1 (none is zero).
struct Generator {
  std::array<int, kMaxBlockCheckWords> logs{};
  constexpr explicit Generator(int n) {
    std::array<std::uint8_t, kMaxBlockCheckWords> c{};
    c[0] = 1;
    for (int i = 1; i <= n; ++i) {
      const std::uint8_t root = kField.exp[i];
      for (int j = i; j >= 0; --j) {
        const std::uint8_t below = j > 0 ? c[j - 1] : 0;
        const std::uint8_t here = j < i ? kField.Mul(c[j], root) : 0;
        if (j < n) c[j] = below ^ here;
      }
    }
    for (int j = 0; j < n; ++j) logs[j] = kField.log[c[j]];
  }
};

// The generators of the block lengths the symbols use, built at compile time.
constexpr int kBlockCheckLengths[] = {5, 7, 10, 11, 12, 14, 18, 20, 24, 28, 36, 42, 48, 56, 62, 68};
constexpr auto kGenerators = [] {
  std::array<Generator, std::size(kBlockCheckLengths)> g{
      Generator(5),  Generator(7),  Generator(10), Generator(11), Generator(12), Generator(14),
      Generator(18), Generator(20), Generator(24), Generator(28), Generator(36), Generator(42),
      Generator(48), Generator(56), Generator(62), Generator(68)};
  return g;
}();

const Generator* GeneratorOf(int n) {
  for (std::size_t i = 0; i < std::size(kBlockCheckLengths); ++i)
    if (kBlockCheckLengths[i] == n) return &kGenerators[i];
  return nullptr;
}

// ASCII encodation; returns the codewords written, or -1 when more than fit.
int EncodeAscii(const unsigned char* text, int length, std::uint8_t* out, int room) {
  int n = 0;
  const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  for (int i = 0; i < length; ++i) {
    const unsigned char c = text[i];
    if (n + (c < 128 ? 1 : 2) > room) return -1;
    if (digit(c) && i + 1 < length && digit(text[i + 1])) {
      out[n++] = static_cast<std::uint8_t>(130 + (c - '0') * 10 + (text[i + 1] - '0'));
      ++i;
    } else if (c < 128) {
      out[n++] = static_cast<std::uint8_t>(c + 1);
    } else {
      out[n++] = 235;  // upper shift
      out[n++] = static_cast<std::uint8_t>(c - 127);
    }
  }
  return n;
}

// The pad codewords after the data: 129 first, then the 253-state randomised pad.
void Pad(std::uint8_t* words, int used, int capacity) {
  for (int at = used; at < capacity; ++at) {
    if (at == used) {
      words[at] = 129;
      continue;
    }
    int v = 129 + (149 * (at + 1)) % 253 + 1;
    if (v > 254) v -= 254;
    words[at] = static_cast<std::uint8_t>(v);
  }
}

// The check words of every block after the data words; block b holds every blocks-th word
// from word b.
void AddCheckWords(const SymbolSize& size, std::uint8_t* words) {
  const int blocks = size.blocks, n = size.checkWords / blocks;
  const Generator& g = *GeneratorOf(n);
  for (int b = 0; b < blocks; ++b) {
    std::uint8_t r[kMaxBlockCheckWords] = {};  // r[n - 1] the highest
    for (int i = b; i < size.dataWords; i += blocks) {
      const std::uint8_t feedback = words[i] ^ r[n - 1];
      if (!feedback) {
        for (int j = n - 1; j > 0; --j) r[j] = r[j - 1];
        r[0] = 0;
        continue;
      }
      const int f = kField.log[feedback];
      for (int j = n - 1; j > 0; --j) r[j] = r[j - 1] ^ kField.exp[f + g.logs[j]];
      r[0] = kField.exp[f + g.logs[0]];
    }
    for (int j = 0; j < n; ++j) words[size.dataWords + b + j * blocks] = r[n - 1 - j];
  }
}

// The mapping matrix (the data regions side by side, without their finder and timing
// patterns) filled by the ECC 200 placement: each codeword's eight bits in its "utah" shape
// along diagonal sweeps, with the four corner shapes. Cells: 0 free, 1 light, 2 dark.
class Placement {
 public:
  Placement(int rows, int cols, const std::uint8_t* words, std::uint8_t* cells)
      : rows_(rows), cols_(cols), words_(words), cells_(cells) {
    std::memset(cells_, 0, static_cast<std::size_t>(rows) * cols);
    int word = 0, row = 4, col = 0;
    do {
      if (row == rows_ && col == 0) Corner(0, word++);
      if (row == rows_ - 2 && col == 0 && cols_ % 4) Corner(1, word++);
      if (row == rows_ - 2 && col == 0 && cols_ % 8 == 4) Corner(2, word++);
      if (row == rows_ + 4 && col == 2 && cols_ % 8 == 0) Corner(3, word++);
      do {  // up and to the right
        if (row < rows_ && col >= 0 && !cells_[row * cols_ + col]) Utah(row, col, word++);
        row -= 2, col += 2;
      } while (row >= 0 && col < cols_);
      row += 1, col += 3;
      do {  // down and to the left
        if (row >= 0 && col < cols_ && !cells_[row * cols_ + col]) Utah(row, col, word++);
        row += 2, col -= 2;
      } while (row < rows_ && col >= 0);
      row += 3, col += 1;
    } while (row < rows_ || col < cols_);
    // An unfilled bottom right corner gets its fixed pattern.
    if (!cells_[rows_ * cols_ - 1]) {
      cells_[rows_ * cols_ - 1] = cells_[(rows_ - 1) * cols_ - 2] = 2;
      cells_[rows_ * cols_ - 2] = cells_[(rows_ - 1) * cols_ - 1] = 1;
    }
  }

 private:
  // Bit 1 is the codeword's most significant.
  void Module(int row, int col, int word, int bit) {
    if (row < 0) row += rows_, col += 4 - ((rows_ + 4) % 8);
    if (col < 0) col += cols_, row += 4 - ((cols_ + 4) % 8);
    const auto at = static_cast<unsigned>(row * cols_ + col);
    if (at < kMappingCells) cells_[at] = (words_[word] >> (8 - bit)) & 1 ? 2 : 1;
  }
  void Utah(int row, int col, int word) {
    Module(row - 2, col - 2, word, 1), Module(row - 2, col - 1, word, 2);
    Module(row - 1, col - 2, word, 3), Module(row - 1, col - 1, word, 4);
    Module(row - 1, col, word, 5), Module(row, col - 2, word, 6);
    Module(row, col - 1, word, 7), Module(row, col, word, 8);
  }
  // The four corner shapes: the row and the column of each bit, a negative one counted from
  // the matrix's end.
  static constexpr std::int8_t kCorners[4][2][8] = {
      {{-1, -1, -1, 0, 0, 1, 2, 3}, {0, 1, 2, -2, -1, -1, -1, -1}},
      {{-3, -2, -1, 0, 0, 0, 0, 1}, {0, 0, 0, -4, -3, -2, -1, -1}},
      {{-3, -2, -1, 0, 0, 1, 2, 3}, {0, 0, 0, -2, -1, -1, -1, -1}},
      {{-1, -1, 0, 0, 0, 1, 1, 1}, {0, -1, -3, -2, -1, -3, -2, -1}},
  };
  void Corner(int shape, int word) {
    for (int bit = 0; bit < 8; ++bit) {
      const int r = kCorners[shape][0][bit], c = kCorners[shape][1][bit];
      Module(r < 0 ? rows_ + r : r, c < 0 ? cols_ + c : c, word, bit + 1);
    }
  }

  int rows_, cols_;
  const std::uint8_t* words_;
  std::uint8_t* cells_;
};

// Where a row (or column) of the symbol falls within its data region's block: the solid
// finder edge (bottom row, left column), the alternating timing edge (top row, right column),
// or the mapping matrix's row (column) it shows.
constexpr int kSolid = -1, kTiming = -2;

void Lines(int modules, int region, int* mapping, bool solidFirst) {
  const int block = region + 2;
  for (int m = 0; m < modules; ++m) {
    const int at = m % block;
    if (at == 0) mapping[m] = solidFirst ? kSolid : kTiming;
    else if (at == block - 1) mapping[m] = solidFirst ? kTiming : kSolid;
    else mapping[m] = m / block * region + at - 1;
  }
}

// The answer: a letter per 2 x 2 block of modules, rows ended by CR LF, then the zero byte.
// The top timing row is dark at even columns, the right one at odd rows (blocks have an even
// number of modules each way, so the symbol's and the block's parity agree). Returns false
// when it would not fit the buffer.
bool WriteAnswer(const SymbolSize& s, const std::uint8_t* cells, char* answer) {
  const std::size_t bytes = static_cast<std::size_t>(s.rows / 2) * (s.cols / 2 + 2) + 1;
  if (bytes > static_cast<std::size_t>(dmbcd::kAnswerBufferBytes)) return false;
  int rowOf[144], colOf[144];
  Lines(s.rows, s.regionRows, rowOf, false);
  Lines(s.cols, s.regionCols, colOf, true);
  const int mappingCols = s.cols / (s.regionCols + 2) * s.regionCols;
  const auto dark = [&](int y, int x) -> int {
    if (colOf[x] == kSolid || rowOf[y] == kSolid) return 1;
    if (rowOf[y] == kTiming) return x % 2 == 0;
    if (colOf[x] == kTiming) return y % 2 == 1;
    return cells[rowOf[y] * mappingCols + colOf[x]] == 2;
  };
  char* out = answer;
  for (int y = 0; y < s.rows; y += 2) {
    for (int x = 0; x < s.cols; x += 2)
      *out++ = static_cast<char>('A' + (dark(y, x) << 3 | dark(y, x + 1) << 2 |
                                        dark(y + 1, x) << 1 | dark(y + 1, x + 1)));
    *out++ = '\r', *out++ = '\n';
  }
  *out = '\0';
  return true;
}

}  // namespace

extern "C" std::int32_t Bar2Ddmf(char* text, std::int32_t* length, std::int32_t* shape,
                                 std::int32_t* /*option*/, char* answer) {
  if (!answer) return kBadArguments;
  answer[0] = '\0';
  if (!text || !length || *length < 0 || *length >= dmbcd::kTextBufferBytes) return kBadArguments;
  if (*length == 0) return kEncodeFailed;
  const bool rectangular = shape && *shape == 1;
  std::uint8_t words[kMaxCodewords];
  const int used = EncodeAscii(reinterpret_cast<const unsigned char*>(text), *length, words,
                               kSquare[std::size(kSquare) - 1].dataWords);
  if (used < 0) return kEncodeFailed;
  const SymbolSize* size = nullptr;
  for (const SymbolSize& s : rectangular ? std::span<const SymbolSize>(kRectangular)
                                         : std::span<const SymbolSize>(kSquare)) {
    if (s.dataWords >= used) {
      size = &s;
      break;
    }
  }
  if (!size) return kEncodeFailed;
  if (size->rows == kRefusedSymbolRows) return kNonStandard;
  Pad(words, used, size->dataWords);
  AddCheckWords(*size, words);
  const int blockRows = size->regionRows + 2, blockCols = size->regionCols + 2;
  const int mappingRows = size->rows / blockRows * size->regionRows;
  const int mappingCols = size->cols / blockCols * size->regionCols;
  std::uint8_t cells[kMappingCells];
  Placement(mappingRows, mappingCols, words, cells);
  return WriteAnswer(*size, cells, answer) ? kOk : kTooLarge;
}
