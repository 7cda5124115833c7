// Data Matrix curves: the kit's symbol rasterised from the fill lines is read by zxing-cpp;
// the answer is read into the module matrix within its bounds; the column and seam lines.
#include "textgeom/datamatrix_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>

#include "tests/support/program_folder.h"
#include "tests/textgeom/barcodes/barcode_curves.h"

namespace {

using barcodetest::FillLinesOf;

CObjectData Object(int shape, double module, double spacing, double inset, double insetY) {
  CObjectData o;
  o.Kind = okDataMatrix;
  o.BarcodeType = shape;
  o.ModuleWidth = module;
  o.BarFillSpacing = spacing;
  o.FillInset = inset;
  o.FillInsetY = insetY;
  return o;
}

TEST(DataMatrixCurves, ZxingReadsTheSymbolAtDefaultAndSuitedSettings) {
  const struct {
    const char* name;
    double module, spacing, inset, insetY;
  } settings[] = {{"defaults", 2.0, 0.1, 0.0, 0.0}, {"suited", 0.4, 0.05, 0.025, 0.025}};
  for (const auto& s : settings) {
    for (int shape : {0, 1}) {
      for (const char* text : {"abc", "Brevix 000123"}) {
        SCOPED_TRACE(std::string(s.name) + " shape " + std::to_string(shape) + " " + text);
        CObjectData o = Object(shape, s.module, s.spacing, s.inset, s.insetY);
        MakeDataMatrix(&o, text);
        EXPECT_EQ(o.DataMatrixModules, nullptr);
        const auto d = barcodetest::Decode(barcodetest::RasterObject(o),
                                           ZXing::BarcodeFormat::DataMatrix);
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(d.text, d.ok ? text : "");
      }
    }
  }
}

// A module matrix for ParseDataMatrixRows, as MakeDataMatrix holds it.
struct Matrix {
  std::vector<std::vector<char>> storage{datamatrix::kMatrixColumns,
                                         std::vector<char>(datamatrix::kMatrixRows, '0')};
  std::vector<char*> columns;
  Matrix() {
    for (auto& c : storage) columns.push_back(c.data());
  }
};

TEST(DataMatrixCurves, AnswerIntoModules) {
  CObjectData o;
  Matrix m;
  o.DataMatrixModules = m.columns.data();
  std::int32_t cols = 0, rows = 0;
  ParseDataMatrixRows(&o, "PA\r\nAP\r\n", cols, rows);
  EXPECT_EQ(cols, 4);
  EXPECT_EQ(rows, 4);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      EXPECT_EQ(m.columns[x][y], (x < 2) == (y < 2) ? '1' : '0') << x << "," << y;
  EXPECT_STREQ(NibbleOfLetter('A'), "0000");
  EXPECT_STREQ(NibbleOfLetter('B'), "0001");
  EXPECT_STREQ(NibbleOfLetter('P'), "1111");
  EXPECT_STREQ(NibbleOfLetter('Q'), "0000");
  EXPECT_STREQ(NibbleOfLetter('\n'), "0000");

  // Answers beyond the matrix: rows of 400 letters and 100 rows, and no zero byte at all.
  std::string wide;
  for (int j = 0; j < 100; ++j) wide += std::string(400, 'P') + "\r\n";
  wide.resize(5932);
  Matrix big;
  o.DataMatrixModules = big.columns.data();
  cols = rows = 0;
  ParseDataMatrixRows(&o, wide.data(), cols, rows);
  EXPECT_EQ(cols, datamatrix::kMatrixColumns);
  EXPECT_EQ(rows, 2 * 14);  // the 5932 bytes hold 14 whole rows
  EXPECT_EQ(big.columns[599][13], '1');
  cols = 6;
  rows = 0;
  ParseDataMatrixRows(&o, "", cols, rows);
  EXPECT_EQ(cols, 6);  // set values stay
  EXPECT_EQ(rows, 0);
  o.DataMatrixModules = nullptr;
}

TEST(DataMatrixCurves, ColumnLinesAndSeams) {
  CObjectData o = Object(0, 0.5, 0.1, 0.0, 0.0);
  MakeDataMatrix(&o, "abc");  // 10 x 10 modules
  std::set<long> xs;
  for (const auto& l : FillLinesOf(o)) {
    ASSERT_EQ(l.x0, l.x1);
    xs.insert(std::lround(l.x0));
  }
  // Lines 0.1 apart from 0 to the right edge at 5.0 (the last column's closing line).
  EXPECT_EQ(*xs.begin(), 0);
  EXPECT_EQ(*xs.rbegin(), 5000);
  EXPECT_EQ(xs.size(), 51u);
  const auto lines = FillLinesOf(o);
  EXPECT_LT(lines[0].y0, lines[0].y1);  // the first column: solid, down
  EXPECT_GT(lines[1].y0, lines[1].y1);  // then up

  // With an inset the seam between the two dark left columns is bridged over their common
  // dark rows only, and each column's lines start the inset inside its left edge.
  CObjectData inset = Object(0, 0.5, 0.1, 0.05, 0.0);
  MakeDataMatrix(&inset, "abc");
  std::set<long> insetXs;
  for (const auto& l : FillLinesOf(inset)) insetXs.insert(std::lround(l.x0));
  EXPECT_EQ(*insetXs.begin(), 50);
  EXPECT_TRUE(insetXs.count(450));  // seam line of column 1: 0.5 - 0.05
}

// The fill lines of an all-dark 10 x 10 symbol by module column: a column's seam and column
// lines from the inset before its left edge up to, not including, the same place of the next
// column; the closing line last. Every line lies within the symbol.
std::vector<int> LinesPerColumn(double module, double spacing, double inset) {
  constexpr int kColumns = 10;
  CObjectData o = Object(0, module, spacing, inset, 0.0);
  AddDataMatrixAnswer(&o, "PPPPP\r\nPPPPP\r\nPPPPP\r\nPPPPP\r\nPPPPP\r\n");
  const double w = module * 1000, g = inset * 1000, edge = kColumns * w;
  constexpr double kSlack = 1e-3;  // a nanometre: rounding, far below a spacing
  std::vector<int> perColumn(kColumns + 1, 0);
  for (const auto& l : FillLinesOf(o)) {
    EXPECT_GE(l.x0, -kSlack);
    EXPECT_LE(l.x0, edge + kSlack);
    const int x = static_cast<int>(std::floor((l.x0 + g + kSlack) / w));
    ++perColumn[std::clamp(x, 0, kColumns)];
  }
  return perColumn;
}

// A module that is a whole number of fill spacings once gained a line at its right edge
// from rounding, and the last column then closed one spacing beyond the symbol.
TEST(DataMatrixCurves, FillLinesStayWithinTheirModules) {
  const struct {
    double module, spacing, inset;
    int column, seam;  // lines of a column, and of the seam before it
  } cases[] = {
      {0.3, 0.05, 0, 6, 0},  {0.5, 0.1, 0, 5, 0},    {0.9, 0.3, 0, 3, 0},
      {0.3, 0.1, 0, 3, 0},   {0.7, 0.1, 0, 7, 0},    {0.35, 0.05, 0, 7, 0},
      {2.0, 0.1, 0, 20, 0},  {0.3, 0.07, 0, 5, 0},   {0.25, 0.06, 0, 5, 0},
      {0.4, 0.05, 0.025, 8, 2}, {0.3, 0.07, 0.03, 5, 2}, {0.6, 0.1, 0.1, 5, 3},
      // (w - 2g) / step and 2g / step whole: 3 and 6
      {0.3, 0.05, 0.1, 3, 6},
      // w / s just above a whole number in doubles (3.000...4, 7.000...1)
      {0.54, 0.18, 0, 3, 0}, {0.27, 0.09, 0, 3, 0}, {1.05, 0.15, 0, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("module " + std::to_string(c.module) + " fill " + std::to_string(c.spacing) +
                 " inset " + std::to_string(c.inset));
    const std::vector<int> perColumn = LinesPerColumn(c.module, c.spacing, c.inset);
    EXPECT_EQ(perColumn[0], c.column);
    for (int x = 1; x < 10; ++x) EXPECT_EQ(perColumn[x], c.column + c.seam) << "column " << x;
    EXPECT_EQ(perColumn[10], 1);  // the closing line
  }
}

// Over the modules and spacings the dialog takes: every column as many lines as the first,
// no two of them more than a spacing apart, and one closing line. A column's line on its
// neighbour's edge gives that neighbour one more.
TEST(DataMatrixCurves, EveryColumnGetsTheSameLinesAtAnySpacing) {
  for (int w = 5; w <= 300; w += 5) {
    for (int f = 1; f <= 20; ++f) {
      const double module = w / 100.0, spacing = f / 100.0;
      const std::vector<int> perColumn = LinesPerColumn(module, spacing, 0);
      const int first = perColumn[0];
      const bool same = std::all_of(perColumn.begin(), perColumn.end() - 1, [&](int n) { return n == first; });
      EXPECT_TRUE(same && perColumn[10] == 1 && first * spacing >= module - 1e-9)
          << "module " << module << " fill " << spacing << ": " << testing::PrintToString(perColumn);
    }
  }
}

// The kit's answer for "Brevix 42" as a rectangle (32 x 8 modules), kept here so that the
// curves are pinned whatever the kit's encoder does.
const char kRectangleAnswer[] =
    "KLKLJIJLKIJIILKJ\r\n"
    "OLGONEBLLPEEDPND\r\n"
    "LHGGBMFJOANPHJNL\r\n"
    "LDPDHLDDLHPDLPLD\r\n";

// Every curve's code, point count and point bits, folded in order (FNV-1a).
std::uint64_t CurvesHash(const CObjectData& o) {
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&](const void* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  };
  for (const SSegmentVector* c = o.FirstSegment; c; c = c->Next) {
    mix(&c->Code, sizeof c->Code);
    mix(&c->PointCount, sizeof c->PointCount);
    mix(c->Points.data(), c->Points.size() * sizeof(double));
  }
  return h;
}

// The curves of a fixed answer, line for line and bit for bit as they were first built: the
// plain fill, the fill with seams and insets, and the outlines a refused fill falls back to.
TEST(DataMatrixCurves, CurvesOfAnAnswerStayAsTheyWere) {
  const struct {
    const char* name;
    double module, spacing, inset, insetY;
    std::int32_t curves;
    std::uint64_t hash;
  } cases[] = {
      {"fill", 2.0, 0.1, 0.0, 0.0, 1684, 0xbd2d2ba9facca579},
      {"seams and insets", 0.4, 0.05, 0.025, 0.025, 816, 0x08f70b41c0274c2d},
      {"outlines", 0.5, 1e-9, 0.05, 0.0, 84, 0xc3fd4fbf5b5719b5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObjectData o = Object(1, c.module, c.spacing, c.inset, c.insetY);
    AddDataMatrixAnswer(&o, kRectangleAnswer);
    EXPECT_EQ(o.SegmentCount, c.curves);
    EXPECT_EQ(CurvesHash(o), c.hash);
    EXPECT_EQ(o.DataMatrixModules, nullptr);
  }
}

// The module matrix is kept between symbols and cleared only where a symbol set modules. An
// answer whose rows are wider than its first, its last row without CR LF, leaves nothing
// behind for the next, whose short rows leave modules of its 20 x 6 unset.
TEST(DataMatrixCurves, ModulesOfAnEarlierSymbolNeverReachTheNext) {
  const char* const shortRows = "AAAAAAAAAA\r\nA\r\nA\r\n";  // all light
  CObjectData before = Object(0, 0.5, 0.1, 0.0, 0.0);
  AddDataMatrixAnswer(&before, shortRows);
  EXPECT_EQ(before.SegmentCount, 0);
  CObjectData ragged = Object(0, 0.5, 0.1, 0.0, 0.0);
  AddDataMatrixAnswer(&ragged, "P\r\nPPPPPP\r\nPPPPPPPPPP");
  EXPECT_GT(ragged.SegmentCount, 0);
  CObjectData after = Object(0, 0.5, 0.1, 0.0, 0.0);
  AddDataMatrixAnswer(&after, shortRows);
  EXPECT_EQ(after.SegmentCount, 0);
  CObjectData symbol = Object(0, 0.5, 0.1, 0.0, 0.0), again = Object(0, 0.5, 0.1, 0.0, 0.0);
  MakeDataMatrix(&symbol, "abc");
  AddDataMatrixAnswer(&ragged, kRectangleAnswer);
  MakeDataMatrix(&again, "abc");
  EXPECT_EQ(CurvesHash(again), CurvesHash(symbol));
}

TEST(DataMatrixCurves, NoKitOrUnusableInputGiveNoCurves) {
  for (double spacing : {0.0, -0.1, std::nan("")}) {
    CObjectData o = Object(0, 0.5, spacing, 0.0, 0.0);
    MakeDataMatrix(&o, "abc");
    EXPECT_EQ(o.SegmentCount, 0);
  }
  CObjectData wideInset = Object(0, 0.5, 0.1, 0.6, 0.0);  // inset beyond the module
  MakeDataMatrix(&wideInset, "abc");
  CObjectData tooLong = Object(0, 0.5, 0.1, 0.0, 0.0);
  MakeDataMatrix(&tooLong, std::string(2000, 'x'));  // beyond the kit's text buffer
  EXPECT_EQ(tooLong.SegmentCount, 0);
  const std::string kit = testsupport::ProgramFolder() + "dmbcd.so";
  ReleaseDataMatrixKit();  // kept loaded from the earlier symbols
  std::filesystem::remove(kit);
  CObjectData noKit = Object(0, 0.5, 0.1, 0.0, 0.0);
  MakeDataMatrix(&noKit, "abc");
  EXPECT_EQ(noKit.SegmentCount, 0);
  std::filesystem::create_symlink(testsupport::BuildBinFolder() + "/dmbcd.so", kit);  // for later cases
  CObjectData kitBack = Object(0, 0.5, 0.1, 0.0, 0.0);
  MakeDataMatrix(&kitBack, "abc");  // a failed load is not remembered
  EXPECT_GT(kitBack.SegmentCount, 0);
}

}  // namespace
