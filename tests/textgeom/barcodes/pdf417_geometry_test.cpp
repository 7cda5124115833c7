// PDF417 curves: symbols rasterised from the fill lines are read by zxing-cpp; the lines of a
// row sit on one grid of multiples of the spacing and run left and right in turn.
#include "textgeom/pdf417_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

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

// The lines of one symbol, level by level from the top: each level's height, its number of
// bars and a sum that tells the bars of one row from another's (whichever way it runs).
struct Level {
  double y;
  int bars;
  long long sum;
};
std::vector<Level> LevelsOf(const CObjectData& o) {
  std::vector<Level> levels;
  for (const auto& l : FillLinesOf(o)) {
    if (levels.empty() || levels.back().y != l.y0) levels.push_back({l.y0, 0, 0});
    const long long left = std::llround(std::min(l.x0, l.x1)), right = std::llround(std::max(l.x0, l.x1));
    ++levels.back().bars;
    levels.back().sum += left * left + right;
  }
  return levels;
}

// The first fault of an 8-row symbol's lines against one grid of multiples of the spacing
// from the top edge down to, not including, the bottom edge, each line drawn by the row it
// lies in (one on an edge between two rows by the lower); "" when there is none. Rows are
// told apart by their bars: two rows in a row never have the same.
std::string GridFault(double module, double height, double spacing) {
  CObjectData o = Pdf417Object(1, module, height, spacing, 0.0);
  MakePdf417(&o, "ab");  // 8 rows of 21 bars
  const std::vector<Level> levels = LevelsOf(o);
  const double h = height * 1000, s = spacing * 1000, slack = 1e-6;
  const auto rowOf = [&](double y) { return static_cast<int>(std::floor((y + slack) / h)); };
  char setting[64];
  std::snprintf(setting, sizeof setting, "module %g row %g fill %g, ", module, height, spacing);
  const auto at = [&](std::size_t i) {
    char line[64];
    std::snprintf(line, sizeof line, "line %zu at %g um", i, levels[i].y);
    return setting + std::string(line);
  };
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (std::fabs(levels[i].y - static_cast<double>(i) * s) > slack) return at(i) + ": a line missed above it";
    if (levels[i].bars != 21) return at(i) + ": " + std::to_string(levels[i].bars) + " bars, two rows on one line";
    if (i > 0 && (levels[i].sum == levels[i - 1].sum) != (rowOf(levels[i].y) == rowOf(levels[i - 1].y)))
      return at(i) + ": drawn by the wrong row";
  }
  if (levels.empty() || levels.back().y + s < 8 * h - slack) return setting + std::string("a line missed at the bottom");
  if (levels.back().y > 8 * h - slack) return setting + std::string("a line on the bottom edge");
  return "";
}

// Where a row was a whole number of spacings high, its last line fell on the next row's
// first: two rows' bars burned on one line (row 0.9, fill 0.3: rows 0 to 2 four lines
// each), a grid line further down drawn by no row (there 5.4 mm) and the last row's last
// line on the symbol's bottom edge.
TEST(Pdf417Curves, EveryLineOfTheGridBelongsToOneRow) {
  // Rows of whole spacings; the last three lie just above a whole number in doubles.
  const double rows[][3] = {{0.3, 0.9, 0.3},  {0.3, 0.9, 0.1},   {0.7, 2.1, 0.1},
                            {0.3, 0.54, 0.18}, {0.3, 0.27, 0.09}, {0.3, 1.05, 0.15}};
  for (const auto& r : rows) EXPECT_EQ(GridFault(r[0], r[1], r[2]), "");
  for (int h = 5; h <= 300; h += 5)
    for (int f = 1; f <= 20; ++f) EXPECT_EQ(GridFault(0.5, h / 100.0, f / 100.0), "");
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
