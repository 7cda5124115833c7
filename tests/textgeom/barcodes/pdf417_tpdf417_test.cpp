// The PDF417 encoder: codewords, error correction and layout against the standard's worked
// values, symbols decoded by zxing-cpp, and texts beyond the symbol's limits refused.
#include "textgeom/pdf417_tpdf417.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/textgeom/barcodes/barcode_raster.h"

namespace {

// Collects the codewords from index 0 to CodewordCount()-1. The cases expect the first to be the
// count of data and pad codewords: 5 for "abc" alone, 6 with one pad in two columns, 86 with 81
// pads in thirty.
std::vector<int> DataCodewords(const TPdf417& p) {
  std::vector<int> out;
  for (int i = 0; i < p.CodewordCount(); ++i) out.push_back(p.CodewordAt(i));
  return out;
}

// EcCodeword(0) is the last error correction codeword in the symbol, so the four are read from 3
// down to 0 to match the cases' lists.
std::vector<int> EcInSymbolOrder(const TPdf417& p) {
  return {p.EcCodeword(3), p.EcCodeword(2), p.EcCodeword(1), p.EcCodeword(0)};
}

// The text is set before the column count, and the expected rows still follow the column count, so
// SetCol must lay the symbol out again.
TPdf417 Encoded(const std::string& text, int col) {
  TPdf417 p;
  p.SetText(text);
  p.SetCol(col);
  return p;
}

// Rows come from the total: "abc" in one column is 5 codewords + 4 EC = 9 rows. In two columns, 9
// + 1 pad = 10 positions give 5 rows. In thirty columns, the minimum of 3 rows gives 90 positions,
// and 90 - 9 = 81 pads.
TEST(TPdf417, CodewordsErrorCorrectionAndLayout) {
  struct Case {
    const char* text;
    int col;
    int rows;
    int pads;
    std::vector<int> codewords;
    std::vector<int> ec;  // in symbol order; empty: not checked
  } const cases[] = {
      {"abc", 1, 9, 0, {5, 901, 97, 98, 99}, {659, 205, 218, 351}},
      {"abc", 2, 5, 1, {6, 901, 97, 98, 99}, {585, 289, 28, 103}},
      {"ABCDEF", 1, 11, 0, {7, 924, 109, 326, 368, 127, 330}, {}},
      {"ABCDEFG", 1, 12, 0, {8, 901, 109, 326, 368, 127, 330, 71}, {}},
      {"abc", 30, 3, 81, {86, 901, 97, 98, 99}, {}},
      {"abc", 0, 9, 0, {5, 901, 97, 98, 99}, {}},      // Col 0 becomes 1
      {"abc", -4, 9, 0, {5, 901, 97, 98, 99}, {}},
      {"abc", 31, 3, 81, {86, 901, 97, 98, 99}, {}},   // Col 31 becomes 30
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " col " + std::to_string(c.col));
    const TPdf417 p = Encoded(c.text, c.col);
    EXPECT_EQ(p.Row(), c.rows);
    EXPECT_EQ(p.PadCount(), c.pads);
    EXPECT_EQ(DataCodewords(p), c.codewords);
    if (!c.ec.empty()) {
      EXPECT_EQ(EcInSymbolOrder(p), c.ec);
    }
  }
  // The same routine called directly on five words at level 0 fills four codewords, compared here
  // in symbol order as EcInSymbolOrder does.
  std::int16_t ec[4];
  const std::int16_t words[] = {5, 453, 178, 121, 239};
  TPdf417::ComputeErrorCorrection(words, 5, 0, ec);
  EXPECT_EQ((std::vector<int>{ec[3], ec[2], ec[1], ec[0]}), (std::vector<int>{452, 327, 657, 619}));
}

// Row r takes its patterns from cluster r % 3, so rows 0, 1, 2 and 5 use clusters 0, 1, 2 and 2.
TEST(TPdf417, PatternsComeFromTheRowsCluster) {
  const TPdf417 p = Encoded("abc", 1);  // rows 0..8: 5, 901, 97, 98, 99, then the four EC
  EXPECT_EQ(p.GetCodeword(0, 0), pdf417::kSymbolCharacters[0][5]);
  EXPECT_EQ(p.GetCodeword(0, 1), pdf417::kSymbolCharacters[1][901]);
  EXPECT_EQ(p.GetCodeword(0, 2), pdf417::kSymbolCharacters[2][97]);
  EXPECT_EQ(p.GetCodeword(0, 5), pdf417::kSymbolCharacters[2][659]);
  // Row 0: left (rows-1)/3 = 2, right cols-1 = 0; row 1: left 3 + (rows-1)%3 = 5, right 2.
  EXPECT_EQ(p.GetLeftword(0), pdf417::kSymbolCharacters[0][2]);
  EXPECT_EQ(p.GetRightword(0), pdf417::kSymbolCharacters[0][0]);
  EXPECT_EQ(p.GetLeftword(1), pdf417::kSymbolCharacters[1][5]);
  EXPECT_EQ(p.GetRightword(1), pdf417::kSymbolCharacters[1][2]);
  EXPECT_EQ(p.GetLeftword(5), pdf417::kSymbolCharacters[2][30]);  // q 30 + cols-1
  EXPECT_EQ(p.GetLeftword(6), pdf417::kSymbolCharacters[0][62]);  // q 60 + 2
  // Any column outside 0..Col()-1 or row outside 0..Row()-1 yields 0, as the indicators do past
  // the last row.
  for (auto [c, r] : {std::pair{1, 0}, {-1, 0}, {0, 9}, {0, -1}}) EXPECT_EQ(p.GetCodeword(c, r), 0);
  EXPECT_EQ(p.GetLeftword(9), 0);
  EXPECT_EQ(p.GetRightword(-1), 0);
  // Patterns are digit strings of alternating bar and space widths: the start's digits sum to 17
  // modules, the stop's to 18.
  EXPECT_EQ(p.StartPattern(), "81111113");
  EXPECT_EQ(p.StopPattern(), "711311121");
}

