// PDF417 curves: symbols rasterised from the fill lines are read by zxing-cpp; the lines of a
// row sit on one grid of multiples of the spacing and run left and right in turn.
#include "textgeom/pdf417_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include <set>

#include "tests/textgeom/barcodes/barcode_curves.h"

namespace {

using barcodetest::FillLinesOf;

CObjectData Pdf417Object(int columns, double module, double height, double spacing, double inset) {
  CObjectData o;
  o.Kind = okPdf417;
  o.BarcodeColumns = columns;
  o.ModuleWidth = module;
  o.BarHeight = height;
  o.BarFillSpacing = spacing;
  o.FillInset = inset;
  return o;
}

TEST(Pdf417Curves, ZxingReadsTheSymbolAtDefaultAndSuitedSettings) {
  const struct {
    const char* name;
    int columns;
    double module, height, spacing, inset;
  } settings[] = {
      {"defaults", 1, 2.0, 2.0, 0.1, 0.0},
      {"suited", 4, 0.3, 0.9, 0.05, 0.025},
  };
  for (const auto& s : settings) {
    for (const char* text : {"abc", "Brevix serial 000123", "ABCDEF"}) {
      SCOPED_TRACE(std::string(s.name) + " " + text);
      CObjectData o = Pdf417Object(s.columns, s.module, s.height, s.spacing, s.inset);
      MakePdf417(&o, text);
      const auto d = barcodetest::Decode(barcodetest::RasterObject(o),
                                         ZXing::BarcodeFormat::PDF417);
      EXPECT_TRUE(d.ok);
      EXPECT_EQ(d.text, d.ok ? text : "");
    }
  }
}

TEST(Pdf417Curves, RowLinesShareOneGridAndAlternate) {
  // "abc" in one column: 9 rows of 21 bars; rows 0.25 high, lines 0.1 apart.
  CObjectData o = Pdf417Object(1, 0.5, 0.25, 0.1, 0.0);
  MakePdf417(&o, "abc");
  const auto lines = FillLinesOf(o);
  std::set<double> heights;
  for (const auto& l : lines) {
    ASSERT_EQ(l.y0, l.y1);
    heights.insert(l.y0);
  }
  // Multiples of 0.1 below 9 x 0.25 = 2.25: 0, 0.1, ... 2.2 (23 heights), 21 bars each.
  ASSERT_EQ(heights.size(), 23u);
  EXPECT_EQ(lines.size(), 23u * 21u);
  int k = 0;
  for (double y : heights) EXPECT_NEAR(y, 100.0 * k++, 1e-6);
  // First line left to right from the start pattern's first bar; the next one back.
  EXPECT_EQ(lines[0].x0, 0);
  EXPECT_EQ(lines[0].x1, 8 * 500);
  EXPECT_GT(lines[21].x0, lines[21].x1);
  EXPECT_EQ(lines[41].x1, 0);  // the second line ends at the left edge
  EXPECT_EQ(lines[42].y0, 200);
  EXPECT_LT(lines[42].x0, lines[42].x1);
}

TEST(Pdf417Curves, RowsBelowTheSpacingAndUnusableInput) {
  CObjectData o = Pdf417Object(1, 0.5, 0.04, 0.1, 0.0);  // rows thinner than the spacing
  MakePdf417(&o, "abc");
  std::set<long> heights;
  for (const auto& l : FillLinesOf(o)) heights.insert(std::lround(l.y0));
  EXPECT_EQ(heights, (std::set<long>{0, 100, 200, 300}));  // of 9 rows 0.36 high
  for (double spacing : {0.0, -1.0, std::nan("")}) {
    CObjectData bad = Pdf417Object(1, 0.5, 0.5, spacing, 0.0);
    MakePdf417(&bad, "abc");
    EXPECT_EQ(bad.SegmentCount, 0);
  }
  CObjectData empty = Pdf417Object(1, 0.5, 0.5, 0.1, 0.0);
  MakePdf417(&empty, "");
  MakePdf417(&empty, std::string(101, 'x'));  // more than 90 rows of one column hold
  EXPECT_EQ(empty.SegmentCount, 0);
}

}  // namespace
