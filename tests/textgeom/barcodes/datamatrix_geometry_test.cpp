// Data Matrix curves: the kit's symbol rasterised from the fill lines is read by zxing-cpp;
// the answer is read into the module matrix within its bounds; the column and seam lines.
#include "textgeom/datamatrix_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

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