TEST(TPdf417, TextsBeyondTheSymbolsLimitsGetNoSymbol) {
  struct Case {
    std::size_t bytes;
    int col;
    int rows;  // 0: refused
  } const cases[] = {
      {100, 1, 90},    // 86 codewords + 4 fill one column of 90 rows
      {101, 1, 0},     // would need a negative pad count
      {2000, 30, 0},   // beyond the standard's 928 codewords
      {1050, 30, 30},  // 2 + 875 codewords + 4 = 881 in 30 x 30 = 900
      {1100, 30, 0},   // 919 + 4 = 923 fit in codewords but 31 rows make 930 positions
      {2001, 30, 0},   // beyond the text buffer
      {100000, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes col " + std::to_string(c.col));
    TPdf417 p = Encoded(std::string(c.bytes, 'x'), c.col);
    EXPECT_EQ(p.Row(), c.rows);
    // A nonzero first pattern is the sign that a symbol was laid out.
    EXPECT_EQ(p.GetCodeword(0, 0) != 0, c.rows != 0);
    // A refused text must not leave the object stuck: a fitting text lays it out again.
    p.SetText("abc");  // a text that fits lays out again
    EXPECT_GE(p.Row(), 3);
  }
}

// The module row of row r: start, left indicator, codewords, right indicator, stop.
std::string ModuleRow(const TPdf417& p, int r) {
  // Each digit is one width, bars at even positions and spaces at odd, so this relies on every
  // width being a single digit. A row is 17 + 17 + 17 x Col + 17 + 18 = 69 + 17 x Col modules, as
  // the check below expects.
  std::string widths = p.StartPattern() + std::to_string(p.GetLeftword(r));
  for (int c = 0; c < p.Col(); ++c) widths += std::to_string(p.GetCodeword(c, r));
  widths += std::to_string(p.GetRightword(r)) + p.StopPattern();
  std::string modules;
  for (std::size_t i = 0; i < widths.size(); ++i) modules.append(widths[i] - '0', i % 2 ? '0' : '1');
  return modules;
}

std::string DecodeSymbol(const TPdf417& p) {
  // Three pixels per module, rows three modules high and a four-module quiet zone on every side.
  const int ppm = 3, rowModules = 3, quiet = 4;
  const int width = static_cast<int>(ModuleRow(p, 0).size());
  barcodetest::Image image((width + 2 * quiet) * ppm, (p.Row() * rowModules + 2 * quiet) * ppm);
  for (int r = 0; r < p.Row(); ++r) {
    const std::string row = ModuleRow(p, r);
    EXPECT_EQ(static_cast<int>(row.size()), 69 + 17 * p.Col());
    for (int x = 0; x < width; ++x)
      if (row[x] == '1')
        image.Fill((x + quiet) * ppm, (r * rowModules + quiet) * ppm, (x + 1 + quiet) * ppm,
                   ((r + 1) * rowModules + quiet) * ppm);
  }
  const auto d = barcodetest::Decode(image, ZXing::BarcodeFormat::PDF417);
  return d.ok ? d.text : "<not read>";
}

TEST(TPdf417, ZxingReadsTheSymbols) {
  std::string long1000;
  // Cycles through 90 printable characters from '!', so no run of one character repeats.
  for (int i = 0; i < 1000; ++i) long1000 += static_cast<char>('!' + i % 90);
  const struct {
    std::string text;
    int col;
  } cases[] = {
      {"abc", 1}, {"abc", 2}, {"ABCDEF", 1}, {"ABCDEFG", 3}, {"abc", 30},
      {"Brevix 4.1.2 serial 000123", 4}, {std::string(100, 'x'), 1}, {long1000, 30},
      {"\x7f\x01\x02 line\r\nnext", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20) + " col " + std::to_string(c.col));
    // The decoded text must match byte for byte, control bytes and CR LF included.
    EXPECT_EQ(DecodeSymbol(Encoded(c.text, c.col)), c.text);
  }
}

}  // namespace
